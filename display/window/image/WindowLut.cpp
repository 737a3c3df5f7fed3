// New colours for the display's palette from the display LUT operation, and the palette-index
// colour tables of DIBs drawn with DIB_PAL_COLORS.
#include "display/window/DisplayWindow.h"

long DisplayWindow::UpdatePalette(long bands, long first, long count, const uint8_t* colours) {
    if (count == 0) {
        return 1;
    }
    if (screenBitsPixel_ > 8 && imageBits_ > 8) {
        return 2;
    }
    if (logPalette_ == nullptr) {
        palette_ = nullptr;
        SetImageInfo(16, 0);
        SetImageInfo(40, 0);
        return 0;
    }
    if (count >= 1) {
        // The colours are kept in the palette storage, and only there: a range that reaches
        // outside it, or colours that are not given, change nothing.
        const long n = paletteEntries_;
        if (colours == nullptr || first < 0 || count > 256 || first > n - count) {
            return 0;
        }
        for (long i = 0; i < count; ++i) {
            const uint8_t r = colours[i];
            paletteRgb_[first + i] = r;
            paletteRgb_[n + first + i] = bands == 1 ? r : colours[i + count];
            paletteRgb_[2 * n + first + i] = bands == 1 ? r : colours[i + 2 * count];
        }
    }
    ctl3189_ = -9999;
    if (imageBits_ >= 9 && ctl3068_ == 12) {
        BuildColorCubePalette(bands, first, count, colours);
    } else {
        BuildGreyRampPalette(bands, first, count, colours);
    }
    const long made = CreateDisplayPalette();
    if (made == 0) {
        return 0;
    }
    if (window_ != nullptr) {
        InvalidateRect(window_, nullptr, EraseOnInvalidate());
        ApplyUpdateRule();
    }
    RaiseHookEvent(1, 1, 0, 0, imageWidth_, imageHeight_, 0, 0);
    return made;
}

void DisplayWindow::BuildPalIndexTable(BITMAPINFO* header, long entries, long entrySize) {
    if (header == nullptr || entries == 3 || entries <= 0) {
        return;
    }
    // Never more entries than the table was made with.
    const long used = static_cast<long>(header->bmiHeader.biClrUsed);
    const long count = entries < used ? entries : used;
    auto* table = reinterpret_cast<uint8_t*>(header->bmiColors);
    for (long p = 0; p < count && p < 256; ++p) {
        const long index = paletteModeCube_ == 4 ? ((p - 10) % entries + entries) % entries : p;
        table[p * entrySize] = static_cast<uint8_t>(index & 0xFF);
        table[p * entrySize + 1] = static_cast<uint8_t>(index >> 8);
    }
}

long DisplayWindow::RemapPaletteIndices() {
    const long entries = imageBits_ > 8 ? 0 : imageBits_ == 16 ? 3 : imageBits_ >= 1 ? 1L << imageBits_ : 0;
    const long mode = GetPaletteMode(0);
    const bool indices = (mode == 1 || mode == 2) && usePalIndices_ == 1;
    const long entrySize = indices ? 2 : 4;
    if (indices) {
        BuildPalIndexTable(bitmapInfo_, entries, entrySize);
    }
    if (mode == 1 && lutDibHeader_ != nullptr) {
        BuildPalIndexTable(lutDibHeader_, 256, entrySize);
    }
    return BuildPalette();
}
