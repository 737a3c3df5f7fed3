// Calling a subclassed window's saved procedure at most once while a message is handled.
#pragma once

#include <windows.h>

#include "display/window/DisplayWindow.h"

// Calls the procedure in `slot`, if any, keeps its answer in `result` and empties the slot, so
// that the rest of the handling does not call it again.
inline void CallOriginalOnce(WNDPROC& slot, LRESULT& result, HWND window, UINT message,
                             WPARAM wParam, LPARAM lParam) {
    if (slot != nullptr) {
        result = DisplayWindow::CallOriginalWndProc(slot, window, message, wParam, lParam);
        slot = nullptr;
    }
}
