#include "display/window/geometry/WindowPosition.h"

#include "display/window/DisplayWindow.h"

void LimitOwnPosition(const DisplayWindow& d, WINDOWPOS* pos) {
    if (d.ctl3061_ == -9999) {
        pos->flags |= SWP_NOMOVE;
    }
    if (d.ctl3052_ == -9999 || (d.ctl3052_ == 0 && d.isMinimized_ == 0)) {
        pos->flags |= SWP_NOSIZE;
    }
}

RECT ConstrainPosition(DisplayWindow& d, WINDOWPOS* pos, bool apply) {
    // What SWP_NOMOVE or SWP_NOSIZE leaves out of the WINDOWPOS (Windows passes on the
    // caller's words there, often 0) is the window's current place.
    RECT now = {0, 0, 0, 0};
    GetWindowRect(pos->hwnd, &now);
    const bool move = (pos->flags & SWP_NOMOVE) == 0;
    const bool size = (pos->flags & SWP_NOSIZE) == 0;
    const long left = move ? pos->x + d.workArea_.left : now.left;
    const long top = move ? pos->y + d.workArea_.top : now.top;
    RECT rect = {left, top, left + (size ? pos->cx : now.right - now.left),
                 top + (size ? pos->cy : now.bottom - now.top)};
    POINT offset = {0, 0};
    RECT limits = {0, 0, 0, 0};
    d.ConstrainWindowRect(&rect, 1, &offset, &limits);
    if (apply) {
        pos->x += offset.x;
        pos->y += offset.y;
    }
    return limits;
}

void DisplayWindow::RememberWindowPos(const WINDOWPOS& pos) {
    windowPosB_.window = pos.hwnd;
    windowPosB_.insertAfter = pos.hwndInsertAfter;
    if ((pos.flags & SWP_NOMOVE) == 0) {
        windowPosB_.x = pos.x;
        windowPosB_.y = pos.y;
    }
    if ((pos.flags & SWP_NOSIZE) == 0) {
        windowPosB_.width = pos.cx;
        windowPosB_.height = pos.cy;
    }
    windowPosB_.flags = pos.flags;
}
