// A version 2 block rewritten as the version 1 block that says the same: identification,
// image size, features, chromaticity, the timing codes as standard timings and the detailed
// timings as descriptors.
#include <cstring>

#include "chip/edid/EdidBlock.h"
#include "chip/edid/EdidServices.h"

namespace {

constexpr uint8_t kHeader[kEdid1HeaderBytes] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr uint8_t kProductOffset = 0x3A;
constexpr uint8_t kDigitalInterfaceBits = 0xF0;
constexpr uint8_t kFeatureKeepMask = 0xE8;
constexpr uint8_t kStandbyBit = 0x80;
constexpr uint32_t kChromaBytes = 10;

// Standard-timing aspect bits by the code's aspect byte (height per 100 of width).
uint8_t AspectBits(uint8_t aspect) {
    switch (aspect) {
    case 100: return 0x00;  // 1:1
    case 125: return 0x80;  // 5:4
    case 178: return 0xC0;  // 16:9
    default: return 0x40;   // 4:3
    }
}

uint8_t TenthsRounded(const uint8_t* lowFirst) {
    // Adding 5 before the division rounds to the nearest centimetre: bytes 0x45 and 0x01 are 325
    // mm, which becomes 33.
    return static_cast<uint8_t>((lowFirst[0] + lowFirst[1] * 256u + 5u) / 10u);
}

}  // namespace

ChipStatus ConvertEdid2ToEdid1(ChipContext* context, uint8_t* block) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    Edid2TimingMap map{};
    DecodeEdid2TimingMap(context, block, &map);
    // The result is built in a separate buffer because block is both input and output; bytes that
    // no step sets stay 0.
    uint8_t out[kEdid1Bytes] = {};
    std::memcpy(out, kHeader, sizeof kHeader);
    std::memcpy(out + kEdid1Vendor, block + kEdid2Vendor, 4);
    out[16] = block[kEdid2Product];
    // The sum keeps only its low eight bits, so 0xCE plus 0x3A gives 0x08.
    out[17] = static_cast<uint8_t>(block[kEdid2Product + 1] + kProductOffset);
    out[kEdid1Version] = 1;
    out[kEdid1Revision] = 1;
    out[kEdid1Input] = (block[kEdid2Interface] & kDigitalInterfaceBits) != 0
                           ? kInputDigital
                           : block[kEdid2VideoInput];
    out[kEdid1ImageWidthCm] = TenthsRounded(block + kEdid2ImageWidthMm);
    out[kEdid1ImageHeightCm] = TenthsRounded(block + kEdid2ImageHeightMm);
    out[kEdid1Gamma] = block[kEdid2Gamma];
    // The mask clears the low three bits, so they carry only what the tests below set.
    uint8_t features = (block[kEdid2DisplayFeatures] & kFeatureKeepMask) | kFeatureDisplayType;
    if ((block[kEdid2Features] & kStandbyBit) != 0) {
        features |= kFeatureSrgb;
    }
    if ((block[kEdid2MapCounts] & kEdid2PreferredFirst) != 0) {
        features |= kFeaturePreferredFirst;
    }
    if (block[kEdid2Gtf] != 0) {
        features |= kFeatureGtf;
    }
    out[kEdid1Features] = features;
    std::memcpy(out + kEdid1Chroma, block + kEdid2Chroma, kChromaBytes);

    // Codes and timings past the block's end are left out, as if the block had fewer.
    for (uint32_t i = 0; i < kEdid1StandardSlots && i < map.CodeCount; ++i) {
        const int32_t at = Edid2Entry(map.CodeOffset, i, kTimingCodeBytes);
        if (at < 0) {
            // Offsets only grow with i, so once one entry is outside the block the later ones are
            // too.
            break;
        }
        const uint8_t* code = block + at;
        uint8_t refresh = code[3];
        // The six low bits of the second byte hold refresh minus 60, which limits the rate to 60
        // to 123: 75 Hz is stored as 15.
        refresh = refresh < 60 ? 60 : refresh > 123 ? 123 : refresh;
        // The first byte is the width divided by 8, minus 31: a code[0] of 64 means 1280 pixels
        // and gives 129, or 0x81.
        out[kEdid1Standard + 2 * i] = static_cast<uint8_t>((code[0] + 16u) * 16u / 8u - 31u);
        out[kEdid1Standard + 2 * i + 1] = static_cast<uint8_t>(AspectBits(code[2]) | (refresh - 60));
    }
    int32_t last = -1;
    for (uint32_t k = 0; k < kEdid1DescriptorCount; ++k) {
        const int32_t at =
            k < map.DetailedCount ? Edid2Entry(map.DetailedOffset, k, kDescriptorBytes) : -1;
        if (at >= 0) {
            last = at;
        }
        // With fewer than four timings the last one fills the remaining descriptors, so timings A
        // and B give A, B, B, B. With none, the descriptors stay zero and count as monitor
        // descriptors.
        if (last >= 0) {
            std::memcpy(out + kEdid1Descriptors + kDescriptorBytes * k, block + last,
                        kDescriptorBytes);
        }
    }
    out[kEdid1Extensions] = 0;
    uint8_t sum = 0;
    // The checksum comes last because it covers the 127 bytes before it; it brings the byte sum of
    // the new block to 0 modulo 256.
    for (uint32_t i = 0; i < kEdid1Checksum; ++i) {
        sum = static_cast<uint8_t>(sum + out[i]);
    }
    out[kEdid1Checksum] = static_cast<uint8_t>(0x100 - sum);
    // Only the first 128 bytes are replaced; bytes 128 to 255 keep the version 2 data.
    std::memcpy(block, out, sizeof out);
    return context->Status;
}
