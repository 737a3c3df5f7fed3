// Small geometry services of the display windows: aligning a coordinate to a step (the window
// procedures keep the client origin on a grid while Windows moves a window), whole zoomed
// pixels in a view, and screen points in a parent's client coordinates.
#pragma once

#include <windows.h>

// Moves *coordinate by the adjustment that puts `value` on a multiple of `step`: a positive
// step up to the next multiple, a negative step down. With margins, an adjustment that leaves
// the room on its side (x: right for up, left for down; y: bottom, top) is tried the other way
// round, and dropped when that does not fit either. Steps 0 and 1 do nothing.
void AlignToStepGrid(long* coordinate, long axis, long value, long step, long* adjustment,
                     const RECT* margins);

// The change that makes a view of `view` client pixels hold whole pixels of a zoom `num`:1;
// a view narrower than one zoomed pixel grows to one.
long WholeZoomedPixelChange(long view, long num);

// Screen points into the client coordinates of the window's parent, for a child window.
void ChildToParentPoints(HWND window, POINT* points, int count);
