// A heap of video-memory tiles whose releases buffer records may defer until they go.
#pragma once

#include <cstdint>

class TileHeap {
public:
    virtual ~TileHeap() = default;
    // Clears the layers of the mask in every tile under the rectangle.
    virtual void ReleaseTiles(uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                              uint8_t layerMask) = 0;
};
