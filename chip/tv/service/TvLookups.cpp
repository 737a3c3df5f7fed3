// The encoder kind that keys every TV table, and the lookups of TV timing and of register
// sets 1 and 2.
#include <cstring>

#include "chip/core/ChipContext.h"
#include "chip/core/ModeRecord.h"
#include "chip/tv/TvEncoderAccess.h"
#include "chip/tv/TvRegisterSets.h"
#include "chip/tv/TvServices.h"
#include "chip/tv/tables/TvTables.h"
#include "vga/adapters/ChipIds.h"

namespace {

// Reduces the chip's device ID, encoder version and revision to one small number, the encoder
// kind, and uses it with the TV standard as the key of the timing and register tables. The lookups
// get the kind through the service table, scan for an exact match and copy its words to the
// caller. When nothing matches, each sets a status of its own and leaves the caller's data
// untouched. Loading the encoder mode chains the two register-set lookups with the writes of their
// results.
constexpr uint8_t kVersion17 = 17;
constexpr uint8_t kVersion19 = 19;
constexpr uint8_t kVersion20 = 20;
constexpr uint32_t kPvkFSecondRevision = 2;
constexpr uint32_t kPvkGFirstRevision = 0x80;

// The vendor is tested first because a device ID has a meaning only within its vendor.
uint8_t KindOf(const ChipContext* context) {
    if (ChipVendorId(context) != chip_ids::kMakerVendor) {
        return kEncoderKindNone;
    }
    const uint8_t version = context->EncoderVersion;
    switch (ChipDeviceId(context)) {
    case chip_ids::kPvkD:
    case chip_ids::kPvkD2:
    case chip_ids::kPvkH:
    case chip_ids::kPvkH2:
        return version == kVersion17   ? 1
               : version == kVersion19 ? 2
               : version == kVersion20 ? 3
                                       : kEncoderKindNone;
    case chip_ids::kPvkF:
        // Version 20 takes precedence over the revision test below: revision 0x85 gives kind 4
        // with version 20, but kEncoderKindIntegrated with any other version.
        if (version == kVersion20) {
            return context->Revision < kPvkFSecondRevision ? 3 : 4;
        }
        return context->Revision < kPvkGFirstRevision ? kEncoderKindNone : kEncoderKindIntegrated;
    case chip_ids::kPvkJ: return kEncoderKindIntegrated;
    default: return kEncoderKindNone;
    }
}

}  // namespace

// A chip without a known encoder is not an error here: kind becomes kEncoderKindNone and the
// status stays as it was.
ChipStatus TvGetEncoderKind(ChipContext* context, uint8_t* kind) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    *kind = KindOf(context);
    return context->Status;
}

ChipStatus TvGetModeTiming(ChipContext* context, ModeRecord* mode, uint8_t standard) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t kind = kEncoderKindNone;
    context->Services.Tv->TvGetEncoderKind(context, &kind);
    const TvTimingRecord* table =
        (mode->Flags & kModeTvTable) != 0 ? kTvNativeTiming : kTvOrdinaryTiming;
    const TvTimingRecord* record = FindTvRecord(table, [&](const TvTimingRecord& r) {
        return r.standard == standard && r.kind == kind && r.width == mode->Width &&
               r.height == mode->Height;
    });
    if (record == nullptr) {
        return SetStatus(context, kTvNoModeTiming);
    }
    // Reached only with a match, so a failed lookup leaves the mode's timing words as they were.
    SetModeWords(mode, kTvTimingFirstWord, record->words, kTvTimingWords);
    return context->Status;
}

ChipStatus TvLookupRegisterSet1(ChipContext* context, uint8_t standard, TvRegisterSet1* set) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t kind = kEncoderKindNone;
    context->Services.Tv->TvGetEncoderKind(context, &kind);
    const TvSet1Record* record = FindTvRecord(kTvSet1Table, [&](const TvSet1Record& r) {
        return r.standard == standard && r.kind == kind;
    });
    if (record == nullptr) {
        return SetStatus(context, kTvNoRegisterSet1);
    }
    // The destination's size sets the byte count, so the record must hold at least as many words
    // as the set.
    std::memcpy(set->Words, record->words, sizeof set->Words);
    return context->Status;
}

ChipStatus TvLookupRegisterSet2(ChipContext* context, uint8_t standard, uint8_t variant,
                                TvRegisterSet2* set) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t kind = kEncoderKindNone;
    context->Services.Tv->TvGetEncoderKind(context, &kind);
    const TvSet2Record* record = FindTvRecord(kTvSet2Table, [&](const TvSet2Record& r) {
        // The table has variants 0 to 3 for each standard and kind; a higher variant ends in
        // kTvNoRegisterSet2.
        return r.standard == standard && r.kind == kind && r.variant == variant;
    });
    if (record == nullptr) {
        return SetStatus(context, kTvNoRegisterSet2);
    }
    std::memcpy(set->Words, record->words, sizeof set->Words);
    return context->Status;
}

ChipStatus LoadTvEncoderMode(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // Update goes to 0 before the first register write and back to 1 after the last, so both sets
    // are written in between.
    EncoderSetUpdate(context, 0);
    // Zeroed because a lookup that fails copies nothing into its set.
    TvRegisterSet1 set1{};
    TvRegisterSet2 set2{};
    TvLookupRegisterSet1(context, context->TvStandard, &set1);
    TvLookupRegisterSet2(context, context->TvStandard, 0, &set2);
    EncoderWriteRegisterSet1(context, &set1);
    EncoderWriteRegisterSet2(context, &set2);
    return EncoderSetUpdate(context, 1);
}
