// The conversions shared by both EDID versions: detailed timings and timing codes into mode
// words, the aspect class of a size, the version code of a block.
#include <cstring>

#include "chip/core/ModeRecord.h"
#include "chip/edid/EdidBlock.h"
#include "chip/edid/EdidServices.h"

namespace {

// Every version 1 block opens with these bytes, so GetEdidVersion tells the versions apart by
// comparing all of them.
constexpr uint8_t kEdid1HeaderBytesValue[kEdid1HeaderBytes] = {0x00, 0xFF, 0xFF, 0xFF,
                                                               0xFF, 0xFF, 0xFF, 0x00};

// Aspect ratio thresholds, height per 100 of width.
constexpr uint32_t kWideBelow = 60;
constexpr uint32_t kSixteenTenthsBelow = 72;

}  // namespace

// The low eight bits fill one byte and the top four share another with the blanking: t[2] = 0x00
// and t[4] = 0x51 give 5 * 256 = 1280.
uint32_t DetailedWidth(const uint8_t* t) { return t[2] + (t[4] >> 4) * 256u; }
uint32_t DetailedHeight(const uint8_t* t) { return t[5] + (t[7] >> 4) * 256u; }
bool IsDetailedTiming(const uint8_t* d) { return d[0] != 0 || d[1] != 0; }

ChipStatus DetailedTimingToMode(ChipContext* context, ModeRecord* mode, const uint8_t* t) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t hBlank = t[3] + (t[4] & 0x0Fu) * 256u;
    const uint32_t vBlank = t[6] + (t[7] & 0x0Fu) * 256u;
    mode->Width = DetailedWidth(t);
    mode->Height = DetailedHeight(t);
    // The clock is stored low byte first in units of 10 kHz: 0x30, 0x2A is 10800, so 108000 kHz.
    mode->PixelClockKhz = (t[0] + t[1] * 256u) * 10u;
    mode->HFrontPorch = t[8] + ((t[11] & 0xC0u) << 2);
    mode->HSync = t[9] + ((t[11] & 0x30u) << 4);
    // The block has no back porch field; it is what the blanking leaves: 408 - 48 - 112 = 248.
    mode->HBackPorch = hBlank - mode->HFrontPorch - mode->HSync;
    mode->HBorder = t[15];
    mode->VFrontPorch = (t[10] >> 4) + ((t[11] & 0x0Cu) << 2);
    mode->VSync = (t[10] & 0x0Fu) + ((t[11] & 0x03u) << 4);
    mode->VBackPorch = vBlank - mode->VFrontPorch - mode->VSync;
    mode->VBorder = t[16];
    // Borders are not part of the totals.
    const uint32_t hTotal = mode->Width + mode->HFrontPorch + mode->HSync + mode->HBackPorch;
    const uint32_t vTotal = mode->Height + mode->VFrontPorch + mode->VSync + mode->VBackPorch;
    const uint32_t pixels = hTotal * vTotal;
    // Both rates round down, the second from the already rounded refresh: 108000 kHz over 1688 x
    // 1066 gives 60 Hz, then 60 * 1066 / 1000 gives 63 kHz.
    mode->RefreshHz = pixels != 0 ? mode->PixelClockKhz * 1000u / pixels : 0;
    mode->HorizontalRate = mode->RefreshHz * vTotal / 1000u;
    uint32_t flags = t[17] >> 7;
    // The polarity bits count only when the whole mask is set, hence the comparison instead of a
    // test for nonzero.
    if ((t[17] & kDetailedDigitalSeparate) == kDetailedDigitalSeparate) {
        flags |= (t[17] & kDetailedSyncPolarities) * 2u;
    }
    mode->TimingFlags = flags;
    return context->Status;
}

ChipStatus TimingCodeToMode(ChipContext* context, ModeRecord* mode, const uint8_t* code) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    mode->Width = (code[0] + 16u) * 16u;
    mode->TimingFlags = 0;
    mode->RefreshHz = code[3];
    // Width, refresh and flags are already written here, so without an aspect only the height
    // keeps its old value.
    if (code[2] == 0) {
        return SetStatus(context, kEdidTimingCodeNoAspect);
    }
    // Rounding down to a multiple of 8 absorbs the coarse aspect: width 1024 with aspect 133 gives
    // 769, then 768.
    mode->Height = (mode->Width * 100u / code[2]) & ~7u;
    return context->Status;
}

uint32_t GetAspectClass(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) {
        return 0;
    }
    // Tested before the ratio, so 320 x 200 is class 1 although its ratio of 62 would make it 4.
    if (width < 640 || (width == 640 && height < 480)) {
        return 1;
    }
    // 64 bits keep a huge height from wrapping. 1920 x 1080 gives 56 and class 2, 1280 x 800 gives
    // 62 and class 4.
    const uint64_t ratio = uint64_t{height} * 100u / width;
    if (ratio < kWideBelow) {
        return 2;
    }
    return ratio < kSixteenTenthsBelow ? 4 : 1;
}

ChipStatus GetEdidVersion(ChipContext* context, const uint8_t* block, uint32_t* version) {
    *version = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (std::memcmp(block, kEdid1HeaderBytesValue, sizeof kEdid1HeaderBytesValue) == 0) {
        *version = 0x10u + (block[kEdid1Revision] & 0x0Fu);
    } else {
        *version = block[0];
    }
    return context->Status;
}
