#include "dualhead/hardware/RegisterShadow.h"

#include <windows.h>

#include <atomic>

namespace RegisterShadow {
namespace {

// Constant-initialised, so zero before any code of the process runs.
std::atomic<uint32_t> g_slots[kSlots] = {};

// Made on first use (thread-safe local static); lives until the process ends, because
// dual-head objects of the driver may still use it while static destructors run.
CRITICAL_SECTION& Lock() {
    static CRITICAL_SECTION section;
    static const bool made = (InitializeCriticalSection(&section), true);
    (void)made;
    return section;
}

}  // namespace

uint32_t Read(uint32_t offset) { return g_slots[offset & kSlotMask].load(); }

void Write(uint32_t offset, uint32_t value) { g_slots[offset & kSlotMask].store(value); }

Guard::Guard() { EnterCriticalSection(&Lock()); }
Guard::~Guard() { LeaveCriticalSection(&Lock()); }

}  // namespace RegisterShadow
