// What a display does with the messages of the user window it is shown in and of its MDI
// child frame: painting the image, keeping the user's own painting working, refusing the
// system commands its controls forbid, and raising the window events for the user's hooks.
#include "command/FunctionCodes.h"
#include "display/window/DisplayList.h"
#include "display/window/DisplayWindow.h"
#include "display/window/geometry/StepGrid.h"
#include "display/window/geometry/WindowPosition.h"
#include "display/window/hooks/WindowHookTypes.h"
#include "display/window/subclass/CallOriginal.h"
#include "display/window/tracking/SysHook.h"

namespace {


constexpr UINT kNoMoveNoSize = SWP_NOMOVE | SWP_NOSIZE;

// A window of the same top-level window whose display is kept on top (control 3053) stays
// above this one: the move goes just below it, or to the top when it is this display's own.
// `checkOwn` asks for this display to be shown in an MDI child's frame of its own.
void KeepBelowTopDisplay(DisplayWindow& d, WINDOWPOS* pos, bool checkOwn) {
    if ((pos->flags & SWP_NOZORDER) != 0) {
        return;
    }
    DisplayWindow* top = FindDisplayByOrder(d.topLevelWindow_, 3053, -9999, 0, -1, 2);
    if (top == nullptr ||
        (checkOwn && (d.window_ != d.frameWindow_ || d.window_ == d.topLevelWindow_))) {
        return;
    }
    const HWND mine = d.OuterWindow();
    const HWND theirs = top->OuterWindow();
    if (mine == theirs) {
        pos->hwndInsertAfter = HWND_TOP;
    } else if (theirs != nullptr && theirs != pos->hwnd &&
               GetParent(theirs) == GetParent(pos->hwnd)) {
        // Only a sibling can be the window it goes below.
        pos->hwndInsertAfter = theirs;
    }
}

// Puts the client origin on the display's step grid while Windows moves the frame window.
void AlignPosition(DisplayWindow& d, WINDOWPOS* pos, const RECT& limits) {
    POINT point = {d.frameWindowRect_.left, d.frameWindowRect_.top};
    ChildToParentPoints(d.frameWindow_, &point, 1);
    long x = pos->x;
    long y = pos->y;
    AlignToStepGrid(&x, 1, d.clientScreenX_ - point.x + x, d.alignStepX_, &d.alignAdjustX_, &limits);
    AlignToStepGrid(&y, 2, d.clientScreenY_ + y - point.y, d.alignStepY_, &d.alignAdjustY_, &limits);
    pos->x = static_cast<int>(x);
    pos->y = static_cast<int>(y);
}

}  // namespace

void DisplayWindow::OnHookWndMessage(HWND window, UINT& message, WPARAM& wParam, LPARAM& lParam,
                                     WNDPROC& slot, LRESULT& result) {
    const MessageRecord record = {window, message, wParam, lParam};
    RaiseHookEvent(4, 0, 0, 0, 0, 0, 0, static_cast<long>(reinterpret_cast<uintptr_t>(&record)));
    const bool child = (childDisplayFlags_ & 2) != 0;
    // The erase test without the top-level term.
    const bool erase = ctl3081_ == -9999 || (ctl3081_ == VALUE_DEFAULT && ctl3081Auto_ == -9999) ||
                       ctl3172_ == -9999;
    const auto event = [&](long type, long number, long value) {
        RaiseHookEvent(type, number, imageScreenRect_[0], imageScreenRect_[1], imageScreenRect_[2],
                       imageScreenRect_[3], value, 0);
    };
    switch (message) {
    case WM_DESTROY:
        event(kWindowHookBefore, 8, 0);
        CloseWindow(0, 0);
        event(kWindowHookAfter, 8, 0);
        return;
    case WM_MOVE:
        if (layoutBusy_ == 0 && !IsIconic(window)) {
            UpdateWindowOrigin();
            if (mdiScrollBeforeSent_ == 1) {
                LayoutWindow(4, 0, 1);
            }
        }
        return;
    case WM_SIZE:
        if (layoutBusy_ == 0) {
            const long f = ctl3056_ == -9997 ? 1 : 0;
            LayoutWindow(wParam == SIZE_MINIMIZED ? 0 : 4, 0, wParam == SIZE_MAXIMIZED ? 0 : f);
        }
        return;
    case WM_ACTIVATE:
    case WM_ENABLE: {
        const long number = message == WM_ACTIVATE ? 17 : 18;
        long& flag = message == WM_ACTIVATE ? windowActiveFlag_ : windowEnabledFlag_;
        flag = (message == WM_ACTIVATE ? LOWORD(wParam) : wParam) != 0 ? 1 : 0;
        event(kWindowHookBefore, number, flag);
        CallOriginalOnce(slot, result, window, message, wParam, lParam);
        event(kWindowHookAfter, number, flag);
        return;
    }
    case WM_MDIACTIVATE: {
        const HWND outer = OuterWindow();
        windowActiveFlag_ = outer != reinterpret_cast<HWND>(wParam) ? 1 : 0;
        event(kWindowHookBefore, 17, windowActiveFlag_);
        if (outer == reinterpret_cast<HWND>(lParam)) {
            SetPalettePriority(topLevelWindow_, reinterpret_cast<HWND>(lParam));
        }
        CallOriginalOnce(slot, result, window, message, wParam, lParam);
        event(kWindowHookAfter, 17, windowActiveFlag_);
        return;
    }
    case WM_ERASEBKGND: {
        if (child) {
            return;
        }
        HDC dc = reinterpret_cast<HDC>(wParam);
        int saved = 0;
        if (ctl3072_ == -9999) {
            saved = SaveDC(dc);
            POINT corners[2] = {{0, 0}, {imageWidth_, imageHeight_}};
            if (HDC own = GetDC(window_)) {
                SetZoomMapping(own, corners, 2, 0);
                ReleaseDC(window_, own);
            }
            SetZoomMapping(dc, corners, 2, 3);
            ExcludeClipRect(dc, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
        }
        if (slot != nullptr) {
            if ((dragFullWindowsSaved_ == 0 || erase) && ctl3172_ == -9997) {
                CallOriginalOnce(slot, result, window, message, wParam, lParam);
            } else {
                RECT box;
                GetClipBox(dc, &box);
                const auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrA(window_, GCLP_HBRBACKGROUND));
                if (brush != nullptr) {
                    FillRect(dc, &box, brush);
                } else if (HBRUSH solid = CreateSolidBrush(GetSysColor(COLOR_WINDOW))) {
                    FillRect(dc, &box, solid);
                    DeleteObject(solid);
                }
                result = 1;
                slot = nullptr;
            }
        }
        if (saved != 0) {
            RestoreDC(dc, saved);
        }
        // Where the erase covers the image (the user's procedure erased, or the background was
        // filled), the image is drawn again at once.
        RECT box;
        if (erase && ctl3082_ == -9999 && GetClipBox(dc, &box) != NULLREGION &&
            box.right > box.left && box.bottom > box.top) {
            HRGN clip = CreateRectRgn(0, 0, 0, 0);
            if (clip != nullptr && GetClipRgn(dc, clip) != 1) {
                DeleteObject(clip);
                clip = nullptr;
            }
            const int mapped = SaveDC(dc);
            POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
            SetZoomMapping(dc, corners, 2, 2);
            Paint(corners[0].x, corners[0].y, corners[1].x - corners[0].x,
                  corners[1].y - corners[0].y, 0, dc, clip, 1);
            RestoreDC(dc, mapped);
            if (clip != nullptr) {
                DeleteObject(clip);
            }
        }
        return;
    }
    case WM_PAINT: {
        if (dragFullWindowsSaved_ != 0) {
            dragFullWindowsChanged_ = 1;
        }
        if (child || ctl3082_ != -9999) {
            return;
        }
        BroadcastImageRect(topLevelWindow_);
        if (erase) {
            if (ctl3172_ == -9997) {
                CallOriginalOnce(slot, result, window, message, wParam, lParam);
            } else {
                PAINTSTRUCT paint;
                BeginPaint(window_, &paint);
                EndPaint(window_, &paint);
                result = 0;
                slot = nullptr;
            }
            return;
        }
        const uint32_t option11 = SysHookGet(trackingHandle_, 11, 0, 1);
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        RECT rect = {0, 0, 0, 0};
        HDC dc = nullptr;
        int saved = 0;
        PAINTSTRUCT paint = {};
        long validate = 0;
        const bool windowDc = dragFullWindowsSaved_ == 0 && ctl3080_ != -9997 && ctl3172_ == -9997;
        if (windowDc) {
            dc = GetDC(window_);
            if (dc != nullptr) {
                saved = SaveDC(dc);
                if (region != nullptr && GetUpdateRgn(window_, region, FALSE) != ERROR) {
                    GetRgnBox(region, &rect);
                    ExtSelectClipRgn(dc, region, RGN_COPY);
                }
            }
            validate = 1;
        } else {
            dc = BeginPaint(window_, &paint);
            rect = paint.rcPaint;
            if (region != nullptr && GetClipRgn(dc, region) != 1) {
                DeleteObject(region);
                region = nullptr;
            }
        }
        if (dc != nullptr && rect.right > rect.left && rect.bottom > rect.top) {
            POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
            SetZoomMapping(dc, corners, 2, 2);
            Paint(corners[0].x, corners[0].y, corners[1].x - corners[0].x,
                  corners[1].y - corners[0].y, 0, dc, region, validate);
        }
        if (dragFullWindowsSaved_ != 0) {
            result = 0;
            slot = nullptr;
        } else if (ctl3172_ == -9997) {
            // The user's procedure paints over the image, with its own BeginPaint.
            CallOriginalOnce(slot, result, window, message, wParam, lParam);
        } else {
            result = 0;
            slot = nullptr;
        }
        if (windowDc) {
            if (dc != nullptr) {
                RestoreDC(dc, saved);
                ReleaseDC(window_, dc);
            }
        } else {
            EndPaint(window_, &paint);
        }
        SysHookSet(trackingHandle_, option11 == 12 ? 12 : 13, 0, 1);
        if (region != nullptr) {
            DeleteObject(region);
        }
        return;
    }
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (pos == nullptr) {
            return;
        }
        KeepBelowTopDisplay(*this, pos, true);
        LimitOwnPosition(*this, pos);
        if ((pos->flags & kNoMoveNoSize) == kNoMoveNoSize) {
            return;
        }
        const bool ownFrame = frameWindow_ == window_;
        const RECT limits =
            ConstrainPosition(*this, pos, ownFrame && ctl3056_ == -9997 && layoutBusy_ == 0);
        if ((pos->flags & SWP_NOMOVE) == 0 && ctl3061_ == -9997 && ownFrame) {
            AlignPosition(*this, pos, limits);
        }
        const bool still = ctl3061_ == -9999 || (pos->flags & SWP_NOMOVE) != 0 ||
                           (pos->x == windowPosB_.x && pos->y == windowPosB_.y);
        const bool sameSize = ctl3052_ == -9999 || (pos->flags & SWP_NOSIZE) != 0 ||
                              (pos->cx == windowPosB_.width && pos->cy == windowPosB_.height);
        if ((!still || !sameSize) && posChangeEvents_ == -9997 && inSysCommand_ == 0 &&
            (containerWindow_ != nullptr || frameWindow_ != userWindow_ ||
             topLevelWindow_ == userWindow_)) {
            BroadcastIconicChange(topLevelWindow_, kWindowHookBefore, 0);
        }
        return;
    }
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        RememberWindowPos(*pos);
        if (posChangeEvents_ != -9997) {
            return;
        }
        CallOriginalOnce(slot, result, window, message, wParam, lParam);
        if ((pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE)) {
            BroadcastImageRect(topLevelWindow_);
            if (inSysCommand_ == 0 &&
                (containerWindow_ != nullptr || frameWindow_ != userWindow_ ||
                 topLevelWindow_ == userWindow_)) {
                BroadcastIconicChange(topLevelWindow_, kWindowHookAfter, 0);
            }
        }
        return;
    }
    case WM_SYSCOMMAND: {
        const WPARAM command = wParam & 0xFFF0;
        const long f = ctl3056_ == -9997 ? 1 : 0;
        if (command == SC_MAXIMIZE || command == SC_RESTORE || command == SC_MINIMIZE) {
            const bool allowed = command == SC_MAXIMIZE ? ctl3052_ == -9997
                                 : command == SC_RESTORE ? (ctl3052_ == -9997 || ctl3052_ == 0)
                                                         : ((ctl3052_ == -9997 || ctl3052_ == 0) &&
                                                            ctl3056_ == -9999);
            if (!allowed) {
                // The user's procedure sees a command 0.
                wParam = 0;
                return;
            }
            const long mode = command == SC_MINIMIZE ? 2 : 1;
            inSysCommand_ = 1;
            ReportIconicChange(window, kWindowHookBefore, mode);
            if (command == SC_MINIMIZE) {
                isMinimized_ = 1;
            }
            layoutBusy_ = 1;
            CallOriginalOnce(slot, result, window, message, wParam, lParam);
            layoutBusy_ = 0;
            if (command != SC_MINIMIZE) {
                LayoutWindow(command == SC_MAXIMIZE ? 6 : 4, 1, f);
                isMinimized_ = 0;
            }
            ReportIconicChange(window, kWindowHookAfter, mode);
            inSysCommand_ = 0;
        } else if (command == SC_CLOSE) {
            event(kWindowHookBefore, 8, 0);
            CallOriginalOnce(slot, result, window, message, wParam, lParam);
            event(kWindowHookAfter, 8, 0);
        }
        return;
    }
    case WM_INITMENU:
        if (window_ != nullptr && !IsIconic(window_)) {
            ReportMenuSelect(reinterpret_cast<HMENU>(wParam), 0x10, 2);
        }
        return;
    case WM_MENUSELECT:
        if (window_ != nullptr && !IsIconic(window_)) {
            ReportMenuSelect(reinterpret_cast<HMENU>(lParam), wParam, 2);
        }
        return;
    case WM_EXITSIZEMOVE:
        if (iconicEventState_ == 1) {
            ReportIconicChange(window, kWindowHookAfter, 0);
        }
        return;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
        if (child) {
            return;
        }
        if (ctl3171_ == -9999) {
            result = message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) == window ? 0 : 1;
            slot = nullptr;
            return;
        }
        if (message == WM_PALETTECHANGED) {
            paletteForegroundWindow_ = reinterpret_cast<HWND>(wParam);
            if (reinterpret_cast<HWND>(wParam) == window) {
                return;
            }
        }
        RealizePaletteOn(window);
        if (message == WM_PALETTECHANGED || ctl3194_ != -9999) {
            InvalidateRect(window_, nullptr, EraseOnInvalidate());
        }
        return;
    default:
        return;
    }
}

void DisplayWindow::OnHookMDIFrameMessage(HWND window, UINT& message, WPARAM& wParam,
                                          LPARAM& lParam, WNDPROC& slot, LRESULT& result) {
    switch (message) {
    case WM_PAINT:
    case WM_ERASEBKGND:
        // The frame's own procedure paints it; an automatic child display's window comes here
        // as its user window, and its image is not drawn either.
        return;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (pos == nullptr) {
            return;
        }
        KeepBelowTopDisplay(*this, pos, false);
        LimitOwnPosition(*this, pos);
        if ((pos->flags & kNoMoveNoSize) == kNoMoveNoSize) {
            return;
        }
        const RECT limits = ConstrainPosition(*this, pos, ctl3056_ == -9997 && layoutBusy_ == 0);
        if ((pos->flags & SWP_NOMOVE) == 0 && ctl3061_ == -9997 && mdiFrameByStyle_ == 0) {
            AlignPosition(*this, pos, limits);
        }
        const RECT& frame = frameWindowRect_;
        const bool still = ctl3061_ == -9999 || (pos->flags & SWP_NOMOVE) != 0 ||
                           (pos->x == frame.left - workArea_.left && pos->y == frame.top - workArea_.top);
        const bool sameSize = ctl3052_ == -9999 || (pos->flags & SWP_NOSIZE) != 0 ||
                              (pos->cx == frame.right - frame.left &&
                               pos->cy == frame.bottom - frame.top);
        if ((!still || !sameSize) && posChangeEvents_ == -9997 && inSysCommand_ == 0) {
            BroadcastIconicChange(topLevelWindow_, kWindowHookBefore, 0);
        }
        return;
    }
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (posChangeEvents_ == -9997) {
            CallOriginalOnce(slot, result, window, message, wParam, lParam);
            if ((pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE)) {
                BroadcastImageRect(topLevelWindow_);
                if (inSysCommand_ == 0) {
                    BroadcastIconicChange(topLevelWindow_, kWindowHookAfter, 0);
                }
            }
        }
        return;
    }
    case WM_EXITSIZEMOVE:
        if (iconicEventState_ == 1) {
            ReportIconicChange(window, kWindowHookAfter, 0);
        }
        break;
    default:
        break;
    }
    OnHookWndMessage(window, message, wParam, lParam, slot, result);
}
