// The geometry that mode checking and setting of PvkB, PvkD and PvkH use: alignment, pitch
// and the start offset of a desktop smaller than the display.
#include "chip/core/ChipContext.h"
#include "chip/core/ModeRecord.h"
#include "chip/variants/pvkbdh/ClassicChipValues.h"
#include "chip/variants/pvkbdh/PvkBdhOps.h"

namespace {

// Exclusive: 8191 is the widest that passes, and it rounds up to 8192.
constexpr uint32_t kPitchLimit = 8192;
constexpr uint32_t kActionSecondDevice = 3;
constexpr uint32_t kActionTv = 4;
constexpr uint32_t kHeadOffsetPvkH = 256;
constexpr uint32_t kHeadOffsetFloorPvkH = 1024;

// Memory type 6 counts as special on PvkD only; type 5 does on all three.
bool SpecialMemory(const ChipContext* context, ClassicKind kind) {
    return context->MemoryType == 5 || (kind == ClassicKind::kPvkD && context->MemoryType == 6);
}

// Fills the alignment and the chip flags from depth and memory type alone, so it can be run again
// at any time with the same result.
ChipStatus SetModeAlignment(ChipContext* context, ClassicKind kind, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t depth = mode->BitsPerPixel;
    const bool special = SpecialMemory(context, kind);
    mode->AlignmentSet = 1;
    // In pixels: 4 at 16 bits, 2 at 32 bits and 8 at 8 bits all come to 8 bytes.
    mode->Alignment = depth == 15 || depth == 16 ? 4 : depth == 32 ? 2 : 8;
    // On PvkD with ordinary memory, depth 32 gives 0x35 and depth 24 gives 0x34; special memory
    // leaves 0x30 at any depth. The other two chips have 0x10 in place of 0x30.
    uint32_t flags = depth != 24 && !special ? 1u : 0u;
    flags |= special ? 0u : 4u;
    mode->ChipFlags = flags | (kind == ClassicKind::kPvkD ? 0x30u : 0x10u);
    return context->Status;
}

// Half the difference centres the desktop: 800 in 1024 gives 112. A desktop that is not smaller
// gives 0, which also keeps the unsigned subtraction from wrapping.
uint32_t DesktopInset(uint32_t display, uint32_t desktop) {
    return desktop < display ? (display - desktop) / 2 : 0;
}

// Grows the offset to the next multiple of the granule of its depth; the growth is returned.
uint32_t RoundToGranule(uint32_t* offset, uint32_t depth) {
    // Every granule below (16, 32 or 64) divides 64, so a multiple of 64 is aligned at any depth.
    if (*offset % 64 == 0) {
        return 0;
    }
    const uint32_t g = depth == 15 || depth == 16 ? 32 : depth == 32 ? 16 : 64;
    // Offset 112 at depth 8 is 48 past a multiple of 64, so it grows by 16 to 128.
    const uint32_t grow = g - *offset % g;
    *offset += grow;
    return grow;
}

}  // namespace

ChipStatus PvkBSetModeAlignment(ChipContext* context, ModeRecord* mode) {
    return SetModeAlignment(context, ClassicKind::kPvkB, mode);
}
ChipStatus PvkDSetModeAlignment(ChipContext* context, ModeRecord* mode) {
    return SetModeAlignment(context, ClassicKind::kPvkD, mode);
}
ChipStatus PvkHSetModeAlignment(ChipContext* context, ModeRecord* mode) {
    return SetModeAlignment(context, ClassicKind::kPvkH, mode);
}

// The pitch is in pixels. It starts from the widest of the sizes asked for, is rounded by depth,
// and is then adjusted for the second device and the TV.
ChipStatus ClassicComputePitch(ChipContext* context, const ClassicChipValues& chip, ModeRecord* mode,
                               uint32_t action) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t w = mode->Width > mode->VirtualWidth ? mode->Width : mode->VirtualWidth;
    // PvkD and PvkH honour a larger pitch already in the record; PvkB ignores what stands there
    // and overwrites it.
    if (chip.kind != ClassicKind::kPvkB && mode->Pitch > w) {
        w = mode->Pitch;
    }
    // Checked before any rounding, so that a width near the top of the range cannot wrap.
    if (w >= kPitchLimit) {
        return SetStatus(context, chip.pitchTooWide);
    }
    // Rounds up to 64 pixels at depths 8 and 24 and to 32 at the others: width 800 becomes 832 at
    // depth 8 and stays 800 at depth 16. Any other depth is reported and leaves the pitch
    // untouched.
    switch (mode->BitsPerPixel) {
    case 8:
    case 24: mode->Pitch = (w + 63) & ~63u; break;
    case 15:
    case 16:
    case 32: mode->Pitch = (w + 31) & ~31u; break;
    default: return SetStatus(context, chip.pitchDepth);
    }
    if (action == kActionSecondDevice || action == kActionTv) {
        // PvkB takes fixed pitches for three widths; other widths keep the rounded value.
        if (chip.kind == ClassicKind::kPvkB) {
            switch (mode->Width) {
            case 640: mode->Pitch = 640; break;
            case 800: mode->Pitch = 832; break;
            case 1024: mode->Pitch = 1088; break;
            default: break;
            }
        } else if (mode->Pitch == mode->Width && mode->Width > 640) {
            // Adding a full 64 before rounding down always makes the pitch larger than the width:
            // 1024 becomes 1088 and 800 becomes 832.
            mode->Pitch = (mode->Pitch + 64) & ~63u;
        }
    }
    return context->Status;
}

ChipStatus PvkBComputePitch(ChipContext* context, ModeRecord* mode, uint32_t action) {
    return ClassicComputePitch(context, kPvkBChip, mode, action);
}
ChipStatus PvkDComputePitch(ChipContext* context, ModeRecord* mode, uint32_t action) {
    return ClassicComputePitch(context, kPvkDChip, mode, action);
}
ChipStatus PvkHComputePitch(ChipContext* context, ModeRecord* mode, uint32_t action) {
    return ClassicComputePitch(context, kPvkHChip, mode, action);
}

// The inset applies only when the desktop is lower than the display. For 800x600 in 1024x768 with
// pitch 1024 at depth 8, dx is 112 and dy 84, so the start is 86128; it grows by 16 to 86144 and
// StartOffset becomes 16.
ChipStatus PvkBComputeStartOffset(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t dx = 0;
    uint32_t dy = 0;
    if (mode->VirtualHeight < mode->Height) {
        dx = DesktopInset(mode->Width, mode->VirtualWidth);
        dy = (mode->Height - mode->VirtualHeight) / 2;
    }
    mode->EffectiveStart = mode->Pitch * dy + dx;
    mode->StartOffset = RoundToGranule(&mode->EffectiveStart, mode->BitsPerPixel);
    return context->Status;
}

// Unlike PvkB, a desktop that is smaller in either direction is centred, and a head offset of 256
// pixels may be added before rounding.
ChipStatus PvkHComputeStartOffset(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t depth = mode->BitsPerPixel;
    const bool inset = mode->VirtualWidth < mode->Width || mode->VirtualHeight < mode->Height;
    const uint32_t dx = inset ? DesktopInset(mode->Width, mode->VirtualWidth) : 0;
    const uint32_t dy = inset ? DesktopInset(mode->Height, mode->VirtualHeight) : 0;
    mode->StartOffset = 0;
    mode->EffectiveStart = mode->Pitch * dy + dx;
    // Only a start of 1024 or more at a depth other than 15, 16 or 32 goes without the head
    // offset. A full-size desktop starts at 0 and so ends at 256, with StartOffset 256.
    if (mode->EffectiveStart < kHeadOffsetFloorPvkH || depth == 15 || depth == 16 || depth == 32) {
        mode->StartOffset = kHeadOffsetPvkH;
        mode->EffectiveStart += kHeadOffsetPvkH;
    }
    const uint32_t grow = RoundToGranule(&mode->EffectiveStart, depth);
    if (grow != 0) {
        mode->StartOffset = grow;
    }
    return context->Status;
}

// Aligns in bytes where the other two chips align in pixels. StartOffset is also an input here:
// the value already in the record is added to the start, so the caller must have set it.
ChipStatus PvkDComputeStartOffset(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // Below 8 bits per pixel (a blank request has depth 0) a pixel counts as one byte, as
    // the memory budget counts it, so that the granule is never 0.
    uint32_t b = (mode->BitsPerPixel + 1) / 8;
    if (b == 0) {
        b = 1;
    }
    const bool inset = mode->VirtualWidth < mode->Width || mode->VirtualHeight < mode->Height;
    const uint32_t dx = inset ? DesktopInset(mode->Width, mode->VirtualWidth) : 0;
    const uint32_t dy = inset ? DesktopInset(mode->Height, mode->VirtualHeight) : 0;
    mode->EffectiveStart = mode->Pitch * dy + mode->StartOffset + dx;
    // In bytes: 256 for two and four bytes per pixel, 64 for one and 192 for three.
    const uint32_t granule = b == 2 || b == 4 ? 256 : 64 * b;
    const uint32_t bytes = mode->EffectiveStart * b;
    if (bytes % granule != 0) {
        // Converted back to pixels; the division is exact because both the start in bytes and the
        // granule are multiples of b. Start 100 at depth 32 is 400 bytes, 144 past 256, so it
        // grows by 112 bytes or 28 pixels to 128.
        const uint32_t grow = (granule - bytes % granule) / b;
        mode->EffectiveStart += grow;
        mode->StartOffset += grow;
    }
    // Must come first: the next line uses the Alignment that this call sets for the depth.
    PvkDSetModeAlignment(context, mode);
    mode->StartOffset &= ~mode->Alignment;
    return context->Status;
}
