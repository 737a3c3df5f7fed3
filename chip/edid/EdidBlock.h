// The EDID side of a head's MonitorRecord and the two EDID block layouts it keeps: word
// numbers, the byte offsets that the decoders read, and the codes they record.
#pragma once

#include <cstdint>

#include "chip/core/ChipContext.h"

// MonitorRecord words.
constexpr uint32_t kMonFlags = 0;
constexpr uint32_t kMonVersion = 1;      // 0x10 + revision, 0x20, or 0 without a valid block
constexpr uint32_t kMonVendor = 2;       // four identification bytes, the first on top
constexpr uint32_t kMonRawBlock = 3;     // words 3 to 66: 256 bytes
constexpr uint32_t kMonMinRefresh = 67;
constexpr uint32_t kMonMaxRefresh = 68;
constexpr uint32_t kMonMinHorizontal = 69;
constexpr uint32_t kMonMaxHorizontal = 70;
constexpr uint32_t kMonMaxClock = 71;
constexpr uint32_t kMonImageWidth = 72;
constexpr uint32_t kMonImageHeight = 73;
constexpr uint32_t kMonPreferredWidth = 74;
constexpr uint32_t kMonPreferredHeight = 75;
constexpr uint32_t kMonSmallestWidth = 76;
constexpr uint32_t kMonSmallestHeight = 77;
constexpr uint32_t kMonLargestWidth = 78;
constexpr uint32_t kMonLargestHeight = 79;
constexpr uint32_t kMonAspectClasses = 80;
constexpr uint32_t kMonWords = 81;

// Flags (word 0).
constexpr uint32_t kMonHasEdid = 1u << 1;    // a block with byte sum 0 was read
constexpr uint32_t kMonGtf = 1u << 2;
constexpr uint32_t kMonDigital = 1u << 3;
constexpr uint32_t kMonTv = 1u << 4;
constexpr uint32_t kMonLinkedLines = 1u << 5;
constexpr uint32_t kMonWithSecondDevice = 1u << 6;  // head 1 only; read by the mode setting
constexpr uint32_t kMonPresentAndEdid = kMonitorPresent | kMonHasEdid;

constexpr uint32_t kEdidBlockBytes = 256;
constexpr uint32_t kEdid1Bytes = 128;

// The high nibble of word 1 picks the decoder.
constexpr uint32_t kEdidVersion1 = 1;
constexpr uint32_t kEdidVersion2 = 2;
inline uint32_t EdidGeneration(uint32_t versionCode) { return (versionCode >> 4) & 0x0F; }

// Version 1 layout.
constexpr uint32_t kEdid1Header = 0;          // 00 FF FF FF FF FF FF 00
constexpr uint32_t kEdid1HeaderBytes = 8;
constexpr uint32_t kEdid1Vendor = 8;          // 8 to 11
constexpr uint32_t kEdid1Version = 18;
constexpr uint32_t kEdid1Revision = 19;
constexpr uint32_t kEdid1Input = 20;          // bit 7: digital input
constexpr uint32_t kEdid1ImageWidthCm = 21;
constexpr uint32_t kEdid1ImageHeightCm = 22;
constexpr uint32_t kEdid1Gamma = 23;
constexpr uint32_t kEdid1Features = 24;       // bit 0 GTF, bit 1 preferred timing first
constexpr uint32_t kEdid1Chroma = 25;         // 25 to 34
constexpr uint32_t kEdid1Established = 35;    // 35 to 37
constexpr uint32_t kEdid1Standard = 38;       // eight slots of two bytes
constexpr uint32_t kEdid1StandardSlots = 8;
constexpr uint32_t kEdid1Descriptors = 54;    // four of 18 bytes
constexpr uint32_t kEdid1DescriptorCount = 4;
constexpr uint32_t kEdid1Extensions = 126;
constexpr uint32_t kEdid1Checksum = 127;
constexpr uint32_t kEstablishedBits = 24;
constexpr uint8_t kStandardUnused = 0x01;
constexpr uint8_t kFeatureGtf = 1u << 0;
constexpr uint8_t kFeaturePreferredFirst = 1u << 1;
constexpr uint8_t kFeatureSrgb = 1u << 2;
constexpr uint8_t kFeatureDisplayType = 1u << 3;
constexpr uint8_t kInputDigital = 1u << 7;

// An 18-byte descriptor; bytes 0 and 1 both 0 make it a monitor descriptor, not a timing.
constexpr uint32_t kDescriptorBytes = 18;
constexpr uint32_t kDescriptorTag = 3;
constexpr uint8_t kDescriptorRangeLimits = 0xFD;
constexpr uint32_t kRangeMinVertical = 5;   // 5 to 9: Hz, Hz, kHz, kHz, 10 MHz
constexpr uint32_t kRangeMaxVertical = 6;
constexpr uint32_t kRangeMinHorizontal = 7;
constexpr uint32_t kRangeMaxHorizontal = 8;
constexpr uint32_t kRangeMaxClock = 9;
constexpr uint8_t kDetailedInterlaced = 0x80;
constexpr uint8_t kDetailedDigitalSeparate = 0x18;
constexpr uint8_t kDetailedSyncPolarities = 0x06;

// Version 2 layout.
constexpr uint32_t kEdid2Vendor = 1;          // 1 to 4
constexpr uint32_t kEdid2Product = 5;         // and 6
constexpr uint32_t kEdid2VideoInput = 66;
constexpr uint32_t kEdid2Interface = 79;      // above 15: a digital interface
constexpr uint32_t kEdid2DisplayFeatures = 81;
constexpr uint32_t kEdid2Gamma = 86;
constexpr uint32_t kEdid2Features = 91;       // bit 7: standby power
constexpr uint32_t kEdid2Chroma = 94;         // 94 to 103
constexpr uint32_t kEdid2ImageWidthMm = 114;  // and 115, then the height at 116 and 117
constexpr uint32_t kEdid2ImageHeightMm = 116;
constexpr uint32_t kEdid2Gtf = 125;           // non-zero: GTF supported
constexpr uint32_t kEdid2MapCounts = 126;     // bits 2-4 ranges, 0-1 limits, 5 luminance, 6 preferred
constexpr uint32_t kEdid2MapTimings = 127;    // bits 3-7 timing codes, 0-2 detailed timings
constexpr uint32_t kEdid2Sections = 128;
constexpr uint8_t kEdid2PreferredFirst = 1u << 6;
constexpr uint8_t kEdid2LuminanceTable = 1u << 5;
constexpr uint32_t kFrequencyRangeBytes = 8;
constexpr uint32_t kRangeLimitBytes = 27;
constexpr uint32_t kTimingCodeBytes = 4;

// The decoded timing map of a version 2 block. Offsets are bytes from the block's start, 8-bit
// as the block defines them, so they wrap at 256; an entry that does not lie inside the block
// is skipped by every reader.
struct Edid2TimingMap {
    uint8_t RangeCount;
    uint8_t RangeOffset;
    uint8_t LimitCount;
    uint8_t LimitOffset;
    uint8_t CodeCount;
    uint8_t CodeOffset;
    uint8_t DetailedCount;
    uint8_t DetailedOffset;
};

// The offset of entry i of a section, or -1 when it does not lie wholly inside the block.
inline int32_t Edid2Entry(uint8_t offset, uint32_t i, uint32_t bytes) {
    const uint32_t at = offset + i * bytes;
    return at + bytes <= kEdidBlockBytes ? static_cast<int32_t>(at) : -1;
}

// The head's raw block (words 3 to 66 as bytes).
inline uint8_t* MonitorBlock(ChipContext* context, uint32_t head) {
    return reinterpret_cast<uint8_t*>(&context->Monitor[head].Words[kMonRawBlock]);
}

// Codes of the decoders (module 0x04).
constexpr ChipStatus kEdidEstablishedPast = 0x80404040;
constexpr ChipStatus kEdidEstablishedNone = 0x80404070;
constexpr ChipStatus kEdidStandardPast = 0x80405040;
constexpr ChipStatus kEdidStandardNone = 0x80405070;
constexpr ChipStatus kEdidDetailedPast = 0x80406040;
constexpr ChipStatus kEdidDetailedNone = 0x80406070;
constexpr ChipStatus kEdid2DetailedNone = 0x80408070;
constexpr ChipStatus kEdid2TimingCodeNone = 0x8040B070;
constexpr ChipStatus kEdidTimingCodeNoAspect = 0x8040D130;

// Codes of the version dispatch, the DDC read and the monitor entries (module 0x01).
constexpr ChipStatus kMonCountEstablishedVersion = 0x801060A1;
constexpr ChipStatus kMonCountStandardVersion = 0x801070A1;
constexpr ChipStatus kMonCountDetailedVersion = 0x801080A1;
constexpr ChipStatus kMonGetEstablishedVersion = 0x801090A1;
constexpr ChipStatus kMonGetEstablishedVersion2 = 0x80109070;
constexpr ChipStatus kMonGetDetailedVersion = 0x8010A0A1;
constexpr ChipStatus kMonGetStandardVersion = 0x8010B0A1;
constexpr ChipStatus kDdcReadFailed = 0x8010C0C0;
constexpr ChipStatus kMonNoEdid = 0xA01020A0;
constexpr ChipStatus kMonModePast = 0xA0102040;
constexpr ChipStatus kMonModeNone = 0xA0102070;
constexpr ChipStatus kReadEdidBadHalf = 0xA01030A2;
constexpr ChipStatus kReadEdidBadSum = 0xA01030D0;
constexpr ChipStatus kIdentifyBadHead = 0xB0101130;
