// What a live or pseudo-live grab into the VGA would keep: the grab source, its mode, the
// target display and the pseudo-live frames. Nothing in this driver starts such a grab, so only
// construction writes these words and every reader takes its path for no live grab.
#pragma once

#include <windows.h>

struct PseudoLiveState {
    unsigned char active = 0;
    long frameWidth = 1;
    long frameHeight = 1;
    // The thread that may pass a display lock like a window thread.
    DWORD passThread = 0;
    long frameBuffers[2] = {0, 0};
    long currentFrame = 0;
};

struct LiveGrabState {
    long sourceBuffer = 0;
    // 8 and 14 live into board memory under the window, 12 and 13 pseudo-live, 4.
    long grabMode = 0;
    long targetDisplay = 0;
    long running[2] = {0, 0};
    long liveBuffer = 0;
    unsigned char pseudoLiveMode = 0;
    long liveRegionWidth = 1;
    long liveRegionHeight = 1;
    long count = 0;
    unsigned char mark = 0;
    PseudoLiveState pseudoLive;

    bool Running() const { return running[0] == 1 || running[1] == 1; }
};
