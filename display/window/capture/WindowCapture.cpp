// Desktop capture: a rectangle of the screen, read through GDI, stored into the shown buffer's
// host memory at a destination point. Destination rows are image rows, the top row 0, whatever
// the buffer's row order.
//
// Captured bits go straight into the buffer when they already have its layout (as wide as the
// buffer, at destination x 0, at the desktop's depth); otherwise they are fetched as a
// temporary top-down 24-bit image and stored by the pixel converter in the buffer's own format.
#include <cstdlib>

#include "command/CoreApi.h"
#include "display/window/DisplayWindow.h"
#include "display/window/capture/CaptureHeader.h"
#include "vga/pixel/PixelConverter.h"

namespace {

long DibPitch(long width, long bits) { return (width * bits + 31) / 32 * 4; }

// The buffer's bytes per memory row: the header's image size over its rows, never less than
// what GDI assumes for the width.
long BufferPitch(const BITMAPINFOHEADER& h) {
    const long rows = std::labs(h.biHeight);
    const long computed = DibPitch(h.biWidth, h.biBitCount);
    const long stated = rows > 0 ? static_cast<long>(h.biSizeImage) / rows : 0;
    return stated > computed ? stated : computed;
}

// Where GetDIBits writes and what it fetches; released by Finish.
struct CaptureDib {
    BITMAPINFO* header = nullptr;
    void* target = nullptr;
    long lines = 0;
    bool temporary = false;

    CaptureDib() = default;
    CaptureDib(const CaptureDib&) = delete;
    CaptureDib& operator=(const CaptureDib&) = delete;
    ~CaptureDib() {
        if (temporary && target != nullptr) {
            CoreMemFree(target);
        }
        LocalFree(header);
    }
};

bool PrepareCaptureDib(HBITMAP bitmap, const BITMAPINFO* buffer, uint8_t* memory,
                       HPALETTE palette, POINT dest, long paletteIndices, CaptureDib* dib) {
    BITMAP described = {};
    if (GetObjectA(bitmap, sizeof(described), &described) == 0) {
        return false;
    }
    dib->header = MakeCaptureHeader(buffer, palette, paletteIndices);
    if (dib->header == nullptr) {
        return false;
    }
    const BITMAPINFOHEADER& b = buffer->bmiHeader;
    BITMAPINFOHEADER& h = dib->header->bmiHeader;
    const long rows = std::labs(b.biHeight);
    const long height = described.bmHeight;
    dib->lines = height;
    if (b.biWidth == described.bmWidth && b.biBitCount == described.bmPlanes * described.bmBitsPixel &&
        dest.x == 0) {
        // The captured rows take image rows dest.y on; the header describes only those.
        const long pitch = BufferPitch(b);
        const long firstMemoryRow = b.biHeight < 0 ? dest.y : rows - dest.y - height;
        dib->target = memory + firstMemoryRow * pitch;
        h.biHeight = b.biHeight < 0 ? -height : height;
        h.biSizeImage = static_cast<DWORD>(height * pitch);
        return true;
    }
    const long pitch = DibPitch(described.bmWidth, 24);
    dib->target = CoreMemAlloc(pitch * height, 1);
    if (dib->target == nullptr) {
        return false;
    }
    dib->temporary = true;
    h.biWidth = described.bmWidth;
    h.biHeight = -height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(pitch * height);
    h.biClrUsed = 0;
    return true;
}

// The temporary image into the buffer, from the destination point on.
bool ConvertCaptureDibToBuffer(const CaptureDib& dib, const BITMAPINFO* buffer, uint8_t* memory,
                               POINT dest) {
    const BITMAPINFOHEADER& b = buffer->bmiHeader;
    const BITMAPINFOHEADER& h = dib.header->bmiHeader;
    const uint32_t format = CaptureFormatOf(buffer);
    const long rows = std::labs(b.biHeight);
    const uint32_t order = b.biHeight > 0 ? CONVERT_ROWS_BOTTOM_UP : 0;
    return ConvertCopy(dib.target, 0, 0, h.biWidth, -h.biHeight, h.biWidth, -h.biHeight, 0,
                       BAND_ALL, Q_BGR24 | CONVERT_PACKED | CONVERT_PITCH_ROUND4, memory, dest.x,
                       dest.y, b.biWidth, rows, b.biWidth, rows, BufferPitch(b), BAND_ALL,
                       format | CONVERT_PACKED | order, 0x10000000) == CONVERT_DONE;
}

}  // namespace

long DisplayWindow::CopyScreenToBuffer(long x, long y, long width, long height, long destX,
                                       long destY) {
    const BITMAPINFO* header = shownBufferBitmapInfo_;
    uint8_t* memory = imageDataPtr_;
    // Differences, not sums: a huge width must not wrap past the bounds.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || destX < 0 || destY < 0 ||
        x > GetSystemMetrics(SM_CXSCREEN) - width || y > GetSystemMetrics(SM_CYSCREEN) - height ||
        destX > imageWidth_ - width || destY > imageHeight_ - height || memory == nullptr ||
        header == nullptr) {
        return 0;
    }
    const BITMAPINFOHEADER& b = header->bmiHeader;
    // The buffer's own header bounds every write, whatever the shown-image words say.
    if (b.biWidth <= 0 || b.biHeight == 0 || destX > b.biWidth - width ||
        destY > std::labs(b.biHeight) - height || CaptureFormatOf(header) == 0) {
        return 0;
    }
    const long mode = GetPaletteMode(0);
    const long paletteIndices = (mode == 1 || mode == 2) ? usePalIndices_ : 0;
    const RECT screen = {x, y, x + width, y + height};
    return CaptureScreenRect(screen, header, memory, palette_, POINT{destX, destY}, paletteIndices);
}

long DisplayWindow::CaptureScreenRect(const RECT& screen, const BITMAPINFO* header,
                                      uint8_t* memory, HPALETTE palette, POINT dest,
                                      long paletteIndices) {
    const long roomX = header->bmiHeader.biWidth - dest.x;
    const long roomY = std::labs(header->bmiHeader.biHeight) - dest.y;
    HBITMAP bitmap = CopyScreenToBitmap(screen, roomX, roomY);
    if (bitmap == nullptr) {
        return 0;
    }
    const long stored = StoreBitmapInBuffer(bitmap, header, memory, palette, dest, paletteIndices);
    DeleteObject(bitmap);
    return stored;
}

HBITMAP DisplayWindow::CopyScreenToBitmap(const RECT& screen, long maxWidth, long maxHeight) {
    const long left = screen.left > 0 ? screen.left : 0;
    const long top = screen.top > 0 ? screen.top : 0;
    const long right = screen.right < screenHorzRes_ ? screen.right : screenHorzRes_;
    const long bottom = screen.bottom < screenVertRes_ ? screen.bottom : screenVertRes_;
    const long width = right - left < maxWidth ? right - left : maxWidth;
    const long height = bottom - top < maxHeight ? bottom - top : maxHeight;
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    HDC memoryDc = CreateCompatibleDC(display);
    HBITMAP bitmap = memoryDc != nullptr ? CreateCompatibleBitmap(display, width, height) : nullptr;
    if (bitmap != nullptr) {
        HGDIOBJ previous = SelectObject(memoryDc, bitmap);
        BitBlt(memoryDc, 0, 0, width, height, display, left, top, SRCCOPY);
        SelectObject(memoryDc, previous);
    }
    if (memoryDc != nullptr) {
        DeleteDC(memoryDc);
    }
    DeleteDC(display);
    return bitmap;
}

long DisplayWindow::StoreBitmapInBuffer(HBITMAP bitmap, const BITMAPINFO* header,
                                        uint8_t* memory, HPALETTE palette, POINT dest,
                                        long paletteIndices) {
    if (bitmap == nullptr) {
        return 0;
    }
    CaptureDib dib;
    if (!PrepareCaptureDib(bitmap, header, memory, palette, dest, paletteIndices, &dib)) {
        return 0;
    }
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return 0;
    }
    HPALETTE chosen = palette != nullptr ? palette
                                         : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    HPALETTE previous = SelectPalette(screen, chosen, FALSE);
    RealizePalette(screen);
    const int fetched = GetDIBits(screen, bitmap, 0, static_cast<UINT>(dib.lines), dib.target,
                                  dib.header, DIB_RGB_COLORS);
    if (previous != nullptr) {
        SelectPalette(screen, previous, FALSE);
        RealizePalette(screen);
    }
    ReleaseDC(nullptr, screen);
    if (fetched == 0) {
        return 0;
    }
    return !dib.temporary || ConvertCaptureDibToBuffer(dib, header, memory, dest) ? 1 : 0;
}
