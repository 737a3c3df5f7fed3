#include "dualhead/VideoScaler.h"

// The scaler classes drive the board's registers through the graphics-chip layer, which is
// not part of this driver yet; until then no board offers a scaler, and a device asked for
// the underlay emulation stays unusable, like one on a computer without such a board.
VideoScaler* CreateVideoScaler() { return nullptr; }
