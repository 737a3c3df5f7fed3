#include "vga/VgaInfo.h"

#include <initializer_list>

void GetVgaInfo(long, uint32_t* vendor, uint32_t* device, uint32_t* address, uint32_t* pitch,
                uint32_t* format) {
    // The identification sources (settings files, the display driver's escapes, the core's
    // VGA system, PCI, the registry, the tables of known modes) fill these; until they are
    // built every value is unknown, which callers take as "not found".
    for (uint32_t* out : {vendor, device, address, pitch, format}) {
        if (out != nullptr) {
            *out = 0;
        }
    }
}
