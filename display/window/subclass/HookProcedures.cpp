// The exported procedures of the subclassed user windows (200, 300, 301, 302): each finds the
// display of its window, counts itself in on it, runs its body and the saved procedure, and
// counts itself out; the last call to leave a released display deletes it, and the last to
// leave a display whose module hold is due gives the hold back, through its return stub, after
// its own code has finished (ModuleHold.cpp).
#include "command/CriticalSection.h"
#include "command/DriverGlobals.h"
#include "display/window/DisplayList.h"
#include "display/window/DisplayWindow.h"
#include "display/window/subclass/ModuleHold.h"
#include "display/window/subclass/PendingUnsubclassList.h"

namespace {

using Body = void (DisplayWindow::*)(HWND, UINT&, WPARAM&, LPARAM&, WNDPROC&, LRESULT&);

void SetWindowProc(HWND window, WNDPROC proc) {
    const LONG_PTR value = reinterpret_cast<LONG_PTR>(proc);
    if (IsWindowUnicode(window)) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, value);
    } else {
        SetWindowLongPtrA(window, GWLP_WNDPROC, value);
    }
}

// A window whose driver procedure stays under another subclasser's: its messages go straight
// to the saved procedure. Its last message, WM_NCDESTROY, ends the pending state (WM_DESTROY
// would be too early: WM_NCDESTROY still comes through the other subclasser to this
// procedure).
bool RunPendingPath(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    volatile LONG DisplayWindow::*counter, LRESULT* result) {
    DisplayWindow* display = nullptr;
    WNDPROC saved = nullptr;
    {
        ScopedLock lock(DisplayListLock);
        ScopedLock pending(PendingUnsubclassLock);
        display = FindPendingDisplay(window, nullptr);
        if (display == nullptr) {
            return false;
        }
        saved = display->GetPendingWndProc(window);
        InterlockedIncrement(&(display->*counter));
    }
    *result = DisplayWindow::CallOriginalWndProc(saved, window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        RemovePendingWindow(display, window);
    }
    HMODULE hold = nullptr;
    if (LeaveProcedure(display, counter, &hold)) {
        if (message == WM_NCDESTROY) {
            SetWindowProc(window, saved);
        }
        delete display;
    }
    if (hold != nullptr) {
        ReleaseModuleHold(hold);
    }
    return true;
}

LRESULT RunHookProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                         volatile LONG DisplayWindow::*counter, Body body) {
    LRESULT result = 0;
    if (RunPendingPath(window, message, wParam, lParam, counter, &result)) {
        return result;
    }
    DisplayWindow* display = EnterProcedure(window, counter);
    if (display == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    WNDPROC slot = display->GetOriginalWndProc(window);
    (display->*body)(window, message, wParam, lParam, slot, result);
    if (slot != nullptr) {
        result = DisplayWindow::CallOriginalWndProc(slot, window, message, wParam, lParam);
    }
    HMODULE hold = nullptr;
    if (LeaveProcedure(display, counter, &hold)) {
        delete display;
    }
    if (hold != nullptr) {
        ReleaseModuleHold(hold);
    }
    return result;
}

LRESULT InFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                volatile LONG DisplayWindow::*counter, Body body, long* release) {
    EnterProcedureFrame();
    const LRESULT result = RunHookProcedure(window, message, wParam, lParam, counter, body);
    *release = LeaveProcedureFrame();
    return *release != 0 ? 0 : result;
}

}  // namespace

extern "C" LRESULT CALLBACK HookWndProcBody(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam, long* release) {
    return InFrame(window, message, wParam, lParam, &DisplayWindow::useCountHookWnd_,
                   &DisplayWindow::OnHookWndMessage, release);
}

extern "C" LRESULT CALLBACK HookMDIFrameProcBody(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam, long* release) {
    return InFrame(window, message, wParam, lParam, &DisplayWindow::useCountHookMdiFrame_,
                   &DisplayWindow::OnHookMDIFrameMessage, release);
}

extern "C" LRESULT CALLBACK HookParentWndProcBody(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam, long* release) {
    return InFrame(window, message, wParam, lParam, &DisplayWindow::useCountHookParent_,
                   &DisplayWindow::OnHookParentWndMessage, release);
}

extern "C" LRESULT CALLBACK HookMDIClientWndProcBody(HWND window, UINT message, WPARAM wParam,
                                                     LPARAM lParam, long* release) {
    return InFrame(window, message, wParam, lParam, &DisplayWindow::useCountHookMdiClient_,
                   &DisplayWindow::OnHookMDIClientMessage, release);
}
