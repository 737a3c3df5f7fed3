// The arithmetic of the video PLL: a 54 MHz reference, VCO (N + 2) x 54 MHz / (M + 1), a post
// divider P of 2, 4, 8 or 16 (-1: bypassed).
#pragma once

#include <cstdint>

namespace video_pll {

constexpr uint64_t kReferenceHz = 54000000;

// True when a and b differ by at most `limit` parts per million of the larger.
bool IsWithinPpm(uint32_t a, uint32_t b, uint32_t limit);
// f x 1, 2, 4, 8, 16 for P = -1, 0, 1, 2, 3; 0 for any other P.
uint64_t PostDividedFrequency(int32_t p, uint64_t f);
uint64_t ComputeVcoFrequency(uint32_t m, uint32_t n);
// Hz of a PLL programmed with these register bytes, rounded to nearest.
uint64_t PllFrequency(uint32_t m, uint32_t n);
// The same after the post divider of the P byte (bit 6 bypasses it).
uint64_t PllOutputFrequency(uint32_t m, uint32_t n, uint32_t p);

}  // namespace video_pll
