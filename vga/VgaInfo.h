// VGA identification: the graphics adapter's PCI ids, frame-buffer physical address, pitch in
// pixels and pixel format, asked anew at every call and never cached. A value that no source
// knows is 0.
#pragma once

#include <cstdint>

// Each output may be null (not asked); only the asked ones are written. `system` is a core
// system id, in practice the default host system.
void GetVgaInfo(long system, uint32_t* vendor, uint32_t* device, uint32_t* address,
                uint32_t* pitch, uint32_t* format);
