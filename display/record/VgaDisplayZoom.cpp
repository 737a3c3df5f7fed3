#include <cmath>

#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"

namespace {

long IntegerFactor(double factor) {
    return factor >= 1.0 ? static_cast<long>(std::trunc(factor))
                         : static_cast<long>(std::trunc(-1.0 / factor));
}

}  // namespace

void VgaDisplay::SetZoomFactors(double zoomX, double zoomY, ErrorRecord& rec) {
    const double x = zoomX == -1.0 ? zoomFactorX_ : zoomX < 0.0 ? -1.0 / zoomX : zoomX;
    const double y = zoomY == -1.0 ? zoomFactorY_ : zoomY < 0.0 ? -1.0 / zoomY : zoomY;
    if (x == zoomFactorX_ && y == zoomFactorY_) {
        return;
    }
    if (window_ == nullptr) {
        return;
    }
    // The window refuses what it cannot show (0, NaN, factors beyond its limits) and records
    // the error; the record then keeps its factors.
    if (window_->ZoomFloat(x, y, rec) <= 0) {
        return;
    }
    zoomFactorX_ = x;
    zoomFactorY_ = y;
    zoomX_ = IntegerFactor(x);
    zoomY_ = IntegerFactor(y);
}
