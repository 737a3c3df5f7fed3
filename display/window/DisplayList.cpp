#include "display/window/DisplayList.h"

#include "command/CriticalSection.h"
#include "command/DriverGlobals.h"
#include "display/window/DisplayWindow.h"

namespace {
// Under DisplayListLock.
DisplayWindow* g_head = nullptr;
DisplayWindow* g_tail = nullptr;
long g_count = 0;

void Unlink(DisplayWindow* display) {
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
}  // namespace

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
        if (d->window_ == window) {
            return d;
        }
    }
    return nullptr;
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
    if (display->useCountShowMain_ > 0) {
        InterlockedDecrement(&display->useCountShowMain_);
    }
    if (display->useCountShowMain_ == 0 && display->DeletePendingSet()) {
        Unlink(display);
        return true;
    }
    return false;
}

bool TakeForDelete(DisplayWindow* display) {
    ScopedLock lock(DisplayListLock);
    if (display->useCountShowMain_ == 0) {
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
