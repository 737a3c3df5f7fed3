// The window-display controls that act on the window's state at once: size state (3052),
// keep on top (3053), the client alignment steps (3075, 3076), painting now (3083), the
// buffer-hook switch (3096), shown-image updates (3098-3100), the drag mode (3173) and the
// overlay surface (3184, 3185, 3187).
#include "command/FunctionCodes.h"
#include "display/window/DisplayWindow.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/ddraw/DDrawSurface.h"

namespace {

// Control 3173, shared by all displays.
volatile LONG g_dragFullWindowsControl = VALUE_DEFAULT;

// GetObjectType returns 0 for a value that is no GDI object, so an arbitrary integer fails here
// before any drawing call receives it.
bool IsGdiDc(uintptr_t value) {
    const DWORD kind = GetObjectType(reinterpret_cast<HGDIOBJ>(value));
    return kind == OBJ_DC || kind == OBJ_MEMDC || kind == OBJ_METADC || kind == OBJ_ENHMETADC;
}

}  // namespace

// Needs no lock: the control is written with InterlockedExchange, so a reader gets either the old
// or the new value.
long DragFullWindowsControl() { return g_dragFullWindowsControl; }

// The return value says whether the control is handled here, and *applied whether it took effect.
// previous may be null, applied may not. repaint and ctl3073_ together gate only the refresh after
// 3096 and 3173; the other controls ignore them.
bool DisplayWindow::ControlWindowState(long type, long value, long repaint, long* previous,
                                       long* applied) {
    const bool allowed = repaint != 0 && ctl3073_ == -9997;
    const auto report = [previous](long old) {
        if (previous != nullptr) {
            *previous = old;
        }
    };
    *applied = 1;
    switch (type) {
    case 3052: {
        report(ctl3052_);
        // Holds during the restore and layout below, where the window procedure may already run; 0
        // is stored only once both are done. Of the nonzero values, 1 is stored as -9997 and the
        // others unchanged.
        ctl3052_ = -9997;
        if (value != 0) {
            ctl3052_ = value == 1 ? -9997 : value;
            return true;
        }
        HWND outer = OuterWindow();
        if (outer != nullptr && IsIconic(outer)) {
            POINT cursor = {0, 0};
            GetCursorPos(&cursor);
            // SendMessage returns only after the command is processed, so the layout that follows
            // no longer meets a minimised window. The command carries the cursor's screen position
            // in lParam.
            SendMessageA(outer, WM_SYSCOMMAND, SC_RESTORE, MAKELPARAM(cursor.x, cursor.y));
        }
        LayoutWindow(5, 1, 0);
        ctl3052_ = 0;
        return true;
    }
    case 3053: {
        report(ctl3053_);
        HWND outer = OuterWindow();
        if (outer == nullptr) {
            ctl3053_ = value;
            return true;
        }
        constexpr UINT kKeepPlace = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
        // -9999 makes the window topmost and first notes in ctl3053AutoB_ whether it already was.
        // A window that was not topmost leaves -9999 there, and the next other value takes the
        // style away. One that was leaves -9997, so that next value keeps it topmost and only
        // resets the note.
        if (value == -9999) {
            ctl3053AutoB_ = (GetWindowLongA(outer, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0 ? -9997 : -9999;
            SetWindowPos(outer, HWND_TOP, 0, 0, 0, 0, kKeepPlace);
            SetWindowPos(outer, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
            ctl3053_ = -9999;
            return true;
        }
        ctl3053_ = value;
        if (ctl3053AutoB_ == -9999) {
            SetWindowPos(outer, HWND_NOTOPMOST, 0, 0, 0, 0, kKeepPlace);
        } else {
            ctl3053AutoB_ = -9999;
        }
        return true;
    }
    case 3075:
    case 3076: {
        long& step = type == 3075 ? alignStepX_ : alignStepY_;
        report(step);
        // 0 and -1 both mean a step of 1, while 8 stays 8. At step 1 there is no grid to adjust
        // to, so the axis's adjustment is cleared.
        step = value == 0 || value == -1 ? 1 : value;
        if (step == 1) {
            (type == 3075 ? alignAdjustX_ : alignAdjustY_) = 0;
        }
        // Moved to where it is: the window procedure lays it out again on the new grid.
        if (HWND outer = OuterWindow()) {
            RECT place;
            if (GetWindowRect(outer, &place)) {
                // GetWindowRect answers in screen coordinates, but SetWindowPos places a child
                // relative to its parent's client area. Without the mapping a child window would
                // jump.
                HWND parent = (GetWindowLongA(outer, GWL_STYLE) & WS_CHILD) != 0 ? GetParent(outer)
                                                                                 : nullptr;
                if (parent != nullptr) {
                    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
                }
                SetWindowPos(outer, nullptr, place.left, place.top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
        return true;
    }
    case 3083: {
        // Reports how many of these paints are in progress, 0 outside of one.
        report(ctl3083_);
        if (window_ == nullptr) {
            return true;
        }
        // Going through 32 unsigned bits avoids sign extension: a handle passed as -2 becomes
        // 0xFFFFFFFE on 64-bit Windows too.
        const uintptr_t dcValue = static_cast<uint32_t>(value);
        const bool ownDc = value == 0 || value == VALUE_DEFAULT;
        // A caller's integer that is no DC of GDI is not read as the address of a
        // PAINTSTRUCT: nothing tells a valid one from any other number.
        if (!ownDc && !IsGdiDc(dcValue)) {
            *applied = 0;
            return true;
        }
        HDC dc = ownDc ? GetDC(window_) : reinterpret_cast<HDC>(dcValue);
        if (dc == nullptr) {
            *applied = 0;
            return true;
        }
        RECT area = {0, 0, imageWidth_, imageHeight_};
        // A caller's DC is painted only within its clip box; if that cannot be read, the whole
        // image is taken.
        if (!ownDc && GetClipBox(dc, &area) == ERROR) {
            area = RECT{0, 0, imageWidth_, imageHeight_};
        }
        // Raised only around the paint. A return added before the decrement would leave the count
        // too high and skip RestoreDC and ReleaseDC.
        ++ctl3083_;
        const int saved = SaveDC(dc);
        POINT corners[2] = {{area.left, area.top}, {area.right, area.bottom}};
        SetZoomMapping(dc, corners, 2, 2);
        Paint(corners[0].x, corners[0].y, corners[1].x - corners[0].x,
              corners[1].y - corners[0].y, 0, dc, nullptr, 0);
        RestoreDC(dc, saved);
        --ctl3083_;
        if (ownDc) {
            // Only a DC obtained here is released; the caller's stays the caller's, with its saved
            // state restored.
            ReleaseDC(window_, dc);
        }
        return true;
    }
    case 3096:
        report(ctl3096_);
        // Stored before the update and even when no refresh is allowed.
        ctl3096_ = value;
        if (allowed && window_ != nullptr) {
            UpdateShownImage(0, 0, imageWidth_, imageHeight_, 3);
            InvalidateRect(window_, nullptr, EraseOnInvalidate());
        }
        return true;
    case 3098:
    case 3099:
    case 3100: {
        const auto* rect = reinterpret_cast<const RECT*>(static_cast<uintptr_t>(value));
        if (rect == nullptr) {
            *applied = 0;
            return true;
        }
        report(ctl3098_);
        // The rectangle's right and bottom are exclusive: {10, 20, 110, 70} updates 100 by 50
        // pixels at 10, 20. The last argument becomes 1, 2 or 3 for 3098, 3099 or 3100.
        UpdateShownImage(rect->left, rect->top, rect->right - rect->left,
                         rect->bottom - rect->top, type - 3097);
        return true;
    }
    case 3173:
        // The swap returns the old value in one step, since displays on several threads may set
        // this shared control. Only this display's window is invalidated.
        report(InterlockedExchange(&g_dragFullWindowsControl, value));
        if (allowed && window_ != nullptr) {
            InvalidateRect(window_, nullptr, EraseOnInvalidate());
        }
        return true;
    case 3184: {
        // The value is the address of two 32-bit integers, read only if it is not null and the
        // shown buffer has a surface.
        const auto* at = reinterpret_cast<const int32_t*>(static_cast<uintptr_t>(value));
        DDrawSurface* surface = shownBuffer_ != nullptr ? shownBuffer_->surface_ : nullptr;
        *applied = at != nullptr && surface != nullptr && surface->SetOverlayPosition(at[0], at[1])
                       ? 1 : 0;
        return true;
    }
    case 3185: {
        DDrawSurface* surface = shownBuffer_ != nullptr ? shownBuffer_->surface_ : nullptr;
        if (surface == nullptr) {
            return true;
        }
        auto* rects = reinterpret_cast<RECT*>(static_cast<uintptr_t>(value));
        if (rects == nullptr) {
            *applied = surface->UpdateOverlay(nullptr, nullptr, false, nullptr) != 0 ? 1 : 0;
            return true;
        }
        // The caller learns DirectDraw's answer in the pair's first word: the live engine
        // rebuilds its board surfaces when it reads DDERR_SURFACELOST there.
        const RECT source = rects[0];
        // Both rectangles are copied first because the result later overwrites rects[0].left. A
        // caller that reuses the pair must set that word again.
        const RECT destination = rects[1];
        HRESULT result = DD_OK;
        const long shown = surface->UpdateOverlay(&source, &destination, true,
                                                  overlayKeyRecord_, &result);
        rects[0].left = static_cast<LONG>(result);
        *applied = shown != 0 ? 1 : 0;
        return true;
    }
    case 3187: {
        if (shownBuffer_ == nullptr || shownBuffer_->surface_ == nullptr) {
            return true;
        }
        // Positive values are looked up among the two back buffers: with cores 7 and 9, 9 gives
        // index 1 and 5 gives -1. 0 becomes -2, and negative values pass unchanged.
        long index = value;
        if (value >= 1) {
            index = value == shownBuffer_->backBufferCore_[0]   ? 0
                    : value == shownBuffer_->backBufferCore_[1] ? 1
                                                                : -1;
        } else if (value == 0) {
            index = -2;
        }
        *applied = shownBuffer_->surface_->Flip(index) ? 1 : 0;
        return true;
    }
    // False tells the caller that the control is not one of those handled here.
    default:
        *applied = 0;
        return false;
    }
}
