// Boards of the simulated model (standins/boards/SimBoard.h) hosted by the stand-in core, so
// that DIVEDU.DLL reaches them as it would reach the hardware: each board is on the core's PCI
// bus, its frame-buffer BAR is plain memory in the physical map, and its 16 KB register BAR is
// mapped over a host range that no access reaches directly: plain loads and stores there fault
// and are served by the register trap (RegisterTrap.h), and the core's element operations on a
// buffer over that range reach the model element by element. One lock serialises the models.
#pragma once

#include <cstdint>

namespace standin::hosting {

// Whether [host, host + bytes) touches a hosted register range.
bool TouchesRegisters(uintptr_t host, uint64_t bytes);
// `count` elements of `unitBytes` (1, 2 or 4) at host address `host` moved to or from `data`
// through the model; false when they do not lie wholly inside one board's register range.
bool TransferRegisters(uintptr_t host, long count, int unitBytes, void* data, bool write);
// Every hosted board taken away.
void UnhostAll();

}  // namespace standin::hosting
