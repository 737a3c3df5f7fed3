// Turns a source size, zoom and pan into a clipped and aligned destination rectangle and the
// source rectangle it shows, one axis at a time. The live-grab branches of the drawing side
// fill its inputs and compute it.
#pragma once

#include <cstdint>

#include "live/geometry/Rect.h"

struct GeometryAxis {
    double zoom = 1.0;
    int32_t sourceSize = 0;
    int32_t position = 0;
    int32_t sizeLimit = 0;
    int32_t pan = 0;
    int32_t firstScale = 1;
};

struct GeometryRange {
    int32_t destinationOrigin = 0;
    int32_t rangeStart = 0;
    int32_t extent = 0;
    int32_t rangeLength = 0;
    int32_t secondPan = 0;
    int32_t secondScale = 1;
};

class GeometryRecord {
public:
    // Left edge on a multiple of 4 pixels and the width a multiple of 4.
    static constexpr long kDrawingFlags = 0x104;

    // The members start at their reset values.
    GeometryRecord() = default;

    void Reset();
    bool IsRequestInside() const;
    void Compute(long flags);
    void ComputeZoomedSize();

    GeometryAxis axisX;
    GeometryAxis axisY;
    GeometryRange rangeX;
    GeometryRange rangeY;
    Rect destination;
    Rect source;
    Rect previousDestination;
    Rect previousSource;
    int32_t clipped = 0;
    int32_t aligned = 0;
    int32_t destinationChanged = 0;
    int32_t sourceChanged = 0;
    int32_t forceDestinationChange = 1;
    int32_t forceSourceChange = 1;
    // x, width, y, height of the destination before alignment.
    int32_t unaligned[4] = {0, 0, 0, 0};
    double ratioX = 0.0;
    double ratioY = 0.0;

private:
    // One axis of steps 1-7; `pos` and `size` are the destination's and `srcPos`, `srcSize`
    // the source's fields of that axis.
    static void ComputeAxis(const GeometryAxis& axis, const GeometryRange& range, int32_t* pos,
                            int32_t* size, int32_t* srcPos, int32_t* srcSize, int32_t* clipped,
                            double* factor);
    void Finish();
};

long GetGeometryFlags();
