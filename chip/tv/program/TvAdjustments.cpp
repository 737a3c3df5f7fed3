// The TV picture's position and size adjustments, ModeRecord words 19 (horizontal position),
// 20 (vertical position), 21 (horizontal scale offset) and 22 (size step): what they make of
// register set 3, its range check, TvAdjustOutput's commands, and the last alignment of the
// horizontal position.
#include <algorithm>

#include "chip/tv/TvEncoderRegs.h"
#include "chip/tv/TvRegisterSets.h"
#include "chip/tv/TvServices.h"
#include "chip/tv/program/TvProgramSupport.h"
#include "chip/tv/service/TvSupport.h"

namespace {

// Converts the adjustment words of a mode into encoder timing and refuses results the encoder's
// ranges do not allow. The steps depend on each other: TvBuildRegisterSet3 supplies the base
// words, TvComputeAdjustments replaces those the adjustments affect, and TvCheckAdjustments judges
// the result. TvApplyModeAdjustments then writes the registers, while TvAdjustOutput runs the same
// steps on a record it has just edited and writes none itself. TvAlignRegAA works from values read
// back from the encoder, so the timing must already be programmed.
constexpr uint32_t kScaleBase = 0x40;
constexpr uint32_t kScaleMost = 0x80;
// 720 pixels at the scale's 1/128 steps: the widest input line the encoder takes.
constexpr uint32_t kScaledWidthLimit = 0x16800;
// Clears the 7 fraction bits of a width multiplied by the scale, so limits are compared in whole
// pixels.
constexpr uint32_t kScaleFraction = ~0x7Fu;
constexpr uint32_t kVScaleMost = 0x7FFF;
constexpr uint32_t kNegative = 1u << 31;
constexpr uint32_t kLastStep = 5;
constexpr uint8_t kVersion19 = 19;

// Adjustments are signed values held in unsigned words; a result that fell below zero shows as bit
// 31 set.
bool Negative(uint32_t value) { return (value & kNegative) != 0; }
bool Outside(uint32_t value, uint32_t most) { return Negative(value) || value > most; }

uint32_t DepthLimitMargin(uint32_t depth) {
    switch (depth) {
    case 15:
    case 16: return 0x16;
    case 24: return 0x12;
    case 32: return 0x11;
    default: return 0x20;
    }
}

// A porch pair moves by whole character cells or lines while the other side keeps some.
bool MovePair(uint32_t* grows, uint32_t* shrinks, uint32_t by, uint32_t keep) {
    // With a step of 8 and keep 7, a porch needs at least 8 pixels, so the subtraction cannot pass
    // zero; with 1 and 1, at least one line remains. The sum of the pair, and so the total, does
    // not change.
    if (*shrinks <= keep) {
        return false;
    }
    *grows += by;
    *shrinks -= by;
    return true;
}

}  // namespace

// Expects a set already filled by TvBuildRegisterSet3, since words 4 and 6 are read here. Word 3
// must come before words 19 and 7, and word 17 before word 9, because the later ones use them.
ChipStatus TvComputeAdjustments(ChipContext* context, const ModeRecord* mode,
                                TvRegisterSet3* set) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t* s = set->Words;
    const uint32_t width = mode->Width;
    const uint32_t position = mode->TvAdjust[0];
    const bool wide = width >= kTvWideWidth;
    // A scale of 0x80 means 1:1 and the base 0x40 one half, so the offset can usefully run from 0
    // to 0x40.
    s[3] = mode->TvAdjust[2] + kScaleBase;
    s[5] = s[6] + 1 + position;
    s[16] = (wide ? width + 8 : width - 2) + mode->HFrontPorch + position - 32;
    s[16] = CorrectHPosition(context, mode, s[16], true);
    s[17] = mode->TvAdjust[1];
    // Half of what the scaled line leaves free of 768 pixels: 640 pixels at scale 0x80 give (768 -
    // 640) / 2 = 64 before the correction below. A line wider than 768 wraps to a huge value,
    // which the range check refuses.
    s[19] = (0x300 - (((position + width) * s[3]) >> 7)) >> 1;
    if (!wide) {
        s[19] += context->EncoderVersion == kVersion19 ? 1 : 0;
    } else {
        s[19] -= 2;
    }
    // The same idea for lines, with a scale in 1/32768 steps: 480 lines at 0x5000 become 300, and
    // (300 - 256) / 2 = 22.
    s[18] = ((((mode->Height + mode->TvAdjust[1]) * s[4]) >> 15) - 0x100) >> 1;
    if (wide) {
        s[18] += 2;
    }
    s[9] = mode->VSync + mode->VBackPorch + 1 + s[17];
    s[7] = width + 12 + position + (wide ? 8 : 0);
    // A scale of 0 (a scale offset of -0x40) is refused by the range check below.
    if (s[3] != 0 && ((s[7] * s[3]) & kScaleFraction) > kScaledWidthLimit) {
        // Shortens the active end until its scaled length fits in 720 pixels: 730 at scale 0x80
        // exceeds the limit and becomes 92160 / 128 = 720.
        s[7] = kScaledWidthLimit / s[3];
    }
    s[11] = mode->VBackPorch + 2;
    return context->Status;
}

ChipStatus TvCheckAdjustments(ChipContext* context, const ModeRecord* mode,
                              const TvRegisterSet3* set) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t* s = set->Words;
    const uint32_t width = mode->Width;
    // The last position of the whole line, shifted in the same way as word 16 was computed. For a
    // total of 800 below the wide width at 16 bits per pixel, the limit is 800 - 1 - 2 - 22 = 775.
    uint32_t end = width + mode->HBackPorch + mode->HSync + mode->HFrontPorch - 1;
    end = width < kTvWideWidth ? end - 2 : end + 8;
    const uint32_t limit = end - DepthLimitMargin(mode->BitsPerPixel);
    // The width limit can bind before the scale limit: for 800 pixels a scale of 115 passes, while
    // 116 gives 725 pixels and is refused. Word 7 must also not pass word 8, which comes from the
    // built set.
    const bool bad = s[3] < kScaleBase || s[3] > kScaleMost ||
                     ((s[3] * width) & kScaleFraction) > kScaledWidthLimit ||
                     Outside(s[4], kVScaleMost) || Outside(s[19], 0xFF) ||
                     Outside(s[18], 0xFF) || Outside(s[5], 0xFFFF) || Outside(s[9], 0xFFFF) ||
                     Outside(s[11], 0xFFFF) || Outside(s[17], 0xFFFF) ||
                     Outside(s[7], 0xFFFF) || s[7] > s[8] || Negative(s[16]) || s[16] > limit;
    if (bad) {
        return SetStatus(context, kTvAdjustmentOutOfRange);
    }
    return context->Status;
}

ChipStatus TvApplyModeAdjustments(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status) || !HasAdjustments(mode)) {
        return context->Status;
    }
    const TvServiceTable* tv = Tv(context);
    TvRegisterSet3 set{};
    tv->TvBuildRegisterSet3(context, context->TvStandard, mode, &set);
    tv->TvComputeAdjustments(context, mode, &set);
    tv->TvCheckAdjustments(context, mode, &set);
    // One test covers the three steps above, before the first write, so a refused adjustment
    // leaves the registers untouched.
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t* s = set.Words;
    // The range check has already held words 3, 19 and 18 to one byte, so these casts lose
    // nothing.
    ExtWrite(context, kExtHScale, static_cast<uint8_t>(s[3]));
    ExtWrite(context, kExtHOffset, static_cast<uint8_t>(s[19]));
    ExtWrite(context, kExtVOffset, static_cast<uint8_t>(s[18]));
    ExtWrite16(context, kExtHSyncEnd, s[5]);
    ExtWrite16(context, kExtVSyncEnd, s[9]);
    ExtWrite16(context, kExtHActiveEnd, s[7]);
    ExtWrite16(context, kExtVActiveEnd, s[11]);
    ExtWrite16(context, kExtHPosition, s[16]);
    ExtWrite16(context, kExtVPosition, s[17]);
    return context->Status;
}

// Edits the record in place and then tests the result. A change that the range check refuses is
// not taken back, so the caller gets the error together with the changed record.
ChipStatus TvAdjustOutput(ChipContext* context, ModeRecord* mode, uint32_t command) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const TvServiceTable* tv = Tv(context);
    // Without adjustment words the command still changes the record, for the caller that
    // sets them next.
    if (!HasAdjustments(mode)) {
        SetStatus(context, kTvAdjustNothing);
    }
    TvRegisterSet3 set{};
    tv->TvBuildRegisterSet3(context, context->TvStandard, mode, &set);
    uint32_t* adjust = mode->TvAdjust;
    const auto restep = [&](bool inRange) {
        if (!inRange) {
            SetStatus(context, kTvAdjustAtLimit);
            return;
        }
        // A new step changes the timing in the record, so the set is built again; otherwise the
        // computation below would use base words of the previous size.
        tv->TvGetModeTimingStep(context, mode, context->TvStandard);
        tv->TvBuildRegisterSet3(context, context->TvStandard, mode, &set);
    };
    const auto limit = [&](bool moved) {
        if (!moved) {
            SetStatus(context, kTvAdjustAtLimit);
        }
    };
    switch (command) {
    case 13: adjust[0] += 4; break;
    case 14: adjust[0] -= 4; break;
    case 15: adjust[1] -= 2; break;
    case 16: adjust[1] += 2; break;
    case 17: adjust[2] += 1; break;
    case 19: adjust[2] -= 1; break;
    // The step word keeps an out-of-range value; the next command in the other direction
    // brings it back.
    case 18:
        adjust[3] += 1;
        // The comparison is signed so that a step below zero counts as too small, not as huge.
        // Steps 1 to 5 are accepted: 18 at 5 gives 6 and reports the limit, as does 20 at 1.
        restep(static_cast<int32_t>(adjust[3]) <= static_cast<int32_t>(kLastStep));
        break;
    case 20:
        adjust[3] -= 1;
        restep(static_cast<int32_t>(adjust[3]) >= 1);
        break;
    case 24:
    // The porch commands keep the set built above; the computation below reads the new porches
    // straight from the record.
    case 35: limit(MovePair(&mode->HFrontPorch, &mode->HBackPorch, 8, 7)); break;
    case 26:
    case 33: limit(MovePair(&mode->HBackPorch, &mode->HFrontPorch, 8, 7)); break;
    case 27:
    case 38: limit(MovePair(&mode->VFrontPorch, &mode->VBackPorch, 1, 1)); break;
    case 29:
    case 36: limit(MovePair(&mode->VBackPorch, &mode->VFrontPorch, 1, 1)); break;
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11:
    case 12: case 21: case 22: case 23: case 25: case 28: case 30: case 31: case 32: case 34:
    case 37: SetStatus(context, kTvAdjustNothing); break;
    default: SetStatus(context, kTvAdjustAtLimit); break;
    }
    tv->TvComputeAdjustments(context, mode, &set);
    tv->TvCheckAdjustments(context, mode, &set);
    return context->Status;
}

// Moves the horizontal position forward by 0 to 3 so that its distance from the later of sync end
// and start has the remainder modulo 4 chosen for the colour depth.
ChipStatus TvAlignRegAA(ChipContext* context, const ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t position = ExtRead16(context, kExtHPosition);
    const uint32_t syncEnd = ExtRead16(context, kExtHSyncEnd);
    const uint32_t start = ExtRead16(context, kExtHStart);
    // The three reads are tested together, so a failed read never leads to a position being
    // written.
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t phase = (position - std::max(syncEnd, start)) & 3;
    const uint32_t depth = mode->BitsPerPixel;
    // A depth not named below keeps its present remainder, and the position then stays as it is.
    uint32_t target = phase;
    if ((mode->Flags & kTvFlagOtherPath) == 0) {
        if (depth == 8) {
            target = 0;
        } else if (depth == 15 || depth == 16 || depth == 24) {
            target = 2;
        } else if (depth == 32) {
            target = 3;
        }
    } else if (depth == 15 || depth == 16 || depth == 32) {
        target = 1;
    }
    const bool narrowKept = (mode->Flags & (kTvFlagNarrowA | kTvFlagNarrowB)) != 0 &&
                            mode->Width <= kTvNarrowWidth;
    if (narrowKept) {
        ExtWrite16(context, kExtHPosition, position);
        return context->Status;
    }
    // Keeps the move from going backwards: position 101 against 100 has phase 1, and target 0
    // becomes 4, so 101 + 4 - 1 = 104 is written.
    if (target < phase) {
        target += 4;
    }
    ExtWrite16(context, kExtHPosition, position + target - phase);
    return context->Status;
}
