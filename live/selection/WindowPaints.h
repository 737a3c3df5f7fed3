// Paint messages of a display's window thread, and where its window lies among the adapters.
#pragma once

class DisplayState;
class ErrorRecord;

// On window thread A, for a selection into a window: drops the paints the window still
// has pending, so that none of the old selection is dispatched after it changed.
void FlushWindowPaints(DisplayState* state, ErrorRecord& rec);
// Dispatches the WM_PAINT messages waiting in the calling thread's queue (a bounded number: a
// window that does not validate its area would have its paint made again at once), so that a
// command thread that holds a display lock and waits for a repaint can finish.
void DispatchPendingPaints();
// With several adapters: 10 x row + column of the window's position among the boards'
// desktops, kept in the state; true when it changed.
bool UpdateScreenPositionCode(DisplayState* state);
