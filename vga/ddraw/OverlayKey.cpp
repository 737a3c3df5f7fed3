/*
 * Turns a requested key colour into two DirectDraw colour keys kept in one DDBLTFX: the source key
 * from the colour as given, the destination key from the pixel value on screen. The pixel depends
 * on the depth of the primary surface, or of the desktop when there is no primary.
 */
#include "vga/ddraw/OverlayKey.h"

#include <cstring>

#include "vga/ddraw/DDrawDevice.h"
#include "vga/ddraw/DDrawSurface.h"

namespace {

constexpr long kConditionEqual = 3;

// 0x00BBGGRR to the 0x00RRGGBB of a 32-bit pixel.
uint32_t SwapRedBlue(uint32_t colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

}  // namespace

OverlayKey::OverlayKey() {
    std::memset(&fx_, 0, sizeof(fx_));
    fx_.dwSize = sizeof(fx_);
    InitializeCriticalSection(&lock_);
}

OverlayKey::~OverlayKey() { DeleteCriticalSection(&lock_); }

long OverlayKey::SetKey(long mode, long condition, long, uint32_t colour, DDrawDevice* device) {
    DDrawSurface* primary = device != nullptr ? device->Primary() : nullptr;
    long depth = 0;
    if (primary != nullptr) {
        depth = static_cast<long>(primary->Desc().ddpfPixelFormat.dwRGBBitCount);
    } else {
        HDC screen = GetDC(nullptr);
        depth = screen != nullptr ? GetDeviceCaps(screen, BITSPIXEL) : 0;
        if (screen != nullptr) {
            ReleaseDC(nullptr, screen);
        }
    }
    if (mode == kHidden || mode == kNoKey) {
        keyMode_ = mode;
        return 1;
    }
    if (mode != kKeyOnColour || condition != kConditionEqual) {
        return 0;
    }
    // Low and high are equal, so the key is one colour and not a range: 0x40112233 is stored as
    // 0x00112233.
    fx_.ddckSrcColorkey.dwColorSpaceLowValue = colour & ~kRgbColour;
    fx_.ddckSrcColorkey.dwColorSpaceHighValue = colour & ~kRgbColour;
    keyColor_ = colour;
    // Without a device the destination key keeps its earlier value, zero after construction.
    if (device == nullptr) {
        keyMode_ = kKeyOnColour;
        return 1;
    }
    // Only the colour's low 24 bits are a colour: the high byte would make GDI read it as a
    // palette index.
    uint32_t rgb = colour & 0x00FFFFFF;
    if ((colour & kRgbColour) == 0) {
        // A grey level of 0x80 becomes 0x808080, the same in either byte order.
        const uint32_t grey = colour & 0xFF;
        rgb = grey | (grey << 8) | (grey << 16);
    }
    uint32_t pixel;
    if (depth == 8) {
        pixel = colour & 0xFF;
    } else if (primary == nullptr || depth == 32) {
        // For 0x40112233, `rgb` is 0x112233 and the pixel 0x332211.
        pixel = (colour & kRgbColour) != 0 ? SwapRedBlue(rgb) : rgb;
    } else {
        pixel = primary->MatchColor(rgb);
    }
    fx_.ddckDestColorkey.dwColorSpaceLowValue = pixel;
    fx_.ddckDestColorkey.dwColorSpaceHighValue = pixel;
    keyMode_ = kKeyOnColour;
    return 1;
}
