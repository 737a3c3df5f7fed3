// The three zooms of a display window: the user zoom of the zoom commands (integer factors or
// floating ones), and the interactive zoom of the own window's zoom menu and keys. The
// effective ratio that maps image pixels to client pixels is their product.
#include <algorithm>
#include <cmath>

#include "command/ErrorRecord.h"
#include "display/window/DisplayWindow.h"

namespace {

constexpr long kErrZoomFactor = 217;
// Beyond this no limit the controls can set accepts a factor, and the ratios stay far from
// overflowing when they are multiplied with each other and with an image size.
constexpr long kFactorBound = 65536;
constexpr double kFloatBound = 65536.0;

bool ZoomAccepted(long numX, long denX, long numY, long denY, long maxX, long minX, long maxY,
                  long minY) {
    if (denX == 0 || denY == 0 || minX == 0 || minY == 0) {
        return false;
    }
    const double rx = static_cast<double>(numX) / denX;
    const double ry = static_cast<double>(numY) / denY;
    if (!(rx > 0.0) || !(ry > 0.0)) {
        return false;
    }
    const double lowX = 1.0 / (minX < 0 ? -minX : minX);
    const double lowY = 1.0 / (minY < 0 ? -minY : minY);
    return rx <= maxX && rx >= lowX && ry <= maxY && ry >= lowY;
}

// n >= 1: n/1; n <= 0: 1/(-n). A factor beyond any limit becomes 0/1, which no check accepts.
void RatioOf(long factor, long* num, long* den) {
    if (factor > kFactorBound || factor < -kFactorBound) {
        *num = 0;
        *den = 1;
    } else if (factor >= 1) {
        *num = factor;
        *den = 1;
    } else {
        *num = 1;
        *den = -factor;
    }
}

// The user ratio of a floating factor, in thousandths; NaN, infinities and factors beyond any
// limit become 0/1000.
long Thousandths(double factor) {
    if (!(factor > 0.0) || !(factor < kFloatBound)) {
        return 0;
    }
    return static_cast<long>(std::trunc(factor * 1000.0));
}

long IntegerOfFloat(double factor) {
    return factor >= 1.0 ? static_cast<long>(std::trunc(factor))
                         : static_cast<long>(std::trunc(-1.0 / factor));
}

}  // namespace

// The user and effective ratios, kept while a zoom is tried.
struct UserZoomState {
    long fields[8];
    explicit UserZoomState(const DisplayWindow& w)
        : fields{w.userZoomNumX_, w.userZoomDenX_, w.userZoomNumY_, w.userZoomDenY_,
                 w.zoomNumX_,     w.zoomDenX_,     w.zoomNumY_,     w.zoomDenY_} {}
    void Restore(DisplayWindow& w) const {
        w.userZoomNumX_ = fields[0];
        w.userZoomDenX_ = fields[1];
        w.userZoomNumY_ = fields[2];
        w.userZoomDenY_ = fields[3];
        w.zoomNumX_ = fields[4];
        w.zoomDenX_ = fields[5];
        w.zoomNumY_ = fields[6];
        w.zoomDenY_ = fields[7];
    }
};

bool DisplayWindow::TryUserZoom(long numX, long denX, long numY, long denY) {
    const UserZoomState saved(*this);
    userZoomNumX_ = numX;
    userZoomDenX_ = denX;
    userZoomNumY_ = numY;
    userZoomDenY_ = denY;
    zoomNumX_ = windowZoomNumX_ * userZoomNumX_;
    zoomDenX_ = windowZoomDenX_ * userZoomDenX_;
    zoomNumY_ = windowZoomNumY_ * userZoomNumY_;
    zoomDenY_ = windowZoomDenY_ * userZoomDenY_;
    if (!ZoomAccepted(zoomNumX_, zoomDenX_, zoomNumY_, zoomDenY_, zoomMaxX_, zoomMinX_, zoomMaxY_,
                      zoomMinY_)) {
        saved.Restore(*this);
        return false;
    }
    return true;
}

void DisplayWindow::FinishUserZoom() {
    SetDisplayInfo(92, static_cast<uint32_t>(zoomX_));
    SetDisplayInfo(96, static_cast<uint32_t>(zoomY_));
    minTrackWidth_ = std::max(static_cast<long>(GetSystemMetrics(SM_CXMIN)),
                              vScrollWidth_ + nonClientWidth_ + 96);
    if (window_ != nullptr) {
        LayoutWindow(0, 1, 0);
        if (ctl3073_ == -9997) {
            InvalidateRect(window_, nullptr, EraseOnInvalidate());
            ApplyUpdateRule();
        }
    }
    RaiseHookEvent(1, 3, 0, 0, imageWidth_, imageHeight_, 0, 0);
}

long DisplayWindow::Zoom(long factorX, long factorY) {
    long numX, denX, numY, denY;
    RatioOf(factorX, &numX, &denX);
    RatioOf(factorY, &numY, &denY);
    if (!TryUserZoom(numX, denX, numY, denY)) {
        return 0;
    }
    zoomXFloat_ = factorX >= 1 ? factorX : -1.0 / factorX;
    zoomYFloat_ = factorY >= 1 ? factorY : -1.0 / factorY;
    zoomX_ = factorX;
    zoomY_ = factorY;
    FinishUserZoom();
    return 1;
}

long DisplayWindow::ZoomFloat(double factorX, double factorY, ErrorRecord& rec) {
    if (!TryUserZoom(Thousandths(factorX), 1000, Thousandths(factorY), 1000)) {
        rec.SetError(kErrZoomFactor, 2);
        return 0;
    }
    zoomXFloat_ = factorX;
    zoomYFloat_ = factorY;
    zoomX_ = IntegerOfFloat(factorX);
    zoomY_ = IntegerOfFloat(factorY);
    FinishUserZoom();
    return 1;
}

long DisplayWindow::ZoomWindow(long factorX, long factorY) {
    const long saved[8] = {windowZoomNumX_, windowZoomDenX_, windowZoomNumY_, windowZoomDenY_,
                           zoomNumX_, zoomDenX_, zoomNumY_, zoomDenY_};
    RatioOf(factorX, &windowZoomNumX_, &windowZoomDenX_);
    RatioOf(factorY, &windowZoomNumY_, &windowZoomDenY_);
    zoomNumX_ = userZoomNumX_ * windowZoomNumX_;
    zoomDenX_ = userZoomDenX_ * windowZoomDenX_;
    zoomNumY_ = userZoomNumY_ * windowZoomNumY_;
    zoomDenY_ = userZoomDenY_ * windowZoomDenY_;
    if (!ZoomAccepted(zoomNumX_, zoomDenX_, zoomNumY_, zoomDenY_, zoomMaxX_, zoomMinX_, zoomMaxY_,
                      zoomMinY_)) {
        windowZoomNumX_ = saved[0];
        windowZoomDenX_ = saved[1];
        windowZoomNumY_ = saved[2];
        windowZoomDenY_ = saved[3];
        zoomNumX_ = saved[4];
        zoomDenX_ = saved[5];
        zoomNumY_ = saved[6];
        zoomDenY_ = saved[7];
        return 0;
    }
    windowZoomX_ = factorX;
    windowZoomY_ = factorY;
    SetWindowInfo(96, static_cast<uint32_t>(factorX));
    SetWindowInfo(100, static_cast<uint32_t>(factorY));
    RaiseHookEvent(0x20000002, 13, imageScreenRect_[0], imageScreenRect_[1], imageScreenRect_[2],
                   imageScreenRect_[3], 0, 0);
    minTrackWidth_ = std::max(static_cast<long>(GetSystemMetrics(SM_CXMIN)),
                              vScrollWidth_ + nonClientWidth_ + 96);
    if (window_ != nullptr) {
        LayoutWindow(0, 1, 0);
        InvalidateRect(window_, nullptr, EraseOnInvalidate());
    }
    ComputeVisibleClipList();
    RaiseHookEvent(0x10000002, 13, imageScreenRect_[0], imageScreenRect_[1], imageScreenRect_[2],
                   imageScreenRect_[3], 0, 0);
    return 1;
}
