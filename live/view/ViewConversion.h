// Converts a region of a buffer of any element type into an 8-bit (per band) display buffer
// by the display's view mode: 0 blank, 1 shift right by `shiftBits`, 2 scale the range
// [minimum, maximum] to 0..255, 3 plain conversion; sizes that differ are resized on the way
// with `resizeMode`. The pixel work is done by the core's buffer operations and, for scaling,
// by VEROD.DLL's functions as the system bound them.
#pragma once

class DisplayState;
class VgaSystem;

// Always 1. `lutCache` receives the last scaling LUT made (the one it held is freed).
long ConvertRegionForDisplay(VgaSystem* system, long source, long destination, long sourceX,
                             long sourceY, long destX, long destY, long sourceWidth,
                             long sourceHeight, long destWidth, long destHeight, long resizeMode,
                             long viewMode, long shiftBits, double minimum, double maximum,
                             long* lutCache, long display);

// The range and region to convert in view mode 2 for a redraw of (x, y, width, height) of
// `buffer`, from the range the display state kept of the last conversion.
void ComputeAutoScale(VgaSystem* system, long buffer, DisplayState* state, long x, long y,
                      long width, long height, double* minimum, double* maximum, long* outX,
                      long* outY, long* outWidth, long* outHeight);
