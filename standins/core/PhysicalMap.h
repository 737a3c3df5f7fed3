// The stand-in machine's physical address space: the ranges that tests map to host memory.
// Buffers over physical addresses (CoreBufCreateOnMemory and CoreBufCreateOnPhysical with a
// physical location) are translated through it, and system inquiry 1018 of the default host
// system translates back. Outside every range there is no memory: a physical address there
// gives no host address, and a host address there has no physical one.
#pragma once

#include <cstdint>

namespace standin {

// Maps [physical, physical + size) to host memory: to `host` when given (the caller keeps it
// alive until the unmap), else to a zeroed block of the core's. The host address, or null when
// the range starts at 0, is empty, wraps past 4 GB, overlaps a mapped range or no block could
// be had.
void* MapPhysical(uint32_t physical, uint32_t size, void* host);
// Unmaps the range that starts at `physical`; false when none starts there or when `inUse`
// says a buffer still lies in it.
bool UnmapPhysical(uint32_t physical, bool (*inUse)(uintptr_t host, uint32_t size));
// The host address of [physical, physical + bytes), or 0 unless one range holds all of it.
uintptr_t PhysicalToHost(uint32_t physical, uint64_t bytes);
// The physical address of a host address, or 0 outside every range.
uint32_t HostToPhysical(uintptr_t host);
// Every range unmapped and the core's blocks freed.
void ClearPhysicalMap();

}  // namespace standin
