// The memory request priorities of both CRTCs, from the memory clock, both pixel clocks and
// both depths, each time the second CRTC is enabled or changes its pixel format.
#include <cstdint>

#include <initializer_list>

#include "dualhead/OutputValues.h"
#include "dualhead/crtc2/Crtc2Controller.h"
#include "dualhead/crtc2/Crtc2Regs.h"
#include "dualhead/crtc2/VideoPllMath.h"

using namespace crtc2;
using namespace output_value;

namespace {

constexpr uint32_t kClockSource0Hz = 66000000;
constexpr uint32_t kClockSource2Hz = 25000000;
constexpr uint32_t kNtscClockHz = 24923077;
constexpr uint32_t kPalClockHz = 29500000;
// Also the number of nanoseconds in a second: dividing it by a clock gives the period, which is at
// least 1 for clocks up to this limit.
constexpr uint32_t kClockLimitHz = 1000000000;

// The formula's products as 64-bit values, refused when one leaves the 32-bit range that the
// priorities are defined in.
bool Fits(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

// The class follows from the clamped level: 0 for level 0, 1 for levels 1 to 3, 2 for 4 to 7. A
// level of 9 becomes 7 with class 2.
void Classify(int32_t* level, int32_t* cls) {
    if (*level > 7) {
        *level = 7;
    } else if (*level < 0) {
        *level = 0;
    }
    *cls = *level == 0 ? 0 : *level <= 3 ? 1 : 2;
}

}  // namespace

uint32_t Crtc2Controller::GetClockFrequency(uint32_t which) {
    uint32_t source = 0;
    // Divider 7 leaves the frequency undivided; only the memory clock reads a divider of its own.
    uint32_t divider = 7;
    uint8_t pllFirst = kDacPixelPllM;
    if (which == 1) {
        uint32_t config = 0;
        ReadPciConfig(kPciClockConfig, &config);
        source = (config >> 10) & 3;
        divider = (config >> 13) & 7;
        pllFirst = kDacSystemPllM;
    } else if (which == 2) {
        ReadDacField(kDacHead1Clock, register_field::kDac | 0x40, &source);
    } else if (which == 3) {
        return IsNtscFamily(standard_) ? kNtscClockHz : IsPalFamily(standard_) ? kPalClockHz : 1;
    } else {
        return 1;
    }
    uint64_t hz = 0;
    if (source == 0) {
        hz = kClockSource0Hz;
    } else if (source == 2) {
        hz = kClockSource2Hz;
    } else {
        // Source 1: the memory or pixel PLL; 3: the video PLL.
        const uint8_t m = source == 1 ? pllFirst : kDacVideoPllM;
        // The N and P registers of the chosen PLL directly follow its M register.
        const uint8_t n = source == 1 ? static_cast<uint8_t>(pllFirst + 1) : kDacVideoPllN;
        const uint8_t p = source == 1 ? static_cast<uint8_t>(pllFirst + 2) : kDacVideoPllP;
        uint32_t mValue = 0, nValue = 0, pValue = 0;
        ReadDacField(m, kDacByte, &mValue);
        ReadDacField(n, kDacByte, &nValue);
        ReadDacField(p, kDacByte, &pValue);
        hz = video_pll::PllOutputFrequency(mValue, nValue, pValue);
    }
    // The products are formed in 64 bits before dividing. Source 0 with divider 4 gives 66 MHz * 2
    // / 3 = 44 MHz.
    switch (divider) {
    case 0: hz /= 3; break;
    case 1: hz = hz * 2 / 5; break;
    case 2: hz = hz * 4 / 9; break;
    case 3: hz /= 2; break;
    case 4: hz = hz * 2 / 3; break;
    default: break;
    }
    return hz > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(hz);
}

// Head 1 is read from the DAC, head 2 from the control image. Code 7 means 32 bits on head 1 but
// falls to the default 8 on head 2.
uint32_t Crtc2Controller::GetBitsPerPixel(uint32_t head) {
    if (head == 1) {
        uint32_t code = 0;
        ReadDacField(kDacHead1Depth, register_field::kDac | 0x60, &code);
        switch (code) {
        case 1: return 15;
        case 2: return 16;
        case 3: return 24;
        case 4:
        case 7: return 32;
        default: return 8;
        }
    }
    if (head == 2) {
        switch ((Image(kControl) & kControlFormatMask) >> kControlFormatShift) {
        case 1: return 15;
        case 2:
        case 5: return 16;
        case 4: return 32;
        default: return 8;
        }
    }
    return 8;
}

// Solves two linked equations in hundredths, u = y1 - x1 * w and w = y2 - x2 * u, where u and w
// are the levels of the first and second CRTC. Substituting one in the other gives z, which is u.
bool Crtc2Controller::ComputeMemoryPriority() {
    const uint32_t f1 = GetClockFrequency(1);
    const uint32_t f2 = GetClockFrequency(2);
    const uint32_t f3 = GetClockFrequency(3);
    for (uint32_t f : {f1, f2, f3}) {
        if (f == 0 || f > kClockLimitHz) {
            return false;
        }
    }
    // With 100 MHz memory and first-head clocks, the NTSC clock and 32 bits on both heads, the
    // periods are 10, 10 and 40 ns, and a is 12 and b is 4. That gives x1 28, y1 346, x2 7, y2 515
    // and z 204, hence levels 2 and 5.
    const int64_t t1 = kClockLimitHz / f1;
    const int64_t t2 = kClockLimitHz / f2;
    const int64_t t3 = kClockLimitHz / f3;
    const uint32_t depth1 = GetBitsPerPixel(1);
    const int64_t a = depth1 == 15 ? 24 : depth1 == 16 ? 26 : depth1 == 24 ? 16 : depth1 == 32 ? 12 : 48;
    const int64_t b = GetBitsPerPixel(2) == 32 ? 4 : 8;

    const int64_t d1 = -8 * a * t2;
    const int64_t d2 = -8 * b * t3;
    const int64_t y1Top = ((3 - 46 * a) * t2 + 216 * t1) * 100;
    const int64_t y2Top = ((1 - 46 * b) * t3 + 72 * t1) * 100;
    if (d1 == 0 || d2 == 0 || !Fits(d1) || !Fits(d2) || !Fits(y1Top) || !Fits(y2Top) ||
        !Fits(-2700 * t1)) {
        return false;
    }
    const int64_t x1 = (-2700 * t1) / d1;
    const int64_t y1 = y1Top / d1;
    const int64_t x2 = (-900 * t1) / d2;
    const int64_t y2 = y2Top / d2;
    const int64_t p = (y2 * x1) / 100;
    const int64_t q = (x2 * x1) / 100;
    // q equal to 100 would make the division below divide by zero.
    if (100 - q == 0 || !Fits(y2 * x1) || !Fits(x2 * x1) || !Fits((y1 - p) * 100)) {
        return false;
    }
    const int64_t z = ((y1 - p) * 100) / (100 - q);
    if (!Fits(z * x2)) {
        return false;
    }
    Priorities next{};
    next.level1 = static_cast<int32_t>(z / 100);
    next.level2 = static_cast<int32_t>((y2 - (z * x2) / 100) / 100);
    // The first CRTC is held to level 1 whenever the second needs any priority: levels 2 and 5
    // become 1 and 5, with classes 1 and 2.
    if (next.level2 != 0 && next.level1 > 1) {
        next.level1 = 1;
    }
    Classify(&next.level1, &next.class1);
    Classify(&next.level2, &next.class2);
    // Stored only after every check has passed, so a refusal keeps the earlier result whole.
    priorities_ = next;
    return true;
}

// When the computation is refused neither register is touched. Otherwise the first CRTC's byte
// holds the class in its upper half and the level in its lower, 0x11 for class 1 and level 1,
// while the second's pair goes into the control image, whose other bits are written back
// unchanged.
void Crtc2Controller::ApplyMemoryPriority() {
    if (!ComputeMemoryPriority()) {
        return;
    }
    WriteMmioField(kCrtcExtPriority, kCrtcExtByte,
                   static_cast<uint32_t>(priorities_.class1 * 16 + priorities_.level1));
    uint32_t& control = Image(kControl);
    control &= ~(kControlLevelMask | kControlClassMask);
    control |= static_cast<uint32_t>(priorities_.class2) << kControlClassShift |
               static_cast<uint32_t>(priorities_.level2) << kControlLevelShift;
    WriteRegister(kControl);
}
