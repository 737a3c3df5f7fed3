// The pixel and loop PLLs of the external RAMDAC.
#include "chip/core/ChipContext.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"
#include "chip/ramdac/RamdacRegs.h"
#include "chip/ramdac/RamdacServices.h"

namespace {

// The VCO below which the PLL runs no divider pair.
constexpr uint64_t kMinimumVcoKhz = 13750;
// These are register values counted downward, and the arithmetic uses 65 minus each: M multiplies
// by 2 up to 64, and N divides by 3 up to 26.
constexpr uint32_t kFirstM = 63;
constexpr uint32_t kLastM = 1;
constexpr uint32_t kFirstN = 62;
constexpr uint32_t kLastN = 39;
constexpr uint32_t kMaxPostShift = 3;
constexpr uint32_t kLoopDividerStep = 1600;
constexpr uint32_t kSlowLoopClockKhz = 47000;
constexpr uint32_t kFastLoopClockKhz = 130000;

uint32_t PackingOf(const ModeRecord* mode) {
    return (mode->Flags & kModePackingMask) >> kModePackingShift;
}

bool WaitForLock(ChipContext* context, uint8_t dataIndex, bool rewriteAddress) {
    for (uint32_t reads = 0; reads < kRegisterPollReads; ++reads) {
        // The pixel PLL's caller has the status address written again before each read. The loop
        // PLL's caller does not, and reads at the address its last writes left.
        if (rewriteAddress) {
            ExtDacWriteIndexed(context, kRamdacPllAddress, kPllAddressStatus);
        }
        uint8_t status = 0;
        if (IsChipError(ExtDacReadIndexed(context, dataIndex, &status))) {
            return false;
        }
        if ((status & kRamdacPllLocked) != 0) {
            return true;
        }
    }
    return false;
}

struct LoopValues {
    uint8_t n;
    uint8_t m;
    uint8_t p;
    uint8_t extra;
};

// The loop clock follows the pixel clock through the RAMDAC's pixel bus width.
LoopValues LoopValuesFor(const ChipContext* context, const ModeRecord* mode) {
    const uint32_t clock = mode->PixelClockKhz;
    const uint32_t packing = PackingOf(mode);
    const bool truecolour = mode->BitsPerPixel == 24;
    LoopValues values{};
    uint32_t q = 0;
    uint32_t bigQ = 0;
    if (truecolour) {
        // Both values have 62 in their low six bits, so 65 - 62 = 3 enters q for either revision;
        // just the top bit differs.
        values.m = context->DacRevisionFlag != 0 ? 0x3E : 0xBE;
        values.n = packing == 1 ? 0xF9 : clock > kSlowLoopClockKhz ? 0xBD : 0xFD;
        q = (65u - (values.m & 0x3F)) * (clock / 1000);
        // This is 11000 * (65 - N) with N the low six bits, as the other branch uses 2750 * (65 -
        // N). At 65000 kHz with packing other than 1, N is 61, so 44000 / 195 = 225 selects p = 1.
        bigQ = 715000 - 11000 * (values.n & 0x3Fu);
    } else {
        // Depths below 8 bits are not admitted; a byte of pixel keeps the division defined.
        uint32_t bytes = mode->BitsPerPixel == 15 ? 2 : mode->BitsPerPixel / 8;
        bytes = bytes == 0 ? 1 : bytes;
        const uint32_t k = packing == 1 ? 32 : 16;
        // The low six bits become 65 minus the number of pixels in k bytes. For 8 bits and k = 16
        // that is 49, and the byte is 0xB1 before the next test adds bit 6.
        values.n = static_cast<uint8_t>((0xC1 - k / bytes) | 0x80);
        if (packing == 1 || mode->BitsPerPixel == 8 || clock <= kFastLoopClockKhz) {
            values.n |= 0xC0;
        }
        values.m = 0x3D;
        q = clock / 1000;
        bigQ = 178750 - 2750 * (values.n & 0x3Fu);
    }
    // A clock below 1000 kHz makes q zero; the ratio is then taken as 0, which selects p = 0.
    const uint32_t ratio = q == 0 ? 0 : bigQ / q;
    // The value 3 stands for ratios from 801 up. Beyond 1600 a further divider goes into extra,
    // which the caller ORs into the loop control register. At 8 bits, packing 0 and 25175 kHz,
    // 44000 / 25 = 1760, so p is 3 and extra is 1.
    uint8_t p = 3;
    if (ratio < 201) {
        p = 0;
    } else if (ratio < 401) {
        p = 1;
    } else if (ratio < 801) {
        p = 2;
    } else if (ratio > kLoopDividerStep) {
        values.extra = static_cast<uint8_t>(ratio / kLoopDividerStep);
    }
    values.p = static_cast<uint8_t>(p | (truecolour ? 0xF8 : 0xF0));
    return values;
}

}  // namespace

ChipStatus ExtDacSearchPixelPll(ChipContext* context, uint32_t khz, uint8_t* n, uint8_t* m,
                                uint8_t* p) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint64_t limit = context->PixelPllLimit;
    uint64_t f = khz;
    // A clock above the limit is recorded in the status, yet the search still goes on and fills in
    // the dividers for the limit itself.
    if (f > limit) {
        f = limit;
        SetStatus(context, kRamdacClockAboveLimit);
    }
    uint32_t shift = kMaxPostShift;
    // Takes the largest shift that keeps the VCO within the limit. Because f was capped above,
    // shift 0 always fits. For 65000 under 220000, 520000 and 260000 are refused and 130000 leaves
    // shift 1.
    while (shift > 0 && (f << shift) > limit) {
        --shift;
    }
    if ((f << shift) <= kMinimumVcoKhz) {
        // No divider pair exists; n, m and p would be whatever the caller held.
        return SetStatus(context, kRamdacClockTooLow);
    }
    const uint64_t tolerance = f * 5 / 1000;
    uint64_t best = UINT64_MAX;
    // The counters are unsigned and run down, so the lower bounds must stay at 1 or more; with 0
    // the comparison would always hold and the counter would wrap.
    for (uint32_t mm = kFirstM; mm >= kLastM && best > tolerance; --mm) {
        for (uint32_t nn = kFirstN; nn >= kLastN && best > tolerance; --nn) {
            // With a reference of 14318 kHz, a target of 65000 and shift 1, M = 48 and N = 50 give
            // 17 * 14318 * 8 / 15 = 129816, halved to 64908. That is 92 off, within the tolerance
            // of 325, so the search ends.
            const uint64_t found =
                (uint64_t{65 - mm} * context->PllReference * 8 / (65 - nn)) >> shift;
            const uint64_t off = found > f ? found - f : f - found;
            if (off < best) {
                best = off;
                *n = static_cast<uint8_t>(nn);
                *m = static_cast<uint8_t>(mm);
                *p = static_cast<uint8_t>(shift);
            }
        }
    }
    return context->Status;
}

ChipStatus ExtDacProgramClocks(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t n = 0;
    uint8_t m = 0;
    uint8_t p = 0;
    if (IsChipError(ExtDacSearchPixelPll(context, mode->PixelClockKhz, &n, &m, &p))) {
        return context->Status;
    }
    // The pixel PLL is stopped while its dividers change.
    ExtDacWriteIndexed(context, kRamdacPllAddress, kPllAddressPixelOff);
    ExtDacWriteIndexed(context, kRamdacPixelPllData, 0);
    // The loop PLL is cleared as well, since it follows the pixel clock that is about to change.
    ExtDacWriteIndexed(context, kRamdacLoopPllData, 0);
    uint8_t loop = 0;
    ExtDacReadIndexed(context, kRamdacLoopControl, &loop);
    ExtDacWriteIndexed(context, kRamdacLoopControl,
                       static_cast<uint8_t>((loop & kLoopControlKeep) | kLoopControlPixel));
    // One address write serves the three data writes, which must stay in the order N, M, P. N =
    // 50, M = 48 and P = 1 go out as 0xF2, 0x30 and 0xB1.
    ExtDacWriteIndexed(context, kRamdacPllAddress, kPllAddressPixelFirst);
    ExtDacWriteIndexed(context, kRamdacPixelPllData, static_cast<uint8_t>(n | 0xC0));
    ExtDacWriteIndexed(context, kRamdacPixelPllData, m);
    ExtDacWriteIndexed(context, kRamdacPixelPllData, static_cast<uint8_t>((p & 3) | 0xB0));
    UpdateMiscOutput(context, 0xFF, kMiscClockSelect2 | kMiscClockSelect3);
    if (!WaitForLock(context, kRamdacPixelPllData, true)) {
        SetStatus(context, kRamdacPllNoLock);
    }
    // The loop values come from the mode's requested clock, not from the rate that the search
    // found.
    const LoopValues values = LoopValuesFor(context, mode);
    // The register is read again because the pixel step has changed it; the kept bits are carried
    // over and the loop selection replaces the pixel one.
    ExtDacReadIndexed(context, kRamdacLoopControl, &loop);
    ExtDacWriteIndexed(context, kRamdacLoopControl,
                       static_cast<uint8_t>((loop & kLoopControlKeep) | kLoopControlLoop |
                                            values.extra));
    ExtDacWriteIndexed(context, kRamdacPllAddress, kPllAddressLoopFirst);
    ExtDacWriteIndexed(context, kRamdacLoopPllData, values.n);
    ExtDacWriteIndexed(context, kRamdacLoopPllData, values.m);
    ExtDacWriteIndexed(context, kRamdacLoopPllData, values.p);
    UpdateMiscOutput(context, 0xFF, kMiscClockSelect2 | kMiscClockSelect3);
    // With an error already held the wait is skipped, which spares up to ten million reads, and
    // the earlier error is returned.
    if (!IsChipError(context->Status) && !WaitForLock(context, kRamdacLoopPllData, false)) {
        SetStatus(context, kRamdacPllNoLock);
    }
    return context->Status;
}
