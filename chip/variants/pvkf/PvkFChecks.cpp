// PvkF's mode checks and the mode words they complete: the output configuration that a flag
// word names, the pitch, the start offsets and the alignment words, the memory budget and the
// clock and refresh limits.
#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "chip/edid/EdidBlock.h"
#include "chip/variants/pvkf/PvkFAccess.h"

namespace {

using namespace pvkf;

// Settles whether a mode can be shown and fills in the words that programming it needs, with the
// mode record and the status in the context as the shared state. The memory check drives most of
// it: flags become a configuration index, the index picks the device, size, zoom and depth rules,
// and then pitch, start offset and alignment are computed in that order, because each reads what
// the one before it wrote. The clock check uses the stored pitch, so the pitch has to be computed
// first. Rule failures are recorded in the status, and every entry point returns at once when it
// finds an error there.
struct OutputConfig {
    uint32_t flags;
    uint32_t index;
};
// The masked flag word has to equal an entry exactly, so 0x1200000 gives 2 while one extra masked
// bit gives no match. Index 0 is absent from the table, which lets callers read 0 as "no
// configuration".
constexpr OutputConfig kOutputConfigs[] = {
    {0x100000, 1},   {0x1200000, 2},  {0x11600000, 3}, {0x9600000, 4},  {0x3600000, 5},
    {0x10400000, 6}, {0x8400000, 7},  {0x2400000, 8},  {0x180000, 9},   {0x1280000, 10},
    {0x11680000, 11}, {0x9680000, 12}, {0x3680000, 13}, {0x5680000, 14}, {0x10480000, 15},
    {0x8480000, 16}, {0x2480000, 17}, {0x4C80000, 18}, {0x880000, 19},
};

struct Size {
    uint32_t width;
    uint32_t height;
};
constexpr Size kTvSizes[] = {{640, 400}, {640, 480}, {720, 480}, {720, 576}, {800, 600}, {1024, 768}};
constexpr Size kNativeTvSizes[] = {{704, 486}, {712, 486}, {720, 486}, {720, 484},
                                   {720, 480}, {704, 576}, {712, 576}, {720, 576}};

// In bits per line: 0x20000 is 1024 units of 128 bits, the same bound that the clock check
// applies. At 32 bits per pixel a pitch of 4096 reaches it and is refused.
constexpr uint32_t kMaxHead1PitchBits = 0x20000;
constexpr uint64_t kMaxUsedBytes = 0x1000000;
constexpr uint32_t kMinClockKhz = 7000;
constexpr uint32_t kMaxExternalKhz = 135000;
constexpr uint32_t kMaxSecondDeviceKhz = 112000;
constexpr uint32_t kPickyMonitor = 0x0E114513;  // needs 74 Hz and more on head 1
constexpr uint32_t kPickyHead1MinHz = 74;
constexpr uint32_t kPickyHead2MaxHz = 61;

template <size_t N>
bool OneOf(const Size (&sizes)[N], uint32_t width, uint32_t height) {
    return std::any_of(std::begin(sizes), std::end(sizes),
                       [&](const Size& s) { return s.width == width && s.height == height; });
}

bool In(uint32_t c, std::initializer_list<uint32_t> set) {
    return std::find(set.begin(), set.end(), c) != set.end();
}

bool IsBudgetDepth(uint32_t bits) { return BytesPerPixel(bits) != 0; }

// A 15-bit pixel is stored in 16 bits, so line sizes have to count 16.
uint32_t PitchBits(uint32_t bits) { return bits == 15 ? 16 : bits; }

// Gives bytes per pixel: 8 gives 1, 15 and 16 give 2, 24 gives 3 and 32 gives 4. Values from
// 0x10000 up count as two bytes, and a depth below 7 gives 0, which the start offset code has to
// allow for.
uint32_t Granule(uint32_t bits) { return bits >= 0x10000 ? 2 : (bits + 1) / 8; }

// Half the difference of an axis where the desktop is smaller; none where it is not, so that
// a desktop larger on one axis does not wrap the other's offset.
uint32_t Centring(uint32_t display, uint32_t desktop) {
    return desktop < display ? (display - desktop) / 2 : 0;
}

// Configurations that no branch names, such as 1 or 2, have no size limit here, and neither does
// index 0 from a failed lookup.
ChipStatus CheckSize(ChipContext* context, const ModeRecord& mode, uint32_t c) {
    const uint32_t w = mode.Width;
    const uint32_t h = mode.Height;
    bool ok = true;
    if (In(c, {4, 15, 16})) {
        ok = w >= 640 && w <= 1280 && h >= 400 && h <= 1024;
    } else if (In(c, {5, 17})) {
        ok = OneOf(kTvSizes, w, h);
    } else if (c == 10) {
        ok = w >= 640 && h >= 400;
    } else if (In(c, {14, 18, 19})) {
        ok = OneOf(kNativeTvSizes, w, h);
    }
    return ok ? context->Status : SetStatus(context, kPvkFModeSize);
}

// A packed format is known but has no limit of its own, so it returns UINT32_MAX, which no clock
// can exceed. For an unknown depth the same value comes back with known false, and the caller must
// test that first.
uint32_t DepthClockLimit(const ChipContext* context, uint32_t bits, bool* known) {
    *known = true;
    switch (bits) {
    case 8: return context->DepthClockLimit[0];
    case 15:
    case 16: return context->DepthClockLimit[1];
    case 24: return context->DepthClockLimit[2];
    case 32: return context->DepthClockLimit[3];
    default:
        *known = IsPackedFormat(bits);
        return UINT32_MAX;
    }
}

}  // namespace

// Changes the mode as well as reading it: the flag bits derived here stay in mode->Flags for later
// steps. The index is zeroed before any exit, so a failed call leaves 0.
ChipStatus PvkFGetOutputConfig(ChipContext* context, ModeRecord* mode, uint32_t* index) {
    *index = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t& flags = mode->Flags;
    if ((flags & kPvkFAnalog) != 0) {
        flags |= kPvkFOnDac;
    }
    // An external output without a stated kind takes it from the second monitor record. The order
    // matters when several bits are set: digital wins over TV, and a monitor that is merely
    // present counts as analog.
    if ((flags & kPvkFExternal) != 0 && (flags & kPvkFExternalKinds) == 0) {
        const uint32_t monitor = context->Monitor[1].Words[kMonFlags];
        if ((monitor & kMonDigital) != 0) {
            flags |= kPvkFDigital;
        } else if ((monitor & kMonTv) != 0) {
            flags |= kPvkFTv;
        } else if ((monitor & kMonitorPresent) != 0) {
            flags |= kPvkFSecondAnalog;
        }
    }
    const uint32_t key = flags & kPvkFConfigMask;
    for (const OutputConfig& config : kOutputConfigs) {
        if (config.flags == key) {
            *index = config.index;
            return context->Status;
        }
    }
    return SetStatus(context, kPvkFNoOutputConfig);
}

ChipStatus PvkFSetModeAlignment(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t bits = mode->BitsPerPixel;
    mode->Alignment = bits == 15 || bits == 16 ? 8 : bits == 24 ? 32 : bits == 32 ? 4 : 16;
    uint8_t doubled = 0;
    context->Services.Crtc1->CheckDoubleScan(context, mode, &doubled);
    mode->AlignmentSet = 1;
    const bool type5 = context->MemoryType == 5;
    uint32_t chipFlags = 0;
    // Example: a 32-bit mode on head 1 with a memory type other than 5 gets 0x35, the same mode at
    // 24 bits gets 0x34, and on head 2 with type 5 the word is 0.
    if (bits != 24 && !type5) {
        chipFlags |= 1;
    }
    if (!type5) {
        chipFlags |= 4;
    }
    if (!IsHead2(*mode)) {
        chipFlags |= 0x30;
    }
    mode->ChipFlags = chipFlags;
    return context->Status;
}

ChipStatus PvkFComputePitch(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t c = 0;
    Table(context)->PvkFGetOutputConfig(context, mode, &c);
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t bits = mode->BitsPerPixel;
    // The granule is in pixels, not bytes. A depth in neither group is refused before the pitch is
    // touched.
    uint64_t granule = 0;
    if (bits == 15 || bits == 16 || bits == 32) {
        granule = 32;
    } else if (bits == 8 || bits == 24 || IsPackedFormat(bits)) {
        granule = 64;
    } else {
        return SetStatus(context, kPvkFPitchDepth);
    }
    // The old pitch takes part, so a repeated call can keep or widen the pitch but not narrow it.
    // The 64-bit type keeps the rounding below from wrapping.
    const uint64_t widest = std::max({mode->Width, mode->VirtualWidth, mode->Pitch});
    // Example: a width of 800 becomes 832 at 24 bits, where the granule is 64, and stays 800 at 16
    // bits, where it is 32.
    uint64_t pitch = (widest + granule - 1) / granule * granule;
    const bool widenNarrowTv = In(c, {4, 7, 12, 16}) || (In(c, {5, 8, 13, 17}) && mode->Width > 640);
    // These configurations need a pitch wider than the picture, so an exact fit moves up to the
    // next multiple of 64: 1024 becomes 1088 and 800 becomes 832.
    if (pitch == mode->Width && widenNarrowTv) {
        pitch = (pitch + 64) & ~uint64_t{63};
    }
    if (pitch > UINT32_MAX) {
        return SetStatus(context, kPvkFPitchTooWide);
    }
    mode->Pitch = static_cast<uint32_t>(pitch);
    if (!IsHead2(*mode) && ((pitch * PitchBits(bits)) & ~uint64_t{127}) >= kMaxHead1PitchBits) {
        return SetStatus(context, kPvkFPitchTooWide);
    }
    return context->Status;
}

// Moves the start so that the first visible pixel, centring included, falls on a byte boundary
// that suits the depth. It multiplies by mode->Pitch, so the pitch must already be computed.
ChipStatus PvkFComputeStartOffset(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t g = Granule(mode->BitsPerPixel);
    const uint64_t dx = Centring(mode->Width, mode->VirtualWidth);
    const uint64_t dy = Centring(mode->Height, mode->VirtualHeight);
    uint64_t effective = uint64_t{mode->Pitch} * dy + mode->StartOffset + dx;
    uint64_t offset = mode->StartOffset;
    // Three-byte pixels use 192, a multiple of 3, so the division by g below leaves no remainder.
    // With g at 0 the rest is 0 as well, and the division is skipped.
    const uint64_t granuleBytes = g == 2 || g == 4 ? 256 : g == 0 ? 64 : 64 * g;
    const uint64_t rest = effective * g % granuleBytes;
    if (rest != 0) {
        // Example at 32 bits: an effective start of 100 is byte 400, 144 past a boundary, so (256
        // - 144) / 4 = 28 pixels are added and it lands on byte 512. The stored offset moves by
        // the same 28.
        const uint64_t added = (granuleBytes - rest) / g;
        effective += added;
        offset += added;
    }
    mode->EffectiveStart = static_cast<uint32_t>(std::min<uint64_t>(effective, UINT32_MAX));
    mode->StartOffset = static_cast<uint32_t>(std::min<uint64_t>(offset, UINT32_MAX));
    // Has to come before the mask below, which reads the alignment word set here for this depth.
    PvkFSetModeAlignment(context, mode);
    mode->StartOffset &= ~mode->Alignment;
    return context->Status;
}

// The rule checks do not return on failure, so one pass goes through all of them; the pitch step
// then stops on a recorded error. When no configuration was found c is 0, and none of the rules
// that depend on it fires.
ChipStatus PvkFCheckModeMemory(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PvkFServiceTable* pvkF = Table(context);
    uint32_t c = 0;
    pvkF->PvkFGetOutputConfig(context, mode, &c);
    const bool needsSecond = In(c, {3, 6, 11, 15});
    const bool needsEncoder = In(c, {4, 5, 7, 8, 12, 13, 14, 16, 17, 18});
    if ((needsSecond && !HasSecondDevice(context)) || (needsEncoder && !HasEncoder(context))) {
        SetStatus(context, kPvkFDeviceAbsent);
    }
    CheckSize(context, *mode, c);
    const uint32_t zoom = mode->Zoom;
    if (In(c, {1, 2, 9})) {
        if (zoom != 1 && zoom != 2 && zoom != 4) {
            SetStatus(context, kPvkFModeZoom);
        }
    } else if (c >= 1 && c <= 19 && zoom != 1) {
        SetStatus(context, kPvkFModeZoom);
    }
    const uint32_t bits = mode->BitsPerPixel;
    // Configurations 1 and 9 are left out here; their depth is judged by the pitch step and the
    // budget below.
    if (c >= 2 && c <= 8 && !IsBudgetDepth(bits)) {
        SetStatus(context, kPvkFModeDepth);
    } else if (c >= 10 && c <= 19 && bits != 15 && bits != 16 && bits != 32 &&
               !IsPackedFormat(bits)) {
        SetStatus(context, kPvkFModeDepth);
    }
    pvkF->PvkFComputePitch(context, mode);
    pvkF->PvkFComputeStartOffset(context, mode);
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint64_t bytes = BytesPerPixel(bits);
    if (bytes != 0) {
        // Uses the taller of screen and desktop: a pitch of 1024 with 768 lines at 4 bytes needs
        // 3145728 bytes. The start offset is in pixels and is scaled to bytes for the budget, but
        // it does not count towards the fixed cap. A 2048 by 2048 desktop at 4 bytes is exactly
        // 0x1000000 and still passes the cap.
        const uint64_t used =
            uint64_t{mode->Pitch} * std::max(mode->Height, mode->VirtualHeight) * bytes;
        const uint64_t budget = uint64_t{context->MemorySize} + context->MemorySizeExtra;
        if (used + uint64_t{mode->StartOffset} * bytes > budget || used > kMaxUsedBytes) {
            SetStatus(context, kPvkFModeMemory);
        }
    } else if (!IsPackedFormat(bits)) {
        SetStatus(context, kPvkFModeDepth);
    }
    return context->Status;
}

ChipStatus PvkFCheckModeClock(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint64_t htotal =
        uint64_t{mode->Width} + mode->HFrontPorch + mode->HSync + mode->HBackPorch;
    const uint64_t vtotal =
        uint64_t{mode->Height} + mode->VFrontPorch + mode->VSync + mode->VBackPorch;
    const uint32_t clock = mode->PixelClockKhz;
    const bool head2 = IsHead2(*mode);
    const bool interlaced = (mode->TimingFlags & kTimingInterlaced) != 0;
    // A zero total is recorded without returning, so the refresh division below has to test both
    // totals again.
    if (htotal == 0 || vtotal == 0) {
        SetStatus(context, kPvkFModeTiming);
    }
    if (clock < kMinClockKhz) {
        SetStatus(context, kPvkFClockTooLow);
    }
    if ((mode->Flags & kPvkFExternal) != 0 &&
        (clock > kMaxExternalKhz || (clock > kMaxSecondDeviceKhz && HasSecondDevice(context)))) {
        SetStatus(context, kPvkFClockTooHigh);
    }
    if (head2 && interlaced && (mode->Flags & kPvkFNativeTiming) == 0) {
        SetStatus(context, kPvkFModeTiming);
    }
    const MonitorRecord& monitor = context->Monitor[0];
    const bool edid = (monitor.Words[kMonFlags] & kMonHasEdid) != 0;
    // Applies to modes below 640 in width and also below 480 in height. A monitor maximum under 60
    // is ignored rather than used as a limit.
    if (!head2 && edid && mode->Width < 640 && mode->Height < 480) {
        const uint32_t highest = monitor.Words[kMonMaxRefresh];
        if (highest >= 60 && highest < mode->RefreshHz) {
            SetStatus(context, kPvkFModeRefresh);
        }
    }
    if (edid && (monitor.Words[kMonFlags] & kMonDigital) == 0 &&
        monitor.Words[kMonVendor] == kPickyMonitor && htotal != 0 && vtotal != 0) {
        // Whole hertz, rounded down: 108000 kHz over 1688 by 1066 gives 60, which head 1 refuses
        // and head 2 accepts. A true rate of 73.9 counts as 73 and fails on head 1.
        const uint64_t refresh = uint64_t{clock} * 1000 / (htotal * vtotal);
        if (head2 ? refresh > kPickyHead2MaxHz : refresh < kPickyHead1MinHz) {
            SetStatus(context, kPvkFModeRefresh);
        }
    }
    bool knownDepth = true;
    const uint32_t depthLimit = DepthClockLimit(context, mode->BitsPerPixel, &knownDepth);
    if (!knownDepth) {
        SetStatus(context, kPvkFClockDepth);
    } else if (clock > depthLimit) {
        SetStatus(context, kPvkFClockTooHigh);
    }
    if (clock > context->PixelPllLimit) {
        SetStatus(context, kPvkFClockTooHigh);
    }
    if (mode->VBorder != 0) {
        SetStatus(context, kPvkFModeRefresh);
    }
    PvkFServiceTable* pvkF = Table(context);
    pvkF->PvkFModeNoOp(context, mode);
    if ((mode->Flags & kPvkFTv) != 0) {
        TvModeService(context, context->Services.Tv->TvCheckStandard, mode);
    }
    pvkF->PvkFSetModeAlignment(context, mode);
    if (!head2 && !IsChipError(context->Status)) {
        // Counts 128-bit units per line, doubled when interlaced. A pitch of 2048 at 32 bits is
        // 512 units and passes; interlaced it becomes 1024 and is refused.
        uint64_t units = uint64_t{mode->Pitch} * PitchBits(mode->BitsPerPixel) / 128;
        if (interlaced) {
            units *= 2;
        }
        if (units >= 1024) {
            SetStatus(context, kPvkFModePitch);
        }
    }
    return context->Status;
}

// Kilohertz times bytes per pixel: 65000 kHz at 32 bits gives 260000. Other depths, packed formats
// included, give a rate of 0 without an error, and a product too large for 32 bits is held at the
// maximum.
ChipStatus PvkFGetModeByteRate(ChipContext* context, ModeRecord* mode, uint32_t* rate) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t bits = mode->BitsPerPixel;
    const uint64_t factor = bits == 8 ? 1 : bits == 15 || bits == 16 ? 2 : bits == 24 ? 3
                          : bits == 32 ? 4 : 0;
    *rate = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{mode->PixelClockKhz} * factor,
                                                     UINT32_MAX));
    return context->Status;
}
