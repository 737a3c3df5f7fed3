// The mode checks of PvkG and PvkJ and the per-mode derivations they run: pitch, start
// offset, alignment words, byte rate, and the dual-head bandwidth budget.
#include "chip/core/ChipContext.h"
#include "chip/edid/EdidBlock.h"
#include "chip/variants/pvkg/PvkGOps.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"

using namespace pvkg;

namespace {

// Decides whether a requested mode can be shown, and fills in the derived fields of its record on
// the way. The memory check tests outputs, size, zoom and depth, then computes pitch and start
// offset and compares the bytes needed with the memory present. The clock check tests the pixel
// clock and timing against monitor, depth and output limits, then sets the alignment words. The
// dual-head check weighs two modes against a shared budget. Many tests record an error and carry
// on, so a mode record may be partly updated even when the mode is refused.
constexpr uint32_t kLimitUnitKhz = 4000;
constexpr uint32_t kMinimumClockKhz = 16000;
constexpr uint64_t kDisplayLimitBytes = 0x1000000;

uint32_t Bios(const ChipContext* context, uint32_t at) { return context->BiosParams[at]; }

// Word 17 must be 0 on this chip; a nonzero word is a timing the CRTC cannot run.
bool HasNoBorder(const ModeRecord* mode) { return mode->VBorder == 0; }

// The check for one output bit and the capability it needs.
struct OutputNeed {
    uint32_t flag;
    uint32_t capabilities;
};
// Having one of the listed capabilities is enough: a first digital output is accepted when the
// board has either digital kind, while the second needs its own.
constexpr OutputNeed kOutputNeeds[] = {
    {kPvkGAnalog1, kPvkGOutAnalog1},
    {kPvkGAnalog2, kPvkGOutAnalog2},
    {kPvkGDigital1, kPvkGOutDigital1 | kPvkGOutDigital2},
    {kPvkGDigital2, kPvkGOutDigital2},
    {kPvkGTvOut, kPvkGOutTv},
    {kPvkGTvTiming, kPvkGOutTv2},
};

bool DepthAllowed(bool head2, uint32_t depth) {
    if (head2) {
        return depth == 15 || depth == 16 || depth == 32 || IsPackedFormat(depth);
    }
    return BytesPerPixel(depth) != 0;
}

// Applies to the first head for modes under 400 pixels wide whose desktop is at least as wide as
// the mode.
bool NarrowHead1(const ModeRecord* mode) {
    return !IsHead2(mode) && mode->Width < 400 && mode->Width <= mode->VirtualWidth;
}

// The range of one monitor record: nonzero limits only.
bool InMonitorRange(const MonitorRecord& monitor, uint64_t v, uint64_t h, uint32_t clock) {
    const uint32_t* w = monitor.Words;
    // The rates are rounded down, so refresh and horizontal limits allow one unit of slack. With a
    // minimum of 60, 59 passes and 58 fails; with a maximum of 75, 76 passes and 77 fails. The
    // pixel clock gets no slack.
    if (w[kMonMinRefresh] != 0 && v + 1 < w[kMonMinRefresh]) {
        return false;
    }
    if (w[kMonMaxRefresh] != 0 && v > uint64_t{w[kMonMaxRefresh]} + 1) {
        return false;
    }
    if (w[kMonMinHorizontal] != 0 && h + 1 < w[kMonMinHorizontal]) {
        return false;
    }
    if (w[kMonMaxHorizontal] != 0 && h > uint64_t{w[kMonMaxHorizontal]} + 1) {
        return false;
    }
    return w[kMonMaxClock] == 0 || clock <= w[kMonMaxClock];
}

// Returns the highest pixel clock in kHz for the mode's depth and head. Zero means that no limit
// is known, and the caller then skips the comparison.
uint32_t DepthLimit(const ChipContext* context, const ModeRecord* mode) {
    const bool head2 = IsHead2(mode);
    const uint32_t* limits = head2 ? context->Head2ClockLimits : context->PublishedClockLimits;
    switch (mode->BitsPerPixel) {
    case 8: return limits[1];
    case 15:
    case 16: return limits[2];
    case 24: return limits[3];
    case 32: {
        const uint32_t caps = context->Capabilities;
        // At 32 bits the limit may come from the head's bandwidth byte instead of the published
        // table. One capability bit forces this; the other needs memory type 0 or both of the
        // class bits 14 and 15.
        const bool byBandwidth =
            (caps & kPvkGCapClass32Limit13) != 0 ||
            ((caps & kPvkGCapClass32Limit11) != 0 &&
             (MemoryTypeBits(context) == 0 || (caps & kPvkGCapMemoryClassMask) == 0xC000));
        return byBandwidth ? Bios(context, head2 ? 125 : 124) * kLimitUnitKhz : limits[4];
    }
    default: return 0;
    }
}

}  // namespace

ChipStatus PvkGCheckModeMemory(ChipContext* context, ModeRecord* mode) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    uint32_t index = 0;
    pvkG.PvkGGetOutputConfig(context, mode, &index);
    const bool head2 = IsHead2(mode);
    const uint32_t flags = RoutedFlags(context, mode->Flags);
    // With common timing, the mode must match the first monitor's preferred size exactly, and the
    // first head may not drive the second digital output.
    if ((context->Capabilities & kPvkGCapCommonTiming) != 0) {
        const uint32_t* first = context->Monitor[0].Words;
        if (mode->Width != first[kMonPreferredWidth] || mode->Height != first[kMonPreferredHeight] ||
            (!head2 && (flags & kPvkGDigital2) != 0)) {
            SetStatus(context, kPvkGModeSize);
        }
    }
    for (const OutputNeed& need : kOutputNeeds) {
        if ((flags & need.flag) != 0 && (context->OutputCapabilities & need.capabilities) == 0) {
            SetStatus(context, kPvkGModeOutput);
        }
    }
    if (head2 && (mode->Width < 640 || mode->Height < 400)) {
        SetStatus(context, kPvkGModeSize);
    }
    const bool doubled = (mode->TimingFlags & kTimingDoubled) != 0;
    // A zoom of 2 or 4 is open to the first head without doubling; elsewhere the factor must be 1.
    const bool zoomOk = !head2 && !doubled ? mode->Zoom == 1 || mode->Zoom == 2 || mode->Zoom == 4
                                           : mode->Zoom == 1;
    if (!zoomOk) {
        SetStatus(context, kPvkGModeZoom);
    }
    if (!DepthAllowed(head2, mode->BitsPerPixel)) {
        // Pitch and memory have no meaning for a depth the chip cannot show.
        return SetStatus(context, kPvkGModeDepth);
    }
    // The earlier tests do not return on failure, so the status is checked here before the
    // record's pitch and offset are touched.
    if (Failed(context)) {
        return context->Status;
    }
    // The pitch must come first, because the start offset is computed from it.
    pvkG.PvkGComputePitch(context, mode);
    pvkG.PvkGComputeStartOffset(context, mode);
    // Packed formats count as zero bytes per pixel, so the size test below would say nothing about
    // them.
    if (Failed(context) || IsPackedFormat(mode->BitsPerPixel)) {
        return context->Status;
    }
    // The taller of display and desktop counts. A pitch of 1024 with 768 lines at 32 bits needs
    // 3145728 bytes. The start offset counts against installed memory but not against the 16 MB
    // display limit.
    const uint64_t b = BytesPerPixel(mode->BitsPerPixel);
    const uint64_t lines = mode->Height > mode->VirtualHeight ? mode->Height : mode->VirtualHeight;
    const uint64_t shown = uint64_t{mode->Pitch} * lines * b;
    const uint64_t bytes = shown + uint64_t{mode->StartOffset} * b;
    const uint64_t memory = uint64_t{context->MemorySize} + context->MemorySizeExtra;
    if (bytes > memory || shown > kDisplayLimitBytes) {
        SetStatus(context, kPvkGModeMemory);
    }
    return context->Status;
}

ChipStatus PvkGCheckModeClock(ChipContext* context, ModeRecord* mode) {
    if (Failed(context)) {
        return context->Status;
    }
    const bool head2 = IsHead2(mode);
    const uint32_t clock = mode->PixelClockKhz;
    // The sums are 64-bit so that large porch values cannot wrap to a small or zero total, which
    // is used as a divisor below.
    const uint64_t htotal =
        uint64_t{mode->Width} + mode->HFrontPorch + mode->HSync + mode->HBackPorch;
    const uint64_t vtotal =
        uint64_t{mode->Height} + mode->VFrontPorch + mode->VSync + mode->VBackPorch;
    if (htotal == 0 || vtotal == 0) {
        SetStatus(context, kPvkGModeTiming);
    } else if ((context->Capabilities & kPvkGCapCommonTiming) != 0) {
        // A 65000 kHz clock with totals of 1344 by 806 gives 60 Hz vertical and 48 kHz horizontal,
        // both rounded down.
        const uint64_t v = uint64_t{clock} * 1000 / (htotal * vtotal);
        const uint64_t h = clock / htotal;
        for (const MonitorRecord& monitor : context->Monitor) {
            if (!InMonitorRange(monitor, v, h, clock)) {
                SetStatus(context, kPvkGModeTiming);
            }
        }
    }
    // A first-head mode that is not narrow keeps the bits the caller passed in; they are cleared
    // for the second head alone.
    if (NarrowHead1(mode)) {
        mode->TimingFlags |= kTimingNarrowBits;
    } else if (head2) {
        mode->TimingFlags &= ~kTimingNarrowBits;
    }
    const uint32_t* first = context->Monitor[0].Words;
    if (!head2 && (first[kMonFlags] & kMonHasEdid) != 0) {
        // Small means narrower than 640, or up to 640 wide with fewer than 480 lines, such as 640
        // by 400. A reported maximum refresh below 60 is disregarded.
        const bool small = mode->Width < 640 || (mode->Height < 480 && mode->Width <= 640);
        const uint32_t maxRefresh = first[kMonMaxRefresh];
        if (small && maxRefresh >= 60 && mode->RefreshHz > maxRefresh) {
            SetStatus(context, kPvkGModeTiming);
        }
    }
    const uint32_t depthLimit = DepthLimit(context, mode);
    if (depthLimit != 0 && clock > depthLimit) {
        SetStatus(context, kPvkGModeClockHigh);
    }
    // The routed flags are used so that, with swapped buses, an analog output is held to the limit
    // of the one that really carries the signal.
    const uint32_t flags = RoutedFlags(context, mode->Flags);
    const uint32_t digitalLimit = Bios(context, 47) * kLimitUnitKhz;
    if (((flags & kPvkGAnalog1) != 0 && clock > context->PublishedClockLimits[0]) ||
        ((flags & kPvkGAnalog2) != 0 && clock > context->Head2ClockLimits[0]) ||
        ((flags & (kPvkGDigital1 | kPvkGDigital2)) != 0 && clock > digitalLimit)) {
        SetStatus(context, kPvkGModeClockHigh);
    }
    // Doubling on the first head counts towards the minimum: 12500 kHz is accepted because it
    // reaches 25000.
    const bool doubledReaches = !head2 && (mode->TimingFlags & kTimingDoubled) != 0 &&
                                uint64_t{clock} * 2 >= kMinimumClockKhz;
    if (clock < kMinimumClockKhz && !doubledReaches) {
        SetStatus(context, kPvkGModeClockLow);
    }
    if (head2 && (mode->TimingFlags & kTimingInterlaced) != 0 &&
        (mode->Flags & kPvkGTvTiming) == 0) {
        SetStatus(context, kPvkGModeInterlace);
    }
    if (!HasNoBorder(mode)) {
        SetStatus(context, kPvkGModeTiming);
    }
    return PvkG(context).PvkGSetModeAlignment(context, mode);
}

ChipStatus PvkGCheckDualHeadBandwidth(ChipContext* context, ModeRecord* head1,
                                      ModeRecord* head2) {
    if (Failed(context)) {
        return context->Status;
    }
    // Load is expressed in 32-bit pixels, and a head that is off costs nothing. With BIOS bytes
    // adding up to 60, the budget is 240000; 162000 kHz at 32 bits plus 108000 kHz at 16 bits
    // comes to 216000 and fits.
    const auto load = [](const ModeRecord* mode) -> uint64_t {
        if ((mode->Flags & kPvkGHeadOff) != 0) {
            return 0;
        }
        const uint64_t clock = mode->PixelClockKhz;
        switch (mode->BitsPerPixel) {
        case 8: return clock / 4;
        case 15:
        case 16: return clock / 2;
        case 24: return clock * 3 / 4;
        case 32: return clock;
        default: return 0;
        }
    };
    const uint64_t budget = (Bios(context, 124) + Bios(context, 125)) * uint64_t{kLimitUnitKhz};
    if (load(head1) + load(head2) > budget) {
        return SetStatus(context, kPvkGDualBandwidth);
    }
    uint32_t priority1 = 0;
    uint32_t priority2 = 0;
    // Starts at zero, so the pair is refused unless the priority computation reports that it can
    // work.
    uint32_t possible = 0;
    PvkG(context).PvkGComputeMemoryPriorities(context, head1, head2, &priority1, &priority2,
                                              &possible);
    if (!Failed(context) && possible == 0) {
        SetStatus(context, kPvkGDualBandwidth);
    }
    return context->Status;
}

// Kilohertz times bytes gives thousands of bytes per second: 65000 kHz at 32 bits is 260000. A
// depth without a byte size, including the packed formats, yields zero.
ChipStatus PvkGGetModeByteRate(ChipContext* context, ModeRecord* mode, uint32_t* rate) {
    if (Failed(context)) {
        return context->Status;
    }
    *rate = mode->PixelClockKhz * BytesPerPixel(mode->BitsPerPixel);
    return context->Status;
}

ChipStatus PvkGModeNoOp(ChipContext* context) { return context->Status; }

ChipStatus PvkGSetModeAlignment(ChipContext* context, ModeRecord* mode) {
    if (Failed(context)) {
        return context->Status;
    }
    const uint32_t layout = (context->BiosParams[115] >> 3) & 3;
    const uint32_t depth = mode->BitsPerPixel;
    mode->ChipFlags = 0;
    // Bits 3 and 4 of byte 115 choose the base value, and the first head adds 0x30. Layout 0 at 32
    // bits gives 0x35 on the first head, layout 1 gives 0x70, and layouts 2 and 3 start from zero.
    if (layout == 0) {
        mode->ChipFlags = depth == 24 ? 4 : 5;
    } else if (layout == 1) {
        mode->ChipFlags |= 0x40;
    }
    if (!IsHead2(mode)) {
        mode->ChipFlags += 0x30;
    }
    uint32_t alignment = 16;
    switch (depth) {
    case 15:
    case 16: alignment = 8; break;
    case 24: alignment = 32; break;
    case 32: alignment = 4; break;
    default: break;
    }
    // A width of exactly 2048 doubles the alignment except at 24 bits, so 32-bit modes go from 4
    // to 8.
    if (mode->Width == 2048 && depth != 24) {
        alignment *= 2;
    }
    mode->Alignment = alignment;
    mode->AlignmentSet = 1;
    return context->Status;
}

ChipStatus PvkGComputePitch(ChipContext* context, ModeRecord* mode) {
    if (Failed(context)) {
        return context->Status;
    }
    // The pitch must cover the display, the desktop and a larger pitch the caller asked for, so
    // the largest of the three is rounded up.
    uint32_t w = mode->Width > mode->VirtualWidth ? mode->Width : mode->VirtualWidth;
    // A doubled mode needs twice the width unless the caller already gave a pitch above it. The
    // width test saturates the result instead of letting it wrap.
    if ((mode->TimingFlags & kTimingDoubled) != 0 && mode->Pitch <= mode->Width) {
        mode->Pitch = mode->Width > 0x7FFFFFFF ? 0xFFFFFFFF : 2 * mode->Width;
    }
    w = w > mode->Pitch ? w : mode->Pitch;
    uint32_t granule = 32;
    uint32_t limit = 16384;
    const uint32_t depth = mode->BitsPerPixel;
    if (!IsHead2(mode)) {
        switch (depth) {
        case 8: granule = 64; limit = 16384; break;
        case 15:
        case 16: granule = 32; limit = 8192; break;
        case 24: granule = 64; limit = 5461; break;
        case 32: granule = 32; limit = 4096; break;
        default: return SetStatus(context, kPvkGModeDepth);
        }
    } else {
        if (depth == 0x20000 || depth == 0x30000) {
            granule = 128;
        } else if (depth == 0x90000 || depth == 0xA0000) {
            granule = 64;
        }
        limit = depth == 32 ? 8192 : 16384;
    }
    // In 64 bits, so that a width near 2^32 cannot round up past zero.
    const uint64_t pitch = (uint64_t{w} + granule - 1) / granule * granule;
    // Reaching the limit is already too much: at 32 bits on the first head, 4064 is the largest
    // pitch accepted and 4096 is refused. The refused value is still stored, capped to 32 bits.
    if (pitch >= limit) {
        mode->Pitch = static_cast<uint32_t>(pitch > 0xFFFFFFFF ? 0xFFFFFFFF : pitch);
        return SetStatus(context, kPvkGPitch);
    }
    mode->Pitch = static_cast<uint32_t>(pitch);
    return context->Status;
}

// Centres a desktop smaller than the display and aligns the result. An 800 by 600 desktop in a
// 1024 by 768 mode is moved by 112 pixels and 84 lines.
ChipStatus PvkGComputeStartOffset(ChipContext* context, ModeRecord* mode) {
    if (Failed(context)) {
        return context->Status;
    }
    const uint32_t depth = mode->BitsPerPixel;
    const uint64_t granule = depth == 32 ? 16 : (depth == 8 || depth == 24) ? 64 : 32;
    // A desktop larger than the display on one axis centres nothing on that axis.
    const uint64_t dx = mode->VirtualWidth < mode->Width ? (mode->Width - mode->VirtualWidth) / 2 : 0;
    const uint64_t dy =
        mode->VirtualHeight < mode->Height ? (mode->Height - mode->VirtualHeight) / 2 : 0;
    uint64_t start = uint64_t{mode->Pitch} * dy + mode->StartOffset + dx;
    uint64_t base = mode->StartOffset;
    if (start % 64 != 0) {
        // The same amount is added to both values, so the base offset moves together with the
        // centred start.
        const uint64_t add = granule - start % granule;
        start += add;
        base += add;
    }
    if (depth == 24) {
        base &= ~uint64_t{15};
    }
    // The record is written after this test, so an offset beyond 32 bits leaves both fields as
    // they were.
    if (start > 0xFFFFFFFF || base > 0xFFFFFFFF) {
        return SetStatus(context, kPvkGModeMemory);
    }
    mode->EffectiveStart = static_cast<uint32_t>(start);
    mode->StartOffset = static_cast<uint32_t>(base);
    return context->Status;
}
