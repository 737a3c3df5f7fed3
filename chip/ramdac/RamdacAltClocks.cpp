// The clocks of the RAMDAC's 0x33 kind: its pixel PLL as divider, multiplier and post-shift,
// and the loop PLL that follows the pixel clock through the pixel bus width.
#include <algorithm>

#include "chip/core/ChipContext.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"
#include "chip/ramdac/RamdacRegs.h"
#include "chip/ramdac/RamdacServices.h"

namespace {

// Programs the pixel PLL and then the loop PLL for one display mode. The depth setup comes first:
// it fills the file's shared depth record, from which the clock limit and the loop ratio are later
// taken. The pixel search then picks a divider pair, and the rate that pair really yields, not the
// requested one, feeds the loop PLL. Both PLLs are written by the same routine, and failures to
// find dividers or to lock are recorded in the context's status.
constexpr uint64_t kReferenceKhz = 14318;
constexpr uint64_t kVcoLowKhz = 110000;
constexpr uint64_t kVcoHighKhz = 220000;
constexpr uint64_t kLoopLimitKhz = 80000;
constexpr uint32_t kMaxPixelShift = 4;
constexpr uint32_t kMaxLoopShift = 7;
constexpr uint32_t kPllSettleMicroseconds = 10000;
constexpr uint32_t kLockPolls = 99;
constexpr uint32_t kLockPollMicroseconds = 10;

// Layer-wide, as the kind's interface keeps them.
struct AltDepth {
    uint32_t bitsPerPixel;
    uint32_t bitsPerPixelAgain;
    uint32_t divider;
    uint32_t packingWidth;
};
// Shared by all contexts and overwritten by each successful depth setup, so the clock routines
// must run after the setup for the same mode.
AltDepth g_altDepth = {8, 8, 12, 32};

// The clock doubled into the VCO range, at most `limit` times; false when it never gets
// there (a clock of 0 never does).
bool DoubleIntoRange(uint64_t khz, uint32_t limit, uint32_t* shift) {
    // The limit is inclusive, and on failure the shift is left at limit + 1, so a caller that
    // carries on must set it again. 25175 kHz passes 50350 and 100700 and stops at 201400 with
    // shift 3.
    for (*shift = 0; *shift <= limit; ++*shift) {
        if ((khz << *shift) >= kVcoLowKhz) {
            return true;
        }
    }
    return false;
}

}  // namespace

ChipStatus ExtDacAltInitDepth(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t bits = 0;
    uint32_t divider = 0;
    switch (mode->BitsPerPixel) {
    case 8: bits = 8; divider = 12; break;
    case 15:
    case 16: bits = 16; divider = 6; break;
    case 24: bits = 24; divider = 4; break;
    case 32: bits = 32; divider = 3; break;
    // An unsupported depth leaves here before the shared record or a register is touched.
    default: return SetStatus(context, kRamdacDepthUnsupported);
    }
    const uint32_t packing = (mode->Flags & kModePackingMask) >> kModePackingShift;
    const uint32_t widen = packing == 1 ? 2 : packing == 2 ? 4 : 1;
    // The divider equals 96 * widen / bits, so 3 * clock / divider is the same rate as clock *
    // bits / width. For 16 bits with packing 2 the record becomes divider 24 and width 128.
    g_altDepth = {bits, bits, divider * widen, 32 * widen};
    ExtDacWriteIndexed(context, kRamdacMclkLoopControl, 0);
    const bool eight = bits == 8;
    ExtDacWriteIndexed(context, kRamdacLoopControl, eight ? 0x00 : 0x4A);
    ExtDacWriteIndexed(context, kRamdacMclkControlLow, eight ? 0xF0 : 0x60);
    ExtDacWriteIndexed(context, kRamdacMclkControlHigh, eight ? 0xFF : 0x18);
    for (uint8_t index = 0x5A; index <= 0x5F; ++index) {
        ExtDacWriteIndexed(context, index, 0);
    }
    for (uint8_t index = 0x40; index <= 0x42; ++index) {
        ExtDacWriteIndexed(context, index, 0xFF);
    }
    for (uint8_t index = 0x44; index <= 0x46; ++index) {
        ExtDacWriteIndexed(context, index, 0);
    }
    return context->Status;
}

bool ExtDacAltSearchPll(uint32_t* divider, uint32_t* multiplier, uint32_t shift, uint32_t khz,
                        uint32_t* resultKhz) {
    // The khz argument is the VCO rate, already shifted up; the shift is used just to bring the
    // result back down to the pixel clock.
    uint64_t best = 5000000;
    bool found = false;
    for (uint64_t d = 14; d >= 2; --d) {
        // Adding half the divisor rounds to the nearest multiplier, and the next line rounds
        // likewise. For 201400 kHz and d = 14, c is 197 and f is 201475; with shift 3 the result
        // is 25184 kHz.
        const uint64_t c = (kReferenceKhz / 2 + uint64_t{khz} * d) / kReferenceKhz;
        const uint64_t f = (kReferenceKhz * c + d / 2) / d;
        const uint64_t off = f > khz ? f - khz : khz - f;
        // On a tie the later, smaller divider wins: 200452 kHz is met exactly by 196/14 and by
        // 28/2, and 28/2 is kept.
        if (off <= best && c >= 2 && c <= 255 && f >= kVcoLowKhz && f <= kVcoHighKhz) {
            best = off;
            found = true;
            *divider = static_cast<uint32_t>(d);
            *multiplier = static_cast<uint32_t>(c);
            *resultKhz = static_cast<uint32_t>(f >> shift);
        }
    }
    return found;
}

bool ExtDacAltWritePll(ChipContext* context, ModeRecord*, uint32_t divider, uint32_t multiplier,
                       uint32_t shift, uint8_t dataIndex) {
    // The PLL is disabled through both its data register and the pin register, then given 10 ms
    // before its values change.
    ExtDacWriteIndexed(context, kRamdacPllAddress, kPllAddressAltClear);
    uint8_t value = 0;
    ExtDacReadIndexed(context, dataIndex, &value);
    ExtDacWriteIndexed(context, dataIndex, static_cast<uint8_t>(value & ~kRamdacAltPllEnable));
    ExtDacReadIndexed(context, kRamdacPinData, &value);
    ExtDacWriteIndexed(context, kRamdacPinData, static_cast<uint8_t>(value & ~kRamdacAltPllEnable));
    WaitMicroseconds(context, kPllSettleMicroseconds);
    // The address is set once, and three writes to the same data index follow, so their order
    // alone tells divider, multiplier and shift apart. Shift 3 makes the last byte 0xDB.
    ExtDacWriteIndexed(context, kRamdacPllAddress, kPllAddressAltFirst);
    ExtDacWriteIndexed(context, dataIndex, static_cast<uint8_t>(divider));
    ExtDacWriteIndexed(context, dataIndex, static_cast<uint8_t>(multiplier));
    ExtDacWriteIndexed(context, dataIndex, static_cast<uint8_t>((shift & 7) | 0xD8));
    WaitMicroseconds(context, kPllSettleMicroseconds);
    // At most 99 reads, 10 microseconds apart. A failed read returns false without recording the
    // lock failure.
    for (uint32_t poll = 0; poll < kLockPolls; ++poll) {
        WaitMicroseconds(context, kLockPollMicroseconds);
        uint8_t status = 0;
        if (IsChipError(ExtDacReadIndexed(context, dataIndex, &status))) {
            return false;
        }
        if ((status & kRamdacAltPllLocked) != 0) {
            return true;
        }
    }
    SetStatus(context, kRamdacAltPllFailed);
    return false;
}

bool ExtDacAltSetupLoopPll(ChipContext* context, ModeRecord* mode, uint32_t khz) {
    const uint64_t g = khz;
    // The loop runs at the rate at which whole bus words are needed: 25184 kHz at 8 bits over a
    // 32-bit bus gives 6296 kHz.
    const uint64_t v = g * g_altDepth.bitsPerPixel / g_altDepth.packingWidth;
    uint32_t shift = 0;
    // A loop clock that does not reach the VCO range within seven doublings runs at seven.
    if (v == 0) {
        SetStatus(context, kRamdacAltPllFailed);
        return false;
    }
    if (!DoubleIntoRange(v, kMaxLoopShift, &shift)) {
        shift = kMaxLoopShift;
    }
    // The cap matters just when no doubling was needed, since doubling a rate below 110000 stays
    // under 220000.
    const uint64_t target = std::min<uint64_t>(v << shift, kVcoHighKhz);
    uint64_t best = 5000000;
    uint32_t divider = 0;
    uint32_t multiplier = 0;
    // Here the pixel clock is the reference, so the pair settles near bits over width. For 25184
    // kHz at 8 over 32, the shift is 5 and the target 201472; d = 8 with c = 2 meets it exactly,
    // and d = 4 is refused because c would be 1.
    for (uint64_t d = 255; d >= 2; --d) {
        const uint64_t c = (target * d + g / 2) / (g << shift);
        const uint64_t f = ((c * g << shift) + d / 2) / d;
        const uint64_t off = f > target ? f - target : target - f;
        if (off <= best && c >= 2 && c <= 255 && f >= kVcoLowKhz && f <= kVcoHighKhz) {
            best = off;
            divider = static_cast<uint32_t>(d);
            multiplier = static_cast<uint32_t>(c);
        }
    }
    // Candidates start at 2, so a divider still 0 means that no pair passed the range checks.
    if (divider == 0) {
        SetStatus(context, kRamdacAltPllFailed);
        return false;
    }
    const bool locked =
        ExtDacAltWritePll(context, mode, divider, multiplier, shift, kRamdacLoopPllData);
    // The clock select is switched whether or not the loop PLL locked; the return value reports
    // the lock.
    UpdateMiscOutput(context, static_cast<uint8_t>(~kMiscClockSelect2), kMiscClockSelect3);
    return locked;
}

ChipStatus ExtDacProgramClocksAlt(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(ExtDacAltInitDepth(context, mode))) {
        return context->Status;
    }
    uint64_t f = mode->PixelClockKhz;
    // The bus word rate may not exceed 80000 kHz, and a faster mode is slowed down without a
    // status. At 32 bits unpacked the divider is 3, so 135000 kHz becomes 80000; at 8 bits the
    // ceiling is 320000.
    if (3 * f / g_altDepth.divider > kLoopLimitKhz) {
        f = kLoopLimitKhz * g_altDepth.divider / 3;
    }
    uint32_t shift = 0;
    // A clock below 6875 kHz (or 0) never doubles into the VCO range within four shifts.
    if (!DoubleIntoRange(f, kMaxPixelShift, &shift)) {
        return SetStatus(context, kRamdacAltPllFailed);
    }
    const uint32_t vco = static_cast<uint32_t>(std::min<uint64_t>(f << shift, kVcoHighKhz));
    uint32_t divider = 0;
    uint32_t multiplier = 0;
    uint32_t result = 0;
    if (!ExtDacAltSearchPll(&divider, &multiplier, shift, vco, &result)) {
        return SetStatus(context, kRamdacAltPllFailed);
    }
    ExtDacWriteIndexed(context, kRamdacClockSelect, 0x22);
    UpdateMiscOutput(context, static_cast<uint8_t>(~kMiscClockSelect2), kMiscClockSelect3);
    // The result is not tested here. A lock failure is recorded in the status, and the loop PLL
    // setup is called regardless.
    ExtDacAltWritePll(context, mode, divider, multiplier, shift, kRamdacPixelPllData);
    ExtDacAltSetupLoopPll(context, mode, result);
    return context->Status;
}
