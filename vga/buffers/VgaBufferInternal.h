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

// A DIB description of `width` x |height| pixels (height < 0: rows top-down) of 8, 15, 16, 24
// or 32 bits. With `create` the section is made and its bits and pitch are handed out; without
// it only the header is made, `*pitch` is kept when non-zero and otherwise set to the DIB's
// own (rows rounded up to 4 bytes); a kept pitch wider than the rows widens the header to the
// pitch. The header is null on any failure, and so is the result (always null without
// `create`).
HBITMAP BuildDib(bool create, long width, long height, long bits, BITMAPINFO** header,
                 void** data, long* pitch);
// Deletes the section when it was created here, then frees the header.
void FreeDib(bool created, HBITMAP section, BITMAPINFO* header);

// A surface over a rectangle of `parent`; null when none can be made.
DDrawSurface* NewChildSurface(DDrawSurface* parent, long offsetX, long offsetY, long sizeX,
                              long sizeY);
// The host address and byte pitch of back buffer `index` (0 or 1) of a flip chain; false
// past the last one.
bool BackBuffer(DDrawSurface* surface, int index, void** host, long* pitch);

}  // namespace vga_buffer
