// The window's clip list as region data, cut by a list of region operations: from the
// DirectDraw clipper when the window has one, else from the client area less the windows
// that cover it. Inquiries 3156 and 3157 hand it out.
#include <cstring>

#include "display/window/DisplayWindow.h"
#include "vga/ddraw/DDrawClipper.h"

namespace {

// The region operations as the clipper applies them.
class RegionOpList final : public ClipRegionOps {
public:
    explicit RegionOpList(const RegionOp* ops) : ops_(ops) {}
    void Apply(HRGN region) const override { ApplyRegionOps(region, ops_); }

private:
    const RegionOp* ops_;
};

void SubtractWindow(HRGN region, HWND window) {
    if ((GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) == 0) {
        return;
    }
    RECT rect;
    if (!GetWindowRect(window, &rect)) {
        return;
    }
    HRGN cut = CreateRectRgnIndirect(&rect);
    if (cut != nullptr) {
        CombineRgn(region, region, cut, RGN_DIFF);
        DeleteObject(cut);
    }
}

// The clip-list lock when the window asks for it (control 3169).
class OptionalLock {
public:
    OptionalLock(CRITICAL_SECTION& lock, bool take) : lock_(take ? &lock : nullptr) {
        if (lock_ != nullptr) {
            EnterCriticalSection(lock_);
        }
    }
    ~OptionalLock() {
        if (lock_ != nullptr) {
            LeaveCriticalSection(lock_);
        }
    }
    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

// Every z-order walk is bounded: a window list that changes under the walk cannot keep it.
constexpr int kWalkLimit = 4096;

void SubtractAbove(HRGN region, HWND window) {
    HWND above = GetWindow(window, GW_HWNDPREV);
    for (int i = 0; above != nullptr && i < kWalkLimit; ++i) {
        SubtractWindow(region, above);
        above = GetWindow(above, GW_HWNDPREV);
    }
}

}  // namespace

void ApplyRegionOps(HRGN region, const RegionOp* ops) {
    if (region == nullptr || ops == nullptr) {
        return;
    }
    for (const RegionOp* op = ops; op->mode != 0; ++op) {
        if (op->kind == 2) {
            CombineRgn(region, region, reinterpret_cast<HRGN>(static_cast<uintptr_t>(op->left)),
                       static_cast<int>(op->mode));
            continue;
        }
        HRGN operand = CreateRectRgn(op->left, op->top, op->right, op->bottom);
        if (operand != nullptr) {
            CombineRgn(region, region, operand, static_cast<int>(op->mode));
            DeleteObject(operand);
        }
    }
}

void SubtractOverlappingWindows(HRGN region, HWND window) {
    if (region == nullptr || window == nullptr) {
        return;
    }
    HWND root = window;
    for (int i = 0; i < kWalkLimit; ++i) {
        HWND parent = GetParent(root);
        if (parent == nullptr) {
            break;
        }
        root = parent;
    }
    if (root != window) {
        SubtractAbove(region, root);
    }
    SubtractAbove(region, window);
    HWND child = GetWindow(window, GW_CHILD);
    for (int i = 0; child != nullptr && i < kWalkLimit; ++i) {
        SubtractWindow(region, child);
        child = GetWindow(child, GW_HWNDNEXT);
    }
}

long DisplayWindow::BuildClipRegion(RegionOp* ops, RGNDATA** buffer, DWORD* size) {
    RegionOp* last = nullptr;
    for (RegionOp* op = ops; op != nullptr && op->mode != 0; ++op) {
        if (op->kind == 1) {
            last = op;
        }
    }
    if (last != nullptr) {
        RECT r = {clientScreenX_, clientScreenY_, clientScreenX_, clientScreenY_};
        if (window_ != nullptr) {
            if (HDC dc = GetDC(window_)) {
                const int saved = SaveDC(dc);
                POINT corners[2] = {{0, 0}, {imageWidth_, imageHeight_}};
                SetZoomMapping(dc, corners, 2, 0);
                RestoreDC(dc, saved);
                ReleaseDC(window_, dc);
                r = RECT{r.left + corners[0].x, r.top + corners[0].y, r.right + corners[1].x,
                         r.bottom + corners[1].y};
            }
        }
        last->left = r.left;
        last->top = r.top;
        last->right = r.right;
        last->bottom = r.bottom;
    }
    if (clipper_ != nullptr) {
        if (*buffer == nullptr) {
            return 0;
        }
        std::memset(*buffer, 0, *size);
        (*buffer)->rdh.dwSize = sizeof(RGNDATAHEADER);
        RegionOpList list(ops);
        DWORD capacity = *size;
        if (!clipper_->GetClipList(&list, *buffer, &capacity, ctl3169_ == -9997)) {
            return 0;
        }
        *size = capacity;
    } else {
        if (ops == nullptr || window_ == nullptr) {
            return 0;
        }
        RECT client;
        GetClientRect(window_, &client);
        POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
        ClientToScreen(window_, &corners[0]);
        ClientToScreen(window_, &corners[1]);
        HRGN region = CreateRectRgn(corners[0].x < 0 ? 0 : corners[0].x,
                                    corners[0].y < 0 ? 0 : corners[0].y,
                                    corners[1].x > screenHorzRes_ ? screenHorzRes_ : corners[1].x,
                                    corners[1].y > screenVertRes_ ? screenVertRes_ : corners[1].y);
        if (region == nullptr) {
            return 0;
        }
        SubtractOverlappingWindows(region, window_);
        ApplyRegionOps(region, ops);
        // A region that needs more room than the buffer has is not written at all.
        const DWORD needed = GetRegionData(region, 0, nullptr);
        const bool fits = *buffer != nullptr && needed != 0 && needed <= *size &&
                          GetRegionData(region, needed, *buffer) != 0;
        DeleteObject(region);
        if (!fits) {
            return 0;
        }
        *size = needed;
    }
    if (*buffer != nullptr) {
        const RECT& bound = (*buffer)->rdh.rcBound;
        clipBoxRect_[0] = bound.left;
        clipBoxRect_[1] = bound.top;
        clipBoxRect_[2] = bound.right - bound.left;
        clipBoxRect_[3] = bound.bottom - bound.top;
    }
    return 1;
}

long DisplayWindow::InquireClipRegion(long type, void* result) {
    OptionalLock lock(clipListLock_, ctl3169_ == -9997);
    if (clipBufC_.data == nullptr) {
        clipBufC_.data = static_cast<RGNDATA*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, kClipBufferBytes));
        if (clipBufC_.data == nullptr) {
            return 0;
        }
    }
    DWORD size = kClipBufferBytes;
    RegionOp ops[2] = {{0, 0, 0, 0, 1, RGN_AND}, {0, 0, 0, 0, 0, 0}};
    clipBufC_.size = BuildClipRegion(ops, &clipBufC_.data, &size) == 1 ? size : 0;
    const int32_t word = type == 3156 ? static_cast<int32_t>(clipBufC_.size)
                                      : static_cast<int32_t>(reinterpret_cast<uintptr_t>(clipBufC_.data));
    if (result != nullptr) {
        std::memcpy(result, &word, sizeof(word));
    }
    return 1;
}
