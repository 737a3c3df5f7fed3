// The three static mode tables that complete the timings an EDID block names only by a code:
// established-timing bits, standard-timing codes and version 2 timing codes.
#pragma once

#include <cstdint>

struct ModeRecord;

// One row: the size, word 6, and words 7 to 18 of a ModeRecord (borders 0).
struct ModeTiming {
    uint32_t Width;
    uint32_t Height;
    uint32_t Zoom;
    uint32_t RefreshHz;
    uint32_t HorizontalKhz;  // rounded to the nearest kHz
    uint32_t PixelClockKhz;
    uint32_t HFrontPorch;
    uint32_t HSync;
    uint32_t HBackPorch;
    uint32_t VFrontPorch;
    uint32_t VSync;
    uint32_t VBackPorch;
    uint32_t TimingFlags;
};

struct DmtMode {
    ModeTiming Timing;
    uint8_t Code[2];  // its EDID standard-timing code
};

constexpr uint32_t kModeTableEnd = 0xFFFFFFFF;  // word 0 of the row that ends a table

constexpr uint32_t kDmtModeRows = 31;
constexpr uint32_t kEstablishedModeRows = 24;
constexpr uint32_t kTimingCodeModeRows = 43;

// Each table with its end row (the established table has none).
extern const DmtMode kDmtModeTable[kDmtModeRows + 1];
extern const ModeTiming kEstablishedModeTable[kEstablishedModeRows];
extern const ModeTiming kTimingCodeModeTable[kTimingCodeModeRows + 1];

// Words 7 to 18 of the mode from the row; the rest as the caller set it.
void CopyModeTiming(const ModeTiming& row, ModeRecord* mode);
