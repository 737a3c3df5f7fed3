/*
 * Builds a BITMAPINFO in LocalAlloc memory and, on request, a GDI section that matches it.
 * BuildDibSection checks the sizes first, settles the row pitch, fills the header and has
 * FillDibColorTable write the masks, indices or colours behind it. Only then does it either hand
 * out the bare header or create the section on the screen. The header passes to the caller, who
 * gives it back with FreeDibSection.
 */
#include "display/window/image/DibSection.h"

namespace {

constexpr long kPixelsPerMetre = 11803;
const uint8_t kCubeRedGreen[8] = {0x00, 0x24, 0x49, 0x6D, 0x92, 0xB6, 0xDB, 0xFF};
const uint8_t kCubeBlue[4] = {0x00, 0x55, 0xAA, 0xFF};

// Answers 0 when there is no screen DC, which FillDibColorTable treats like a screen without a
// palette.
long ScreenBitsPixel() {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return 0;
    }
    const long bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits;
}

// Row bytes and colour entries by bits; false for bits the maker does not know.
bool Layout(long bits, long width, long* rowBytes, long* entries) {
    switch (bits) {
    case 1: *rowBytes = (width + 7) / 8; *entries = 2; return true;
    case 8: *rowBytes = width; *entries = 256; return true;
    case 15:
    case 16: *rowBytes = width * 2; *entries = 3; return true;
    case 24: *rowBytes = width * 3; *entries = 0; return true;
    case 32: *rowBytes = width * 4; *entries = 0; return true;
    default: return false;
    }
}

}  // namespace

// Adding 0.5 before the cast rounds: k 100 gives 109.01 and so 109, k 235 gives 255, and k 236
// wraps to 0.
uint8_t GreyRampLevel(long k) {
    return static_cast<uint8_t>(static_cast<long>(0.5 + k * 1.0851063829787233) & 0xFF);
}

// RGBQUAD starts with blue. For v 0x0A blue is entry 0, green entry 1 and red entry 2, so the
// colour is red 0x49, green 0x24, blue 0.
RGBQUAD ColorCubeColour(uint8_t v) {
    return RGBQUAD{kCubeBlue[v >> 6], kCubeRedGreen[(v >> 3) & 7], kCubeRedGreen[v & 7], 0};
}

void FillDibColorTable(BITMAPINFO* header, long bits, long usage, long entries, long cube) {
    if (header == nullptr || entries <= 0) {
        return;
    }
    const long count = entries < 256 ? entries : 256;
    if (entries == 3) {
        // With BI_BITFIELDS the three DWORD masks stand where the colours would; they are what
        // tells 5-5-5 from 5-6-5, as both have a biBitCount of 16.
        auto* masks = reinterpret_cast<DWORD*>(header->bmiColors);
        if (bits == 15) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        } else if (bits == 16) {
            masks[0] = 0xF800;
            masks[1] = 0x07E0;
            masks[2] = 0x001F;
        }
        return;
    }
    if (usage == 1) {
        auto* indices = reinterpret_cast<WORD*>(header->bmiColors);
        for (long i = 0; i < count; ++i) {
            indices[i] = static_cast<WORD>(i);
        }
        return;
    }
    if (bits <= 8 && cube == 0) {
        const bool paletteScreen = ScreenBitsPixel() == 8;
        for (long i = 0; i < count; ++i) {
            uint8_t level;
            if (count < 256) {
                // Fewer levels than a byte has (1-bit images) span black to white.
                level = static_cast<uint8_t>(count > 1 ? i * 255 / (count - 1) : 0);
            } else if (paletteScreen) {
                // Entries 0-9 are black and 246-255 white; entry 10 starts the ramp at 0 and entry
                // 245 ends it at 255.
                level = i < 10 ? 0 : i < 246 ? GreyRampLevel(i - 10) : 255;
            } else {
                level = static_cast<uint8_t>(i);
            }
            header->bmiColors[i] = RGBQUAD{level, level, level, 0};
        }
        return;
    }
    for (long i = 0; i < count; ++i) {
        header->bmiColors[i] = ColorCubeColour(static_cast<uint8_t>(i));
    }
}

HBITMAP BuildDibSection(long create, long width, long height, long bits, BITMAPINFO** header,
                        void** bitsOut, long* pitch, long usage, long cube) {
    *header = nullptr;
    // The width limit keeps width * 4 within a 32-bit long, and the height limit keeps out the one
    // negative value that cannot be negated below.
    long rowBytes = 0;
    long entries = 0;
    // Sizes whose image does not fit a DIB's 32-bit size describe no memory at all.
    if (bits < 1 || bits > 32 || width <= 0 || width > 0x10000000 / 4 || height == 0 ||
        height < -0x7FFFFFFF || !Layout(bits, width, &rowBytes, &entries)) {
        return nullptr;
    }
    // DIB rows end on a 4-byte boundary: 5 pixels of 24 bits take 15 bytes and get a pitch of 16.
    long usedPitch = (rowBytes + 3) & ~3L;
    if (create == 0 && *pitch != 0) {
        usedPitch = *pitch;
    } else {
        *pitch = 0;
    }
    const long rows = height < 0 ? -height : height;
    // Multiplied in 64 bits, so that the product cannot wrap before it is compared.
    if (usedPitch <= 0 || static_cast<unsigned long long>(usedPitch) * rows > 0x7FFFFFFFull) {
        return nullptr;
    }
    const long entrySize = usage == 1 ? 2 : 4;
    auto* info = static_cast<BITMAPINFO*>(
        LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + entries * entrySize));
    if (info == nullptr) {
        return nullptr;
    }
    BITMAPINFOHEADER& h = info->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits == 15 ? 16 : bits);
    h.biCompression = entries == 3 ? BI_BITFIELDS : BI_RGB;
    h.biSizeImage = static_cast<DWORD>(rows * usedPitch);
    h.biXPelsPerMeter = kPixelsPerMetre;
    h.biYPelsPerMeter = kPixelsPerMetre;
    h.biClrUsed = static_cast<DWORD>(entries);
    h.biClrImportant = static_cast<DWORD>(entries);
    FillDibColorTable(info, bits, usage, entries, cube);
    // Null is also the result of success here; a caller describing its own memory has to look at
    // *header.
    if (create == 0) {
        *header = info;
        *pitch = usedPitch;
        return nullptr;
    }
    HDC screen = GetDC(nullptr);
    void* memory = nullptr;
    // *header is set only after this succeeds, so a failed call leaves the caller nothing to free.
    HBITMAP section = CreateDIBSection(screen, info, usage == 1 ? DIB_PAL_COLORS : DIB_RGB_COLORS,
                                       &memory, nullptr, 0);
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    if (section == nullptr) {
        LocalFree(info);
        return nullptr;
    }
    *header = info;
    if (bitsOut != nullptr) {
        *bitsOut = memory;
    }
    *pitch = usedPitch;
    return section;
}

// Deleting the section also releases its pixel memory, so the bits pointer handed out with it ends
// here. LocalFree ignores a null header.
void FreeDibSection(long created, HBITMAP section, BITMAPINFO* header) {
    if (created == 1 && section != nullptr) {
        DeleteObject(section);
    }
    LocalFree(header);
}
