// The window procedure of the driver's own display windows (export 101) and its body. It runs
// on the display's window thread.
#include <windowsx.h>

#include <algorithm>

#include "display/window/DisplayList.h"
#include "display/window/DisplayWindow.h"
#include "display/window/geometry/StepGrid.h"
#include "display/window/geometry/WindowPosition.h"
#include "display/window/hooks/WindowHookTypes.h"

namespace {

constexpr UINT kZoomIn = 10;
constexpr UINT kZoomOut = 20;
constexpr UINT kZoomOne = 30;
constexpr WPARAM kMenuBarCommand = 1;
constexpr WPARAM kTitleCommand = 2;
constexpr WPARAM kDragByClient = 0xF012;  // SC_MOVE | HTCAPTION
constexpr UINT kNoMoveNoSize = SWP_NOMOVE | SWP_NOSIZE;

long ZoomedOut(long factor) { return factor == 1 ? -2 : factor - 1; }
long ZoomedIn(long factor) {
    const long next = factor == -1 ? 2 : factor + 1;
    return next == -1 ? 1 : next;
}

// The window's place as Windows is about to change it: the region of interest kept on the
// screen, the client origin put on the step grid. Answers whether the window really moves or
// changes size.
bool PlaceOwnWindow(DisplayWindow& d, WINDOWPOS* pos) {
    LimitOwnPosition(d, pos);
    if ((pos->flags & kNoMoveNoSize) == kNoMoveNoSize) {
        return false;
    }
    const RECT limits = ConstrainPosition(d, pos, d.ctl3056_ == -9997 && d.layoutBusy_ == 0);
    // The window's current place stands for the last WINDOWPOS stored, which is missing until
    // the first real move (Windows turns a move to where the window already is into
    // SWP_NOMOVE); the client origin is read from the window too, as a layout sets the
    // display's before it moves the window.
    RECT now = {0, 0, 0, 0};
    GetWindowRect(pos->hwnd, &now);
    const bool move = (pos->flags & SWP_NOMOVE) == 0;
    // Not while a layout moves the window: it has placed the window itself, and no WM_MOVE
    // follows that move to tell the display of a shift.
    if (move && d.ctl3061_ == -9997 && d.layoutBusy_ == 0) {
        POINT client = {0, 0};
        ClientToScreen(pos->hwnd, &client);
        long x = pos->x;
        long y = pos->y;
        AlignToStepGrid(&x, 1, client.x - now.left + x, d.alignStepX_, &d.alignAdjustX_, &limits);
        AlignToStepGrid(&y, 2, client.y - now.top + y, d.alignStepY_, &d.alignAdjustY_, &limits);
        pos->x = static_cast<int>(x);
        pos->y = static_cast<int>(y);
    }
    const bool still = d.ctl3061_ == -9999 || !move || (pos->x == now.left && pos->y == now.top);
    // A window already at its minimum tracking size and asked smaller keeps its size.
    const auto sameSide = [](long asked, long current, long minimum) {
        return asked == current || (asked <= minimum && current == minimum);
    };
    const bool sameSize =
        d.ctl3052_ == -9999 || (pos->flags & SWP_NOSIZE) != 0 ||
        (sameSide(pos->cx, now.right - now.left, d.minTrackWidth_ + d.vScrollWidth_) &&
         sameSide(pos->cy, now.bottom - now.top,
                  d.minTrackHeight_ + 2 * d.hScrollHeight_ + 32));
    return !still || !sameSize;
}

}  // namespace

extern "C" LRESULT CALLBACK ShowMainWndProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    DisplayWindow* display = EnterShowMain(window);
    if (display == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    const LRESULT result = display->OnShowMainWndMessage(window, message, wParam, lParam);
    if (LeaveShowMain(display)) {
        delete display;
    }
    return result;
}

LRESULT DisplayWindow::OnShowMainWndMessage(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    const MessageRecord record = {window, message, wParam, lParam};
    RaiseHookEvent(4, 0, 0, 0, 0, 0, 0, static_cast<long>(reinterpret_cast<uintptr_t>(&record)));
    switch (message) {
    case WM_INITMENU:
        ReportMenuSelect(reinterpret_cast<HMENU>(wParam), 0x10, 2);
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_MENUSELECT:
        ReportMenuSelect(reinterpret_cast<HMENU>(lParam), wParam, 2);
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_DESTROY:
        CloseWindow(0, 0);
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_MOVE:
        if (layoutBusy_ == 0 && !IsIconic(window)) {
            UpdateWindowOrigin();
        }
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_SIZE:
        if (layoutBusy_ == 0) {
            LayoutWindow(wParam == SIZE_MINIMIZED ? 0 : 4, 0, 0);
        }
        return 0;
    case WM_ACTIVATE: {
        windowActiveFlag_ = LOWORD(wParam) != 0 ? 1 : 0;
        RaiseHookEvent(kWindowHookBefore, 17, 0, 0, 0, 0, windowActiveFlag_, 0);
        const LRESULT r = DefWindowProcA(window, message, wParam, lParam);
        RaiseHookEvent(kWindowHookAfter, 17, 0, 0, 0, 0, windowActiveFlag_, 0);
        return r;
    }
    case WM_ENABLE: {
        windowEnabledFlag_ = wParam != 0 ? 1 : 0;
        RaiseHookEvent(kWindowHookBefore, 18, 0, 0, 0, 0, windowEnabledFlag_, 0);
        const LRESULT r = DefWindowProcA(window, message, wParam, lParam);
        RaiseHookEvent(kWindowHookAfter, 18, 0, 0, 0, 0, windowEnabledFlag_, 0);
        return r;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HRGN clip = CreateRectRgn(0, 0, 0, 0);
        if (clip != nullptr && GetClipRgn(dc, clip) != 1) {
            DeleteObject(clip);
            clip = nullptr;
        }
        if (ctl3082_ == -9999) {
            POINT corners[2] = {{paint.rcPaint.left, paint.rcPaint.top},
                                {paint.rcPaint.right, paint.rcPaint.bottom}};
            SetZoomMapping(dc, corners, 2, 2);
            Paint(corners[0].x, corners[0].y, corners[1].x - corners[0].x,
                  corners[1].y - corners[0].y, 0, dc, clip, 0);
        }
        if (clip != nullptr) {
            DeleteObject(clip);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        if (ctl3072_ == -9999) {
            return 1;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = minTrackWidth_ + vScrollWidth_;
        info->ptMinTrackSize.y = minTrackHeight_ + 2 * hScrollHeight_ + 32;
        if (freeWindowSize_ == -9997) {
            info->ptMaxTrackSize.x = screenWidth_;
            info->ptMaxTrackSize.y = screenHeight_;
        } else {
            info->ptMaxTrackSize.x = zoomNumX_ * imageWidth_ / zoomDenX_ + nonClientWidth_ + vScrollWidth_;
            info->ptMaxTrackSize.y = zoomNumY_ * imageHeight_ / zoomDenY_ + nonClientHeight_ + hScrollHeight_;
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (pos != nullptr && PlaceOwnWindow(*this, pos) && posChangeEvents_ == -9997 &&
            inSysCommand_ == 0) {
            ReportIconicChange(window, kWindowHookBefore, 0);
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        RememberWindowPos(*pos);
        if (posChangeEvents_ != -9997) {
            return 0;
        }
        const LRESULT r = DefWindowProcA(window, message, wParam, lParam);
        if ((pos->flags & kNoMoveNoSize) != kNoMoveNoSize) {
            ComputeImageRect(1);
            if (inSysCommand_ == 0) {
                ReportIconicChange(window, kWindowHookAfter, 0);
            }
        }
        return r;
    }
    case WM_KEYDOWN: {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        switch (wParam) {
        case VK_PRIOR:
        case VK_NEXT:
            if (vScrollShown_ != 0) {
                SendMessageA(window, WM_VSCROLL, wParam == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0);
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
            if (hScrollShown_ != 0) {
                const bool left = wParam == VK_LEFT;
                SendMessageA(window, WM_HSCROLL,
                             control ? (left ? SB_PAGELEFT : SB_PAGERIGHT)
                                     : (left ? SB_LINELEFT : SB_LINERIGHT), 0);
            }
            break;
        case VK_UP:
        case VK_DOWN:
            if (vScrollShown_ != 0) {
                const bool up = wParam == VK_UP;
                SendMessageA(window, WM_VSCROLL,
                             control ? (up ? SB_PAGEUP : SB_PAGEDOWN) : (up ? SB_LINEUP : SB_LINEDOWN), 0);
            }
            break;
        case VK_ADD:
            SendMessageA(window, WM_COMMAND, kZoomIn, 0);
            break;
        case VK_SUBTRACT:
            SendMessageA(window, WM_COMMAND, kZoomOut, 0);
            break;
        }
        return 0;
    }
    case WM_COMMAND:
        if (ctl3051_ == -9997) {
            switch (LOWORD(wParam)) {
            case kZoomOne:
                ZoomWindow(1, 1);
                break;
            case kZoomOut:
                ZoomWindow(ZoomedOut(windowZoomX_), ZoomedOut(windowZoomY_));
                break;
            case kZoomIn:
                ZoomWindow(ZoomedIn(windowZoomX_), ZoomedIn(windowZoomY_));
                break;
            }
        }
        return 0;
    case WM_SYSCOMMAND: {
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_MAXIMIZE || command == SC_RESTORE || command == SC_MINIMIZE) {
            const bool allowed = command == SC_MAXIMIZE ? ctl3052_ == -9997
                                 : command == SC_RESTORE ? (ctl3052_ == -9997 || ctl3052_ == 0)
                                                         : ((ctl3052_ == -9997 || ctl3052_ == 0) &&
                                                            ctl3056_ == -9999);
            if (!allowed) {
                return 0;
            }
            const long mode = command == SC_MINIMIZE ? 2 : 1;
            inSysCommand_ = 1;
            ReportIconicChange(window, kWindowHookBefore, mode);
            WINDOWPLACEMENT placement = {};
            placement.length = sizeof(placement);
            placement.showCmd = command == SC_MAXIMIZE ? SW_SHOWMAXIMIZED
                                : command == SC_RESTORE ? SW_RESTORE
                                                        : SW_SHOWMINIMIZED;
            const POINT at = {windowX_ - workArea_.left, windowY_ - workArea_.top};
            placement.ptMinPosition = at;
            placement.ptMaxPosition =
                command == SC_MAXIMIZE && freeWindowSize_ == -9997 ? POINT{0, 0} : at;
            placement.rcNormalPosition =
                RECT{at.x, at.y, at.x + windowWidth_, at.y + windowHeight_};
            if (command == SC_MINIMIZE) {
                isMinimized_ = 1;
            }
            layoutBusy_ = 1;
            SetWindowPlacement(window, &placement);
            layoutBusy_ = 0;
            if (command != SC_MINIMIZE) {
                LayoutWindow(command == SC_MAXIMIZE ? 2 : 0, 1, 0);
                isMinimized_ = 0;
                UpdateSystemMenuItems(2);
            } else {
                UpdateSystemMenuItems(1);
            }
            ReportIconicChange(window, kWindowHookAfter, mode);
            inSysCommand_ = 0;
            return 0;
        }
        if (command == SC_CLOSE) {
            RaiseHookEvent(kWindowHookBefore, 8, imageScreenRect_[0], imageScreenRect_[1],
                           imageScreenRect_[2], imageScreenRect_[3], 0, 0);
            CloseWindow(0, 0);
            RaiseHookEvent(kWindowHookAfter, 8, 0, 0, 0, 0, 0, 0);
            window_ = nullptr;
            return 0;
        }
        if (wParam == kMenuBarCommand) {
            ToggleMenuBar();
            return 0;
        }
        if (wParam == kTitleCommand) {
            ToggleTitleBar();
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        const bool horizontal = message == WM_HSCROLL;
        const long position = horizontal ? scrollX_ : scrollY_;
        const long page = horizontal ? viewWidth_ * zoomDenX_ / zoomNumX_
                                     : viewHeight_ * zoomDenY_ / zoomNumY_;
        long delta = 0;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: delta = -1; break;
        case SB_LINEDOWN: delta = 1; break;
        case SB_PAGEUP: delta = -page; break;
        case SB_PAGEDOWN: delta = page; break;
        case SB_THUMBTRACK: delta = static_cast<short>(HIWORD(wParam)) - position; break;
        default: break;
        }
        if (horizontal) {
            Scroll(scrollX_ + delta, scrollY_, 1);
        } else {
            Scroll(scrollX_, scrollY_ + delta, 1);
        }
        return 0;
    }
    case WM_LBUTTONDOWN: {
        POINT cursor;
        GetCursorPos(&cursor);
        SendMessageA(window, WM_SYSCOMMAND, kDragByClient, MAKELPARAM(cursor.x, cursor.y));
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        SendMessageA(window, WM_SYSCOMMAND, kTitleCommand, 0);
        return 0;
    case WM_ENTERSIZEMOVE:
        inSizeMove_ = 1;
        return 0;
    case WM_EXITSIZEMOVE:
        inSizeMove_ = 0;
        // A before of the drag that no real change answered is answered now.
        if (iconicEventState_ == 1) {
            ReportIconicChange(window, kWindowHookAfter, 0);
        }
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: {
        if (message == WM_PALETTECHANGED) {
            paletteForegroundWindow_ = reinterpret_cast<HWND>(wParam);
            if (reinterpret_cast<HWND>(wParam) == window) {
                return 0;
            }
        }
        RealizePaletteOn(window);
        if (message == WM_PALETTECHANGED || ctl3194_ != -9999) {
            InvalidateRect(window_, nullptr, EraseOnInvalidate());
        }
        return 1;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
