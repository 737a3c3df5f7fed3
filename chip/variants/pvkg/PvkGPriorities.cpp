// The memory-request priorities of the two CRTCs: a two-line system solved in integer
// arithmetic from each head's depth factor and pixel period and the memory clock's period.
#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/variants/pvkg/PvkGOps.h"

using namespace pvkg;

namespace {

// Divided by a clock in kHz this gives a period in nanoseconds.
constexpr int64_t kMicro = 1000000;
// What a pair gets when the system has no solution (a head without a depth factor, a clock
// that leaves no pixel period, or two heads that together take every memory cycle).
constexpr uint32_t kNoSolution1 = 0x37;
// Same value as the code of k2 = 7, just as 0x37 is the code of k1 = 7.
constexpr uint32_t kNoSolution2 = 0x47;

// A depth not listed gives 0, which makes this head's coefficient 0 and the system unsolvable if
// the head is on.
int64_t Head1Factor(uint32_t depth) {
    switch (depth) {
    case 8: return 48;
    case 15: return 24;
    case 16: return 26;
    case 24: return 16;
    case 32: return 12;
    default: return 0;
    }
}

int64_t Head2Factor(uint32_t depth) {
    if (depth == 32) {
        return 4;
    }
    return depth == 15 || depth == 16 || IsPackedFormat(depth) ? 8 : 0;
}

// Whole nanoseconds, rounded down: 108000 kHz gives 9. A clock of 0 gives 1 and avoids the
// division; a clock above 1000000 kHz gives 0, which ends in no solution.
int64_t PixelPeriod(uint32_t clock) { return clock == 0 ? 1 : kMicro / clock; }

bool IsOn(const ModeRecord* mode) { return (mode->Flags & kPvkGHeadOff) == 0; }

// Packs k1 into the low digit and a companion value into the high one: 0 gives 0x30, 2 gives 0x22
// and 5 gives 0x35. The caller has already raised a negative k1 to 0.
uint32_t Priority1(int64_t k1, uint32_t* possible) {
    if (k1 > 7) {
        *possible = 0;
        return 0x37;
    }
    const uint32_t high = k1 >= 1 && k1 <= 3 ? 2 : 3;
    return high * 16 + static_cast<uint32_t>(k1 & 7);
}

// Works like Priority1 with other steps: 0 gives 0x30, 3 gives 0x23 and 4 gives 0x44. Out-of-range
// values clear the flag, so the caller must set it to 1 beforehand.
uint32_t Priority2(int64_t k2, uint32_t* possible) {
    if (k2 < 0 || k2 > 7) {
        *possible = 0;
        return 0x47;
    }
    const uint32_t high = k2 == 0 ? 3 : k2 <= 3 ? 2 : 4;
    return high * 16 + static_cast<uint32_t>(k2 & 7);
}

}  // namespace

// Solves a1*k1 - 27*m*k2 = b1 and a2*k2 - 9*m*k1 = b2, where an off head drops out with its
// unknown at 0. An unsolvable pair is no error: the status stays as it was and the result shows in
// possible.
ChipStatus PvkGComputeMemoryPriorities(ChipContext* context, const ModeRecord* head1,
                                       const ModeRecord* head2, uint32_t* priority1,
                                       uint32_t* priority2, uint32_t* possible) {
    if (Failed(context)) {
        return context->Status;
    }
    const bool on1 = IsOn(head1);
    const bool on2 = IsOn(head2);
    const int64_t f1 = Head1Factor(head1->BitsPerPixel);
    const int64_t f2 = Head2Factor(head2->BitsPerPixel);
    const int64_t p1 = PixelPeriod(head1->PixelClockKhz);
    const int64_t p2 = PixelPeriod(head2->PixelClockKhz);

    const bool typed = MemoryTypeBits(context) != 0;
    const int64_t s = context->SystemClock.Words[0];
    const int64_t ratio = (context->SystemClock.Words[3] >> 16) & 0xFF;  // clock 1's code
    const int64_t sEffective = typed ? s : s / 2;
    const int64_t divisor = (ratio >> 4) * sEffective;
    // With ratio 0x32 and a clock word of 300000, m is 2 * 1000000 / (3 * 300000) = 2 for a typed
    // memory and 4 otherwise, because the clock word is halved. A zero divisor makes m 1.
    const int64_t m = (ratio >> 4) * s != 0 && divisor != 0 ? (ratio & 15) * kMicro / divisor : 1;

    const int64_t a1 = -8 * p1 * f1;
    const int64_t a2 = -8 * p2 * f2;
    const int64_t b1 = (3 - 42 * f1) * p1 + (typed ? 213 : 225) * m;
    const int64_t bm = (typed ? 71 : 75) * m;
    const int64_t b2 = (1 - 42 * f2) * p2 + bm;

    const auto noSolution = [&] {
        *priority1 = kNoSolution1;
        *priority2 = kNoSolution2;
        *possible = 0;
        return context->Status;
    };
    int64_t k1x = 0;
    int64_t k2x = 0;
    if (on1 && on2) {
        if (a1 == 0 || a2 == 0) {
            return noSolution();
        }
        // From here values carry two decimals as hundredths, so each product of two is divided by
        // 100 again. Substituting the second equation into the first leaves 100 - z as the
        // divisor, which is why z = 100 has to be ruled out.
        const int64_t u = -2700 * m / a1;
        const int64_t x = 100 * b2 / a2;
        const int64_t w = -900 * m / a2;
        const int64_t y = x * u / 100;
        const int64_t z = w * u / 100;
        if (z == 100) {
            return noSolution();
        }
        k1x = (100 * b1 / a1 - y) * 100 / (100 - z);
        k2x = x - k1x * w / 100;
    } else if (on1) {
        if (a1 == 0) {
            return noSolution();
        }
        // One head at 16 bits and 108000 kHz with typed memory and m = 2: a1 = -1872, b1 = -9375,
        // k1x = 500, so k1 = 5 and the code is 0x35.
        k1x = 100 * b1 / a1;
    } else if (on2) {
        if (a2 == 0) {
            return noSolution();
        }
        k2x = 100 * b2 / a2;
    }
    int64_t k1 = k1x / 100;
    int64_t k2 = k2x / 100;
    // A negative k1 can't be coded, so its amount is moved to k2: -2 and 3 become 0 and 5.
    if (k1 < 0) {
        k2 -= k1;
        k1 = 0;
    }
    // While k2 is in use k1 is held to at most 1, so 4 and 2 become 1 and 2 and yield 0x21 and
    // 0x22.
    if (k2 != 0 && k1 >= 2) {
        k1 = 1;
    }
    *possible = 1;
    *priority1 = Priority1(k1, possible);
    *priority2 = Priority2(k2, possible);
    return context->Status;
}
