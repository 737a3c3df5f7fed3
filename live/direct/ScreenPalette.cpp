#include "live/direct/ScreenPalette.h"

COLORREF SystemPaletteColor(long index) {
    ScreenDc screen;
    PALETTEENTRY entry = {0, 0, 0, 0};
    if (screen.Get() == nullptr ||
        GetSystemPaletteEntries(screen.Get(), static_cast<UINT>(index & 0xFF), 1, &entry) != 1) {
        return 0;
    }
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

COLORREF NearestScreenColor(COLORREF colour) {
    ScreenDc screen;
    if (screen.Get() == nullptr) {
        return colour;
    }
    const COLORREF nearest = GetNearestColor(screen.Get(), colour);
    return nearest != CLR_INVALID ? nearest : colour;
}

void ScreenSize(long* width, long* height) {
    ScreenDc screen;
    *width = screen.Get() != nullptr ? GetDeviceCaps(screen.Get(), HORZRES) : 0;
    *height = screen.Get() != nullptr ? GetDeviceCaps(screen.Get(), VERTRES) : 0;
}
