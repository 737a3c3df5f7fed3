/*
 * Keeps one small library buffer and watches its DirectDraw surface for loss. Alloc makes the
 * buffer once, RestoreIfLost polls the surface under the lock, and Free releases the buffer and
 * lets Alloc run again.
 */
#include "live/geometry/SurfaceLossProbe.h"

#include <ddraw.h>

#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "vga/adapters/AdapterList.h"

namespace {
constexpr long kDefaultHostSystem = 0x10000001;
constexpr long kProbeSide = 64;
constexpr long kProbeAttribute = 0x880094;
constexpr long kItemSurface = 1022;
}  // namespace

SurfaceLossProbe::SurfaceLossProbe() { InitializeCriticalSection(&lock_); }

SurfaceLossProbe::~SurfaceLossProbe() {
    // The buffer goes first, while the lock still exists.
    Free();
    DeleteCriticalSection(&lock_);
}

void SurfaceLossProbe::Alloc(long libraryDisplay) {
    if (allocated_ != 0) {
        return;
    }
    // Set before the attempt, so the early return below and a failed allocation also count as done
    // until Free clears it.
    allocated_ = 1;
    AdapterList* list = GetAdapterList();
    const AdapterRecord* first = list != nullptr ? list->GetRecord(0) : nullptr;
    if (first != nullptr && (first->IsOmbrixGraphics() || first->EmulateOmbrix != 0)) {
        return;
    }
    const bool pending = CoreErrGetCode(13, 0) != 0;
    int32_t format[4] = {0, 0, 0, 0};
    CoreDispInquire(libraryDisplay, 3032, format);
    const long bands = (format[0] & 0x3F00) == 0x200 ? 1 : 3;
    long made = 0;
    CoreBufAllocBands(kDefaultHostSystem, bands, kProbeSide, kProbeSide, 8, kProbeAttribute,
                      &made);
    buffer_ = made;
    if (made != 0) {
        surface_ = reinterpret_cast<void*>(
            static_cast<uintptr_t>(CoreBufInquire(made, kItemSurface, nullptr)));
    }
    // The error state is reset only if no error was pending before the attempt; an earlier error
    // stays for its own reader.
    if (surface_ == nullptr && !pending) {
        CoreSysControl(kDefaultHostSystem, 2099, -9997);
        CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
    }
}

void SurfaceLossProbe::Free() {
    if (allocated_ == 0) {
        return;
    }
    if (buffer_ != 0) {
        CoreBufFree(buffer_);
    }
    buffer_ = 0;
    surface_ = nullptr;
    allocated_ = 0;
}

bool SurfaceLossProbe::RestoreIfLost() {
    if (allocated_ == 0 || surface_ == nullptr) {
        return false;
    }
    ScopedLock lock(lock_);
    auto* surface = static_cast<IDirectDrawSurface*>(surface_);
    if (surface->IsLost() == DDERR_SURFACELOST) {
        // Restore gives the surface its memory back, not its former contents.
        surface->Restore();
        return true;
    }
    return false;
}
