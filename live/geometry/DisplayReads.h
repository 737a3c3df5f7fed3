// The reads of a core display's window, source rectangle, zoom and zoom limits that the drawing
// side works from. Each keeps the caller's values where the core writes nothing.
#pragma once

#include "live/geometry/Rect.h"

void ReadSourceRect(long display, Rect* rect);
long ReadWindowScreenRect(long display, Rect* rect);
// The window's position and size on the desktop (items 3141, 3142, 3145, 3146).
void ReadWindowRect(long display, long* x, long* y, long* sizeX, long* sizeY);
void ReadWindowGeometry(long display, long* originX, long* originY, double* zoomX,
                        double* zoomY);
// The display's zoom factors times its window's.
void ReadDisplayPanZoom(long display, double* zoomX, double* zoomY);
// The zoom limits of the board that shows the display.
void ReadBoardZoomLimits(long display, double* maxZoom, double* minZoom);
// One adapter, or the adapter list finds the one under the display's window.
bool IsDisplayOnKnownScreen(long libraryDisplay);
