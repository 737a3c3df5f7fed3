// A DirectDraw palette for a palettised surface (1 or 8 bits). Surfaces make one only when
// their device asks for it; no device of this driver does.
#pragma once

#include <windows.h>

#include <ddraw.h>

class DDrawSurface;

class DDrawPalette {
public:
    // 907/2 without a surface; 904/2 for a surface that is not palettised or a palette that
    // DirectDraw refuses. A surface of its own gets the palette set on it.
    DDrawPalette(DDrawSurface* surface, const LOGPALETTE* entries);
    virtual ~DDrawPalette();
    DDrawPalette(const DDrawPalette&) = delete;
    DDrawPalette& operator=(const DDrawPalette&) = delete;

    bool Ok() const { return ok_ != 0; }
    long ErrorCode() const { return errorCode_; }
    long ErrorSubCode() const { return errorSubCode_; }
    long EntryCount() const { return entryCount_; }
    IDirectDrawPalette* Interface() const { return palette_; }

    // palEntries[0 .. palNumEntries) from / to the palette; false without a palette, without
    // entries, or for more entries than the palette has.
    bool GetEntries(LOGPALETTE* entries);
    bool SetEntries(const LOGPALETTE* entries);

private:
    long ok_ = 0;
    long errorCode_ = 0;
    long errorSubCode_ = 0;
    DDrawSurface* surface_ = nullptr;
    IDirectDrawSurface* attached_ = nullptr;
    long entryCount_ = 0;
    IDirectDrawPalette* palette_ = nullptr;
    CRITICAL_SECTION lock_;
};
