// Identification of the monitors on a board's outputs: presence and EDID of each head, the
// exchange of the two records so that head 0 describes the output that matters first, and a
// common mode size for two digital monitors.
#include <cstring>

#include "chip/core/ChipApi.h"
#include "chip/core/ModeRecord.h"
#include "chip/dac/DacRegs.h"
#include "chip/edid/EdidBlock.h"
#include "chip/monitor/MonitorApi.h"
#include "chip/monitor/MonitorServices.h"

namespace {

constexpr uint32_t kLinkedLinesShadow = 0x7F;
constexpr uint8_t kPin6 = 1u << 6;
constexpr uint32_t kCommonModeFlags = 0x20000000;

bool Has(const MonitorRecord& record, uint32_t bits) {
    return (record.Words[kMonFlags] & bits) != 0;
}

ChipStatus Identify(ChipContext* context, uint32_t head, bool clear) {
    MonitorRecord& record = context->Monitor[head];
    if (clear) {
        std::memset(&record, 0, sizeof record);
    }
    const EdidServiceTable& edid = *context->Services.Edid;
    if (head == 0) {
        edid.IdentifyMonitorHead0(context);
    } else {
        edid.IdentifyMonitorHead1(context);
    }
    edid.DecodeMonitorInfo(context, head);
    edid.FindSmallestMode(context, head);
    edid.FindLargestMode(context, head);
    edid.DecodeDetailedTimings(context, head);
    if (!IsChipError(context->Status)) {
        edid.GetAspectClasses(context, head);
    }
    return context->Status;
}

// Both digital monitors at one size, when both list it and the chip can clock it.
void FindCommonMode(ChipContext* context) {
    const ChipStatus saved = context->Status;
    MonitorRecord* records = context->Monitor;
    uint32_t width = records[0].Words[kMonPreferredWidth];
    uint32_t height = records[0].Words[kMonPreferredHeight];
    const uint32_t otherWidth = records[1].Words[kMonPreferredWidth];
    if (otherWidth != 0 && otherWidth < width) {
        width = otherWidth;
        height = records[1].Words[kMonPreferredHeight];
    }
    // Bounded by the mode lists: each n either finds a mode or ends the search.
    for (uint32_t n = 0;; ++n) {
        ModeRecord query{};
        query.Width = width;
        query.Height = height;
        query.VirtualWidth = width;
        query.VirtualHeight = height;
        query.BitsPerPixel = 16;
        query.Flags = kCommonModeFlags;
        context->Status = kChipOk;
        const bool found = !IsChipError(ChipGetMonitorMode(context, &query, n));
        if (found) {
            context->Capabilities |= kCapCommonMode;
            if (IsChipError(ChipCheckModeClock(context, &query))) {
                context->Capabilities &= ~kCapCommonMode;
            }
            context->Status = kChipOk;
        }
        if (!found || (context->Capabilities & kCapCommonMode) != 0) {
            break;
        }
    }
    if ((context->Capabilities & kCapCommonMode) != 0) {
        for (int head = 0; head < 2; ++head) {
            records[head].Words[kMonPreferredWidth] = width;
            records[head].Words[kMonPreferredHeight] = height;
        }
    } else {
        records[1].Words[kMonFlags] &= ~kMonDigital;
    }
    context->Status = saved;
}

}  // namespace

ChipStatus IdentifyMonitor(ChipContext* context, uint32_t head) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const bool both = (context->Capabilities & kCapIdentifyBoth) != 0;
    if (!(both && head == 1)) {
        Identify(context, head, true);
    }
    MonitorRecord* records = context->Monitor;
    if (both && head == 0) {
        Identify(context, 1, false);
        const bool swap = Has(records[0], kMonDigital | kMonTv)
                              ? true
                              : !Has(records[0], kMonitorPresent) && Has(records[1], kMonitorPresent);
        if (swap && !IsChipError(context->Status)) {
            SwapMonitorRecords(context);
        }
    }
    if (Has(records[0], kMonDigital) && Has(records[1], kMonDigital) &&
        (context->OutputCapabilities & kOutputOwnDigital) != 0 &&
        (context->Capabilities & kCapCommonMode) == 0) {
        records[1].Words[kMonFlags] &= ~kMonDigital;
    }
    if ((context->Capabilities & kCapCommonMode) != 0) {
        FindCommonMode(context);
    }
    return context->Status;
}

ChipStatus IdentifyMonitorHead0(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t& flags = context->Monitor[0].Words[kMonFlags];
    flags = 0;
    if ((context->OutputCapabilities & kOutputDigital) != 0) {
        context->Ops.ReadMonitorEdid(context, kEdidCodeFirstDigital);
        if ((flags & kMonHasEdid) != 0) {
            flags |= kMonitorPresent;
        }
    }
    if ((flags & kMonitorPresent) == 0 && (context->OutputCapabilities & kOutputFirstAnalog) != 0) {
        context->Ops.ReadMonitorEdid(context, kEdidCodeFirstAnalog);
    }
    return context->Status;
}

ChipStatus IdentifyMonitorHead1(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t& flags = context->Monitor[1].Words[kMonFlags];
    flags = 0;
    const uint32_t outputs = context->OutputCapabilities;
    if ((outputs & kOutputDigital) != 0) {
        context->Ops.ReadMonitorEdid(context, kEdidCodeSecondDigital);
        if ((flags & kMonHasEdid) != 0) {
            flags |= kMonitorPresent;
        }
    }
    if ((flags & kMonitorPresent) == 0 && (outputs & kOutputSecondAnalog) != 0) {
        uint8_t linked = 0;
        context->Services.Edid->DetectLinkedI2cLines(context, &linked);
        if (linked == 0) {
            context->Ops.ReadMonitorEdid(context, kEdidCodeSecondAnalog);
            if ((flags & kMonHasEdid) != 0) {
                flags |= kMonitorPresent;
            } else {
                uint8_t connected = 0;
                context->Ops.TvSenseConnection(context, &connected);
                if (context->TvSense != 0) {
                    flags |= kMonitorPresent;
                }
            }
        } else if ((outputs & kOutputTv) != 0) {
            flags |= kMonLinkedLines;
        }
    }
    if ((flags & kMonitorPresent) == 0 && (outputs & kOutputTv) != 0) {
        uint8_t connected = 0;
        context->Ops.TvSenseConnection(context, &connected);
        if (connected != 0) {
            flags |= kMonitorPresent | kMonTv;
        }
    }
    return context->Status;
}

ChipStatus DetectLinkedI2cLines(ChipContext* context, uint8_t* linked) {
    *linked = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t bus = context->LinkedLinesBus;
    context->PortShadow = kLinkedLinesShadow;
    context->Ops.SetI2cDataLine(context, bus, 1);
    uint32_t clock = 0;
    uint32_t data = 0;
    context->Ops.GetI2cClockLine(context, bus, &clock);
    context->Ops.GetI2cDataLine(context, bus, &data);
    if (clock == 1 && data == 1) {
        context->Ops.SetI2cDataLine(context, bus, 0);
        context->Ops.GetI2cClockLine(context, bus, &clock);
        *linked = clock == 0 ? 1 : 0;
    }
    context->Ops.SetI2cDataLine(context, bus, 1);
    return context->Status;
}

ChipStatus TvSenseConnectionNone(ChipContext* context, uint8_t* connected) {
    context->TvSense = 0;
    *connected = 0;
    return context->Status;
}

ChipStatus SwapMonitorRecords(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const MonitorRecord head0 = context->Monitor[0];
    context->Monitor[0] = context->Monitor[1];
    context->Monitor[1] = head0;
    context->Capabilities ^= kCapHeadsExchanged;
    return context->Status;
}

ChipStatus PulseGpioPin6(ChipContext* context) {
    const DacServiceTable& dac = *context->Services.Dac;
    const struct {
        uint8_t index;
        bool set;
    } steps[] = {
        {kDacPinDirection, false}, {kDacPinData, false}, {kDacPinDirection, true},
        {kDacPinData, true},       {kDacPinData, false}, {kDacPinDirection, false},
        {kDacPinData, false},
    };
    for (const auto& step : steps) {
        uint8_t value = 0;
        dac.DacReadIndexed(context, step.index, &value);
        value = step.set ? static_cast<uint8_t>(value | kPin6) : static_cast<uint8_t>(value & ~kPin6);
        dac.DacWriteIndexed(context, step.index, value);
    }
    return context->Status;
}

ChipStatus ChipIdentifyMonitor(ChipContext* context, uint32_t head) {
    context->Status = kChipOk;
    if (head > 1) {
        return SetStatus(context, kIdentifyBadHead);
    }
    return context->Services.Edid->IdentifyMonitor(context, head);
}
