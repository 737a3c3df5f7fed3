// A rectangle of the desktop, a window or a buffer (x, y, width, height), and the splits and
// clips of the drawing side. Empty when the width or height is below 1.
#pragma once

#include <cstdint>

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    Rect() = default;
    Rect(int32_t x0, int32_t y0, int32_t w, int32_t h) : x(x0), y(y0), width(w), height(h) {}

    bool Empty() const { return width < 1 || height < 1; }
    int32_t Right() const { return x + width; }
    int32_t Bottom() const { return y + height; }

    // this := a ∩ b (sizes 0 when they do not meet); true when not empty.
    bool SetToIntersection(const Rect& a, const Rect& b);
    bool IntersectInPlace(const Rect& b);
    bool IntersectWith(const Rect& b) { return IntersectInPlace(b); }
    Rect& Intersection(Rect& out, const Rect& b);
    void Assign(const Rect& b) { *this = b; }
    bool Equals(const Rect& b) const;
    bool Differs(const Rect& b) const { return !Equals(b); }
    bool IsInside(const Rect& b) const;
    // Clips this destination rectangle to `clip` and takes the clipped amount, divided by the
    // zoom and rounded half up, off the matching `source`; true when something is left.
    bool ClipWithSource(const Rect& clip, Rect& source, double zoomX, double zoomY);
    // The same with the clip given by its edges.
    bool ClipWithSourceByBounds(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                Rect& source, double zoomX, double zoomY);
};

// Half up: add 0.5 and drop the fraction toward zero.
int32_t RoundHalfUp(double value);
// Half away from zero.
int32_t RoundHalfAway(double value);

// The four pieces of `outer` around `inner` (above, left, right, below) and the source
// rectangles they show. Pieces may be empty or negative; the caller skips those.
void SplitAroundRect(const Rect& outer, const Rect& inner, Rect pieces[4],
                     const Rect& sourceOrigin, Rect sourcePieces[4], double zoomX, double zoomY);

// Cuts the region (x, y, width, height) to (0, 0, sizeX, sizeY); false when nothing is left. A
// caller's region may be anything: its sums are taken in 64 bits, so that one past the 32-bit
// range never wraps round into the buffer.
bool CutRegionToSize(long sizeX, long sizeY, long* x, long* y, long* width, long* height);
