// Putting the shown image on the screen: the paint of a rectangle of the window, the choice
// between DrawDib, the GDI DIB functions and DirectDraw, and the repaint after a change of the
// buffer's contents.
#include <algorithm>
#include <cstring>
#include <vector>

#include "command/CriticalSection.h"
#include "display/window/DisplayWindow.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/ddraw/DDrawSurface.h"
#include "vga/ddraw/OverlayKey.h"

namespace {

constexpr UINT kBackgroundPaletteFlag = 0x200;  // DDF_BACKGROUNDPAL
// When this bit is set in debugFlags_, DrawImage stops using SetDIBitsToDevice and sends its DIBs
// through StretchDIBits.
constexpr uint32_t kDebugSetDIBitsFixPassed = 0x2000;
// GetDeviceCaps CAPS1 and its bit for devices that draw with a transparent background colour.
constexpr int kCaps1 = 94;
constexpr int kCapsTransparent = 0x1;

using DrawDibSetPaletteFn = BOOL(WINAPI*)(HANDLE, HPALETTE);
using DrawDibDrawFn = BOOL(WINAPI*)(HANDLE, HDC, int, int, int, int, BITMAPINFOHEADER*, void*,
                                    int, int, int, int, UINT);

// A negative biHeight marks a DIB whose first row in memory is the top one; a null header counts
// as bottom-up.
bool TopDown(const BITMAPINFO* info) { return info != nullptr && info->bmiHeader.biHeight < 0; }

// The rows of a DIB are counted from the bottom in the source rectangle of the DIB functions.
int DrawDib(HDC dc, long x, long y, long w, long h, const void* bits, const BITMAPINFO* info,
            UINT usage, long imageHeight, bool setDiBitsAllowed, bool sameSize) {
    // In an image 480 rows high, 100 rows from y = 50 give ys = 480 - 50 - 100 = 330, the distance
    // of the rectangle from the bottom edge.
    const long ys = imageHeight - y - h;
    if (sameSize && setDiBitsAllowed && TopDown(info)) {
        return SetDIBitsToDevice(dc, x, y, w, h, x, ys, 0, imageHeight, bits, info, usage);
    }
    return StretchDIBits(dc, x, y, w, h, x, ys, w, h, bits, info, usage, SRCCOPY);
}

}  // namespace

// With imageCoordinates 0 the rectangle is in client pixels and is converted and clamped to the
// image here; otherwise it is taken as image coordinates unchanged, so the caller must have
// clipped it. A null dc makes the method borrow the window's own and release it at the end.
long DisplayWindow::Paint(long x, long y, long width, long height, long imageCoordinates, HDC dc,
                          HRGN updateRegion, long validate) {
    if (window_ == nullptr) {
        return 0;
    }
    RegionOp ops[3];
    // Zeroed because DrawImage walks this list until it meets a mode of 0; at most the first entry
    // is filled, so an end mark is left after it.
    std::memset(ops, 0, sizeof(ops));
    // With all three flags at -9999 there is nothing to paint, which counts as success. The test
    // comes before a DC is fetched, so nothing has to be released.
    if (drawImageFlag_ == -9999 && fillOutsideFlag_ == -9999 && fillBackgroundFlag_ == -9999) {
        return 1;
    }
    HDC ownDc = nullptr;
    if (dc == nullptr) {
        ownDc = GetDC(window_);
        dc = ownDc;
    }
    // Clipping, mapping and origins are all changed below; the saved state lets a caller's DC go
    // back as it came.
    const int saved = dc != nullptr ? SaveDC(dc) : 0;
    RECT client = {0, 0, 0, 0};
    GetClientRect(window_, &client);
    if (ctl3085_ != 0 && dc != nullptr) {
        // IntersectClipRect reads its coordinates through the DC's current mapping, so this clip
        // in client pixels is set before the zoom mapping.
        IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    }
    SetZoomMapping(dc, nullptr, 0, 1);
    const RECT live = {ctl3164_[0], ctl3164_[1], ctl3164_[2], ctl3164_[3]};
    if (!IsRectEmpty(&live)) {
        // Stored in client coordinates with kind 0; DrawImage turns such an entry into screen
        // coordinates.
        ops[0] = RegionOp{live.left, live.top, live.right, live.bottom, 0, RGN_DIFF};
        POINT corners[2] = {{live.left, live.top}, {live.right, live.bottom}};
        // ExcludeClipRect expects logical coordinates, so the corners are converted from client
        // pixels first. The excluded area then stays untouched by the image and by the black fill
        // around it.
        SetZoomMapping(dc, corners, 2, 3);
        ExcludeClipRect(dc, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    }
    if (imageCoordinates == 0) {
        x = std::max(0L, x);
        y = std::max(0L, y);
        width = std::min(width, client.right - x);
        height = std::min(height, client.bottom - y);
        POINT corners[2] = {{x, y}, {x + width, y + height}};
        SetZoomMapping(dc, corners, 2, 3);
        // When enlarged, one image pixel covers several client pixels and the conversion can lose
        // a partly covered one at the edge. If both corners convert to 1, the widening gives 0 to
        // 2, which takes in pixel 1 again.
        if (zoomNumX_ > 1) {
            --corners[0].x;
            ++corners[1].x;
        }
        if (zoomNumY_ > 1) {
            --corners[0].y;
            ++corners[1].y;
        }
        // x is clamped first because the width limit depends on it. Corners -1 and 101 in an image
        // 100 wide give x = 0 and width = min(102, 100) = 100.
        x = std::max(0L, std::min(static_cast<long>(corners[0].x), imageWidth_));
        width = std::max(0L, std::min(corners[1].x - corners[0].x, imageWidth_ - x));
        y = std::max(0L, std::min(static_cast<long>(corners[0].y), imageHeight_));
        height = std::max(0L, std::min(corners[1].y - corners[0].y, imageHeight_ - y));
    }
    long result = 1;
    if (drawImageFlag_ == -9997 || fillBackgroundFlag_ == -9997) {
        // In this case the image is replaced by a plain fill in the colour backgroundBrush_,
        // between the same two events that DrawImage raises around its drawing.
        if (ctl3065_ == -9997) {
            RaiseHookEvent(0x20000002, 16, x, y, width, height, 0, 0);
            HPALETTE old = nullptr;
            if (palette_ != nullptr) {
                old = SelectPalette(dc, palette_, ctl3070_ == -9997);
                RealizePalette(dc);
            }
            if (drawImageFlag_ == -9997) {
                HBRUSH brush = CreateSolidBrush(backgroundBrush_);
                RECT area = {x, y, x + width, y + height};
                FillRect(dc, &area, brush);
                DeleteObject(brush);
            }
            // The old palette goes back so that palette_ is not left selected in the DC when
            // FreePalette or CreateDisplayPalette deletes it.
            if (old != nullptr) {
                SelectPalette(dc, old, ctl3070_ == -9997);
            }
            RaiseHookEvent(0x10000002, 16, x, y, width, height, 0, 0);
        } else if (width >= 1 && height >= 1) {
            // An empty rectangle does not get here and leaves result at 1, so having nothing to
            // draw is not reported as a failure.
            result = DrawImage(dc, x, y, width, height, ops);
        }
    }
    POINT image[2] = {{0, 0}, {imageWidth_, imageHeight_}};
    // Regions are measured in device units, so the image corners are converted before the region
    // is made and compared with the client rectangle.
    SetZoomMapping(dc, image, 2, 2);
    HRGN imageRegion = CreateRectRgn(image[0].x, image[0].y, image[1].x, image[1].y);
    if (userWindow_ == nullptr && imageRegion != nullptr &&
        !(image[0].x == client.left && image[0].y == client.top && image[1].x == client.right &&
          image[1].y == client.bottom)) {
        // FillRgn reads a region in logical units while the clip region uses device units. With
        // MM_TEXT and both origins at 0 the two agree.
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        if (fillOutsideFlag_ == -9997) {
            HRGN outside = CreateRectRgnIndirect(&client);
            if (outside != nullptr) {
                CombineRgn(outside, outside, imageRegion, RGN_DIFF);
                // RGN_AND keeps the clipping set earlier, so the excluded live rectangle is not
                // painted black. GDI copies the region, which is why it can be deleted afterwards.
                ExtSelectClipRgn(dc, outside, RGN_AND);
                FillRgn(dc, outside, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                DeleteObject(outside);
            }
        }
    }
    (void)updateRegion;
    (void)validate;
    if (imageRegion != nullptr) {
        DeleteObject(imageRegion);
    }
    if (dc != nullptr) {
        RestoreDC(dc, saved);
    }
    if (ownDc != nullptr) {
        ReleaseDC(window_, ownDc);
    }
    return result;
}

// Picks the source, then draws by the palette mode: 0 through DrawDib, 1 and 2 through GDI, 3
// through DirectDraw with GDI as the fallback. The overlay is laid over the result last. The
// return value is 1 when the draw calls together reported a positive count, else 0.
long DisplayWindow::DrawImage(HDC dc, long x, long y, long w, long h, RegionOp* ops) {
    // A selection, deselection or free on another thread changes the fields read here only
    // between two paints.
    ScopedLock paint(paintLock_);
    long count = 0;
    // Converting a kind 0 entry sets its kind to 1, so running over the same list again would not
    // shift it twice.
    for (RegionOp* op = ops; op != nullptr && op->mode != 0; ++op) {
        if (op->kind == 0 && window_ != nullptr) {
            POINT corners[2] = {{op->left, op->top}, {op->right, op->bottom}};
            ClientToScreen(window_, &corners[0]);
            ClientToScreen(window_, &corners[1]);
            *op = RegionOp{corners[0].x, corners[0].y, corners[1].x, corners[1].y, 1, op->mode};
        }
    }
    // The underlay, when shown, is the image with the overlay already merged in.
    const bool underlay = underlayBuffer_ != nullptr && ctl3094_ == -9997;
    VgaBufferRecord* source = underlay ? underlayBuffer_ : shownBuffer_;
    // Bits, header and section are switched together with the source, because the header describes
    // the layout of exactly these bits.
    uint8_t* bits = underlay ? underlayBuffer_->hostAddress_ : imageDataPtr_;
    BITMAPINFO* info = underlay ? underlayBuffer_->bitmapInfo_ : bitmapInfo_;
    HBITMAP section = underlay ? underlayBuffer_->dibSection_ : shownBitmap_;
    const long direct = underlay ? -9997 : ctl3091_;
    bool drawn = drawImageFlag_ == -9997;
    // This turns off the image itself on every drawing path below. The overlay step at the end
    // tests drawImageFlag_ rather than drawn, so it can still run.
    if (!underlay && overlayKeyRecord_ != nullptr &&
        overlayKeyRecord_->KeyMode() == OverlayKey::kHidden && imageBits_ <= 8) {
        drawn = false;
    }
    ComputeImageRect(0);
    RECT s = {x, y, x + w, y + h};
    POINT d[2] = {{s.left, s.top}, {s.right, s.bottom}};
    LPtoDP(dc, d, 2);
    // The device coordinates already contain the centring, so it is taken off before the image's
    // screen position is added: 30 with a centring of 20 and an image at 120 gives 130.
    RECT dScreen = {d[0].x + imageScreenRect_[0] - centringX_, d[0].y + imageScreenRect_[1] - centringY_,
                    d[1].x + imageScreenRect_[0] - centringX_, d[1].y + imageScreenRect_[1] - centringY_};
    const long mode = GetPaletteMode(0);
    if (mode == 0) {
        // For DrawDib the width is rounded up to a multiple of 4 * zoomDenX_. With zoomDenX_ = 1
        // and w = 10, p is (4 - 2) % 4 = 2; the outer remainder turns an already even fit into 0
        // instead of a whole step.
        const long step = 4 * zoomDenX_;
        const long p = (step - w % step) % step;
        if (p != 0) {
            // The extra columns are taken on the right if the image has them, else on the left: x
            // = 90, w = 10, p = 2 in a width of 100 becomes x = 88, w = 12.
            if (x + w + p <= imageWidth_) {
                w += p;
            } else if (x >= p) {
                x -= p;
                w += p;
            } else {
                // Neither side has room for all the extra columns. As x is smaller than p here,
                // starting at 0 with w + p columns, cut at the image width, still covers the
                // requested ones.
                x = 0;
                w = std::min(w + p, imageWidth_);
            }
        }
    }
    RaiseHookEvent(0x20000002, 16, x, y, w, h, 0, 0);
    HPALETTE oldPalette = nullptr;
    // A palette only changes what a palette screen shows; elsewhere realising it on every
    // paint costs time and changes nothing.
    const bool paletteScreen = (rasterCaps_ & RC_PALETTE) != 0;
    if (palette_ != nullptr && paletteScreen) {
        oldPalette = SelectPalette(dc, palette_, ctl3070_ == -9997);
        RealizePalette(dc);
        // DrawDib keeps a palette of its own apart from the one selected in the DC, so it has to
        // be given palette_ as well.
        if (mode == 0 && drawDib_ != nullptr && pDrawDibSetPalette_ != nullptr) {
            reinterpret_cast<DrawDibSetPaletteFn>(pDrawDibSetPalette_)(drawDib_, palette_);
        }
    }
    const bool setDiBitsAllowed = (debugFlags_ & kDebugSetDIBitsFixPassed) == 0;
    // Compares the rectangle in image pixels with its size in device pixels; they match when this
    // rectangle is shown without scaling.
    const bool sameSize = (d[1].x - d[0].x) == (s.right - s.left) &&
                          (d[1].y - d[0].y) == (s.bottom - s.top);
    bool gdi = mode == 1 || mode == 2;
    if (mode == 0 && source != nullptr && bits != nullptr && info != nullptr && drawn &&
        drawDib_ != nullptr && pDrawDibDraw_ != nullptr) {
        auto draw = reinterpret_cast<DrawDibDrawFn>(pDrawDibDraw_);
        if (drawDibCoordMode_ == 11) {
            // Here the DC is set to one logical unit per pixel and the zoom is worked into the
            // destination: at 2:1, x = 10 and w = 20 are drawn at 20 with width 40. Multiplying
            // before dividing keeps the fraction of a reducing zoom.
            SetWindowOrgEx(dc, (scrollX_ + panX_) * zoomNumX_ / zoomDenX_,
                           (scrollY_ + panY_) * zoomNumY_ / zoomDenY_, nullptr);
            SetWindowExtEx(dc, 1, 1, nullptr);
            SetViewportExtEx(dc, 1, 1, nullptr);
            count = draw(drawDib_, dc, x * zoomNumX_ / zoomDenX_, y * zoomNumY_ / zoomDenY_,
                         w * zoomNumX_ / zoomDenX_, h * zoomNumY_ / zoomDenY_, &info->bmiHeader,
                         bits, x, y, w, h, kBackgroundPaletteFlag);
            // The zoom mapping is put back because the overlay drawing further down uses the same
            // DC with image coordinates.
            SetWindowOrgEx(dc, scrollX_ + panX_, scrollY_ + panY_, nullptr);
            SetWindowExtEx(dc, zoomDenX_, zoomDenY_, nullptr);
            SetViewportExtEx(dc, zoomNumX_, zoomNumY_, nullptr);
        } else {
            count = draw(drawDib_, dc, x, y, w, h, &info->bmiHeader, bits, x, y, w, h,
                         kBackgroundPaletteFlag);
        }
    } else if (mode == 3 && source != nullptr && source->surface_ != nullptr) {
        // Any one of these conditions sends the paint to GDI. An earlier failed blit counts too,
        // since ddrawFailed_ stays set between paints.
        bool useGdi = ctl3180_ != -9997 || ddrawFailed_ != -9999 ||
                      (direct != -9997 && screenBitsPixel_ <= 8) ||
                      ((windowActiveFlag_ & 1) == 0 && ctl3026_ != -9999);
        if (!useGdi && window_ != nullptr) {
            // GetUpdateRgn copies into an existing region, hence the empty one. An update area of
            // several rectangles goes to GDI, whose drawing is clipped by the DC.
            HRGN update = CreateRectRgn(0, 0, 0, 0);
            if (update != nullptr) {
                useGdi = GetUpdateRgn(window_, update, FALSE) == COMPLEXREGION;
                DeleteObject(update);
            }
        }
        if (useGdi) {
            info = const_cast<BITMAPINFO*>(source->surface_->BitmapInfo());
            // Without a section the GDI block below draws straight from bits. If the surface
            // returns a null header, that block is skipped and count stays 0.
            section = nullptr;
            gdi = true;
        } else if (drawn) {
            const RECT src = s;
            count = source->surface_->BlitToWindow(&dScreen, &src, window_) ? 1 : 0;
            if (count < 1) {
                // The failure is remembered before the whole window is invalidated, so the paint
                // that follows takes the GDI path instead of trying the blit again.
                ddrawFailed_ = -9997;
                InvalidateRect(window_, nullptr, EraseOnInvalidate());
            }
        }
    }
    // The 8-bit copy that ReduceToColorCube fills stands in for the deep image; bits, section and
    // header must change together.
    if (mode == 1 && lutDibHeader_ != nullptr) {
        bits = lutDibBits_;
        section = lutDibSection_;
        info = lutDibHeader_;
    }
    if (gdi && source != nullptr && bits != nullptr && info != nullptr) {
        // The usage must match the table BuildBitmapInfo made: palette indices when usePalIndices_
        // is 1, RGB entries when it is 0.
        const UINT usage = (mode == 1 || mode == 2) ? static_cast<UINT>(usePalIndices_) : DIB_RGB_COLORS;
        if (section != nullptr) {
            HDC memory = CreateCompatibleDC(dc);
            if (memory != nullptr) {
                HPALETTE memoryOld = nullptr;
                if (palette_ != nullptr && paletteScreen) {
                    memoryOld = SelectPalette(memory, palette_, ctl3070_ == -9997);
                    RealizePalette(memory);
                }
                HGDIOBJ old = SelectObject(memory, section);
                // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining
                // them bit by bit, which would falsify colours.
                SetStretchBltMode(dc, COLORONCOLOR);
                if (drawn) {
                    count = StretchBlt(dc, x, y, w, h, memory, x + shownDibOffsetX_,
                                       y + shownDibOffsetY_, w, h, SRCCOPY);
                }
                // The section has to leave the memory DC before that DC is deleted, as it lives on
                // in the buffer or LUT fields.
                SelectObject(memory, old);
                if (memoryOld != nullptr) {
                    SelectPalette(memory, memoryOld, FALSE);
                }
                DeleteDC(memory);
            }
        } else {
            SetStretchBltMode(dc, COLORONCOLOR);
            if (drawn) {
                long gy = y;
                long gh = h;
                // In this case the full height is passed from row 0, so DrawDib computes ys =
                // imageHeight_ - 0 - imageHeight_ = 0 and the vertical source position no longer
                // depends on the row order.
                if (osPlatform_ == 4 && osMajorVersion_ < 4 && TopDown(info) && setDiBitsAllowed) {
                    gy = 0;
                    gh = imageHeight_;
                }
                count = DrawDib(dc, x, gy, w, gh, bits, info, usage, imageHeight_,
                                setDiBitsAllowed, sameSize);
            }
        }
    }
    // The underlay already contains the overlay, so drawing it again is left out in that case.
    if (drawImageFlag_ == -9997 && overlayBuffer_ != nullptr && overlayKeyRecord_ != nullptr &&
        overlayKeyRecord_->KeyMode() != OverlayKey::kNoKey && ctl3092_ == -9997 &&
        ctl3096_ == -9999 && !underlay) {
        count += DrawOverlayByGdi(dc, x, y, w, h);
    }
    if (oldPalette != nullptr) {
        SelectPalette(dc, oldPalette, ctl3070_ == -9997);
    }
    RaiseHookEvent(0x10000002, 16, x, y, w, h, 0, 0);
    return count > 0 ? 1 : 0;
}

// Expects overlayBuffer_ and overlayKeyRecord_ to be set, which DrawImage checks, and its
// paintLock_ to be held, because the overlay's own colour table is changed for a while.
long DisplayWindow::DrawOverlayByGdi(HDC dc, long x, long y, long w, long h) {
    VgaBufferRecord* overlay = overlayBuffer_;
    BITMAPINFO* info = overlay->bitmapInfo_;
    if (overlay->hostAddress_ == nullptr || info == nullptr) {
        return 0;
    }
    const long mode = overlayKeyRecord_->KeyMode();
    const uint32_t key = overlayKeyRecord_->KeyColor();
    SetStretchBltMode(dc, COLORONCOLOR);
    const long ys = imageHeight_ - y - h;
    long count = 0;
    if ((GetDeviceCaps(dc, kCaps1) & kCapsTransparent) != 0) {
        const int oldMode = GetBkMode(dc);
        const COLORREF oldColour = GetBkColor(dc);
        if (mode == OverlayKey::kHidden) {
            // In this background mode the device leaves out source pixels of the background
            // colour, so the key colour is set as that and one call is enough.
            SetBkMode(dc, 3);  // NEWTRANSPARENT
            SetBkColor(dc, key & 0xFFFFFF);
        }
        // Passing false for sameSize makes DrawDib use StretchDIBits even at 1:1.
        count += DrawDib(dc, x, y, w, h, overlay->hostAddress_, info, DIB_RGB_COLORS,
                         imageHeight_, true, false);
        if (mode == OverlayKey::kHidden) {
            SetBkColor(dc, oldColour);
            SetBkMode(dc, oldMode);
        }
        return count;
    }
    // The method below works by rewriting a colour table, so deeper images get no overlay on a
    // device without transparency.
    if (imageBits_ > 8) {
        return 0;
    }
    const DWORD used = std::min<DWORD>(info->bmiHeader.biClrUsed, 256);
    // The table belongs to the overlay's record and is overwritten for each pass, so a copy is
    // kept to restore it at the end.
    std::vector<RGBQUAD> saved(info->bmiColors, info->bmiColors + used);
    if (mode == OverlayKey::kHidden) {
        // The key is a pixel value of the overlay: only an entry of its colour table can be it.
        const uint32_t index = key & 0xFF;
        const RGBQUAD white = {255, 255, 255, 0};
        const RGBQUAD black = {0, 0, 0, 0};
        for (DWORD i = 0; i < used; ++i) {
            // First pass: with key 5, pixels of value 5 become white and the AND leaves the screen
            // alone there; all others become black and clear it.
            info->bmiColors[i] = i == index ? white : black;
        }
        count += StretchDIBits(dc, x, y, w, h, x, ys, w, h, overlay->hostAddress_, info,
                               DIB_RGB_COLORS, SRCAND);
        for (DWORD i = 0; i < used; ++i) {
            // Second pass: the key is now black, so the OR changes nothing there, while the other
            // pixels put their own colours onto the cleared black.
            info->bmiColors[i] = i == index ? black : saved[i];
        }
        count += StretchDIBits(dc, x, y, w, h, x, ys, w, h, overlay->hostAddress_, info,
                               DIB_RGB_COLORS, SRCPAINT);
    } else {
        count += StretchDIBits(dc, x, y, w, h, x, ys, w, h, overlay->hostAddress_, info,
                               DIB_RGB_COLORS, SRCCOPY);
    }
    std::copy(saved.begin(), saved.end(), info->bmiColors);
    return count;
}

// Carries changed pixels to the screen in a fixed order: refresh the shown image, convert it for
// palette screens, then invalidate or paint, and finally raise the event. An area wholly outside
// the image returns 1 without an event.
long DisplayWindow::ShowModifiedArea(long x, long y, long width, long height) {
    if (shownBuffer_ == nullptr) {
        return 1;
    }
    // The caller's rectangle may reach outside the image (or be absurd): only its part inside
    // the image is refreshed, converted and painted.
    const long long left = std::max(0LL, static_cast<long long>(x));
    const long long top = std::max(0LL, static_cast<long long>(y));
    // The sum is formed in 64 bits because x + width can exceed a 32-bit long: 2147483000 + 1000
    // would wrap to a negative edge. With x = -10 and width = 30 the result is columns 0 to 20.
    const long long right = std::min(static_cast<long long>(imageWidth_),
                                     static_cast<long long>(x) + width);
    const long long bottom = std::min(static_cast<long long>(imageHeight_),
                                      static_cast<long long>(y) + height);
    if (right <= left || bottom <= top) {
        return 1;
    }
    x = static_cast<long>(left);
    y = static_cast<long>(top);
    width = static_cast<long>(right - left);
    height = static_cast<long>(bottom - top);
    if (boardHeadConversion_ == 0) {
        if (ctl3096_ != -9997) {
            UpdateShownImage(x, y, width, height, 3);
        } else if (ctl3098_ != 0) {
            // Leaves before the conversion, the paint and the event, and still reports success.
            return 1;
        } else {
            UpdateShownImage(x, y, width, height, 1);
        }
    }
    // Has to follow UpdateShownImage, since it reads the pixels of the shown image to fill the LUT
    // copy.
    ReduceToColorCube(x, y, width, height);
    if (window_ != nullptr && width > 0 && height > 0) {
        POINT corners[2] = {{x, y}, {x + width, y + height}};
        if (zoomNumX_ == 1 && zoomDenX_ == 1 && zoomNumY_ == 1 && zoomDenY_ == 1) {
            // At 1:1 the mapping is a translation: no DC is needed to apply it.
            for (POINT& p : corners) {
                p.x += centringX_ - scrollX_ - panX_;
                p.y += centringY_ - scrollY_ - panY_;
            }
        } else if (HDC dc = GetDC(window_)) {
            // The DC serves just to compute the corners; its state is restored because a window
            // class may keep one DC for all its users.
            const int saved = SaveDC(dc);
            SetZoomMapping(dc, corners, 2, 0);
            RestoreDC(dc, saved);
            ReleaseDC(window_, dc);
        }
        if (invalidateOnUpdate_ == -9997) {
            RECT area = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
            InvalidateRect(window_, &area, EraseOnInvalidate());
            // During a hook call the update rule is not applied unless updateMode_ asks for it;
            // the invalidated area then waits for a later paint.
            if (hookCallDepth_ == 0 || updateMode_ == -9997) {
                ApplyUpdateRule();
            }
        } else {
            // The rectangle is already clipped and in image coordinates, hence the 1; the null DC
            // makes Paint fetch its own.
            Paint(x, y, width, height, 1, nullptr, nullptr, 0);
        }
    }
    RaiseHookEvent(1, 2, x, y, width, height, 0, 0);
    if (driverEscapeRefresh_ == -9997) {
        HDC screen = GetDC(nullptr);
        if (screen != nullptr) {
            DWORD code = 0x4F535521;
            // A driver that answers 0 to the support query is not sent the escape.
            if (ExtEscape(screen, QUERYESCSUPPORT, sizeof(code), reinterpret_cast<LPCSTR>(&code),
                          0, nullptr) != 0) {
                ExtEscape(screen, 0x4F535524, 0, nullptr, 0, nullptr);
            }
            ReleaseDC(nullptr, screen);
        }
    }
    return 1;
}

long DisplayWindow::UpdateBufferArea(long x, long y, long width, long height) {
    // Stays raised during the whole call, including the events raised inside it. Every path out of
    // here must lower it again.
    ++updateNesting_;
    const long result = ShowModifiedArea(x, y, width, height);
    --updateNesting_;
    return result;
}
