// Monitors on PvkG and PvkJ: the EDID of the two analog outputs (each with its own DDC bus,
// swapped on some boards) and of the digital output, and the analog load sense that drives a
// grey screen and reads the comparators.
#include "chip/core/ChipContext.h"
#include "chip/core/ModeRecord.h"
#include "chip/crtc/Crtc2Regs.h"
#include "chip/dac/DacRegs.h"
#include "chip/edid/EdidBlock.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/variants/pvkg/PvkGOps.h"
#include "chip/variants/pvkg/PvkGRegs.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"

using namespace pvkg;

namespace {

// Finds out which monitor sits on an output and records the answer in the flags of Monitor[head].
// The analog path first tries a plain EDID read; if that brings nothing, it looks for an
// electrical load and, on finding one, puts the output into a driven state, reads again with more
// patience and restores the registers. The digital path tries several DDC addresses and then drops
// what does not decode as a digital monitor. Services do nothing while the context holds an error,
// so the status is cleared between steps wherever a failed read must not stop the next one.
constexpr uint8_t kEdidAddress = 0xA0;
// Tried in this order, and the first address that yields an EDID ends the search. The last one
// equals kEdidAddress, so an analog monitor on the same bus can answer there too.
constexpr uint8_t kDigitalAddresses[3] = {0xA6, 0xA2, 0xA0};
constexpr uint32_t kPresentWaitUs = 35000;
constexpr uint32_t kSecondReadTries = 16;
constexpr uint32_t kSecondReadDelayUs = 200000;
// Half of the reads must show a load: with 4 of 10 the output counts as empty, with 5 of 10 as
// connected.
constexpr uint32_t kSenseReads = 10;
constexpr uint32_t kSenseNeeded = 5;
// Three comparator bits per output in the sense register: bits 0-2 for output 0, bits 3-5 for
// output 1.
constexpr uint8_t kMaskOutput0 = 0x07;
constexpr uint8_t kMaskOutput1 = 0x38;

bool TimingRunning(ChipContext* context) {
    // Starts at zero so that a service call that returns without writing an answer counts as
    // stopped.
    uint8_t running = 0;
    context->Services.Crtc1->IsTimingRunning(context, &running);
    return running != 0;
}

bool Crtc2Running(uint32_t control) {
    return (control & kCrtc2On) != 0 && (control & kCrtc2Reset) == 0;
}

// The built-in 640 x 480 mode on one analog output, as the load sense and the DDC preparation
// drive it.
ModeRecord SenseMode(const ChipContext* context, uint32_t output) {
    ModeRecord mode = BuiltInStartUpMode();
    const bool swapped = (context->Capabilities & kPvkGCapBusesSwapped) != 0;
    // An exclusive or: on swapped boards output 0 gets the kPvkGAnalog2 flag. PvkGEnableOutputs
    // exchanges the two flags again through RoutedFlags, so the two exchanges cancel and the mode
    // lands on the output that was asked for.
    const bool second = (output == 1) != swapped;
    mode.Flags = second ? kPvkGAnalog2 : kPvkGAnalog1;
    return mode;
}

void HeadOff(ChipContext* context) {
    ModeRecord mode = context->CurrentMode[0];
    // Replaces the whole flags word of a copy. Bit 20 without the head 2 bit names head 1, and no
    // output flag of the old mode is carried along.
    mode.Flags = kPvkGHead1Off;
    context->Ops.SetMode(context, &mode);
}

// Polls until the retrace bit has the wanted state. The counter belongs to the caller and carries
// over between calls, so two waits together make at most kRegisterPollReads reads; once the first
// has used them up, the second returns false at once.
bool WaitRetraceEdge(ChipContext* context, bool inRetrace, uint32_t* reads) {
    while (*reads < kRegisterPollReads) {
        ++*reads;
        if (((ReadReg32(context, kRegStatus) & kStatusVerticalRetrace) != 0) == inRetrace) {
            return true;
        }
    }
    return false;
}

}  // namespace

ChipStatus PvkGReadMonitorEdid(ChipContext* context, uint32_t code) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    // The digital codes run against the head numbers: code 2 reads head 1 and code 4 reads head 0.
    // Code 3 and values above 4 end in kPvkGMonitorCode.
    switch (code) {
    case 0:
    case 1: return pvkG.PvkGReadAnalogMonitorEdid(context, code);
    case 2: return pvkG.PvkGReadDigitalMonitorEdid(context, 1);
    case 4: return pvkG.PvkGReadDigitalMonitorEdid(context, 0);
    default: return SetStatus(context, kPvkGMonitorCode);
    }
}

// The head picks the Monitor record, while the output it maps to picks the DDC bus and the
// comparators. On a swapped board head 0 is output 1 and so bus 5, yet its result still goes to
// Monitor[0].
ChipStatus PvkGReadAnalogMonitorEdid(ChipContext* context, uint32_t head) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    const EdidServiceTable* edid = context->Services.Edid;
    head = head != 0 ? 1 : 0;
    const bool swapped = (context->Capabilities & kPvkGCapBusesSwapped) != 0;
    const uint32_t output = (head == 1) != swapped ? 1 : 0;
    const uint32_t bus = output == 1 ? 5 : 0;
    edid->ReadEdidBlock(context, head, bus, kEdidAddress, 3, 0);
    uint32_t& flags = context->Monitor[head].Words[kMonFlags];
    if ((flags & kMonHasEdid) == 0) {
        // The failed read may have left an error. With it still set the load sense would return
        // early, and a connected monitor without a quick EDID answer would be recorded as absent.
        context->Status = kChipOk;
        uint8_t present = 0;
        pvkG.PvkGSenseAnalogLoad(context, output, &present);
        if (present != 0) {
            // Set before the second read, so a monitor that draws a load but stays silent on DDC
            // still counts as present.
            flags |= kMonitorPresent;
            Wait(context, kPresentWaitUs);
            PvkGDdcSave save{};
            pvkG.PvkGPrepareDdcOutput(context, output, &save);
            edid->ReadEdidBlock(context, head, bus, kEdidAddress, kSecondReadTries,
                                kSecondReadDelayUs);
            // Needed before the restore, which does nothing while an error is held and would leave
            // the output in its prepared state.
            context->Status = kChipOk;
            pvkG.PvkGRestoreDdcOutput(context, &save);
        } else {
            flags &= ~kMonitorPresent;
        }
    }
    // A missing or silent monitor is an answer, not a failure of the caller.
    context->Status = kChipOk;
    return context->Status;
}

// Unlike the analog read, the bus follows from the head alone, without regard to swapped buses,
// and a status left by the decoding step is passed on to the caller.
ChipStatus PvkGReadDigitalMonitorEdid(ChipContext* context, uint32_t head) {
    if (Failed(context)) {
        return context->Status;
    }
    const EdidServiceTable* edid = context->Services.Edid;
    head = head != 0 ? 1 : 0;
    const uint32_t bus = head == 1 ? 5 : 0;
    context->SecondMonitorBus = static_cast<uint8_t>(bus);
    uint32_t& flags = context->Monitor[head].Words[kMonFlags];
    for (uint8_t address : kDigitalAddresses) {
        edid->ReadEdidBlock(context, head, bus, address, 3, 1);
        if ((flags & kMonHasEdid) != 0) {
            break;
        }
        if (Failed(context)) {
            context->Status = kChipOk;  // no answer at this address; the next may have one
        }
    }
    edid->DecodeMonitorInfo(context, head);
    // An analog monitor may have answered on this bus. Without the digital flag both the present
    // and the EDID flags go, so it isn't reported as a digital one.
    if ((flags & kMonDigital) == 0) {
        flags &= ~kMonPresentAndEdid;
    }
    // Worked out anew on each call from both records, so losing one digital monitor takes the
    // capability away again. PvkGProgramHeadTiming uses it to choose the clock source of head 2.
    const bool both = (context->Monitor[0].Words[kMonFlags] & kMonDigital) != 0 &&
                      (context->Monitor[1].Words[kMonFlags] & kMonDigital) != 0;
    context->Capabilities = both ? context->Capabilities | kPvkGCapCommonTiming
                                 : context->Capabilities & ~kPvkGCapCommonTiming;
    return context->Status;
}

// Saves the registers, makes CRTC 1 drive the output, fills the palette with one grey level,
// samples the comparators and puts things back. If an error is held on entry, the result is not
// written, so the caller has to initialise it.
ChipStatus PvkGSenseAnalogLoad(ChipContext* context, uint32_t output, uint8_t* present) {
    if (Failed(context)) {
        return context->Status;
    }
    *present = 0;
    // Output 1 uses the lower level when the high half of BIOS byte 117 is 4: 0x4A gives 0x39,
    // 0x5A gives 0x5C.
    const uint8_t grey = output == 1 && (context->BiosParams[117] >> 4) == 4 ? 0x39 : 0x5C;
    const uint8_t cursor = ReadCrtc(context, kCrtcCursorStart);
    // Bit 5 of the VGA cursor start register hides the text cursor, which would otherwise break
    // the even grey.
    WriteCrtc(context, kCrtcCursorStart, cursor | 0x20);
    const uint8_t secondOutput = ReadDac(context, kPvkGDacSecondOutput);
    const uint8_t sync = ReadDac(context, kPvkGDacSyncControl);
    const uint8_t misc = ReadDac(context, kDacMiscControl);
    UpdateDac(context, kDacMiscControl, 0, kMiscDepthSet);
    const uint8_t cursorControl = ReadDac(context, kDacCursorControl);
    WriteDac(context, kDacCursorControl, 0);
    const uint8_t pinDirection = ReadDac(context, kDacPinDirection);
    const uint8_t pinData = ReadDac(context, kDacPinData);
    const uint32_t crtc2 = ReadReg32(context, kRegCrtc2Control);
    const uint8_t routing = ReadDac(context, kPvkGDacRouting);
    const bool running = TimingRunning(context);
    if (!running) {
        ModeRecord mode = SenseMode(context, output);
        context->Ops.SetMode(context, &mode);
        // Built from the value saved before the mode set. Bits 0-1 and 4-5 are the sync-off bits
        // that PvkGSetSyncEnables handles for the two analog outputs.
        WriteDac(context, kPvkGDacSyncControl, static_cast<uint8_t>(sync | (output == 0 ? 0x03 : 0x30)));
    }
    uint8_t mask = kMaskOutput0;
    if (output == 1) {
        mask = kMaskOutput1;
        WriteDac(context, kPvkGDacSyncControl, sync | 0x30);
        // The same routing as PvkGRouteOutput for source 1 and output 2: CRTC 1, whose screen
        // turns grey, replaces CRTC 2 on this output.
        UpdateDac(context, kPvkGDacRouting, 0x08, 0x04);
        UpdateDac(context, kPvkGDacSecondOutput, 0, 0x01);
        UpdateDac(context, kDacPinDirection, 0x40, 0);
        UpdateDac(context, kDacPinData, 0x40, 0);
    } else if (running) {
        // Output 0 needs this step only when a mode was already running, as the built-in mode is
        // otherwise set for that very output. Clearing kCrtc2Bit20 hands the output from CRTC 2 to
        // CRTC 1.
        WriteDac(context, kPvkGDacSyncControl, sync | 0x03);
        UpdateDac(context, kPvkGDacRouting, 0, 0x01);
        UpdateReg(context, kRegCrtc2Control, kCrtc2Bit20, 0);
        UpdateDac(context, kDacMiscControl, 0, 0x09);
    }
    uint8_t palette[256][3];
    WriteReg8(context, kPvkGRegPaletteReadIndex, 0);
    for (auto& entry : palette) {
        for (uint8_t& c : entry) {
            c = ReadReg8(context, kRegDacPaletteData);
        }
    }
    WriteReg8(context, kRegDacIndex, 0);
    for (int i = 0; i < 256 * 3; ++i) {
        WriteReg8(context, kRegDacPaletteData, grey);
    }
    uint32_t reads = 0;
    // First into the retrace, then out of it, so that sampling starts with the visible part of a
    // frame, where the grey is on the wires.
    WaitRetraceEdge(context, true, &reads);
    WaitRetraceEdge(context, false, &reads);
    uint32_t counts = 0;
    for (uint32_t i = 0; i < kSenseReads; ++i) {
        // One low bit of the three is enough. For output 1, a read of 0x30 has bit 3 low and
        // counts; 0x3F does not.
        if ((ReadDac(context, kDacMonitorSense) & mask) != mask) {
            ++counts;
        }
    }
    *present = counts >= kSenseNeeded ? 1 : 0;
    context->TvSense = *present;
    WriteReg8(context, kRegDacIndex, 0);
    for (const auto& entry : palette) {
        for (uint8_t c : entry) {
            WriteReg8(context, kRegDacPaletteData, c);
        }
    }
    // The saved values go back only if a mode was running before; otherwise the head started for
    // the test is switched off.
    if (running) {
        WriteDac(context, kDacCursorControl, cursorControl);
        WriteDac(context, kPvkGDacSyncControl, sync);
        WriteDac(context, kDacMiscControl, misc);
        WriteDac(context, kPvkGDacSecondOutput, secondOutput);
        WriteDac(context, kPvkGDacRouting, routing);
        WriteCrtc(context, kCrtcCursorStart, cursor);
        WriteReg32(context, kRegCrtc2Control, crtc2);
        WriteDac(context, kDacPinDirection, pinDirection);
        WriteDac(context, kDacPinData, pinData);
    } else {
        HeadOff(context);
    }
    return context->Status;
}

// Gives the output a running CRTC for the second EDID read. The registers are saved before
// anything is decided, so the restore is valid whichever way this returns.
ChipStatus PvkGPrepareDdcOutput(ChipContext* context, uint32_t output, PvkGDdcSave* save) {
    if (Failed(context)) {
        return context->Status;
    }
    *save = {};
    save->SecondOutput = ReadDac(context, kPvkGDacSecondOutput);
    save->MiscControl = ReadDac(context, kDacMiscControl);
    save->Routing = ReadDac(context, kPvkGDacRouting);
    save->Crtc2Control = ReadReg32(context, kRegCrtc2Control);
    const bool running = TimingRunning(context);
    const bool crtc2 = Crtc2Running(save->Crtc2Control);
    // Output 0 counts as driven only from CRTC 2; output 1 from either CRTC, if the one routed to
    // it runs. Routing 0x08 with CRTC 2 on and out of reset needs no change.
    const bool driven =
        output == 0 ? (save->Routing & 0x01) != 0 && (save->Crtc2Control & kCrtc2Bit20) != 0 && crtc2
                    : ((save->Routing & 0x04) != 0 && running) || ((save->Routing & 0x08) != 0 && crtc2);
    if (driven) {
        return context->Status;
    }
    if (running) {
        // CRTC 1 is routed to the output while the output's own enable bit is cleared, the same
        // bit that PvkGDisableOutputs clears.
        if (output == 0) {
            UpdateReg(context, kRegCrtc2Control, kCrtc2Bit20, 0);
            UpdateDac(context, kPvkGDacRouting, 0, 0x01);
            UpdateDac(context, kDacMiscControl, kMiscDacOutputOn, 0);
        } else {
            UpdateDac(context, kPvkGDacRouting, 0x08, 0x04);
            UpdateDac(context, kPvkGDacSecondOutput, 0x01, 0);
        }
        return context->Status;
    }
    ModeRecord mode = SenseMode(context, output);
    context->Ops.SetMode(context, &mode);
    // Tells PvkGRestoreDdcOutput to turn the head off again.
    save->ModeSet = 1;
    return context->Status;
}

ChipStatus PvkGRestoreDdcOutput(ChipContext* context, const PvkGDdcSave* save) {
    if (Failed(context)) {
        return context->Status;
    }
    WriteDac(context, kPvkGDacSecondOutput, save->SecondOutput);
    WriteDac(context, kDacMiscControl, save->MiscControl);
    WriteDac(context, kPvkGDacRouting, save->Routing);
    WriteReg32(context, kRegCrtc2Control, save->Crtc2Control);
    if (save->ModeSet != 0) {
        HeadOff(context);
    }
    return context->Status;
}
