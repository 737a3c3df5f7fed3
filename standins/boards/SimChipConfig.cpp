/*
 * Builds the PCI identity and configuration dwords of a board from a chip kind and revision.
 * ClassicChipBoard returns both by value and touches no bus, so the caller has to apply them.
 */
#include "standins/boards/SimChipConfig.h"

namespace standin::boards {
namespace {

constexpr uint32_t kMegabyte = 1u << 20;
constexpr uint32_t kOption = 0x40;
constexpr uint32_t kOption2 = 0x50;
constexpr uint32_t kLatencyDword = 0x0C;
constexpr uint32_t kDword4C = 0x4C;
constexpr uint32_t kDwordF8 = 0xF8;

}  // namespace

uint16_t ClassicChipDevice(ClassicChipKind chip) {
    switch (chip) {
    case ClassicChipKind::kPvkA: return 0x0510;
    case ClassicChipKind::kPvkB: return 0x0518;
    case ClassicChipKind::kPvkC: return 0x0520;
    case ClassicChipKind::kPvkD: return 0x0530;
    case ClassicChipKind::kPvkH: return 0x0550;
    }
    // Reached just when chip holds a value outside the enumeration.
    return 0;
}

ClassicChipConfig ClassicChipBoard(ClassicChipKind chip, uint8_t revision) {
    ClassicChipConfig config;
    BoardIdentity& identity = config.identity;
    identity.device = ClassicChipDevice(chip);
    identity.revision = revision;
    identity.registerPhysical = kClassicRegisterPhysical;
    identity.frameBufferPhysical = kClassicFrameBufferPhysical;
    switch (chip) {
    case ClassicChipKind::kPvkA:
        identity.registerBar = 0;
        identity.frameBufferSize = 8 * kMegabyte;
        break;
    case ClassicChipKind::kPvkB:
        // Revision 2 has its registers in BAR 0 and revision 3 in BAR 1; the frame buffer takes
        // the other one.
        identity.registerBar = revision < 3 ? 0 : 1;
        identity.frameBufferSize = 8 * kMegabyte;
        break;
    default:
        identity.registerBar = 1;
        identity.frameBufferSize = 16 * kMegabyte;
        break;
    }
    config.dwords = {
        {kLatencyDword, uint32_t{kBiosLatency} << 8},
        {kOption, kOptionStarted},
        {kOption2, 0},
        {kDword4C, 0},
        {kDwordF8, 0},
    };
    return config;
}

}  // namespace standin::boards
