/*
 * Shows a host-memory buffer by resizing part of it into the desktop's frame buffer. Allocate
 * makes the buffer and, on the way, stores the desktop's size and depth, which Show needs: until
 * that has happened Show draws nothing. Show wraps the frame buffer in a temporary core buffer,
 * cuts a child from each side for the two rectangles, resizes one into the other and frees all
 * three.
 */
#include "dualhead/scaler/VideoScalerA.h"

#include <windows.h>

#include "command/CoreApi.h"

namespace {

constexpr long kFormatMask = 0x3F00;
constexpr long kDefaultAttribute = 0x21C00;
constexpr long kPacked = 0x20000;
constexpr long kPlanar = 0x40000;
constexpr long kAttributeCleared = 0x40880020;
constexpr long kKeyEveryColour = 2;

constexpr long kItemFrameBuffer = 2030;
constexpr long kDesktopAttribute = 0x14;
constexpr long kDesktopLocation = 0x60000000;
constexpr long kResizeMode = 8;

bool FormatTaken(long format) { return format == 0x1C00 || format == 0x1D00 || format == 0x700; }

// A depth not listed, 8 or 15 bits for instance, falls to 0x200.
long DesktopFormat(long bits) {
    switch (bits) {
    case 16: return 0x20700;
    case 24: return 0x21000;
    case 32: return 0x21100;
    default: return 0x200;
    }
}

bool Empty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

}  // namespace

long VideoScalerA::Allocate(long, long bands, long width, long height, long type,
                            long attribute) {
    // An attribute naming no format is replaced whole, not completed: 0x20 becomes 0x21C00, which
    // passes the test below with its packed bit and format 0x1C00.
    if ((attribute & kFormatMask) == 0) {
        attribute = kDefaultAttribute;
    }
    if (bands != 3 || (attribute & kPacked) == 0 || (attribute & kPlanar) != 0 ||
        !FormatTaken(attribute & kFormatMask)) {
        return 0;
    }
    HDC screen = GetDC(nullptr);
    if (screen != nullptr) {
        desktopWidth_ = GetDeviceCaps(screen, HORZRES);
        desktopHeight_ = GetDeviceCaps(screen, VERTRES);
        desktopBits_ = GetDeviceCaps(screen, BITSPIXEL);
        ReleaseDC(nullptr, screen);
    }
    long id = 0;
    CoreBufAllocBands(DEFAULT_HOST_SYSTEM_ID, 3, width, height, type,
                      attribute & ~kAttributeCleared, &id);
    return id;
}

void VideoScalerA::Free(long buffer) {
    for (long& window : registerWindows_) {
        if (window != 0) {
            CoreBufFree(window);
            window = 0;
        }
    }
    if (buffer != 0) {
        CoreBufFree(buffer);
    }
}

long VideoScalerA::Show(const RECT* source, long buffer, const RECT* destination, long keyMode,
                        long) {
    // Mode 2 or a missing argument draws nothing; the desktop window is only told to handle a
    // paint it has pending.
    if (source == nullptr || buffer == 0 || destination == nullptr ||
        keyMode == kKeyEveryColour) {
        UpdateWindow(GetDesktopWindow());
        return 0;
    }
    if (Empty(*source) || Empty(*destination) || desktopWidth_ <= 0 || desktopHeight_ <= 0) {
        return 0;
    }
    const uint32_t address =
        static_cast<uint32_t>(CoreSysInquire(DEFAULT_HOST_SYSTEM_ID, kItemFrameBuffer, nullptr));
    long desktop = 0;
    CoreBufCreateOnMemory(DEFAULT_HOST_SYSTEM_ID, 3, desktopWidth_, desktopHeight_, 8,
                          kDesktopAttribute | DesktopFormat(desktopBits_), kDesktopLocation,
                          desktopWidth_, &address, &desktop);
    if (desktop == 0) {
        return 0;
    }
    long to = 0;
    long from = 0;
    // The children confine the resize to the rectangles. Right and bottom are exclusive, so a
    // destination from 100 to 420 gives a child 320 wide.
    CoreBufChild2d(desktop, destination->left, destination->top,
                   destination->right - destination->left, destination->bottom - destination->top,
                   &to);
    CoreBufChild2d(buffer, source->left, source->top, source->right - source->left,
                   source->bottom - source->top, &from);
    if (to != 0 && from != 0) {
        CoreBufResize(from, to, -1.0, -1.0, kResizeMode);
    }
    // Each child has its own test, since one may exist without the other, and the desktop's child
    // goes before the desktop buffer it was cut from.
    if (from != 0) {
        CoreBufFree(from);
    }
    if (to != 0) {
        CoreBufFree(to);
    }
    CoreBufFree(desktop);
    return 0;
}
