// A display mode as the layer, its mode tables and the dual-head side share it: 32 words in a
// fixed order (the order is the format, so every field keeps its place).
#pragma once

#include <cstddef>
#include <cstdint>

struct ModeRecord {
    uint32_t Width;            // 0: displayed pixels
    uint32_t Height;           // 1: displayed lines
    uint32_t VirtualWidth;     // 2
    uint32_t VirtualHeight;    // 3
    uint32_t BitsPerPixel;     // 4: 8, 15, 16, 24, 32; a format code on the second CRTC
    uint32_t Flags;            // 5: kMode... bits below
    uint32_t Zoom;             // 6: 1, 2 or 4
    uint32_t RefreshHz;        // 7
    uint32_t HorizontalRate;   // 8: kHz in the mode tables
    uint32_t PixelClockKhz;    // 9
    uint32_t HFrontPorch;      // 10
    uint32_t HSync;            // 11
    uint32_t HBackPorch;       // 12
    uint32_t HBorder;          // 13: on each side
    uint32_t VFrontPorch;      // 14
    uint32_t VSync;            // 15
    uint32_t VBackPorch;       // 16
    uint32_t VBorder;          // 17
    uint32_t TimingFlags;      // 18: kTiming... bits below
    uint32_t TvAdjust[4];      // 19-22
    uint32_t Pitch;            // 23: pixels
    uint32_t EffectiveStart;   // 24
    uint32_t StartOffset;      // 25
    uint32_t SecondStart;      // 26
    uint32_t Alignment;        // 27
    uint32_t AlignmentSet;     // 28
    uint32_t DisplayStartX;    // 29
    uint32_t DisplayStartY;    // 30
    uint32_t ChipFlags;        // 31
};
static_assert(sizeof(ModeRecord) == 128, "a mode record is 32 words");
static_assert(offsetof(ModeRecord, TimingFlags) == 18 * 4, "word 18 holds the timing flags");
static_assert(offsetof(ModeRecord, Pitch) == 23 * 4, "word 23 holds the pitch");

// Flags (word 5).
constexpr uint32_t kModeDoubleOffset = 1u << 16;
// Bits 17-18: how the external RAMDAC packs pixels (0 none, 1 and 2 its two wide paths).
constexpr uint32_t kModePackingShift = 17;
constexpr uint32_t kModePackingMask = 3u << kModePackingShift;
constexpr uint32_t kModeKeepClockSource = 1u << 19;
constexpr uint32_t kModeForceSet = 1u << 20;
constexpr uint32_t kModeTvTable = 1u << 23;
constexpr uint32_t kModeTv = 1u << 25;

// Timing flags (word 18).
constexpr uint32_t kTimingInterlaced = 1u << 0;
constexpr uint32_t kTimingPositiveHSync = 1u << 2;
constexpr uint32_t kTimingPositiveVSync = 1u << 3;
constexpr uint32_t kTimingDoubleScan = 1u << 8;

// The built-in mode of 640 x 480 at 8 bits and 60 Hz (25175 kHz, 16/96/48, 10/2/33) that the
// chips start up in and that the monitor load test drives: a head that can show anything shows
// this.
inline ModeRecord BuiltInStartUpMode() {
    ModeRecord mode{};
    mode.Width = mode.VirtualWidth = 640;
    mode.Height = mode.VirtualHeight = 480;
    mode.BitsPerPixel = 8;
    mode.Flags = 0x1200000;
    mode.Zoom = 1;
    mode.RefreshHz = 60;
    mode.HorizontalRate = 31;
    mode.PixelClockKhz = 25175;
    mode.HFrontPorch = 16;
    mode.HSync = 96;
    mode.HBackPorch = 48;
    mode.VFrontPorch = 10;
    mode.VSync = 2;
    mode.VBackPorch = 33;
    return mode;
}
