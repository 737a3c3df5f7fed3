// A slow, literal model of the pixel converter's rules: every pixel is addressed from scratch,
// unpacked into components of their own widths and packed again, and the support table is a
// transcription. It shares nothing with the driver's code but the format codes.
#pragma once

#include <cstdint>

struct RefRegion {
    void* address;  // buffer, or array of three plane addresses when planar
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t sizeX;
    int32_t sizeY;
    int32_t pitch;
    int32_t band;
    uint32_t attribute;
};

// Writes what the converter must write and answers what it must answer (0 done, 1 refused).
int ReferenceConvertCopy(const RefRegion& source, const RefRegion& destination);
