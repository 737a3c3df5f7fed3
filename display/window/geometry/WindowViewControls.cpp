// The window-display controls that change the view: keeping the region of interest in view
// (3056) and the layout of the palette (3068 colour cube with the user's colours, 3069 the
// rotated layout that leaves the system's reserved colours alone).
#include "display/window/DisplayWindow.h"

bool DisplayWindow::ControlView(long type, long value, long repaint, long* previous,
                                long* applied) {
    const bool allowed = repaint != 0 && ctl3073_ == -9997;
    switch (type) {
    case 3056:
        if (previous != nullptr) {
            *previous = ctl3056_;
        }
        ctl3056_ = value;
        if (value == -9997) {
            if (window_ != nullptr && IsIconic(window_)) {
                SendMessageA(window_, WM_SYSCOMMAND, SC_RESTORE, 0);
            }
            LayoutWindow(4, 1, 0);
            if (allowed && window_ != nullptr) {
                InvalidateRect(window_, nullptr, EraseOnInvalidate());
            }
        } else {
            const bool changed = autoPanX_ != 0 || autoPanY_ != 0;
            panX_ -= autoPanX_;
            panY_ -= autoPanY_;
            autoPanX_ = 0;
            autoPanY_ = 0;
            if (changed && window_ != nullptr) {
                InvalidateRect(window_, nullptr, EraseOnInvalidate());
                if (ctl3165_ == -9997 ||
                    (ctl3165_ == 0x10000000 && GetCurrentThreadId() == selectThreadId_)) {
                    UpdateWindow(window_);
                }
            }
        }
        *applied = 1;
        return true;
    case 3068:
    case 3069: {
        long& field = type == 3068 ? ctl3068_ : paletteModeCube_;
        const long on = type == 3068 ? 13 : 4;
        const long off = type == 3068 ? 12 : 0;
        const bool wasOn = field == on;
        if (previous != nullptr) {
            *previous = wasOn ? -9997 : -9999;
        }
        field = value == -9997 ? on : off;
        if (wasOn != (field == on)) {
            RemapPaletteIndices();
        }
        if (allowed && window_ != nullptr) {
            InvalidateRect(window_, nullptr, EraseOnInvalidate());
        }
        *applied = 1;
        return true;
    }
    default:
        return false;
    }
}
