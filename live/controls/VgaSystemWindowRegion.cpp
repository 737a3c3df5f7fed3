// Window-size tracking of an extended display: a buffer over the screen rectangle of the
// display's window, kept under one id while the window moves and resizes.
#include <cstdint>

#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "command/ErrorRecord.h"
#include "command/SystemCall.h"
#include "command/WindowEventRecord.h"
#include "display/window/hooks/AwaitedPaint.h"
#include "live/VgaSystem.h"
#include "live/displays/DisplayFlags.h"
#include "live/geometry/DisplayReads.h"
#include "live/hooks/HeldSystemCallback.h"
#include "live/state/DisplayState.h"
#include "live/system/CoreValues.h"
#include "live/system/LockTries.h"
#include "vga/adapters/AdapterList.h"
#include "vga/driver/VgaDriver.h"

namespace {

constexpr long kAfterEvents = 0x10000002;
constexpr long kRemoveBit = 0x4000000;
constexpr long kRegionAttribute = 20;

// After every window event of a tracked display. The user data is the system, held by itself
// too: a system freed while the dispatcher ran the slots before it is found no more, and then
// nothing is tracked.
void __stdcall WindowSizeHook(const WindowEventRecord* info, void* userData) {
    WithHeldSystem(info, userData, [info](VgaSystem* system, ErrorRecord& rec) {
        CRITICAL_SECTION& lock = system->Surfaces().Lock();
        if (TryLockBounded(lock, &AwaitedPaint::IsAwaitedThread)) {
            system->UpdateWindowRegionBuffer(info->libraryDisplay, rec);
            LeaveCriticalSection(&lock);
        }
    });
}


// The desktop rectangle of the adapter that shows the window's origin; the whole desktop of
// the first adapter when none does.
bool DesktopOf(long x, long y, RECT* desktop) {
    AdapterList* list = GetAdapterList();
    if (list == nullptr) {
        return false;
    }
    for (long i = 0; i < list->RecordCount(); ++i) {
        const AdapterRecord* record = list->GetRecord(i);
        if (record != nullptr && x >= record->DesktopRect.left && x < record->DesktopRect.right &&
            y >= record->DesktopRect.top && y < record->DesktopRect.bottom) {
            *desktop = record->DesktopRect;
            return true;
        }
    }
    const AdapterRecord* first = list->GetRecord(0);
    if (first == nullptr) {
        return false;
    }
    *desktop = first->DesktopRect;
    return true;
}

}  // namespace

long VgaSystem::SetWindowSizeTracking(long display, long value, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr || (InquireDisplayValue(display, 1012, rec) & display_flags::kExtended) == 0) {
        rec.SetError(224, 3);
        return 1;
    }
    if (value == VALUE_ENABLE) {
        if (state->windowSizeTracking_ == 0) {
            state->windowSizeTracking_ = 1;
            if (state->selectedBuffer_ != 0) {
                UpdateWindowRegionBuffer(state->libraryDisplay_, rec);
            }
            SetPassThroughHook(display, kAfterEvents, reinterpret_cast<void*>(&WindowSizeHook),
                               this, rec);
        }
    } else if (value == VALUE_DISABLE) {
        if (state->windowSizeTracking_ != 0) {
            SetPassThroughHook(display, kAfterEvents | kRemoveBit, nullptr, nullptr, rec);
            state->windowSizeTracking_ = 0;
        }
    } else {
        rec.SetError(224, 2);
    }
    return 1;
}

void VgaSystem::UpdateWindowRegionBuffer(long libraryDisplay, ErrorRecord& rec) {
    ScopedLock lock(surfaces_.Lock());
    DisplayState* state = GetDisplayState(&rec, libraryDisplay, 2);
    if (state == nullptr || state->windowSizeTracking_ == 0 || state->keying_ != 0) {
        return;
    }
    long x = 0, y = 0, width = 0, height = 0;
    ReadWindowRect(libraryDisplay, &x, &y, &width, &height);
    // A window partly off its desktop would ask for a region beyond board memory.
    RECT desktop;
    if (width >= 1 && height >= 1 && DesktopOf(x, y, &desktop)) {
        const long left = x > desktop.left ? x : desktop.left;
        const long top = y > desktop.top ? y : desktop.top;
        const long right = x + width < desktop.right ? x + width : desktop.right;
        const long bottom = y + height < desktop.bottom ? y + height : desktop.bottom;
        x = left;
        y = top;
        width = right > left ? right - left : 0;
        height = bottom > top ? bottom - top : 0;
    }
    const long old = state->windowRegionBuffer_;
    if (old != 0 && CoreBufferValue(old, 5005) == x && CoreBufferValue(old, 5006) == y &&
        CoreBufferValue(old, 1002) == width && CoreBufferValue(old, 1003) == height) {
        return;
    }
    long made = 0;
    if (width < 1 || height < 1 || !IsDisplayOnKnownScreen(libraryDisplay)) {
        CoreBufAlloc2d(DEFAULT_HOST_SYSTEM_ID, 1, 1, 8, kRegionAttribute, &made);
    } else if (state->plain_ != 0) {
        surfaces_.GetScreenRegionBuffer(x, y, width, height, 8, &made);
    }
    if (made == 0) {
        return;
    }
    if (old != 0) {
        // The caller's id stays: the old buffer takes the new one over.
        CoreBufExchange(old, made);
        CoreBufFree(made);
    } else {
        state->windowRegionBuffer_ = made;
    }
}
