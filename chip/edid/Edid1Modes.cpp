// The modes that a version 1 block lists: established-timing bits, standard-timing codes and
// detailed timing descriptors, counted and fetched by size, and searched for the smallest,
// the largest and the aspect classes.
#include "chip/core/ModeRecord.h"
#include "chip/edid/EdidBlock.h"
#include "chip/edid/EdidModeTables.h"
#include "chip/edid/EdidServices.h"

namespace {

// Bits count from the low end of each byte: bit 10 is bit 2 of byte 36. The same number picks the
// row of kEstablishedModeTable, so the table has to keep this order.
bool EstablishedBit(const uint8_t* block, uint32_t bit) {
    return ((block[kEdid1Established + bit / 8] >> (bit % 8)) & 1) != 0;
}

// Refresh is left out of the comparison, so one size listed at 60 and at 75 Hz counts as two
// modes.
bool SameSize(const ModeTiming& row, const ModeRecord* query) {
    return row.Width == query->Width && row.Height == query->Height;
}

// Calls visit(row) for every set established bit, in bit order; visit returns false to stop.
template <typename Visit>
void ForEachEstablished(const uint8_t* block, Visit visit) {
    for (uint32_t bit = 0; bit < kEstablishedBits; ++bit) {
        if (EstablishedBit(block, bit) && !visit(kEstablishedModeTable[bit])) {
            return;
        }
    }
}

// Every (standard-timing slot, DMT row) pair whose codes are equal, slots in order.
template <typename Visit>
void ForEachStandard(const uint8_t* block, Visit visit) {
    for (uint32_t slot = 0; slot < kEdid1StandardSlots; ++slot) {
        const uint8_t* code = block + kEdid1Standard + 2 * slot;
        if (code[0] == kStandardUnused || code[1] == kStandardUnused) {
            continue;
        }
        // The scan goes on after a match, so rows that share a code are each visited; it ends at
        // the row whose width is kModeTableEnd.
        for (const DmtMode* row = kDmtModeTable; row->Timing.Width != kModeTableEnd; ++row) {
            if (row->Code[0] == code[0] && row->Code[1] == code[1] && !visit(row->Timing)) {
                return;
            }
        }
    }
}

// Monitor descriptors are passed over, so the visitor gets only timings, in block order, and
// returns false to stop.
template <typename Visit>
void ForEachDetailed(const uint8_t* block, Visit visit) {
    for (uint32_t i = 0; i < kEdid1DescriptorCount; ++i) {
        const uint8_t* descriptor = block + kEdid1Descriptors + kDescriptorBytes * i;
        if (IsDetailedTiming(descriptor) && !visit(descriptor)) {
            return;
        }
    }
}

// The n-th-mode rule: n past the matches records the kind's first code, no match its second.
ChipStatus Missing(ChipContext* context, uint32_t count, ChipStatus past, ChipStatus none) {
    // With two matches, n 2 records the first code; with no match at all, n 0 already records the
    // second.
    return SetStatus(context, count != 0 ? past : none);
}

// A listed size as the searches see it.
struct Candidates {
    uint32_t* width;
    uint32_t* height;
    bool smallest;
    // A size replaces the kept one only when neither dimension is worse, so the order of offers
    // matters: with 1280x1024 kept as the largest, 1600x900 is refused because 900 is below 1024.
    // The smallest search also refuses sizes under 640x480, such as 720x400.
    void Offer(uint32_t w, uint32_t h) const {
        if (smallest ? (w >= 640 && h >= 480 && w <= *width && h <= *height)
                     : (w >= *width && h >= *height)) {
            *width = w;
            *height = h;
        }
    }
};

// Every listed size of the block in the searches' order: established rows, standard-timing
// rows, detailed descriptors.
template <typename Offer>
void ForEachListedSize(const uint8_t* block, Offer offer) {
    ForEachEstablished(block, [&](const ModeTiming& row) {
        offer(row.Width, row.Height);
        return true;
    });
    ForEachStandard(block, [&](const ModeTiming& row) {
        offer(row.Width, row.Height);
        return true;
    });
    ForEachDetailed(block, [&](const uint8_t* d) {
        offer(DetailedWidth(d), DetailedHeight(d));
        return true;
    });
}

// The start values give way to the first acceptable size and double as the answer when there is
// none: 0xFFFFFFFF for the smallest, 0 for the largest. They are written before the status check,
// so a caller gets them on an error as well.
ChipStatus Search(ChipContext* context, uint32_t head, uint32_t* width, uint32_t* height,
                  bool smallest) {
    *width = smallest ? 0xFFFFFFFF : 0;
    *height = smallest ? 0xFFFFFFFF : 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const Candidates candidates{width, height, smallest};
    ForEachListedSize(MonitorBlock(context, head),
                      [&](uint32_t w, uint32_t h) { candidates.Offer(w, h); });
    return context->Status;
}

}  // namespace

// The count is cleared before the status check, so it is 0 when an earlier error stops the work.
// Of query, only the size matters; head must be a valid index of the Monitor array.
ChipStatus CountEdid1EstablishedModes(ChipContext* context, const ModeRecord* query,
                                      uint32_t head, uint32_t* count) {
    *count = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ForEachEstablished(MonitorBlock(context, head), [&](const ModeTiming& row) {
        *count += SameSize(row, query) ? 1 : 0;
        return true;
    });
    return context->Status;
}

// A slot adds one for every table row with its code and the wanted size; a code with no row in the
// table adds nothing.
ChipStatus CountEdid1StandardModes(ChipContext* context, const ModeRecord* query, uint32_t head,
                                   uint32_t* count) {
    *count = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ForEachStandard(MonitorBlock(context, head), [&](const ModeTiming& row) {
        *count += SameSize(row, query) ? 1 : 0;
        return true;
    });
    return context->Status;
}

ChipStatus CountEdid1DetailedModes(ChipContext* context, const ModeRecord* query, uint32_t head,
                                   uint32_t* count) {
    *count = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ForEachDetailed(MonitorBlock(context, head), [&](const uint8_t* d) {
        *count += DetailedWidth(d) == query->Width && DetailedHeight(d) == query->Height ? 1 : 0;
        return true;
    });
    return context->Status;
}

// mode is the query on entry and the result on return: its size selects the matches, and n counts
// from 0 among them in bit order. A first walk counts them, so that an n out of range is recorded
// before mode is touched.
ChipStatus GetEdid1EstablishedMode(ChipContext* context, ModeRecord* mode, uint32_t head,
                                   uint32_t n) {
    uint32_t count = 0;
    if (IsChipError(CountEdid1EstablishedModes(context, mode, head, &count))) {
        return context->Status;
    }
    if (n >= count) {
        return Missing(context, count, kEdidEstablishedPast, kEdidEstablishedNone);
    }
    uint32_t index = 0;
    ForEachEstablished(MonitorBlock(context, head), [&](const ModeTiming& row) {
        // index moves only when the size matches, because the left test short-circuits. For n 1,
        // the first match compares 0 and is passed, the second compares 1 and is copied.
        if (!SameSize(row, mode) || index++ != n) {
            return true;
        }
        CopyModeTiming(row, mode);
        return false;
    });
    return context->Status;
}

ChipStatus GetEdid1StandardMode(ChipContext* context, ModeRecord* mode, uint32_t head,
                                uint32_t n) {
    uint32_t count = 0;
    // A failed count leaves count at 0, so this has to return before the test of n, which would
    // otherwise record the none code over the real error.
    if (IsChipError(CountEdid1StandardModes(context, mode, head, &count))) {
        return context->Status;
    }
    if (n >= count) {
        return Missing(context, count, kEdidStandardPast, kEdidStandardNone);
    }
    uint32_t index = 0;
    ForEachStandard(MonitorBlock(context, head), [&](const ModeTiming& row) {
        if (!SameSize(row, mode) || index++ != n) {
            return true;
        }
        CopyModeTiming(row, mode);
        return false;
    });
    return context->Status;
}

ChipStatus GetEdid1DetailedMode(ChipContext* context, ModeRecord* mode, uint32_t head,
                                uint32_t n) {
    uint32_t count = 0;
    if (IsChipError(CountEdid1DetailedModes(context, mode, head, &count))) {
        return context->Status;
    }
    if (n >= count) {
        return Missing(context, count, kEdidDetailedPast, kEdidDetailedNone);
    }
    uint32_t index = 0;
    ForEachDetailed(MonitorBlock(context, head), [&](const uint8_t* d) {
        // Both size tests stand before index++, so descriptors of another size do not use up n.
        if (DetailedWidth(d) != mode->Width || DetailedHeight(d) != mode->Height ||
            index++ != n) {
            return true;
        }
        // The conversion writes the size too; it is the query's own.
        DetailedTimingToMode(context, mode, d);
        return false;
    });
    return context->Status;
}

ChipStatus FindSmallestEdid1Mode(ChipContext* context, uint32_t head, uint32_t* width,
                                 uint32_t* height) {
    return Search(context, head, width, height, true);
}

ChipStatus FindLargestEdid1Mode(ChipContext* context, uint32_t head, uint32_t* width,
                                uint32_t* height) {
    return Search(context, head, width, height, false);
}

ChipStatus GetEdid1AspectClasses(ChipContext* context, uint32_t head, uint32_t* classes) {
    *classes = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // The classes of all listed sizes are joined by OR, so order and repeats do not matter, and a
    // block without modes gives 0.
    ForEachListedSize(MonitorBlock(context, head),
                      [&](uint32_t w, uint32_t h) { *classes |= GetAspectClass(w, h); });
    return context->Status;
}
