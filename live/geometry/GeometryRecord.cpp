/*
 * Works out where a zoomed source image lands on the display and which part of the source fills
 * it. Compute places and clips each axis on its own, may then trim the destination to alignment
 * steps, and shrinks the source to match. Both it and the size-only path end in Finish, which
 * derives the final ratios and compares the rectangles with those of the previous run, so the
 * record has to live on between calls for the change flags to mean anything.
 */
#include "live/geometry/GeometryRecord.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Code 3 gives 3.0, -2 gives 0.5 and 0 gives 1.0, so the result is never zero and can be divided
// by.
double FirstFactor(int32_t code) {
    return code > 0 ? code : code < 0 ? 1.0 / std::abs(code) : 1.0;
}

// The window side never reports a second code of 0, which would divide by zero.
double SecondFactor(int32_t code) {
    return code > 0 ? code : code < 0 ? 1.0 / std::abs(code) : 1.0;
}

}  // namespace

long GetGeometryFlags() { return GeometryRecord::kDrawingFlags; }

// The remembered rectangles and force flags go back to their defaults too, so the next Finish
// compares against a fresh record.
void GeometryRecord::Reset() { *this = GeometryRecord(); }

// Tests only the top left corner and a size of at least 1. Compute asks this before aligning,
// because clipping can leave an empty or negative size.
bool GeometryRecord::IsRequestInside() const {
    const auto within = [](int32_t value, const GeometryRange& range) {
        return value >= range.rangeStart && value <= range.rangeStart + range.rangeLength;
    };
    return within(destination.x, rangeX) && within(destination.y, rangeY) &&
           destination.width >= 1 && destination.height >= 1;
}

// axis.zoom must not be 0, as it is divided by. Example with factor 2, zoom 1, position 10, source
// size and limit 100, no pans and origin 0: pos is 20 and size 200. A range of 50 to 149 inside
// the window cuts 30 on the left (source 15) and 70 on the right (source 35), leaving size 100
// from 50 source pixels. clippedFlag is only ever set here, so both axes can share it.
void GeometryRecord::ComputeAxis(const GeometryAxis& axis, const GeometryRange& range,
                                 int32_t* pos, int32_t* size, int32_t* srcPos, int32_t* srcSize,
                                 int32_t* clippedFlag, double* factor) {
    const double f = FirstFactor(axis.firstScale) * SecondFactor(range.secondScale);
    *factor = f;
    *pos = range.destinationOrigin + RoundHalfAway((axis.position - range.secondPan - axis.pan) * f);
    *srcPos = 0;
    // The limit applies after the axis zoom but before the display factor: size 1000 at zoom 0.5
    // with limit 400 gives 400, read from 800 source pixels.
    const int32_t w0 = std::min(axis.sizeLimit, RoundHalfAway(axis.sourceSize * axis.zoom));
    *size = RoundHalfAway(w0 * f);
    *srcSize = std::min(axis.sourceSize, RoundHalfAway(axis.sizeLimit * (1.0 / axis.zoom)));
    // lo and hi are the first and last visible pixels, both inclusive, hence the -1 terms.
    const int32_t lo = std::max(range.destinationOrigin, range.rangeStart);
    const int32_t hi = std::min(range.rangeStart + range.rangeLength - 1,
                                range.destinationOrigin + range.extent - 1);
    if (*pos < lo) {
        const int32_t d = lo - *pos;
        *srcPos = RoundHalfAway(d * (1.0 / axis.zoom) / f);
        *srcSize -= *srcPos;
        *size -= d;
        *pos = lo;
        *clippedFlag = 1;
    }
    // Runs after the left cut because it needs the trimmed pos and size. The cast truncates, so a
    // source pixel that is still partly visible is kept. An image starting beyond hi ends with a
    // size of 0 or less.
    if (*pos + *size - 1 > hi) {
        const int32_t e = *pos + *size - 1 - hi;
        *srcSize -= static_cast<int32_t>(e / (f * axis.zoom));
        *size = hi - *pos + 1;
        *clippedFlag = 1;
    }
}

void GeometryRecord::Compute(long flags) {
    if ((flags & 0x8000) != 0) {
        ComputeZoomedSize();
        return;
    }
    clipped = 0;
    aligned = 0;
    double factorX = 1.0;
    double factorY = 1.0;
    ComputeAxis(axisX, rangeX, &destination.x, &destination.width, &source.x, &source.width,
                &clipped, &factorX);
    ComputeAxis(axisY, rangeY, &destination.y, &destination.height, &source.y, &source.height,
                &clipped, &factorY);
    // Kept after clipping but before alignment, in the order x, width, y, height.
    unaligned[0] = destination.x;
    unaligned[1] = destination.width;
    unaligned[2] = destination.y;
    unaligned[3] = destination.height;

    // Turns a span into a width step for the current ratio: span 4 at ratio 0.5 gives 8. At ratio
    // 8 the step truncates to 0, and if the low byte is then empty, horizontal alignment is
    // switched off.
    const auto stepFlags = [&](long bit, double span) {
        if ((flags & bit) != 0 && IsRequestInside() && source.width != 0) {
            const long n = static_cast<long>(
                span / (static_cast<double>(destination.width) / source.width));
            flags = (flags & ~bit) | n | 0x100;
            if ((flags & 0xFF) == 0) {
                flags &= ~0x100L;
            }
        }
    };
    stepFlags(0x400, 4.0);
    stepFlags(0x4000, 8.0);

    if ((flags & 0x100) != 0 && IsRequestInside()) {
        const long n = flags & 0xFF;
        int32_t x1 = destination.x;
        int32_t w1 = destination.width;
        // The second modulo keeps the remainder positive for negative positions: -3 gives 1, which
        // moves x to 0. The left edge only moves right, so it stays within the clip.
        const int32_t r = ((destination.x % 4) + 4) % 4;
        if (r != 0) {
            x1 = destination.x + (4 - r);
            w1 = destination.width - (4 - r);
        }
        if (n > 0) {
            w1 -= w1 % n;
        }
        if (x1 != destination.x || w1 != destination.width) {
            // With x 5, width 100 and step 8, x becomes 8 and the width 97, then 96. At factor 2
            // and zoom 1 the source start moves by 1.5, rounded to 2, and its width drops by 2.
            source.x += RoundHalfAway((x1 - destination.x) * (1.0 / factorX) * (1.0 / axisX.zoom));
            source.width -=
                RoundHalfAway((destination.width - w1) * (1.0 / factorX) * (1.0 / axisX.zoom));
            destination.x = x1;
            destination.width = w1;
            clipped = aligned = 1;
        }
    }
    if ((flags & 0x200) != 0 && IsRequestInside()) {
        const long m = (flags >> 12) & 0xFF;
        if (m > 0) {
            // Only bottom rows are dropped, so neither y position changes: height 101 with step 2
            // becomes 100.
            const int32_t h1 = destination.height - destination.height % m;
            if (h1 != destination.height) {
                source.height -= RoundHalfAway((destination.height - h1) * (1.0 / factorY) *
                                               (1.0 / axisY.zoom));
                destination.height = h1;
                clipped = aligned = 1;
            }
        }
    }
    Finish();
}

// Ignores pans, display factors and the visible range, so nothing is clipped or aligned.
void GeometryRecord::ComputeZoomedSize() {
    clipped = 0;
    aligned = 0;
    destination = Rect(axisX.position, axisY.position,
                       std::min(axisX.sizeLimit, RoundHalfAway(axisX.sourceSize * axisX.zoom)),
                       std::min(axisY.sizeLimit, RoundHalfAway(axisY.sourceSize * axisY.zoom)));
    source = Rect(0, 0, std::min(axisX.sourceSize, RoundHalfAway(axisX.sizeLimit / axisX.zoom)),
                  std::min(axisY.sourceSize, RoundHalfAway(axisY.sizeLimit / axisY.zoom)));
    unaligned[0] = destination.x;
    unaligned[1] = destination.width;
    unaligned[2] = destination.y;
    unaligned[3] = destination.height;
    Finish();
}

void GeometryRecord::Finish() {
    // Ratios come from the final rounded sizes, so they can differ slightly from the nominal zoom.
    // A source size of 0 keeps the previous ratio.
    if (source.width != 0) {
        ratioX = static_cast<double>(destination.width) / source.width;
    }
    if (source.height != 0) {
        ratioY = static_cast<double>(destination.height) / source.height;
    }
    destinationChanged = destination.Differs(previousDestination) ? 1 : 0;
    if (destinationChanged) {
        previousDestination = destination;
    }
    sourceChanged = source.Differs(previousSource) ? 1 : 0;
    if (sourceChanged) {
        previousSource = source;
    }
    // Forcing works once: it reports a change even for an equal rectangle, then clears itself.
    if (forceDestinationChange) {
        destinationChanged = 1;
        forceDestinationChange = 0;
    }
    if (forceSourceChange) {
        sourceChanged = 1;
        forceSourceChange = 0;
    }
}
