// The one maker of DIB headers and colour tables: the display's LUT DIB section, the DIB
// sections and descriptions of host buffers, and the colour tables of DirectDraw surfaces.
#pragma once

#include <windows.h>

#include <cstdint>

// A DIB header for width x height pixels of `bits` per pixel (1, 8, 15, 16, 24 or 32; a
// negative height is top-down), with its colour table. With create 1 a DIB section is made on
// the screen and its bits and pitch handed out, and the result is the section or 0. With
// create 0 the header describes memory the caller owns: a non-zero *pitch is the caller's
// pitch, and the result is 0. The header (LocalAlloc) is null after any failure: bits the
// maker does not know, sizes whose image does not fit 32 bits, a failed allocation or a failed
// CreateDIBSection. Usage 1 gives a table of 2-byte palette indices; cube 1 the colour cube.
HBITMAP BuildDibSection(long create, long width, long height, long bits, BITMAPINFO** header,
                        void** bitsOut, long* pitch, long usage, long cube);

// Deletes the section when it was created here, and frees the header.
void FreeDibSection(long created, HBITMAP section, BITMAPINFO* header);

// The colour table after `header`: masks for 3 entries (15 or 16 bits), palette indices for
// usage 1, a grey ramp for up to 8 bits (on an 8-bit screen the ramp between the system's
// reserved colours), else the 3-3-2 colour cube. No more than 256 entries are written.
void FillDibColorTable(BITMAPINFO* header, long bits, long usage, long entries, long cube);

// The colour of cube value v (red in bits 0-2, green 3-5, blue 6-7).
RGBQUAD ColorCubeColour(uint8_t v);

// Level k (0-235) of the grey ramp between the reserved colours: round(k * 255 / 235), wrapped
// to a byte.
uint8_t GreyRampLevel(long k);
