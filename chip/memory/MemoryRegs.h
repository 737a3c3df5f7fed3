// The memory option dword 0x1E44 (kRegMemoryOption of ApertureRegs.h) as the memory routines
// use it, and the test words and patterns they write through the frame-buffer aperture.
#pragma once

#include <cstdint>

// The read delay: one 4-bit value written twice, into bits 0-3 and 5-8.
constexpr uint32_t kReadDelayMask = 0x1EF;
constexpr uint32_t kReadDelayLowShift = 0;
constexpr uint32_t kReadDelayHighShift = 5;
constexpr uint32_t kReadDelayField = 0x0F;
constexpr uint32_t kReadDelayCount = 16;

constexpr uint32_t ReadDelayBits(uint32_t delay) {
    return (delay & kReadDelayField) << kReadDelayHighShift |
           (delay & kReadDelayField) << kReadDelayLowShift;
}

// Sizing: a pair of complementary words 256 bytes apart at every 2 MB step.
constexpr uint32_t kSizingStep = 0x200000;
constexpr uint32_t kSizingNeighbour = 256;
constexpr uint32_t kSizingWord = 0x55AA55AA;
constexpr uint32_t kSizingNeighbourWord = 0xAA55AA55;

// Calibration: the pattern fills the top 768 KB of every 4 MB of memory.
constexpr uint32_t kPatternSeed = 0x2CB0453F;
constexpr uint32_t kCalibrationChunk = 0x400000;
constexpr uint32_t kCalibrationTail = 0xC0000;
constexpr uint32_t kCalibrationChunkShift = 22;
