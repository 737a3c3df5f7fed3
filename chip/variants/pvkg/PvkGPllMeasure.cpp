// Measuring a PLL with the chip's frequency counter against another PLL set to a known
// reference, and the frequency check built on it. Nothing in the driver calls the check; it
// is a service of the table.
#include "chip/core/ChipContext.h"
#include "chip/dac/DacRegs.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/variants/pvkg/PvkGOps.h"
#include "chip/variants/pvkg/PvkGRegs.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"

using namespace pvkg;

namespace {

// The known clock that the other PLL is counted against. By PvkGPllVcoFrequency these values give
// a VCO of 2 * PllReference * 35 / 6, and P 1 divides it by 4. kPixelCountScale and the factor in
// SlowCountKhz are fixed numbers tied to this triple, so a change here means working out both
// again.
constexpr uint8_t kReferenceM = 5;
constexpr uint8_t kReferenceN = 0x21;
constexpr uint8_t kReferenceP = 1;
constexpr uint32_t kCounterSystem = 4;
constexpr uint32_t kCounterVideo = 10;
constexpr uint32_t kCounterStart = 0x10000;
constexpr uint32_t kCounterWaitUs = 1000;
constexpr uint32_t kCounterMaxKhz = 100000;
constexpr uint32_t kPixelCountScale = 161280000;
// In the ten-thousandths of PvkGPllRelativeError, so 100 allows a deviation of 1 percent.
constexpr uint32_t kCheckTolerance = 100;

struct Triple {
    uint8_t m;
    uint8_t n;
    uint8_t p;
};

Triple ReadTriple(ChipContext* context, uint8_t m, uint8_t n, uint8_t p) {
    return {ReadDac(context, m), ReadDac(context, n), ReadDac(context, p)};
}

void WriteTriple(ChipContext* context, uint8_t m, uint8_t n, uint8_t p, const Triple& value) {
    WriteDac(context, m, value.m);
    WriteDac(context, n, value.n);
    WriteDac(context, p, value.p);
}

// P and kind stay zero in the setting because the VCO depends on M and N alone.
uint32_t VcoOf(ChipContext* context, const Triple& t) {
    uint32_t khz = 0;
    PvkG(context).PvkGPllVcoFrequency(context, uint32_t{t.m} << 16 | uint32_t{t.n} << 8, &khz);
    return khz;
}

// The smallest divider q that brings the VCO within the counter's range.
uint8_t CounterDivider(uint32_t vco) {
    // q 0 to 3 divide by 2, 4, 8 and 16, and 4 to 7 repeat those shifts, so a VCO too fast for 3
    // ends in the fallback 7, which also divides by 16. A VCO of 400000 gives 200000 at q 0, too
    // fast, and 100000 at q 1, which is taken.
    for (uint8_t q = 0; q < 8; ++q) {
        if ((vco >> ((q & 3) + 1)) <= kCounterMaxKhz) {
            return q;
        }
    }
    return 7;
}

uint32_t Count(ChipContext* context, uint32_t selector) {
    // The selector goes out without the start bit first, so that the next write is a fresh start
    // of the counter.
    WriteReg32(context, kPvkGRegCounter, selector);
    WriteReg32(context, kPvkGRegCounter, selector | kCounterStart);
    Wait(context, kCounterWaitUs);
    const uint32_t value = ReadReg32(context, kPvkGRegCounter);
    WriteReg32(context, kPvkGRegCounter, selector);
    // Bits 17 to 26 of the register land in bits 2 to 11, so the result is a ten-bit count times
    // 4, at most 4092. The mask keeps out the start bit, which is bit 16.
    return (value >> 15) & 0xFFC;
}

// The frequency at the PLL's own divider from the one measured at divider q.
uint32_t Rescale(uint32_t khz, uint8_t own, uint8_t q) {
    // A VCO of 720000 measured at q 2 reads 90000; with an own divider of 0 the shift is 2 and
    // gives 360000, which is 720000 / 2.
    const int shift = static_cast<int>(q & 3) - static_cast<int>(own & 3);
    return shift >= 0 ? khz << shift : khz >> -shift;
}

// Here the count grows with the measured clock: 1024 gives 39375 kHz, and one step of 4 is about
// 154 kHz.
uint32_t SlowCountKhz(uint32_t count) { return static_cast<uint32_t>(uint64_t{count} * 39375 / 1024); }

}  // namespace

// Borrows the pixel PLL as the reference, so the pixel clock is off its own setting until the
// triple is written back. M and N of the system PLL stay as they are; P alone moves, to bring the
// clock into the counter's range. khz is left unwritten if the context had failed on entry.
ChipStatus PvkGMeasureSystemPll(ChipContext* context, uint32_t* khz) {
    if (Failed(context)) {
        return context->Status;
    }
    const Triple pixel = ReadTriple(context, kPvkGDacPixelPllM, kPvkGDacPixelPllN, kPvkGDacPixelPllP);
    WriteTriple(context, kPvkGDacPixelPllM, kPvkGDacPixelPllN, kPvkGDacPixelPllP,
                {kReferenceM, kReferenceN, kReferenceP});
    const Triple system = ReadTriple(context, kPvkGDacSystemPllM, 0x2D, kPvkGDacSystemPllP);
    const uint8_t misc = ReadReg8(context, kRegMiscOutputRead);
    WriteReg8(context, kRegMiscOutputWrite, misc | kMiscClockSelect);
    const uint8_t q = CounterDivider(VcoOf(context, system));
    WriteDac(context, kPvkGDacSystemPllP, q);
    *khz = Rescale(SlowCountKhz(Count(context, kCounterSystem)), system.p, q);
    WriteDac(context, kPvkGDacSystemPllP, system.p);
    WriteTriple(context, kPvkGDacPixelPllM, kPvkGDacPixelPllN, kPvkGDacPixelPllP, pixel);
    WriteReg8(context, kRegMiscOutputWrite, misc);
    return context->Status;
}

ChipStatus PvkGMeasureVideoPll(ChipContext* context, uint32_t* khz) {
    if (Failed(context)) {
        return context->Status;
    }
    const Triple pixel = ReadTriple(context, kPvkGDacPixelPllM, kPvkGDacPixelPllN, kPvkGDacPixelPllP);
    WriteTriple(context, kPvkGDacPixelPllM, kPvkGDacPixelPllN, kPvkGDacPixelPllP,
                {kReferenceM, kReferenceN, kReferenceP});
    const Triple video = ReadTriple(context, kPvkGDacVideoPllM, kPvkGDacVideoPllN, kPvkGDacVideoPllP);
    const uint8_t misc = ReadReg8(context, kRegMiscOutputRead);
    WriteReg8(context, kRegMiscOutputWrite, misc | kMiscClockSelect);
    UpdateDac(context, kDacMiscControl, 0, kMiscDepthSet);
    const uint8_t q = CounterDivider(VcoOf(context, video));
    WriteDac(context, kPvkGDacVideoPllP, q);
    *khz = Rescale(SlowCountKhz(Count(context, kCounterVideo)), video.p, q);
    WriteDac(context, kPvkGDacVideoPllP, video.p);
    WriteTriple(context, kPvkGDacPixelPllM, kPvkGDacPixelPllN, kPvkGDacPixelPllP, pixel);
    WriteReg8(context, kRegMiscOutputWrite, misc);
    return context->Status;
}

// The roles swap: the video PLL supplies the reference and the pixel PLL is measured. The count
// now falls as the frequency rises, so the scale is divided by it: a count of 2048 gives 78750,
// and with q 1 and an own divider of 0 Rescale doubles that to 157500.
ChipStatus PvkGMeasurePixelPll(ChipContext* context, uint32_t* khz) {
    if (Failed(context)) {
        return context->Status;
    }
    const Triple video = ReadTriple(context, kPvkGDacVideoPllM, kPvkGDacVideoPllN, kPvkGDacVideoPllP);
    WriteTriple(context, kPvkGDacVideoPllM, kPvkGDacVideoPllN, kPvkGDacVideoPllP,
                {kReferenceM, kReferenceN, kReferenceP});
    const Triple pixel = ReadTriple(context, kPvkGDacPixelPllM, kPvkGDacPixelPllN, kPvkGDacPixelPllP);
    const uint8_t q = CounterDivider(VcoOf(context, pixel));
    WriteDac(context, kPvkGDacPixelPllP, q);
    const uint32_t count = Count(context, kCounterVideo);
    // A counter that does not run reads 0: no frequency, rather than a division by zero.
    *khz = count == 0 ? 0 : Rescale(kPixelCountScale / count, pixel.p, q);
    WriteDac(context, kPvkGDacPixelPllP, pixel.p);
    WriteTriple(context, kPvkGDacVideoPllM, kPvkGDacVideoPllN, kPvkGDacVideoPllP, video);
    return context->Status;
}

// kind alone picks the PLL to measure; the kind byte inside setting plays no part. The expected
// value comes from setting and not from the registers, so pass the setting the PLL holds now.
ChipStatus PvkGPllCheckFrequency(ChipContext* context, uint32_t kind, uint32_t setting,
                                 uint8_t* ok) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    uint32_t measured = 0;
    switch (kind) {
    case kPllSystem: pvkG.PvkGMeasureSystemPll(context, &measured); break;
    case kPllVideo: pvkG.PvkGMeasureVideoPll(context, &measured); break;
    default: pvkG.PvkGMeasurePixelPll(context, &measured); break;
    }
    uint32_t expected = 0;
    pvkG.PvkGPllVcoFrequency(context, setting, &expected);
    pvkG.PvkGPllApplyPostDivider(context, static_cast<uint8_t>(setting), &expected);
    uint32_t error = 0;
    // Expected 100000 against measured 100900 is an error of 90 and passes, while 101100 gives 110
    // and does not. An expected 0 yields the largest error and so fails too.
    pvkG.PvkGPllRelativeError(context, expected, measured, &error);
    *ok = error <= kCheckTolerance ? 1 : 0;
    return context->Status;
}
