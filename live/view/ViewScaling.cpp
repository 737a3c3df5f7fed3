// View mode 2: a value range scaled to 0..255, by a shift where the range is a whole number of
// bits from 0, by a LUT for sources of up to 16 bits, and by float arithmetic through VEROD.DLL
// beyond.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "command/CoreApi.h"
#include "live/system/ImageModuleLinks.h"
#include "live/view/ViewBuffer.h"
#include "live/view/ViewSteps.h"

namespace {

typedef long(__stdcall* QimArithFn)(long source, double value, long destination, long code);

constexpr long kArithAdd = 0x8000;
constexpr long kArithMultiply = 0x8100;
constexpr long kArithDivide = 0x8101;
constexpr long kLutAttribute = 0x100;
constexpr double kLargestSingle = 3.4028234663852886e38;

// Entries first to last from a to b; nothing for an empty span.
void Ramp(long lut, long first, double a, long last, double b) {
    if (first <= last) {
        CoreBufLutRamp(lut, first, a, last, b);
    }
}

// The entries of the values first to last (a negative value v at entry v + size) all at level.
void FillValues(long lut, long size, long first, long last, double level) {
    if (first > last) {
        return;
    }
    if (first < 0) {
        Ramp(lut, first + size, level, std::min(last, -1L) + size, level);
    }
    if (last >= 0) {
        Ramp(lut, std::max(first, 0L), level, last, level);
    }
}

// The LUT of the range [lo, hi] of a source of `size` values. Values outside the range (a range
// kept from an earlier image) show as 0 below it and 255 above it, rather than as whatever the
// new LUT's memory held.
void BuildLut(long lut, long size, bool isSigned, long lo, long hi) {
    if (lo >= 0) {
        Ramp(lut, lo, 0.0, hi, 255.0);
    } else if (hi >= 0) {
        const double v = std::trunc(255.0 / double(hi - lo) * double(-1 - lo));
        Ramp(lut, lo + size, 0.0, size - 1, v);
        if (hi == 0) {
            Ramp(lut, 0, 255.0, 0, 255.0);
        } else {
            Ramp(lut, 0, v + 1.0, hi, 255.0);
        }
    } else {
        Ramp(lut, lo + size, 0.0, hi + size, 255.0);
    }
    const long lowest = isSigned ? -size / 2 : 0;
    const long highest = isSigned ? size / 2 - 1 : size - 1;
    FillValues(lut, size, lowest, lo - 1, 0.0);
    FillValues(lut, size, hi + 1, highest, 255.0);
}

// The LUT made replaces the cached one; another thread's conversion of the same display may
// swap it at the same time, so each old LUT is taken out once and freed once.
void KeepLut(long* lutCache, ViewBuffer* lut) {
    if (lutCache == nullptr) {
        return;
    }
    const long old = InterlockedExchange(lutCache, lut->Release());
    if (old != 0) {
        CoreBufFree(old);
    }
}

}  // namespace

namespace view {

bool ShiftToEightBits(long source, long destination, long mask) {
    if (mask == 255) {
        CoreBufCopy(source, destination);
        return true;
    }
    for (long bits = 1; bits <= 8; ++bits) {
        if (mask == (1L << (8 + bits)) - 1) {
            CoreBufShift(source, destination, -bits);
            return true;
        }
    }
    return false;
}

void ScaleValueToByte(long destination, long type, double value) {
    double low = 0.0;
    double high = 0.0;
    GetTypeValueRange(type, &low, &high);
    // Every type's range is wider than one value; the guard keeps a NaN away from the clear.
    double level = high > low ? (value - low) / (high - low) * 255.0 + 0.5 : 0.0;
    level = std::isnan(level) ? 0.0 : std::min(255.0, std::max(0.0, level));
    CoreBufClear(destination, std::trunc(level));
}

bool ScaleRegionToBytes(VgaSystem* system, long source, long destination, double minimum,
                        double maximum) {
    const long type = CoreBufferValue(source, 1008);
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) {
        GetTypeValueRange(type, &minimum, &maximum);
    }
    if (maximum == minimum) {
        ScaleValueToByte(destination, type, maximum);
        return true;
    }
    const ImageModuleLinks* links = ScalingModules(system);
    if (links == nullptr) {
        return false;
    }
    const auto arith = reinterpret_cast<QimArithFn>(links->arith);
    ViewBuffer work;
    CoreBufAlloc2d(DEFAULT_HOST_SYSTEM_ID, CoreBufferValue(source, 1002), CoreBufferValue(source, 1003),
                   kTypeFloat, kTemporaryAttribute, work.Out());
    if (!work.Made()) {
        return true;
    }
    // A span past the single-precision range would overflow the work buffer's floats.
    long status = 1;
    if (maximum - minimum > kLargestSingle) {
        status = arith(source, 10.0, work.Id(), kArithDivide);
        minimum *= 0.1;
        maximum *= 0.1;
        if (status != -1) {
            status = arith(work.Id(), -minimum, work.Id(), kArithAdd);
        }
    } else {
        status = arith(source, -minimum, work.Id(), kArithAdd);
    }
    if (status != -1) {
        status = arith(work.Id(), 255.0 / (maximum - minimum), work.Id(), kArithMultiply);
    }
    // The copy into bytes truncates: the half rounds.
    if (status != -1) {
        status = arith(work.Id(), 0.5, work.Id(), kArithAdd);
    }
    if (status != -1) {
        CoreBufCopy(work.Id(), destination);
    }
    return true;
}

void ConvertRegionRecursive(VgaSystem* system, long source, long destination, long sourceWidth,
                            long sourceHeight, long destWidth, long destHeight, long resizeMode,
                            double minimum, double maximum, long* lutCache, long display) {
    if (sourceWidth != destWidth || sourceHeight != destHeight) {
        ViewBuffer narrow;
        CoreBufAllocBands(DEFAULT_HOST_SYSTEM_ID, CoreBufferValue(source, 1005), sourceWidth,
                          sourceHeight, 8, kTemporaryAttribute, narrow.Out());
        if (!narrow.Made()) {
            return;
        }
        ConvertRegionRecursive(system, source, narrow.Id(), sourceWidth, sourceHeight,
                               sourceWidth, sourceHeight, resizeMode, minimum, maximum, lutCache,
                               display);
        CoreBufResize(narrow.Id(), destination, -1.0, -1.0, resizeMode);
        return;
    }
    const long type = CoreBufferValue(source, 1008);
    const long bits = type & 0xFF;
    if (bits > 16) {
        // Without VEROD.DLL the plain conversion shows what fits into 8 bits.
        if (!ScaleRegionToBytes(system, source, destination, minimum, maximum)) {
            ConvertFloatRegion(system, source, destination, sourceWidth, sourceHeight, destWidth,
                               destHeight, resizeMode, 0, display);
        }
        return;
    }
    // A range from elsewhere may reach past what the type holds, or be no number at all.
    double low = 0.0;
    double high = 0.0;
    GetTypeValueRange(type, &low, &high);
    if (std::isnan(minimum) || std::isnan(maximum)) {
        minimum = low;
        maximum = high;
    }
    long lo = static_cast<long>(std::trunc(std::min(high, std::max(low, minimum))));
    long hi = static_cast<long>(std::trunc(std::min(high, std::max(low, maximum))));
    if (hi < lo) {
        std::swap(lo, hi);
    }
    if (lo == 0 && hi >= 255 && ShiftToEightBits(source, destination, hi)) {
        return;
    }
    if (lo == hi) {
        ScaleValueToByte(destination, type, lo);
        return;
    }
    const long size = bits <= 8 ? 256 : 65536;
    ViewBuffer lut;
    CoreBufAlloc1d(DEFAULT_HOST_SYSTEM_ID, size, 8, kLutAttribute, lut.Out());
    if (!lut.Made()) {
        return;
    }
    BuildLut(lut.Id(), size, (type & kTypeSigned) != 0, lo, hi);
    CoreBufLutMap(source, destination, lut.Id());
    KeepLut(lutCache, &lut);
}

}  // namespace view
