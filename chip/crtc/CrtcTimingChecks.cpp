// What the CRTC's timing is: double scan of a mode, and whether a timing runs at all.
#include <cstdlib>

#include "chip/core/ChipContext.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/crtc/CrtcServices.h"
#include "chip/platform/RegAccess.h"

namespace {

// Rates this close to the mode's refresh count as the same.
constexpr int64_t kRefreshTolerance = 10;

}  // namespace

// Takes the refresh rate the clock would give with the height counted twice. At 25175 kHz, a line
// total of 800 and 45 lines of porches and sync, 240 lines give 59 Hz, close enough to 60 to
// double; 480 lines give 31 Hz and do not.
ChipStatus CheckDoubleScan(ChipContext* context, ModeRecord* mode, uint8_t* doubled) {
    *doubled = 0;
    // An interlaced mode reports 0 but keeps whatever double-scan flag it had.
    if ((mode->TimingFlags & kTimingInterlaced) != 0) {
        return context->Status;
    }
    const uint64_t hTotal =
        uint64_t{mode->Width} + mode->HFrontPorch + mode->HSync + mode->HBackPorch;
    const uint64_t vTotalDoubled =
        2 * uint64_t{mode->Height} + mode->VFrontPorch + mode->VSync + mode->VBackPorch;
    // A mode with a zero total skips the division, and its flag is cleared below.
    if (hTotal != 0 && vTotalDoubled != 0) {
        const int64_t rate =
            static_cast<int64_t>(uint64_t{mode->PixelClockKhz} * 1000 / hTotal / vTotalDoubled);
        *doubled = std::llabs(rate - static_cast<int64_t>(mode->RefreshHz)) < kRefreshTolerance;
    }
    mode->TimingFlags = *doubled != 0 ? mode->TimingFlags | kTimingDoubleScan
                                      : mode->TimingFlags & ~kTimingDoubleScan;
    return context->Status;
}

// Compares raw register values, so the total's offset of 5 stays in: 640 x 480 runs because 95 >
// 79 and 523 > 479. Registers that are all zero count as not running, since both tests are strict.
ChipStatus IsTimingRunning(ChipContext* context, uint8_t* running) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    *running = 0;
    const uint8_t ext1 = ReadCrtcExt(context, kCrtcExt1);
    if ((ext1 & kExt1TimingHeld) != 0) {
        return context->Status;
    }
    const uint8_t ext3 = ReadCrtcExt(context, kCrtcExt3);
    const bool native = (ext3 & kExt3NativeMode) != 0;
    uint32_t hTotal = ReadCrtc(context, kCrtcHTotal);
    // The extension bits count only in native mode; in VGA mode they are ignored and the plain VGA
    // values decide.
    if (native && (ext1 & kExt1HTotal8) != 0) {
        hTotal += 256;
    }
    if (hTotal <= ReadCrtc(context, kCrtcHDisplayEnd)) {
        return context->Status;
    }
    const uint8_t overflow = ReadCrtc(context, kCrtcOverflow);
    uint32_t vTotal = ReadCrtc(context, kCrtcVTotal);
    vTotal += (overflow & kOverflowVTotal8) != 0 ? 256 : 0;
    vTotal += (overflow & kOverflowVTotal9) != 0 ? 512 : 0;
    uint32_t vEnd = ReadCrtc(context, kCrtcVDisplayEnd);
    vEnd += (overflow & kOverflowVDisplayEnd8) != 0 ? 256 : 0;
    vEnd += (overflow & kOverflowVDisplayEnd9) != 0 ? 512 : 0;
    if (native) {
        const uint8_t ext2 = ReadCrtcExt(context, kCrtcExt2);
        vTotal += (ext2 & kExt2VTotal10) != 0 ? 1024 : 0;
        vTotal += (ext2 & kExt2VTotal11) != 0 ? 2048 : 0;
        vEnd += (ext2 & kExt2VDisplayEnd10) != 0 ? 1024 : 0;
    }
    *running = vTotal > vEnd;
    return context->Status;
}
