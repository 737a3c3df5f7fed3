// The values and results that the dual-head hardware objects share with the TV output.
#pragma once

#include <cstdint>

namespace output_value {

// Control values of the library.
constexpr int32_t kEnable = -9997;
constexpr int32_t kDisable = -9999;
constexpr int32_t kDefault = 0x10000000;
constexpr int32_t kBothFields = 0x40000000;

// Results: a refused value, a value the object does not know, a PLL that would not lock.
constexpr uint32_t kOk = 0;
constexpr uint32_t kRefused = 294;
constexpr uint32_t kUnknownValue = 0x40000000;
constexpr uint32_t kNoLock = 258;

// Standard codes: bit 31 asks for the variant of the NTSC timing; 1, 2, 5 are the NTSC
// family, 3, 4, 6 the PAL family.
constexpr uint32_t kStandardVariant = 0x80000000u;
constexpr uint32_t kDefaultStandard = 2;
inline bool IsNtscFamily(uint32_t code) { return code == 1 || code == 2 || code == 5; }
inline bool IsPalFamily(uint32_t code) { return code == 3 || code == 4 || code == 6; }

}  // namespace output_value
