// Converts a region of a buffer of any element type into an 8-bit (per band) display buffer
// by the display's view mode: 0 blank, 1 shift right by `shiftBits`, 2 scale the range
// [minimum, maximum] to 0..255, 3 plain conversion; sizes that differ are resized on the way
// with `resizeMode`. The pixel work is done by the core's buffer operations and, for scaling,
// by VEROD.DLL's functions as the system bound them.
#pragma once

class DisplayState;
class VgaSystem;

// Always 1: a failing step leaves the core's error pending and the region as far as it got.
// `lutCache` (may be null) receives the last scaling LUT made (the one it held is freed).
// View modes other than 0 to 3 convert nothing.
long ConvertRegionForDisplay(VgaSystem* system, long source, long destination, long sourceX,
                             long sourceY, long destX, long destY, long sourceWidth,
                             long sourceHeight, long destWidth, long destHeight, long resizeMode,
                             long viewMode, long shiftBits, double minimum, double maximum,
                             long* lutCache, long display);

// The entry's conversion with a destination x that is not a multiple of 4 split there, through
// an 8-bit temporary; always 1.
long ConvertClippedRegion(VgaSystem* system, long source, long destination, long sourceX,
                          long sourceY, long destX, long destY, long sourceWidth,
                          long sourceHeight, long destWidth, long destHeight, long resizeMode,
                          long viewMode, long shiftBits, double minimum, double maximum,
                          long* lutCache, long display);

// The range and region to convert in view mode 2 for a redraw of (x, y, width, height) of
// `buffer`, from the range the display state kept of the last conversion (the outputs may be
// the state's own range). The region grows to the whole buffer whenever the range changes.
void ComputeAutoScale(VgaSystem* system, long buffer, DisplayState* state, long x, long y,
                      long width, long height, double* minimum, double* maximum, long* outX,
                      long* outY, long* outWidth, long* outHeight);
