// The modes that a version 2 block lists: its timing map, the detailed timings and the timing
// codes, counted and fetched by size and searched. Counts and offsets come from the block, so
// every entry is taken only when it lies wholly inside the block's 256 bytes.
#include "chip/core/ModeRecord.h"
#include "chip/edid/EdidBlock.h"
#include "chip/edid/EdidModeTables.h"
#include "chip/edid/EdidServices.h"

namespace {

// On a context already in error the decoder leaves the map zeroed, and a map with zero counts
// makes both walks below visit nothing.
Edid2TimingMap MapOf(ChipContext* context, const uint8_t* block) {
    Edid2TimingMap map{};
    DecodeEdid2TimingMap(context, block, &map);
    return map;
}

// Entries outside the block are skipped and every other one is handed on as a timing, with no test
// for monitor descriptors.
template <typename Visit>
void ForEachDetailed(const uint8_t* block, const Edid2TimingMap& map, Visit visit) {
    for (uint32_t i = 0; i < map.DetailedCount; ++i) {
        const int32_t at = Edid2Entry(map.DetailedOffset, i, kDescriptorBytes);
        if (at >= 0 && !visit(block + at)) {
            return;
        }
    }
}

template <typename Visit>
void ForEachCode(const uint8_t* block, const Edid2TimingMap& map, Visit visit) {
    for (uint32_t i = 0; i < map.CodeCount; ++i) {
        const int32_t at = Edid2Entry(map.CodeOffset, i, kTimingCodeBytes);
        if (at >= 0 && !visit(block + at)) {
            return;
        }
    }
}

// All three values have to match exactly; a code whose size or rate has no row gives null and so
// is not counted as a mode.
const ModeTiming* TimingCodeRow(uint32_t width, uint32_t height, uint32_t refresh) {
    for (const ModeTiming* row = kTimingCodeModeTable; row->Width != kModeTableEnd; ++row) {
        if (row->Width == width && row->Height == height && row->RefreshHz == refresh) {
            return row;
        }
    }
    return nullptr;
}

// A timing code's size; false for a code without an aspect, which is recorded.
bool CodeSize(ChipContext* context, const uint8_t* code, uint32_t* width, uint32_t* height) {
    *width = (code[0] + 16u) * 16u;
    // The aspect is a divisor below, so 0 has to be turned away first; width is already written by
    // then, height is not. A code[0] of 48 gives width 1024, and with aspect 133 the quotient 769
    // becomes 768 once the low three bits are cleared.
    if (code[2] == 0) {
        SetStatus(context, kEdidTimingCodeNoAspect);
        return false;
    }
    *height = (*width * 100u / code[2]) & ~7u;
    return true;
}

// The table row of a code of the queried size, or null.
const ModeTiming* MatchingCode(ChipContext* context, const uint8_t* code,
                               const ModeRecord* query) {
    uint32_t width = 0;
    uint32_t height = 0;
    if (!CodeSize(context, code, &width, &height) || width != query->Width ||
        height != query->Height) {
        return nullptr;
    }
    return TimingCodeRow(width, height, code[3]);
}

// Every listed size in the searches' order: timing codes, then detailed timings.
template <typename Offer>
void ForEachListedSize(ChipContext* context, const uint8_t* block, Offer offer) {
    const Edid2TimingMap map = MapOf(context, block);
    ForEachCode(block, map, [&](const uint8_t* code) {
        uint32_t width = 0;
        uint32_t height = 0;
        // A code without an aspect is left out of the offers, but the walk goes on to the next
        // codes and the detailed timings.
        if (CodeSize(context, code, &width, &height)) {
            offer(width, height);
        }
        return true;
    });
    ForEachDetailed(block, map, [&](const uint8_t* t) {
        offer(DetailedWidth(t), DetailedHeight(t));
        return true;
    });
}

ChipStatus Search(ChipContext* context, uint32_t head, uint32_t* width, uint32_t* height,
                  bool smallest) {
    *width = smallest ? 0xFFFFFFFF : 0;
    *height = smallest ? 0xFFFFFFFF : 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ForEachListedSize(context, MonitorBlock(context, head), [&](uint32_t w, uint32_t h) {
        // Both dimensions have to pass together. For the smallest, 800x600 followed by 640x480
        // ends at 640x480; for the largest, a kept 1024x768 is not displaced by 1280x720.
        if (smallest ? (w >= 640 && h >= 480 && w <= *width && h <= *height)
                     : (w >= *width && h >= *height)) {
            *width = w;
            *height = h;
        }
    });
    return context->Status;
}

}  // namespace

// The sections follow one another from byte 128: luminance table, frequency ranges, range limits,
// timing codes, detailed timings. Each offset is the previous one plus that section's size, so the
// assignments below depend on their order. With counts 0x05 and timings 0x11 there is one range at
// 128, one limit at 136, two codes at 163 and one detailed timing at 171.
ChipStatus DecodeEdid2TimingMap(ChipContext* context, const uint8_t* block, Edid2TimingMap* map) {
    *map = {};
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t counts = block[kEdid2MapCounts];
    const uint8_t timings = block[kEdid2MapTimings];
    uint32_t luminance = 0;
    if ((counts & kEdid2LuminanceTable) != 0) {
        const uint8_t table = block[kEdid2Sections];
        // The table is its own leading byte plus one or three bytes for each entry, by bit 7: 0x85
        // means 5 entries of 3 and takes 16 bytes. Without a table the length stays 0.
        luminance = (table & 0x1Fu) * ((table & 0x80) != 0 ? 3u : 1u) + 1u;
    }
    map->RangeCount = (counts >> 2) & 7;
    map->RangeOffset = static_cast<uint8_t>(kEdid2Sections + luminance);
    map->LimitCount = counts & 3;
    map->LimitOffset = static_cast<uint8_t>(map->RangeOffset + kFrequencyRangeBytes * map->RangeCount);
    // The fields allow 31 codes and 7 detailed timings, more than fits after byte 128, which is
    // why the walks check each entry with Edid2Entry.
    map->CodeCount = timings >> 3;
    map->CodeOffset = static_cast<uint8_t>(map->LimitOffset + kRangeLimitBytes * map->LimitCount);
    map->DetailedCount = timings & 7;
    map->DetailedOffset = static_cast<uint8_t>(map->CodeOffset + kTimingCodeBytes * map->CodeCount);
    return context->Status;
}

ChipStatus CountEdid2DetailedModes(ChipContext* context, const ModeRecord* query, uint32_t head,
                                   uint32_t* count) {
    *count = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t* block = MonitorBlock(context, head);
    ForEachDetailed(block, MapOf(context, block), [&](const uint8_t* t) {
        *count += DetailedWidth(t) == query->Width && DetailedHeight(t) == query->Height ? 1 : 0;
        return true;
    });
    return context->Status;
}

// A code counts only when its size equals the query's and its rate has a table row. A code without
// an aspect is recorded in the status whatever size is asked for.
ChipStatus CountEdid2TimingCodeModes(ChipContext* context, const ModeRecord* query,
                                     uint32_t head, uint32_t* count) {
    *count = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t* block = MonitorBlock(context, head);
    ForEachCode(block, MapOf(context, block), [&](const uint8_t* code) {
        *count += MatchingCode(context, code, query) != nullptr ? 1 : 0;
        return true;
    });
    return context->Status;
}

ChipStatus GetEdid2DetailedMode(ChipContext* context, ModeRecord* mode, uint32_t head,
                                uint32_t n) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t* block = MonitorBlock(context, head);
    uint32_t index = 0;
    bool found = false;
    ForEachDetailed(block, MapOf(context, block), [&](const uint8_t* t) {
        // The conversion goes into a copy, so a timing of another size leaves the caller's query
        // as it was for the next comparison.
        ModeRecord converted = *mode;
        DetailedTimingToMode(context, &converted, t);
        if (converted.Width != mode->Width || converted.Height != mode->Height || index++ != n) {
            return true;
        }
        *mode = converted;
        found = true;
        return false;
    });
    // One code covers both an n past the matches and no match at all.
    return found ? context->Status : SetStatus(context, kEdid2DetailedNone);
}

ChipStatus GetEdid2TimingCodeMode(ChipContext* context, ModeRecord* mode, uint32_t head,
                                  uint32_t n) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t* block = MonitorBlock(context, head);
    uint32_t index = 0;
    // match points into the mode table, so it stays usable after the walk ends.
    const ModeTiming* match = nullptr;
    ForEachCode(block, MapOf(context, block), [&](const uint8_t* code) {
        const ModeTiming* row = MatchingCode(context, code, mode);
        if (row == nullptr || index++ != n) {
            return true;
        }
        match = row;
        return false;
    });
    // The walk itself can record a code without an aspect. An error from it is returned ahead of
    // the none code, and before mode is written.
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (match == nullptr) {
        return SetStatus(context, kEdid2TimingCodeNone);
    }
    CopyModeTiming(*match, mode);
    return context->Status;
}

ChipStatus FindSmallestEdid2Mode(ChipContext* context, uint32_t head, uint32_t* width,
                                 uint32_t* height) {
    return Search(context, head, width, height, true);
}

ChipStatus FindLargestEdid2Mode(ChipContext* context, uint32_t head, uint32_t* width,
                                uint32_t* height) {
    return Search(context, head, width, height, false);
}

ChipStatus GetEdid2AspectClasses(ChipContext* context, uint32_t head, uint32_t* classes) {
    *classes = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // Timing codes and detailed timings both add their classes by OR; a code without an aspect
    // adds none.
    ForEachListedSize(context, MonitorBlock(context, head),
                      [&](uint32_t w, uint32_t h) { *classes |= GetAspectClass(w, h); });
    return context->Status;
}
