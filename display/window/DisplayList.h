// The process-wide list of open display windows, which the window procedure uses to find the
// display of a window, and the use counting that keeps a display alive while the procedure
// runs on it. Changed and walked only under DisplayListLock.
#pragma once

#include <windows.h>

class DisplayWindow;

void AddToDisplayList(DisplayWindow* display);
void RemoveFromDisplayList(DisplayWindow* display);
// The first listed display whose Window is the window; null when none. (The top-level,
// container and frame windows of user-window displays are not built yet.)
DisplayWindow* FindDisplayByWindow(HWND window);
// Finds the window's display and counts a ShowMainWndProc call in on it, in one step under the
// list lock, so that a release on another thread sees the call; null when none.
DisplayWindow* EnterShowMain(HWND window);
// Counts the call out; true when the caller must delete the object (it was released while
// the call ran and this was the last call on it). The object has then left the list.
bool LeaveShowMain(DisplayWindow* display);
// The release decision under the list lock: true when no call runs on the object, which has
// then left the list and is the caller's to delete; false after marking it delete-pending.
bool TakeForDelete(DisplayWindow* display);
// Listed displays, for tests.
long DisplayListCount();
