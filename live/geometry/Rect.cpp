/*
 * Does integer arithmetic on rectangles held as origin and size, where Right() and Bottom() are
 * the first coordinates outside. The intersection and containment functions stay in one coordinate
 * space. The zoom-aware ones carry a source rectangle along with the destination, turning
 * distances into source pixels by the zoom and RoundHalfUp, so both zooms must be nonzero.
 */
#include "live/geometry/Rect.h"

#include <algorithm>

int32_t RoundHalfUp(double value) { return static_cast<int32_t>(value + 0.5); }

int32_t RoundHalfAway(double value) {
    return static_cast<int32_t>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

bool Rect::SetToIntersection(const Rect& a, const Rect& b) {
    const int32_t left = std::max(a.x, b.x);
    const int32_t top = std::max(a.y, b.y);
    const int32_t right = std::min(a.Right(), b.Right());
    const int32_t bottom = std::min(a.Bottom(), b.Bottom());
    // The four edges are known before the first member is written, so a or b may be this rectangle
    // itself.
    x = left;
    y = top;
    width = std::max(right - left, 0);
    height = std::max(bottom - top, 0);
    return width >= 1 && height >= 1;
}

bool Rect::IntersectInPlace(const Rect& b) {
    const Rect a = *this;
    return SetToIntersection(a, b);
}

// Changes this rectangle too: out receives a copy of the already intersected value.
Rect& Rect::Intersection(Rect& out, const Rect& b) {
    IntersectInPlace(b);
    out = *this;
    return out;
}

bool Rect::Equals(const Rect& b) const {
    return x == b.x && y == b.y && width == b.width && height == b.height;
}

bool Rect::IsInside(const Rect& b) const {
    return x >= b.x && y >= b.y && Right() <= b.Right() && Bottom() <= b.Bottom();
}

bool Rect::ClipWithSource(const Rect& clip, Rect& source, double zoomX, double zoomY) {
    if (x < clip.x) {
        const int32_t d = clip.x - x;
        width -= d;
        const int32_t s = RoundHalfUp(d / zoomX);
        source.x += s;
        source.width -= s;
        // With x -10, width 100, clip.x 0 and zoom 2, width becomes 90 and the source loses 5
        // columns on its left. Right() stays where it was, so the right-hand test below is
        // unaffected.
        x = clip.x;
    }
    if (Right() > clip.Right()) {
        const int32_t e = Right() - clip.Right();
        width -= e;
        source.width -= RoundHalfUp(e / zoomX);
    }
    if (y < clip.y) {
        const int32_t d = clip.y - y;
        height -= d;
        const int32_t s = RoundHalfUp(d / zoomY);
        source.y += s;
        source.height -= s;
        y = clip.y;
    }
    if (Bottom() > clip.Bottom()) {
        const int32_t e = Bottom() - clip.Bottom();
        height -= e;
        source.height -= RoundHalfUp(e / zoomY);
    }
    return width >= 1 && height >= 1;
}

bool Rect::ClipWithSourceByBounds(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  Rect& source, double zoomX, double zoomY) {
    return ClipWithSource(Rect(left, top, right - left, bottom - top), source, zoomX, zoomY);
}

void SplitAroundRect(const Rect& outer, const Rect& inner, Rect pieces[4],
                     const Rect& sourceOrigin, Rect sourcePieces[4], double zoomX, double zoomY) {
    // The top piece spans the full width and the bottom one just the width of inner, so the pieces
    // do not overlap. Outer (0, 0, 100, 80) around inner (20, 10, 50, 40) gives 100x10 above,
    // 20x70 left, 30x70 right and 50x30 below.
    pieces[0] = Rect(outer.x, outer.y, outer.width, inner.y - outer.y);
    pieces[1] = Rect(outer.x, inner.y, inner.x - outer.x, outer.Bottom() - inner.y);
    pieces[2] = Rect(inner.Right(), inner.y, outer.Right() - inner.Right(),
                     outer.Bottom() - inner.y);
    pieces[3] = Rect(inner.x, inner.Bottom(), inner.width, outer.Bottom() - inner.Bottom());
    const double inverseX = 1.0 / zoomX;
    const double inverseY = 1.0 / zoomY;
    for (int i = 0; i < 4; ++i) {
        sourcePieces[i] = Rect(RoundHalfUp((pieces[i].x - outer.x) * inverseX) + sourceOrigin.x,
                               RoundHalfUp((pieces[i].y - outer.y) * inverseY) + sourceOrigin.y,
                               RoundHalfUp(pieces[i].width * inverseX),
                               RoundHalfUp(pieces[i].height * inverseY));
    }
}

bool CutRegionToSize(long sizeX, long sizeY, long* x, long* y, long* width, long* height) {
    int64_t left = *x, top = *y, w = *width, h = *height;
    if (left < 0) {
        w += left;
        left = 0;
    }
    if (top < 0) {
        h += top;
        top = 0;
    }
    if (left + w > sizeX) {
        w = sizeX - left;
    }
    if (top + h > sizeY) {
        h = sizeY - top;
    }
    // A region starting past the far edge has a negative size by now. Returning here leaves the
    // caller's four values untouched.
    if (w <= 0 || h <= 0) {
        return false;
    }
    *x = static_cast<long>(left);
    *y = static_cast<long>(top);
    *width = static_cast<long>(w);
    *height = static_cast<long>(h);
    return true;
}
