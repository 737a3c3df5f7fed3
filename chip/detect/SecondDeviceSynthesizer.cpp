// The synthesizer behind a port-type second output device: its word shifted out through the
// port byte, and the search for its settings.
#include <initializer_list>

#include "chip/core/ChipContext.h"
#include "chip/detect/DeviceServices.h"

namespace {

constexpr uint8_t kData = 1u << 2;
constexpr uint8_t kLatch = 1u << 3;
constexpr uint8_t kClock = 1u << 7;
constexpr uint32_t kWordBits = 24;

constexpr uint32_t kReferenceKhz = 14318;
constexpr uint32_t kLowestVcoKhz = 125000;
constexpr uint32_t kFirstM = 3;
constexpr uint32_t kLastM = 36;
constexpr uint32_t kFirstN = 3;
constexpr uint32_t kLastN = 127;
constexpr uint32_t kMultiplierHigh = 8;
constexpr uint32_t kFixedBits = 0x2E2;
constexpr uint32_t kControlShift = 14;
constexpr uint32_t kMShift = 7;
constexpr uint32_t kDoublingShift = 3;

}  // namespace

// The word goes out lowest bit first, three port writes per bit: data with the clock low, the same
// with the clock high, then the clock low again.
ChipStatus SecondDeviceShiftOut(ChipContext* context, uint32_t word) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t port = 0;
    SecondDeviceReadByte(context, &port);
    // Latch and clock are lowered before the first bit, since an earlier call ends with both high.
    // The other five bits of the port keep the value just read.
    port &= static_cast<uint8_t>(~(kData | kLatch | kClock));
    SecondDeviceWriteByte(context, port);
    for (uint32_t i = 0; i < kWordBits; ++i) {
        port = static_cast<uint8_t>((port & ~kData) | (((word >> i) & 1) != 0 ? kData : 0));
        SecondDeviceWriteByte(context, port);
        SecondDeviceWriteByte(context, static_cast<uint8_t>(port | kClock));
        SecondDeviceWriteByte(context, port);
    }
    // Latch and clock rise together after bit 23, with data low, and stay high on return.
    port = static_cast<uint8_t>((port & ~kData) | kLatch | kClock);
    return SecondDeviceWriteByte(context, port);
}

ChipStatus SecondDevicePllSearch(ChipContext* context, uint32_t khz) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // Doubling 0 never reaches the VCO's range.
    if (khz == 0) {
        return SetStatus(context, kSecondDeviceNoFrequency);
    }
    uint32_t doublings = 0;
    // The number of doublings goes into the control field: 65000 becomes 130000 with one doubling,
    // and exactly 125000 is doubled too.
    while (khz <= kLowestVcoKhz) {
        khz *= 2;
        ++doublings;
    }
    bool found = false;
    uint32_t best = 0, bestM = 0, bestN = 0, bestR = 1;
    for (uint32_t r : {1u, kMultiplierHigh}) {
        for (uint32_t m = kFirstM; m <= kLastM; ++m) {
            // The quotient is rounded down: 130000 with m 3 and r 1 gives n 27, a candidate of
            // 128862 and an error of 1138.
            const uint32_t n = (khz * m / (r * kReferenceKhz)) & 0xFF;
            if (n < kFirstN || n > kLastN) {
                continue;
            }
            const uint32_t candidate = n * r * kReferenceKhz / m;
            const uint32_t error = candidate > khz ? candidate - khz : khz - candidate;
            // The strict comparison keeps the earlier setting on a tie, so multiplier 1 wins over
            // 8.
            if (!found || error < best) {
                found = true;
                best = error;
                bestM = m;
                bestN = n;
                bestR = r;
            }
        }
    }
    // n fills bits 0 to 6, m starts at bit 7 and control at bit 14, so an n above 127 would run
    // into m.
    const uint32_t control =
        (bestR == kMultiplierHigh ? 1u : 0u) | doublings << kDoublingShift | kFixedBits;
    return SecondDeviceShiftOut(context, control << kControlShift | bestM << kMShift | bestN);
}
