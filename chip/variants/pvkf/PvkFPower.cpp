// PvkF's power control (the external outputs, each head's outputs, the whole chip, suspend
// and resume with the save area in the context) and the return to VGA.
#include "chip/bios/BiosServices.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/dac/DacRegs.h"
#include "chip/platform/RegAccess.h"
#include "chip/variants/pvkf/PvkFAccess.h"

namespace {

using namespace pvkf;

// Power codes become ordered encoder, DAC, CRTC and PCI configuration writes, picked by the output
// flags held in CurrentMode. Errors travel in context->Status, which the public power and VGA
// entry points test before touching hardware. Suspend leaves register values in SavedRegisters and
// strap bits in ControlValue, and Resume writes them back, so a completed Suspend has to come
// first. Suspend and chip-off also zero SystemClock.Words[0], which the memory priority
// calculation reads as having no system clock. Chip-on ends in a full mode set of head 1, while
// Resume leaves the mode to a later call.
constexpr uint32_t kEncoderInUse = 0xE800000;  // bits 23, 25, 26, 27
constexpr uint8_t kEncoderPowerReg = 0xBF;
constexpr uint8_t kEncoderPowerDown = 1u << 6;
constexpr uint8_t kEncoderSecondReg = 0xD4;
constexpr uint8_t kEncoderSecondOff = 1u << 4;
constexpr uint8_t kEncoderLinesA = 0xA0;
constexpr uint8_t kEncoderLinesB = 0x96;
// Clears bits 0, 1, 10, 11, 20 and 21 of the clock select register and keeps the rest.
constexpr uint32_t kClockSourcesKeep = 0xFFCFF3FC;
constexpr uint32_t kOptionClockGate = 1u << 2;
constexpr uint8_t kPllSetLoad = 1u << 2;  // DAC 0x1A while the pixel PLL is stopped
constexpr uint8_t kPllPowered = 1u << 3;
constexpr uint8_t kMiscOffKeep = 0xEE;    // DAC 0x1E bits 0 and 4 cleared
constexpr uint8_t kMiscOnSet = 0x11;
constexpr uint32_t kControlMaskSuspend = 0x1FE00000;
constexpr uint32_t kControlValueKeep = 0xE01FFFFF;
constexpr uint8_t kE1SyncsOff = 0x30;
constexpr uint32_t kImage70Restart = 8;

// Reads one encoder register, drops the clear bits, then ORs in the set bits, so a bit named in
// both ends up set. Clearing 0x40 in 0x5F writes 0x1F. The arguments differ from DacUpdateIndexed,
// whose mask names the bits to keep.
ChipStatus UpdateEncoder(ChipContext* context, uint8_t reg, uint8_t clear, uint8_t set) {
    TvServiceTable* tv = context->Services.Tv;
    uint8_t value = 0;
    tv->ExtEncoderReadRegs(context, reg, &value, 1);
    value = static_cast<uint8_t>((value & ~clear) | set);
    return tv->ExtEncoderWriteRegs(context, reg, &value, 1);
}

// Sends the same 16-bit value, low byte first, to both register pairs. 798 (0x31E) goes out as
// 0x1E, 0x03.
ChipStatus WriteEncoderLines(ChipContext* context, uint32_t lines) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(lines), static_cast<uint8_t>(lines >> 8)};
    context->Services.Tv->ExtEncoderWriteRegs(context, kEncoderLinesA, bytes, 2);
    return context->Services.Tv->ExtEncoderWriteRegs(context, kEncoderLinesB, bytes, 2);
}

// Works on the head whose current mode has the external flag, and head 1 wins if both have it.
// With no such head the flags stay 0, so no output is touched and just the status comes back.
ChipStatus ExternalOutputs(ChipContext* context, uint32_t code) {
    int head = -1;
    if ((context->CurrentMode[0].Flags & kPvkFExternal) != 0) {
        head = 0;
    } else if ((context->CurrentMode[1].Flags & kPvkFExternal) != 0) {
        head = 1;
    }
    uint32_t flags = head >= 0 ? context->CurrentMode[head].Flags : 0;
    // A head that is switched off counts as having no outputs, whatever else its flags name.
    if ((flags & kPvkFHeadOff) != 0) {
        flags = 0;
    }
    const bool encoder = (flags & kEncoderInUse) != 0;
    const bool second = (flags & kPvkFSecondAnalog) != 0;
    const bool digital = (flags & kPvkFDigital) != 0;
    uint32_t lines = 0;
    if (head >= 0) {
        const ModeRecord& mode = context->CurrentMode[head];
        // The sum is taken in 64 bits so large timings cannot wrap. It is rounded down to a
        // multiple of 8, less 2, and cut to 16 bits: 640 + 16 + 96 + 48 + 1 = 801 becomes 800,
        // then 798.
        const uint64_t total =
            uint64_t{mode.Width} + mode.HFrontPorch + mode.HSync + mode.HBackPorch + 1;
        lines = static_cast<uint32_t>(((total & ~uint64_t{7}) - 2) & 0xFFFF);
    }
    SecondOutputServiceTable* device = context->Services.SecondOutput;
    // Switching on starts with the digital device and lifts the encoder's power-down bit last;
    // switching off below runs the three steps the other way round.
    if (code == kPvkFExternalOn) {
        if (digital) {
            device->SecondDeviceEnable(context, 1);
        }
        if (second) {
            WriteEncoderLines(context, lines);
            UpdateEncoder(context, kEncoderSecondReg, kEncoderSecondOff, 0);
        }
        if (encoder) {
            UpdateEncoder(context, kEncoderPowerReg, kEncoderPowerDown, 0);
        }
        return context->Status;
    }
    if (encoder) {
        UpdateEncoder(context, kEncoderPowerReg, 0, kEncoderPowerDown);
    }
    if (second) {
        UpdateEncoder(context, kEncoderSecondReg, 0, kEncoderSecondOff);
        // The plain off code writes zero lines, while the two OffLines codes take the same path as
        // each other and leave the value computed from the mode.
        WriteEncoderLines(context, code == kPvkFExternalOff ? 0 : lines);
    }
    if (digital) {
        device->SecondDeviceEnable(context, 0);
    }
    return context->Status;
}

// Serves the per-head codes as well as PvkFDisableOutputs and PvkFEnableOutputs. An earlier error
// or a switched-off head leaves the hardware alone. The encoder is touched when the flags hold
// both the external bit and one of its own bits; the DAC output follows the analog flag
// separately.
ChipStatus SwitchOutputs(ChipContext* context, uint32_t flags, bool enable) {
    if (IsChipError(context->Status) || (flags & kPvkFHeadOff) != 0) {
        return context->Status;
    }
    if ((flags & kPvkFExternal) != 0 && (flags & kEncoderInUse) != 0) {
        // The encoder bit means power-down, so enabling clears it, the reverse of the DAC bit
        // below, which is set to enable.
        UpdateEncoder(context, kEncoderPowerReg, enable ? kEncoderPowerDown : 0,
                      enable ? 0 : kEncoderPowerDown);
    }
    if ((flags & kPvkFAnalog) != 0) {
        DacUpdateIndexed(context, kDacMiscControl, static_cast<uint8_t>(~kMiscDacOutputOn),
                         enable ? kMiscDacOutputOn : 0);
    }
    return context->Status;
}

// Read-modify-write of one byte of the second CRTC's control register; the first mask is cleared
// before the second is set.
void UpdateCrtc2Byte(ChipContext* context, uint8_t clear, uint8_t set) {
    const uint8_t value = ReadReg8(context, kRegCrtc2ControlByte);
    WriteReg8(context, kRegCrtc2ControlByte, static_cast<uint8_t>((value & ~clear) | set));
}

ChipStatus ChipOutputsOff(ChipContext* context) {
    // The engine has to finish before the clocks it runs on are taken away.
    Table(context)->PvkFWaitEngineIdle(context);
    // PvkFComputeMemoryPriorities has this word in a divisor and falls back to the lowest
    // priorities while it is 0.
    context->SystemClock.Words[0] = 0;
    context->Services.Dac->ScreenOff(context);
    WriteDac(context, kDacCursorControl, 0);
    // The PLL is held by the load bit before its power bit is dropped two steps later;
    // ChipOutputsOn undoes them in the opposite order, power first and load bit last.
    DacUpdateIndexed(context, kDacPixelClockControl, 0xFF, kPllSetLoad);
    DacUpdateIndexed(context, kDacMiscControl, kMiscOffKeep, 0);
    DacUpdateIndexed(context, kDacPixelClockControl, static_cast<uint8_t>(~kPllPowered), 0);
    UpdateCrtc2Byte(context, 1, 0);
    UpdateCrtc2Byte(context, 0, 8);
    const uint32_t option = ReadConfig(context, kPciOption);
    // The clock sources change while the gate bit is set. The last write reuses the option value
    // read before, so its other bits survive and the gate ends clear even if it was set on entry.
    WriteConfig(context, kPciOption, option | kOptionClockGate);
    WriteConfig(context, kPciClockSelect, ReadConfig(context, kPciClockSelect) & kClockSourcesKeep);
    WriteConfig(context, kPciOption, option & ~kOptionClockGate);
    context->SystemClock.Words[0] = 0;
    return context->Status;
}

ChipStatus ChipOutputsOn(ChipContext* context) {
    context->Services.Dac->ScreenOff(context);
    // The system clock comes back first, from the first BIOS record, since the later steps and the
    // mode set rely on a running chip.
    Table(context)->PvkFSetSystemClock(context, &context->BiosClocks[kPvkFClockFirst]);
    DacUpdateIndexed(context, kDacMiscControl, 0xFF, kMiscOnSet);
    DacUpdateIndexed(context, kDacPixelClockControl, 0xFF, kPllPowered);
    DacUpdateIndexed(context, kDacPixelClockControl, static_cast<uint8_t>(~kPllSetLoad), 0);
    UpdateCrtc2Byte(context, 1, 0);
    UpdateCrtc2Byte(context, 0, 1);
    // The current mode is the operation's caller here: it works on a copy, as every caller's.
    ModeRecord mode = context->CurrentMode[0];
    // Passing CurrentMode[0] itself would fail: PvkFSetMode stores the adjusted mode there and
    // then restores its argument, which would overwrite the stored record.
    return Table(context)->PvkFSetMode(context, &mode);
}

// Saves registers without switching any output off. If the engine does not go idle and reports an
// error, nothing is saved and the previous save area stays as it was.
ChipStatus Suspend(ChipContext* context) {
    Table(context)->PvkFWaitEngineIdle(context);
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t* saved = context->SavedRegisters;
    saved[kPvkFSavedPllSetA] = ReadPllSet(context, kDacPllSetA);
    saved[kPvkFSavedPllSetB] = ReadPllSet(context, kDacPllSetB);
    saved[kPvkFSavedStateF8] = ReadConfig(context, kPciStateF8);
    saved[kPvkFSavedSubsystem] = ReadConfig(context, kPciSubsystemIds);
    saved[kPvkFSavedConfig50] = ReadConfig(context, kPciOption2);
    saved[kPvkFSavedImage70] = ReadReg32(context, kRegImage70);
    saved[kPvkFSavedImage1C] = ReadReg32(context, kRegControl);
    saved[kPvkFSavedImage58] = ReadReg32(context, kRegImage58);
    saved[kPvkFSavedImage50] = ReadReg32(context, kRegImage50);
    const uint32_t straps = ReadConfig(context, kPciStrapsF4);
    context->ControlMask |= kControlMaskSuspend;
    // Strap bits 0-2 move to bits 21-23, so a strap value of 5 contributes 0xA00000. The matching
    // mask bits were added above, and Resume passes value and mask on together.
    context->ControlValue = (context->ControlValue & kControlValueKeep) | (straps & 7) << 21 |
                            (straps & 0xFF000000);
    context->SystemClock.Words[0] = 0;
    return context->Status;
}

ChipStatus Resume(ChipContext* context) {
    context->Services.Dac->ScreenOff(context);
    // With this bit gone the next PvkFSetMode enters native mode again and treats its mode as new,
    // skipping the comparison with the one already set.
    context->Capabilities &= ~kCapNativeMode;
    PvkFServiceTable* pvkF = Table(context);
    // Power-up and system clock precede the restores, so the saved values are the last ones
    // written to these registers.
    pvkF->PvkFPowerUp(context);
    pvkF->PvkFSetSystemClock(context, &context->BiosClocks[kPvkFClockFirst]);
    const uint32_t* saved = context->SavedRegisters;
    // Both PLL sets are written while the load bit holds the pixel PLL, and it is released once
    // they are complete.
    DacUpdateIndexed(context, kDacPixelClockControl, 0xFF, kPllSetLoad);
    WritePllSet(context, kDacPllSetA, saved[kPvkFSavedPllSetA]);
    WritePllSet(context, kDacPllSetB, saved[kPvkFSavedPllSetB]);
    DacUpdateIndexed(context, kDacPixelClockControl, static_cast<uint8_t>(~kPllSetLoad), 0);
    WriteConfig(context, kPciStateF8, saved[kPvkFSavedStateF8]);
    // The subsystem IDs are read through one configuration register and written through another,
    // hence the different name from the one in Suspend.
    WriteConfig(context, kPciSubsystemWrite, saved[kPvkFSavedSubsystem]);
    WriteConfig(context, kPciOption2, saved[kPvkFSavedConfig50]);
    WriteReg32(context, kRegImage70, saved[kPvkFSavedImage70] | kImage70Restart);
    WriteReg32(context, kRegControl, saved[kPvkFSavedImage1C]);
    WriteReg32(context, kRegImage58, saved[kPvkFSavedImage58]);
    WriteReg32(context, kRegImage50, saved[kPvkFSavedImage50]);
    return pvkF->PvkFSetControlFields(context, context->ControlValue, context->ControlMask);
}

}  // namespace

// Does nothing when an error is already pending, and an unknown code returns the status unchanged.
// The head codes take their flags from the current mode, so they act on what was last set.
ChipStatus PvkFPowerControl(ChipContext* context, uint32_t code) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    switch (code) {
    case kPvkFExternalOn:
    case kPvkFExternalOffLines1:
    case kPvkFExternalOffLines4:
    case kPvkFExternalOff: return ExternalOutputs(context, code);
    case kPvkFHead1Disable: return SwitchOutputs(context, context->CurrentMode[0].Flags, false);
    case kPvkFHead2Disable: return SwitchOutputs(context, context->CurrentMode[1].Flags, false);
    case kPvkFHead1Enable: return SwitchOutputs(context, context->CurrentMode[0].Flags, true);
    case kPvkFHead2Enable: return SwitchOutputs(context, context->CurrentMode[1].Flags, true);
    case kPvkFChipOn: return ChipOutputsOn(context);
    case kPvkFChipOff: return ChipOutputsOff(context);
    case kPvkFResume: return Resume(context);
    case kPvkFSuspend: return Suspend(context);
    default: return context->Status;
    }
}

// Takes the caller's flags instead of the current mode's, so outputs can be switched for a mode
// that is not recorded.
ChipStatus PvkFDisableOutputs(ChipContext* context, uint32_t flags) {
    return SwitchOutputs(context, flags, false);
}

ChipStatus PvkFEnableOutputs(ChipContext* context, uint32_t flags) {
    return SwitchOutputs(context, flags, true);
}

// Shuts down the heads, blanks the screen while the VGA state is loaded, then returns to the first
// BIOS clock. A locked second head is left running.
ChipStatus PvkFRestoreVga(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PvkFServiceTable* pvkF = Table(context);
    pvkF->PvkFWaitEngineIdle(context);
    pvkF->PvkFHead1OutputsOff(context);
    if (!SecondHeadLocked(context)) {
        pvkF->PvkFHead2OutputsOff(context);
    }
    // Switching head 1 off may have turned the DAC output off, and VGA needs it.
    DacUpdateIndexed(context, kDacMiscControl, 0xFF, kMiscDacOutputOn);
    const bool on = ScreenNoteOff(context);
    DacUpdateIndexed(context, kDacMiscControl, static_cast<uint8_t>(~kMiscDepthSet), 0);
    WriteDac(context, kDacCursorControl, 0);
    WriteDac(context, kDacZoomControl, 0);
    // Syncs stay off while the VGA registers are rewritten, and the 0 written to the same register
    // after RestoreVgaState lets them run again.
    WriteIndexed8(context, kRegCrtcExtIndex, kCrtcExt1, kE1SyncsOff);
    WriteIndexed8(context, kRegCrtcExtIndex, kCrtcExt3, 0);
    context->Services.Board->RestoreVgaState(context, kVgaTextModeState);
    WriteIndexed8(context, kRegCrtcExtIndex, kCrtcExt1, 0);
    pvkF->PvkFSetSystemClock(context, &context->BiosClocks[kPvkFClockFirst]);
    ScreenBack(context, on);
    ModeRecord& head1 = context->CurrentMode[0];
    // The sizes no longer describe a native picture once VGA is back; the output flags in the
    // record are kept.
    head1.Width = head1.Height = head1.VirtualWidth = head1.VirtualHeight = 0;
    return context->Status;
}
