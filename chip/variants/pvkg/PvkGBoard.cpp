// The board-level services of the PvkG set: engine idle, the clock set-ups with the memory
// controller, power-up and native mode, the display start, board control, peripherals and the
// control-field register.
#include "chip/core/ChipContext.h"
#include "chip/crtc/Crtc2Regs.h"
#include "chip/dac/DacRegs.h"
#include "chip/detect/DeviceServices.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/variants/pvkg/PvkGOps.h"
#include "chip/variants/pvkg/PvkGRegs.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"

using namespace pvkg;

namespace {

// Brings the chip up and serves its board-level requests. Power-up programs the clocks, then
// starts the memory controller, then powers the pixel PLL; native mode runs that and clears a
// block of registers. Clock and memory changes share one pattern: save the screen, second CRTC and
// cursor state, quieten them, make the change, restore. ClockSetupCurrent remembers the last
// set-up that succeeded and decides whether the system PLL must be programmed again. Peripheral
// detection turns BIOS bytes into the output capabilities and the bus-swap flag that the mode
// checks later depend on.
constexpr uint32_t kSourceFields[3] = {0, 10, 20};
constexpr uint32_t kVideoPllSource = 3;
constexpr uint32_t kMemoryStartWaitUs = 200;
constexpr uint32_t kReadBackBit12 = 1u << 12;
constexpr uint32_t kMemoryAccessWide = 0x4000;
constexpr uint32_t kMemoryAccessEnable = 0x8000;
constexpr uint8_t kMemoryControlMap[8] = {0, 1, 5, 6, 7, 5, 2, 3};
constexpr uint32_t kOptionPowerUpBits = 0x30400040;
constexpr uint32_t kOptionControllerBits = 0x207E00;
constexpr uint32_t kOption2ControllerBits = 0xFC00;
constexpr uint8_t kMinimumLatency = 0x40;

uint8_t Bios(const ChipContext* context, uint32_t at) { return context->BiosParams[at]; }

// Treats the record's words as a little-endian byte array: position 13 is word 3, shift 8. The
// other three bytes of the word are kept.
void PutClockByte(SystemClockRecord* record, uint32_t at, uint8_t value) {
    uint32_t& word = record->Words[at / 4];
    const uint32_t shift = 8 * (at % 4);
    word = (word & ~(0xFFu << shift)) | uint32_t{value} << shift;
}

// Sequencer 1, the second CRTC's enable and the cursor control, saved and quietened around a
// clock or memory-controller change.
struct ClockQuiet {
    uint8_t sequencer1;
    uint32_t crtc2Control;
    uint8_t cursor;
};

// Leaves sequencer1 at zero. A caller must fill it through ScreenOffSaving before calling Restore,
// or Restore would write zero to the clocking mode register.
ClockQuiet SaveCrtc2AndCursor(ChipContext* context) {
    ClockQuiet saved{};
    saved.crtc2Control = ReadReg32(context, kRegCrtc2Control);
    WriteReg32(context, kRegCrtc2Control, saved.crtc2Control & ~kCrtc2On);
    saved.cursor = ReadDac(context, kDacCursorControl);
    WriteDac(context, kDacCursorControl, 0);
    return saved;
}

void ScreenOffSaving(ChipContext* context, ClockQuiet* saved) {
    saved->sequencer1 = ReadSequencer(context, kSeqClockingMode);
    WriteSequencer(context, kSeqClockingMode, saved->sequencer1 | kSeqScreenOff);
}

// Writes back the full saved values instead of clearing single bits, so a second CRTC or cursor
// that was off before the change stays off.
void Restore(ChipContext* context, const ClockQuiet& saved) {
    WriteSequencer(context, kSeqClockingMode, saved.sequencer1);
    WriteReg32(context, kRegCrtc2Control, saved.crtc2Control);
    WriteDac(context, kDacCursorControl, saved.cursor);
}

}  // namespace

// Polls in two stages with separate error codes: first until the idle condition appears, then
// until the engine-busy bit drops. Both stages are bounded by a number of reads and not by time,
// so a chip that does not answer ends in an error instead of a hang.
ChipStatus PvkGWaitEngineIdle(ChipContext* context) {
    if (Failed(context)) {
        return context->Status;
    }
    uint32_t reads = 0;
    while ((ReadReg32(context, kRegStatus) & kStatusIdleCondition) == 0) {
        if (++reads >= kRegisterPollReads) {
            return SetStatus(context, kPvkGEngineNotIdle);
        }
    }
    reads = 0;
    while ((ReadReg32(context, kRegStatus) & kStatusEngineBusy) != 0) {
        if (++reads >= kRegisterPollReads) {
            return SetStatus(context, kPvkGEngineBusy);
        }
    }
    return context->Status;
}

// Unpacks the selection word into the byte layout of the system clock record. The word holds three
// groups starting at bits 0, 10 and 20, each with a two-bit source, a three-bit ratio and a
// four-bit field. For the second group, source 1 and field 2 make byte 15 equal to 0x12.
void PvkGUpdateClockState(ChipContext* context, const PvkGClockSetup* setup) {
    SystemClockRecord& clock = context->SystemClock;
    const uint32_t selection = setup->Words[2];
    clock.Words[2] = setup->Words[5];
    PutClockByte(&clock, 12, RatioCode(selection >> 3));
    PutClockByte(&clock, 13, static_cast<uint8_t>((selection >> 6) & 0xF));
    PutClockByte(&clock, 14, RatioCode(selection >> 13));
    PutClockByte(&clock, 15,
                 static_cast<uint8_t>(((selection >> 16) & 0xF) | ((selection >> 10) & 3) << 4));
    PutClockByte(&clock, 16, RatioCode(selection >> 23));
    PutClockByte(&clock, 17,
                 static_cast<uint8_t>(((selection >> 26) & 0xF) | ((selection >> 20) & 3) << 4));
}

// Switches the clock sources with the display quiet, reprogramming the system PLL only when its
// frequency differs from the last successful set-up.
ChipStatus PvkGProgramClocks(ChipContext* context, const PvkGClockSetup* setup) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    const PvkGClockSetup wanted = *setup;  // the caller may pass the current set-up itself
    uint8_t running = 0;
    context->Services.Crtc1->IsTimingRunning(context, &running);
    const bool systemChanged = wanted.Words[0] != context->ClockSetupCurrent.Words[0];
    const uint32_t selection = wanted.Words[2];
    for (uint32_t shift : kSourceFields) {
        // One match is enough, since the sources that pick the video PLL share it; the break
        // avoids programming it twice. This is done before the new selection is written, so the
        // PLL has been set by the time a clock is taken from it.
        if (((selection >> shift) & 3) == kVideoPllSource) {
            pvkG.PvkGProgramPll(context, wanted.Words[1], kPllVideo);
            context->SystemClock.Words[1] = wanted.Words[1];
            break;
        }
    }
    ClockQuiet saved = SaveCrtc2AndCursor(context);
    const uint32_t option = ReadConfig(context, kPciOption);
    const uint32_t current = ReadConfig(context, kPvkGPciClockSelect);
    // A retrace comes only while the CRTC timing runs, so the wait is skipped when it is stopped,
    // as it may be at power-up.
    if (running != 0) {
        context->Services.Dac->WaitVerticalRetrace(context);
    }
    ScreenOffSaving(context, &saved);
    // The clock select register is changed under the hold bit. The sources are cleared first, so
    // that the system PLL can be reprogrammed below before the new selection is put in place.
    WriteConfig(context, kPciOption, option | kOptionClockHold);
    WriteConfig(context, kPvkGPciClockSelect, current & ~kClockSelectSources);
    WriteConfig(context, kPciOption, option);
    if (systemChanged) {
        pvkG.PvkGProgramPll(context, wanted.Words[0], kPllSystem);
        // The record keeps half the PLL frequency in word 0 and the full one in word 1: 288000 is
        // stored as 144000 and 288000.
        context->SystemClock.Words[0] = wanted.Words[0] / 2;
        context->SystemClock.Words[1] = wanted.Words[0];
    }
    WriteConfig(context, kPciOption, option | kOptionClockHold);
    WriteConfig(context, kPvkGPciClockSelect, selection);
    // The hold bit is cleared explicitly, so it ends up off even if it was set when the option
    // register was read.
    WriteConfig(context, kPciOption, option & ~kOptionClockHold);
    Restore(context, saved);
    // After a failure the old set-up stays current, so the next call still compares against the
    // last system frequency known to have been programmed.
    if (!Failed(context)) {
        context->ClockSetupCurrent = wanted;
    }
    PvkGUpdateClockState(context, &wanted);
    return context->Status;
}

// Starts the memory controller from a clock set-up: option bits first, then control and timing
// with the start bit off, then start, wait, enable and refresh. The order matters, since the start
// must find its registers already loaded.
ChipStatus PvkGInitMemoryController(ChipContext* context, const PvkGClockSetup* setup) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGClockSetup wanted = *setup;
    ClockQuiet saved{};
    ScreenOffSaving(context, &saved);
    // The two saves fill different fields. Copying this whole struct over the first would lose the
    // saved sequencer value, so the fields are merged one by one.
    const ClockQuiet crtc2 = SaveCrtc2AndCursor(context);
    saved.crtc2Control = crtc2.crtc2Control;
    saved.cursor = crtc2.cursor;
    uint32_t option = ReadConfig(context, kPciOption);
    const uint32_t option2 = ReadConfig(context, kPciOption2);
    ReadConfig(context, kPvkGPciClockSelect);
    // The memory bits stay clear throughout the start sequence and are put back from the option
    // word once the controller is enabled.
    option &= ~kOptionMemoryBits;
    WriteConfig(context, kPciOption, option);
    option |= context->OptionWord3 & kOptionControllerBits;
    WriteConfig(context, kPciOption, option);
    WriteConfig(context, kPciOption2,
              (option2 & ~kOption2ControllerBits) | (context->OptionWord4 & kOption2ControllerBits));

    WriteReg32(context, kPvkGRegMemoryControl, wanted.Words[5]);
    // The timing goes in with the start bit off; the same word is written again with the bit on
    // after the read-back and access registers are set.
    WriteConfig(context, kPvkGPciMemoryTiming, wanted.Words[3] & ~kMemoryTimingStart);
    WriteReg32(context, kPvkGRegReadBack, wanted.Words[4]);
    const uint8_t b115 = Bios(context, 115);
    uint32_t access = (b115 & 1) != 0 ? kMemoryAccessWide : 0;
    WriteReg32(context, kPvkGRegMemoryAccess, access);
    WriteConfig(context, kPvkGPciMemoryTiming, wanted.Words[3] | kMemoryTimingStart);
    Wait(context, kMemoryStartWaitUs);
    // Memory type 1 needs a correction chosen by byte 115. With bit 0 clear, access is narrow and
    // read-back bit 12 is cleared; with bit 0 set and bit 1 clear, just bit 12 is cleared; with
    // both set, the values already written stand.
    if (MemoryTypeBits(context) == 1) {
        if ((b115 & 1) == 0) {
            access = 0;
            WriteReg32(context, kPvkGRegMemoryAccess, 0);
            WriteReg32(context, kPvkGRegReadBack, wanted.Words[4] & ~kReadBackBit12);
        } else if ((b115 & 2) == 0) {
            WriteReg32(context, kPvkGRegReadBack, wanted.Words[4] & ~kReadBackBit12);
        }
    }
    WriteReg32(context, kPvkGRegMemoryAccess, access | kMemoryAccessEnable);
    Wait(context, kMemoryStartWaitUs);
    option |= context->OptionWord3 & kOptionMemoryBits;
    WriteConfig(context, kPciOption, option);
    WriteReg32(context, kPvkGRegMemoryRefresh, 0);
    WriteReg32(context, kPvkGRegMemoryRefresh, 0xFFFFFFFF);
    // Runs after the start, which used the raw control word. With bit 2 of byte 115 clear, the low
    // three bits are then translated through the table: 4 becomes 7 and 6 becomes 2, while the
    // higher bits stay.
    if ((b115 & 4) == 0) {
        const uint32_t control = wanted.Words[5];
        WriteReg32(context, kPvkGRegMemoryControl, (control & ~7u) | kMemoryControlMap[control & 7]);
    }
    Restore(context, saved);
    return context->Status;
}

ChipStatus PvkGPowerUp(ChipContext* context) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    // Forgetting the current frequencies makes the clock step see a changed system frequency, so
    // the PLL is programmed even if the same set-up was used before.
    context->ClockSetupCurrent.Words[0] = 0;
    context->ClockSetupCurrent.Words[1] = 0;
    const uint32_t option = ReadConfig(context, kPciOption);
    WriteConfig(context, kPciOption,
              (option & ~kOptionPowerUpBits) | (context->OptionWord3 & kOptionPowerUpBits) |
                  kOptionSystemPllPower);
    // The clocks come before the memory controller. Both steps use the dual-head set-up, whereas
    // the memory class is derived from the single-head one.
    pvkG.PvkGProgramClocks(context, &context->ClockSetupDual);
    pvkG.PvkGInitMemoryController(context, &context->ClockSetupDual);
    UpdateDac(context, kDacPixelClockControl, 0, kPixelPllPower);
    UpdateDac(context, kDacMiscControl, 0, 0x11);
    uint8_t latency = 0;
    context->Services.Platform->PciConfigReadByte(context, kPvkGPciLatency, &latency);
    // Raises a small latency timer to 0x40 and leaves a larger one as it is.
    if (latency < kMinimumLatency) {
        context->Services.Platform->PciConfigWriteByte(context, kPvkGPciLatency, kMinimumLatency);
    }
    UpdateReg(context, kRegStatus, 0, kStatusChipSetUp);
    return context->Status;
}

// Runs power-up first and then zeroes the listed registers. An error from power-up stays in the
// status and is what the caller gets back.
ChipStatus PvkGEnterNativeMode(ChipContext* context) {
    if (Failed(context)) {
        return context->Status;
    }
    PvkG(context).PvkGPowerUp(context);
    constexpr uint32_t kCleared[] = {0x2C3C, 0x2C28, 0x2C2C, 0x2C3C, 0x2C24, 0x2CA4, 0x2CA8,
                                     0x2CAC, 0x2CB0, 0x2C30, 0x2C58, 0x2CB4, 0x2CB8, 0x1C0C,
                                     0x3D00, 0x3D04, 0x3D08, 0x3D0C, 0x3D10, 0x3D14, 0x3D18,
                                     0x3D1C, 0x3D60, 0x3D64, 0x3D68, 0x3D6C};
    for (uint32_t offset : kCleared) {
        WriteReg32(context, offset, 0);
    }
    WriteReg32(context, kPvkGRegMemoryRefresh, 0xFFFFFFFF);
    return context->Status;
}

ChipStatus PvkGSetSystemClockNoOp(ChipContext* context, const SystemClockRecord*) {
    return context->Status;
}

// Turns a pixel position into the CRTC start address, counted in units of eight bytes. Head 1 goes
// to the second CRTC's service; other head values mean the first CRTC.
ChipStatus PvkGSetDisplayStart(ChipContext* context, uint32_t x, uint32_t y, uint32_t head) {
    if (Failed(context)) {
        return context->Status;
    }
    if (head == 1) {
        return context->Services.Crtc2->Crtc2SetStartAddress(context, x, y);
    }
    ModeRecord& mode = context->CurrentMode[0];
    // In 64 bits: a pitch and line far out of range must not wrap into a plausible start.
    uint64_t start = uint64_t{mode.Pitch} * y + mode.StartOffset + x;
    switch (mode.BitsPerPixel) {
    case 15:
    case 16: start /= 4; break;
    case 24: start = start * 3 / 8; break;
    case 32: start /= 2; break;
    default: start /= 8; break;
    }
    // The 22 address bits are spread over four registers: bits 0 to 7 in 0x0D, 8 to 15 in 0x0C, 16
    // to 19 and 20 in the extended high register, and 21 in the top one.
    const uint32_t s = static_cast<uint32_t>(start & 0x3FFFFF);
    WriteCrtcExt(context, kCrtcExtStartTop,
               static_cast<uint8_t>((ReadCrtcExt(context, kCrtcExtStartTop) & ~1u) | ((s >> 21) & 1)));
    WriteCrtc(context, 0x0D, static_cast<uint8_t>(s));
    WriteCrtc(context, 0x0C, static_cast<uint8_t>(s >> 8));
    const uint8_t high = ReadCrtcExt(context, kCrtcExtStartHigh);
    // The mask 0xB0 keeps bits 4, 5 and 7, which are not part of the start address; address bit 20
    // lands in bit 6.
    WriteCrtcExt(context, kCrtcExtStartHigh,
               static_cast<uint8_t>((high & 0xB0) | ((s >> 16) & 0xF) | ((s >> 20) & 1) << 6));
    if (!Failed(context)) {
        mode.DisplayStartX = x;
        mode.DisplayStartY = y;
    }
    return context->Status;
}

ChipStatus PvkGBoardControl(ChipContext* context, uint32_t code, uint32_t* argument) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    // These are the codes that use the argument pointer, so a null is refused before the switch.
    // Codes 101 to 103 treat it as a mode record, and the caller's buffer must hold a whole one.
    const bool needsArgument = code == 3 || code == 4 || (code >= 100 && code <= 103);
    if (needsArgument && argument == nullptr) {
        return SetStatus(context, kPvkGBoardControlCode);
    }
    ModeRecord* mode = reinterpret_cast<ModeRecord*>(argument);
    switch (code) {
    case 1:
    case 2: return context->Status;
    case 3: *argument = context->SystemClock.Words[0]; return context->Status;
    case 4: {
        // The request is recorded as the user's clock and flagged in the capabilities, but the
        // call that follows changes no hardware.
        SystemClockRecord record = context->SystemClock;
        record.Words[0] = *argument;
        record.Words[1] = 0;
        context->UserSystemClock = record;
        context->Capabilities |= kCapUserSystemClock;
        return pvkG.PvkGSetSystemClockNoOp(context, &record);
    }
    case 100: return pvkG.PvkGTvSetStandard(context, *reinterpret_cast<uint8_t*>(argument));
    case 101: return pvkG.PvkGSetMode(context, mode);
    case 102: return pvkG.PvkGCheckModeMemory(context, mode);
    case 103: return pvkG.PvkGCheckModeClock(context, mode);
    case 301: return pvkG.EncoderCopyReg16Levels(context);
    case 302: return pvkG.PvkGTvSetPictureSettings(context, context->TvPictureSettings, 12);
    default: return SetStatus(context, kPvkGBoardControlCode);
    }
}

// Looks for peripheral chips if BIOS byte 93 allows it, then derives the outputs from bytes 116
// and 117. A byte 117 of 0x13 gives both analog outputs and the first digital one; 0x33 gives the
// second digital output instead.
ChipStatus PvkGInitBoardPeripherals(ChipContext* context) {
    if (Failed(context)) {
        return context->Status;
    }
    context->FoundDevices = 0;
    if ((Bios(context, 93) & 0x20) != 0) {
        DetectionServiceTable* detect = context->Services.Detection;
        uint8_t found = 0;
        detect->DetectD8Device(context, &found);
        if (found != 0) {
            detect->SetD8DeviceFlags(context, &found);
        }
        // The flag is reused, so it is cleared to keep the first detection's answer from counting
        // for the second.
        found = 0;
        detect->DetectIdDevice(context, &found);
        if (found != 0) {
            InitI2cDeviceA(context);
        }
        detect->DetectC0Device(context, &found);
    }
    const uint8_t b116 = Bios(context, 116);
    const uint8_t b117 = Bios(context, 117);
    uint32_t outputs = 0;
    if ((b117 & 1) != 0) {
        outputs |= kPvkGOutAnalog1;
    }
    if ((b117 & 2) != 0) {
        outputs |= (b117 & 0x20) != 0 ? kPvkGOutDigital2 : kPvkGOutDigital1;
    }
    if ((b117 & 0x10) != 0) {
        outputs |= kPvkGOutAnalog2;
    }
    if ((b116 & 0x0F) != 0 && (b116 & 0xF0) != 0) {
        outputs |= kPvkGOutSecondPair | kPvkGOutDualBandwidth;
    }
    if ((b117 & 0x40) != 0) {
        outputs |= kPvkGOutTv | kPvkGOutTv2;
    }
    // A BIOS that describes no output still gets the first analog one, so that a mode can be set
    // at all.
    if (outputs == 0) {
        outputs = kPvkGOutAnalog1;
    }
    context->SecondMonitorBus = 0;
    context->LinkedLinesBus = 5;
    // A high nibble of 1 marks the buses as swapped, and RoutedFlags then exchanges a lone analog
    // flag. Linked I2C lines, probed just when the second analog and TV outputs are both present,
    // or bit 3 of byte 117 cancel the swap.
    if ((b116 >> 4) == 1) {
        context->Capabilities |= kPvkGCapBusesSwapped;
        bool linked = false;
        if ((outputs & (kPvkGOutAnalog2 | kPvkGOutTv)) == (kPvkGOutAnalog2 | kPvkGOutTv)) {
            uint8_t lines = 0;
            context->Services.Edid->DetectLinkedI2cLines(context, &lines);
            linked = lines != 0;
        }
        if (linked || (b117 & 8) != 0) {
            context->Capabilities &= ~kPvkGCapBusesSwapped;
        }
    }
    if ((outputs & (kPvkGOutDigital1 | kPvkGOutDigital2)) != 0) {
        outputs |= kPvkGOutAnyDigital;
    }
    context->OutputCapabilities = outputs;
    if ((b117 & 0x80) != 0) {
        context->Capabilities |= kPvkGCapByte117Bit7;
    }
    return context->Status;
}

// Bits in the mask come from the caller. Two fields the caller leaves out are refilled from PCI
// configuration space instead of being kept from the register.
ChipStatus PvkGSetControlFields(ChipContext* context, uint32_t value, uint32_t mask) {
    if (Failed(context)) {
        return context->Status;
    }
    // The constant drops bits 16 to 28 of the old value; bits 21 to 28 are supplied again below
    // unless the mask covers them.
    uint32_t result = (ReadReg32(context, kPvkGRegControlFields) & ~mask & 0xE000FFFF) | (value & mask);
    const uint32_t source = ReadConfig(context, kPvkGPciControlSource);
    // One mask bit inside a field is enough to stop its refill. A source value of 5 in the low
    // three bits becomes 0xA00000.
    if ((mask & 0xE00000) == 0) {
        result = (result & ~0xE00000u) | (source & 7) << 21;
    }
    if ((mask & 0x1F000000) == 0) {
        result = (result & ~0x1F000000u) | (source & 0x1F000000);
    }
    // Later revisions get bits 0 and 1, and bits 29 and 30, switched on when the caller names no
    // bit of those fields.
    if (context->Revision > 4) {
        if ((mask & 7) == 0) {
            result |= 3;
        }
        if ((mask & 0xE0000000) == 0) {
            result |= 0x60000000;
        }
    }
    WriteReg32(context, kPvkGRegControlFields, result);
    return context->Status;
}
