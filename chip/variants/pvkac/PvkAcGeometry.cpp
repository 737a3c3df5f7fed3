// The mode geometry of PvkA and PvkC: alignment, pitch from the RAMDAC's pitch lists, and the
// offset at which a frame crosses the 4 MB boundary of the two memory banks.
#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/core/ModeRecord.h"
#include "chip/modeset/ClassicMode.h"
#include "chip/modeset/ClassicModeSupport.h"
#include "chip/variants/pvkac/PvkAcOps.h"

namespace {

// Works out how a mode is laid out in memory for either chip. The pitch is the first entry of a
// list that holds the frame's width, with the list chosen by chip, depth and whether the mode is
// packed. The split offset is then derived from that pitch, so ComputePitch has to run before
// ComputeSplitOffset. Both store into the ModeRecord and report problems through the context's
// Status, and an error already there makes each step return without touching the mode.
constexpr uint32_t kEnd = 0x80000000;
constexpr uint32_t kTwoMegabytes = 2u << 20;
constexpr uint32_t kBankBoundary = 0x400000;
constexpr ChipStatus kPitchTooWide = 0xB150D140;
constexpr ChipStatus kPitchDepth = 0xB150D100;

// PvkA's lists, then PvkC's, each ending with kEnd.
constexpr uint32_t kA8Packed[] = {512, 640, 768, 1024, 1152, 1280, 1920, 2048, kEnd};
constexpr uint32_t kAPlain[] = {640, 768, 960, 1024, 1152, 1280, 1600, 1920, 2048, kEnd};
constexpr uint32_t kAWide[] = {640, 768, 800, 960, 1024, 1152, 1280, 1600, 1920, 2048, kEnd};
constexpr uint32_t kC8Packed[] = {512, 640, 768, 1024, 1152, 1280, 1664, 1920, 2048, kEnd};
constexpr uint32_t kCPlain[] = {512, 640, 768, 832, 960, 1024, 1152, 1280, 1600, 1664, 1920,
                                2048, kEnd};
constexpr uint32_t kCWide[] = {512, 640, 768, 800, 832, 960, 1024, 1152, 1280, 1600, 1664,
                               1920, 2048, kEnd};
constexpr uint32_t k24Packed[] = {512, 640, 768, 1024, 1152, 1280, 2048, kEnd};

// A width above the last entry returns kEnd itself, which is far over 2048 and so makes
// ComputePitch report kPitchTooWide.
uint32_t FirstAtLeast(const uint32_t* list, uint32_t width) {
    while (*list != kEnd && *list < width) {
        ++list;
    }
    return *list;
}

// The packing granule of a depth, in pixels, or 0.
uint32_t Granule(uint32_t bitsPerPixel) {
    // Each granule is a whole number of 128-byte units: 128 x 1, 64 x 2 and 32 x 4 bytes are one
    // unit, and 128 x 3 bytes at 24 bits are three.
    switch (bitsPerPixel) {
    case 8:
    case 24: return 128;
    case 15:
    case 16: return 64;
    case 32: return 32;
    default: return 0;
    }
}

uint32_t PitchBytesPerPixel(uint32_t bitsPerPixel) {
    // Depth 15 needs its own case, as 15 / 8 would give 1.
    return bitsPerPixel == 15 ? 2 : bitsPerPixel / 8;
}

ChipStatus ComputePitch(ChipContext* context, ModeRecord* mode, bool pvkC) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t b = PitchBytesPerPixel(mode->BitsPerPixel);
    uint32_t action = 0;
    ClassicGetModeAction(context, mode, pvkC ? ClassicChip::kPvkC : ClassicChip::kPvkA, &action);
    const uint32_t w = mode->Width > mode->VirtualWidth ? mode->Width : mode->VirtualWidth;
    const uint32_t h = mode->Height > mode->VirtualHeight ? mode->Height : mode->VirtualHeight;
    mode->Flags &= ~kModePackingMask;
    // Widened to 64 bits so that the sum of the two sizes cannot wrap.
    if (uint64_t{context->MemorySize} + context->MemorySizeExtra > kTwoMegabytes) {
        mode->Flags |= kModePacked;
    }
    const uint32_t* packed = pvkC ? kC8Packed : kA8Packed;
    const uint32_t* plain = pvkC ? kCPlain : kAPlain;
    const uint32_t* wide = pvkC ? kCWide : kAWide;
    // The first list serves packed modes and the second unpacked ones. For PvkC at 16 bits a width
    // of 800 gives 832 packed and 800 unpacked.
    const uint32_t* first = packed;
    const uint32_t* second = packed;
    switch (mode->BitsPerPixel) {
    case 8: second = plain; break;
    case 15:
    case 16: first = plain; second = wide; break;
    case 24: first = k24Packed; second = plain; break;
    case 32: first = wide; second = wide; break;
    default: SetStatus(context, kPitchDepth); break;
    }
    const uint32_t p1 = FirstAtLeast(first, w);
    const uint32_t p2 = FirstAtLeast(second, w);
    // A frame that fits below 2 MB is not packed with this RAMDAC. At 800 x 600 and 16 bits, 832 x
    // 600 x 2 is 998400 bytes, so the flag is cleared and the pitch becomes 800. This has to come
    // before the pitch is chosen from the flag.
    if (pvkC && ExtDacId(context) == kExtDacKind33 &&
        uint64_t{p1} * h * b < kTwoMegabytes) {
        mode->Flags &= ~kModePackingMask;
    }
    mode->Pitch = (mode->Flags & kModePackingMask) != 0 ? p1 : p2;
    if (mode->Pitch > 2048) {
        SetStatus(context, kPitchTooWide);
    }
    return context->Status;
}

ChipStatus ComputeSplitOffset(ChipContext* context, ModeRecord* mode, const PvkAcTraits& chip) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    mode->EffectiveStart = 0;
    mode->StartOffset = 0;
    const uint32_t granule = Granule(mode->BitsPerPixel);
    if (granule == 0) {
        return SetStatus(context, chip.splitWrongDepth);
    }
    const uint64_t b = PitchBytesPerPixel(mode->BitsPerPixel);
    const uint64_t line = uint64_t{mode->Pitch} * b;
    // A frame that ends exactly at the boundary needs no split. A pitch of 0 also returns here,
    // which keeps the remainder below from dividing by 0.
    if (uint64_t{mode->VirtualHeight} * line <= kBankBoundary) {
        return context->Status;
    }
    // The pixels of the crossing line that lie before the boundary. At pitch 1600 and 32 bits a
    // line is 6400 bytes, 655 lines leave 2304 bytes, and the split is at pixel 576, a multiple of
    // 32. At pitch 1280 and 24 bits, 1024 bytes are left, giving pixel 341, which is not a
    // multiple of 128 and is reported as misaligned.
    const uint32_t s = static_cast<uint32_t>((kBankBoundary % line) / b);
    mode->EffectiveStart = s;
    mode->StartOffset = s;
    if (s % granule != 0) {
        SetStatus(context, chip.splitMisaligned);
    }
    return context->Status;
}

ChipStatus SetModeAlignment(ChipContext* context, ModeRecord* mode, bool pvkC) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    mode->AlignmentSet = 1;
    const uint32_t granule = Granule(mode->BitsPerPixel);
    // A depth without a granule leaves Alignment as it was and raises no error here.
    if (granule != 0) {
        mode->Alignment = granule;
    }
    mode->ChipFlags = !pvkC ? 16 : (mode->BitsPerPixel == 24 ? 28 : 31);
    return context->Status;
}

}  // namespace

// The wrappers below give each chip its own entry point; those for the split pass the whole traits
// record because its status values differ by chip.
ChipStatus PvkAComputePitch(ChipContext* context, ModeRecord* mode) {
    return ComputePitch(context, mode, false);
}
ChipStatus PvkCComputePitch(ChipContext* context, ModeRecord* mode) {
    return ComputePitch(context, mode, true);
}
ChipStatus PvkAComputeSplitOffset(ChipContext* context, ModeRecord* mode) {
    return ComputeSplitOffset(context, mode, kPvkATraits);
}
ChipStatus PvkCComputeSplitOffset(ChipContext* context, ModeRecord* mode) {
    return ComputeSplitOffset(context, mode, kPvkCTraits);
}
ChipStatus PvkASetModeAlignment(ChipContext* context, ModeRecord* mode) {
    return SetModeAlignment(context, mode, false);
}
ChipStatus PvkCSetModeAlignment(ChipContext* context, ModeRecord* mode) {
    return SetModeAlignment(context, mode, true);
}
