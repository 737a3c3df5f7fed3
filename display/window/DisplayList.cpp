#include "display/window/DisplayList.h"

#include "command/CriticalSection.h"
#include "command/DriverGlobals.h"
#include "display/window/DisplayWindow.h"

namespace {
// Under DisplayListLock.
DisplayWindow* g_head = nullptr;
DisplayWindow* g_tail = nullptr;
long g_count = 0;

}  // namespace

void UnlinkFromDisplayList(DisplayWindow* display) {
    if (!display->listed_) {
        return;
    }
    if (display->prevDisplay_ != nullptr) {
        display->prevDisplay_->nextDisplay_ = display->nextDisplay_;
    } else {
        g_head = display->nextDisplay_;
    }
    if (display->nextDisplay_ != nullptr) {
        display->nextDisplay_->prevDisplay_ = display->prevDisplay_;
    } else {
        g_tail = display->prevDisplay_;
    }
    display->nextDisplay_ = nullptr;
    display->prevDisplay_ = nullptr;
    display->listed_ = false;
    --g_count;
}

namespace {
void Unlink(DisplayWindow* display) { UnlinkFromDisplayList(display); }
}  // namespace

DisplayWindow* DisplayListHead() { return g_head; }

void AddToDisplayList(DisplayWindow* display) {
    ScopedLock lock(DisplayListLock);
    if (display->listed_) {
        return;
    }
    display->prevDisplay_ = g_tail;
    display->nextDisplay_ = nullptr;
    if (g_tail != nullptr) {
        g_tail->nextDisplay_ = display;
    } else {
        g_head = display;
    }
    g_tail = display;
    display->listed_ = true;
    ++g_count;
}

void RemoveFromDisplayList(DisplayWindow* display) {
    ScopedLock lock(DisplayListLock);
    Unlink(display);
}

DisplayWindow* FindDisplayByWindow(HWND window) {
    if (window == nullptr) {
        return nullptr;
    }
    ScopedLock lock(DisplayListLock);
    for (DisplayWindow* d = g_head; d != nullptr; d = d->nextDisplay_) {
        if (d->topLevelWindow_ == window || d->containerWindow_ == window) {
            return d;
        }
    }
    DisplayWindow* last = nullptr;
    for (DisplayWindow* d = g_head; d != nullptr; d = d->nextDisplay_) {
        if (d->frameWindow_ == window || d->window_ == window) {
            last = d;
        }
    }
    return last;
}

DisplayWindow* EnterProcedure(HWND window, volatile LONG DisplayWindow::*counter) {
    ScopedLock lock(DisplayListLock);
    DisplayWindow* display = FindDisplayByWindow(window);
    if (display != nullptr) {
        InterlockedIncrement(&(display->*counter));
    }
    return display;
}

bool LeaveProcedure(DisplayWindow* display, volatile LONG DisplayWindow::*counter,
                    HMODULE* hold) {
    ScopedLock lock(DisplayListLock);
    ScopedLock pending(PendingUnsubclassLock);
    if (counter != nullptr && display->*counter > 0) {
        InterlockedDecrement(&(display->*counter));
    }
    if (!display->Idle() || display->pendingListed_) {
        return false;
    }
    if (display->pinnedModule_ != nullptr && (display->pinFlags_ & 3) == 3) {
        display->pinFlags_ &= ~2u;
        *hold = display->pinnedModule_;
        display->pinnedModule_ = nullptr;
        // An automatic child display whose hold was due has no owner left to free it.
        if ((display->childDisplayFlags_ & 2) != 0) {
            display->deletePending_ = -9997;
        }
    }
    if (display->DeletePendingSet()) {
        Unlink(display);
        return true;
    }
    return false;
}

DisplayWindow* EnterShowMain(HWND window) {
    ScopedLock lock(DisplayListLock);
    DisplayWindow* display = FindDisplayByWindow(window);
    if (display != nullptr) {
        InterlockedIncrement(&display->useCountShowMain_);
    }
    return display;
}

bool LeaveShowMain(DisplayWindow* display) {
    ScopedLock lock(DisplayListLock);
    ScopedLock pending(PendingUnsubclassLock);
    if (display->useCountShowMain_ > 0) {
        InterlockedDecrement(&display->useCountShowMain_);
    }
    if (display->Idle() && !display->pendingListed_ && display->DeletePendingSet()) {
        Unlink(display);
        return true;
    }
    return false;
}

bool TakeForDelete(DisplayWindow* display) {
    ScopedLock lock(DisplayListLock);
    ScopedLock pending(PendingUnsubclassLock);
    if (display->Idle() && !display->pendingListed_) {
        Unlink(display);
        return true;
    }
    display->deletePending_ = -9997;
    return false;
}

long DisplayListCount() {
    ScopedLock lock(DisplayListLock);
    return g_count;
}
