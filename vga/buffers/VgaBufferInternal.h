// What the buffer operations share among their files: the record lookup and the DIB headers
// and sections that host-memory buffers are made of.
#pragma once

#include <windows.h>

class DDrawSurface;
class VgaBufferRecord;
class VgaSystemBase;

namespace vga_buffer {

// The record of a buffer id of the system, or null.
VgaBufferRecord* Lookup(const VgaSystemBase& system, long id);

// Rows wider than the pixels (the caller's pitch, or a child's parent's) are described by
// their pitch, so that GDI and DrawDib step through them as they lie in memory; whoever draws
// the buffer still draws only its own width.
void WidenToPitch(BITMAPINFO* info, long bits, long pitch);

// A surface over a rectangle of `parent`; null when none can be made.
DDrawSurface* NewChildSurface(DDrawSurface* parent, long offsetX, long offsetY, long sizeX,
                              long sizeY);
// The host address and byte pitch of back buffer `index` (0 or 1) of a flip chain; false
// past the last one.
bool BackBuffer(DDrawSurface* surface, int index, void** host, long* pitch);

}  // namespace vga_buffer
