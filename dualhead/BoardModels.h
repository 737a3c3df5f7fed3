// The device ids the board table looks for, in the order it tries them, and the board models
// of the PvkF/PvkG device told apart by their PCI subsystem device id (the upper half of
// configuration dword 0x2C): our own numbering of the maker's models, kept beside the device
// ids.
#pragma once

#include <cstdint>

#include "vga/adapters/ChipIds.h"

namespace board_models {

// 0 ends the list.
constexpr uint32_t kDeviceList[11] = {
    chip_ids::kPvkA, chip_ids::kPvkC, chip_ids::kPvkE, chip_ids::kPvkC2, chip_ids::kPvkH,
    chip_ids::kPvkH2, chip_ids::kPvkD, chip_ids::kPvkD2, chip_ids::kPvkF, chip_ids::kPvkJ, 0};

// First group: fifteen models, the first four with the type-5 TV output.
constexpr uint16_t kFirstGroup[15] = {0x2100, 0x2101, 0x2102, 0x2103, 0x2110, 0x2111,
                                      0x2112, 0x2113, 0x2120, 0x2121, 0x2122, 0x2123,
                                      0x2130, 0x2131, 0x2132};
constexpr int kFirstGroupType5 = 4;
constexpr uint16_t kSecondGroup[2] = {0x2200, 0x2201};
constexpr uint16_t kThirdGroup = 0x2300;

// BIOS version codes (upper half of BiosVersion) of boards the table leaves out.
constexpr uint32_t kPvkAExcluded[2] = {0x5A0, 0x494};
constexpr uint32_t kPvkCExcluded[2] = {0x561, 0x560};

inline uint16_t ModelOf(uint32_t subsystemIds) { return static_cast<uint16_t>(subsystemIds >> 16); }

// The index of the model in the first group, -1 when it is not there.
inline int FirstGroupIndex(uint32_t subsystemIds) {
    for (int i = 0; i < 15; ++i) {
        if (kFirstGroup[i] == ModelOf(subsystemIds)) {
            return i;
        }
    }
    return -1;
}

inline bool InSecondGroup(uint32_t subsystemIds) {
    return ModelOf(subsystemIds) == kSecondGroup[0] || ModelOf(subsystemIds) == kSecondGroup[1];
}

inline bool InThirdGroup(uint32_t subsystemIds) { return ModelOf(subsystemIds) == kThirdGroup; }

}  // namespace board_models
