// The grab buffers of an extended display's state and the view settings of its selection.
#pragma once

class DisplayState;
class ErrorRecord;

// A borrowed grab buffer is only forgotten; an associated buffer is freed with the outer
// buffer it lies in (the grab buffer is its host copy, which it owns).
void FreeGrabBuffers(DisplayState* state, ErrorRecord& rec);
// The active view mode and parameter := the requested ones.
void CopyViewSettings(DisplayState* state, ErrorRecord& rec);
// The display's key colour (inquiry 3010) is a grey RGB value or a palette index.
bool IsKeyColorGrey(long libraryDisplay);
