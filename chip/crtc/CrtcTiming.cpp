// CRTC 1's timing from a mode: the VGA registers and their extension bits, the write
// protection around them, the FIFO rounding of the horizontal total, and whether a mode is
// already set.
#include "chip/core/ChipContext.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/crtc/CrtcServices.h"
#include "chip/platform/RegAccess.h"

namespace {

// Lines from this count on run the line counter every second line.
constexpr uint32_t kHalvedLinesFrom = 2048;
constexpr uint8_t kDepth24HDisplayEndFix = 0x6A;  // 0x6A at 24 bits shows a seam; 0x6B not

// Horizontal fields count characters of 8 pixels, vertical ones count lines. They stay 32 bits
// wide because CrtcSetTiming spreads the bits that do not fit a VGA register over the overflow and
// extension registers.
struct Timing {
    uint32_t ht, hde, hbs, hbe, hrs, hre;
    uint32_t vt, vde, vbs, vbe, vrs, vre;
    bool halved;
    bool doubled;
};

// Moves one bit of a value to the place another register keeps it: 523 is 0x20B, so Bit(523, 9,
// kOverflowVTotal9) gives 0x20 and Bit(523, 8, kOverflowVTotal8) gives 0.
uint8_t Bit(uint32_t value, uint32_t bit, uint8_t into) {
    return ((value >> bit) & 1) != 0 ? into : 0;
}

// Results carry the offsets the registers expect: 5 characters off the horizontal total, 2 lines
// off the vertical total, 1 off the display ends. For 640 x 480 without borders, with front porch,
// sync and back porch of 16, 96, 48 pixels and 10, 2, 33 lines, ht is 95, hde 79, hbe 99, hrs 81,
// hre 93, vt 523, vde 479, vrs 489 and vre 491.
Timing TimingOf(ChipContext* context, ModeRecord* mode) {
    Timing t{};
    uint32_t lines = mode->Height;
    uint32_t front = mode->VFrontPorch;
    uint32_t sync = mode->VSync;
    uint32_t back = mode->VBackPorch;
    t.halved = lines >= kHalvedLinesFrom;
    // The line counter will step once per two lines, so the vertical values must count pairs: 2160
    // lines become 1080.
    if (t.halved) {
        lines /= 2;
        front /= 2;
        sync /= 2;
        back /= 2;
    }
    if ((mode->TimingFlags & kTimingInterlaced) != 0) {
        lines /= 2;
    }
    uint8_t doubled = 0;
    // This can change the double-scan flag in the mode itself, so working out a timing is not
    // read-only. The check uses the mode's full height, not the lines reduced above.
    context->Services.Crtc1->CheckDoubleScan(context, mode, &doubled);
    t.doubled = doubled != 0;
    // The displayed lines alone double; vertical porches and sync stay as given, which matches the
    // total CheckDoubleScan divides by.
    if (t.doubled) {
        lines *= 2;
    }
    const uint32_t porches = mode->HFrontPorch + mode->HSync + mode->HBackPorch;
    t.ht = ((mode->Width + 2 * mode->HBorder + porches) >> 3) - 5;
    t.hde = (mode->Width >> 3) - 1;
    t.hbs = (mode->HBorder >> 3) + t.hde;
    t.hbe = ((porches >> 3) + t.hbs) & 0xFF;
    t.hrs = (mode->HFrontPorch >> 3) + t.hbs;
    t.hre = (mode->HSync >> 3) + t.hrs;
    t.vt = lines + front + sync + back + 2 * mode->VBorder - 2;
    t.vde = lines - 1;
    t.vbs = mode->VBorder + t.vde;
    t.vbe = t.vbs + sync + back + front;
    t.vrs = t.vbs + front;
    t.vre = t.vrs + sync;
    return t;
}

// The code is the bytes per pixel minus 1, so 15 and 16 bits share code 1.
uint8_t NativeDepthCode(uint32_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 15:
    case 16: return 1;
    case 24: return 2;
    case 32: return 3;
    default: return 0;  // 8 bits and anything else
    }
}

// Puts the scattered bits together again: 1199 is 0x4AF, so the register gives 175 and the E2 bit
// adds 1024. That bit is added without a look at native mode, so the caller has to test the mode
// first.
uint32_t VDisplayEndRead(ChipContext* context) {
    const uint8_t overflow = ReadCrtc(context, kCrtcOverflow);
    uint32_t end = ReadCrtc(context, kCrtcVDisplayEnd);
    end += (overflow & kOverflowVDisplayEnd8) != 0 ? 256 : 0;
    end += (overflow & kOverflowVDisplayEnd9) != 0 ? 512 : 0;
    end += (ReadCrtcExt(context, kCrtcExt2) & kExt2VDisplayEnd10) != 0 ? 1024 : 0;
    return end;
}

}  // namespace

// Registers 0-7 are left unprotected at the end, so CrtcLockTimingRegs belongs after this call.
// AdjustHTotalForFifo has to run before it, because the back porch it widens is read here.
ChipStatus CrtcSetTiming(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const Timing t = TimingOf(context, mode);
    // The VGA ignores writes to registers 0-7 while the protect bit is set, so it must be cleared
    // before the first of them.
    UpdateIndexed8(context, kRegCrtcIndex, kCrtcVRetraceEnd,
                   static_cast<uint8_t>(~kVRetraceEndProtect), 0);
    uint8_t hde = static_cast<uint8_t>(t.hde);
    if (mode->BitsPerPixel == 24 && hde == kDepth24HDisplayEndFix) {
        hde = kDepth24HDisplayEndFix + 1;
    }
    WriteCrtc(context, kCrtcHTotal, static_cast<uint8_t>(t.ht));
    WriteCrtc(context, kCrtcHDisplayEnd, hde);
    WriteCrtc(context, kCrtcHBlankStart, static_cast<uint8_t>(t.hbs));
    WriteCrtc(context, kCrtcHBlankEnd, static_cast<uint8_t>(t.hbe & 0x1F));
    WriteCrtc(context, kCrtcHRetraceStart, static_cast<uint8_t>(t.hrs));
    // The blank end is split over three registers: 99 is 0x63, so 3 goes into the blank end
    // register, bit 5 into bit 7 here and bit 6 into E1.
    WriteCrtc(context, kCrtcHRetraceEnd,
              static_cast<uint8_t>(Bit(t.hbe, 5, kHRetraceEndBlankBit5) | (t.hre & 0x1F)));
    WriteCrtc(context, kCrtcVTotal, static_cast<uint8_t>(t.vt));
    // With vt 523, vde and vbs 479 and vrs 489 this comes to 0x2E. Bit 9 of the blank start has no
    // place here and goes into the maximum scan line register.
    WriteCrtc(context, kCrtcOverflow,
              static_cast<uint8_t>(Bit(t.vt, 8, kOverflowVTotal8) |
                                   Bit(t.vde, 8, kOverflowVDisplayEnd8) |
                                   Bit(t.vrs, 8, kOverflowVRetraceStart8) |
                                   Bit(t.vbs, 8, kOverflowVBlankStart8) |
                                   Bit(t.vt, 9, kOverflowVTotal9) |
                                   Bit(t.vde, 9, kOverflowVDisplayEnd9) |
                                   Bit(t.vrs, 9, kOverflowVRetraceStart9)));
    WriteCrtc(context, kCrtcPresetRowScan, 0);
    WriteCrtc(context, kCrtcMaxScanLine,
              static_cast<uint8_t>(Bit(t.vbs, 9, kMaxScanLineVBlank9) |
                                   (t.doubled ? kMaxScanLineDoubled : 0)));
    WriteCrtc(context, kCrtcVRetraceStart, static_cast<uint8_t>(t.vrs));
    // Keeps the upper four bits, the cleared protect bit among them. Four low bits are enough
    // because the end is matched against the low bits of the line counter: 491 is stored as 11.
    UpdateIndexed8(context, kRegCrtcIndex, kCrtcVRetraceEnd,
                   static_cast<uint8_t>(~kVRetraceEndMask),
                   static_cast<uint8_t>(t.vre & kVRetraceEndMask));
    WriteCrtc(context, kCrtcVDisplayEnd, static_cast<uint8_t>(t.vde));
    WriteCrtc(context, kCrtcVBlankStart, static_cast<uint8_t>(t.vbs));
    WriteCrtc(context, kCrtcVBlankEnd, static_cast<uint8_t>(t.vbe));
    WriteCrtc(context, kCrtcModeControl, t.halved ? kModeControlHalvedLines : kModeControlNormal);
    WriteCrtc(context, kCrtcLineCompare, 0);

    const bool interlaced = (mode->TimingFlags & kTimingInterlaced) != 0;
    // An update rather than a plain write, since E0 also holds start address and offset bits that
    // must survive.
    UpdateIndexed8(context, kRegCrtcExtIndex, kCrtcExt0, static_cast<uint8_t>(~kExt0Interlace),
                   interlaced ? kExt0Interlace : 0);
    // Written whole, so the hold bits 4-5 become 0 and no longer stop the timing.
    WriteCrtcExt(context, kCrtcExt1,
                 static_cast<uint8_t>(Bit(t.ht, 8, kExt1HTotal8) |
                                      Bit(t.hbs, 8, kExt1HBlankStart8) |
                                      Bit(t.hrs, 8, kExt1HRetraceStart8) |
                                      Bit(t.hbe, 6, kExt1HBlankEnd6)));
    // Bits 0-1 take vt bits 10-11, bit 2 takes vde bit 10, bits 3-4 take vbs bits 10-11 and bits
    // 5-6 take vrs bits 10-11.
    WriteCrtcExt(context, kCrtcExt2,
                 static_cast<uint8_t>(((t.vt >> 10) & 3) | Bit(t.vde, 10, 1u << 2) |
                                      ((t.vbs >> 10) & 3) << 3 | ((t.vrs >> 10) & 3) << 5));
    WriteCrtcExt(context, kCrtcExt3,
                 static_cast<uint8_t>(kExt3NativeMode | NativeDepthCode(mode->BitsPerPixel)));
    uint8_t fieldOffset = 0;
    if (interlaced) {
        // The mode checks admit zooms of 1, 2 and 4 only; anything else counts as 1 here
        // rather than dividing by it.
        const uint32_t zoom = mode->Zoom == 2 || mode->Zoom == 4 ? mode->Zoom : 1;
        const uint64_t characters = (uint64_t{mode->Width} + mode->HBackPorch +
                                     mode->HFrontPorch) >> 3;
        // About half the characters of displayed width plus porches, divided by the zoom: 1024 +
        // 56 + 8 pixels are 136 characters, which gives 68 at zoom 1 and 34 at zoom 2.
        fieldOffset = static_cast<uint8_t>((characters * 10 + 5) / (zoom * 20));
    }
    // Progressive modes write 0 here, so an offset from an earlier interlaced mode does not
    // linger.
    WriteCrtcExt(context, kCrtcExt5, fieldOffset);
    return context->Status;
}

ChipStatus CrtcLockTimingRegs(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    UpdateIndexed8(context, kRegCrtcIndex, kCrtcVRetraceEnd, 0xFF, kVRetraceEndProtect);
    return context->Status;
}

ChipStatus CrtcUnlockTimingRegs(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    UpdateMiscOutput(context, 0xFF, 0);
    UpdateIndexed8(context, kRegCrtcIndex, kCrtcVRetraceEnd,
                   static_cast<uint8_t>(~kVRetraceEndProtect), 0);
    return context->Status;
}

// Changes the mode, not the hardware. A depth or zoom outside the two switches leaves it as it
// was.
ChipStatus AdjustHTotalForFifo(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint64_t total =
        uint64_t{mode->Width} + mode->HFrontPorch + mode->HSync + mode->HBackPorch;
    // Units are 8 bytes of pixel data, hence total / 8 at one byte per pixel and total / 2 at
    // four.
    uint64_t units = 0;
    switch (mode->BitsPerPixel) {
    case 8: units = total >> 3; break;
    case 15:
    case 16: units = total >> 2; break;
    case 24: units = total * 3 >> 3; break;
    case 32: units = total >> 1; break;
    default: return context->Status;
    }
    uint64_t granule = 0;
    switch (mode->Zoom) {
    case 1: granule = 16; break;
    case 2: granule = 32; break;
    case 4: granule = 64; break;
    default: return context->Status;
    }
    // A total one unit short of the FIFO's granule starves it at the end of each line.
    if (units % granule == granule - 1) {
        mode->HBackPorch += 8;
        // The clock grows by the same share as the line, so the line rate stays about equal. At 8
        // bits and zoom 1, a total of 1144 is 143 units, 15 past a multiple of 16: the porch gains
        // 8 and a clock of 80000 kHz gains 559. The total cannot be 0 here, as at least 15 units
        // are needed to arrive.
        mode->PixelClockKhz += static_cast<uint32_t>(uint64_t{mode->PixelClockKhz} * 8 / total);
    }
    return context->Status;
}

// With an error held, the result is not written, so the caller should initialise it.
ChipStatus IsModeAlreadySet(ChipContext* context, ModeRecord* mode, uint8_t* set) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    *set = 0;
    const ModeRecord& current = context->CurrentMode[0];
    // The stored fields are compared first, and the registers are read only if those agree. The
    // native mode test must precede VDisplayEndRead, which counts an extension bit.
    if ((mode->Flags & (kModeKeepClockSource | kModeForceSet)) != 0 ||
        mode->Width != current.Width || mode->Height != current.Height ||
        mode->VirtualWidth != current.VirtualWidth ||
        mode->VirtualHeight != current.VirtualHeight || mode->Flags != current.Flags ||
        (ReadCrtcExt(context, kCrtcExt3) & kExt3NativeMode) == 0 ||
        (ReadCrtc(context, kCrtcHDisplayEnd) + 1u) * 8 != mode->Width) {
        return context->Status;
    }
    *set = VDisplayEndRead(context) + 1 == mode->Height;
    return context->Status;
}
