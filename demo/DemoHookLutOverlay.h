// The demo's steps on an 8-bit grey image: a user hook function that prints the display's
// events, an inverted display LUT, and a keyed overlay with a square drawn into it.
#pragma once

// On the VGA system `librarySystem` (the core's id; the system in base mode):
// - a type-1 hook prints the events of a select, a 2:1 zoom and a pan by (40, 30), and the
//   window is written to `hookFile`;
// - the image through an inverted LUT, to `lutFile`;
// - in extended mode, a key on black and the colour-conversion overlay, with a 10x10 square
//   drawn into the overlay and notified to the core, to `overlayFile`; the system is back in
//   base mode afterwards.
void ShowHookLutAndOverlay(long librarySystem, const char* hookFile, const char* lutFile,
                           const char* overlayFile);
