// What the displays of one top-level window do with the messages of that window and of their
// MDI client: following moves and sizes, activation, system commands, palettes, the client's
// scrolling and the MDI children it makes.
#include <algorithm>

#include "command/FunctionCodes.h"
#include "display/window/DisplayList.h"
#include "display/window/DisplayWindow.h"
#include "display/window/geometry/StepGrid.h"
#include "display/window/hooks/WindowHookTypes.h"
#include "display/window/subclass/CallOriginal.h"

namespace {


bool Any(HWND top, long code, long reference) {
    return FindDisplayByControl(top, code, reference, -1, 2) != nullptr;
}

// SWP_NOMOVE and SWP_NOSIZE as the displays of the top-level window ask them.
void LimitPosition(HWND top, WINDOWPOS* pos) {
    if (Any(top, 3061, -9999)) {
        pos->flags |= SWP_NOMOVE;
    }
    if (Any(top, 3052, -9999)) {
        pos->flags |= SWP_NOSIZE;
    } else {
        DisplayWindow* free = FindDisplayByControl(top, 3052, 0, -1, 2);
        if (free != nullptr && free == FindDisplayByControl(top, 102, 0, -1, 2)) {
            pos->flags |= SWP_NOSIZE;
        }
    }
}

// The top-level window kept large enough for the displays' regions of interest, with the
// room of the MDI client's scroll bars, and kept on the screen.
void KeepRoisInside(DisplayWindow& d, HWND top, WINDOWPOS* pos) {
    RECT now;
    if (!GetWindowRect(d.topLevelWindow_, &now)) {
        return;
    }
    const long extraWidth = (now.right - now.left) - (d.workArea_.right - d.workArea_.left);
    const long extraHeight = (now.bottom - now.top) - (d.workArea_.bottom - d.workArea_.top);
    if ((pos->flags & SWP_NOMOVE) != 0) {
        pos->x = now.left;
        pos->y = now.top;
    }
    if ((pos->flags & SWP_NOSIZE) != 0) {
        pos->cx = now.right - now.left;
        pos->cy = now.bottom - now.top;
    }
    RECT rois = {0, 0, 0, 0};
    UnionDisplayRects(top, &rois, 0, 1);
    long width = std::max<long>(pos->cx - extraWidth, rois.right);
    long height = std::max<long>(pos->cy - extraHeight, rois.bottom);
    POINT origin = {0, 0};
    ClientToScreen(d.topLevelWindow_, &origin);
    const RECT inner = {origin.x, origin.y, origin.x + width, origin.y + height};
    long horizontal = 0;
    long vertical = 0;
    d.TestChildWindowOverlap(d.containerWindow_, nullptr, &inner, &horizontal, &vertical);
    d.ReportMdiClientScrollBars(d.containerWindow_);
    if (vertical != 0) {
        width = std::max(width, rois.right + d.vScrollWidth_ + 1);
    }
    if (horizontal != 0) {
        height = std::max(height, rois.bottom + d.hScrollHeight_ + 1);
    }
    if (width + extraWidth != pos->cx || height + extraHeight != pos->cy) {
        pos->cx = static_cast<int>(width + extraWidth);
        pos->cy = static_cast<int>(height + extraHeight);
        pos->flags &= ~SWP_NOSIZE;
    }
    if (pos->x + pos->cx > d.screenWidth_) {
        pos->x = static_cast<int>(d.screenWidth_ - pos->cx);
        pos->flags &= ~SWP_NOMOVE;
    }
    if (pos->x < 0) {
        pos->x = 0;
        pos->flags &= ~SWP_NOMOVE;
    }
    if (pos->y + pos->cy > d.screenHeight_) {
        pos->y = static_cast<int>(d.screenHeight_ - pos->cy);
        pos->flags &= ~SWP_NOMOVE;
    }
    if (pos->y < 0) {
        pos->y = 0;
        pos->flags &= ~SWP_NOMOVE;
    }
}

// The palette realized in the window whose MDI child is active.
void PalettePriority(DisplayWindow& d, HWND window) {
    HWND active = nullptr;
    if (d.containerWindow_ != nullptr && d.containerWindow_ != d.topLevelWindow_) {
        active = reinterpret_cast<HWND>(SendMessageA(d.containerWindow_, WM_MDIGETACTIVE, 0, 0));
    }
    d.SetPalettePriority(window, active);
}

// The top-level window's part of a maximise, restore or minimise: false when refused.
bool SystemCommand(HWND top, WPARAM command, WNDPROC& slot, LRESULT& result, HWND window,
                   UINT message, WPARAM wParam, LPARAM lParam) {
    bool allowed = true;
    if (command == SC_MAXIMIZE) {
        allowed = Any(top, 3052, -9997);
    } else if (command == SC_RESTORE) {
        allowed = !Any(top, 3052, -9999);
    } else {
        allowed = !Any(top, 3052, -9999) && !Any(top, 3056, -9997);
    }
    if (!allowed) {
        return false;
    }
    const long mode = command == SC_MINIMIZE ? 2 : 1;
    SetDisplayFieldBits(top, 100, 1, 0);
    BroadcastIconicChange(top, kWindowHookBefore, mode);
    if (command == SC_MINIMIZE) {
        SetDisplayFieldBits(top, 102, 1, 0);
    }
    SetDisplayFieldBits(top, 101, 1, 0);
    CallOriginalOnce(slot, result, window, message, wParam, lParam);
    SetDisplayFieldBits(top, 101, 0, 0);
    if (command != SC_MINIMIZE) {
        SetDisplayFieldBits(top, 102, 0, 0);
    }
    BroadcastIconicChange(top, kWindowHookAfter, mode);
    SetDisplayFieldBits(top, 100, 0, 0);
    return true;
}

}  // namespace

void DisplayWindow::OnHookParentWndMessage(HWND window, UINT& message, WPARAM& wParam,
                                           LPARAM& lParam, WNDPROC& slot, LRESULT& result) {
    switch (message) {
    case WM_MOVE:
        if (layoutBusy_ == 0 && !IsIconic(window)) {
            BroadcastWindowOrigin(window);
        }
        return;
    case WM_SIZE:
        if (layoutBusy_ == 0) {
            BroadcastLayout(window, wParam == SIZE_MINIMIZED ? 0 : 4, 0, 0);
        }
        return;
    case WM_ACTIVATE:
    case WM_ENABLE: {
        const long number = message == WM_ACTIVATE ? 17 : 18;
        const bool on = (message == WM_ACTIVATE ? LOWORD(wParam) : wParam) != 0;
        long& flag = message == WM_ACTIVATE ? windowActiveFlag_ : windowEnabledFlag_;
        flag = on ? 17 : 16;
        const long value = flag;
        BroadcastHookEvent(window, number, kWindowHookBefore, value);
        CallOriginalOnce(slot, result, window, message, wParam, lParam);
        BroadcastHookEvent(window, number, kWindowHookAfter, value);
        return;
    }
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (pos == nullptr) {
            return;
        }
        if (Any(window, 3056, -9997)) {
            KeepRoisInside(*this, window, pos);
        }
        LimitPosition(window, pos);
        if ((pos->flags & SWP_NOMOVE) == 0 && ctl3061_ == -9997) {
            // No margins here: the whole window moves, the grid is kept on either side.
            long x = pos->x;
            long y = pos->y;
            AlignToStepGrid(&x, 1, clientScreenX_ - boundsWindowRect_.left + x, alignStepX_,
                            &alignAdjustX_, nullptr);
            AlignToStepGrid(&y, 2, clientScreenY_ - boundsWindowRect_.top + y, alignStepY_,
                            &alignAdjustY_, nullptr);
            pos->x = static_cast<int>(x);
            pos->y = static_cast<int>(y);
        }
        const RECT& bounds = boundsWindowRect_;
        const bool fixed = Any(window, 3061, -9999);
        const bool still = fixed || (pos->flags & SWP_NOMOVE) != 0 ||
                           (pos->x == bounds.left && pos->y == bounds.top);
        const bool sameSize = Any(window, 3052, -9999) || (pos->flags & SWP_NOSIZE) != 0 ||
                              (pos->cx == bounds.right - bounds.left &&
                               pos->cy == bounds.bottom - bounds.top);
        if ((!still || !sameSize) && posChangeEvents_ == -9997 && inSysCommand_ == 0) {
            BroadcastIconicChange(window, kWindowHookBefore, 0);
        }
        return;
    }
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (Any(window, 3056, -9997)) {
            BroadcastLayout(window, 4, 0, 1);
        }
        if (posChangeEvents_ == -9997) {
            CallOriginalOnce(slot, result, window, message, wParam, lParam);
            if ((pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE)) {
                if (!IsIconic(window)) {
                    BroadcastImageRect(window);
                }
                if (inSysCommand_ == 0) {
                    BroadcastIconicChange(window, kWindowHookAfter, 0);
                }
            }
        }
        return;
    }
    case WM_SYSCOMMAND: {
        const WPARAM command = wParam & 0xFFF0;
        if ((command == SC_MAXIMIZE || command == SC_RESTORE || command == SC_MINIMIZE) &&
            !SystemCommand(window, command, slot, result, window, message, wParam, lParam)) {
            wParam = 0;
        }
        return;
    }
    case WM_INITMENU:
        if (!IsIconic(window)) {
            BroadcastMenuSelect(window, reinterpret_cast<HMENU>(wParam), 0x10, 2);
        }
        return;
    case WM_MENUSELECT:
        if (!IsIconic(window)) {
            BroadcastMenuSelect(window, reinterpret_cast<HMENU>(lParam), wParam, 2);
        }
        return;
    case WM_EXITSIZEMOVE:
        if (iconicEventState_ == 1) {
            BroadcastIconicChange(window, kWindowHookAfter, 0);
        }
        return;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
        if (ctl3171_ == -9999) {
            slot = nullptr;
            result = 1;
            return;
        }
        PalettePriority(*this, window);
        return;
    default:
        return;
    }
}

void DisplayWindow::OnHookMDIClientMessage(HWND window, UINT& message, WPARAM& wParam,
                                           LPARAM& lParam, WNDPROC& slot, LRESULT& result) {
    const HWND top = topLevelWindow_;
    switch (message) {
    case WM_MOVE:
        if (layoutBusy_ == 0 && !IsIconic(top)) {
            BroadcastWindowOrigin(top);
        }
        return;
    case WM_SIZE:
        if (layoutBusy_ == 0) {
            BroadcastLayout(top, wParam == SIZE_MINIMIZED ? 0 : 4, 0, 0);
        }
        return;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        LimitPosition(top, pos);
        const bool both = (pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) == (SWP_NOSIZE | SWP_NOMOVE);
        if (posChangeEvents_ == -9997 && (!both || (pos->flags & SWP_FRAMECHANGED) != 0) &&
            inSysCommand_ == 0) {
            BroadcastIconicChange(top, kWindowHookBefore, 0);
        }
        return;
    }
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (Any(top, 3056, -9997)) {
            BroadcastLayout(top, 4, 0, 1);
        }
        if (posChangeEvents_ == -9997) {
            CallOriginalOnce(slot, result, window, message, wParam, lParam);
            const bool both = (pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) == (SWP_NOSIZE | SWP_NOMOVE);
            if (!both || (pos->flags & SWP_FRAMECHANGED) != 0) {
                ReportMdiClientScrollBars(window);
                BroadcastImageRect(top);
                if (inSysCommand_ == 0) {
                    BroadcastIconicChange(top, kWindowHookAfter, 0);
                }
            }
        }
        return;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (Any(top, 3061, -9999)) {
            message = WM_NULL;
            return;
        }
        if (LOWORD(wParam) != SB_THUMBTRACK) {
            ReportMdiClientScroll(window, LOWORD(wParam));
        }
        return;
    case WM_MDICREATE: {
        CallOriginalOnce(slot, result, window, message, wParam, lParam);
        const HWND made = reinterpret_cast<HWND>(result);
        if (made != nullptr && FindDisplayUsingWindow(made) == nullptr && notMdiChild_ == 1) {
            CreateChildDisplay(made);
        }
        return;
    }
    default:
        return;
    }
}
