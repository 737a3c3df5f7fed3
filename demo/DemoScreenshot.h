// Screenshots of a display's window as PNG files.
#pragma once

#include <windows.h>

// Lets the window paint, then writes the whole window, frame and scroll bars included, to
// `pngFile` and prints what was written.
void Screenshot(HWND window, const char* pngFile);
