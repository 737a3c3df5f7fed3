// The mode questions by EDID version, and the layer's monitor-mode entries over them.
#include <cstring>

#include "chip/core/ModeRecord.h"
#include "chip/edid/EdidBlock.h"
#include "chip/monitor/MonitorApi.h"
#include "chip/monitor/MonitorServices.h"

namespace {

uint32_t Generation(ChipContext* context, uint32_t head) {
    return EdidGeneration(context->Monitor[head].Words[kMonVersion]);
}

bool HasEdid(ChipContext* context, uint32_t head) {
    return (context->Monitor[head].Words[kMonFlags] & kMonHasEdid) != 0;
}

ChipStatus Cleared(ChipContext* context) {
    context->Status = kChipOk;
    return kChipOk;
}

using Counter = ChipStatus (*)(ChipContext*, const ModeRecord*, uint32_t, uint32_t*);
using Getter = ChipStatus (*)(ChipContext*, ModeRecord*, uint32_t, uint32_t);

// One kind of listed mode through an entry: the n-th match, or the entry's codes.
ChipStatus OneKind(ChipContext* context, ModeRecord* mode, uint32_t head, uint32_t n,
                   Counter count, Getter get) {
    if (head > 1 || !HasEdid(context, head)) {
        return SetStatus(context, kMonNoEdid);
    }
    uint32_t matches = 0;
    if (IsChipError(count(context, mode, head, &matches))) {
        return context->Status;
    }
    if (n >= matches) {
        return SetStatus(context, matches != 0 ? kMonModePast : kMonModeNone);
    }
    return get(context, mode, head, n);
}

}  // namespace

ChipStatus CountEstablishedModes(ChipContext* context, const ModeRecord* query, uint32_t head,
                                 uint32_t* count) {
    *count = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    switch (Generation(context, head)) {
    case kEdidVersion1:
        return context->Services.Edid->CountEdid1EstablishedModes(context, query, head, count);
    case kEdidVersion2: return context->Status;  // version 2 blocks have none
    default: return SetStatus(context, kMonCountEstablishedVersion);
    }
}

ChipStatus CountStandardModes(ChipContext* context, const ModeRecord* query, uint32_t head,
                              uint32_t* count) {
    *count = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    switch (Generation(context, head)) {
    case kEdidVersion1:
        return context->Services.Edid->CountEdid1StandardModes(context, query, head, count);
    case kEdidVersion2:
        return context->Services.Edid->CountEdid2TimingCodeModes(context, query, head, count);
    default: return SetStatus(context, kMonCountStandardVersion);
    }
}

ChipStatus CountDetailedModes(ChipContext* context, const ModeRecord* query, uint32_t head,
                              uint32_t* count) {
    *count = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    switch (Generation(context, head)) {
    case kEdidVersion1:
        return context->Services.Edid->CountEdid1DetailedModes(context, query, head, count);
    case kEdidVersion2:
        return context->Services.Edid->CountEdid2DetailedModes(context, query, head, count);
    default: return SetStatus(context, kMonCountDetailedVersion);
    }
}

ChipStatus GetEstablishedMode(ChipContext* context, ModeRecord* mode, uint32_t head, uint32_t n) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    switch (Generation(context, head)) {
    case kEdidVersion1:
        return context->Services.Edid->GetEdid1EstablishedMode(context, mode, head, n);
    case kEdidVersion2: return SetStatus(context, kMonGetEstablishedVersion2);
    default: return SetStatus(context, kMonGetEstablishedVersion);
    }
}

ChipStatus GetStandardMode(ChipContext* context, ModeRecord* mode, uint32_t head, uint32_t n) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    switch (Generation(context, head)) {
    case kEdidVersion1:
        return context->Services.Edid->GetEdid1StandardMode(context, mode, head, n);
    case kEdidVersion2:
        return context->Services.Edid->GetEdid2TimingCodeMode(context, mode, head, n);
    default: return SetStatus(context, kMonGetStandardVersion);
    }
}

ChipStatus GetDetailedMode(ChipContext* context, ModeRecord* mode, uint32_t head, uint32_t n) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    switch (Generation(context, head)) {
    case kEdidVersion1:
        return context->Services.Edid->GetEdid1DetailedMode(context, mode, head, n);
    case kEdidVersion2:
        return context->Services.Edid->GetEdid2DetailedMode(context, mode, head, n);
    default: return SetStatus(context, kMonGetDetailedVersion);
    }
}

ChipStatus ChipGetMonitorMode(ChipContext* context, ModeRecord* mode, uint32_t n) {
    Cleared(context);
    const uint32_t head = (mode->Flags & kModeHead1) != 0 ? 1 : 0;
    if (!HasEdid(context, head)) {
        return SetStatus(context, kMonNoEdid);
    }
    const EdidServiceTable& edid = *context->Services.Edid;
    const Counter counters[3] = {edid.CountEstablishedModes, edid.CountStandardModes,
                                 edid.CountDetailedModes};
    const Getter getters[3] = {edid.GetEstablishedMode, edid.GetStandardMode,
                               edid.GetDetailedMode};
    uint32_t total = 0;
    for (int kind = 0; kind < 3; ++kind) {
        uint32_t matches = 0;
        if (IsChipError(counters[kind](context, mode, head, &matches))) {
            return context->Status;
        }
        if (n - total < matches) {
            return getters[kind](context, mode, head, n - total);
        }
        total += matches;
    }
    return SetStatus(context, total != 0 ? kMonModePast : kMonModeNone);
}

ChipStatus ChipGetDetailedMonitorMode(ChipContext* context, ModeRecord* mode, uint32_t head,
                                      uint32_t n) {
    Cleared(context);
    return OneKind(context, mode, head, n, context->Services.Edid->CountDetailedModes,
                   context->Services.Edid->GetDetailedMode);
}

ChipStatus ChipGetStandardMonitorMode(ChipContext* context, ModeRecord* mode, uint32_t head,
                                      uint32_t n) {
    Cleared(context);
    return OneKind(context, mode, head, n, context->Services.Edid->CountStandardModes,
                   context->Services.Edid->GetStandardMode);
}

ChipStatus ChipGetEstablishedMonitorMode(ChipContext* context, ModeRecord* mode, uint32_t head,
                                         uint32_t n) {
    Cleared(context);
    return OneKind(context, mode, head, n, context->Services.Edid->CountEstablishedModes,
                   context->Services.Edid->GetEstablishedMode);
}

ChipStatus ChipConvertEdid2Block(ChipContext* context, uint8_t* out, const uint8_t* block) {
    Cleared(context);
    uint8_t copy[kEdidBlockBytes];
    std::memcpy(copy, block, sizeof copy);
    context->Services.Edid->ConvertEdid2ToEdid1(context, copy);
    std::memcpy(out, copy, kEdid1Bytes);
    return context->Status;
}
