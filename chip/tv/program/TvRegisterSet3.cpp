// Register set 3, the external encoder's clock and input timing: its writers, where it comes
// from (the stepped table with a PLL search, or the tables by size and by standard), and the
// second CRTC's timing and the stepped modes.
#include <cstring>

#include "chip/tv/TvEncoderRegs.h"
#include "chip/tv/TvRegisterSets.h"
#include "chip/tv/TvServices.h"
#include "chip/tv/program/TvProgramSupport.h"
#include "chip/tv/service/TvSupport.h"
#include "chip/tv/tables/TvTables.h"
#include "vga/adapters/ChipIds.h"

namespace {

// Ties an index into TvRegisterSet3::Words to the register that takes it, so the writer can loop
// over the two-byte words.
struct Set3Place {
    int word;
    uint8_t reg;
};
// The two-byte words from 4 to 15, in the order they are written.
constexpr Set3Place kSet3Pairs[] = {
    {4, kExtVScale},      {5, kExtHSyncEnd},   {6, kExtHStart},     {7, kExtHActiveEnd},
    {8, kExtHTotal},      {9, kExtVSyncEnd},   {10, kExtVStart},    {11, kExtVActiveEnd},
    {12, kExtVTotal},     {13, kExtTable98},   {14, kExtTableAE},   {15, kExtHTotal2},
};

// Numerator over divisor is the frame rate divided by 1000, which turns pixels per frame into kHz:
// 2700 / 54000 is 50 / 1000, and 2700 / 45045 is 60 / 1001, the 59.94 Hz rate.
constexpr uint32_t kClockNumerator = 2700;
constexpr uint32_t kClock50Hz = 54000;
constexpr uint32_t kClock60Hz = 45045;
constexpr uint32_t kTimingBit60Hz = 1u << 4;

// The kind is preset to kEncoderKindNone, so a query that stores nothing leaves the lookups
// searching for that kind.
uint8_t KindOf(ChipContext* context) {
    uint8_t kind = kEncoderKindNone;
    Tv(context)->TvGetEncoderKind(context, &kind);
    return kind;
}

}  // namespace

// Depth comes first, then the chip. For depth 32, value 100 and width 640, PvkD gives 114; PvkF
// and PvkG also give 114 without the other path, and 100 + 15 - 3 + 8 = 120 with it when the
// narrow 8 applies. Depths not listed add nothing.
uint32_t CorrectHPosition(const ChipContext* context, const ModeRecord* mode, uint32_t value,
                          bool narrowByPathAlone) {
    const uint32_t depth = mode->BitsPerPixel;
    if (depth == 15 || depth == 16) {
        value += 10;
    } else if (depth == 24) {
        value += 14;
    } else if (depth == 32) {
        value += 15;
    }
    const uint32_t vendor = ChipVendorId(context);
    const uint32_t device = ChipDeviceId(context);
    if (chip_ids::IsPvkD(vendor, device)) {
        return value - 1;
    }
    if (!chip_ids::IsPvkFOrG(vendor, device)) {
        return value;
    }
    if ((mode->Flags & kTvFlagOtherPath) == 0) {
        return value - 1;
    }
    if (depth == 15 || depth == 16) {
        value += 2;
    } else if (depth == 32) {
        value -= 3;
    }
    // With narrowByPathAlone false, as the register writer passes it, a mode up to 640 wide gets
    // the 8 only if kTvFlagNarrowA is set.
    const bool narrow = mode->Width <= kTvNarrowWidth &&
                        (narrowByPathAlone || (mode->Flags & kTvFlagNarrowA) != 0);
    return narrow ? value + 8 : value;
}

// Writes words 0 to 2 only, each cut to its low byte. TvWriteRegisterSet3 starts at word 3, so
// loading a whole set takes both calls.
ChipStatus TvWriteClockRegisters(ChipContext* context, const TvRegisterSet3* set) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t clock[3] = {static_cast<uint8_t>(set->Words[0]),
                              static_cast<uint8_t>(set->Words[1]),
                              static_cast<uint8_t>(set->Words[2])};
    ExtWrite(context, kExtPllM, clock[0]);
    ExtWrite(context, kExtPllN, clock[1]);
    ExtWrite(context, kExtPllP, clock[2]);
    return context->Status;
}

ChipStatus TvWriteRegisterSet3(ChipContext* context, const ModeRecord* mode,
                               const TvRegisterSet3* set) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t* s = set->Words;
    ExtWrite(context, kExtHScale, static_cast<uint8_t>(s[3]));
    for (const Set3Place& place : kSet3Pairs) {
        ExtWrite16(context, place.reg, s[place.word]);
    }
    // The correction is made on the way out and the set keeps the plain value, so a caller that
    // corrected word 16 beforehand would have it counted twice.
    ExtWrite16(context, kExtHPosition, CorrectHPosition(context, mode, s[16], false));
    ExtWrite16(context, kExtVPosition, s[17]);
    ExtWrite(context, kExtVOffset, static_cast<uint8_t>(s[18]));
    ExtWrite(context, kExtHOffset, static_cast<uint8_t>(s[19]));
    return context->Status;
}

ChipStatus TvBuildRegisterSet3(ChipContext* context, uint8_t standard, const ModeRecord* mode,
                               TvRegisterSet3* set) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const TvServiceTable* tv = Tv(context);
    const uint8_t kind = KindOf(context);
    const uint32_t step = mode->TvAdjust[3];
    // A stepped record must match the encoder kind, the size, the whole TimingFlags word and the
    // step. Its words array begins at mode word kTvTimingFirstWord, hence the subtraction in each
    // index.
    const TvStepRecord* stepped = FindTvRecord(kTvSteppedTiming, [&](const TvStepRecord& r) {
        return r.kind == kind && r.width == mode->Width && r.height == mode->Height &&
               r.words[18 - kTvTimingFirstWord] == mode->TimingFlags &&
               r.words[22 - kTvTimingFirstWord] == step;
    });
    if (stepped != nullptr) {
        uint32_t* s = set->Words;
        // Words 3, 5, 7, 9 and 16 to 19 are not assigned below and stay zero from here.
        std::memset(s, 0, sizeof set->Words);
        s[4] = stepped->h[0];
        s[8] = s[15] = stepped->h[1];
        s[14] = stepped->h[2];
        s[13] = stepped->h[3];
        // Holds the total number of lines less one; the clock formula adds the one back.
        s[12] = mode->VFrontPorch + mode->VSync + mode->Height - 1 + mode->VBackPorch;
        const uint32_t divisor = (mode->TimingFlags & kTimingBit60Hz) != 0 ? kClock60Hz
                                                                           : kClock50Hz;
        // Totals of 864 x 625 at 50 Hz and 858 x 525 at 60 Hz both give 27000. The product is
        // computed in 32 bits, so the total pixels per frame must not exceed 1590728.
        const uint32_t khz = (s[8] + 2) * (s[12] + 1) * kClockNumerator / divisor;
        uint8_t m = 0, n = 0, p = 0, range = 0;
        tv->TvEncoderPllSearch(context, khz, &m, &n, &p, &range);
        s[0] = m;
        s[1] = n;
        // Bit 7 is always set, the range sits from bit 3 up and P below it: range 1 with P 3 gives
        // 0x8B. After a failed search all four values are still zero, but the error in
        // context->Status stops the register writers.
        s[2] = 0x80u | uint32_t{range} << 3 | p;
        s[6] = 4;
        s[11] = 11;
        s[10] = mode->VSync + mode->VBackPorch;
    } else {
        tv->TvLookupRegisterSet3(context, standard, mode->Width, mode->Height, set);
    }
    // Applies to stepped and table sets alike, and the check must follow the computation because
    // both work on the same set. A mode whose TvAdjust words are all kTvUnset keeps its set as
    // built.
    if (HasAdjustments(mode)) {
        tv->TvComputeAdjustments(context, mode, set);
        tv->TvCheckAdjustments(context, mode, set);
    }
    return context->Status;
}

ChipStatus TvLookupRegisterSet3(ChipContext* context, uint8_t standard, uint32_t width,
                                uint32_t height, TvRegisterSet3* set) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t kind = KindOf(context);
    const TvSet3Record* record = FindTvRecord(kTvSet3BySize, [&](const TvSet3Record& r) {
        return r.standard == standard && r.kind == kind && r.width == width && r.height == height;
    });
    if (record == nullptr) {
        return SetStatus(context, kTvNoRegisterSet3);
    }
    // The copy is sized by the destination, so the record's array must be at least as long as
    // Words. A failed lookup returns before this and leaves the set alone.
    std::memcpy(set->Words, record->words, sizeof set->Words);
    return context->Status;
}

// The size plays no part in the match, which suits TvProgramCurrentMode, where the head keeps its
// own mode.
ChipStatus TvLookupRegisterSet3ByStandard(ChipContext* context, uint8_t standard,
                                          TvRegisterSet3* set) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t kind = KindOf(context);
    const TvSet3Record* record = FindTvRecord(kTvSet3ByStandard, [&](const TvSet3Record& r) {
        return r.standard == standard && r.kind == kind;
    });
    if (record == nullptr) {
        return SetStatus(context, kTvNoRegisterSet3ByStandard);
    }
    std::memcpy(set->Words, record->words, sizeof set->Words);
    return context->Status;
}

ChipStatus TvLookupHead2Timing(ChipContext* context, const ModeRecord* mode, uint32_t* timing) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t kind = KindOf(context);
    // The standard is taken from the mode's own flags, not from context->TvStandard.
    const uint8_t standard = ModeStandard(mode);
    const TvHead2Record* record = FindTvRecord(kTvHead2Timing, [&](const TvHead2Record& r) {
        return r.standard == standard && r.kind == kind && r.width == mode->Width &&
               r.height == mode->Height;
    });
    if (record == nullptr) {
        return SetStatus(context, kTvNoHead2Timing);
    }
    // Here the record sets the length, so the caller's array must hold all of g;
    // TvProgramHead2Native passes eight words.
    std::memcpy(timing, record->g, sizeof record->g);
    return context->Status;
}

ChipStatus TvGetModeTimingStep(ChipContext* context, ModeRecord* mode, uint8_t standard) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t kind = KindOf(context);
    const TvStepRecord* record = FindTvRecord(kTvSteppedTiming, [&](const TvStepRecord& r) {
        // Only bit 4 is compared, so the result is 0 or 1 and any larger standard ends in
        // kTvNoStep. ModeStandard reads four bits instead: flags of 0x30 are 3 there but 1 here.
        const uint32_t recordStandard = (r.words[18 - kTvTimingFirstWord] >> 4) & 1;
        return r.kind == kind && recordStandard == standard && r.width == mode->Width &&
               r.height == mode->Height && r.words[22 - kTvTimingFirstWord] == mode->TvAdjust[3];
    });
    if (record == nullptr) {
        return SetStatus(context, kTvNoStep);
    }
    // Copies the words up to and including 18, the timing flags that TvBuildRegisterSet3 compares
    // whole when it looks for the stepped record. Word 20 follows separately; word 22, the step,
    // already agrees because it was part of the match.
    SetModeWords(mode, kTvTimingFirstWord, record->words, 18 - kTvTimingFirstWord + 1);
    mode->TvAdjust[1] = record->words[20 - kTvTimingFirstWord];
    return context->Status;
}
