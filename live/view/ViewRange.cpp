// The value ranges of the view conversion: what a buffer type holds, the extremes of a region
// through VEROD.DLL, and the automatic range of view mode 2, kept across redraws.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "command/CoreApi.h"
#include "live/state/DisplayState.h"
#include "live/system/ImageModuleLinks.h"
#include "live/view/CompareWithTolerance.h"
#include "live/view/ViewBuffer.h"
#include "live/view/ViewConversion.h"
#include "live/view/ViewSteps.h"

namespace {

typedef long(__stdcall* QimAllocResultFn)(long system, long count, long kind, long* newId);
typedef long(__stdcall* QimFreeFn)(long result);
typedef long(__stdcall* QimFindExtremeFn)(long source, long result, long kind);
typedef long(__stdcall* QimGetResult1dFn)(long result, long first, long count, double* values);

constexpr long kResultInteger = 0x10000;
constexpr long kResultFloat = static_cast<long>(0xC0010000u);
// The top bit is set, so the value does not fit a positive 32-bit long and has to be cast from an
// unsigned literal.
constexpr long kExtremeMaximum = 1;
constexpr long kExtremeMinimum = 2;
// The kinds are bits: both is 1 | 2, which lets BandExtremes test for either extreme with a mask.
constexpr long kExtremeBoth = 3;
constexpr long kAttributeBit14 = 0x4000;
constexpr long kFormatBits = 0x3F00;
constexpr long kPlanarAttribute = 0x14;
// Used only for buffers of more than one band; the band loop in FindSourceExtremes stops at three,
// the length of this table.
constexpr long kBandSelectors[3] = {0x1000, 0x2000, 0x4000};
constexpr long kEveryBand = -1;
constexpr double kTolerance = 1e-13;
constexpr long kConditionEqual = 3;
constexpr long kConditionGreater = 5;
constexpr long kConditionLess = 6;

// -1 below, 0 equal, 1 above the reference, within the tolerance.
int Relation(double value, double reference) {
    // A value that passes neither the less nor the greater test counts as equal, so
    // ComputeAutoScale does not see a difference within the tolerance as a changed range.
    if (CompareWithTolerance(value, reference, kConditionLess, kTolerance) != 0) {
        return -1;
    }
    return CompareWithTolerance(value, reference, kConditionGreater, kTolerance) != 0 ? 1 : 0;
}

// The extremes of one band's child through the module; false when a call fails.
bool BandExtremes(const ImageModuleLinks& links, long band, bool isFloat, long kind,
                  double* low, double* high) {
    long result = 0;
    reinterpret_cast<QimAllocResultFn>(links.allocResult)(
        DEFAULT_HOST_SYSTEM_ID, 2, isFloat ? kResultFloat : kResultInteger, &result);
    // The call's status is not looked at: an id still 0 means there is no result object, and
    // nothing to free.
    if (result == 0) {
        return false;
    }
    // NaN marks a slot as not filled in, so an extreme that was asked for but never delivered is
    // told apart from a real 0.
    double values[2] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::quiet_NaN()};
    const bool found =
        reinterpret_cast<QimFindExtremeFn>(links.findExtreme)(band, result, kind) != -1 &&
        reinterpret_cast<QimGetResult1dFn>(links.getResult1d)(result, 0, 2, values) != -1;
    // Freed before the outcome is judged, so that a failed search or read does not leak the result
    // object.
    reinterpret_cast<QimFreeFn>(links.free)(result);
    *low = values[0];
    *high = values[1];
    // Only the extremes that `kind` asked for must be numbers; the other slot may still be NaN.
    return found && !((kind & kExtremeMinimum) != 0 && std::isnan(*low)) &&
           !((kind & kExtremeMaximum) != 0 && std::isnan(*high));
}

}  // namespace

namespace view {

void GetTypeValueRange(long type, double* low, double* high) {
    // The cast to unsigned lets types with the top bit set, which are negative as a long, match
    // the hexadecimal labels.
    switch (static_cast<uint32_t>(type)) {
    case 1u: *low = 0.0; *high = 1.0; break;
    case 16u: *low = 0.0; *high = 65535.0; break;
    case 32u: *low = 0.0; *high = 4294967295.0; break;
    case 0x80000008u: *low = -128.0; *high = 127.0; break;
    case 0x80000010u: *low = -32768.0; *high = 32767.0; break;
    case 0x80000020u: *low = -2147483648.0; *high = 2147483647.0; break;
    case 0xC0000020u: *low = -3.4028234663852886e38; *high = 3.4028234663852886e38; break;
    default: *low = 0.0; *high = 255.0; break;
    }
}

// Clips the region to the buffer, then merges the extremes of up to three bands, each searched
// through a child buffer. One failing band discards what the others gave: the outputs then get the
// type's range, for example 0 to 65535 for type 16.
bool FindSourceExtremes(VgaSystem* system, long buffer, long x, long y, long width, long height,
                        double* minimum, double* maximum) {
    if (minimum == nullptr && maximum == nullptr) {
        return true;
    }
    const long type = CoreBufferValue(buffer, 1008);
    double low = 0.0;
    double high = 0.0;
    GetTypeValueRange(type, &low, &high);
    const int64_t sizeX = CoreBufferValue(buffer, 1002);
    const int64_t sizeY = CoreBufferValue(buffer, 1003);
    // Only the part of the region inside the buffer has values.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    // Added in 64 bits, since x + width could overflow a 32-bit long. With x = -10, width = 50 and
    // a buffer 30 wide, left is 0 and right is 30.
    const int64_t right = std::min<int64_t>(int64_t{x} + width, sizeX);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, sizeY);
    const ImageModuleLinks* links = ScalingModules(system);
    // An empty intersection ends the search here; the width or height computed below may then be
    // zero or negative, but is not used.
    bool found = links != nullptr && right > left && bottom > top;
    x = static_cast<long>(left);
    y = static_cast<long>(top);
    width = static_cast<long>(right - left);
    height = static_cast<long>(bottom - top);
    // Starting from the opposite infinities lets the first band's values replace both.
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    if (found) {
        // Packed pixels of the YUV and other multi-element formats have no bands of their own.
        ViewBuffer planar;
        long source = buffer;
        const long attribute = CoreBufferValue(buffer, 1010);
        const long format = attribute & kFormatBits;
        if ((attribute & kAttributeBit14) != 0 || (format >= 0x1500 && format <= 0x2700)) {
            // The copy has the size of the whole buffer, not of the region, so x and y below stay
            // valid in it.
            CoreBufAllocBands(DEFAULT_HOST_SYSTEM_ID, CoreBufferValue(buffer, 1005),
                              static_cast<long>(sizeX), static_cast<long>(sizeY), type,
                              kPlanarAttribute, planar.Out());
            found = planar.Made() && CoreBufCopy(buffer, planar.Id()) != -1;
            source = planar.Id();
        }
        const long bands = CoreBufferValue(source, 1005);
        // A null output narrows the search to the other extreme, which is how ComputeAutoScale
        // asks for just one end of the range.
        const long kind = minimum == nullptr   ? kExtremeMaximum
                          : maximum == nullptr ? kExtremeMinimum
                                               : kExtremeBoth;
        for (long k = 0; found && k < bands && k < 3; ++k) {
            ViewBuffer band;
            CoreBufChildBand(source, bands == 1 ? kEveryBand : kBandSelectors[k], x, y, width,
                             height, band.Out());
            double bandLow = 0.0;
            double bandHigh = 0.0;
            found = band.Made() && BandExtremes(*links, band.Id(), type == kTypeFloat, kind,
                                                &bandLow, &bandHigh);
            // When only the maximum was searched, bandLow may be NaN; the comparison is then false
            // and lowest stays as it is. The same holds for highest.
            lowest = found && bandLow < lowest ? bandLow : lowest;
            highest = found && bandHigh > highest ? bandHigh : highest;
        }
    }
    if (minimum != nullptr) {
        *minimum = found ? lowest : low;
    }
    if (maximum != nullptr) {
        *maximum = found ? highest : high;
    }
    return found;
}

}  // namespace view

// Measures the region, compares it with the last range and rescans the whole buffer only for an
// end that moved inwards, since the old extreme may still exist outside the region. The results of
// the searches are not checked: after a failure low and high hold the type's range and are
// compared like measured values.
void ComputeAutoScale(VgaSystem* system, long buffer, DisplayState* state, long x, long y,
                      long width, long height, double* minimum, double* maximum, long* outX,
                      long* outY, long* outWidth, long* outHeight) {
    // Copied before anything is written, because the outputs may point at these same state fields.
    // Without a state the widest float range stands in, so an ordinary image lies inside it and
    // the whole buffer is measured.
    const double lastLow = state != nullptr ? state->viewRangeLow_ : -3.4028234663852886e38;
    const double lastHigh = state != nullptr ? state->viewRangeHigh_ : 3.4028234663852886e38;
    const long wholeX = state != nullptr ? state->bufferSizeX_ : CoreBufferValue(buffer, 1002);
    const long wholeY = state != nullptr ? state->bufferSizeY_ : CoreBufferValue(buffer, 1003);
    double low = 0.0;
    double high = 0.0;
    view::FindSourceExtremes(system, buffer, x, y, width, height, &low, &high);
    const int below = Relation(low, lastLow);
    const int above = Relation(high, lastHigh);
    bool whole = true;
    // For a last range of 10 to 200, a region of 5 to 200 or of 10 to 220 lands here. No rescan is
    // needed, but `whole` stays true because pixels outside the region were scaled with the old
    // range.
    if ((below < 0 && above >= 0) || (below == 0 && above > 0)) {
        // The region reaches past the last range: its own range is the new one.
    } else if (below == 0 && above == 0) {
        // Unchanged range: what is already displayed still fits, so only the requested region has
        // to be converted.
        whole = false;
    } else if (below <= 0 && above < 0) {
        // The low end held or fell but the high end shrank, as with 5 to 150 after 10 to 200. Only
        // the maximum is searched again, as a 200 may remain elsewhere.
        view::FindSourceExtremes(system, buffer, 0, 0, wholeX, wholeY, nullptr, &high);
    } else if (below > 0 && above >= 0) {
        // The mirror case, such as 20 to 250 after 10 to 200: the new maximum stands and the
        // minimum is searched again.
        view::FindSourceExtremes(system, buffer, 0, 0, wholeX, wholeY, &low, nullptr);
    } else {
        // Both ends moved inwards, such as 20 to 150 after 10 to 200, so neither can be taken from
        // the region alone.
        view::FindSourceExtremes(system, buffer, 0, 0, wholeX, wholeY, &low, &high);
    }
    if (minimum != nullptr) {
        *minimum = low;
    }
    if (maximum != nullptr) {
        *maximum = high;
    }
    const long region[4] = {whole ? 0 : x, whole ? 0 : y, whole ? wholeX : width,
                            whole ? wholeY : height};
    long* outs[4] = {outX, outY, outWidth, outHeight};
    for (int k = 0; k < 4; ++k) {
        // Each output is optional, like the two range outputs above.
        if (outs[k] != nullptr) {
            *outs[k] = region[k];
        }
    }
}
