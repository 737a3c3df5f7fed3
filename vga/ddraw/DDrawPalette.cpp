/*
 * Makes a DirectDraw palette sized by the surface's attribute word, sets it on the surface when
 * that is a root, and copies entries in and out. A failed construction leaves palette_ null, which
 * makes both copy methods answer false.
 */
#include "vga/ddraw/DDrawPalette.h"

#include <cstring>

#include "vga/ddraw/DDrawDevice.h"
#include "vga/ddraw/DDrawSurface.h"

namespace {

// Holds the critical section for a scope, so the early returns leave it too.
class PaletteLock {
public:
    explicit PaletteLock(CRITICAL_SECTION* lock) : lock_(lock) { EnterCriticalSection(lock_); }
    ~PaletteLock() { LeaveCriticalSection(lock_); }
    PaletteLock(const PaletteLock&) = delete;
    PaletteLock& operator=(const PaletteLock&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

}  // namespace

DDrawPalette::DDrawPalette(DDrawSurface* surface, const LOGPALETTE* entries) : surface_(surface) {
    // Comes before any return, because the destructor deletes the lock even after a failed
    // construction.
    InitializeCriticalSection(&lock_);
    if (surface == nullptr) {
        errorCode_ = 907;
        errorSubCode_ = 2;
        return;
    }
    DWORD caps = 0;
    // The lowest and highest bytes of the word are ignored; the middle must match one of these
    // values in full.
    switch (surface->Attribute() & 0x00FFFF00) {
    case 0x8A0100:
    case 0x920100:
        caps = DDPCAPS_1BIT;
        entryCount_ = 2;
        break;
    case 0x8A0200:
    case 0x920200:
        caps = DDPCAPS_8BIT;
        entryCount_ = 256;
        break;
    default:
        errorCode_ = 904;
        errorSubCode_ = 2;
        return;
    }
    // DirectDraw reads the whole table: a shorter LOGPALETTE is padded with black.
    PALETTEENTRY table[256];
    std::memset(table, 0, sizeof(table));
    if (entries != nullptr) {
        // Limited to the table: of 300 entries given for an 8-bit surface, the first 256 are used.
        const long count = entries->palNumEntries < entryCount_ ? entries->palNumEntries
                                                                : entryCount_;
        std::memcpy(table, entries->palPalEntry, static_cast<size_t>(count) * sizeof(table[0]));
    }
    IDirectDraw* directDraw =
        surface->Device() != nullptr ? surface->Device()->DirectDraw() : nullptr;
    if (directDraw == nullptr || FAILED(directDraw->CreatePalette(caps, table, &palette_, nullptr)) ||
        palette_ == nullptr) {
        palette_ = nullptr;
        errorCode_ = 904;
        errorSubCode_ = 2;
        return;
    }
    // A child shares its root's interface, so setting a palette there would recolour the root. A
    // refused SetPalette is no failure: attached_ just stays null.
    IDirectDrawSurface* own = surface->Root() == nullptr ? surface->Interface() : nullptr;
    if (own != nullptr && SUCCEEDED(own->SetPalette(palette_))) {
        attached_ = own;
    }
    ok_ = 1;
}

DDrawPalette::~DDrawPalette() {
    if (palette_ != nullptr) {
        // attached_ holds no reference of its own; the surface deletes its palette before it
        // releases the interface.
        if (attached_ != nullptr) {
            attached_->SetPalette(nullptr);
        }
        palette_->Release();
        palette_ = nullptr;
    }
    DeleteCriticalSection(&lock_);
}

bool DDrawPalette::GetEntries(LOGPALETTE* entries) {
    // palNumEntries is an input here: the caller sets it and provides room for that many entries.
    if (palette_ == nullptr || entries == nullptr || entries->palNumEntries > entryCount_) {
        return false;
    }
    return SUCCEEDED(palette_->GetEntries(0, 0, entries->palNumEntries, entries->palPalEntry));
}

bool DDrawPalette::SetEntries(const LOGPALETTE* entries) {
    PaletteLock hold(&lock_);
    if (palette_ == nullptr || entries == nullptr || entries->palNumEntries > entryCount_) {
        return false;
    }
    return SUCCEEDED(palette_->SetEntries(0, 0, entries->palNumEntries,
                                          const_cast<PALETTEENTRY*>(entries->palPalEntry)));
}
