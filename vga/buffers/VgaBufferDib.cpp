#include <cstdlib>
#include <cstring>

#include "vga/system/InstanceTables.h"
#include "vga/buffers/VgaBufferInternal.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/system/VgaSystemBase.h"

namespace vga_buffer {

VgaBufferRecord* Lookup(const VgaSystemBase& system, long id) {
    return static_cast<VgaBufferRecord*>(system.GetBuffer(id));
}

HBITMAP BuildDib(bool create, long width, long height, long bits, BITMAPINFO** header,
                 void** data, long* pitch) {
    *header = nullptr;
    long rowBytes = 0;
    long entries = 0;
    switch (bits) {
    case 8: rowBytes = width; entries = 256; break;
    case 15:
    case 16: rowBytes = width * 2; entries = 3; break;
    case 24: rowBytes = width * 3; entries = 0; break;
    case 32: rowBytes = width * 4; entries = 0; break;
    default: return nullptr;
    }
    // Sizes that overflow a DIB's 32-bit image size describe no memory at all.
    if (width <= 0 || height == 0 || width > 0x10000000 / 4) {
        return nullptr;
    }
    const long dibPitch = (rowBytes + 3) & ~3L;
    const long rows = height < 0 ? -height : height;
    if (rows <= 0 || static_cast<unsigned long long>(dibPitch) * rows > 0x7FFFFFFFull) {
        return nullptr;
    }
    long usedPitch = dibPitch;
    // Rows wider than the pixels (the caller's pitch, or a child's parent's) are described by
    // their pitch, so that GDI and DrawDib step through them as they lie in memory; whoever
    // draws the buffer still draws only its own width.
    long describedWidth = width;
    if (!create && *pitch != 0) {
        usedPitch = *pitch;
        const long pixelBytes = (bits + 7) / 8;
        if (usedPitch / pixelBytes > width) {
            describedWidth = usedPitch / pixelBytes;
        }
    }
    const size_t size = sizeof(BITMAPINFOHEADER) + entries * sizeof(RGBQUAD);
    BITMAPINFO* info = static_cast<BITMAPINFO*>(std::calloc(1, size));
    if (info == nullptr) {
        return nullptr;
    }
    BITMAPINFOHEADER& h = info->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = describedWidth;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits == 15 ? 16 : bits);
    h.biCompression = entries == 3 ? BI_BITFIELDS : BI_RGB;
    h.biSizeImage = static_cast<DWORD>(rows * usedPitch);
    h.biXPelsPerMeter = 11803;
    h.biYPelsPerMeter = 11803;
    h.biClrUsed = static_cast<DWORD>(entries);
    h.biClrImportant = static_cast<DWORD>(entries);
    DWORD* masks = reinterpret_cast<DWORD*>(info->bmiColors);
    if (bits == 15) {
        masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F;
    } else if (bits == 16) {
        masks[0] = 0xF800; masks[1] = 0x07E0; masks[2] = 0x001F;
    } else if (bits == 8) {
        for (long i = 0; i < 256; ++i) {
            info->bmiColors[i].rgbRed = info->bmiColors[i].rgbGreen =
                info->bmiColors[i].rgbBlue = static_cast<BYTE>(i);
        }
    }
    if (!create) {
        *header = info;
        *pitch = usedPitch;
        return nullptr;
    }
    HDC screen = GetDC(nullptr);
    void* bitsOut = nullptr;
    HBITMAP section = CreateDIBSection(screen, info, DIB_RGB_COLORS, &bitsOut, nullptr, 0);
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    if (section == nullptr) {
        std::free(info);
        return nullptr;
    }
    *header = info;
    *data = bitsOut;
    *pitch = dibPitch;
    return section;
}

void FreeDib(bool created, HBITMAP section, BITMAPINFO* header) {
    if (created && section != nullptr) {
        DeleteObject(section);
    }
    std::free(header);
}

}  // namespace vga_buffer
