// Memory controller set-up, power-up, suspend and resume, the engine-idle wait, the return to
// VGA and the native mode of PvkB, PvkD and PvkH.
#include "chip/bios/BiosServices.h"
#include "chip/core/ChipContext.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/dac/DacRegs.h"
#include "chip/dac/DacServices.h"
#include "chip/detect/DetectServices.h"
#include "chip/detect/DeviceServices.h"
#include "chip/memory/MemoryServices.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"
#include "chip/variants/pvkbdh/ClassicChipValues.h"
#include "chip/variants/pvkbdh/PvkBdhOps.h"

namespace {

constexpr uint32_t kMemorySettleUs = 200;
// A minimum for the PCI latency timer: a larger value already there is kept.
constexpr uint8_t kLatencyFloor = 64;
constexpr uint8_t kLatencyPvkH = 248;
constexpr uint8_t kDacPllSetA = 0x44;
constexpr uint8_t kDacPllSetB = 0x48;
constexpr uint8_t kPllSetLoad = 1u << 2;  // DAC 0x1A while the sets are written back
constexpr uint8_t kE1VgaReturn = 0x30;
constexpr uint8_t kE3NativeShown = 1u << 7;
constexpr uint8_t kDacCursorOff = 0x06;

// The first idle condition on PvkD and PvkH wants bit 17 set while bits 0 and 30 are clear; PvkB's
// mask leaves bit 30 out.
constexpr uint32_t kIdleFirstMaskBH = 0x40020001;
constexpr uint32_t kIdleFirstMaskB = 0x20001;
constexpr uint32_t kIdleFirstValue = 0x20000;

// Returns whether the screen was on before it was darkened. Hand that result to ScreenBack, so
// that a screen that was already dark stays dark.
bool ScreenNoteOff(ChipContext* context) {
    uint8_t on = 0;
    context->Services.Dac->IsScreenOn(context, &on);
    context->Services.Dac->ScreenOff(context);
    return on != 0;
}

void ScreenBack(ChipContext* context, bool on) {
    if (on) {
        context->Services.Dac->ScreenOn(context);
    }
}

// A timer of 32 becomes 64, while 128 is left alone.
void RaiseLatency(ChipContext* context) {
    if (ReadConfigByte(context, kPciLatencyTimer) < kLatencyFloor) {
        WriteConfigByte(context, kPciLatencyTimer, kLatencyFloor);
    }
}

void WriteExt(ChipContext* context, uint8_t index, uint8_t value) {
    WriteIndexed8(context, kRegCrtcExtIndex, index, value);
}

// From the screen note on: the part of the controller set-up that PvkD and PvkH share.
void ProgramController(ChipContext* context, bool clearMemoryClock) {
    const bool on = ScreenNoteOff(context);
    WriteReg32(context, kRegMemoryTiming, context->OptionWord0);
    uint32_t option = ReadOption(context);
    // The low three bits of OptionWord1 go to bits 10-12: a value of 5 becomes 0x1400.
    option = (option & ~(0x7u << 10)) | (context->OptionWord1 & 0x7u) << 10;
    WriteOption(context, option);
    const uint32_t option2 = ReadConfig(context, kPciOption2);
    WriteConfig(context, kPciOption2,
                (option2 & ~(0x3u << 12)) | (context->OptionWord4 & 0x3u) << 12);
    // Bits 25-28 are first cleared in a write of their own, and only then does the whole new word
    // go in.
    WriteReg32(context, kRegReadBackDelay, ReadReg32(context, kRegReadBackDelay) & ~(0xFu << 25));
    WriteReg32(context, kRegReadBackDelay, context->OptionWord5);
    if (clearMemoryClock) {
        // Clears the field that ClassicSetSystemClock fills, before the settling time starts.
        WriteOption(context, ReadOption(context) & ~(0x3Fu << 15));
    }
    // The timing and option words get 200 us to settle before memory access is enabled.
    WaitMicroseconds(context, kMemorySettleUs);
    WriteReg32(context, kRegMemoryAccess, kMemoryAccessEnable);
    // The word is read again because the local copy may be out of date by now. The two masks fix
    // all of bits 15-20, leaving the memory-clock field at 9 until ClassicSetSystemClock next
    // programs a clock.
    WriteOption(context, (ReadOption(context) & ~0x1B0000u) | 0x48000u);
    ScreenBack(context, on);
}

// The status-register bit-31 memory set-up of power-up and resume; PvkD raises the latency
// timer between the read and the set-up.
void SetUpMemoryOnce(ChipContext* context, ClassicKind kind) {
    const uint32_t status = ReadReg32(context, kRegStatus);
    if (kind == ClassicKind::kPvkD) {
        RaiseLatency(context);
    }
    if ((status & kStatusMemoryReady) == 0) {
        if (kind == ClassicKind::kPvkD) {
            PvkDSetupMemory(context);
        } else {
            PvkHInitMemoryController(context);
        }
        // Set only after the set-up, and on a fresh read of the register; later calls find it and
        // leave the controller alone.
        WriteReg32(context, kRegStatus, ReadReg32(context, kRegStatus) | kStatusMemoryReady);
    }
    // PvkH gets its fixed value whether or not the memory was set up in this call.
    if (kind == ClassicKind::kPvkH) {
        WriteConfigByte(context, kPciLatencyTimer, kLatencyPvkH);
    }
}

// Saves what ResumeDH needs. The engine is waited for first, so the registers are not read in the
// middle of an operation.
ChipStatus SuspendDH(ChipContext* context, const ClassicChipValues& chip) {
    ClassicWaitEngineIdle(context, chip);
    uint32_t* saved = context->SavedRegisters;
    saved[kSavedPllSetA] = ReadPllSet(context, kDacPllSetA);
    saved[kSavedPllSetB] = ReadPllSet(context, kDacPllSetB);
    saved[kSavedStateF8] = ReadConfig(context, kPciStateF8);
    saved[kSavedSubsystem] = ReadConfig(context, kPciSubsystemIds);
    saved[kSavedImage1C] = ReadReg32(context, kRegControl);
    saved[kSavedImage58] = ReadReg32(context, kRegImage58);
    saved[kSavedImage5C] = ReadReg32(context, kRegImage5C);
    // Only PvkD saves these two, and only PvkD writes them back.
    if (chip.kind == ClassicKind::kPvkD) {
        saved[kSavedImage70] = ReadReg32(context, kRegImage70);
        saved[kSavedImage50] = ReadReg32(context, kRegImage50);
    }
    // Clears the recorded clock, so that the first clock set on resume is programmed even if it is
    // the one used before suspend.
    context->SystemClock.Words[0] = 0;
    return context->Status;
}

// Brings the chip back in dependency order: DAC, boot clock, memory, VGA clock, then the saved
// registers. The screen goes dark even when an error is pending, and nothing here turns it on
// again.
ChipStatus ResumeDH(ChipContext* context, const ClassicChipValues& chip) {
    context->Services.Dac->ScreenOff(context);
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (chip.kind == ClassicKind::kPvkD) {
        context->SystemClock.Words[0] = 0;
    }
    context->Services.Dac->DacPowerUp(context);
    // The memory is set up while the boot clock runs; the VGA clock follows only after that.
    chip.setSystemClock(context, &context->BiosClocks[kClockBoot]);
    SetUpMemoryOnce(context, chip.kind);
    chip.setSystemClock(context, &context->BiosClocks[kClockVga]);
    // The load bit is set before the two PLL sets are written back and cleared after them; the
    // other bits of the register are kept.
    DacUpdateIndexed(context, kDacPixelClockControl, 0xFF, kPllSetLoad);
    const uint32_t* saved = context->SavedRegisters;
    WritePllSet(context, kDacPllSetA, saved[kSavedPllSetA]);
    WritePllSet(context, kDacPllSetB, saved[kSavedPllSetB]);
    DacUpdateIndexed(context, kDacPixelClockControl, static_cast<uint8_t>(~kPllSetLoad), 0);
    WriteConfig(context, kPciStateF8, saved[kSavedStateF8]);
    // The subsystem IDs are read at one configuration offset and written at another, so the two
    // constants must not be merged.
    WriteConfig(context, kPciSubsystemWrite, saved[kSavedSubsystem]);
    if (chip.kind == ClassicKind::kPvkD) {
        // Bit 3 is set on the way back, whatever the saved value holds.
        WriteReg32(context, kRegImage70, saved[kSavedImage70] | 8u);
    }
    WriteReg32(context, kRegControl, saved[kSavedImage1C]);
    WriteReg32(context, kRegImage58, saved[kSavedImage58]);
    if (chip.kind == ClassicKind::kPvkD) {
        WriteReg32(context, kRegImage50, saved[kSavedImage50]);
    }
    return context->Status;
}

// Polls one condition of the status register; a chip that never gets there ends the wait
// after kRegisterPollReads reads, and nothing is reported.
void PollStatus(ChipContext* context, uint32_t mask, uint32_t value) {
    for (uint32_t read = 0; read < kRegisterPollReads; ++read) {
        if ((ReadReg32(context, kRegStatus) & mask) == value) {
            return;
        }
    }
}

}  // namespace

// PvkB's own, shorter form of the controller set-up. It has no ready bit to consult, so every
// power-up runs it again.
ChipStatus PvkBSetupMemory(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t option = ReadOption(context);
    const bool on = ScreenNoteOff(context);
    WriteReg32(context, kRegMemoryTiming, context->OptionWord0);
    // Bit 0 of OptionWord1 goes to bit 12; bits 9, 10, 11 and 14 are set in any case.
    WriteOption(context, ((option & ~(1u << 12)) | (context->OptionWord1 & 1u) << 12) | 0x4E00u);
    WaitMicroseconds(context, kMemorySettleUs);
    WriteReg32(context, kRegMemoryAccess, kMemoryAccessEnable);
    ScreenBack(context, on);
    return context->Status;
}

ChipStatus PvkHInitMemoryController(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (context->MemoryType == 5) {
        // Type 5 memory needs DAC pin 0: bits 1-3 of the direction register are cleared and bit 0
        // set, then the data bit is driven low, all before the controller is programmed.
        DacUpdateIndexed(context, kDacPinDirection, 0xF1, 1);
        DacUpdateIndexed(context, kDacPinData, static_cast<uint8_t>(~1u), 0);
    }
    WriteReg32(context, kRegPlaneWriteMask, 0xFFFFFFFF);
    ProgramController(context, false);
    return context->Status;
}

// Differs from PvkH in bit 14 of the option word, in the double write of the plane mask and in
// clearing the memory-clock field.
ChipStatus PvkDSetupMemory(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const bool special = context->MemoryType == 5 || context->MemoryType == 6;
    const uint32_t option = ReadOption(context);
    // Cleared for memory types 5 and 6, set for all others.
    WriteOption(context, special ? option & ~(1u << 14) : option | 1u << 14);
    // The mask passes through 0 and ends with all planes enabled.
    WriteReg32(context, kRegPlaneWriteMask, 0);
    WriteReg32(context, kRegPlaneWriteMask, 0xFFFFFFFF);
    ProgramController(context, true);
    return context->Status;
}

// The memory set-up relies on a running clock, so the DAC and the boot clock come first. If the
// clock reports an error, PvkBSetupMemory returns at once, but the latency timer is still raised.
ChipStatus PvkBPowerUpChip(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    context->Services.Dac->DacPowerUp(context);
    PvkBSetSystemClock(context, &context->BiosClocks[kClockBoot]);
    PvkBSetupMemory(context);
    RaiseLatency(context);
    return context->Status;
}

// The recorded clock is not cleared here, so a boot clock that is already recorded is not
// programmed a second time.
ChipStatus PvkHPowerUpChip(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    context->Services.Dac->DacPowerUp(context);
    PvkHSetSystemClock(context, &context->BiosClocks[kClockBoot]);
    SetUpMemoryOnce(context, ClassicKind::kPvkH);
    return context->Status;
}

ChipStatus PvkDPowerUpChip(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // Makes the boot clock differ from the recorded one, so that it is programmed on each
    // power-up.
    context->SystemClock.Words[0] = 0;
    context->Services.Dac->DacPowerUp(context);
    PvkDSetSystemClock(context, &context->BiosClocks[kClockBoot]);
    SetUpMemoryOnce(context, ClassicKind::kPvkD);
    return context->Status;
}

// Resume runs the full power-up and then writes back two saved registers; suspend saves them and
// forgets the clock. Any other code changes nothing.
ChipStatus PvkBPowerControl(ChipContext* context, uint32_t code) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t* saved = context->SavedRegisters;
    if (code == kClassicResume) {
        PvkBPowerUpChip(context);
        WriteReg32(context, kRegImage58, saved[kSavedImage58]);
        WriteReg32(context, kRegImage50, saved[kSavedImage50]);
    } else if (code == kClassicSuspend) {
        saved[kSavedImage58] = ReadReg32(context, kRegImage58);
        saved[kSavedImage5C] = ReadReg32(context, kRegImage5C);
        saved[kSavedImage50] = ReadReg32(context, kRegImage50);
        // Without this, the power-up on resume could take the boot clock for the current one and
        // skip it.
        context->SystemClock.Words[0] = 0;
        context->Capabilities &= ~kCapNativeMode;
    }
    return context->Status;
}

// Handles two codes more than PvkH, which switch the DAC output bit without touching the rest of
// the register. Unknown codes leave the status unchanged.
ChipStatus PvkDPowerControl(ChipContext* context, uint32_t code) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    switch (code) {
    case kClassicResume: return ResumeDH(context, kPvkDChip);
    case kClassicSuspend: return SuspendDH(context, kPvkDChip);
    case kPvkDDacOutputOff:
        // The third argument is the mask of bits to keep and the fourth the bits to set: here the
        // output bit alone is cleared, in the next case it alone is set.
        return DacUpdateIndexed(context, kDacMiscControl, static_cast<uint8_t>(~kMiscDacOutputOn), 0);
    case kPvkDDacOutputOn: return DacUpdateIndexed(context, kDacMiscControl, 0xFF, kMiscDacOutputOn);
    default: return context->Status;
    }
}

ChipStatus PvkHPowerControl(ChipContext* context, uint32_t code) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    switch (code) {
    case kClassicResume: return ResumeDH(context, kPvkHChip);
    case kClassicSuspend: return SuspendDH(context, kPvkHChip);
    default: return context->Status;
    }
}

// Two waits in a row: first for the chip's idle pattern, then for the busy bit to clear. The
// second runs even if the first gave up, and the caller is not told, so a normal status does not
// prove that the engine is idle.
ChipStatus ClassicWaitEngineIdle(ChipContext* context, const ClassicChipValues& chip) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PollStatus(context, chip.kind == ClassicKind::kPvkB ? kIdleFirstMaskB : kIdleFirstMaskBH,
               kIdleFirstValue);
    PollStatus(context, kStatusEngineBusy, 0);
    return context->Status;
}

ChipStatus PvkBWaitEngineIdle(ChipContext* context) { return ClassicWaitEngineIdle(context, kPvkBChip); }
ChipStatus PvkDWaitEngineIdle(ChipContext* context) { return ClassicWaitEngineIdle(context, kPvkDChip); }
ChipStatus PvkHWaitEngineIdle(ChipContext* context) { return ClassicWaitEngineIdle(context, kPvkHChip); }

// Takes the chip from a native mode back to VGA text. The engine is drained first, then outputs,
// DAC and extension registers are reset, the text state is loaded and the VGA clock is set.
ChipStatus ClassicRestoreVga(ChipContext* context, const ClassicChipValues& chip) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ClassicWaitEngineIdle(context, chip);
    chip.disableOutputs(context);
    // PvkD's power control can have switched this bit off, so it is set here explicitly.
    DacUpdateIndexed(context, kDacMiscControl, 0xFF, kMiscDacOutputOn);
    const bool on = ScreenNoteOff(context);
    DacUpdateIndexed(context, kDacMiscControl, static_cast<uint8_t>(~kMiscDepthSet), 0);
    WriteDac(context, kDacCursorOff, 0);
    WriteDac(context, kDacZoomControl, 0);
    // Holds bits 4 and 5 set while the VGA state is loaded; the register goes to 0 only
    // afterwards.
    WriteExt(context, kCrtcExt1, kE1VgaReturn);
    WriteExt(context, kCrtcExt3, 0);
    context->Services.Board->RestoreVgaState(context, kVgaTextModeState);
    WriteExt(context, kCrtcExt1, 0);
    // Nothing is programmed if the VGA clock is already the recorded one.
    chip.setSystemClock(context, &context->BiosClocks[kClockVga]);
    ScreenBack(context, on);
    ModeRecord& head1 = context->CurrentMode[0];
    // With all four sizes at 0 the record no longer describes a native mode on the first head.
    head1.Width = head1.Height = head1.VirtualWidth = head1.VirtualHeight = 0;
    return context->Status;
}

ChipStatus PvkBRestoreVga(ChipContext* context) { return ClassicRestoreVga(context, kPvkBChip); }
ChipStatus PvkDRestoreVga(ChipContext* context) { return ClassicRestoreVga(context, kPvkDChip); }
ChipStatus PvkHRestoreVga(ChipContext* context) { return ClassicRestoreVga(context, kPvkHChip); }

ChipStatus PvkBEnterNativeMode(ChipContext* context) { return PvkBPowerUpChip(context); }

ChipStatus PvkHEnterNativeMode(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // Set before the power-up, so it stays set even if that fails; suspend on PvkD and PvkH does
    // not clear it.
    context->Capabilities |= kCapNativeMode;
    return PvkHPowerUpChip(context);
}

// Powers the chip up and, with extra memory fitted, initialises the memory controller under a
// start-up mode. A VGA picture that was showing is saved before and restored after. A board
// outside the VGA class is left in the start-up mode with the screen off.
ChipStatus PvkDEnterNativeMode(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    context->Capabilities |= kCapNativeMode;
    uint8_t vgaState[kVgaStateBytes] = {};
    // Bit 7 of the extension register is set in native modes, so a clear bit means VGA is showing
    // and its state is worth saving.
    const bool vgaShown = (ReadIndexed8(context, kRegCrtcExtIndex, kCrtcExt3) & kE3NativeShown) == 0;
    if (vgaShown) {
        context->Services.Board->SaveVgaState(context, vgaState);
    }
    // Stops before the power-up if the VGA state could not be saved.
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PvkDPowerUpChip(context);
    ModeRecord startup = BuiltInStartUpMode();
    if (context->MemorySizeExtra != 0) {
        context->Ops.SetMode(context, &startup);
        context->Services.Dac->ScreenOff(context);
        PvkDInitMemoryController(context);
        if (vgaShown) {
            // Brings the chip back to plain VGA text first; the state saved at the start is then
            // loaded over it.
            PvkDRestoreVga(context);
            context->Services.Board->RestoreVgaState(context, vgaState);
        }
    }
    if ((context->Capabilities & kCapVgaClass) == 0) {
        // Built afresh, because the earlier record may already have been handed to SetMode by
        // address.
        startup = BuiltInStartUpMode();
        context->Ops.SetMode(context, &startup);
        context->Services.Dac->ScreenOff(context);
        const struct {
            uint32_t offset;
            uint32_t value;
        } engine[] = {{kRegPlaneWriteMask, 0}, {0x1C8C, 640},       {0x1C24, 0},
                      {0x1C84, 0x10000},       {0x1C88, 1},         {0x1D00, 0x800C7804},
                      {kRegPlaneWriteMask, 0xFFFFFFFF}};
        // The order of the table counts: the plane mask is 0 during the writes in the middle and
        // opens fully with the last entry.
        for (const auto& write : engine) {
            WriteReg32(context, write.offset, write.value);
        }
    }
    return context->Status;
}
