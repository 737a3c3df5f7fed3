// What the key colour and the direct path read of the screen: the system palette of an 8-bit
// desktop, the colour GDI would paint for one, and the desktop's size.
#pragma once

#include <windows.h>

// The screen's DC for the scope; 0 when Windows gives none.
class ScreenDc {
public:
    ScreenDc() : dc_(GetDC(nullptr)) {}
    ~ScreenDc() {
        if (dc_ != nullptr) {
            ReleaseDC(nullptr, dc_);
        }
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;

    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

// System palette entry `index` packed as red | green << 8 | blue << 16; 0 when it cannot be
// read.
COLORREF SystemPaletteColor(long index);
// GetNearestColor of the screen for `colour`.
COLORREF NearestScreenColor(COLORREF colour);
// HORZRES and VERTRES of the screen.
void ScreenSize(long* width, long* height);
