// The stand-in core's library-wide object ids. One 32-bit word names an object and says who
// owns it, so that the core can route a call on it to the right driver without a table:
//
//   bits 28-31  kind code: 1 system, 2 display, 3 buffer (0: not an id)
//   bits 24-27  system type of the owning driver (13 VGA); 0 for the core's own host system
//   bits 16-23  the owning driver's local system number (0 for the core's own objects)
//   bits  0-15  the driver's local number of the object, 1 or more; a driver's system has its
//               own number here and in bits 16-23
//
// So VGA system 2 is 0x1D020002, its display 3 is 0x2D020003 and its buffer 5 is 0x3D020005.
// The default host system 0x10000001 is the core's system with local number 1; system
// inquiry 2000 answers 9 (host) for it. CoreObjLibraryId and CoreObjLocalId are these
// functions; CoreObjInquireKind answers KindOf, so a walk over small numbers from 0 stops at
// once with -1.
#pragma once

#include <cstdint>

namespace qor {

constexpr long kKindBuffer = 4;
constexpr long kKindDisplay = 0x200000;
constexpr long kKindSystem = 0x800000;

constexpr long kTypeCore = 0;
constexpr long kTypeHost = 9;
constexpr long kTypeVga = 13;

constexpr long kDefaultHostSystem = 0x10000001;

namespace ids {
constexpr int kKindShift = 28;
constexpr int kTypeShift = 24;
constexpr int kSystemShift = 16;
constexpr uint32_t kMaxType = 0xF;
constexpr uint32_t kMaxSystem = 0xFF;
constexpr uint32_t kMaxNumber = 0xFFFF;

constexpr uint32_t KindCode(long kind) {
    return kind == kKindSystem ? 1 : kind == kKindDisplay ? 2 : kind == kKindBuffer ? 3 : 0;
}
}  // namespace ids

// The id of an object, or 0 when a field does not fit the scheme (a kind other than the three,
// a type above 15, a local system above 255, a local number outside 1 to 65535).
constexpr long MakeLibraryId(long systemType, long localSystem, long kind, long localNumber) {
    const uint32_t code = ids::KindCode(kind);
    if (code == 0 || systemType < 0 || static_cast<uint32_t>(systemType) > ids::kMaxType ||
        localSystem < 0 || static_cast<uint32_t>(localSystem) > ids::kMaxSystem ||
        localNumber < 1 || static_cast<uint32_t>(localNumber) > ids::kMaxNumber) {
        return 0;
    }
    return static_cast<long>((code << ids::kKindShift) |
                             (static_cast<uint32_t>(systemType) << ids::kTypeShift) |
                             (static_cast<uint32_t>(localSystem) << ids::kSystemShift) |
                             static_cast<uint32_t>(localNumber));
}

constexpr bool IsLibraryId(long id) {
    const uint32_t word = static_cast<uint32_t>(id);
    const uint32_t code = word >> ids::kKindShift;
    return code >= 1 && code <= 3 && (word & ids::kMaxNumber) != 0;
}

// The kind of an id, -1 for a word that is no id.
constexpr long KindOf(long id) {
    if (!IsLibraryId(id)) {
        return -1;
    }
    switch (static_cast<uint32_t>(id) >> ids::kKindShift) {
    case 1: return kKindSystem;
    case 2: return kKindDisplay;
    default: return kKindBuffer;
    }
}

constexpr long SystemTypeOf(long id) {
    return IsLibraryId(id) ? (static_cast<uint32_t>(id) >> ids::kTypeShift) & ids::kMaxType : -1;
}

constexpr long LocalSystemOf(long id) {
    return IsLibraryId(id) ? (static_cast<uint32_t>(id) >> ids::kSystemShift) & ids::kMaxSystem
                           : 0;
}

// The driver's local number, 0 for a word that is no id.
constexpr long LocalNumberOf(long id) {
    return IsLibraryId(id) ? static_cast<uint32_t>(id) & ids::kMaxNumber : 0;
}

static_assert(MakeLibraryId(kTypeCore, 0, kKindSystem, 1) == kDefaultHostSystem,
              "the default host system is the core's system 1");
static_assert(MakeLibraryId(kTypeVga, 2, kKindSystem, 2) == 0x1D020002, "VGA system 2");

}  // namespace qor
