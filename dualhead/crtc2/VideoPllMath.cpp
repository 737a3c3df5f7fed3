/*
 * Converts between PLL settings and frequencies in integer arithmetic; ComputeVcoFrequency
 * truncates, while PllFrequency masks its arguments to register width and rounds to nearest.
 */
#include "dualhead/crtc2/VideoPllMath.h"

namespace video_pll {

bool IsWithinPpm(uint32_t a, uint32_t b, uint32_t limit) {
    if (a == b) {
        return true;
    }
    // Both divisions truncate, so a limit of 50 admits any difference under 51 of these
    // millionths.
    const uint32_t difference = a > b ? a - b : b - a;
    const uint32_t millionth = (a > b ? a : b) / 1000000;
    // Below 1 MHz a millionth is 0: only equal values are within.
    return millionth != 0 && difference / millionth <= limit;
}

uint64_t PostDividedFrequency(int32_t p, uint64_t f) {
    if (p < -1 || p > 3) {
        return 0;
    }
    return p == -1 ? f : f << (p + 1);
}

uint64_t ComputeVcoFrequency(uint32_t m, uint32_t n) {
    return (uint64_t{n} + 2) * kReferenceHz / (uint64_t{m} + 1);
}

uint64_t PllFrequency(uint32_t m, uint32_t n) {
    const uint64_t divider = (m & 31u) + 1;
    return (((n & 127u) + 2) * kReferenceHz + divider / 2) / divider;
}

uint64_t PllOutputFrequency(uint32_t m, uint32_t n, uint32_t p) {
    const uint64_t f = PllFrequency(m, n);
    // Bits 3-5, the S code, do not enter the result.
    return (p & 0x40u) != 0 ? f : f >> ((p & 3u) + 1);
}

}  // namespace video_pll
