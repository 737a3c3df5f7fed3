// Not built yet beyond a plain copy of 8-bit regions of equal size.
#include "live/view/ViewConversion.h"

#include "command/CoreApi.h"

long ConvertRegionForDisplay(VgaSystem*, long source, long destination, long sourceX,
                             long sourceY, long destX, long destY, long sourceWidth,
                             long sourceHeight, long destWidth, long destHeight, long, long,
                             long, double, double, long*, long) {
    if (sourceWidth < 1 || sourceHeight < 1 || sourceWidth != destWidth ||
        sourceHeight != destHeight) {
        return 1;
    }
    long from = 0;
    long to = 0;
    CoreBufChild2d(source, sourceX, sourceY, sourceWidth, sourceHeight, &from);
    CoreBufChild2d(destination, destX, destY, destWidth, destHeight, &to);
    if (from != 0 && to != 0) {
        CoreBufCopy(from, to);
    }
    if (from != 0) {
        CoreBufFree(from);
    }
    if (to != 0) {
        CoreBufFree(to);
    }
    return 1;
}

void ComputeAutoScale(VgaSystem*, long, DisplayState*, long x, long y, long width, long height,
                      double*, double*, long* outX, long* outY, long* outWidth,
                      long* outHeight) {
    *outX = x;
    *outY = y;
    *outWidth = width;
    *outHeight = height;
}
