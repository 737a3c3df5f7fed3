// Power, clock and VGA steps of PvkA and PvkC. Their system clock is the RAMDAC's (an empty
// step): the records only keep what was asked, so that a resume applies it again.
#include <cstdint>

#include "chip/bios/BiosServices.h"
#include "chip/core/ChipContext.h"
#include "chip/core/ModeRecord.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/modeset/ClassicMode.h"
#include "chip/modeset/ClassicModeSupport.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"
#include "chip/variants/pvkac/PvkAcOps.h"

namespace {

// Powers the chip up, suspends and resumes it, applies the system clock and moves between VGA and
// native mode. The exported functions are stamped out by a macro at the end, which hands each
// shared body the traits of its chip. PvkAcPowerUpChip followed by PvkAcBootClockStep is the
// sequence that resume and native mode entry share. context->SystemClock ties the steps together:
// the clock step skips a clock that is already recorded there, and suspend clears the record so
// that resume does not skip it.
constexpr uint32_t kPowerResume = 0x80000000;
constexpr uint32_t kPowerSuspend = 0x80000008;
constexpr uint32_t kOptionPoweredUp = 1u << 21;
constexpr uint32_t kRegReset = 0x1E40;
constexpr uint32_t kRegMemoryAccess = 0x1C04;
constexpr uint32_t kRegSaved1E58 = 0x1E58;
constexpr uint32_t kRegSaved1E50 = 0x1E50;
constexpr uint32_t kPciLatency = 0x0D;
constexpr uint8_t kLowestLatency = 64;
constexpr uint32_t kPowerUpClockKhz = 40000;
constexpr uint32_t kOptionPixelPathBits = 0x60000;
constexpr uint32_t kOptionPowerUpBits = 0x90000;
constexpr uint32_t kOptionPackedPixels = 1u << 12;
constexpr uint32_t kOptionPvkCPixelPath = 1u << 13;
constexpr uint32_t kBootRecord = 1;

const PvkAcTraits& TraitsOf(bool pvkC) { return pvkC ? kPvkCTraits : kPvkATraits; }

uint32_t ReadOption(ChipContext* context) {
    uint32_t option = 0;
    context->Services.Platform->PciConfigReadDword(context, kPciOption, &option);
    return option;
}

void WriteOption(ChipContext* context, uint32_t option) {
    context->Services.Platform->PciConfigWriteDword(context, kPciOption, option);
}

// The latency is only ever raised: 32 becomes 64, while 128 stays as it is.
void RaiseLatency(ChipContext* context) {
    const PlatformServiceTable* platform = context->Services.Platform;
    uint8_t latency = 0;
    platform->PciConfigReadByte(context, kPciLatency, &latency);
    if (latency < kLowestLatency) {
        platform->PciConfigWriteByte(context, kPciLatency, kLowestLatency);
    }
}

// Polls until the condition holds, at most kRegisterPollReads reads; a chip that stays busy
// is left to the caller's next step.
template <typename Condition>
void PollStatus(ChipContext* context, Condition done) {
    // Running out of reads is not reported, so callers cannot tell a timeout from a condition that
    // was met.
    for (uint32_t reads = 0; reads < kRegisterPollReads; ++reads) {
        if (done(ReadReg32(context, kRegStatus))) {
            return;
        }
    }
}

// Codes other than resume and suspend change nothing and return the current status.
ChipStatus PowerControl(ChipContext* context, uint32_t code, const PvkAcTraits& chip) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (code == kPowerResume) {
        PvkAcPowerUpChip(context, chip);
        // Suspend set the recorded clock to 0, so a nonzero boot clock differs from it and is
        // applied here.
        PvkAcBootClockStep(context, &context->BiosClocks[kBootRecord]);
        if (chip.pvkC) {
            RaiseLatency(context);
            // The saved images go back last, after power-up has set a mode and pulsed the reset.
            // They are valid only if a suspend filled the two slots before.
            WriteReg32(context, kRegSaved1E58, context->SavedRegisters[kPvkCSaved1E58]);
            WriteReg32(context, kRegSaved1E50, context->SavedRegisters[kPvkCSaved1E50]);
        }
    } else if (code == kPowerSuspend) {
        if (chip.pvkC) {
            context->SavedRegisters[kPvkCSaved1E58] = ReadReg32(context, kRegSaved1E58);
            context->SavedRegisters[kPvkCSaved1E50] = ReadReg32(context, kRegSaved1E50);
        }
        // With 0 recorded, the next clock request, say 50000, no longer matches and reaches the
        // hook.
        context->SystemClock.Words[0] = 0;
        context->Capabilities &= ~kCapNativeMode;
    }
    return context->Status;
}

ChipStatus SetSystemClock(ChipContext* context, const SystemClockRecord* clock) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // Only Words[0], the clock in kHz, is compared: a record that differs in its other words alone
    // counts as the clock already set.
    if (clock->Words[0] == context->SystemClock.Words[0]) {
        return context->Status;
    }
    return PvkAcBootClockStep(context, clock);
}

// Leaves native mode for VGA text. The screen stays off from the moment the outputs are disabled
// until the VGA state is loaded, so the steps between are not shown.
ChipStatus RestoreVga(ChipContext* context, const PvkAcTraits& chip) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // The engine gets its chance to finish before the outputs and the pixel path are changed under
    // it.
    PvkAcWaitEngineIdle(context, chip);
    ClassicDisableOutputs(context, chip.pvkC ? ClassicChip::kPvkC : ClassicChip::kPvkA);
    context->Services.Dac->ScreenOff(context);
    WriteIndexed8(context, kRegCrtcExtIndex, kCrtcExt1, 0x30);
    // Zero also clears kExt3NativeMode, the bit by which EnterNativeMode tells that VGA is
    // showing.
    WriteIndexed8(context, kRegCrtcExtIndex, kCrtcExt3, 0);
    if (chip.pvkC) {
        // Only PvkC tells RAMDAC kind 33 apart; PvkA takes the common restore for every kind.
        if (ExtDacId(context) == kExtDacKind33) {
            ExtDacRestoreVgaModeAlt(context);
        } else {
            ExtDacRestoreVgaMode(context);
        }
        context->Services.Board->RestoreVgaState(context, kVgaTextModeState);
    } else {
        ExtDacRestoreVgaMode(context);
        // PvkA drops the packed pixel bit before its VGA state is loaded, while PvkC clears its
        // option bits after it. Keep the order of each chip when merging the branches.
        WriteOption(context, ReadOption(context) & ~kOptionPackedPixels);
        context->Services.Board->RestoreVgaState(context, kVgaTextModeState);
    }
    // Undoes the 0x30 written above, once the DAC and the VGA registers are loaded.
    WriteIndexed8(context, kRegCrtcExtIndex, kCrtcExt1, 0);
    if (chip.pvkC) {
        // Clears bits 12 and 13 together: an option word of 0x3001 becomes 0x0001.
        WriteOption(context, ReadOption(context) & ~(kOptionPackedPixels | kOptionPvkCPixelPath));
    }
    context->Services.Dac->ScreenOn(context);
    return context->Status;
}

// Brings the chip up for native use without losing a VGA screen that was showing: its state is
// saved, the chip powered up, and the state put back.
ChipStatus EnterNativeMode(ChipContext* context, const PvkAcTraits& chip) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    context->Capabilities |= kCapNativeMode;
    // This must be sampled before power-up, which sets a mode of its own. A clear bit means that
    // VGA is showing.
    const bool showedVga = (ReadCrtcExt(context, kCrtcExt3) & kExt3NativeMode) == 0;
    uint8_t state[kVgaStateBytes] = {};
    if (showedVga) {
        context->Services.Board->SaveVgaState(context, state);
    }
    // If the VGA state could not be saved, power-up is skipped, since it would overwrite what
    // could not be put back.
    if (!IsChipError(context->Status)) {
        PvkAcPowerUpChip(context, chip);
        PvkAcBootClockStep(context, &context->BiosClocks[kBootRecord]);
        if (chip.pvkC) {
            RaiseLatency(context);
        }
    }
    if (showedVga) {
        // RestoreVga first takes the chip out of the mode that power-up set and loads the plain
        // text state; the saved state then replaces that with what was on the screen.
        RestoreVga(context, chip);
        context->Services.Board->RestoreVgaState(context, state);
    }
    return context->Status;
}

}  // namespace

// Sets a start-up clock and mode, then pulses the reset and the memory access register with the
// screen off for the reset. The status is checked only on entry, so the later steps run even if
// one before them fails.
ChipStatus PvkAcPowerUpChip(ChipContext* context, const PvkAcTraits& chip) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // 40000 kHz goes straight to the hook and is not recorded in context->SystemClock; the record
    // changes only in PvkAcBootClockStep and on suspend.
    SystemClockHook(context, kPowerUpClockKhz);
    WriteOption(context, ReadOption(context) | kOptionPoweredUp);
    ModeRecord mode = BuiltInStartUpMode();
    (chip.pvkC ? PvkCSetMode : PvkASetMode)(context, &mode);
    context->Services.Dac->ScreenOff(context);
    // Bits 17 and 18 are cleared, then bits 16 and 19 set: 0x260000 becomes 0x290000, with the
    // powered-up bit 21 kept.
    WriteOption(context, (ReadOption(context) & ~kOptionPixelPathBits) | kOptionPowerUpBits);
    // The reset is held for 250 microseconds, and the chip gets as long again after its release
    // before it is used.
    WriteReg32(context, kRegReset, 1);
    WaitMicroseconds(context, 250);
    WriteReg32(context, kRegReset, 0);
    WaitMicroseconds(context, 250);
    // Waiting for the retrace keeps the screen from coming on in the middle of a frame.
    context->Services.Dac->WaitVerticalRetrace(context);
    context->Services.Dac->ScreenOn(context);
    // Bit 15 is raised and dropped again while bit 14 stays set in both writes, so the two writes
    // must stay separate and in this order.
    WriteReg32(context, kRegMemoryAccess, 0xC000);
    WriteReg32(context, kRegMemoryAccess, 0x4000);
    WaitMicroseconds(context, 250);
    return context->Status;
}

// Applies a clock with the screen off and records it. A clock equal to the recorded one returns
// before the screen is touched, so repeated calls do not blank it.
ChipStatus PvkAcBootClockStep(ChipContext* context, const SystemClockRecord* clock) {
    if (IsChipError(context->Status) || clock->Words[0] == context->SystemClock.Words[0]) {
        return context->Status;
    }
    uint8_t on = 0;
    context->Services.Dac->IsScreenOn(context, &on);
    context->Services.Dac->ScreenOff(context);
    SystemClockHook(context, clock->Words[0]);
    // The record changes only after the hook succeeds; after a failure the old value stays, so
    // asking for the same clock again is not taken as done.
    if (context->Status == kChipOk) {
        context->SystemClock = *clock;
    }
    // The screen comes back only if it was on before, so a caller that blanked it keeps it blank.
    if (on != 0) {
        context->Services.Dac->ScreenOn(context);
    }
    return context->Status;
}

ChipStatus PvkAcWaitEngineIdle(ChipContext* context, const PvkAcTraits& chip) {
    if (chip.pvkC) {
        // Bit 17 must be set and bit 0 clear: 0x20000 passes, while 0x20001 and 0 keep polling.
        // The busy test below follows even if this poll runs out of reads.
        PollStatus(context, [](uint32_t status) { return (status & 0x20001) == 0x20000; });
    }
    PollStatus(context, [](uint32_t status) { return (status & kStatusEngineBusy) == 0; });
    return context->Status;
}

// Stamps out one chip's entry points, with isC choosing the traits. ResumeChip ignores what
// power-up returns because the clock step tests context->Status itself and does nothing on an
// error.
#define PVKAC_POWER(Chip, isC)                                                            \
    ChipStatus Chip##PowerControl(ChipContext* context, uint32_t code) {                  \
        return PowerControl(context, code, TraitsOf(isC));                                \
    }                                                                                     \
    ChipStatus Chip##PowerUpChip(ChipContext* context) {                                  \
        return PvkAcPowerUpChip(context, TraitsOf(isC));                                  \
    }                                                                                     \
    ChipStatus Chip##ResumeChip(ChipContext* context) {                                   \
        Chip##PowerUpChip(context);                                                       \
        return PvkAcBootClockStep(context, &context->BiosClocks[kBootRecord]);            \
    }                                                                                     \
    ChipStatus Chip##SetSystemClock(ChipContext* context, const SystemClockRecord* clock) { \
        return SetSystemClock(context, clock);                                            \
    }                                                                                     \
    ChipStatus Chip##RestoreVga(ChipContext* context) {                                   \
        return RestoreVga(context, TraitsOf(isC));                                        \
    }                                                                                     \
    ChipStatus Chip##EnterNativeMode(ChipContext* context) {                              \
        return EnterNativeMode(context, TraitsOf(isC));                                   \
    }                                                                                     \
    ChipStatus Chip##WaitEngineIdle(ChipContext* context) {                               \
        return PvkAcWaitEngineIdle(context, TraitsOf(isC));                               \
    }
PVKAC_POWER(PvkA, false)
PVKAC_POWER(PvkC, true)
#undef PVKAC_POWER
