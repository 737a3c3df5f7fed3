// What the buffer operations ask of DirectDraw surfaces beyond making them.
#include <new>

#include "vga/ddraw/DDrawSurface.h"
#include "vga/buffers/VgaBufferInternal.h"

namespace vga_buffer {

// Gives null when the allocation fails, so the result needs a check before use.
DDrawSurface* NewChildSurface(DDrawSurface* parent, long offsetX, long offsetY, long sizeX,
                              long sizeY) {
    return new (std::nothrow) DDrawSurface(parent, offsetX, offsetY, sizeX, sizeY);
}

// On false, host and pitch are left unwritten; on success both are written unchecked, so neither
// may be null.
bool BackBuffer(DDrawSurface* surface, int index, void** host, long* pitch) {
    DDrawSurface* back = surface != nullptr ? surface->BackBuffer(index) : nullptr;
    if (back == nullptr) {
        return false;
    }
    *host = back->HostAddress();
    *pitch = back->Pitch();
    return true;
}

}  // namespace vga_buffer
