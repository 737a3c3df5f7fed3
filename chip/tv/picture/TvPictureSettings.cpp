// The eight picture settings of a TV output: applying a subset of them by mask and keeping
// what was written, and the tables of limits, defaults and window controls.
#include <cstring>

#include "chip/tv/TvServices.h"
#include "chip/tv/service/TvSupport.h"
#include "chip/tv/tables/TvTables.h"

namespace {

// Sends the picture settings to the external encoder group by group and records in
// context->TvPictureSettings the ones that went through. TvSetPictureSettings reaches the writers
// through the service table, and Keep copies a word once its writer has run. Some writers read
// that shared array back, so the order of the groups matters. The remaining functions are lookups
// that copy one table record into the caller's buffer. The context's status links the steps: once
// it holds an error, no further word is kept.
constexpr uint32_t kMaskAll = 0xFF;
constexpr uint32_t kMaskFlags = 1u << 0;
constexpr uint32_t kMaskSetting1 = 1u << 1;
constexpr uint32_t kMaskLevel = 1u << 2;
constexpr uint32_t kMaskPosition = 1u << 3;
constexpr uint32_t kMaskWidth = 1u << 4;
constexpr uint32_t kMaskSetting5 = 1u << 5;
constexpr uint32_t kMaskSetting6 = 1u << 6;
constexpr uint32_t kMaskVariant = 1u << 7;

// A setting is kept only when its registers were written without an error.
void Keep(ChipContext* context, const uint32_t* settings, uint32_t word) {
    // The status carries over from group to group, so one failed write also stops the later words
    // from being kept, while words kept before it stay.
    if (!IsChipError(context->Status)) {
        context->TvPictureSettings[word] = settings[word];
    }
}

}  // namespace

// The caller's array is also written to: words 3, 4 and 7 can be replaced by the values in force,
// so afterwards it shows what was really used.
ChipStatus TvSetPictureSettings(ChipContext* context, uint32_t* settings, uint32_t mask) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (!HasExternalEncoder(context)) {
        return SetStatus(context, kTvPictureAbsent);
    }
    const TvServiceTable* tv = Tv(context);
    uint32_t* inForce = context->TvPictureSettings;
    if (mask == 0) {
        mask = kMaskAll;
    }
    // The flags go before the level: TvWriteLevelByFlags writes the level still in force, and a
    // new level in the same call is then written over it.
    if ((mask & kMaskFlags) != 0) {
        tv->TvWriteFlagBit0(context, settings);
        tv->TvWriteSubcarrier(context, settings);
        tv->TvWriteLevelByFlags(context, settings);
        Keep(context, settings, 0);
    }
    if ((mask & kMaskSetting1) != 0) {
        tv->TvWriteSetting1(context, settings);
        Keep(context, settings, 1);
    }
    if ((mask & kMaskLevel) != 0) {
        tv->TvWriteLevelSetting(context, settings);
        Keep(context, settings, 2);
    }
    if ((mask & kMaskSetting5) != 0) {
        tv->TvWriteSetting5(context, settings);
        Keep(context, settings, 5);
    }
    // The position or the width alone moves the window with the other as it stands.
    if (mask == kMaskPosition) {
        settings[4] = inForce[4];
    } else if (mask == kMaskWidth) {
        settings[3] = inForce[3];
    }
    // A mask with further bits, such as 0x09, takes both words from settings, so the one not asked
    // for must be valid there too; both are kept.
    if ((mask & (kMaskPosition | kMaskWidth)) != 0) {
        tv->TvWriteWindow(context, settings);
        Keep(context, settings, 3);
        Keep(context, settings, 4);
    }
    if ((mask & kMaskSetting6) != 0) {
        tv->TvWriteSetting6(context, settings);
        Keep(context, settings, 6);
    }
    if ((mask & kMaskVariant) != 0) {
        // Only a call for the variant alone lowers it.
        if (mask != kMaskVariant && settings[7] < inForce[7]) {
            // With 2 in force, a request for 1 under mask 0xFF is raised to 2, while under mask
            // 0x80 it goes down to 1.
            settings[7] = inForce[7];
        }
        // Runs after the window group because the variant writer computes the window again from
        // the kept words 3 and 4.
        tv->TvApplySet2Variant(context, settings);
        Keep(context, settings, 7);
    }
    return context->Status;
}

ChipStatus TvGetPictureSettings(ChipContext* context, uint32_t* settings, uint8_t standard,
                                uint8_t which) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t kind = kEncoderKindNone;
    TvGetEncoderKind(context, &kind);
    // The values in force come from the context, so the standard plays no part here.
    if (which == kTvWhichInForce) {
        std::memcpy(settings, context->TvPictureSettings, sizeof context->TvPictureSettings);
        return context->Status;
    }
    const TvPictureRecord* record = FindTvRecord(kTvPictureTable, [&](const TvPictureRecord& r) {
        return r.standard == standard && r.kind == kind && r.which == which;
    });
    // Without a record for this standard, encoder kind and selector, the caller's buffer is left
    // as it was.
    if (record == nullptr) {
        return SetStatus(context, kTvNoPictureRecord);
    }
    std::memcpy(settings, record->words, sizeof record->words);
    return context->Status;
}

ChipStatus TvLookupControlRecord(ChipContext* context, uint8_t standard, uint32_t* out) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t kind = kEncoderKindNone;
    TvGetEncoderKind(context, &kind);
    const TvControlRecord* record = FindTvRecord(kTvControlTable, [&](const TvControlRecord& r) {
        return r.standard == standard && r.kind == kind;
    });
    if (record == nullptr) {
        return SetStatus(context, kTvNoControlRecord);
    }
    // The copy is as long as the record's c array; TvWriteWindow passes room for five words, so
    // the two sizes must change together.
    std::memcpy(out, record->c, sizeof record->c);
    return context->Status;
}

// The record depends on the setting's value alone, not on the standard or the encoder kind.
// TvWriteSetting6 passes room for 14 words.
ChipStatus TvLookupSetting6Record(ChipContext* context, uint8_t key, uint32_t* out) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const TvSetting6Record* record = FindTvRecord(
        kTvSetting6Table, [&](const TvSetting6Record& r) { return r.key == key; });
    if (record == nullptr) {
        return SetStatus(context, kTvNoSetting6Record);
    }
    std::memcpy(out, record->f, sizeof record->f);
    return context->Status;
}
