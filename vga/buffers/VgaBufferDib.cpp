#include "vga/system/InstanceTables.h"
#include "vga/buffers/VgaBufferInternal.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/system/VgaSystemBase.h"

namespace vga_buffer {

VgaBufferRecord* Lookup(const VgaSystemBase& system, long id) {
    // The table also holds the extended system's host-delegated records, which are no VGA
    // buffers: the base operations take their ids as unknown.
    return dynamic_cast<VgaBufferRecord*>(system.GetBuffer(id));
}

void WidenToPitch(BITMAPINFO* info, long bits, long pitch) {
    if (info == nullptr || pitch <= 0 || bits <= 0) {
        return;
    }
    const long pixels = bits >= 8 ? pitch / ((bits + 7) / 8) : pitch * (8 / bits);
    if (pixels > info->bmiHeader.biWidth) {
        info->bmiHeader.biWidth = pixels;
    }
}

}  // namespace vga_buffer
