// The rows are the VESA DMT timings of their modes with the DMT's borders folded into the
// porches and the DMT's sync polarities; the refresh is the mode's nominal rate.
#include "chip/edid/EdidModeTables.h"

#include "chip/core/ModeRecord.h"

namespace {

constexpr uint32_t kN = 0;                                        // both syncs negative
constexpr uint32_t kP = kTimingPositiveHSync | kTimingPositiveVSync;
constexpr uint32_t kV = kTimingPositiveVSync;                     // vertical positive only
constexpr uint32_t kH = kTimingPositiveHSync;                     // horizontal positive only
constexpr uint32_t kI = kTimingInterlaced | kP;

// The EDID 1.x standard-timing code of a DMT row: width / 8 - 31, then the aspect (binary 10,
// 5:4, for 1280 x 1024; 01, 4:3, for every other row) above refresh - 60.
constexpr DmtMode Dmt(const ModeTiming& timing) {
    const uint8_t aspect = timing.Width == 1280 && timing.Height == 1024 ? 0x80 : 0x40;
    return {timing,
            {static_cast<uint8_t>(timing.Width / 8 - 31),
             static_cast<uint8_t>(aspect | (timing.RefreshHz - 60))}};
}

// The DMT modes from 1152 x 864 on, shared by the standard-timing and timing-code tables. The
// three 1152 x 864 rows differ in word 6, and the third runs a faster clock with a longer
// front porch.
#define DIVEDU_DMT_UPPER_ROWS(ROW)                                                         \
    ROW({1152, 864, 1, 75, 68, 108000, 64, 128, 256, 1, 3, 32, kP})     /* DMT 0x15 */     \
    ROW({1152, 864, 2, 75, 68, 108000, 64, 128, 256, 1, 3, 32, kP})                        \
    ROW({1152, 864, 4, 75, 68, 110150, 128, 128, 256, 1, 3, 32, kP})                       \
    ROW({1280, 960, 1, 60, 60, 108000, 96, 112, 312, 1, 3, 36, kP})     /* DMT 0x20 */     \
    ROW({1280, 960, 1, 85, 86, 148500, 64, 160, 224, 1, 3, 47, kP})     /* DMT 0x21 */     \
    ROW({1280, 1024, 1, 60, 64, 108000, 48, 112, 248, 1, 3, 38, kP})    /* DMT 0x23 */     \
    ROW({1280, 1024, 1, 75, 80, 135000, 16, 144, 248, 1, 3, 38, kP})    /* DMT 0x24 */     \
    ROW({1280, 1024, 1, 85, 91, 157500, 64, 160, 224, 1, 3, 44, kP})    /* DMT 0x25 */     \
    ROW({1600, 1200, 1, 60, 75, 162000, 64, 192, 304, 1, 3, 46, kP})    /* DMT 0x33 */     \
    ROW({1600, 1200, 1, 65, 81, 175500, 64, 192, 304, 1, 3, 46, kP})    /* DMT 0x34 */     \
    ROW({1600, 1200, 1, 70, 88, 189000, 64, 192, 304, 1, 3, 46, kP})    /* DMT 0x35 */     \
    ROW({1600, 1200, 1, 75, 94, 202500, 64, 192, 304, 1, 3, 46, kP})    /* DMT 0x36 */     \
    ROW({1600, 1200, 1, 85, 106, 229500, 64, 192, 304, 1, 3, 46, kP})   /* DMT 0x37 */     \
    ROW({1792, 1344, 1, 60, 84, 204750, 128, 200, 328, 1, 3, 46, kV})   /* DMT 0x3E */     \
    ROW({1792, 1344, 1, 75, 106, 261000, 96, 216, 352, 1, 3, 69, kV})   /* DMT 0x3F */     \
    ROW({1856, 1392, 1, 60, 86, 218250, 96, 224, 352, 1, 3, 43, kV})    /* DMT 0x41 */     \
    ROW({1856, 1392, 1, 75, 113, 288000, 128, 224, 352, 1, 3, 104, kV}) /* DMT 0x42 */     \
    ROW({1920, 1440, 1, 60, 90, 234000, 128, 208, 344, 1, 3, 56, kV})   /* DMT 0x49 */     \
    ROW({1920, 1440, 1, 75, 113, 297000, 144, 224, 352, 1, 3, 56, kV})  /* DMT 0x4A */

#define DIVEDU_DMT_ROW(...) Dmt(ModeTiming __VA_ARGS__),
#define DIVEDU_TIMING_ROW(...) ModeTiming __VA_ARGS__,

// Rows that the tables share below 1152 x 864.
constexpr ModeTiming k640x480At60 = {640, 480, 1, 60, 31, 25175, 16, 96, 48, 10, 2, 33, kN};
constexpr ModeTiming k640x480At72 = {640, 480, 1, 72, 38, 31500, 24, 40, 128, 9, 3, 28, kN};
constexpr ModeTiming k640x480At75 = {640, 480, 1, 75, 38, 31500, 16, 64, 120, 1, 3, 16, kN};
constexpr ModeTiming k640x480At85 = {640, 480, 1, 85, 43, 36000, 56, 56, 80, 1, 3, 25, kN};
constexpr ModeTiming k800x600At56 = {800, 600, 1, 56, 35, 36000, 24, 72, 128, 1, 2, 22, kP};
constexpr ModeTiming k800x600At60 = {800, 600, 1, 60, 38, 40000, 40, 128, 88, 1, 4, 23, kP};
constexpr ModeTiming k800x600At72 = {800, 600, 1, 72, 48, 50000, 56, 120, 64, 37, 6, 23, kP};
constexpr ModeTiming k800x600At75 = {800, 600, 1, 75, 47, 49500, 16, 80, 160, 1, 3, 21, kP};
constexpr ModeTiming k800x600At85 = {800, 600, 1, 85, 54, 56250, 32, 64, 152, 1, 3, 27, kP};
constexpr ModeTiming k1024x768Interlaced = {1024, 768, 1, 43, 36, 44900, 8, 176, 56, 0, 4, 20, kI};
constexpr ModeTiming k1024x768At60 = {1024, 768, 1, 60, 48, 65000, 24, 136, 160, 3, 6, 29, kN};
constexpr ModeTiming k1024x768At70 = {1024, 768, 1, 70, 56, 75000, 24, 136, 144, 3, 6, 29, kN};
constexpr ModeTiming k1024x768At75 = {1024, 768, 1, 75, 60, 78750, 16, 96, 176, 1, 3, 28, kP};
constexpr ModeTiming k1024x768At85 = {1024, 768, 1, 85, 69, 94500, 48, 96, 208, 1, 3, 36, kP};
constexpr ModeTiming k1280x1024At75 = {1280, 1024, 1, 75, 80, 135000, 16, 144, 248, 1, 3, 38, kP};
constexpr ModeTiming kNoMode = {};
constexpr ModeTiming kEndRow = {kModeTableEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

const DmtMode kDmtModeTable[kDmtModeRows + 1] = {
    Dmt(k640x480At60),  Dmt(k640x480At72),  Dmt(k640x480At75),  Dmt(k640x480At85),
    Dmt(k800x600At60),  Dmt(k800x600At72),  Dmt(k800x600At75),  Dmt(k800x600At85),
    Dmt(k1024x768At60), Dmt(k1024x768At70), Dmt(k1024x768At75), Dmt(k1024x768At85),
    DIVEDU_DMT_UPPER_ROWS(DIVEDU_DMT_ROW)
    {kEndRow, {0, 0}},
};

// Row k for established-timing bit k (byte 35 bit 0 first). The bits of modes that no
// DMT timing describes (640 x 480 at 67, 720 x 400, 832 x 624, 1152 x 870, the reserved
// bits) are zero rows, which no real size matches.
const ModeTiming kEstablishedModeTable[kEstablishedModeRows] = {
    k800x600At60,   k800x600At56,   k640x480At75,   k640x480At72,
    kNoMode,        k640x480At60,   kNoMode,        kNoMode,
    k1280x1024At75, k1024x768At75,  k1024x768At70,  k1024x768At60,
    k1024x768Interlaced, kNoMode,   k800x600At75,   k800x600At72,
    kNoMode, kNoMode, kNoMode, kNoMode, kNoMode, kNoMode, kNoMode, kNoMode,
};

// Low-resolution modes of the layer's own, then DMT modes, matched by size and refresh.
const ModeTiming kTimingCodeModeTable[kTimingCodeModeRows + 1] = {
    {320, 200, 1, 75, 32, 12918, 8, 32, 48, 3, 3, 16, kN},
    {320, 200, 1, 85, 36, 14640, 8, 32, 48, 3, 3, 16, kN},
    {320, 240, 1, 85, 43, 17485, 8, 32, 48, 3, 3, 16, kN},
    {320, 240, 1, 75, 38, 15750, 8, 32, 60, 1, 3, 16, kN},
    {320, 400, 1, 85, 38, 15360, 8, 32, 48, 6, 6, 32, kN},
    {400, 300, 1, 75, 47, 25000, 16, 40, 80, 3, 3, 16, kN},
    {512, 384, 1, 85, 34, 22000, 16, 64, 48, 1, 3, 16, kN},
    {640, 350, 1, 85, 38, 31500, 32, 64, 96, 32, 3, 60, kH},  // DMT 0x01
    {640, 400, 1, 85, 38, 31500, 32, 64, 96, 1, 3, 41, kV},   // DMT 0x02
    k640x480At60, k640x480At72, k640x480At75, k640x480At85,
    {720, 400, 1, 85, 38, 35500, 36, 72, 108, 1, 3, 42, kV},  // DMT 0x03
    k800x600At56, k800x600At60, k800x600At72, k800x600At75, k800x600At85,
    k1024x768Interlaced,
    k1024x768At60, k1024x768At70, k1024x768At75, k1024x768At85,
    DIVEDU_DMT_UPPER_ROWS(DIVEDU_TIMING_ROW)
    kEndRow,
};

#undef DIVEDU_DMT_ROW
#undef DIVEDU_TIMING_ROW
#undef DIVEDU_DMT_UPPER_ROWS

static_assert(sizeof kEstablishedModeTable / sizeof kEstablishedModeTable[0] == 24, "24 bits");

void CopyModeTiming(const ModeTiming& row, ModeRecord* mode) {
    mode->RefreshHz = row.RefreshHz;
    mode->HorizontalRate = row.HorizontalKhz;
    mode->PixelClockKhz = row.PixelClockKhz;
    mode->HFrontPorch = row.HFrontPorch;
    mode->HSync = row.HSync;
    mode->HBackPorch = row.HBackPorch;
    mode->HBorder = 0;
    mode->VFrontPorch = row.VFrontPorch;
    mode->VSync = row.VSync;
    mode->VBackPorch = row.VBackPorch;
    mode->VBorder = 0;
    mode->TimingFlags = row.TimingFlags;
}
