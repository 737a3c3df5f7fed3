// The external encoder's PLL: 27000 kHz x (N + 1) / ((M + 1) x (P + 1)).
#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/tv/TvServices.h"

namespace {

constexpr uint32_t kReferenceKhz = 27000;
constexpr uint64_t kVcoLimit = 220000000;
constexpr uint32_t kLastM = 13;
constexpr uint32_t kLastN = 126;

// The argument is the rate ahead of the post divider, and a threshold belongs to the range above
// it: 139999 gives 1, 140000 gives 2.
uint8_t RangeOf(uint32_t vcoKhz) {
    return vcoKhz >= 180000 ? 3 : vcoKhz >= 140000 ? 2 : vcoKhz >= 100000 ? 1 : 0;
}

}  // namespace

ChipStatus TvEncoderPllSearch(ChipContext* context, uint32_t khz, uint8_t* m, uint8_t* n,
                              uint8_t* p, uint8_t* range) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // The post divider starts at 3 and halves while the product would be out of reach; it
    // stops at 0, where nothing is searched.
    uint32_t post = 7;
    // 7 is only a seed: the first pass makes it 3, the next 1, then 0. The product is formed in 64
    // bits so that it cannot wrap.
    do {
        post = (post - 1) / 2;
    } while (post != 0 && uint64_t{post + 1} * khz > kVcoLimit);
    bool found = false;
    uint32_t best = UINT32_MAX;
    uint32_t bestM = 0, bestN = 0, bestP = 0;
    for (; post != 0; post = (post - 1) / 2) {
        for (uint32_t mm = 1; mm <= kLastM; ++mm) {
            for (uint32_t nn = 1; nn <= kLastN; ++nn) {
                const uint32_t candidate = kReferenceKhz * (nn + 1) / ((post + 1) * (mm + 1));
                const uint32_t error = candidate > khz ? candidate - khz : khz - candidate;
                // The strict comparison keeps the first of equal errors, so the larger post
                // divider wins, then the smaller M. For 27000 that is M 1, N 7, P 3: 27000 x 8 /
                // (4 x 2), with range 1 from 108000.
                if (!found || error < best) {
                    found = true;
                    best = error;
                    bestM = mm;
                    bestN = nn;
                    bestP = post;
                }
            }
        }
    }
    // The four outputs stay untouched on this path.
    if (!found) {
        return SetStatus(context, kTvPllOutOfReach);
    }
    *m = static_cast<uint8_t>(bestM);
    *n = static_cast<uint8_t>(bestN);
    *p = static_cast<uint8_t>(bestP);
    *range = RangeOf(kReferenceKhz * (bestN + 1) / (bestM + 1));
    return context->Status;
}
