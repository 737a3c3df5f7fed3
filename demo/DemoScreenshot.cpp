// Screenshots of a display's window as PNG files.
#include "demo/DemoScreenshot.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include <stb_image_write.h>

namespace {

// The whole window, frame and scroll bars included, as RGB bytes, read from the window's DC
// into a 32-bit DIB section.
bool ReadWindow(HWND window, std::vector<uint8_t>* rgb, long* width, long* height) {
    RECT outer = {0, 0, 0, 0};
    GetWindowRect(window, &outer);
    *width = outer.right - outer.left;
    *height = outer.bottom - outer.top;
    if (*width <= 0 || *height <= 0) {
        return false;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = *width;
    info.bmiHeader.biHeight = -*height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC windowDc = GetWindowDC(window);
    HBITMAP section = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(windowDc);
    bool ok = false;
    if (section != nullptr && memory != nullptr) {
        HGDIOBJ old = SelectObject(memory, section);
        ok = BitBlt(memory, 0, 0, *width, *height, windowDc, 0, 0, SRCCOPY) != 0;
        GdiFlush();
        SelectObject(memory, old);
        const auto* bgrx = static_cast<const uint8_t*>(bits);
        const long pixels = *width * *height;
        rgb->resize(static_cast<size_t>(pixels) * 3);
        for (long i = 0; i < pixels; ++i) {
            (*rgb)[3 * i] = bgrx[4 * i + 2];
            (*rgb)[3 * i + 1] = bgrx[4 * i + 1];
            (*rgb)[3 * i + 2] = bgrx[4 * i];
        }
    }
    if (memory != nullptr) {
        DeleteDC(memory);
    }
    if (section != nullptr) {
        DeleteObject(section);
    }
    ReleaseDC(window, windowDc);
    return ok;
}

}  // namespace

void Screenshot(HWND window, const char* pngFile) {
    UpdateWindow(window);
    Sleep(200);
    std::vector<uint8_t> rgb;
    long width = 0;
    long height = 0;
    if (ReadWindow(window, &rgb, &width, &height) &&
        stbi_write_png(pngFile, width, height, 3, rgb.data(), width * 3) != 0) {
        std::printf("%-36s -> %s (%ldx%ld)\n", "screenshot of the window", pngFile, width, height);
    } else {
        std::printf("%-36s -> could not be written\n", "screenshot of the window");
    }
}
