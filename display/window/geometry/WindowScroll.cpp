// Scroll positions, pan offsets and the region of interest that a display window keeps in view.
// Scroll positions and pans are in image pixels; the view shows the image from their sum on.
#include <algorithm>

#include "display/window/DisplayWindow.h"

namespace {

// Pans and regions farther out than this are refused: GDI coordinates do not reach them, and
// the sums of scroll, pan and region stay inside 32 bits.
constexpr long kFarthest = 0x1000000;

}  // namespace

long DisplayWindow::Scroll(long x, long y, long code) {
    if (ctl3056_ == -9997 && code == 1) {
        const long bx = roiX_ + roiWidth_ - viewWidth_ - panX_;
        const long maxX = std::min(roiX_ - panX_, roiX_ - panX_ + imageScreenRect_[0]);
        const long minX = std::max(bx, bx + imageScreenRect_[0] + imageScreenRect_[2] - workArea_.right);
        const long by = roiY_ + roiHeight_ - viewHeight_ - panY_;
        const long maxY = std::min(roiY_ - panY_, roiY_ - panY_ + imageScreenRect_[1]);
        const long minY = std::max(by, by + imageScreenRect_[1] + imageScreenRect_[3] - workArea_.bottom);
        x = std::max(std::min(x, maxX), minX);
        y = std::max(std::min(y, maxY), minY);
    }
    x = std::max(0L, std::min(x, scrollMaxX_));
    y = std::max(0L, std::min(y, scrollMaxY_));
    if (x == scrollX_ && y == scrollY_) {
        return 1;
    }
    RaiseHookEvent(0x20000002, 14, imageScreenRect_[0], imageScreenRect_[1], imageScreenRect_[2],
                   imageScreenRect_[3], 0, 0);
    if (window_ != nullptr && x != scrollX_) {
        SetScrollPos(window_, SB_HORZ, x, TRUE);
    }
    if (window_ != nullptr && y != scrollY_) {
        SetScrollPos(window_, SB_VERT, y, TRUE);
    }
    scrollX_ = x;
    scrollY_ = y;
    SetDisplayInfo(100, static_cast<uint32_t>(x));
    SetDisplayInfo(104, static_cast<uint32_t>(y));
    if (window_ != nullptr) {
        InvalidateRect(window_, nullptr, EraseOnInvalidate());
    }
    ComputeVisibleClipList();
    RaiseHookEvent(0x10000002, 14, imageScreenRect_[0], imageScreenRect_[1], imageScreenRect_[2],
                   imageScreenRect_[3], 0, 0);
    return 1;
}

long DisplayWindow::Pan(long x, long y) {
    if (x > kFarthest || x < -kFarthest || y > kFarthest || y < -kFarthest) {
        return 0;
    }
    if (window_ != nullptr && ctl3056_ == -9997) {
        const long ax = roiX_ + roiWidth_ - viewWidth_ - scrollX_;
        const long maxX = std::min(roiX_ - scrollX_, roiX_ - scrollX_ + imageScreenRect_[0]);
        const long minX = std::max(ax, ax + imageScreenRect_[0] + imageScreenRect_[2] - workArea_.right);
        const long ay = roiY_ + roiHeight_ - viewHeight_ - scrollY_;
        const long maxY = std::min(roiY_ - scrollY_, roiY_ - scrollY_ + imageScreenRect_[1]);
        const long minY = std::max(ay, ay + imageScreenRect_[1] + imageScreenRect_[3] - workArea_.bottom);
        const long cx = std::max(std::min(x, maxX), minX);
        const long cy = std::max(std::min(y, maxY), minY);
        if (cx != x || cy != y) {
            return 0;
        }
    }
    panX_ = x;
    panY_ = y;
    SetDisplayInfo(100, static_cast<uint32_t>(x));
    SetDisplayInfo(104, static_cast<uint32_t>(y));
    if (window_ != nullptr && ctl3073_ == -9997) {
        InvalidateRect(window_, nullptr, EraseOnInvalidate());
        ApplyUpdateRule();
    }
    if (window_ != nullptr) {
        ComputeImageRect(1);
    }
    RaiseHookEvent(1, 4, 0, 0, imageWidth_, imageHeight_, 0, 0);
    return 1;
}

long DisplayWindow::SetRoi(long x, long y, long width, long height) {
    if (x < 0 || y < 0 || width < 1 || height < 1 || x > kFarthest || y > kFarthest ||
        width > kFarthest || height > kFarthest) {
        return 0;
    }
    roiX_ = x;
    roiY_ = y;
    roiWidth_ = width;
    roiHeight_ = height;
    if (ctl3056_ == -9997) {
        LayoutWindow(4, 1, 0);
    }
    return 1;
}

namespace {

// One axis of KeepRoiVisible: the pan moves first when there is one, then the scroll.
struct RoiAxis {
    long& scroll;
    long& pan;
    long& autoPan;
    long view;
    long roi;
    long roiSize;
    bool panned = false;
    bool scrolled = false;
    long newScroll = 0;

    void Run() {
        long left = scroll + pan;
        long right = left + view;
        const long roiRight = roi + roiSize;
        if (pan != 0) {
            long d = 0;
            if (roi < left) {
                d = roi - left;
            } else if (roiRight > right) {
                d = roiRight - right;
            }
            if (d != 0) {
                autoPan += d;
                pan += d;
                left += d;
                right += d;
                panned = true;
            }
        }
        newScroll = scroll;
        if (roi < left) {
            newScroll = scroll - (left - roi);
            scrolled = true;
        } else if (roiRight > right) {
            newScroll = scroll + (roiRight - right);
            scrolled = true;
        }
    }
};

}  // namespace

void DisplayWindow::KeepRoiVisible() {
    RoiAxis x{scrollX_, panX_, autoPanX_, viewWidth_, roiX_, roiWidth_};
    RoiAxis y{scrollY_, panY_, autoPanY_, viewHeight_, roiY_, roiHeight_};
    x.Run();
    y.Run();
    if (x.panned || y.panned) {
        SetDisplayInfo(100, static_cast<uint32_t>(panX_));
        SetDisplayInfo(104, static_cast<uint32_t>(panY_));
    }
    if (x.scrolled || y.scrolled) {
        Scroll(x.newScroll, y.newScroll, 0);
    } else if ((x.panned || y.panned) && window_ != nullptr) {
        InvalidateRect(window_, nullptr, EraseOnInvalidate());
        ApplyUpdateRule();
    }
}
