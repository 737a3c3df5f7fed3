// The last value written to each memory-mapped register through a RegisterAccess, so that
// write-only registers can be read back: one table for the whole process, shared by every
// board and head (two boards' registers at one aperture offset share a slot), zero when the
// program is loaded and never cleared. PCI configuration writes land in the slot of their
// configuration offset, in the same table.
#pragma once

#include <cstdint>

namespace RegisterShadow {

// One slot per register byte offset of the 16 KB aperture; offsets are taken & 0x3FFF.
constexpr uint32_t kSlots = 16384;
constexpr uint32_t kSlotMask = kSlots - 1;

uint32_t Read(uint32_t offset);
void Write(uint32_t offset, uint32_t value);

// Held across one register access sequence of a RegisterAccess (an index/data pair, a
// read-modify-write and its shadow slot), so that the command threads' accesses to the
// hardware and to the shared table do not interleave. Re-entrant.
class Guard {
public:
    Guard();
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

}  // namespace RegisterShadow
