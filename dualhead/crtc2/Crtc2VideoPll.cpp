// The second CRTC's pixel clock on the video PLL: a search of (P, M, N, S) for the TV pixel
// clock, each candidate tested for lock there and at its neighbouring N values.
#include <initializer_list>

#include "dualhead/OutputValues.h"
#include "dualhead/crtc2/Crtc2Controller.h"
#include "dualhead/crtc2/Crtc2Regs.h"
#include "dualhead/crtc2/VideoPllMath.h"

using namespace crtc2;
using namespace output_value;
using namespace video_pll;

namespace {

constexpr uint32_t kNtscPixelHz = 24923076;
constexpr uint32_t kPalPixelHz = 29500000;
constexpr uint32_t kPpmLimit = 50;
constexpr uint32_t kMaxM = 31;
constexpr uint32_t kMaxN = 125;
// Reached just by the two- and three-step neighbour tests; the search and the one-step test stop
// at kMaxN.
constexpr uint32_t kMaxNRegister = 127;
constexpr uint64_t kMarginStepHz = 60000001;
constexpr uint64_t kSettleNs = 100000;
constexpr uint32_t kLockReads = 1000;
constexpr uint32_t kLockSamples = 100;
constexpr uint32_t kLockThreshold = 90;

// The VCO band for a frequency; -1 above the last.
int32_t VcoBand(uint64_t fvco) {
    // Each limit already belongs to the next band: 549999999 gives 0, 550000000 gives 1.
    const uint64_t limits[] = {550000000, 700000000, 900000000, 1100000000, 1200000000};
    for (int32_t s = 0; s < 5; ++s) {
        if (fvco < limits[s]) {
            return s;
        }
    }
    return -1;
}

// p 3 with s 1 gives 0x0B; p -1 with s 1 gives 0x48, the bypass bit standing in place of the
// divider code.
uint8_t PostDividerByte(int32_t p, uint32_t s) {
    return static_cast<uint8_t>((p == -1 ? kVideoPllBypass : static_cast<uint32_t>(p) & 3) |
                                (s & 7) << kVideoPllSShift);
}

}  // namespace

void Crtc2Controller::WriteVideoPll(uint32_t m, uint32_t n, int32_t p, uint32_t s) {
    WriteDacField(kDacVideoPllM, register_field::kDac | 0xA0, m);  // bits 0-4
    WriteDacField(kDacVideoPllN, register_field::kDac | 0xE0, n);  // bits 0-6
    WriteDacField(kDacVideoPllP, kDacByte, PostDividerByte(p, s));
}

// A poll that runs out of reads is not yet a failure: the samples after it decide, and at least
// `threshold` of them must show the lock bit.
bool Crtc2Controller::WaitForPllLock(uint32_t samples, uint32_t threshold) {
    timer_.StartAndWait(kSettleNs);
    uint32_t status = 0;
    for (uint32_t reads = 0; reads < kLockReads; ++reads) {
        ReadDacField(kDacVideoPllStatus, kDacByte, &status);
        if ((status & kVideoPllLocked) != 0) {
            break;
        }
    }
    uint32_t locked = 0;
    for (uint32_t i = 0; i < samples; ++i) {
        ReadDacField(kDacVideoPllStatus, kDacByte, &status);
        locked += (status & kVideoPllLocked) != 0 ? 1 : 0;
    }
    return locked >= threshold;
}

// Accepts a candidate only if the PLL locks at n and at its neighbours. testAt changes N alone and
// relies on the M and P bytes written before it. The last test leaves N at n - 1, so the caller
// must write n again.
bool Crtc2Controller::ProgramPll(uint32_t m, uint32_t n, int32_t p, uint32_t s) {
    const uint64_t divider = p == -1 ? 1 : uint64_t{1} << (p + 1);
    auto f = [&](uint32_t at) { return ComputeVcoFrequency(m, at) / divider; };
    auto testAt = [&](uint32_t at) {
        WriteDacField(kDacVideoPllN, register_field::kDac | 0xE0, at);
        return WaitForPllLock(kLockSamples, kLockThreshold);
    };
    WriteVideoPll(m, n, p, s);
    if (!WaitForPllLock(kLockSamples, kLockThreshold)) {
        return false;
    }
    for (uint32_t step : {3u, 2u}) {
        // The difference is taken after the post divider. For m 12, n 94, p 3, three steps move
        // the output by 778847 Hz, so N 97 and 91 are tested, then 96 and 92.
        if (f(n + step) - f(n) < kMarginStepHz) {
            // n is unsigned: without the second test, n - step would wrap.
            if (n + step > kMaxNRegister || n < step) {
                return false;
            }
            if (!testAt(n + step) || !testAt(n - step)) {
                return false;
            }
        }
    }
    // N 0 and N 125 therefore never pass.
    if (n + 1 > kMaxN || n < 1) {
        return false;
    }
    if (!testAt(n + 1)) {
        return false;
    }
    return testAt(n - 1);
}

// An unrecognised code returns before any register is written. On kNoLock, pllM_, pllN_ and pllPs_
// keep their old values while the registers hold what the last attempt wrote.
uint32_t Crtc2Controller::SetTvPixelPll(uint32_t code) {
    uint32_t pixelHz = 0;
    if (IsNtscFamily(code)) {
        pixelHz = kNtscPixelHz;
    } else if (IsPalFamily(code)) {
        pixelHz = kPalPixelHz;
    } else {
        return kUnknownValue;
    }
    WriteDacField(kDacOutputControl, register_field::kDac | 0x21, 1);  // bit 1
    for (int32_t p = 3; p >= -1; --p) {
        // The largest divider is tried first. NTSC matches at p 3 with m 12, n 94: 96 x 54 MHz /
        // 13 = 398769230 against 398769216. PAL matches at p 2 with m 26, n 116: exactly
        // 236000000.
        const uint64_t target = PostDividedFrequency(p, pixelHz);
        for (uint32_t m = 1; m <= kMaxM; ++m) {
            for (uint32_t n = 0; n <= kMaxN; ++n) {
                const uint64_t fvco = ComputeVcoFrequency(m, n);
                if (fvco > 0xFFFFFFFFu ||
                    !IsWithinPpm(static_cast<uint32_t>(target), static_cast<uint32_t>(fvco),
                                 kPpmLimit)) {
                    continue;
                }
                const int32_t band = VcoBand(fvco);
                if (band < 0) {
                    continue;
                }
                const uint32_t s = static_cast<uint32_t>(band);
                bool found = ProgramPll(m, n, p, s);
                uint32_t foundS = s;
                // At s 0, s - 1 would wrap, so the band above is the one retry.
                if (!found && s > 0) {
                    found = ProgramPll(m, n, p, s - 1);
                    foundS = s - 1;
                }
                if (!found) {
                    found = ProgramPll(m, n, p, s + 1);
                    foundS = s + 1;
                }
                if (found) {
                    pllM_ = static_cast<uint8_t>(m);
                    pllN_ = static_cast<uint8_t>(n);
                    pllPs_ = PostDividerByte(p, foundS);
                    WriteVideoPll(m, n, p, foundS);
                    return kOk;
                }
            }
        }
    }
    return kNoLock;
}
