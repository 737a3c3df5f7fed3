// What identification derives from a head's block: vendor and product, the digital and GTF
// flags, the preferred, smallest and largest mode, the limits, the image size and the aspect
// classes.
#include "chip/core/ModeRecord.h"
#include "chip/edid/EdidBlock.h"
#include "chip/edid/EdidServices.h"
#include "chip/monitor/MonitorApi.h"
#include "chip/monitor/MonitorServices.h"

namespace {

constexpr uint32_t kMissingWidth = 640;  // a present monitor without EDID
constexpr uint32_t kMissingSmallestHeight = 400;
constexpr uint32_t kMissingLargestHeight = 480;
// A version 2 interface byte of 15 or less counts as analog, 16 and up as digital.
constexpr uint32_t kEdid2DigitalAbove = 15;
// Version 1 range maxima are taken 1.5 % lower.
constexpr uint32_t kRangeMarginPerMille = 15;
constexpr uint32_t kClockUnitKhz = 10000;

// Puts the first byte on top: 0x12, 0x34, 0x56, 0x78 give 0x12345678. Each shifted byte is widened
// to unsigned first, so a top byte of 0x80 or more does not reach the sign bit of an int.
uint32_t BigEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
           bytes[3];
}

// Goes by the version word that ReadEdidBlock stores, so the block must have been read before
// anything here is derived from it.
uint32_t Generation(ChipContext* context, uint32_t head) {
    return EdidGeneration(context->Monitor[head].Words[kMonVersion]);
}

// The margin is cut to a whole number before it is subtracted: 160 loses 2 and gives 158, while
// values up to 66 lose nothing.
uint32_t LessMargin(uint32_t value) { return value - value * kRangeMarginPerMille / 1000u; }

// Widens the limits by every mode of that size that the head lists.
void WidenBySize(ChipContext* context, uint32_t head, uint32_t width, uint32_t height) {
    uint32_t* words = context->Monitor[head].Words;
    // The count has no upper bound of its own: the loop ends when ChipGetMonitorMode reports an
    // error, which is also how it says that no further match exists.
    for (uint32_t n = 0;; ++n) {
        ModeRecord query{};
        query.Width = width;
        query.Height = height;
        query.BitsPerPixel = 8;
        // Bit 21 asks for head 0 and bit 22 for head 1.
        query.Flags = head == 0 ? 0x200000u : 0x400000u;
        query.Zoom = 1;
        if (IsChipError(ChipGetMonitorMode(context, &query, n))) {
            break;
        }
        // A minimum of 0 means none recorded yet, so the first mode always sets it. Modes at 60,
        // 75 and 56 Hz end with a minimum of 56 and a maximum of 75.
        if (words[kMonMinRefresh] == 0 || words[kMonMinRefresh] >= query.RefreshHz) {
            words[kMonMinRefresh] = query.RefreshHz;
        }
        if (query.RefreshHz > words[kMonMaxRefresh]) {
            words[kMonMaxRefresh] = query.RefreshHz;
        }
        if (words[kMonMinHorizontal] == 0 || words[kMonMinHorizontal] >= query.HorizontalRate) {
            words[kMonMinHorizontal] = query.HorizontalRate;
        }
        if (query.HorizontalRate > words[kMonMaxHorizontal]) {
            words[kMonMaxHorizontal] = query.HorizontalRate;
        }
        if (query.PixelClockKhz > words[kMonMaxClock]) {
            words[kMonMaxClock] = query.PixelClockKhz;
        }
    }
    // The loop ends on an error by design, so it must not reach the caller as a failure.
    context->Status = kChipOk;
}

}  // namespace

// Clears its flags, the vendor and the preferred size before it looks at the block, so nothing of
// a previous monitor survives. With an unknown version they simply stay cleared.
ChipStatus DecodeMonitorInfo(ChipContext* context, uint32_t head) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t* words = context->Monitor[head].Words;
    const uint8_t* block = MonitorBlock(context, head);
    const bool digitalOutput = (context->OutputCapabilities & kOutputDigital) != 0;
    words[kMonFlags] &= ~(kMonGtf | kMonDigital);
    words[kMonVendor] = 0;
    words[kMonPreferredWidth] = 0;
    words[kMonPreferredHeight] = 0;
    switch (Generation(context, head)) {
    case kEdidVersion1: {
        words[kMonVendor] = BigEndian32(block + kEdid1Vendor);
        // The monitor's digital input counts only if the board has a digital output as well; the
        // same holds for version 2 below.
        if ((block[kEdid1Input] & kInputDigital) != 0 && digitalOutput) {
            words[kMonFlags] |= kMonDigital;
        }
        if ((block[kEdid1Features] & kFeatureGtf) != 0) {
            words[kMonFlags] |= kMonGtf;
        }
        const uint8_t* first = block + kEdid1Descriptors;
        // The feature bit promises that the first descriptor is the preferred timing. If the bit
        // is set but the descriptor is no timing, the size stays 0 by 0. The largest listed mode
        // stands in only when the bit is clear and the monitor is digital.
        if ((block[kEdid1Features] & kFeaturePreferredFirst) != 0) {
            if (IsDetailedTiming(first)) {
                words[kMonPreferredWidth] = DetailedWidth(first);
                words[kMonPreferredHeight] = DetailedHeight(first);
            }
        } else if ((words[kMonFlags] & kMonDigital) != 0) {
            context->Services.Edid->FindLargestEdid1Mode(context, head, &words[kMonPreferredWidth],
                                                         &words[kMonPreferredHeight]);
        }
        break;
    }
    case kEdidVersion2: {
        words[kMonVendor] = BigEndian32(block + kEdid2Vendor);
        if (block[kEdid2Interface] > kEdid2DigitalAbove && digitalOutput) {
            words[kMonFlags] |= kMonDigital;
        }
        if ((block[kEdid2MapCounts] & kEdid2PreferredFirst) != 0) {
            Edid2TimingMap map{};
            context->Services.Edid->DecodeEdid2TimingMap(context, block, &map);
            const int32_t at = Edid2Entry(map.DetailedOffset, 0, kDescriptorBytes);
            // Both tests are needed: the map must count at least one detailed timing, and a
            // negative position means that there is no usable entry to read.
            if (map.DetailedCount != 0 && at >= 0) {
                // Decoded into a scratch record, since only its width and height are wanted.
                ModeRecord preferred{};
                context->Services.Edid->DetailedTimingToMode(context, &preferred, block + at);
                words[kMonPreferredWidth] = preferred.Width;
                words[kMonPreferredHeight] = preferred.Height;
            }
        }
        break;
    }
    default: break;
    }
    return context->Status;
}

// Limits come from two sources. The listed modes of the smallest and largest size give a first
// estimate, and a range entry in the block then replaces it. FindSmallestMode and FindLargestMode
// must have filled their words before this runs.
ChipStatus DecodeDetailedTimings(ChipContext* context, uint32_t head) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t* words = context->Monitor[head].Words;
    // Clears by index, so the words from kMonMinRefresh to kMonImageHeight must stay together,
    // with no unrelated word placed between them.
    for (uint32_t w = kMonMinRefresh; w <= kMonImageHeight; ++w) {
        words[w] = 0;
    }
    // WidenBySize resets the status to kChipOk, so the value from before the two calls is put
    // back.
    const ChipStatus saved = context->Status;
    WidenBySize(context, head, words[kMonSmallestWidth], words[kMonSmallestHeight]);
    WidenBySize(context, head, words[kMonLargestWidth], words[kMonLargestHeight]);
    context->Status = saved;
    const uint8_t* block = MonitorBlock(context, head);
    switch (Generation(context, head)) {
    case kEdidVersion2: {
        Edid2TimingMap map{};
        context->Services.Edid->DecodeEdid2TimingMap(context, block, &map);
        const int32_t at = Edid2Entry(map.RangeOffset, 0, kFrequencyRangeBytes);
        if (map.RangeCount != 0 && at >= 0) {
            const uint8_t* r = block + at;
            // Byte 4 carries the two low bits of all four limits, from the minimum refresh in bits
            // 0 and 1 up to the maximum line rate in bits 6 and 7. A first byte of 14 with low
            // bits 2 gives 14 * 4 + 2 = 58.
            words[kMonMinRefresh] = r[0] * 4u + (r[4] & 3u);
            words[kMonMaxRefresh] = r[1] * 4u + ((r[4] >> 2) & 3u);
            words[kMonMinHorizontal] = r[2] * 4u + ((r[4] >> 4) & 3u);
            words[kMonMaxHorizontal] = r[3] * 4u + (r[4] >> 6);
            // A 12-bit number whose upper four bits are the low half of byte 7; 16 there gives
            // 160000 kHz. Unlike version 1, no margin is taken off.
            words[kMonMaxClock] = (r[6] + (r[7] & 0x0Fu) * 256u) * kClockUnitKhz;
        }
        // Two bytes, high one first, already in millimetres: 1 and 64 give 320.
        words[kMonImageWidth] = block[kEdid2ImageWidthMm] * 256u + block[kEdid2ImageWidthMm + 1];
        words[kMonImageHeight] =
            block[kEdid2ImageHeightMm] * 256u + block[kEdid2ImageHeightMm + 1];
        break;
    }
    case kEdidVersion1:
        for (uint32_t i = 0; i < kEdid1DescriptorCount; ++i) {
            const uint8_t* d = block + kEdid1Descriptors + kDescriptorBytes * i;
            // The timing test has to come first, because in a detailed timing the byte at the
            // tag's place is timing data and could match by chance.
            if (IsDetailedTiming(d) || d[kDescriptorTag] != kDescriptorRangeLimits) {
                continue;
            }
            words[kMonMinRefresh] = d[kRangeMinVertical];
            // The first range descriptor found is the one used, and without any the limits from
            // the listed modes stand. Only maxima lose the margin: a vertical maximum of 75
            // becomes 74, and a clock byte of 11 becomes 110000 - 1650 = 108350 kHz.
            words[kMonMaxRefresh] = LessMargin(d[kRangeMaxVertical]);
            words[kMonMinHorizontal] = d[kRangeMinHorizontal];
            words[kMonMaxHorizontal] = LessMargin(d[kRangeMaxHorizontal]);
            words[kMonMaxClock] = LessMargin(d[kRangeMaxClock] * kClockUnitKhz);
            break;
        }
        // Version 1 gives centimetres; times 10 the words hold millimetres for both versions.
        words[kMonImageWidth] = block[kEdid1ImageWidthCm] * 10u;
        words[kMonImageHeight] = block[kEdid1ImageHeightCm] * 10u;
        break;
    default: break;
    }
    return context->Status;
}

// Fills the size that DecodeDetailedTimings later looks up. Without a known EDID version a present
// monitor is taken to go down to 640 by 400, and an absent one gets 0 by 0.
ChipStatus FindSmallestMode(ChipContext* context, uint32_t head) {
    uint32_t* words = context->Monitor[head].Words;
    switch (Generation(context, head)) {
    case kEdidVersion1:
        return context->Services.Edid->FindSmallestEdid1Mode(
            context, head, &words[kMonSmallestWidth], &words[kMonSmallestHeight]);
    case kEdidVersion2:
        return context->Services.Edid->FindSmallestEdid2Mode(
            context, head, &words[kMonSmallestWidth], &words[kMonSmallestHeight]);
    default: {
        const bool present = (words[kMonFlags] & kMonitorPresent) != 0;
        words[kMonSmallestWidth] = present ? kMissingWidth : 0;
        words[kMonSmallestHeight] = present ? kMissingSmallestHeight : 0;
        return context->Status;
    }
    }
}

// The counterpart of FindSmallestMode. A present monitor without a known EDID version is held to
// 640 by 480, so such a head never claims more than that.
ChipStatus FindLargestMode(ChipContext* context, uint32_t head) {
    uint32_t* words = context->Monitor[head].Words;
    switch (Generation(context, head)) {
    case kEdidVersion1:
        return context->Services.Edid->FindLargestEdid1Mode(
            context, head, &words[kMonLargestWidth], &words[kMonLargestHeight]);
    case kEdidVersion2:
        return context->Services.Edid->FindLargestEdid2Mode(
            context, head, &words[kMonLargestWidth], &words[kMonLargestHeight]);
    default: {
        const bool present = (words[kMonFlags] & kMonitorPresent) != 0;
        words[kMonLargestWidth] = present ? kMissingWidth : 0;
        words[kMonLargestHeight] = present ? kMissingLargestHeight : 0;
        return context->Status;
    }
    }
}

// Without a known EDID version the head gets class value 1, present or not, but an earlier error
// leaves the word as it was.
ChipStatus GetAspectClasses(ChipContext* context, uint32_t head) {
    uint32_t* words = context->Monitor[head].Words;
    switch (Generation(context, head)) {
    case kEdidVersion1:
        return context->Services.Edid->GetEdid1AspectClasses(context, head,
                                                             &words[kMonAspectClasses]);
    case kEdidVersion2:
        return context->Services.Edid->GetEdid2AspectClasses(context, head,
                                                             &words[kMonAspectClasses]);
    default:
        if (!IsChipError(context->Status)) {
            words[kMonAspectClasses] = 1;
        }
        return context->Status;
    }
}
