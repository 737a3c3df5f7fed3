// The back-end video scaler of the maker's boards, which the DirectDraw device's underlay
// emulation ("EmulateWinCeUnderlay") uses in place of DirectDraw overlays.
#pragma once

#include <windows.h>

#include <cstdint>

class VideoScaler {
public:
    virtual ~VideoScaler() = default;

    // A core buffer (system, bands, size, depth 8, attribute | 4) that the scaler can show;
    // 0 when none could be made.
    virtual long Allocate(long system, long bands, long width, long height, long depth,
                          long attribute) = 0;
    virtual void Free(long buffer) = 0;
    // 0 when shown; on any other answer the caller hides with Show(null, buffer, null, 2, 0).
    virtual long Show(const RECT* source, long buffer, const RECT* destination, long keyMode,
                      long keyColour) = 0;
    // Overlay formats, with the bits of DDrawDevice::OverlayFormats.
    virtual uint32_t GetCapabilities() = 0;
    // Overlay stretch limits in thousandths.
    virtual uint32_t GetMinStretch() = 0;
    virtual uint32_t GetMaxStretch() = 0;
};

// The scaler of the board in this computer, or null when there is none (or no memory).
VideoScaler* CreateVideoScaler();
