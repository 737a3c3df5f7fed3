// The process-wide list of displays whose window procedures could not be removed because
// another subclasser sits above them: the driver's procedure stays on those windows and hands
// their messages to the saved procedures until the windows are destroyed or taken over.
// Changed and walked under PendingUnsubclassLock.
#pragma once

#include <windows.h>

class DisplayWindow;

// Lists the object (once); a failed allocation leaves it unlisted. Answers the object.
DisplayWindow* AddPendingUnsubclass(DisplayWindow* display);
// Clears the object's pending entries of the window; an object left without pending windows
// leaves the list. Answers the object, or null when it was not listed.
DisplayWindow* RemovePendingWindow(DisplayWindow* display, HWND window);
// With an object, that object when it is listed; else the first listed object with the window
// among its pending windows; else null.
DisplayWindow* FindPendingDisplay(HWND window, DisplayWindow* display);
long CountPendingUnsubclass();
