// Bringing the DAC up, its set-up for a pixel depth, waiting for retrace and the zoom.
#include "chip/core/ChipContext.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/dac/DacRegs.h"
#include "chip/dac/DacServices.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"

namespace {

constexpr int kPaletteEntries = 256;
// Bit 5 is bit 9 of the vertical blank start, which CrtcSetTiming put there, so a zoom change must
// not lose it.
constexpr uint8_t kMaxScanLineKeep = 0xE0;  // bits 5-7 are not the line replication
constexpr uint8_t kMaxScanLineDoubleScan = 1;

// Reads a DAC register until the bits are set, at most kRegisterPollReads times; a time-out
// is no error.
void PollDacBits(ChipContext* context, uint8_t index, uint8_t bits) {
    for (uint32_t reads = 0; reads < kRegisterPollReads; ++reads) {
        uint8_t value = 0;
        // An error ends the loop at once; the register would not be read on later rounds either.
        if (IsChipError(DacReadIndexed(context, index, &value)) || (value & bits) == bits) {
            return;
        }
    }
}

// An unknown depth returns false and leaves the output as the caller set it.
bool MuxForDepth(uint32_t bitsPerPixel, uint8_t* mux) {
    switch (bitsPerPixel) {
    case 8: *mux = kMux8; return true;
    case 15: *mux = kMux15; return true;
    case 16: *mux = kMux16; return true;
    case 24: *mux = kMux24; return true;
    case 32: *mux = kMux32; return true;
    default: return false;
    }
}

// An identity ramp for the colour depths, so that the palette passes pixel values through:
// 5 bits per channel at 15, 5-6-5 at 16, 8 at 24 and 32.
void LoadPaletteRamp(ChipContext* context, uint32_t bitsPerPixel) {
    // The factors stretch each channel to 8 bits, and the cast wraps the product. At 15 bits entry
    // 31 gives 248 and entry 32 starts again at 0, so the ramp repeats every 32 entries; at 16
    // bits green reaches 252 at entry 63 and repeats every 64.
    uint32_t red = 1;
    uint32_t green = 1;
    if (bitsPerPixel == 15) {
        red = green = 8;
    } else if (bitsPerPixel == 16) {
        red = 8;
        green = 4;
    }
    // The index is written once; the DAC steps to the next entry after each three data bytes, so
    // red, green and blue must be written in this order.
    WriteReg8(context, kRegDacIndex, 0);
    for (uint32_t i = 0; i < kPaletteEntries; ++i) {
        WriteReg8(context, kRegDacPaletteData, static_cast<uint8_t>(red * i));
        WriteReg8(context, kRegDacPaletteData, static_cast<uint8_t>(green * i));
        WriteReg8(context, kRegDacPaletteData, static_cast<uint8_t>(red * i));
    }
}

}  // namespace

// Goes in order: the system PLL is given its time to lock, then the pixel PLL is powered and
// awaited, and the outputs come on last. A PLL that never locks delays this but does not stop it.
ChipStatus DacPowerUp(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PlatformServiceTable* platform = context->Services.Platform;
    uint32_t option = 0;
    platform->PciConfigReadDword(context, kPciOption, &option);
    // Writes back the dword just read with one bit added, so the other option bits keep their
    // values.
    platform->PciConfigWriteDword(context, kPciOption, option | kOptionSystemPllWait);
    PollDacBits(context, kDacSystemPllStatus, kPllLocked);
    DacUpdateIndexed(context, kDacPixelClockControl, 0xFF, kPixelPllPower);
    PollDacBits(context, kDacPixelPllStatus, kPllLocked);
    return DacUpdateIndexed(context, kDacMiscControl, 0xFF, kMiscDacOutputOn | kMiscPowerBit4);
}

// A retrace already in progress ends the wait on the first read, so the return may fall anywhere
// within the retrace.
ChipStatus WaitVerticalRetrace(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t running = 0;
    context->Services.Crtc1->IsTimingRunning(context, &running);
    // With no timing running there is no retrace to see, and the loop would use up all its reads.
    if (running == 0) {
        return context->Status;
    }
    for (uint32_t reads = 0; reads < kRegisterPollReads; ++reads) {
        if ((ReadReg32(context, kRegStatus) & kStatusVerticalRetrace) != 0) {
            break;
        }
    }
    return context->Status;
}

// Sets up more than the depth: the sync polarities come from the mode's timing flags and two
// general control bits from the context's DAC options.
ChipStatus DacSetPixelDepth(ChipContext* context, const ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    WriteReg8(context, kRegDacPixelMask, 0xFF);
    DacUpdateIndexed(context, kDacMiscControl, 0xFF, kMiscDepthSet);
    const uint32_t options = context->DacOptions;
    // Option bits 0 and 6 feed register bits 4 and 5. Each update clears its bit first, so an
    // option that is off also resets the bit.
    DacUpdateIndexed(context, kDacGeneralControl, static_cast<uint8_t>(~kGeneralControlBit4),
                     (options & kDacOptionsBit4) != 0 ? kGeneralControlBit4 : 0);
    DacUpdateIndexed(context, kDacGeneralControl, static_cast<uint8_t>(~kGeneralControlBit5),
                     (options & kDacOptionsBit5) != 0 ? kGeneralControlBit5 : 0);
    // The sync polarity bits of the miscellaneous output select negative pulses.
    uint8_t sync = 0;
    sync |= (mode->TimingFlags & kTimingPositiveHSync) == 0 ? kMiscNegativeHSync : 0;
    sync |= (mode->TimingFlags & kTimingPositiveVSync) == 0 ? kMiscNegativeVSync : 0;
    // Keeping 0x3F clears bits 6 and 7, the VGA's two polarity bits, before the new ones go in; a
    // mode with both syncs positive leaves them 0.
    UpdateMiscOutput(context, 0x3F, sync);
    uint8_t mux = 0;
    if (!MuxForDepth(mode->BitsPerPixel, &mux)) {
        // Once the status holds an error, the multiplexer write and the final update return
        // without touching the DAC, and the ramp is not loaded.
        SetStatus(context, kDacDepthUnsupported);
    }
    DacWriteIndexed(context, kDacMultiplexControl, mux);
    // At 8 bits the pixels are palette indexes, so a ramp would overwrite the colours in use.
    if (!IsChipError(context->Status) && mode->BitsPerPixel != 8 &&
        (context->Capabilities & kCapKeepPalette) == 0) {
        LoadPaletteRamp(context, mode->BitsPerPixel);
    }
    return DacUpdateIndexed(context, kDacMiscControl, 0xFF, kMiscDacOutputOn);
}

// Has to follow CrtcSetTiming, which writes the maximum scan line register whole and would drop
// the zoom's replication.
ChipStatus SetDisplayZoom(ChipContext* context, uint32_t factor) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t doubled = 0;
    // Works on head 1's current mode and may update its double-scan flag as well as report it.
    context->Services.Crtc1->CheckDoubleScan(context, &context->CurrentMode[0], &doubled);
    uint8_t maxScanLine = ReadCrtc(context, kCrtcMaxScanLine) & kMaxScanLineKeep;
    // The low bits count the extra scans of each line: zoom - 1, and with the lines already
    // scanned twice 2 * zoom - 1.
    uint8_t replicate = 0;
    switch (factor) {
    case 1:
        DacWriteIndexed(context, kDacZoomControl, 0);
        replicate = doubled != 0 ? kMaxScanLineDoubleScan : 0;
        break;
    case 2:
    case 4:
        DacWriteIndexed(context, kDacZoomControl, static_cast<uint8_t>(factor - 1));
        // Zoom 2 gives 1, or 3 when the lines are already doubled; zoom 4 gives 3 or 7, which is
        // eight scans of each line.
        replicate = static_cast<uint8_t>(doubled != 0 ? 2 * factor - 1 : factor - 1);
        break;
    default:
        SetStatus(context, kDacZoomUnsupported);
        break;
    }
    WriteCrtc(context, kCrtcMaxScanLine, static_cast<uint8_t>(maxScanLine | replicate));
    return context->Status;
}
