// The header a desktop capture hands GetDIBits: a copy of the shown buffer's header whose
// colour table is always RGB, and the pixel format the converter stores captured pixels in.
#pragma once

#include <windows.h>

#include <cstdint>

// Entries of the header's colour table (its colours-used count, or the full table of a
// palette image that leaves the count 0).
long CaptureTableEntries(const BITMAPINFOHEADER& header);

// A LocalAlloc'd copy of the header, its colour masks and its colour table. With paletteIndices
// the source table holds 16-bit palette indices: slot p then receives the palette's entry
// index[p]; an index the palette does not have gives black. None when out of memory.
BITMAPINFO* MakeCaptureHeader(const BITMAPINFO* source, HPALETTE palette, long paletteIndices);

// The converter's format for pixels of the header's kind; 0 for a kind it cannot store.
uint32_t CaptureFormatOf(const BITMAPINFO* header);
