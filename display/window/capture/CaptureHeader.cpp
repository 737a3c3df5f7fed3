// The capture header and the converter format of the shown buffer's pixels.
#include "display/window/capture/CaptureHeader.h"

#include <cstring>

#include "vga/pixel/PixelConverter.h"

namespace {

constexpr long kMaxTableEntries = 256;
constexpr size_t kMaskBytes = 3 * sizeof(DWORD);
// Header, masks and a full table, whatever the source carries.
constexpr size_t kCaptureHeaderBytes =
    sizeof(BITMAPINFOHEADER) + kMaskBytes + kMaxTableEntries * sizeof(RGBQUAD);

}  // namespace

long CaptureTableEntries(const BITMAPINFOHEADER& header) {
    long entries = static_cast<long>(header.biClrUsed);
    if (entries == 0 && header.biBitCount <= 8) {
        entries = 1L << header.biBitCount;
    }
    return entries < 0 || entries > kMaxTableEntries ? kMaxTableEntries : entries;
}

BITMAPINFO* MakeCaptureHeader(const BITMAPINFO* source, HPALETTE palette, long paletteIndices) {
    if (source == nullptr) {
        return nullptr;
    }
    auto* header = static_cast<BITMAPINFO*>(LocalAlloc(LPTR, kCaptureHeaderBytes));
    if (header == nullptr) {
        return nullptr;
    }
    header->bmiHeader = source->bmiHeader;
    header->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    const auto* after = reinterpret_cast<const uint8_t*>(source) + sizeof(BITMAPINFOHEADER);
    auto* table = reinterpret_cast<uint8_t*>(header) + sizeof(BITMAPINFOHEADER);
    if (source->bmiHeader.biCompression == BI_BITFIELDS) {
        std::memcpy(table, after, kMaskBytes);
        return header;
    }
    const long entries = CaptureTableEntries(source->bmiHeader);
    if (entries == 0) {
        return header;
    }
    if (paletteIndices == 0) {
        std::memcpy(table, after, static_cast<size_t>(entries) * sizeof(RGBQUAD));
        return header;
    }
    // The indices stay in the source; the RGB slots are written into the copy only.
    PALETTEENTRY colours[kMaxTableEntries] = {};
    const UINT known = palette != nullptr
                           ? GetPaletteEntries(palette, 0, kMaxTableEntries, colours)
                           : 0;
    const auto* indices = reinterpret_cast<const WORD*>(after);
    auto* rgb = reinterpret_cast<RGBQUAD*>(table);
    for (long p = 0; p < entries; ++p) {
        const WORD index = indices[p];
        rgb[p] = RGBQUAD{0, 0, 0, 0};
        if (index < known) {
            rgb[p].rgbBlue = colours[index].peBlue;
            rgb[p].rgbGreen = colours[index].peGreen;
            rgb[p].rgbRed = colours[index].peRed;
        }
    }
    return header;
}

uint32_t CaptureFormatOf(const BITMAPINFO* header) {
    const BITMAPINFOHEADER& h = header->bmiHeader;
    switch (h.biBitCount) {
    case 8: return h.biCompression == BI_RGB ? Q_MONO8 : 0;
    case 16:
        if (h.biCompression == BI_BITFIELDS) {
            const DWORD red = reinterpret_cast<const DWORD*>(header->bmiColors)[0];
            return red == 0xF800 ? Q_RGB16 : red == 0x7C00 ? Q_RGB15 : 0;
        }
        return h.biCompression == BI_RGB ? Q_RGB15 : 0;
    case 24: return h.biCompression == BI_RGB ? Q_BGR24 : 0;
    case 32:
        if (h.biCompression == BI_BITFIELDS) {
            return reinterpret_cast<const DWORD*>(header->bmiColors)[0] == 0xFF0000 ? Q_BGR32 : 0;
        }
        return h.biCompression == BI_RGB ? Q_BGR32 : 0;
    default: return 0;
    }
}
