// The mode checks of the classic chips and the action a record's flags ask for. Every check
// records its code and the checks go on, so the first error stays.
#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/core/ModeRecord.h"
#include "chip/modeset/ClassicMode.h"
#include "chip/modeset/ClassicModeSupport.h"
#include "chip/variants/pvkac/PvkAcOps.h"
#include "chip/variants/pvkbdh/PvkBdhOps.h"

namespace {

// Decides whether a mode record fits a classic chip and which action its flags ask for. The
// per-chip functions built by the macro at the end enter shared routines with a ClassicChip, which
// picks the row of error codes here and the row of chip steps. The memory check runs the pitch and
// offset steps before it weighs the frame against memory; the clock check ends with the alignment
// step. Both return at once on an earlier error, but a failure they find themselves does not stop
// the rest, save for an unknown depth on PvkD and PvkH.
const ClassicModeCodes kCodes[kClassicChips] = {
    // PvkA
    {0xB1702190, 0xB17020F0, 0, 0xB1702100, 0xB1702020, 0xB1703031, 0xB1703030, 0xB1703100,
     0xB1703070, 0xB17161D0, 0xB17171D0, 0},
    // PvkB
    {0xB1402190, 0xB14020F0, 0, 0xB1402100, 0xB1402020, 0xB1403031, 0xB1403030, 0xB1403100,
     0xB1403070, 0xB14161D0, 0xB14171D0, 0},
    // PvkC
    {0xB1502190, 0xB15020F0, 0, 0xB1502100, 0xB1502020, 0xB1503031, 0xB1503030, 0xB1503100,
     0xB1503070, 0xB15161D0, 0xB15171D0, 0},
    // PvkD
    {0xB0903190, 0xB09030F0, 0xB0903110, 0xB0903100, 0xB0903020, 0xB0904031, 0xB0904030,
     0xB0904100, 0xB0904070, 0xB12011D0, 0xB12021D0, 0xB12040E0},
    // PvkH
    {0xB0A02190, 0xB0A020F0, 0xB0A02110, 0xB0A02100, 0xB0A02020, 0xB0A03031, 0xB0A03030,
     0xB0A03100, 0xB0A03070, 0xB13011D0, 0xB13021D0, 0xB13040E0},
};

// The desktop widths each chip refuses from.
uint32_t WidestDesktop(ClassicChip chip) {
    // The caller compares with >, so the width returned is itself accepted: PvkC takes 2048 and
    // refuses 2049.
    switch (chip) {
    case ClassicChip::kPvkA: return 4095;
    case ClassicChip::kPvkC: return 2048;
    default: return 8191;
    }
}

bool ZoomAccepted(const ModeRecord* mode, ClassicChip chip) {
    const uint32_t zoom = mode->Zoom;
    if (zoom != 1 && zoom != 2 && zoom != 4) {
        return false;
    }
    // Below this width the RAMDAC's clock at a quarter of the pixels is too slow to follow.
    if (chip == ClassicChip::kPvkA && zoom == 4 && mode->Width < 801) {
        return false;
    }
    // A zoomed mode on PvkD must lie inside the virtual desktop: 1024x768 over 800x600 is refused
    // at zoom 2, while at zoom 1 the sizes are not compared.
    if (chip == ClassicChip::kPvkD && zoom != 1 &&
        (mode->Width > mode->VirtualWidth || mode->Height > mode->VirtualHeight)) {
        return false;
    }
    return true;
}

bool HasTvEncoder(const ChipContext* context) { return (context->FoundDevices & 0x180) != 0; }

// The DepthClockLimit entry of a depth, or -1.
int ClockLimitIndex(uint32_t bitsPerPixel) {
    // The result is signed so that -1 can mark an unknown depth; callers must test it before
    // indexing.
    switch (bitsPerPixel) {
    case 8: return 0;
    case 15:
    case 16: return 1;
    case 24: return 2;
    case 32: return 3;
    default: return -1;
    }
}

bool TwoOutputChip(ClassicChip chip) {
    return chip == ClassicChip::kPvkD || chip == ClassicChip::kPvkH;
}

}  // namespace

// PvkB, PvkD and PvkH size their pitch by the action the flags ask for. Asking for it here
// changes nothing (a copy of the record, the status as it was): the checks report bad flags
// themselves.
template <ChipStatus (*Pitch)(ChipContext*, ModeRecord*, uint32_t), ClassicChip Chip>
ChipStatus PitchForItsAction(ChipContext* context, ModeRecord* mode) {
    // ClassicGetModeAction may add bits to Flags and record the no-action code, hence the copy and
    // the restored status. Flags that match no action still reach Pitch, with kModeActionNone.
    // Chip is a template argument because the step's signature has no room for it.
    ModeRecord probe = *mode;
    const ChipStatus before = context->Status;
    uint32_t action = kModeActionNone;
    ClassicGetModeAction(context, &probe, Chip, &action);
    context->Status = before;
    return Pitch(context, mode, action);
}

// Rows are found by the enumerator's value, so they must stand in the order of ClassicChip. PvkA
// and PvkC have no power-up step, and the other three no timing step; callers must test for null
// before a call.
ClassicModeSteps g_classicModeSteps[kClassicChips] = {
    {.ComputePitch = PvkAComputePitch,
     .ComputeOffsets = PvkAComputeSplitOffset,
     .SetModeAlignment = PvkASetModeAlignment,
     .PowerUpChip = nullptr,
     .ProgramModeTiming = PvkAProgramModeTiming,
     .EnterNativeMode = PvkAEnterNativeMode,
     .SetSystemClock = PvkASetSystemClock},
    {.ComputePitch = PitchForItsAction<PvkBComputePitch, ClassicChip::kPvkB>,
     .ComputeOffsets = PvkBComputeStartOffset,
     .SetModeAlignment = PvkBSetModeAlignment,
     .PowerUpChip = PvkBPowerUpChip,
     .ProgramModeTiming = nullptr,
     .EnterNativeMode = PvkBEnterNativeMode,
     .SetSystemClock = PvkBSetSystemClock},
    {.ComputePitch = PvkCComputePitch,
     .ComputeOffsets = PvkCComputeSplitOffset,
     .SetModeAlignment = PvkCSetModeAlignment,
     .PowerUpChip = nullptr,
     .ProgramModeTiming = PvkCProgramModeTiming,
     .EnterNativeMode = PvkCEnterNativeMode,
     .SetSystemClock = PvkCSetSystemClock},
    {.ComputePitch = PitchForItsAction<PvkDComputePitch, ClassicChip::kPvkD>,
     .ComputeOffsets = PvkDComputeStartOffset,
     .SetModeAlignment = PvkDSetModeAlignment,
     .PowerUpChip = PvkDPowerUpChip,
     .ProgramModeTiming = nullptr,
     .EnterNativeMode = PvkDEnterNativeMode,
     .SetSystemClock = PvkDSetSystemClock},
    {.ComputePitch = PitchForItsAction<PvkHComputePitch, ClassicChip::kPvkH>,
     .ComputeOffsets = PvkHComputeStartOffset,
     .SetModeAlignment = PvkHSetModeAlignment,
     .PowerUpChip = PvkHPowerUpChip,
     .ProgramModeTiming = nullptr,
     .EnterNativeMode = PvkHEnterNativeMode,
     .SetSystemClock = PvkHSetSystemClock},
};

// The rows of kCodes must keep the order of ClassicChip, since the enumerator's value is the
// index.
const ClassicModeCodes& ClassicCodesOf(ClassicChip chip) { return kCodes[static_cast<int>(chip)]; }

uint32_t ModeBytesPerPixel(uint32_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 8: return 1;
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}

// Pitch and StartOffset count pixels, as the depth multiplies both. The taller of the mode and the
// virtual desktop counts: pitch 1024, height 600, virtual height 768, offset 0 at 2 bytes need
// 1572864 bytes.
uint64_t ModeFrameBytes(const ModeRecord* mode, uint32_t bytesPerPixel) {
    const uint64_t lines = mode->Height > mode->VirtualHeight ? mode->Height : mode->VirtualHeight;
    return (uint64_t{mode->Pitch} * lines + mode->StartOffset) * bytesPerPixel;
}

ChipStatus ClassicGetModeAction(ChipContext* context, ModeRecord* mode, ClassicChip chip,
                                uint32_t* action) {
    *action = kModeActionNone;
    // The action tables want bits 21 and 24 together, so a request with bit 21 alone would match
    // nothing. The added bit stays in the caller's record.
    if ((mode->Flags & kModeProgramRequest) != 0) {
        mode->Flags |= kModeProgramHead;
    }
    if (TwoOutputChip(chip)) {
        // A second-output request without a target takes it from head 1's monitor.
        const uint32_t targets = kModeTv | kModeSecondDevice;
        // Bit 3 of the monitor word wins over bit 4; with neither, no target is added and no
        // action matches. Flags 0x00600000 with bit 3 set have become 0x01600000 above, then
        // 0x11600000 here, which gives kModeActionProgramSecond.
        if ((mode->Flags & kModeSecondOutput) != 0 && (mode->Flags & targets) == 0) {
            const uint32_t monitor = context->Monitor[1].Words[0];
            if ((monitor & (1u << 3)) != 0) {
                mode->Flags |= kModeSecondDevice;
            } else if ((monitor & (1u << 4)) != 0) {
                mode->Flags |= kModeTv;
            }
        }
        // The masked bits must equal a case exactly, so contradictory requests, such as blank with
        // program (0x01300000), find no action.
        switch (mode->Flags & 0x13700000) {
        case 0x00100000: *action = kModeActionBlank; break;
        case 0x01200000: *action = kModeActionProgram; break;
        case 0x11600000: *action = kModeActionProgramSecond; break;
        case 0x03600000: *action = kModeActionTv; break;
        case 0x10400000: *action = kModeActionSecondOnly; break;
        case 0x02400000: *action = kModeActionTvRefused; break;
        default: break;
        }
    } else {
        // The second-output and target bits are outside this mask, so they are ignored on these
        // chips: 0x00600000 still ends as kModeActionProgram.
        switch (mode->Flags & 0x1300000) {
        case 0x0100000: *action = kModeActionBlank; break;
        case 0x1200000: *action = kModeActionProgram; break;
        default: break;
        }
    }
    // kModeActionTvRefused counts as an action, so it records no code here.
    if (*action == kModeActionNone) {
        SetStatus(context, ClassicCodesOf(chip).noAction);
    }
    return context->Status;
}

ChipStatus ClassicCheckModeMemory(ChipContext* context, ModeRecord* mode, ClassicChip chip) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const ClassicModeCodes& codes = ClassicCodesOf(chip);
    const ClassicModeSteps& steps = g_classicModeSteps[static_cast<int>(chip)];
    if (mode->VirtualWidth > WidestDesktop(chip)) {
        SetStatus(context, codes.desktopWidth);
    }
    if (!ZoomAccepted(mode, chip)) {
        SetStatus(context, codes.zoom);
    }
    // The other three chips skip this, which is why their tvWithoutEncoder code can be 0.
    if (TwoOutputChip(chip) && (mode->Flags & kModeTv) != 0) {
        if (HasTvEncoder(context)) {
            CallTvModeService(context, context->Services.Tv->TvCheckMode, mode);
        } else {
            SetStatus(context, codes.tvWithoutEncoder);
        }
    }
    // These two steps come before the memory comparison because ModeFrameBytes reads Pitch and
    // StartOffset. They run even when a check above has recorded an error.
    if (steps.ComputePitch != nullptr) {
        steps.ComputePitch(context, mode);
    }
    if (steps.ComputeOffsets != nullptr) {
        steps.ComputeOffsets(context, mode);
    }
    const uint32_t bytesPerPixel = ModeBytesPerPixel(mode->BitsPerPixel);
    if (bytesPerPixel == 0) {
        SetStatus(context, codes.memoryDepth);
        // The other chips go on with 0 bytes per pixel; their frame then needs 0 bytes, so the
        // depth code is not followed by a memory code.
        if (TwoOutputChip(chip)) {
            return context->Status;
        }
    }
    // With this external RAMDAC, PvkA takes 8-bit modes alone.
    if (chip == ClassicChip::kPvkA && mode->BitsPerPixel != 8 &&
        ExtDacId(context) == kExtDacKind30) {
        SetStatus(context, codes.memoryDepth);
    }
    // In 64 bits: a tall enough desktop would wrap a 32-bit need round to a small one.
    const uint64_t budget = uint64_t{context->MemorySize} + context->MemorySizeExtra;
    // A frame that fills the budget exactly still fits.
    if (ModeFrameBytes(mode, bytesPerPixel) > budget) {
        SetStatus(context, codes.memory);
    }
    return context->Status;
}

ChipStatus ClassicCheckModeClock(ChipContext* context, ModeRecord* mode, ClassicChip chip) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const ClassicModeCodes& codes = ClassicCodesOf(chip);
    // In kHz: PvkD and PvkH refuse anything below 7 MHz, the others just a clock of 0.
    const uint32_t lowest = TwoOutputChip(chip) ? 7000 : 1;
    if (mode->PixelClockKhz < lowest) {
        SetStatus(context, codes.clockTooLow);
    }
    const int limit = ClockLimitIndex(mode->BitsPerPixel);
    // Tested first because -1 must not index DepthClockLimit. A clock equal to the limit passes.
    if (limit < 0) {
        SetStatus(context, codes.clockDepth);
    } else if (mode->PixelClockKhz > context->DepthClockLimit[limit]) {
        SetStatus(context, codes.clockTooHigh);
    }
    // On top of the depth's limit, PvkD with a second output and either device bit of 0x6000 found
    // stops at 112000 kHz.
    if (chip == ClassicChip::kPvkD && (mode->Flags & kModeSecondOutput) != 0 &&
        mode->PixelClockKhz >= 112001 && (context->FoundDevices & 0x6000) != 0) {
        SetStatus(context, codes.clockTooHigh);
    }
    if (mode->VBorder != 0) {
        SetStatus(context, codes.verticalBorder);
    }
    if (TwoOutputChip(chip) && (mode->Flags & kModeTv) != 0) {
        CallTvModeService(context, context->Services.Tv->TvCheckStandard, mode);
    }
    const ClassicModeSteps& steps = g_classicModeSteps[static_cast<int>(chip)];
    if (steps.SetModeAlignment != nullptr) {
        steps.SetModeAlignment(context, mode);
    }
    return context->Status;
}

// The chip's name is pasted both into the function names and after the k of the enumerator, so it
// must match a ClassicChip enumerator. The results have the signatures declared by
// CLASSIC_MODE_OPERATIONS, with the chip fixed.
#define CLASSIC_MODE_CHECKS(Chip)                                                         \
    ChipStatus Chip##CheckModeMemory(ChipContext* context, ModeRecord* mode) {            \
        return ClassicCheckModeMemory(context, mode, ClassicChip::k##Chip);               \
    }                                                                                     \
    ChipStatus Chip##CheckModeClock(ChipContext* context, ModeRecord* mode) {             \
        return ClassicCheckModeClock(context, mode, ClassicChip::k##Chip);                \
    }                                                                                     \
    ChipStatus Chip##GetModeAction(ChipContext* context, ModeRecord* mode, uint32_t* action) { \
        return ClassicGetModeAction(context, mode, ClassicChip::k##Chip, action);         \
    }
CLASSIC_MODE_CHECKS(PvkA)
CLASSIC_MODE_CHECKS(PvkB)
CLASSIC_MODE_CHECKS(PvkC)
CLASSIC_MODE_CHECKS(PvkD)
CLASSIC_MODE_CHECKS(PvkH)
#undef CLASSIC_MODE_CHECKS
