// The demo's display part: a test image in the driver's own window, zoomed and panned, and
// screenshots of it.
#pragma once

// Shows a 320x240 test image of the VGA system `librarySystem` (the core's id) in a display
// of the driver's window and writes what the window shows to `pngFile`; then zooms it 2:1
// (`zoomFile`) and pans it by (40, 30) (`panFile`).
void ShowTestImage(long librarySystem, const char* pngFile, const char* zoomFile,
                   const char* panFile);

// Shows the test image in a window of the demo's own (a child window in an MDI child of a
// frame), the driver subclassing it, and writes what the frame shows to `pngFile`.
void ShowInUserWindow(long librarySystem, const char* pngFile);
