// Programming the pixel and system PLLs, and keeping their VCOs apart.
#include "chip/core/ChipContext.h"
#include "chip/dac/DacRegs.h"
#include "chip/dac/DacServices.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"
#include "chip/pll/PllRegs.h"
#include "chip/pll/PllServices.h"

namespace {

// Brings up either PLL for a wanted frequency while its consumer is held off or runs from another
// clock. The dividers come from ComputePllParams, go out through WriteDividers, and a bounded wait
// for the lock bit follows. The pixel path ends in the separation check, which reads both PLLs'
// dividers back from the DAC and may move the system clock through the context's operation table.
// Errors travel in the context's status: the three entry points return at once when one is already
// held.
constexpr uint32_t kPowerCycleMicroseconds = 10000;
// VCOs closer than this beat against each other.
constexpr uint32_t kMinimumSeparationKhz = 600;

// Reads the status until the lock bit shows, at most kRegisterPollReads times.
bool WaitForLock(ChipContext* context, uint8_t statusIndex) {
    // The bound keeps a dead PLL from hanging the caller. False means either a failed DAC read or
    // no lock within the bound, and the caller records the code.
    for (uint32_t reads = 0; reads < kRegisterPollReads; ++reads) {
        uint8_t status = 0;
        if (IsChipError(DacReadIndexed(context, statusIndex, &status))) {
            return false;
        }
        if ((status & kPllLocked) != 0) {
            return true;
        }
    }
    return false;
}

void WriteDividers(ChipContext* context, const PllRegisters& pll, uint8_t m, uint8_t n,
                   uint8_t p, uint8_t s) {
    // P must fit in three bits or it would spill into S; the search gives at most 7. With P = 1
    // and S = 2 the last byte is 0x11.
    DacWriteIndexed(context, pll.m, m);
    DacWriteIndexed(context, pll.n, n);
    DacWriteIndexed(context, pll.pAndS, static_cast<uint8_t>((s << kPllSShift) | p));
}

// The option word changed three times, each change applied to what the one before left.
void UpdateOptionWord(ChipContext* context, const uint32_t (&keep)[3], const uint32_t (&set)[3]) {
    // The word is read once and then written three times, so the gate, the source and the ungating
    // reach the chip as separate steps. From 0x01, the switch to the PCI clock writes 0x05, 0x04,
    // 0x00.
    PlatformServiceTable* platform = context->Services.Platform;
    uint32_t option = 0;
    platform->PciConfigReadDword(context, kPciOption, &option);
    for (int i = 0; i < 3; ++i) {
        option = (option & keep[i]) | set[i];
        platform->PciConfigWriteDword(context, kPciOption, option);
    }
}

// Both registers hold their divider minus one. P is left out because this is the rate before the
// post divider. With a reference of 27000 kHz, M = 4 and N = 23 give 24 * 27000 / 5 = 129600 kHz.
uint32_t VcoOf(const ChipContext* context, uint8_t m, uint8_t n) {
    return static_cast<uint32_t>(uint64_t{n + 1u} * context->PllReference / (m + 1u));
}

}  // namespace

ChipStatus ProgramPixelPll(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t m = 0;
    uint8_t n = 0;
    uint8_t p = 0;
    uint8_t s = 0;
    context->Services.Dac->ComputePllParams(context, mode->PixelClockKhz, kPllSelectPixel, &m,
                                            &n, &p, &s);
    // The pixel clock is off from here until the lock wait is over, so the changing dividers do
    // not reach the display.
    DacUpdateIndexed(context, kDacPixelClockControl, 0xFF, kPixelClockOff);
    UpdateMiscOutput(context, 0xFF, kMiscClockSelect);
    WriteDividers(context, kPixelPll, m, n, p, s);
    // With the flag set the dividers are still programmed; just the source bits stay as they were.
    if ((mode->Flags & kModeKeepClockSource) == 0) {
        DacUpdateIndexed(context, kDacPixelClockControl,
                         static_cast<uint8_t>(~kPixelClockSourceMask), kPixelClockSourcePll);
    }
    if (!WaitForLock(context, kPixelPll.status)) {
        // Cycling the PLL's power sometimes frees a loop that would not lock.
        uint8_t control = 0;
        // The value read here serves both writes, so the other control bits survive the power
        // cycle. Each edge gets 10 ms, and afterwards a single status read decides, not another
        // full poll.
        DacReadIndexed(context, kDacPixelClockControl, &control);
        DacWriteIndexed(context, kDacPixelClockControl,
                        static_cast<uint8_t>(control & ~kPixelPllPower));
        WaitMicroseconds(context, kPowerCycleMicroseconds);
        DacWriteIndexed(context, kDacPixelClockControl,
                        static_cast<uint8_t>(control | kPixelPllPower));
        WaitMicroseconds(context, kPowerCycleMicroseconds);
        uint8_t status = 0;
        DacReadIndexed(context, kPixelPll.status, &status);
        if ((status & kPllLocked) == 0) {
            SetStatus(context, kPixelPllNoLock);
        }
    }
    UpdateSequencer(context, kSeqClockingMode, static_cast<uint8_t>(~kSeqDotClockHalved), 0);
    DacUpdateIndexed(context, kDacPixelClockControl, static_cast<uint8_t>(~kPixelClockOff), 0);
    // Called last because the check reads the new pixel dividers back from the DAC. If an error is
    // held by now, it returns that error without comparing anything.
    return context->Services.Dac->CheckClockSeparation(context);
}

ChipStatus ProgramSystemPll(ChipContext* context, uint32_t khz) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t m = 0;
    uint8_t n = 0;
    uint8_t p = 0;
    uint8_t s = 0;
    context->Services.Dac->ComputePllParams(context, khz, kPllSelectSystem, &m, &n, &p, &s);
    // The clock is gated around each change of its source, so that the engine never sees a
    // runt pulse; the PCI clock runs the chip while the PLL settles.
    const uint32_t all = ~0u;
    UpdateOptionWord(context,
                     {all, ~kOptionSystemClockSourceMask, ~kOptionSystemClockGated},
                     {kOptionSystemClockGated, kOptionSystemClockPci, 0});
    // The dividers may change here because the first pass through the option word has put the chip
    // on the PCI clock.
    WriteDividers(context, kSystemPll, m, n, p, s);
    if (!WaitForLock(context, kSystemPll.status)) {
        SetStatus(context, kSystemPllNoLock);
    }
    // The PCI accessors refuse while an error is held, so in that case these writes do not take
    // the chip off the PCI clock.
    UpdateOptionWord(context,
                     {all, ~kOptionSystemClockSourceMask, ~kOptionSystemClockGated},
                     {kOptionSystemClockGated, kOptionSystemClockPll, 0});
    return context->Status;
}

ChipStatus CheckClockSeparation(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t pixelM = 0;
    uint8_t pixelN = 0;
    uint8_t systemM = 0;
    uint8_t systemN = 0;
    uint8_t systemPAndS = 0;
    DacReadIndexed(context, kPixelPll.m, &pixelM);
    DacReadIndexed(context, kPixelPll.n, &pixelN);
    DacReadIndexed(context, kSystemPll.m, &systemM);
    DacReadIndexed(context, kSystemPll.n, &systemN);
    DacReadIndexed(context, kSystemPll.pAndS, &systemPAndS);
    const uint32_t systemVco = VcoOf(context, systemM, systemN);
    const uint32_t pixelVco = VcoOf(context, pixelM, pixelN);
    const uint32_t apart = systemVco > pixelVco ? systemVco - pixelVco : pixelVco - systemVco;
    // A pixel VCO below the separation leaves no lower VCO to move the system clock to.
    if (IsChipError(context->Status) || apart >= kMinimumSeparationKhz ||
        pixelVco < kMinimumSeparationKhz) {
        return context->Status;
    }
    // The new system VCO lies 0.7 percent below the pixel VCO, but at least 600 kHz. A pixel VCO
    // of 200000 gives a step of 1400 and a target of 198600; at 80000 the step would be 560, so
    // 600 is used and the target is 79400.
    const uint32_t step = pixelVco * 7 / 1000;
    const uint32_t vco = pixelVco - (step >= kMinimumSeparationKhz ? step : kMinimumSeparationKhz);
    // A copy is changed, so the other words of the current record go along unaltered. The current
    // P + 1 turns the VCO back into an output clock: 198600 with P = 1 asks for 99300 kHz.
    SystemClockRecord clock = context->SystemClock;
    clock.Words[0] = vco / ((systemPAndS & kPllPMask) + 1u);
    return context->Ops.SetSystemClock(context, &clock);
}
