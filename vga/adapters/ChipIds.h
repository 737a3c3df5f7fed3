// PCI identities of the graphics chips that the driver treats apart: the maker's chip family
// and the graphics device of the Ombrix vision system. One table for every subsystem.
#pragma once

#include <cstdint>

namespace chip_ids {

constexpr uint32_t kMakerVendor = 0x1E3D;

// The maker's chip variants. PvkF and PvkG answer with one device id.
constexpr uint32_t kPvkA = 0x0510;
constexpr uint32_t kPvkB = 0x0518;
constexpr uint32_t kPvkC = 0x0520;
constexpr uint32_t kPvkC2 = 0x0521;
constexpr uint32_t kPvkE = 0x0528;
constexpr uint32_t kPvkD = 0x0530;
constexpr uint32_t kPvkD2 = 0x0531;
constexpr uint32_t kPvkF = 0x0540;
constexpr uint32_t kPvkG = kPvkF;
constexpr uint32_t kPvkH = 0x0550;
constexpr uint32_t kPvkH2 = 0x0551;
constexpr uint32_t kPvkJ = 0x0560;
constexpr uint32_t kPvkK = 0x0570;
constexpr uint32_t kPvkL = 0x0578;

constexpr uint32_t kOmbrixVendor = 0x1078;
constexpr uint32_t kOmbrixGraphicsDevice = 1;

constexpr bool IsPvkD(uint32_t vendor, uint32_t device) {
    return vendor == kMakerVendor && (device == kPvkD || device == kPvkD2);
}

// PvkF and PvkG share an id, so one test covers both.
constexpr bool IsPvkFOrG(uint32_t vendor, uint32_t device) {
    return vendor == kMakerVendor && device == kPvkF;
}

}  // namespace chip_ids
