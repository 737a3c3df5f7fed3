// What the window procedures of a display do alike with the WINDOWPOS of a window that Windows
// is about to move or size: the moves and sizes the display's controls forbid, and the region
// of interest kept inside the work area.
#pragma once

#include <windows.h>

class DisplayWindow;

// SWP_NOMOVE and SWP_NOSIZE as the display's controls ask them (3061 keeps the window in
// place, 3052 its size unless it is free or the window is minimised).
void LimitOwnPosition(const DisplayWindow& d, WINDOWPOS* pos);

// Keeps the region of interest inside the work area (the offset is applied only when `apply`)
// and answers the room left around it, for the alignment to the step grid.
RECT ConstrainPosition(DisplayWindow& d, WINDOWPOS* pos, bool apply);
