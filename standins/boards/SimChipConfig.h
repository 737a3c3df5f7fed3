// The configuration space of the classic chips' boards as their BIOS leaves it: where each
// chip puts its register and frame-buffer BARs (PvkB's by revision; the command byte is the
// board's, decoding both), and the dwords past the header that the layer reads and writes (the
// option dwords 0x40 and 0x50, the latency timer in byte 0x0D, 0x4C and 0xF8; 0x2C is the
// identity's subsystem). A test puts the identity on the bus, then writes the dwords raw.
#pragma once

#include <cstdint>
#include <vector>

#include "standins/boards/SimBoard.h"

namespace standin::boards {

enum class ClassicChipKind { kPvkA, kPvkB, kPvkC, kPvkD, kPvkH };

struct ConfigDword {
    uint32_t offset;  // byte offset, a multiple of 4
    uint32_t value;
};

struct ClassicChipConfig {
    BoardIdentity identity;
    std::vector<ConfigDword> dwords;
};

constexpr uint32_t kClassicRegisterPhysical = 0xE2004000u;
constexpr uint32_t kClassicFrameBufferPhysical = 0xE1000000u;
// Option dword 0x40 of a chip that its BIOS has started (bit 21).
constexpr uint32_t kOptionStarted = 1u << 21;
constexpr uint8_t kBiosLatency = 32;

// The chip's board with its registers at kClassicRegisterPhysical and its frame buffer
// aperture (8 MB on PvkA and PvkB, 16 MB on the others) at kClassicFrameBufferPhysical.
ClassicChipConfig ClassicChipBoard(ClassicChipKind chip, uint8_t revision = 0);
uint16_t ClassicChipDevice(ClassicChipKind chip);

}  // namespace standin::boards
