// The demo's display part: a test image in the driver's own window, and a screenshot of it.
#pragma once

// Shows a 320x240 test image of the VGA system `librarySystem` (the core's id) in a display
// of the driver's window and writes what the window shows to `pngFile`.
void ShowTestImage(long librarySystem, const char* pngFile);
