// The heads' outputs on PvkG and PvkJ: routing the two CRTCs to the four paths, their pixel
// clock sources, the head timing, and switching outputs off and on.
#include <initializer_list>

#include "chip/core/ChipContext.h"
#include "chip/crtc/Crtc2Regs.h"
#include "chip/dac/DacRegs.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/variants/pvkg/PvkGOps.h"
#include "chip/variants/pvkg/PvkGRegs.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"

using namespace pvkg;

namespace {

// Carries a mode's flags and timing to the DAC and CRTC registers. For each output there is a
// routing choice, an enable bit and a group of sync bits, and these functions change them by
// read-modify-write so that the other head's outputs stay untouched. PvkGProgramHeadTiming sets up
// a head and its clock, PvkGEnableOutputs attaches it to the outputs its flags name, and
// PvkGDisableOutputs and PvkGTurnOffHead undo this. Output flags are compared after RoutedFlags,
// so that swapped boards hit the right registers.
constexpr uint32_t kTvPixelClockKhz = 27000;
constexpr uint32_t kCalibrationWaitUs = 250;

// The mode recorded for the opposite head. It is a reference into the context and follows later
// changes there.
const ModeRecord& OtherHead(const ChipContext* context, const ModeRecord* mode) {
    return context->CurrentMode[IsHead2(mode) ? 0 : 1];
}

// Polarity bits: set when the mode's sync is negative (its word-18 bit clear).
uint8_t Polarities(const ModeRecord* mode) {
    // Bit 0 stands for the horizontal and bit 1 for the vertical sync; callers shift the pair into
    // place. With only the vertical sync negative the result is 2, which becomes 0x08 for analog
    // output 1 and 0x80 for the other paths.
    uint8_t bits = 0;
    if ((mode->TimingFlags & kTimingPositiveHSync) == 0) {
        bits |= 1;
    }
    if ((mode->TimingFlags & kTimingPositiveVSync) == 0) {
        bits |= 2;
    }
    return bits;
}

// Steps a three-bit setting from 7 down to 0 and keeps the first one the hardware reports as good,
// leaving it in the register. The clock matters only if none passes. The longest run waits 8 times
// 250 microseconds.
void CalibrateDigitalClock(ChipContext* context, uint32_t clock) {
    for (int c = 7; c >= 0; --c) {
        // The setting sits in bits 3-5 and bit 0 stays on: 7 gives 0x39, 0 gives 0x01.
        WriteDac(context, kPvkGDacDigitalCalibration, static_cast<uint8_t>(1 | c << 3));
        Wait(context, kCalibrationWaitUs);
        int set = 0;
        for (int read = 0; read < 4; ++read) {
            set += (ReadDac(context, kPvkGDacDigitalCalibration) & 2) != 0 ? 1 : 0;
        }
        // Two good reads of four are enough, so one or two stray low reads do not reject a
        // setting.
        if (set >= 2) {
            return;
        }
    }
    // Fallback by pixel clock in kHz, in the same layout: setting 0 below 37000, 3 below 86000,
    // otherwise 6. A 65000 kHz mode gets 0x19.
    WriteDac(context, kPvkGDacDigitalCalibration,
           clock < 37000 ? 0x01 : clock < 86000 ? 0x19 : 0x31);
}

}  // namespace

// Works on local copies of both registers and writes them once at the end. A combination it
// doesn't know leaves the routing as it was, though source 2 still switches CRTC 2 on.
ChipStatus PvkGRouteOutput(ChipContext* context, uint32_t source, uint32_t output) {
    if (Failed(context)) {
        return context->Status;
    }
    uint8_t routing = ReadDac(context, kPvkGDacRouting);
    uint32_t control = ReadReg32(context, kRegCrtc2Control);
    const auto route = [&](uint8_t set, uint8_t clear) {
        // Clears before it sets, so one CRTC's bit replaces the other's. Routing 0x05 with source
        // 2 on output 2 becomes 0x09: output 1 keeps its bit 0 and bit 2 gives way to bit 3.
        routing = static_cast<uint8_t>((routing & ~clear) | set);
    };
    if (source == 1) {
        switch (output) {
        // Output 1 has a single routing bit; which CRTC feeds it is decided by kCrtc2Bit20 in the
        // CRTC 2 control register. The other two outputs have one routing bit per CRTC.
        case 1: route(0x01, 0); control &= ~kCrtc2Bit20; break;
        case 2: route(0x04, 0x08); break;
        case 3: route(0x20, 0x40); break;
        default: break;
        }
    } else if (source == 2) {
        control |= kCrtc2On;
        switch (output) {
        case 1: route(0x01, 0); control |= kCrtc2Bit20; break;
        case 2: route(0x08, 0x04); break;
        case 3: route(0x40, 0x20); break;
        default: break;
        }
    } else if (source == 3 && output == 2) {
        // Both bits of output 2 together, the same setting that PvkGEnableOutputs uses for TV.
        route(0x0C, 0);
    }
    WriteDac(context, kPvkGDacRouting, routing);
    WriteReg32(context, kRegCrtc2Control, control);
    return context->Status;
}

ChipStatus PvkGSelectPixelClock(ChipContext* context, uint32_t source, uint32_t crtc) {
    if (Failed(context)) {
        return context->Status;
    }
    if (crtc == 1) {
        // The clock is stopped before its source changes and started again afterwards, so the CRTC
        // doesn't run on a clock that is being switched.
        UpdateDac(context, kDacPixelClockControl, 0, kPixelClockOff);
        // The values are dropped; the two reads just put some bus time between stopping the clock
        // and changing its source.
        ReadReg32(context, kRegStatus);
        ReadReg32(context, kRegStatus);
        UpdateDac(context, kDacPixelClockControl, kPixelClockSourceMask, source == 1 ? 1 : 3);
        UpdateDac(context, kDacPixelClockControl, kPixelClockOff, 0);
        return context->Status;
    }
    // CRTC 2 is held in reset for the whole change, in place of a clock-off bit.
    uint32_t control = ReadReg32(context, kRegCrtc2Control) | kCrtc2Reset;
    WriteReg32(context, kRegCrtc2Control, control);
    ReadReg32(context, kRegStatus);
    ReadReg32(context, kRegStatus);
    // The old choice is removed first, so a source not listed below ends up with a field of 0 and
    // bit 14 clear. Sources 1 and 2 share the field value 2 and differ in bit 14.
    control &= ~(kCrtc2ClockSourceMask | kCrtc2ClockBit14);
    switch (source) {
    case 1: control |= 2u << kCrtc2ClockSourceShift; break;
    case 2: control |= 2u << kCrtc2ClockSourceShift | kCrtc2ClockBit14; break;
    case 3: control |= 3u << kCrtc2ClockSourceShift; break;
    case 5: control |= 1u << kCrtc2ClockSourceShift | kCrtc2ClockBit14; break;
    default: break;
    }
    WriteReg32(context, kRegCrtc2Control, control);
    // A second write, so that reset is released only after the new source is already in the
    // register.
    WriteReg32(context, kRegCrtc2Control, control & ~kCrtc2Reset);
    return context->Status;
}

// Pitch and start offset come first because both heads' CRTC services take them from the mode.
// Head 2 leaves early; the depth, palette and screen steps concern head 1.
ChipStatus PvkGProgramHeadTiming(ChipContext* context, ModeRecord* mode) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    pvkG.PvkGComputePitch(context, mode);
    pvkG.PvkGComputeStartOffset(context, mode);
    if (IsHead2(mode)) {
        const Crtc2ServiceTable* crtc2 = context->Services.Crtc2;
        crtc2->Crtc2SetTiming(context, mode);
        crtc2->Crtc2SetPitch(context, mode);
        uint32_t source = 3;
        // The TV clock goes first: a 27000 kHz mode takes source 5 even without the TV flag and
        // whatever the capability bits say.
        if ((mode->Flags & kPvkGTvOut) != 0 || mode->PixelClockKhz == kTvPixelClockKhz) {
            source = 5;
        } else if ((context->Capabilities & kPvkGCapHead2SystemPll) != 0) {
            source = 2;
        } else if ((context->Capabilities & kPvkGCapCommonTiming) != 0) {
            source = 1;
            UpdateReg(context, kRegCrtc2DataControl, 0, kCrtc2DataTvBit);
        }
        return pvkG.PvkGSelectPixelClock(context, source, 2);
    }
    const Crtc1ServiceTable* crtc = context->Services.Crtc1;
    // May change the horizontal total in the mode, so it has to run before the timing is written.
    crtc->AdjustHTotalForFifo(context, mode);
    crtc->CrtcSetTiming(context, mode);
    crtc->CrtcSetPitch(context, mode);
    // What follows writes registers directly and not through a service, so an error from the steps
    // above must be caught here.
    if (Failed(context)) {
        return context->Status;
    }
    WriteReg8(context, kRegDacPixelMask, 0xFF);
    uint8_t mux = 0;
    switch (mode->BitsPerPixel) {
    case 8: mux = kMux8; break;
    case 15: mux = kMux15; break;
    case 16: mux = kMux16; break;
    case 24: mux = kMux24; break;
    case 32: mux = kMux32; break;
    default: return SetStatus(context, kPvkGDacDepth);
    }
    WriteDac(context, kDacMultiplexControl, mux);
    // In direct-colour depths the palette acts as a ramp for each colour part, so it has to be
    // loaded; at 8 bits it holds the colours of the picture and is left alone.
    if (mode->BitsPerPixel != 8) {
        WriteReg8(context, kRegDacIndex, 0);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t rgb[3] = {i, i, i};
            if (mode->BitsPerPixel == 15) {
                // Spreads a 5-bit part over 8 bits: index 31 gives 248. From index 32 on the
                // product no longer fits, and the cast to a byte starts the ramp again at 0.
                rgb[0] = rgb[1] = rgb[2] = i * 8;
            } else if (mode->BitsPerPixel == 16) {
                rgb[0] = rgb[2] = i * 8;
                // Green has 6 bits at this depth, so its step is 4 and index 63 gives 252.
                rgb[1] = i * 4;
            }
            for (uint32_t c : rgb) {
                WriteReg8(context, kRegDacPaletteData, static_cast<uint8_t>(c));
            }
        }
    }
    pvkG.PvkGSelectPixelClock(context, 1, 1);
    // Left to the end so that the picture appears only once the timing, palette and clock are in
    // place.
    WriteSequencer(context, kSeqClockingMode,
                 ReadSequencer(context, kSeqClockingMode) & static_cast<uint8_t>(~kSeqScreenOff));
    return context->Status;
}

ChipStatus PvkGTurnOffHead(ChipContext* context, const ModeRecord* mode) {
    if (Failed(context)) {
        return context->Status;
    }
    if (IsHead2(mode)) {
        // Reset goes on first; the final zero then clears the run bit, the reset, the clock source
        // and kCrtc2Bit20 together.
        UpdateReg(context, kRegCrtc2Control, 0, kCrtc2Reset);
        ReadReg32(context, kRegStatus);
        ReadReg32(context, kRegStatus);
        WriteReg32(context, kRegCrtc2Control, 0);
        WriteReg32(context, kRegCrtc2DataControl, 0);
        return context->Status;
    }
    // Blanks the screen through the sequencer and leaves the CRTC 1 timing as it is.
    // PvkGProgramHeadTiming clears the same bit.
    WriteSequencer(context, kSeqClockingMode, ReadSequencer(context, kSeqClockingMode) | kSeqScreenOff);
    return context->Status;
}

ChipStatus PvkGDisableOutputs(ChipContext* context, const ModeRecord* mode, uint32_t routing) {
    if (Failed(context)) {
        return context->Status;
    }
    const uint32_t other = RoutedFlags(context, OtherHead(context, mode).Flags);
    uint32_t flags = RoutedFlags(context, mode->Flags);
    // Adds the outputs the other head isn't using. If the mode names Digital1 and the other head
    // shows Analog1, then Analog2, Digital2 and TV are added and Analog1 stays on.
    for (uint32_t bit : {kPvkGAnalog1, kPvkGAnalog2, kPvkGDigital2, kPvkGDigital1, kPvkGTvOut}) {
        if ((other & bit) == 0) {
            flags |= bit;
        }
    }
    // Both digital bits stand for one physical path, so if the other head uses either of them,
    // neither may cause it to be switched off.
    if ((other & (kPvkGDigital1 | kPvkGDigital2)) != 0) {
        flags &= ~(kPvkGDigital1 | kPvkGDigital2);
    }
    if ((flags & kPvkGAnalog1) != 0) {
        UpdateDac(context, kDacMiscControl, kMiscDacOutputOn, 0);
        if (routing != 0) {
            UpdateDac(context, kPvkGDacRouting, 0x01, 0);
        }
    }
    // The second analog output and TV share the enable bit and the routing bits 0x0C. Both must be
    // free, or a TV picture of the other head would vanish along with the analog output.
    if ((flags & (kPvkGAnalog2 | kPvkGTvOut)) == (kPvkGAnalog2 | kPvkGTvOut)) {
        UpdateDac(context, kPvkGDacSecondOutput, 0x01, 0);
        if (routing != 0) {
            UpdateDac(context, kPvkGDacRouting, 0x0C, 0);
        }
    }
    if ((flags & kPvkGDigitalAny) != 0) {
        UpdateDac(context, kPvkGDacSecondOutput, 0x04, 0);
        UpdateDac(context, kPvkGDacRouting, 0x60, 0);
        UpdateDac(context, kPvkGDacDigitalSync, 0x30, 0);
    }
    if ((flags & kPvkGTvOut) != 0) {
        context->TvState &= static_cast<uint8_t>(~0x5u);
    }
    return context->Status;
}

ChipStatus PvkGEnableOutputs(ChipContext* context, const ModeRecord* mode) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    const bool head2 = IsHead2(mode);
    const uint32_t source = head2 ? 2 : 1;
    const uint32_t flags = RoutedFlags(context, mode->Flags);
    const uint8_t polarity = Polarities(mode);
    const bool revision80 = context->Revision == 0x80;
    // The VGA sync polarity bits are cleared because the polarity is set per output in the DAC
    // registers below.
    WriteReg8(context, kRegMiscOutputWrite,
               ReadReg8(context, kRegMiscOutputRead) &
                   static_cast<uint8_t>(~(kMiscNegativeHSync | kMiscNegativeVSync)));
    if ((flags & kPvkGAnalog1) != 0) {
        UpdateDac(context, kDacMiscControl, 0, kMiscDepthSet);
        pvkG.PvkGRouteOutput(context, source, 1);
        // Clearing the low four bits also removes the two sync-off bits, so enabling an output
        // turns its syncs on whatever PvkGSetSyncEnables left there.
        UpdateDac(context, kPvkGDacSyncControl, 0x0F, static_cast<uint8_t>(polarity << 2));
        UpdateDac(context, kDacMiscControl, 0, kMiscDacOutputOn);
    }
    if ((flags & kPvkGAnalog2) != 0) {
        // Pin 6 tells analog from TV use. On revision 0x80 it is driven in both cases and its
        // level differs; on others its direction differs. The TV step comes later, so its values
        // stand if both flags are set.
        UpdateDac(context, kDacPinDirection, 0x40, revision80 ? 0x40 : 0);
        UpdateDac(context, kDacPinData, 0x40, 0);
        const bool third = (flags & (kPvkGTvOut | kPvkGTvTiming)) != 0;
        // With TV in the mode, the analog output goes over path 3, as the TV step below takes both
        // routing bits of path 2.
        pvkG.PvkGRouteOutput(context, source, third ? 3 : 2);
        UpdateDac(context, kPvkGDacSyncControl, 0xF0, static_cast<uint8_t>(polarity << 6));
        UpdateDac(context, kPvkGDacSecondOutput, 0, 0x01);
    }
    if ((flags & kPvkGDigitalAny) != 0) {
        UpdateDac(context, kPvkGDacSecondOutput, 0, 0x04);
        // Head 2 with Digital2 is the special case: CRTC 1 is routed to the digital path, unless
        // head 1 already shows Digital1. Then that routing stays and CRTC 2 is merely switched on.
        if (!head2 || (flags & kPvkGDigital2) == 0) {
            pvkG.PvkGRouteOutput(context, source, 3);
        } else if ((RoutedFlags(context, context->CurrentMode[0].Flags) & kPvkGDigital1) == 0) {
            pvkG.PvkGRouteOutput(context, 1, 3);
        } else {
            UpdateReg(context, kRegCrtc2Control, 0, kCrtc2On);
        }
        WriteDac(context, kPvkGDacDigitalClock, 0x30);
        CalibrateDigitalClock(context, mode->PixelClockKhz);
        // Clears the sync-off bits 4-5 as well as the polarity bits 6-7 before setting the new
        // polarity.
        UpdateDac(context, kPvkGDacDigitalSync, 0xF0, static_cast<uint8_t>(polarity << 6));
    }
    if ((flags & kPvkGTvOut) != 0) {
        UpdateDac(context, kDacPinDirection, 0, 0x40);
        UpdateDac(context, kDacPinData, 0x40, revision80 ? 0x40 : 0);
        UpdateDac(context, kPvkGDacSecondOutput, 0, 0x01);
        UpdateDac(context, kPvkGDacRouting, 0, 0x0C);
    }
    // Depends on the head alone, whichever outputs were enabled above.
    if (head2) {
        UpdateDac(context, kPvkGDacSecondOutput, 0, 0x10);
    }
    return context->Status;
}

// Changes the polarity of outputs already in use. Unlike PvkGEnableOutputs it clears only the
// polarity bits, so syncs switched off for power saving stay off.
ChipStatus PvkGSetSyncPolarity(ChipContext* context, const ModeRecord* mode) {
    if (Failed(context)) {
        return context->Status;
    }
    const uint32_t flags = RoutedFlags(context, mode->Flags);
    const uint8_t polarity = Polarities(mode);
    if ((flags & kPvkGAnalog1) != 0) {
        UpdateDac(context, kPvkGDacSyncControl, 0x0C, static_cast<uint8_t>(polarity << 2));
    }
    if ((flags & kPvkGAnalog2) != 0) {
        UpdateDac(context, kPvkGDacSyncControl, 0xC0, static_cast<uint8_t>(polarity << 6));
    }
    if ((flags & kPvkGDigitalAny) != 0) {
        UpdateDac(context, kPvkGDacDigitalSync, 0xC0, static_cast<uint8_t>(polarity << 6));
    }
    return context->Status;
}

ChipStatus PvkGSetSyncEnables(ChipContext* context, uint32_t output, uint32_t hsyncOff,
                              uint32_t vsyncOff) {
    if (Failed(context)) {
        return context->Status;
    }
    // Bit 0 switches off the horizontal and bit 1 the vertical sync. For output 2 with only
    // hsyncOff set, this gives 1, shifted to 0x10. The output number is taken as it is, without
    // the exchange for swapped boards.
    const uint8_t bits = static_cast<uint8_t>((hsyncOff != 0 ? 1 : 0) | (vsyncOff != 0 ? 2 : 0));
    switch (output) {
    case 1: UpdateDac(context, kPvkGDacSyncControl, 0x03, bits); break;
    case 2: UpdateDac(context, kPvkGDacSyncControl, 0x30, static_cast<uint8_t>(bits << 4)); break;
    case 3: UpdateDac(context, kPvkGDacDigitalSync, 0x30, static_cast<uint8_t>(bits << 4)); break;
    default: break;
    }
    return context->Status;
}
