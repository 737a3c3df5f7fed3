// SetMode of the classic chips on head 1: power-up and native mode as needed, the head
// turned off, the action that the flags ask for, then the geometry, memory budget, pitch and
// zoom of the mode, which becomes the current one when nothing failed.
#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/core/ModeRecord.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/dac/DacServices.h"
#include "chip/modeset/ClassicMode.h"
#include "chip/modeset/ClassicModeSupport.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"

namespace {

constexpr uint32_t kRegMemoryAccess = 0x1C04;
constexpr uint32_t kRegPlaneWriteMask = 0x1C1C;
constexpr uint32_t kRegDisplayRequest = 0x1C94;
constexpr uint32_t kRegFifoControl = 0x1E4C;
constexpr uint32_t kStatusMemorySetUp = 1u << 31;
constexpr uint8_t kDacOutputControl = 0x1E;
constexpr uint32_t kBootClock = 1;
constexpr uint32_t kThirdClock = 2;

bool TwoOutputChip(ClassicChip chip) {
    return chip == ClassicChip::kPvkD || chip == ClassicChip::kPvkH;
}

// The chip's enum value is the row number, so the rows of g_classicModeSteps must stand in the
// order of ClassicChip; the index is not checked.
const ClassicModeSteps& StepsOf(ClassicChip chip) {
    return g_classicModeSteps[static_cast<int>(chip)];
}

// The chip's own step wins, and the context's operation is the fallback. The fallback is called
// without a null test, so a chip with an empty slot needs that operation filled.
ChipStatus EnterNativeMode(ChipContext* context, ClassicChip chip) {
    const ClassicModeSteps& steps = StepsOf(chip);
    return steps.EnterNativeMode != nullptr ? steps.EnterNativeMode(context)
                                            : context->Ops.EnterNativeMode(context);
}

// Picks between the chip's step and the context's operation in the same way as EnterNativeMode,
// with the same need for one of the two to be filled.
ChipStatus SetSystemClock(ChipContext* context, ClassicChip chip,
                          const SystemClockRecord* clock) {
    const ClassicModeSteps& steps = StepsOf(chip);
    return steps.SetSystemClock != nullptr ? steps.SetSystemClock(context, clock)
                                           : context->Ops.SetSystemClock(context, clock);
}

// The step's return value is dropped: the callers go on by context->Status alone. An empty slot
// means the chip has nothing to do at that point.
void RunStep(ChipContext* context, ChipStatus (*step)(ChipContext*, ModeRecord*),
             ModeRecord* mode) {
    if (step != nullptr) {
        step(context, mode);
    }
}

// PvkD reaches the second output device through its table, PvkH directly.
const SecondOutputServiceTable* SecondOutputOf(const ChipContext* context) {
    // The pointer decides, not the chip, so the callers get a table in either case and need no
    // null test.
    return context->Services.SecondOutput != nullptr ? context->Services.SecondOutput
                                                     : &g_secondOutputServices;
}

// Turning on routes the DAC first and then enables the device; turning off runs the same two in
// reverse, so the device is not left enabled while its route is taken away. An empty slot skips
// just its own half.
void SecondDevice(ChipContext* context, uint32_t on) {
    const SecondOutputServiceTable* table = SecondOutputOf(context);
    if (on != 0) {
        CallSecondDeviceService(context, table->SecondDeviceRouteDac, 1);
        CallSecondDeviceService(context, table->SecondDeviceEnable, 1);
    } else {
        CallSecondDeviceService(context, table->SecondDeviceEnable, 0);
        CallSecondDeviceService(context, table->SecondDeviceRouteDac, 0);
    }
}

// Either bit of the mask is enough to count the device as found.
bool HasSecondDevice(const ChipContext* context) { return (context->FoundDevices & 0x6000) != 0; }
bool HasTvEncoder(const ChipContext* context) { return (context->FoundDevices & 0x180) != 0; }

// PvkB and PvkH are cold while the low two bits of the PCI option dword are both 0; PvkD is cold
// while bit 31 of the status register is clear. PvkA and PvkC are never reported cold, so
// ClassicSetMode does not power them up.
bool IsCold(ChipContext* context, ClassicChip chip) {
    if (chip == ClassicChip::kPvkB || chip == ClassicChip::kPvkH) {
        uint32_t option = 0;
        context->Services.Platform->PciConfigReadDword(context, kPciOption, &option);
        return (option & 3) == 0;
    }
    if (chip == ClassicChip::kPvkD) {
        return (ReadReg32(context, kRegStatus) & kStatusMemorySetUp) == 0;
    }
    return false;
}

// The boot record for the depths whose memory traffic needs the faster clock, else the third.
const SystemClockRecord* ModeSystemClock(const ChipContext* context, const ModeRecord* mode) {
    const uint32_t depth = mode->BitsPerPixel;
    // The width counts for 32 bits alone, and the test is strict: 1024 pixels wide still takes
    // record 2, 1280 takes record 1. Depths of 15 and 16 take record 2 at any width.
    const bool boot = depth == 8 || depth == 24 || (depth == 32 && mode->Width > 1024);
    return &context->BiosClocks[boot ? kBootClock : kThirdClock];
}

// Holds the timing and blanks whatever the head was driving, before new values are written. A
// one-output chip needs only its own screen and display turned off; a two-output chip also lets go
// of the second device and the TV encoder.
void TurnHeadOff(ChipContext* context, ClassicChip chip) {
    UpdateIndexed8(context, kRegCrtcExtIndex, kCrtcExt1, 0xFF, kExt1TimingHeld);
    if (!TwoOutputChip(chip)) {
        context->Services.Dac->ScreenOff(context);
        context->Services.Crtc1->DisplayOff(context);
        return;
    }
    // These are the flags of the mode being left, not of the one asked for, so this must run
    // before CurrentMode[0] is replaced.
    const uint32_t current = context->CurrentMode[0].Flags;
    if ((current & kModeProgramHead) != 0) {
        context->Services.Dac->ScreenOff(context);
    }
    // PvkH turns the second device off only if the mode being left used it; PvkD does so whenever
    // the device was found, whatever that mode was.
    const bool secondOn = chip == ClassicChip::kPvkH ? (current & kModeSecondDevice) != 0
                                                     : HasSecondDevice(context);
    if (secondOn) {
        SecondDevice(context, 0);
    }
    if (HasTvEncoder(context)) {
        CallTvService(context, context->Services.Tv->TvDisableOutput);
    }
    context->Services.Crtc1->DisplayOff(context);
}

// PvkD at 24 bits: a line whose total falls on the FIFO's bad phase for the zoom is widened.
void PvkDBackPorchRule(ModeRecord* mode) {
    if (mode->BitsPerPixel != 24) {
        return;
    }
    const uint32_t total = mode->Width + mode->HFrontPorch + mode->HSync + mode->HBackPorch;
    // The total is the divisor of the clock correction below.
    if (total == 0) {
        return;
    }
    const uint32_t u = total / 8 - 5;
    // With 800 + 40 + 120 + 40 = 1000 pixels at zoom 1, u is 125 - 5 = 120 and 120 % 16 is 8, so
    // the rule applies. The line becomes 1008 pixels and a 36000 kHz clock becomes 36288, which
    // keeps the line rate; u is then 121 and no longer matches.
    const bool applies = (mode->Zoom == 1 && u % 16 == 8) || (mode->Zoom == 2 && u % 32 == 0) ||
                         (mode->Zoom == 4 && u % 64 == 48);
    if (applies) {
        mode->HBackPorch += 8;
        mode->PixelClockKhz =
            static_cast<uint32_t>(uint64_t{total + 8} * mode->PixelClockKhz / total);
    }
}

// The six steps of an own-DAC head.
void ProgramOwnDacHead(ChipContext* context, ClassicChip chip, ModeRecord* mode) {
    // An error recorded earlier leaves the head untouched. The status is not looked at again
    // between the steps.
    if (IsChipError(context->Status)) {
        return;
    }
    RunStep(context, StepsOf(chip).ComputePitch, mode);
    context->Services.Crtc1->CrtcSetTiming(context, mode);
    context->Services.Dac->DacSetPixelDepth(context, mode);
    context->Services.Dac->ProgramPixelPll(context, mode);
    context->Services.Dac->WaitVerticalRetrace(context);
    // The screen comes back last, after a retrace, when timing, depth and pixel clock are all in
    // place.
    context->Services.Dac->ScreenOn(context);
}

// Works in two stages: blanking and plain programming are open to every chip, the remaining
// actions only to the two-output chips. What neither stage knows, kModeActionNone included,
// records the chip's unknownAction code.
void RunAction(ChipContext* context, ClassicChip chip, ModeRecord* mode, uint32_t action) {
    const ClassicModeCodes& codes = ClassicCodesOf(chip);
    const bool pvkD = chip == ClassicChip::kPvkD;
    switch (action) {
    case kModeActionBlank:
        if (!IsChipError(context->Status)) {
            context->Services.Crtc1->DisplayOff(context);
            // The flags are replaced as a whole, not added to. ClassicSetMode then copies them
            // into CurrentMode[0], where the next TurnHeadOff finds neither a programmed head nor
            // a second device to go by.
            mode->Flags = kModeBlankHead;
        }
        return;
    case kModeActionProgram:
        // These two chips run their own timing step in place of the ProgramOwnDacHead sequence.
        if (chip == ClassicChip::kPvkA || chip == ClassicChip::kPvkC) {
            RunStep(context, StepsOf(chip).ProgramModeTiming, mode);
            return;
        }
        // The adjustment works on the mode record, so it has to come before ProgramOwnDacHead
        // hands that record to the CRTC.
        if (pvkD) {
            context->Services.Crtc1->AdjustHTotalForFifo(context, mode);
        }
        ProgramOwnDacHead(context, chip, mode);
        // On PvkD, bit 6 of the first word of head 1's monitor record brings the second device up
        // even for the plain program action.
        if (pvkD && (context->Monitor[1].Words[0] & (1u << 6)) != 0) {
            SecondDevice(context, 1);
        }
        return;
    default: break;
    }
    if (!TwoOutputChip(chip)) {
        SetStatus(context, codes.unknownAction);
        return;
    }
    switch (action) {
    case kModeActionProgramSecond:
        if (pvkD) {
            context->Services.Crtc1->AdjustHTotalForFifo(context, mode);
        }
        ProgramOwnDacHead(context, chip, mode);
        SecondDevice(context, 1);
        return;
    case kModeActionTv: {
        RunStep(context, StepsOf(chip).ComputePitch, mode);
        // The encoder takes eight pixels more of the line than the head shows.
        const bool widened = mode->Width >= 800;
        // Width and back porch move by the same 8 pixels in opposite directions, so the line total
        // stays as it was: 800 with a back porch of 88 goes to the CRTC as 808 with 80.
        if (widened) {
            mode->Width += 8;
            mode->HBackPorch -= 8;
        }
        context->Services.Crtc1->CrtcSetTiming(context, mode);
        // Undone straight after the timing is written, so that the depth, the pixel clock, the
        // encoder and the stored mode see the real width.
        if (widened) {
            mode->Width -= 8;
            mode->HBackPorch += 8;
        }
        context->Services.Dac->DacSetPixelDepth(context, mode);
        context->Services.Dac->ProgramPixelPll(context, mode);
        context->Services.Dac->WaitVerticalRetrace(context);
        context->Services.Dac->ScreenOn(context);
        CallTvModeService(context, context->Services.Tv->TvProgramMode, mode);
        return;
    }
    case kModeActionSecondOnly:
        // PvkD programs the whole head and then drops bit 0 of the DAC's output control. PvkH
        // instead leaves out the pixel depth and ScreenOn, so this action does not light its own
        // screen.
        if (pvkD) {
            context->Services.Crtc1->AdjustHTotalForFifo(context, mode);
            ProgramOwnDacHead(context, chip, mode);
            SecondDevice(context, 1);
            DacUpdateIndexed(context, kDacOutputControl, static_cast<uint8_t>(~1u), 0);
        } else {
            RunStep(context, StepsOf(chip).ComputePitch, mode);
            context->Services.Crtc1->CrtcSetTiming(context, mode);
            context->Services.Dac->ProgramPixelPll(context, mode);
            SecondDevice(context, 1);
        }
        return;
    case kModeActionTvRefused: SetStatus(context, codes.tvRefused); return;
    default: SetStatus(context, codes.unknownAction); return;
    }
}

// Runs after every action, a refused one included. PvkA and PvkC have nothing to write here. PvkH
// gets its system clock at this point, whereas PvkD got it before its head was turned off.
void RegistersAfterAction(ChipContext* context, ClassicChip chip, const ModeRecord* mode) {
    switch (chip) {
    case ClassicChip::kPvkB: WriteReg32(context, kRegDisplayRequest, 0); break;
    case ClassicChip::kPvkH:
        WriteReg32(context, kRegFifoControl, 1);
        SetSystemClock(context, chip, ModeSystemClock(context, mode));
        break;
    case ClassicChip::kPvkD:
        WriteReg32(context, kRegDisplayRequest, 0);
        WriteReg32(context, kRegFifoControl, 1);
        WriteReg32(context, kRegPlaneWriteMask, 0xFFFFFFFF);
        break;
    default: break;
    }
}

// The low bits do not follow the order of the depths: 24 bits takes 3 and 32 bits takes 2. An
// unknown depth leaves the register alone and skips the wait.
void PvkHMemoryAccess(ChipContext* context, const ModeRecord* mode) {
    uint32_t value = 0;
    switch (mode->BitsPerPixel) {
    case 8: value = 0x8000; break;
    case 15:
    case 16: value = 0x8001; break;
    case 24: value = 0x8003; break;
    case 32: value = 0x8002; break;
    default: return;
    }
    WriteReg32(context, kRegMemoryAccess, value);
    WaitMicroseconds(context, 10);
}

}  // namespace

// Only an error present on entry returns early. Later failures stay in context->Status while the
// sequence runs on to its end; single steps test the status where it matters, and CurrentMode[0]
// is replaced only without an error. The mode record is a working copy too: the steps change it,
// and except on PvkD the caller gets it back changed.
ChipStatus ClassicSetMode(ChipContext* context, ModeRecord* mode, ClassicChip chip) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const ClassicModeSteps& steps = StepsOf(chip);
    // Taken before any step can edit the record; PvkD restores it at the end.
    const ModeRecord callers = *mode;
    if (steps.PowerUpChip != nullptr && IsCold(context, chip)) {
        steps.PowerUpChip(context);
        // The remembered mode no longer describes a chip that has just been powered up, so its
        // width is cleared before IsModeAlreadySet is asked below.
        context->CurrentMode[0].Width = 0;
    }
    uint8_t alreadySet = 0;
    // The capability bit makes native mode a one-time entry per context. On that first call
    // alreadySet stays 0, so the head gets the full turn-off below.
    if ((context->Capabilities & kCapNativeMode) == 0) {
        context->Capabilities |= kCapNativeMode;
        EnterNativeMode(context, chip);
    } else {
        context->Services.Crtc1->IsModeAlreadySet(context, mode, &alreadySet);
    }
    uint32_t action = kModeActionNone;
    // A two-output chip works out its action even with an error recorded; a one-output chip then
    // keeps kModeActionNone.
    if (TwoOutputChip(chip) || !IsChipError(context->Status)) {
        ClassicGetModeAction(context, mode, chip, &action);
    }
    if (chip == ClassicChip::kPvkD) {
        SetSystemClock(context, chip, ModeSystemClock(context, mode));
    }
    // For a mode already set, only the CRTC display goes off, at a retrace; the DAC screen, second
    // device and TV output are left as they are. The action still runs afterwards.
    if (alreadySet != 0) {
        context->Services.Dac->WaitVerticalRetrace(context);
        context->Services.Crtc1->DisplayOff(context);
    } else if (!IsChipError(context->Status)) {
        TurnHeadOff(context, chip);
    }
    context->Services.Crtc1->CrtcEnterNativeMode(context);
    if (chip == ClassicChip::kPvkH) {
        PvkHMemoryAccess(context, mode);
    } else if (chip == ClassicChip::kPvkD && action != kModeActionBlank) {
        PvkDBackPorchRule(mode);
    }
    RunAction(context, chip, mode, action);
    RegistersAfterAction(context, chip, mode);
    RunStep(context, steps.ComputeOffsets, mode);

    // Unknown depths are budgeted at one byte per pixel.
    uint32_t bytesPerPixel = ModeBytesPerPixel(mode->BitsPerPixel);
    if (bytesPerPixel == 0) {
        bytesPerPixel = 1;
    }
    // Counted after the action and the offsets step, since the pitch may be set there. A pitch of
    // 1024 by 768 lines at 2 bytes, with word 25 at 0, takes 1572864 bytes; of 4194304 bytes of
    // memory, 2621440 remain.
    const uint64_t frame = ModeFrameBytes(mode, bytesPerPixel);
    const uint64_t budget = uint64_t{context->MemorySize} + context->MemorySizeExtra;
    context->ModeMemory[0] = static_cast<uint32_t>(frame);
    // A frame as large as the budget or larger leaves 0 instead of a wrapped difference; both
    // sides are 64-bit so that the sum of the two memory sizes cannot overflow.
    context->ModeMemory[1] = frame < budget ? static_cast<uint32_t>(budget - frame) : 0;
    context->ModeMemory[2] = 0;
    context->ModeMemory[3] = 0;

    RunStep(context, steps.SetModeAlignment, mode);
    context->Services.Crtc1->CrtcSetPitch(context, mode);
    // After a failure the record of the previous mode stays, and the next call's comparison and
    // turn-off go by it.
    if (!IsChipError(context->Status)) {
        context->CurrentMode[0] = *mode;
    }
    if (TwoOutputChip(chip)) {
        context->Services.Crtc1->CrtcSetMemoryPriority(context);
    }
    context->Services.Dac->SetDisplayZoom(context, mode->Zoom);
    context->Services.Crtc1->CrtcSetDisplayStart(context, 0, 0);
    // Comes after the last use of the adjusted record. CurrentMode[0] keeps the adjusted values;
    // only the caller's copy goes back.
    if (chip == ClassicChip::kPvkD) {
        *mode = callers;
    }
    return context->Status;
}

// Leaves CurrentMode[0] as it was, so the record still names the mode that was on the head.
ChipStatus ClassicDisableOutputs(ChipContext* context, ClassicChip chip) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    TurnHeadOff(context, chip);
    return context->Status;
}

// The argument is pasted into both names: PvkA yields PvkASetMode and PvkADisableOutputs, each
// passing ClassicChip::kPvkA. A new chip therefore needs an enumerator spelled k plus the same
// name.
#define CLASSIC_SET_MODE(Chip)                                                \
    ChipStatus Chip##SetMode(ChipContext* context, ModeRecord* mode) {        \
        return ClassicSetMode(context, mode, ClassicChip::k##Chip);           \
    }                                                                         \
    ChipStatus Chip##DisableOutputs(ChipContext* context) {                   \
        return ClassicDisableOutputs(context, ClassicChip::k##Chip);          \
    }
CLASSIC_SET_MODE(PvkA)
CLASSIC_SET_MODE(PvkB)
CLASSIC_SET_MODE(PvkC)
CLASSIC_SET_MODE(PvkD)
CLASSIC_SET_MODE(PvkH)
#undef CLASSIC_SET_MODE
