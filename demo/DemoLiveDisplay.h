// The demo's step of the live display engine: a 16-bit buffer in an extended display.
#pragma once

// On the VGA system `librarySystem` (the core's id; the system in base mode): in extended
// mode, a 320x240 12-bit ramp in a 16-bit buffer shown by an extended display, converted to
// 8 bits by its view mode; a rectangle of the buffer is then written and updated, and the
// display's window is written to `pngFile`. The system is back in base mode afterwards.
void ShowLiveRamp(long librarySystem, const char* pngFile);
