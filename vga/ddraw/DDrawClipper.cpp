/*
 * Wraps a DirectDraw clipper that follows a window or an explicit clip list and is attached to one
 * surface at a time. Both constructors go through Create, except under underlay emulation, where
 * neither clipper nor lock exists and the methods return false. Calls that use clipper_ and
 * attached_ are serialised by lock_, though GetClipList lets its caller opt out.
 */
#include "vga/ddraw/DDrawClipper.h"

#include <new>
#include <vector>

#include "vga/ddraw/DDrawDevice.h"
#include "vga/ddraw/DDrawSurface.h"

namespace {

class ClipperLock {
public:
    // With take false the guard does nothing, which keeps an uninitialised critical section from
    // being entered.
    ClipperLock(CRITICAL_SECTION* lock, bool take) : lock_(take ? lock : nullptr) {
        if (lock_ != nullptr) {
            EnterCriticalSection(lock_);
        }
    }
    ~ClipperLock() {
        if (lock_ != nullptr) {
            LeaveCriticalSection(lock_);
        }
    }
    ClipperLock(const ClipperLock&) = delete;
    ClipperLock& operator=(const ClipperLock&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

}  // namespace

DDrawClipper::DDrawClipper(DDrawSurface* surface) : owner_(surface) {
    if (surface == nullptr) {
        errorCode_ = 907;
        errorSubCode_ = 2;
        return;
    }
    if (DDrawDevice::UnderlayEmulation()) {
        return;
    }
    Create(surface->Device());
}

DDrawClipper::DDrawClipper(DDrawDevice* device) {
    if (DDrawDevice::UnderlayEmulation()) {
        return;
    }
    Create(device);
}

void DDrawClipper::Create(DDrawDevice* device) {
    InitializeCriticalSection(&lock_);
    // Set before the clipper is made, so the destructor deletes the critical section even when
    // creation fails with 907/3.
    hasLock_ = true;
    IDirectDraw* directDraw = device != nullptr ? device->DirectDraw() : nullptr;
    if (directDraw == nullptr || FAILED(directDraw->CreateClipper(0, &clipper_, nullptr)) ||
        clipper_ == nullptr) {
        clipper_ = nullptr;
        errorCode_ = 907;
        errorSubCode_ = 3;
        return;
    }
    ok_ = 1;
}

DDrawClipper::~DDrawClipper() {
    if (clipper_ != nullptr) {
        // Detaching must come before the release, because AttachTo compares the surface's current
        // clipper with clipper_ and gives up when that is null.
        AttachTo(nullptr);
        clipper_->SetHWnd(0, nullptr);
        clipper_->Release();
        clipper_ = nullptr;
    }
    if (hasLock_) {
        DeleteCriticalSection(&lock_);
    }
}

bool DDrawClipper::SetWindow(HWND window) {
    ClipperLock hold(&lock_, hasLock_);
    if (clipper_ == nullptr || FAILED(clipper_->SetHWnd(0, window))) {
        return false;
    }
    window_ = window;
    return true;
}

bool DDrawClipper::GetClipList(const ClipRegionOps* ops, RGNDATA* buffer, DWORD* size,
                               bool takeLock) {
    if (size == nullptr) {
        return false;
    }
    ClipperLock hold(&lock_, takeLock && hasLock_);
    if (clipper_ == nullptr) {
        return false;
    }
    // DirectDraw may overwrite *size with the list's length, so the buffer's room is saved first:
    // in 1024 bytes, a 64-byte list that the operations grow to 96 still fits.
    const DWORD capacity = *size;
    if (FAILED(clipper_->GetClipList(nullptr, buffer, size))) {
        return false;
    }
    // A null buffer only asks for the size, which is then that of the list before any narrowing.
    if (ops == nullptr || buffer == nullptr) {
        return true;
    }
    HRGN region = ExtCreateRegion(nullptr, *size, buffer);
    if (region == nullptr) {
        return false;
    }
    ops->Apply(region);
    // A narrowed list that does not fit must not pass for the list: the blit would draw where
    // the operations took the region away.
    const DWORD needed = GetRegionData(region, 0, nullptr);
    bool written = false;
    if (needed != 0 && needed <= capacity && GetRegionData(region, needed, buffer) != 0) {
        *size = needed;
        written = true;
    }
    DeleteObject(region);
    return written;
}

bool DDrawClipper::SetClipList(RGNDATA* data, DWORD) {
    ClipperLock hold(&lock_, hasLock_);
    return clipper_ != nullptr && data != nullptr && SUCCEEDED(clipper_->SetClipList(data, 0));
}

bool DDrawClipper::AttachTo(IDirectDrawSurface* surface) {
    ClipperLock hold(&lock_, hasLock_);
    if (clipper_ == nullptr) {
        return false;
    }
    // The new surface is set first, so a failure here leaves the old attachment as it was.
    if (surface != nullptr && FAILED(surface->SetClipper(clipper_))) {
        return false;
    }
    if (attached_ != nullptr && attached_ != surface) {
        // Taken off only where it is still this clipper that is set.
        IDirectDrawClipper* current = nullptr;
        if (SUCCEEDED(attached_->GetClipper(&current)) && current != nullptr) {
            if (current == clipper_) {
                attached_->SetClipper(nullptr);
            }
            // GetClipper added a reference to what it returned, so it is dropped whether or not
            // the clipper was ours.
            current->Release();
        }
        attached_->Release();
        attached_ = nullptr;
    }
    // Attaching the same surface again sets the clipper anew but takes no second reference, which
    // keeps one AddRef matched by one Release.
    if (surface != nullptr && attached_ != surface) {
        // Held so that the clipper can still come off a surface destroyed before it.
        surface->AddRef();
        attached_ = surface;
    }
    return true;
}
