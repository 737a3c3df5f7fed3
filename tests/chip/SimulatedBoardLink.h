// The simulated board wired to the chip layer, without a test framework (the unit tests and
// the benchmark share it): the board's device on the stand-in core's PCI bus, the simulated
// accessors in platform slots 6-9 and 12-15, and the service tables saved and restored.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "chip/core/ChipContext.h"
#include "standins/boards/SimBoard.h"

namespace chiptest {

using standin::boards::BoardIdentity;
using standin::boards::SimBoard;

constexpr uint32_t kMaker = 0x1E3D;

BoardIdentity Identity(uint32_t device, uint8_t revision = 0, uint32_t classCode = 0x030000);

// Puts the identity's device on the stand-in core's PCI bus; false when it would not go.
bool AddToPciBus(const BoardIdentity& identity);
// The identity's register aperture and frame buffer made known to the core's physical map, as
// the board's own memory; false when one would not map.
bool MapPhysicalRanges(const BoardIdentity& identity);
// The board-service slot that reads the BIOS parameter block answers `block` (version 0).
void UseBiosBlock(const std::array<uint8_t, 128>& block);
// A configuration dword of the maker's device (instance 0) on that bus, by byte offset.
uint32_t PciConfigDword(uint32_t device, uint32_t offset);
void SetPciConfigDword(uint32_t device, uint32_t offset, uint32_t value);

// The core's virtual clock, for the board's slaves.
uint64_t VirtualNow();

// Every service table as it was.
class ServiceTableGuard {
public:
    ServiceTableGuard();
    ~ServiceTableGuard();
    ServiceTableGuard(const ServiceTableGuard&) = delete;
    ServiceTableGuard& operator=(const ServiceTableGuard&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// The board the simulated accessors reach.
void SetCurrentBoard(SimBoard* board);
// Slots 6-9 and 12-15 to the current board.
void InstallSimulatedAccessors(ChipContext* context);
// The DAC's line functions into the context's I2C operation slots, as a variant installs them.
void InstallDacLines(ChipContext* context);
// The board's apertures into the core's physical map and mapped by the layer.
bool MapBoard(ChipContext* context, const BoardIdentity& identity);

}  // namespace chiptest
