// What painting draws: the BITMAPINFO of the shown buffer, the 8-bit LUT DIB section of deep
// images on palette screens, and the display's GDI palette with the colour tables built
// from it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "command/CriticalSection.h"
#include "display/window/DisplayWindow.h"
#include "display/window/image/DibSection.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/ddraw/DDrawSurface.h"

namespace {

// About 300 dots per inch: 11803 * 0.0254 = 299.8.
constexpr long kPixelsPerMetre = 11803;
// Eight levels each for red and green and four for blue give 8 * 8 * 4 = 256 colours, as many as
// an 8-bit pixel can name.
const uint8_t kCubeRedGreen[8] = {0x00, 0x24, 0x49, 0x6D, 0x92, 0xB6, 0xDB, 0xFF};
const uint8_t kCubeBlue[4] = {0x00, 0x55, 0xAA, 0xFF};

}  // namespace

// Uses the header that came with the buffer if there is one, else allocates its own;
// bitmapInfoOwned_ records which, so that ReleaseShownBuffer frees the right one. It also prepares
// the LUT DIB section that ReduceToColorCube fills and DrawImage shows.
long DisplayWindow::BuildBitmapInfo(HBITMAP section) {
    long entries;
    if (imageBitsOrig_ == 15 || imageBitsOrig_ == 16) {
        // Three entries are the colour masks of a 15 or 16-bit image. Other deep images need no
        // table, and an 8-bit image gets 1 << 8 = 256 entries.
        entries = 3;
    } else if (imageBitsOrig_ > 8) {
        entries = 0;
    } else {
        entries = 1L << imageBits_;
    }
    const long mode = GetPaletteMode(0);
    const bool indices = (mode == 1 || mode == 2) && usePalIndices_ == 1;
    // A table of palette indices has 16-bit entries, a table of colours 32-bit ones. For 8 bits
    // that makes 40 + 512 or 40 + 1024 bytes.
    const long entrySize = indices ? 2 : 4;
    if (shownBufferBitmapInfo_ != nullptr) {
        bitmapInfo_ = shownBufferBitmapInfo_;
        bitmapInfoOwned_ = false;
    } else {
        bitmapInfo_ = static_cast<BITMAPINFO*>(
            LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, 40 + entries * entrySize));
        bitmapInfoOwned_ = bitmapInfo_ != nullptr;
    }
    shownBitmap_ = section;
    const uintptr_t usage = indices ? 1 : 0;
    // Slots 0 and 20 go on describing the image itself, while 24 and 44 start out equal and are
    // moved to the LUT section if one is made. After a failed allocation the header slots hold 0.
    SetImageInfo(0, reinterpret_cast<uintptr_t>(bitmapInfo_));
    SetImageInfo(24, reinterpret_cast<uintptr_t>(bitmapInfo_));
    SetImageInfo(20, reinterpret_cast<uintptr_t>(section));
    SetImageInfo(44, reinterpret_cast<uintptr_t>(section));
    SetImageInfo(4, usage);
    SetImageInfo(28, usage);
    if (bitmapInfo_ == nullptr) {
        return 0;
    }
    if (bitmapInfoOwned_) {
        BITMAPINFOHEADER& h = bitmapInfo_->bmiHeader;
        h.biSize = 40;
        // The width comes from the pitch because GDI derives the length of a row from biWidth: an
        // 8-bit image 1000 wide with a pitch of 1024 must be declared 1024 wide, or its rows would
        // shear.
        h.biWidth = imagePitch_ * 8 / imageBits_;
        h.biHeight = imageHeightSigned_;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(imageBits_);
        // BI_BITFIELDS makes GDI read the three entries as masks instead of colours.
        h.biCompression = entries == 3 ? BI_BITFIELDS : BI_RGB;
        h.biSizeImage = static_cast<DWORD>(imagePitch_ * (h.biHeight < 0 ? -h.biHeight : h.biHeight));
        h.biXPelsPerMeter = kPixelsPerMetre;
        h.biYPelsPerMeter = kPixelsPerMetre;
        h.biClrUsed = static_cast<DWORD>(entries);
        h.biClrImportant = static_cast<DWORD>(entries);
    }
    if (entries == 3) {
        auto* masks = reinterpret_cast<DWORD*>(bitmapInfo_->bmiColors);
        // Five bits per colour for 15-bit images, six for green in 16-bit ones; ReduceToColorCube
        // unpacks the pixels by the same layout.
        const bool is15 = imageBitsOrig_ == 15;
        masks[0] = is15 ? 0x7C00 : 0xF800;
        masks[1] = is15 ? 0x03E0 : 0x07E0;
        masks[2] = 0x001F;
    }
    if (indices) {
        BuildPalIndexTable(bitmapInfo_, entries, entrySize);
    }
    // The 8-bit copy is made for deep images on palette screens. It is left out when ctl3065_ is
    // not -9999, as with the plain fill that Paint does for -9997.
    if (imageBits_ >= 9 && screenBitsPixel_ <= 8 && GetPaletteMode(1) == 1 && ctl3065_ == -9999) {
        // Rows are padded to 4 bytes: a width of 101 gives (808 + 31) / 32 * 4 = 26 * 4 = 104.
        lutDibPitch_ = (imageWidth_ * 8 + 31) / 32 * 4;
        void* lutBits = nullptr;
        // The signed image height is passed on so that both DIBs run in the same direction and one
        // row number fits both in ReduceToColorCube.
        lutDibSection_ = BuildDibSection(1, imageWidth_, imageHeightSigned_, 8, &lutDibHeader_,
                                         &lutBits, &lutDibPitch_, static_cast<long>(usage), 0);
        lutDibBits_ = static_cast<uint8_t*>(lutBits);
        // Without a LUT header the method still returns 1, and DrawImage goes on with the image's
        // own header and bits.
        if (lutDibHeader_ != nullptr) {
            SetImageInfo(32, reinterpret_cast<uintptr_t>(lutDibBits_));
            SetImageInfo(24, reinterpret_cast<uintptr_t>(lutDibHeader_));
            SetImageInfo(44, reinterpret_cast<uintptr_t>(lutDibSection_));
            BITMAPINFOHEADER& h = lutDibHeader_->bmiHeader;
            const LONG rows = bitmapInfo_->bmiHeader.biHeight;
            h.biSizeImage = static_cast<DWORD>(lutDibPitch_ * (rows < 0 ? -rows : rows));
            BuildPalIndexTable(lutDibHeader_, 256, entrySize);
        }
    }
    return 1;
}

// Undoes BuildBitmapInfo but leaves the three buffer pointers for the caller to change. Freed
// fields are set to null, so a repeated call does not free anything twice.
long DisplayWindow::ReleaseShownBuffer() {
    for (VgaBufferRecord* record : {shownBuffer_, overlayBuffer_, underlayBuffer_}) {
        if (record != nullptr && record->surface_ != nullptr) {
            record->surface_->SetClipWindow(nullptr);
        }
    }
    if (lutDibBits_ != nullptr) {
        // The slot is pointed back at the image data before the section that holds the LUT bits is
        // freed.
        SetImageInfo(32, reinterpret_cast<uintptr_t>(imageDataPtr_));
        lutDibBits_ = nullptr;
    }
    if (lutDibHeader_ != nullptr) {
        FreeDibSection(1, lutDibSection_, lutDibHeader_);
        lutDibSection_ = nullptr;
        lutDibHeader_ = nullptr;
        SetImageInfo(24, reinterpret_cast<uintptr_t>(bitmapInfo_));
        SetImageInfo(44, reinterpret_cast<uintptr_t>(shownBitmap_));
    }
    if (bitmapInfo_ != nullptr) {
        // The slots are cleared ahead of LocalFree, so they do not refer to a freed header.
        SetImageInfo(0, 0);
        SetImageInfo(24, 0);
        SetImageInfo(20, 0);
        SetImageInfo(44, 0);
        SetImageInfo(4, 0);
        SetImageInfo(28, 0);
        // A header borrowed from the buffer stays with the buffer; just the pointer to it is
        // dropped.
        if (bitmapInfoOwned_) {
            LocalFree(bitmapInfo_);
        }
        bitmapInfo_ = nullptr;
        bitmapInfoOwned_ = false;
    }
    return 1;
}

// Converts a rectangle of a deep image to 8-bit cube indices for palette mode 1. In other modes,
// or without a LUT section or image data, it returns at once, so callers need not test for that.
void DisplayWindow::ReduceToColorCube(long x, long y, long w, long h) {
    if (imageBits_ < 9 || screenBitsPixel_ > 8 || GetPaletteMode(0) != 1 ||
        lutDibHeader_ == nullptr || imageDataPtr_ == nullptr || lutDibBits_ == nullptr) {
        return;
    }
    // Only the part inside the image: rows or columns outside the LUT DIB section are never
    // read or written, whatever rectangle the caller reports.
    const long long left = std::max(0LL, static_cast<long long>(x));
    const long long top = std::max(0LL, static_cast<long long>(y));
    const long long right = std::min(static_cast<long long>(imageWidth_), static_cast<long long>(x) + w);
    const long long bottom = std::min(static_cast<long long>(imageHeight_), static_cast<long long>(y) + h);
    if (right <= left || bottom <= top) {
        return;
    }
    x = static_cast<long>(left);
    y = static_cast<long>(top);
    w = static_cast<long>(right - left);
    h = static_cast<long>(bottom - top);
    const long bytes = imageBits_ / 8;
    // In a bottom-up DIB the lowest row comes first in memory: for height 480, y = 50 and h = 100
    // the memory rows start at 480 - 50 - 100 = 330.
    const long first = lutDibHeader_->bmiHeader.biHeight < 0 ? y : imageHeight_ - y - h;
    for (long r = 0; r < h; ++r) {
        const uint8_t* in = imageDataPtr_ + (first + r) * imagePitch_ + x * bytes;
        uint8_t* out = lutDibBits_ + (first + r) * lutDibPitch_ + x;
        for (long c = 0; c < w; ++c, in += bytes) {
            uint32_t red, green, blue;
            if (imageBitsOrig_ == 15 || imageBitsOrig_ == 16) {
                const uint32_t v = in[0] | (in[1] << 8);
                if (imageBitsOrig_ == 15) {
                    // The colour bits are moved to the top of a byte: pure red 0x7C00 shifted
                    // right by 7 gives 0xF8.
                    red = (v >> 7) & 0xF8;
                    green = (v >> 2) & 0xF8;
                } else {
                    red = (v >> 8) & 0xF8;
                    green = (v >> 3) & 0xFC;
                }
                blue = (v << 3) & 0xF8;
            } else if (imageBitsOrig_ == 24 || imageBitsOrig_ == 32) {
                blue = in[0];
                green = in[1];
                red = in[2];
            } else {
                // For any other depth the LUT copy is left as it was.
                return;
            }
            // Red takes bits 0 to 2, green 3 to 5, blue 6 and 7. Red 255, green 128, blue 64 gives
            // 7 + 4 * 8 + 1 * 64 = 103, the place BuildColorCubePalette gives that colour, so both
            // must keep the same order.
            out[c] = static_cast<uint8_t>((red >> 5) | ((green >> 5) << 3) | ((blue >> 6) << 6));
        }
    }
}

// Must succeed before BuildPalette, which returns 0 while logPalette_ is null. A paletteSize_ of 0
// stands for 256 entries.
long DisplayWindow::AllocPalette() {
    const long n = paletteSize_ != 0 ? paletteSize_ : 256;
    logPalette_ = static_cast<LOGPALETTE*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, n * 4 + 8));
    paletteRgb_ = static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED, n * 3 + 1));
    if (paletteRgb_ == nullptr) {
        LocalFree(logPalette_);
        logPalette_ = nullptr;
    }
    if (logPalette_ == nullptr) {
        return 0;
    }
    paletteEntries_ = n;
    SetImageInfo(12, reinterpret_cast<uintptr_t>(logPalette_));
    SetImageInfo(36, reinterpret_cast<uintptr_t>(logPalette_));
    logPalette_->palVersion = 0x300;
    logPalette_->palNumEntries = static_cast<WORD>(n);
    for (long k = 0; k < n; ++k) {
        // In cube mode 4 the colours are rotated by 10: with n = 256, colour 10 lands in entry 0
        // and colour 0 in entry 246.
        PALETTEENTRY& e = logPalette_->palPalEntry[paletteModeCube_ == 4 ? (k - 10 + n) % n : k];
        // PC_NOCOLLAPSE asks for a system palette entry of its own. The first and last ten colours
        // go without it, matching the twenty static colours Windows keeps on a palette screen.
        e = PALETTEENTRY{0, 0, 0,
                         static_cast<BYTE>(paletteModeCube_ == 4 && k >= 10 && k < n - 10
                                               ? PC_NOCOLLAPSE
                                               : 0)};
    }
    for (int plane = 0; plane < 3; ++plane) {
        for (long i = 0; i < n; ++i) {
            // The table holds all reds, then all greens, then all blues, n bytes each; equal
            // planes make it a grey ramp at first.
            paletteRgb_[plane * n + i] = GreyRampLevel(i);
        }
    }
    return 1;
}

void DisplayWindow::FreePalette() {
    if (palette_ != nullptr) {
        DeleteObject(palette_);
        palette_ = nullptr;
    }
    // LocalFree accepts null, so this also works when the palette was not allocated or has been
    // freed already.
    LocalFree(paletteRgb_);
    paletteRgb_ = nullptr;
    LocalFree(logPalette_);
    logPalette_ = nullptr;
    SetImageInfo(12, 0);
    SetImageInfo(36, 0);
    SetImageInfo(16, 0);
    SetImageInfo(40, 0);
}

namespace {

// Colour k of a palette of n entries in the layout of the cube mode.
void PutColour(LOGPALETTE* palette, long n, long cube, long k, uint8_t r, uint8_t g, uint8_t b) {
    // Colours outside the palette are dropped, which lets the grey ramp pass first + i without
    // checking the end itself.
    if (k < 0 || k >= n) {
        return;
    }
    const long entry = cube == 4 ? (k - 10 + n) % n : k;
    const BYTE flags = cube == 4 && k >= 10 && k < n - 10 ? PC_NOCOLLAPSE : 0;
    palette->palPalEntry[entry] = PALETTEENTRY{r, g, b, flags};
}

}  // namespace

// Walks the cube with red fastest and blue slowest, so in the full range colour k is b * 64 + g *
// 8 + r. With a colour table given, each level is looked up in the plane of its channel instead of
// being used directly.
void DisplayWindow::BuildColorCubePalette(long bands, long first, long count,
                                          const uint8_t* colours) {
    const long n = logPalette_->palNumEntries;
    long k = 0;
    for (long b = 0; b < 4; ++b) {
        for (long g = 0; g < 8; ++g) {
            for (long r = 0; r < 8; ++r) {
                const long levels[3] = {kCubeRedGreen[r], kCubeRedGreen[g], kCubeBlue[b]};
                bool inside = true;
                for (long level : levels) {
                    inside = inside && level >= first && level <= first + count - 1;
                }
                if (!inside) {
                    // A skipped colour does not advance k, so the accepted ones lie next to each
                    // other in the palette.
                    continue;
                }
                if (colours == nullptr) {
                    PutColour(logPalette_, n, paletteModeCube_, k, kCubeRedGreen[r],
                              kCubeRedGreen[g], kCubeBlue[b]);
                } else {
                    // A single band serves all three channels; otherwise the green and blue planes
                    // follow at count and 2 * count.
                    const long planeG = bands == 1 ? 0 : count;
                    const long planeB = bands == 1 ? 0 : 2 * count;
                    PutColour(logPalette_, n, paletteModeCube_, k, colours[levels[0] - first],
                              colours[levels[1] - first + planeG], colours[levels[2] - first + planeB]);
                }
                ++k;
            }
        }
    }
}

void DisplayWindow::BuildGreyRampPalette(long bands, long first, long count,
                                         const uint8_t* colours) {
    const long n = logPalette_->palNumEntries;
    if (colours != nullptr && count >= 1) {
        for (long i = 0; i < count; ++i) {
            const uint8_t r = colours[i];
            const uint8_t g = bands == 1 ? r : colours[i + count];
            const uint8_t b = bands == 1 ? r : colours[i + 2 * count];
            PutColour(logPalette_, n, paletteModeCube_, first + i, r, g, b);
        }
        return;
    }
    for (long i = 0; i < count && i < 256; ++i) {
        uint8_t t;
        if (screenBitsPixel_ > 8) {
            t = static_cast<uint8_t>(i);
        } else {
            // On a palette screen ten black and ten white entries frame the ramp: i = 10 takes
            // level 0, i = 245 takes level 235, and 246 onwards is white.
            t = i < 10 ? 0 : i < 246 ? GreyRampLevel(i - 10) : 255;
        }
        PutColour(logPalette_, n, paletteModeCube_, first + i, t, t, t);
    }
}

// Fills the system palette of a palette screen with greys through a temporary palette. It does
// nothing without a window or with paletteSize_ 0.
void DisplayWindow::RealizeGreyPalette() {
    if (paletteSize_ == 0 || window_ == nullptr) {
        return;
    }
    const long n = paletteSize_;
    auto* grey = static_cast<LOGPALETTE*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, n * 4 + 8));
    if (grey == nullptr) {
        return;
    }
    grey->palVersion = 0x300;
    grey->palNumEntries = static_cast<WORD>(n);
    for (long i = 0; i < n; ++i) {
        const uint8_t v = GreyRampLevel(i);
        grey->palPalEntry[i] = PALETTEENTRY{v, v, v, PC_NOCOLLAPSE};
    }
    HPALETTE palette = CreatePalette(grey);
    // CreatePalette copies the entries, so the block can be freed whether or not the call worked.
    LocalFree(grey);
    if (palette == nullptr) {
        return;
    }
    HDC dc = GetDC(window_);
    if (dc != nullptr) {
        HPALETTE old = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
        // The temporary palette must be out of the DC before it is deleted.
        SelectPalette(dc, old, FALSE);
        ReleaseDC(window_, dc);
    }
    DeleteObject(palette);
}

long DisplayWindow::BuildPalette() {
    if (logPalette_ == nullptr) {
        palette_ = nullptr;
        SetImageInfo(16, 0);
        SetImageInfo(40, 0);
        return 0;
    }
    RealizeGreyPalette();
    if (GetPaletteMode(0) == 3) {
        // Set before the colours are written, because PutColour chooses entry and flags by this
        // field.
        paletteModeCube_ = 4;
    }
    // Null makes the two builders use their built-in levels instead of paletteRgb_.
    const uint8_t* colours = ctl3189_ == -9999 ? paletteRgb_ : nullptr;
    if (imageBits_ > 8 && (ctl3068_ == 12 || ctl3189_ == -9997)) {
        logPalette_->palNumEntries = static_cast<WORD>(paletteEntries_ < 256 ? paletteEntries_ : 256);
        // The 5 counts as any value other than 1 in the builders: the colours are read as three
        // planes.
        BuildColorCubePalette(5, 0, 256, colours);
    } else {
        logPalette_->palNumEntries = static_cast<WORD>(paletteEntries_);
        BuildGreyRampPalette(5, 0, logPalette_->palNumEntries, colours);
    }
    return CreateDisplayPalette();
}

// Passes logPalette_ on to the colour tables and the surface, then makes the GDI palette from it.
// CreatePalette copies the entries, so later changes to logPalette_ need another call.
long DisplayWindow::CreateDisplayPalette() {
    if (palette_ != nullptr) {
        DeleteObject(palette_);
        palette_ = nullptr;
        SetImageInfo(16, 0);
        SetImageInfo(40, 0);
    }
    const long mode = GetPaletteMode(0);
    // With palette indices in use the tables hold 16-bit numbers; writing 32-bit colours over them
    // would destroy them.
    if (!((mode == 1 || mode == 2) && usePalIndices_ != 0)) {
        SetDibSectionColorTable(bitmapInfo_, shownBitmap_);
        if (overlayBuffer_ != nullptr) {
            SetDibSectionColorTable(overlayBuffer_->bitmapInfo_, overlayBuffer_->dibSection_);
        }
        if (mode == 1 && lutDibHeader_ != nullptr) {
            SetDibSectionColorTable(lutDibHeader_, lutDibSection_);
        }
    }
    if (mode == 3 && shownBuffer_ != nullptr && shownBuffer_->surface_ != nullptr) {
        shownBuffer_->surface_->SetPaletteEntries(logPalette_, paletteModeCube_, 10, 10);
    }
    palette_ = CreatePalette(logPalette_);
    SetImageInfo(16, reinterpret_cast<uintptr_t>(palette_));
    SetImageInfo(40, reinterpret_cast<uintptr_t>(palette_));
    return palette_ != nullptr ? 1 : 0;
}

void DisplayWindow::SetDibSectionColorTable(BITMAPINFO* header, HBITMAP section) {
    if (logPalette_ == nullptr) {
        return;
    }
    SetImageInfo(4, 0);
    SetImageInfo(28, 0);
    if (header == nullptr) {
        return;
    }
    const DWORD used = header->bmiHeader.biClrUsed;
    // A header with no table has nothing to fill, and a count of 3 means colour masks, which must
    // not be overwritten.
    if (used == 0 || used == 3) {
        return;
    }
    // No more entries than the palette has, nor than a colour table can have.
    const DWORD n = logPalette_->palNumEntries;
    const DWORD count = used < n ? used : n;
    for (DWORD i = 0; i < count && i < 256; ++i) {
        const PALETTEENTRY& e = logPalette_->palPalEntry[i];
        // Turns back the rotation by 10: with 256 entries, palette entry 0 goes to table place 10
        // and entry 246 to place 0, so a pixel value finds its own colour.
        const DWORD to = paletteModeCube_ == 4 ? (i + 10) % used : i;
        header->bmiColors[to] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, e.peFlags};
    }
    if (section != nullptr && window_ != nullptr) {
        HDC windowDc = GetDC(window_);
        HDC memory = CreateCompatibleDC(windowDc);
        if (memory != nullptr) {
            HGDIOBJ old = SelectObject(memory, section);
            // A DIB section has a colour table of its own, apart from the header, and it can be
            // set just while the section is selected in a DC.
            SetDIBColorTable(memory, 0, count, header->bmiColors);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        if (windowDc != nullptr) {
            ReleaseDC(window_, windowDc);
        }
    } else if (section != nullptr) {
        // Without a window, a memory DC compatible with the screen does the same job.
        HDC memory = CreateCompatibleDC(nullptr);
        if (memory != nullptr) {
            HGDIOBJ old = SelectObject(memory, section);
            SetDIBColorTable(memory, 0, count, header->bmiColors);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
    }
}
