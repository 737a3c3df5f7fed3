// The hooks that keep a selected extended display right while its library display's window
// changes: the window-event hooks (user slot 3 of the display's hook table) bracket window
// state, zoom and scroll changes with the grab-hook lock and redraw, and the window-state
// hooks (slot 0) learn the window threads. They run on the thread that raises the event, with
// the system as user data.
#pragma once

class DisplayState;
class ErrorRecord;
struct WindowEventRecord;

void __stdcall WindowEventPreHook(const WindowEventRecord* event, void* system);
void __stdcall WindowEventPostHook(const WindowEventRecord* event, void* system);
void __stdcall WindowStatePreHook(const WindowEventRecord* event, void* system);
void __stdcall WindowStatePostHook(const WindowEventRecord* event, void* system);

// Events 9, 13 and 14 enter the grab-hook lock: the full handler on a display without keying,
// the light one on every display.
void HandlePreWindowEvent(DisplayState* state, const WindowEventRecord* event, ErrorRecord& rec);
void HandlePreWindowEventLight(DisplayState* state, const WindowEventRecord* event,
                               ErrorRecord& rec);

// The grab-hook lock as the handlers hold it: entered by a before-handler (bounded), left by
// the thread that entered it only, once after an event or every level it holds.
void EnterGrabHookLock(DisplayState* state);
void LeaveGrabHookLock(DisplayState* state, bool everyLevel);
