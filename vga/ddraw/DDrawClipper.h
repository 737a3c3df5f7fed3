// A DirectDraw clipper: each surface has one bound to a window and one loaded with clip lists,
// and a display window has one of its own. The blits set one of them on their destination and
// record it here, so that the clipper comes off that surface with its destruction.
//
// A failed construction stays in the object (Ok, ErrorCode, ErrorSubCode); its owner drops an
// unusable clipper and goes on without it.
#pragma once

#include <windows.h>

#include <ddraw.h>

class DDrawDevice;
class DDrawSurface;

// Operations that narrow a clip list: a display window applies its list of region operations
// (rectangles or regions with a combine mode) to the region it is given.
class ClipRegionOps {
public:
    virtual ~ClipRegionOps() = default;
    virtual void Apply(HRGN region) const = 0;
};

class DDrawClipper {
public:
    // A clipper for `surface`, made on its device; 907/2 without a surface, 907/3 when
    // DirectDraw makes none. Under the underlay emulation no clipper is made (Ok stays 0).
    explicit DDrawClipper(DDrawSurface* surface);
    // A display window's own clipper, made on `device`.
    explicit DDrawClipper(DDrawDevice* device);
    virtual ~DDrawClipper();
    DDrawClipper(const DDrawClipper&) = delete;
    DDrawClipper& operator=(const DDrawClipper&) = delete;

    bool Ok() const { return ok_ != 0; }
    long ErrorCode() const { return errorCode_; }
    long ErrorSubCode() const { return errorSubCode_; }

    DDrawSurface* Owner() const { return owner_; }
    HWND Window() const { return window_; }
    IDirectDrawClipper* Interface() const { return clipper_; }
    IDirectDrawSurface* AttachedSurface() const { return attached_; }

    bool SetWindow(HWND window);
    // The clip list into `buffer` (`*size` bytes in; the data's size out). With `ops` the list
    // is narrowed by them first; false when the narrowed list does not fit the buffer.
    bool GetClipList(const ClipRegionOps* ops, RGNDATA* buffer, DWORD* size, bool takeLock);
    bool SetClipList(RGNDATA* data, DWORD flags);
    // Sets the clipper on `surface` (null: takes it off the surface it is on) and records it.
    bool AttachTo(IDirectDrawSurface* surface);

private:
    void Create(DDrawDevice* device);

    long ok_ = 0;
    long errorCode_ = 0;
    long errorSubCode_ = 0;
    DDrawSurface* owner_ = nullptr;
    IDirectDrawSurface* attached_ = nullptr;
    HWND window_ = nullptr;
    IDirectDrawClipper* clipper_ = nullptr;
    bool hasLock_ = false;
    CRITICAL_SECTION lock_;
};
