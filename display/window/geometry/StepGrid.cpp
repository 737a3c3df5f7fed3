#include "display/window/geometry/StepGrid.h"

namespace {

long StepAdjustment(long value, long step) {
    const long r = value % step;
    if (r == 0) {
        return 0;
    }
    const bool sameSign = (step > 0 && value > 0) || (step < 0 && value < 0);
    return sameSign ? step - r : -r;
}

bool Fits(long axis, long adjustment, long step, const RECT& margins) {
    if (axis == 1) {
        return step > 0 ? adjustment <= margins.right : -adjustment <= margins.left;
    }
    return step > 0 ? adjustment <= margins.bottom : -adjustment <= margins.top;
}

}  // namespace

void AlignToStepGrid(long* coordinate, long axis, long value, long step, long* adjustment,
                     const RECT* margins) {
    if (step == 0 || step == 1) {
        return;
    }
    long change = StepAdjustment(value, step);
    if (change != 0 && margins != nullptr && !Fits(axis, change, step, *margins)) {
        change = StepAdjustment(value, -step);
        if (!Fits(axis, change, -step, *margins)) {
            change = 0;
        }
    }
    if (coordinate != nullptr) {
        *coordinate += change;
    }
    if (adjustment != nullptr) {
        *adjustment = change;
    }
}

long WholeZoomedPixelChange(long view, long num) {
    if (num <= 1) {
        return 0;
    }
    const long r = view % num;
    if (r == 0) {
        return 0;
    }
    return view >= num ? -r : num - r;
}

void ChildToParentPoints(HWND window, POINT* points, int count) {
    if (window == nullptr || points == nullptr ||
        (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) == 0) {
        return;
    }
    HWND parent = GetParent(window);
    if (parent == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        ScreenToClient(parent, &points[i]);
    }
}
