// The software scaler of the vision system's own graphics: buffers in host memory, shown by
// resizing them into a buffer over the desktop's frame buffer.
#pragma once

#include <cstdint>

#include "dualhead/VideoScaler.h"

class VideoScalerA : public VideoScaler {
public:
    VideoScalerA() = default;
    ~VideoScalerA() override = default;

    // Only three-band YUV (0x1C00, 0x1D00) or 0x700 packed buffers; 0 for others.
    long Allocate(long system, long bands, long width, long height, long type,
                  long attribute) override;
    void Free(long buffer) override;
    long Show(const RECT* source, long buffer, const RECT* destination, long keyMode,
              long keyColour) override;
    uint32_t GetCapabilities() override { return 0x18000040; }
    uint32_t GetMinStretch() override { return 1000; }
    uint32_t GetMaxStretch() override { return 8000; }

private:
    long registerWindows_[2] = {0, 0};
    long desktopWidth_ = 0;
    long desktopHeight_ = 0;
    long desktopBits_ = 0;
};
