// A DirectDraw clipper whose clip list leaves out the windows that cover its window, as a
// clipper on Windows does. Wine's clipper answers the window's client area on the screen
// whatever lies over it (a popup over a corner, even a child window, still gives one
// rectangle), so without this no overlapped or moved window can reach the driver's window
// tracking. The DirectDraw interposer wraps the clippers it makes when asked to
// (DDrawInterposer::ClipAgainstOverlappingWindows); everything but GetClipList goes to Wine's
// clipper.
#pragma once

#include <windows.h>

#include <ddraw.h>

namespace test {

// A new wrapper around Wine's clipper, taking over the caller's reference to it.
IDirectDrawClipper* WrapOverlappingClipper(IDirectDrawClipper* real);
// Wine's clipper behind a wrapper (no reference added); any other clipper as it is.
IDirectDrawClipper* UnwrapClipper(IDirectDrawClipper* clipper);
// The wrapper of a clipper Wine hands back (a surface's GetClipper), taking over the caller's
// reference; the clipper itself when it has no wrapper.
IDirectDrawClipper* RewrapClipper(IDirectDrawClipper* real);

// Takes out of `region` (screen coordinates) every visible window above `window`, or above one
// of its ancestors, in z-order, and its visible children: what covers it on Windows.
void SubtractCoveringWindows(HRGN region, HWND window);

}  // namespace test
