// The divider search of the pixel and system PLLs.
#include "chip/core/ChipContext.h"
#include "chip/pll/PllRegs.h"
#include "chip/pll/PllServices.h"
#include "vga/adapters/ChipIds.h"

namespace {

// Below this VCO the loop does not lock; no dividers are searched.
constexpr uint32_t kMinimumVcoKhz = 50000;
// M and N bounds are register values; the arithmetic uses each plus one, so M divides by 2 to 7
// and N multiplies by 8 to 128.
constexpr uint32_t kFirstM = 1;
constexpr uint32_t kLastM = 6;
constexpr uint32_t kFirstN = 7;
constexpr uint32_t kLastN = 127;
// Largest first, because the search takes the first one that fits and so runs the VCO as high as
// the limit allows. The closing 0 divides by one.
constexpr uint32_t kPostDividers[] = {7, 3, 1, 0};

uint32_t LimitOf(const ChipContext* context, uint32_t selector) {
    switch (selector) {
    case kPllSelectSystem: return context->SystemPllLimit;
    case kPllSelectFixed: return kPllFixedLimitKhz;
    default: return context->PixelPllLimit;
    }
}

// The loop filter's range for the VCO; the later chips' filter reaches further.
uint8_t LoopFilterFor(const ChipContext* context, uint32_t vco) {
    struct Bounds {
        uint32_t below0, below1, below2;
    };
    const Bounds bounds = ChipDeviceId(context) == chip_ids::kPvkF
                              ? Bounds{110000, 170000, 240000}
                              : Bounds{100000, 140000, 180000};
    // The bounds are exclusive: a VCO of exactly below0 already gets 1. At 150000 kHz the kPvkF
    // chip gets 1 and the others get 2.
    if (vco < bounds.below0) {
        return 0;
    }
    if (vco < bounds.below1) {
        return 1;
    }
    return vco < bounds.below2 ? 2 : 3;
}

}  // namespace

ChipStatus ComputePllParams(ChipContext* context, uint32_t khz, uint32_t selector, uint8_t* m,
                            uint8_t* n, uint8_t* p, uint8_t* s) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint64_t limit = LimitOf(context, selector);
    // A request above the limit raises the limit to itself, so post divider 0 always fits and the
    // loop below ends on a valid choice.
    if (khz > limit) {
        limit = khz;
    }
    uint32_t post = 0;
    for (uint32_t candidate : kPostDividers) {
        post = candidate;
        // For 65000 kHz under a limit of 220000, the factors 8 and 4 give 520000 and 260000, which
        // are too high; factor 2 gives 130000, so P is 1.
        if (uint64_t{candidate + 1} * khz <= limit) {
            break;
        }
    }
    const uint64_t vco = uint64_t{post + 1} * khz;
    if (vco <= kMinimumVcoKhz) {
        // The dividers would stay whatever the caller's variables held.
        return SetStatus(context, kPllClockTooLow);
    }
    // The search stops at the first pair within 0.5 percent, not at the best one. For 65000 kHz
    // with P = 1 and a reference of 27000, the tolerance is 325, and M = 4, N = 23 ends it at
    // 64800.
    const uint64_t tolerance = uint64_t{khz} * 5 / 1000;
    uint64_t best = UINT64_MAX;
    for (uint32_t mm = kFirstM; mm <= kLastM && best > tolerance; ++mm) {
        for (uint32_t nn = kFirstN; nn <= kLastN && best > tolerance; ++nn) {
            const uint64_t found =
                uint64_t{nn + 1} * context->PllReference / (uint64_t{mm + 1} * (post + 1));
            const uint64_t off = found > khz ? found - khz : khz - found;
            // The first pair tried always beats the starting value, so the outputs are set once
            // the search begins.
            if (off < best) {
                best = off;
                *m = static_cast<uint8_t>(mm);
                *n = static_cast<uint8_t>(nn);
                *p = static_cast<uint8_t>(post);
            }
        }
    }
    *s = LoopFilterFor(context, static_cast<uint32_t>(vco));
    return context->Status;
}
