// The process-wide list of open display windows, which the window procedure uses to find the
// display of a window, and the use counting that keeps a display alive while the procedure
// runs on it. Changed and walked only under DisplayListLock.
#pragma once

#include <windows.h>

class DisplayWindow;

void AddToDisplayList(DisplayWindow* display);
void RemoveFromDisplayList(DisplayWindow* display);
// The display for the window procedures: the first listed display whose top-level or
// container window is the window, else the last listed whose frame window or window it is;
// null when none.
DisplayWindow* FindDisplayByWindow(HWND window);
// Finds the window's display and counts a ShowMainWndProc call in on it, in one step under the
// list lock, so that a release on another thread sees the call; null when none.
DisplayWindow* EnterShowMain(HWND window);
// Counts the call out; true when the caller must delete the object (it was released while
// the call ran and this was the last call on it). The object has then left the list.
bool LeaveShowMain(DisplayWindow* display);
// The same for the hook procedures, each with its own counter (a member of DisplayWindow).
DisplayWindow* EnterProcedure(HWND window, volatile LONG DisplayWindow::*counter);
// Counts a call out of an object entered by EnterProcedure or held by a broadcast. When the
// object is then idle and not pending: a due module hold moves to *hold (the caller releases
// it last), and true answers that the object has left the list and is the caller's to delete.
// Without a counter it only takes that decision.
bool LeaveProcedure(DisplayWindow* display, volatile LONG DisplayWindow::*counter, HMODULE* hold);
// Holds every listed display that `match` accepts (at most `room`), counted in through
// UseCountHookParent, in list order; answers how many. Each is given back with LeaveProcedure.
template <typename Match>
int HoldListedDisplays(Match match, DisplayWindow** out, int room);
// The list's head, for walks that hold DisplayListLock themselves.
DisplayWindow* DisplayListHead();
// The release decision under the list lock: true when no call runs on the object, which has
// then left the list and is the caller's to delete; false after marking it delete-pending.
bool TakeForDelete(DisplayWindow* display);
void UnlinkFromDisplayList(DisplayWindow* display);  // DisplayListLock held
// Listed displays, for tests.
long DisplayListCount();

#include "command/CriticalSection.h"
#include "command/DriverGlobals.h"
#include "display/window/DisplayWindow.h"

template <typename Match>
int HoldListedDisplays(Match match, DisplayWindow** out, int room) {
    ScopedLock lock(DisplayListLock);
    int count = 0;
    for (DisplayWindow* d = DisplayListHead(); d != nullptr && count < room; d = d->nextDisplay_) {
        if (match(*d)) {
            InterlockedIncrement(&d->useCountHookParent_);
            out[count++] = d;
        }
    }
    return count;
}
