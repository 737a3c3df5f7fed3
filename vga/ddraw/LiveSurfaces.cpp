#include "vga/ddraw/LiveSurfaces.h"

#include <windows.h>

#include <cstdint>

#include "command/CriticalSection.h"

namespace live_surfaces {
namespace {

struct Entry {
    DDrawSurface* surface;
    bool held;
};

// Flip chains are overlays in video memory, a handful at a time. A chain made while the table
// is full is simply not listed: nobody can take it over, which is the safe side.
constexpr int kCapacity = 256;
Entry Entries[kCapacity];

// Made on first use and kept until the process ends: surfaces of any thread come and go.
CRITICAL_SECTION LockSection;
volatile LONG LockState = 0;  // 0 not made, 1 being made, 2 ready

CRITICAL_SECTION* Lock() {
    if (InterlockedCompareExchange(&LockState, 1, 0) == 0) {
        InitializeCriticalSection(&LockSection);
        InterlockedExchange(&LockState, 2);
    }
    // Bounded: another thread is inside InitializeCriticalSection.
    for (int spins = 0; LockState == 1 && spins < 100000; ++spins) {
        Sleep(0);
    }
    return LockState == 2 ? &LockSection : nullptr;
}

Entry* Find(const void* surface) {
    for (Entry& e : Entries) {
        if (e.surface != nullptr && e.surface == surface) {
            return &e;
        }
    }
    return nullptr;
}

}  // namespace

void Add(DDrawSurface* surface) {
    CRITICAL_SECTION* lock = Lock();
    if (lock == nullptr || surface == nullptr) {
        return;
    }
    ScopedLock hold(*lock);
    if (Find(surface) != nullptr) {
        return;
    }
    for (Entry& e : Entries) {
        if (e.surface == nullptr) {
            e = Entry{surface, false};
            return;
        }
    }
}

void Remove(DDrawSurface* surface) {
    CRITICAL_SECTION* lock = Lock();
    if (lock == nullptr || surface == nullptr) {
        return;
    }
    ScopedLock hold(*lock);
    if (Entry* e = Find(surface)) {
        *e = Entry{nullptr, false};
    }
}

DDrawSurface* Take(uint32_t word) {
    CRITICAL_SECTION* lock = Lock();
    if (lock == nullptr || word == 0) {
        return nullptr;
    }
    ScopedLock hold(*lock);
    // Compared as addresses only: nothing behind the word is read before it is found here.
    Entry* e = Find(reinterpret_cast<const void*>(static_cast<uintptr_t>(word)));
    if (e == nullptr || e->held) {
        return nullptr;
    }
    e->held = true;
    return e->surface;
}

bool Hold(DDrawSurface* surface) {
    CRITICAL_SECTION* lock = Lock();
    if (lock == nullptr) {
        return false;
    }
    ScopedLock hold(*lock);
    Entry* e = Find(surface);
    if (e == nullptr) {
        return false;
    }
    e->held = true;
    return true;
}

}  // namespace live_surfaces
