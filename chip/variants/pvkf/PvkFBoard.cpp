// The board-level services of PvkF: the engine-idle wait, the memory controller's set-up and
// revision 1's memory reset, power-up, native mode, the masked control-field register, the
// configuration field of dword 0x50, the DAC's output mode and the pixel clock's source.
#include "chip/crtc/Crtc2Regs.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/dac/DacRegs.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"
#include "chip/variants/pvkf/PvkFAccess.h"

namespace {

using namespace pvkf;

// Idle means bit 17 set while bits 0 and 30 are clear, all seen in the same read.
constexpr uint32_t kIdleMask = 0x40020001;
constexpr uint32_t kIdleValue = 0x20000;

constexpr uint32_t kOptionMemoryKind = 1u << 14;
// Clears bits 6, 10-12, 22 and 28, the places that OptionWord3 is then ORed into; bit 14, the
// memory kind, survives.
constexpr uint32_t kOptionKeepForWord3 = 0xEFBFE3BF;
// Clears bits 15-20 for the short time in which memory access is enabled.
constexpr uint32_t kOptionMemoryClockCleared = 0xFFE07FFF;
constexpr uint32_t kMemorySettleUs = 200;
constexpr uint32_t kMemoryAccessSettleUs = 60;
constexpr uint32_t kMemoryAccessEnable = 0x8000;

constexpr uint8_t kResetPulse = 8;
constexpr uint32_t kResetPulses = 5;
constexpr uint32_t kResetPulseUs = 1000;
constexpr uint32_t kResetSettleUs = 20000;
constexpr uint8_t kResetNoAnswer = 0x33;
constexpr uint32_t kResetBase = 0x1F000008;
// A chip that never answers would be reset for ever; three resets of its configuration space
// are what the memory gets before the power-up gives up.
constexpr uint32_t kConfigResets = 3;
constexpr uint32_t kChipResetUs = 1000;
constexpr uint32_t kChipResetOn = 3;
constexpr uint32_t kHeaderDwords = 16;

constexpr uint32_t kRevision0Control = 1;
constexpr uint8_t kLatencyFloor = 0x40;

// Drops bits 16-28. Bits 21-28 are refilled from the straps, and bits 16-20 stay zero unless the
// caller's mask supplies them.
constexpr uint32_t kControlKeep = 0xE000FFFF;
constexpr uint32_t kControlStrapField = 0xE00000;   // bits 21-23, from dword 0xF4 bits 0-2
constexpr uint32_t kControlStrapHigh = 0x1F000000;  // bits 24-28, from dword 0xF4
constexpr uint32_t kControlLowField = 0x7;
constexpr uint32_t kControlTopField = 0xE0000000;
constexpr uint32_t kControlLateRevision = 5;

constexpr uint32_t kField50Mask = 0x0F000000;
constexpr uint32_t kFastSystemPllKhz = 240000;

constexpr uint8_t kOutputKeep = 0x19;
// Indexed by mode, 0 to 6. No entry overlaps the kept bits 0x19, so ORing one in cannot disturb
// them.
constexpr uint8_t kOutputModes[] = {0x06, 0x42, 0x02, 0x82, 0xC2, 0x04, 0x84};

constexpr uint8_t kE1ExternalClock = 0x88;
constexpr uint32_t kCrtc2Source3Clear = 1u << 2;
constexpr uint32_t kCrtc2Source3Set = 1u << 1;
constexpr uint32_t kCrtc2ClockBits = 0xD0000000;
constexpr uint32_t kCrtc2Source6Keep = 0x3FFFFFFF;
constexpr uint32_t kDataControlTv60 = 1u << 4;

constexpr uint32_t kNativeClearList[] = {
    0x2C3C, 0x2C28, 0x2C2C, 0x2C3C, 0x2C24, 0x2CA4, 0x2CA8, 0x2CAC, 0x2CB0,
    0x2C30, 0x2C58, 0x2CB4, 0x2CB8, 0x1C0C, 0x3D00, 0x3D04, 0x3D08, 0x3D0C,
    0x3D10, 0x3D14, 0x3D18, 0x3D1C, 0x3D60, 0x3D64, 0x3D68, 0x3D6C,
};

// Bounded by a number of reads, not by time: there is no delay between them, and false means the
// value never appeared.
bool PollStatus(ChipContext* context, uint32_t mask, uint32_t value) {
    for (uint32_t read = 0; read < kRegisterPollReads; ++read) {
        if ((ReadReg32(context, kRegStatus) & mask) == value) {
            return true;
        }
    }
    return false;
}

// Each try holds the pulse for 1 ms and then allows 20 ms to settle, so five silent tries take
// about 105 ms. The first non-zero answer ends the loop; if none comes, the fixed value 0x33 is
// returned for the caller to write in its place.
uint8_t PulseUntilAnswer(ChipContext* context) {
    for (uint32_t pulse = 0; pulse < kResetPulses; ++pulse) {
        WriteReg8(context, kRegControlFields, kResetPulse);
        WaitMicroseconds(context, kResetPulseUs);
        WriteReg8(context, kRegControlFields, 0);
        WaitMicroseconds(context, kResetSettleUs);
        const uint8_t answer = ReadReg8(context, kRegMemoryResetAnswer);
        if (answer != 0) {
            return answer;
        }
    }
    return kResetNoAnswer;
}

// Chip and configuration space back to their power-on state, the header, the subsystem id
// (through its write register) and dword 0xF8 kept.
void ResetThroughConfigSpace(ChipContext* context) {
    // The chip reset also loses the BARs, so the 64-byte header is copied out first; without it
    // the apertures would not decode afterwards.
    uint32_t header[kHeaderDwords];
    for (uint32_t i = 0; i < kHeaderDwords; ++i) {
        header[i] = ReadConfig(context, i * 4);
    }
    const uint32_t subsystem = ReadConfig(context, kPciSubsystemIds);
    const uint32_t stateF8 = ReadConfig(context, kPciStateF8);
    WriteConfig(context, kPciChipReset, kChipResetOn);
    WaitMicroseconds(context, kChipResetUs);
    WriteConfig(context, kPciChipReset, 0);
    for (uint32_t i = 0; i < kHeaderDwords; ++i) {
        WriteConfig(context, i * 4, header[i]);
    }
    WriteConfig(context, kPciSubsystemWrite, subsystem);
    WriteConfig(context, kPciStateF8, stateF8);
}

void WriteCrtc2(ChipContext* context, uint32_t value) {
    WriteReg32(context, kRegCrtc2Control, value);
}

// Source 3's sequence on the second CRTC's control, up to the value with the reset bit
// cleared, which is returned for the caller to write.
uint32_t StartCrtc2Clock(ChipContext* context, bool keepClockBits) {
    // Each change is written on its own, so the control register passes through the states in
    // order: source bits, clock bits, then on. The reset bit is cleared only in the returned
    // value, and the sequence is unfinished until the caller writes it.
    uint32_t value = ReadReg32(context, kRegCrtc2Control);
    value = (value & ~kCrtc2Source3Clear) | kCrtc2Source3Set;
    WriteCrtc2(context, value);
    // With the flag set, bits 30 and 31 are cleared and the rest stays; otherwise bits 28, 30 and
    // 31 are set.
    value = keepClockBits ? value & kCrtc2Source6Keep : value | kCrtc2ClockBits;
    WriteCrtc2(context, value);
    value |= kCrtc2On;
    WriteCrtc2(context, value);
    return value & ~kCrtc2Reset;
}

}  // namespace

ChipStatus PvkFWaitEngineIdle(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // The busy bit is polled only after the first condition has been met; a timeout in either poll
    // records the same status.
    if (!PollStatus(context, kIdleMask, kIdleValue) ||
        !PollStatus(context, kStatusEngineBusy, 0)) {
        SetStatus(context, kPvkFEngineNotIdle);
    }
    return context->Status;
}

// Programs the controller from the parsed BIOS words with the screen off, and brings the screen
// back as it was at the end. The order matters: the option dword's clock bits are cleared around
// the enabling of memory access and restored only after the settling times.
ChipStatus PvkFInitMemoryController(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t option = ReadConfig(context, kPciOption);
    option = context->MemoryType == 5 ? option & ~kOptionMemoryKind : option | kOptionMemoryKind;
    WriteConfig(context, kPciOption, option);
    WriteReg32(context, kRegPlaneWriteMask, 0xFFFFFFFF);
    const bool on = ScreenNoteOff(context);
    WriteReg32(context, kRegMemoryControl, context->BiosClocks[kPvkFClockSecond].Words[2]);
    // The option dword is read again so that the memory-kind bit written above is carried along.
    // The result is kept because it is written twice, now and once memory access is enabled.
    const uint32_t kept =
        (ReadConfig(context, kPciOption) & kOptionKeepForWord3) | context->OptionWord3;
    WriteConfig(context, kPciOption, kept);
    WriteReg32(context, kRegMemoryOption, context->OptionWord5);
    WriteConfig(context, kPciOption, ReadConfig(context, kPciOption) & kOptionMemoryClockCleared);
    WaitMicroseconds(context, kMemorySettleUs);
    WriteReg32(context, kRegMemoryAccess, kMemoryAccessEnable);
    WaitMicroseconds(context, kMemoryAccessSettleUs);
    WriteConfig(context, kPciOption, kept);
    ScreenBack(context, on);
    return context->Status;
}

// Runs up to four rounds of pulses with a configuration-space reset between them, so a silent
// memory can hold the caller for over 400 ms before the failure status is set.
ChipStatus PvkFResetMemory(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // The three low strap bits land in bits 21-23: straps ending in 5 give 0xA00000, and with the
    // base 0x1FA00008.
    const uint32_t field = (ReadConfig(context, kPciStrapsF4) & 7) << 21 | kResetBase;
    for (uint32_t resets = 0;; ++resets) {
        const uint8_t answer = PulseUntilAnswer(context);
        // The answer goes back into byte 1 of the same register, the byte read next: 0x40 with the
        // field above writes 0x1FA04008.
        WriteReg32(context, kRegControlFields, field | uint32_t{answer} << 8);
        if (ReadReg8(context, kRegMemoryResetAnswer) != 0 || IsChipError(context->Status)) {
            return context->Status;
        }
        // Tested before the reset, so each of the three resets is followed by another round of
        // pulses.
        if (resets == kConfigResets) {
            return SetStatus(context, kPvkFMemoryResetFailed);
        }
        ResetThroughConfigSpace(context);
    }
}

// Brings the chip up in dependency order: the revision's own control or memory reset, the DAC, the
// system clock, then the memory controller. The last two use the same BIOS clock record, so the
// parameters must have been parsed before this runs.
ChipStatus PvkFPowerUp(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    context->SystemClock.Words[0] = 0;
    // Only revisions 0 and 1 need a step here; later ones go straight to the DAC.
    if (context->Revision == 0) {
        WriteReg32(context, kRegControlFields, kRevision0Control);
    } else if (context->Revision == 1) {
        PvkFResetMemory(context);
    }
    context->Services.Dac->DacPowerUp(context);
    PvkFServiceTable* pvkF = Table(context);
    pvkF->PvkFSetSystemClock(context, &context->BiosClocks[kPvkFClockSecond]);
    pvkF->PvkFInitMemoryController(context);
    uint8_t latency = 0;
    context->Services.Platform->PciConfigReadByte(context, kPciLatencyTimer, &latency);
    // Raises the latency timer to at least 0x40; a larger value already set is left alone.
    if (latency < kLatencyFloor) {
        context->Services.Platform->PciConfigWriteByte(context, kPciLatencyTimer, kLatencyFloor);
    }
    // Marks the chip as set up. The board probe reads this bit and then skips the memory
    // controller's initialisation, so it is set after that work.
    WriteReg32(context, kRegStatus, ReadReg32(context, kRegStatus) | kStatusSetUp);
    return context->Status;
}

ChipStatus PvkFEnterNativeMode(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    context->Capabilities |= kCapNativeMode;
    Table(context)->PvkFPowerUp(context);
    // The registers are cleared after power-up, and the plane write mask is then opened fully so
    // that no bit of a pixel is held back from writes.
    for (uint32_t offset : kNativeClearList) {
        WriteReg32(context, offset, 0);
    }
    WriteReg32(context, kRegPlaneWriteMask, 0xFFFFFFFF);
    return context->Status;
}

// Replaces the bits under the mask and rebuilds the strap fields that the mask leaves alone. With
// mask 0, straps 0x03000005, revision 5 and a register reading 0, the value written is 0x63A00003.
ChipStatus PvkFSetControlFields(ChipContext* context, uint32_t value, uint32_t mask) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t control = (ReadReg32(context, kRegControlFields) & ~mask & kControlKeep) |
                       (value & mask);
    const uint32_t straps = ReadConfig(context, kPciStrapsF4);
    // A mask touching even one bit of a field makes the caller responsible for the whole field:
    // nothing is merged from the straps, and its bits outside the mask end up zero.
    if ((mask & kControlStrapField) == 0) {
        control |= (straps & 7) << 21;
    }
    if ((mask & kControlStrapHigh) == 0) {
        control |= straps & kControlStrapHigh;
    }
    // From revision 5 on, bits 0-1 and 29-30 are forced to one unless the mask touches their
    // field.
    if (context->Revision >= kControlLateRevision) {
        if ((mask & kControlLowField) == 0) {
            control |= 3;
        }
        if ((mask & kControlTopField) == 0) {
            control |= 0x60000000;
        }
    }
    WriteReg32(context, kRegControlFields, control);
    return context->Status;
}

ChipStatus PvkFSetConfigField50(ChipContext* context, uint32_t code) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t value = ReadConfig(context, kPciOption2) & ~kField50Mask;
    // These two codes do not follow the bit mapping below and are tested first, so they give the
    // same field whatever the PLL limit.
    if (code == 0x13) {
        value |= 0x0D000000;
    } else if (code == 0x23) {
        value |= 0x0F000000;
    } else if (context->SystemPllLimit >= kFastSystemPllKhz) {
        value |= (code & 1) << 24;
    } else {
        // Code bits 0-1 go to bits 24-25 and code bits 4-5 to bits 26-27: 0x21 gives 0x09000000.
        value |= (code & 3) << 24 | (code & 0x30) << 22;
    }
    WriteConfig(context, kPciOption2, value);
    return context->Status;
}

ChipStatus PvkFSetDacOutputMode(ChipContext* context, uint32_t mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t kept = ReadDac(context, kDacMiscControl) & kOutputKeep;
    // The entries are single bytes, so sizeof is also their count; a table of wider entries would
    // need a division here.
    if (mode >= sizeof kOutputModes) {
        // An unknown mode leaves every output bit off rather than one half set.
        WriteDac(context, kDacMiscControl, kept);
        return SetStatus(context, kPvkFDacOutputMode);
    }
    // With 0x09 kept, mode 1 writes 0x09 | 0x42 = 0x4B.
    WriteDac(context, kDacMiscControl, kept | kOutputModes[mode]);
    return context->Status;
}

// Selects the DAC's clock first, then starts the second CRTC's clock for sources 3, 4 and 6, and
// last sets the external-clock bits of the first CRTC for source 2 or clears them for any other.
ChipStatus PvkFSetPixelClockSource(ChipContext* context, uint32_t source) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const bool external = source == 2 || source == 5;
    DacUpdateIndexed(context, kDacPixelClockControl, static_cast<uint8_t>(~3u), external ? 2 : 1);
    if (source == 3 || source == 6) {
        WriteCrtc2(context, StartCrtc2Clock(context, source == 6));
    } else if (source == 4) {
        uint32_t data = ReadReg32(context, kRegCrtc2DataControl);
        if (context->TvStandard != 0) {
            data |= kDataControlTv60;
        }
        WriteReg32(context, kRegCrtc2DataControl, data);
        // The value with the reset bit cleared is written before the wait, since the line counter
        // polled there belongs to this CRTC. The same value is used again to add bit 25.
        const uint32_t value = StartCrtc2Clock(context, false);
        WriteCrtc2(context, value);
        // The TV picture starts at a frame's first line; a counter that never gets there
        // leaves the picture unstarted.
        if (WaitLineCounter(context, true)) {
            WriteCrtc2(context, value | kCrtc2Bit25);
        } else {
            SetStatus(context, kPvkFLineCounterStuck);
        }
    }
    // The extension register is changed between unlock and lock, and this part runs for every
    // source, even after a stuck line counter.
    context->Services.Crtc1->CrtcUnlockTimingRegs(context);
    UpdateIndexed8(context, kRegCrtcExtIndex, kCrtcExt1, static_cast<uint8_t>(~kE1ExternalClock),
                   source == 2 ? kE1ExternalClock : 0);
    context->Services.Crtc1->CrtcLockTimingRegs(context);
    return context->Status;
}
