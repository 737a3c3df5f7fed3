// The steps of the view conversion (ViewConversion.h) that one another call: the plain and
// shift conversion, the scalings, the extremes and the type ranges. Sizes are those of the
// buffers given (the entry has made them children over the regions already); every step leaves
// a failing core call's error pending and draws what it can, as drawing failures are silent.
#pragma once

#include "live/system/CoreValues.h"

class ImageModuleLinks;
class VgaSystem;

namespace view {

constexpr long kTypeOneBit = 1;
constexpr long kTypeFloat = static_cast<long>(0xC0000020u);
constexpr long kTypeSigned = static_cast<long>(0x80000000u);
// The attribute of the conversion's temporaries on the default host system.
constexpr long kTemporaryAttribute = 20;

// The system's VEROD.DLL functions, bound on first use; null when VEROD.DLL or one of its five
// functions is missing, or without a system.
const ImageModuleLinks* ScalingModules(VgaSystem* system);

// The values a buffer type can hold: [0, 1] for 1 bit, the integer ranges, the single-precision
// range for float, [0, 255] for 8 bits and any other type.
void GetTypeValueRange(long type, double* low, double* high);
// The smallest and largest value over every band of the region (either output may be null).
// True when VEROD.DLL found them; otherwise, and for a region outside the buffer, the outputs
// hold the buffer type's range, so that a scaling from them shows the whole range.
bool FindSourceExtremes(VgaSystem* system, long buffer, long x, long y, long width, long height,
                        double* minimum, double* maximum);

// View modes 1 (shift right by `shiftBits`) and 3 (plain, `shiftBits` 0).
void ConvertFloatRegion(VgaSystem* system, long source, long destination, long sourceWidth,
                        long sourceHeight, long destWidth, long destHeight, long resizeMode,
                        long shiftBits, long display);
// View mode 2: [minimum, maximum] to 0..255.
void ConvertRegionRecursive(VgaSystem* system, long source, long destination, long sourceWidth,
                            long sourceHeight, long destWidth, long destHeight, long resizeMode,
                            double minimum, double maximum, long* lutCache, long display);
// The scaling of sources of more than 16 bits, through VEROD.DLL's float arithmetic; false
// (nothing written) when VEROD.DLL is not there and the range is not a single value.
bool ScaleRegionToBytes(VgaSystem* system, long source, long destination, double minimum,
                        double maximum);
// A copy (mask 255) or a right shift by 1 to 8 bits (masks 511 to 65535); false for other masks.
bool ShiftToEightBits(long source, long destination, long mask);
// Fills the destination with the place of `value` in the type's range, scaled to 0..255.
void ScaleValueToByte(long destination, long type, double value);
// 1-bit sources: a converting copy, or a resize to the destination's size.
void CopyOrResizeBuffer(long source, long destination, long sourceWidth, long sourceHeight,
                        long destWidth, long destHeight);

}  // namespace view
