// Where the shown image sits in the window and on the screen, the zoom mapping, the layout of
// the own window after a change of image size or zoom, its scroll bars and its clip list.
#include <algorithm>
#include <cstring>

#include "command/CriticalSection.h"
#include "display/window/DisplayWindow.h"
#include "display/window/geometry/StepGrid.h"
#include "vga/ddraw/DDrawClipper.h"

namespace {

// The visible region cut to one screen rectangle.
class ScreenRectOp final : public ClipRegionOps {
public:
    explicit ScreenRectOp(const RECT& rect) : rect_(rect) {}
    void Apply(HRGN region) const override {
        HRGN rect = CreateRectRgnIndirect(&rect_);
        if (rect != nullptr) {
            CombineRgn(region, region, rect, RGN_AND);
            DeleteObject(rect);
        }
    }

private:
    RECT rect_;
};

RECT DesktopRect() {
    RECT rect = {0, 0, 0, 0};
    HDC desktop = GetWindowDC(nullptr);
    if (desktop != nullptr) {
        rect.right = GetDeviceCaps(desktop, HORZRES);
        rect.bottom = GetDeviceCaps(desktop, VERTRES);
        ReleaseDC(nullptr, desktop);
    }
    return rect;
}

}  // namespace

void DisplayWindow::SetZoomMapping(HDC dc, POINT* points, int count, long flags) const {
    if ((flags & 2) == 0) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowOrgEx(dc, scrollX_ + panX_, scrollY_ + panY_, nullptr);
        SetWindowExtEx(dc, zoomDenX_, zoomDenY_, nullptr);
        SetViewportOrgEx(dc, centringX_, centringY_, nullptr);
        SetViewportExtEx(dc, zoomNumX_, zoomNumY_, nullptr);
    }
    if (count > 0 && points != nullptr) {
        if ((flags & 1) != 0) {
            DPtoLP(dc, points, count);
        } else {
            LPtoDP(dc, points, count);
        }
    }
}

void DisplayWindow::ComputeImageRect(long withClipList) {
    if (window_ == nullptr) {
        return;
    }
    RECT client;
    if (!GetClientRect(window_, &client)) {
        return;
    }
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    ClientToScreen(window_, &corners[0]);
    ClientToScreen(window_, &corners[1]);
    const long width = client.right - client.left;
    const long height = client.bottom - client.top;
    if (userWindow_ == nullptr) {
        const long dx = width - imageWidth_ * zoomNumX_ / zoomDenX_;
        const long dy = height - imageHeight_ * zoomNumY_ / zoomDenY_;
        centringX_ = dx >= 1 ? dx / 2 : 0;
        centringY_ = dy >= 1 ? dy / 2 : 0;
    }
    imageScreenRect_[0] = corners[0].x + centringX_;
    imageScreenRect_[1] = corners[0].y + centringY_;
    imageScreenRect_[2] = width - 2 * centringX_;
    imageScreenRect_[3] = height - 2 * centringY_;
    clientScreenX_ = corners[0].x;
    clientScreenY_ = corners[0].y;
    if (withClipList != 0) {
        ComputeVisibleClipList();
    }
}

void DisplayWindow::ComputeVisibleClipList() {
    RECT image = {imageScreenRect_[0], imageScreenRect_[1],
                  imageScreenRect_[0] + imageScreenRect_[2],
                  imageScreenRect_[1] + imageScreenRect_[3]};
    if (clipper_ != nullptr && clipBufB_ != nullptr) {
        ScopedLock lock(clipListLock_);
        DWORD size = clipBufBSize_;
        std::memset(clipBufB_, 0, size);
        clipBufB_->rdh.dwSize = sizeof(RGNDATAHEADER);
        ScreenRectOp op(image);
        if (clipper_->GetClipList(&op, clipBufB_, &size, ctl3169_ == -9997)) {
            const RECT& bound = clipBufB_->rdh.rcBound;
            clipBoxRect_[0] = bound.left;
            clipBoxRect_[1] = bound.top;
            clipBoxRect_[2] = bound.right - bound.left;
            clipBoxRect_[3] = bound.bottom - bound.top;
            clipMode_ = clipBufB_->rdh.nCount == 1 ? 1 : 0;
            return;
        }
    }
    UpdateFrameGeometry(containerWindow_, topLevelWindow_, frameWindow_);
    // The own window: the image mapped into the client area and moved onto the screen.
    RECT r = {clientScreenX_, clientScreenY_, clientScreenX_, clientScreenY_};
    if (window_ != nullptr) {
        HDC dc = GetDC(window_);
        if (dc != nullptr) {
            const int saved = SaveDC(dc);
            POINT corners[2] = {{0, 0}, {imageWidth_, imageHeight_}};
            SetZoomMapping(dc, corners, 2, 0);
            RestoreDC(dc, saved);
            ReleaseDC(window_, dc);
            r = RECT{clientScreenX_ + corners[0].x, clientScreenY_ + corners[0].y,
                     clientScreenX_ + corners[1].x, clientScreenY_ + corners[1].y};
        }
    }
    IntersectRect(&r, &r, &image);
    const RECT screen = {0, 0, screenWidth_, screenHeight_};
    IntersectRect(&r, &r, &screen);
    clipBoxRect_[0] = r.left;
    clipBoxRect_[1] = r.top;
    clipBoxRect_[2] = r.right - r.left;
    clipBoxRect_[3] = r.bottom - r.top;
    if (clipBufB_ != nullptr) {
        ScopedLock lock(clipListLock_);
        clipBufB_->rdh.dwSize = sizeof(RGNDATAHEADER);
        clipBufB_->rdh.iType = RDH_RECTANGLES;
        clipBufB_->rdh.nCount = 1;
        clipBufB_->rdh.nRgnSize = sizeof(RECT);
        clipBufB_->rdh.rcBound = r;
        std::memcpy(clipBufB_->Buffer, &r, sizeof(r));
    }
    clipMode_ = 1;
}

void DisplayWindow::UpdateClipList() {
    ComputeImageRect(1);
    ScopedLock lock(clipListLock_);
    std::swap(clipBufA_, clipBufB_);
    std::swap(clipBufASize_, clipBufBSize_);
}

void DisplayWindow::UpdateWindowGeometry(long flags) {
    RECT client = savedClientRect_;
    RECT window = savedWindowRect_;
    if ((flags & 4) != 0 && window_ != nullptr) {
        GetClientRect(window_, &client);
        GetWindowRect(window_, &window);
        if (hScrollShown_ == 1) {
            client.bottom += hScrollHeight_;
        }
        if (vScrollShown_ == 1) {
            client.right += vScrollWidth_;
        }
    }
    windowX_ = window.left;
    windowY_ = window.top;
    if (window_ != nullptr) {
        POINT origin = {0, 0};
        ClientToScreen(window_, &origin);
        clientScreenX_ = origin.x;
        clientScreenY_ = origin.y;
    }
    windowWidth_ = window.right - window.left;
    windowHeight_ = window.bottom - window.top;
    nonClientWidth_ = windowWidth_ - client.right;
    nonClientHeight_ = windowHeight_ - client.bottom;
    clientWidth_ = client.right;
    clientHeight_ = client.bottom;
    viewWidth_ = clientWidth_ - vScrollShown_ * vScrollWidth_;
    viewHeight_ = clientHeight_ - hScrollShown_ * hScrollHeight_;
    UpdateFrameGeometry(containerWindow_, topLevelWindow_, frameWindow_);
}

void DisplayWindow::UpdateFrameGeometry(HWND container, HWND top, HWND frame) {
    const RECT desktop = DesktopRect();
    if (container == nullptr && top == nullptr && frame == nullptr) {
        boundsWindow_ = GetDesktopWindow();
        frameWindowCopy_ = boundsWindow_;
        workArea_ = desktop;
        boundsWindowRect_ = desktop;
        frameClientRect_ = desktop;
        frameWindowRect_ = desktop;
        return;
    }
    const bool separate = container != nullptr &&
                          (container != top || (frame != nullptr && frame != top));
    if (container != nullptr && top != nullptr) {
        // The container's client area, with the room of its own scroll bars, on the screen.
        RECT k = {0, 0, 0, 0};
        GetClientRect(container, &k);
        const LONG style = GetWindowLongA(container, GWL_STYLE);
        if ((style & WS_HSCROLL) != 0) {
            k.bottom += hScrollHeight_ + 1;
        }
        if ((style & WS_VSCROLL) != 0) {
            k.right += vScrollWidth_ + 1;
        }
        MapWindowPoints(container, nullptr, reinterpret_cast<POINT*>(&k), 2);
        boundsWindow_ = top;
        GetWindowRect(top, &boundsWindowRect_);
        workArea_ = separate ? k : desktop;
    } else if (top != nullptr) {
        boundsWindow_ = top;
        GetWindowRect(top, &boundsWindowRect_);
        workArea_ = desktop;
    } else {
        workArea_ = desktop;
    }
    if (frame != nullptr) {
        RECT client = {0, 0, 0, 0};
        GetClientRect(frame, &client);
        MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&client), 2);
        frameClientRect_ = client;
        frameWindowCopy_ = frame;
        GetWindowRect(frame, &frameWindowRect_);
    }
}

void DisplayWindow::UpdateWindowOrigin() {
    if (window_ == nullptr) {
        return;
    }
    RECT now;
    if (GetWindowRect(window_, &now)) {
        const long width = savedWindowRect_.right - savedWindowRect_.left;
        const long height = savedWindowRect_.bottom - savedWindowRect_.top;
        savedWindowRect_ = RECT{now.left, now.top, now.left + width, now.top + height};
    }
    UpdateWindowGeometry(4);
}

void DisplayWindow::ConstrainWindowRect(const RECT* proposed, long mode, POINT* offset,
                                        RECT* margins) {
    // A display in a frame of its own (an MDI child) is placed by that frame.
    const bool framed = frameWindow_ != nullptr && frameWindow_ != window_;
    const RECT current = framed ? frameWindowRect_
                                : RECT{windowX_, windowY_, windowX_ + windowWidth_,
                                       windowY_ + windowHeight_};
    RECT r;
    if ((mode & 0xFFFF) == 1) {
        POINT corner = {roiX_ - scrollX_ - panX_, roiY_ - scrollY_ - panY_};
        if (window_ != nullptr) {
            ClientToScreen(window_, &corner);
        }
        r = RECT{corner.x, corner.y, corner.x + roiWidth_, corner.y + roiHeight_};
        if (proposed != nullptr) {
            OffsetRect(&r, proposed->left - current.left, proposed->top - current.top);
        }
    } else {
        r = proposed != nullptr ? *proposed : current;
    }
    const long width = r.right - r.left;
    const long height = r.bottom - r.top;
    const long left = std::max(std::min(r.left, workArea_.right - width), workArea_.left);
    const long top = std::max(std::min(r.top, workArea_.bottom - height), workArea_.top);
    POINT shift = {left - r.left, top - r.top};
    long hb = 0;
    long vb = 0;
    if (topLevelWindow_ != nullptr && topLevelWindow_ != window_) {
        // The container's scroll bars, as the moved window would need them, take their room.
        RECT q = proposed != nullptr ? *proposed : current;
        OffsetRect(&q, shift.x, shift.y);
        TestChildWindowOverlap(containerWindow_, frameWindow_, &q, &hb, &vb);
        ReportMdiClientScrollBars(containerWindow_);
        if (hb != 0) {
            const long e = top + height + hScrollHeight_ + 1 - workArea_.bottom;
            if (e > 0) {
                shift.y += top - workArea_.top < e ? workArea_.top - top : -e;
            }
        }
        if (vb != 0) {
            const long e = left + width + vScrollWidth_ + 1 - workArea_.right;
            if (e > 0) {
                shift.x += left - workArea_.left < e ? workArea_.left - left : -e;
            }
        }
    }
    if (offset != nullptr) {
        *offset = shift;
    }
    if (margins != nullptr) {
        OffsetRect(&r, shift.x, shift.y);
        *margins = RECT{r.left - workArea_.left, r.top - workArea_.top,
                        workArea_.right - (vScrollWidth_ + 1) * vb - r.right,
                        workArea_.bottom - (hScrollHeight_ + 1) * hb - r.bottom};
    }
}

void DisplayWindow::LayoutWindow(long flags, long events, long frame) {
    if ((events & 0xFFFF) == 0) {
        posChangeEvents_ = -9999;
    }
    if (window_ == nullptr || layoutBusy_ == 1) {
        posChangeEvents_ = -9997;
        return;
    }
    layoutBusy_ = 1;
    UpdateWindowGeometry(flags);
    const long zw = imageWidth_ * zoomNumX_ / zoomDenX_;
    const long zh = imageHeight_ * zoomNumY_ / zoomDenY_;
    const bool own = userWindow_ == nullptr;
    if (!own && (frame & 0xFFFF) == 0) {
        goto save;
    }
    if (ctl3056_ == -9997) {
        const long dx = std::max(viewWidth_, roiWidth_) - viewWidth_;
        const long dy = std::max(viewHeight_, roiHeight_) - viewHeight_;
        windowWidth_ += dx;
        clientWidth_ += dx;
        viewWidth_ += dx;
        windowHeight_ += dy;
        clientHeight_ += dy;
        viewHeight_ += dy;
    }
    if (own && ((flags & 3) != 0 || IsZoomed(window_))) {
        if (freeWindowSize_ == -9997) {
            windowWidth_ = screenWidth_;
            windowHeight_ = screenHeight_;
        } else {
            windowWidth_ = vScrollWidth_ + nonClientWidth_ + zw;
            windowHeight_ = hScrollHeight_ + nonClientHeight_ + zh;
        }
        windowWidth_ = std::max(minTrackWidth_, std::min(windowWidth_, screenWidth_));
        windowHeight_ = std::max(minTrackHeight_, std::min(windowHeight_, screenHeight_));
        if (ctl3056_ == -9997) {
            windowWidth_ = std::max(windowWidth_, roiWidth_ + vScrollWidth_ + nonClientWidth_);
            windowHeight_ = std::max(windowHeight_, roiHeight_ + hScrollHeight_ + nonClientHeight_);
        }
        clientWidth_ = viewWidth_ = windowWidth_ - nonClientWidth_;
        clientHeight_ = viewHeight_ = windowHeight_ - nonClientHeight_;
    } else {
        if (IsIconic(window_) && own) {
            ShowScrollBar(window_, SB_BOTH, FALSE);
            hScrollShown_ = 0;
            vScrollShown_ = 0;
        }
        viewWidth_ = clientWidth_;
        viewHeight_ = clientHeight_;
        centringX_ = 0;
        centringY_ = 0;
    }
    if (!IsIconic(window_)) {
        const long allowed = ctl3054_ == -9997 ? 1 : 0;
        if (own) {
            const long w = windowWidth_ - nonClientWidth_;
            const long h = windowHeight_ - nonClientHeight_;
            const bool cut = freeWindowSize_ != -9997;
            if (w >= zw && h >= zh) {
                hScrollShown_ = vScrollShown_ = scrollX_ = scrollY_ = 0;
                if (cut) {
                    clientWidth_ = std::min(clientWidth_, zw);
                    clientHeight_ = std::min(clientHeight_, zh);
                }
            } else if (w < zw && h - hScrollHeight_ >= zh) {
                hScrollShown_ = allowed;
                vScrollShown_ = 0;
                scrollY_ = 0;
                if (cut) {
                    clientHeight_ = std::min(clientHeight_, hScrollShown_ * hScrollHeight_ + zh);
                }
            } else if (h < zh && w - vScrollWidth_ >= zw) {
                vScrollShown_ = allowed;
                hScrollShown_ = 0;
                scrollX_ = 0;
                if (cut) {
                    clientWidth_ = std::min(clientWidth_, vScrollShown_ * vScrollWidth_ + zw);
                }
            } else {
                hScrollShown_ = vScrollShown_ = allowed;
                if (cut) {
                    clientWidth_ = std::min(clientWidth_, zw + vScrollShown_ * vScrollWidth_);
                    clientHeight_ = std::min(clientHeight_, zh + hScrollShown_ * hScrollHeight_);
                }
            }
        }
        clientWidth_ = std::max(clientWidth_, minTrackWidth_ - nonClientWidth_);
        clientHeight_ = std::max(clientHeight_, minTrackHeight_ - nonClientHeight_);
        windowWidth_ = clientWidth_ + nonClientWidth_;
        windowHeight_ = clientHeight_ + nonClientHeight_;
        viewWidth_ = clientWidth_ - vScrollShown_ * vScrollWidth_;
        viewHeight_ = clientHeight_ - hScrollShown_ * hScrollHeight_;
        if (zoomDenX_ == 1) {
            const long d = WholeZoomedPixelChange(viewWidth_, zoomNumX_);
            viewWidth_ += d;
            clientWidth_ += d;
            windowWidth_ += d;
        }
        if (zoomDenY_ == 1) {
            const long d = WholeZoomedPixelChange(viewHeight_, zoomNumY_);
            viewHeight_ += d;
            clientHeight_ += d;
            windowHeight_ += d;
        }
        if (own) {
            const long w = windowWidth_ - nonClientWidth_;
            const long h = windowHeight_ - nonClientHeight_;
            if (w >= zw && h >= zh) {
                ShowScrollBar(window_, SB_BOTH, FALSE);
                hScrollShown_ = vScrollShown_ = scrollX_ = scrollY_ = 0;
            } else if (w < zw && h >= zh) {
                ShowScrollBar(window_, SB_HORZ, allowed);
                ShowScrollBar(window_, SB_VERT, FALSE);
                vScrollShown_ = 0;
                scrollY_ = 0;
                hScrollShown_ = allowed;
            } else if (h < zh && w >= zw) {
                ShowScrollBar(window_, SB_HORZ, FALSE);
                ShowScrollBar(window_, SB_VERT, allowed);
                hScrollShown_ = 0;
                scrollX_ = 0;
                vScrollShown_ = allowed;
            } else {
                ShowScrollBar(window_, SB_BOTH, allowed);
                hScrollShown_ = vScrollShown_ = allowed;
            }
            if (hScrollShown_ != 0) {
                scrollMaxX_ = imageWidth_ - viewWidth_ * zoomDenX_ / zoomNumX_;
                scrollX_ = std::max(0L, std::min(scrollX_, scrollMaxX_));
                SetScrollRange(window_, SB_HORZ, 0, scrollMaxX_, FALSE);
                SetScrollPos(window_, SB_HORZ, scrollX_, TRUE);
            }
            if (vScrollShown_ != 0) {
                scrollMaxY_ = imageHeight_ - viewHeight_ * zoomDenY_ / zoomNumY_;
                scrollY_ = std::max(0L, std::min(scrollY_, scrollMaxY_));
                SetScrollRange(window_, SB_VERT, 0, scrollMaxY_, FALSE);
                SetScrollPos(window_, SB_VERT, scrollY_, TRUE);
            }
        }
        POINT offset = {0, 0};
        if (ctl3056_ == -9997) {
            KeepRoiVisible();
            ConstrainWindowRect(nullptr, 1, &offset, nullptr);
            windowX_ += offset.x;
            windowY_ += offset.y;
            clientScreenX_ += offset.x;
            clientScreenY_ += offset.y;
        }
        if ((flags & 1) != 0) {
            ConstrainWindowRect(nullptr, 0, &offset, nullptr);
            windowX_ += offset.x;
            windowY_ += offset.y;
            clientScreenX_ += offset.x;
            clientScreenY_ += offset.y;
        }
        InvalidateRect(window_, nullptr, EraseOnInvalidate());
        MoveWindow(window_, windowX_ - workArea_.left, windowY_ - workArea_.top, windowWidth_,
                   windowHeight_, TRUE);
    }
save:
    if ((flags & 4) != 0) {
        savedWindowRect_ = RECT{windowX_, windowY_, windowX_ + windowWidth_, windowY_ + windowHeight_};
        savedClientRect_ = RECT{0, 0, clientWidth_, clientHeight_};
    }
    ComputeImageRect(1);
    layoutBusy_ = 0;
    posChangeEvents_ = -9997;
}
