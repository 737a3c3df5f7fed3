// The key colour in the buffers of a surface display, and the LUT through which an 8-bit
// desktop shows the key index in its system-palette colour.
#pragma once

#include <windows.h>

class DisplayState;
class ErrorRecord;

// Fills the display's key buffers with the key `keyValue` (a palette index on 8-bit boards).
void FillKeyColorBuffers(DisplayState* state, long keyValue, ErrorRecord& rec);
// A LUT of 3 bands x 256 entries on the default host system: 0-9 give 0, 10-245 a linear
// ramp from 0 to 255, 246-255 give 255, and entry `keyIndex` gives `colour` (red | green << 8
// | blue << 16). 0 when it could not be made; the caller frees it.
long AllocKeyLut(long keyIndex, COLORREF colour);
