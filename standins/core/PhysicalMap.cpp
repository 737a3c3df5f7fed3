#include "standins/core/PhysicalMap.h"

#include <windows.h>

#include <vector>

#include "standins/core/CoreState.h"

namespace standin {
namespace {

struct Range {
    uint32_t physical;
    uint32_t size;
    uintptr_t host;
    bool ownBlock;
};

// Under the state lock.
std::vector<Range> g_ranges;

uint64_t End(const Range& range) { return uint64_t{range.physical} + range.size; }

}  // namespace

void* MapPhysical(uint32_t physical, uint32_t size, void* host) {
    // Physical address 0 is "none" to every caller, so no range may start there.
    if (physical == 0 || size == 0 || uint64_t{physical} + size > (uint64_t{1} << 32)) {
        return nullptr;
    }
    StateLock lock;
    for (const Range& range : g_ranges) {
        if (physical < End(range) && range.physical < uint64_t{physical} + size) {
            return nullptr;
        }
    }
    const bool own = host == nullptr;
    if (own) {
        host = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (host == nullptr) {
            return nullptr;
        }
    }
    g_ranges.push_back(Range{physical, size, reinterpret_cast<uintptr_t>(host), own});
    return host;
}

bool UnmapPhysical(uint32_t physical, bool (*inUse)(uintptr_t host, uint32_t size)) {
    StateLock lock;
    for (auto it = g_ranges.begin(); it != g_ranges.end(); ++it) {
        if (it->physical != physical) {
            continue;
        }
        if (inUse != nullptr && inUse(it->host, it->size)) {
            return false;
        }
        if (it->ownBlock) {
            VirtualFree(reinterpret_cast<void*>(it->host), 0, MEM_RELEASE);
        }
        g_ranges.erase(it);
        return true;
    }
    return false;
}

uintptr_t PhysicalToHost(uint32_t physical, uint64_t bytes) {
    StateLock lock;
    for (const Range& range : g_ranges) {
        if (physical >= range.physical && uint64_t{physical} + bytes <= End(range)) {
            return range.host + (physical - range.physical);
        }
    }
    return 0;
}

uint32_t HostToPhysical(uintptr_t host) {
    StateLock lock;
    for (const Range& range : g_ranges) {
        if (host >= range.host && host - range.host < range.size) {
            return range.physical + static_cast<uint32_t>(host - range.host);
        }
    }
    return 0;
}

void ClearPhysicalMap() {
    StateLock lock;
    for (const Range& range : g_ranges) {
        if (range.ownBlock) {
            VirtualFree(reinterpret_cast<void*>(range.host), 0, MEM_RELEASE);
        }
    }
    g_ranges.clear();
}

}  // namespace standin
