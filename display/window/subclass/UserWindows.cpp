// Showing a buffer in a window of the user's application: adopting the window, and the
// automatic child displays that give every other child of its MDI client the driver's handling.
#include <algorithm>
#include <new>

#include "command/CriticalSection.h"
#include "command/DriverGlobals.h"
#include "command/FunctionCodes.h"
#include "display/window/DisplayList.h"
#include "display/window/DisplayWindow.h"
#include "display/window/hooks/WindowHookTypes.h"
#include "display/window/subclass/ModuleHold.h"
#include "display/window/tracking/SysHook.h"
#include "vga/ddraw/DDrawClipper.h"

namespace {

// The displays a broadcast reaches at once: every display of one top-level window.
constexpr int kBroadcastRoom = 64;

void GiveBack(DisplayWindow** held, int count) {
    for (int i = 0; i < count; ++i) {
        HMODULE hold = nullptr;
        if (LeaveProcedure(held[i], &DisplayWindow::useCountHookParent_, &hold)) {
            delete held[i];
        }
        ReleaseModuleHold(hold);
    }
}

// Runs f on every listed display of the top-level window, each kept alive for the call; no
// list lock is held while f runs.
template <typename F>
void ForEachDisplayOf(HWND topLevel, F f) {
    if (topLevel == nullptr) {
        return;
    }
    DisplayWindow* held[kBroadcastRoom];
    const int count = HoldListedDisplays(
        [topLevel](const DisplayWindow& d) { return d.topLevelWindow_ == topLevel; }, held,
        kBroadcastRoom);
    for (int i = 0; i < count; ++i) {
        f(*held[i]);
    }
    GiveBack(held, count);
}

long FieldOf(DisplayWindow& d, long code) {
    switch (code) {
    case 100: return d.inSysCommand_;
    case 101: return d.layoutBusy_;
    case 102: return static_cast<long>(d.isMinimized_);
    case 103: return d.childOverlapFlags_;
    case 104: return static_cast<long>(d.childDisplayFlags_);
    default: {
        long value = 0;
        d.Inquire(code, &value);
        return value;
    }
    }
}

}  // namespace

long DisplayWindow::OpenUserWindow(HWND user) {
    if (!IsWindow(user) || !HookStubsReady()) {
        return 0;
    }
    window_ = userWindow_ = user;
    windowStyle_ = static_cast<uint32_t>(GetWindowLongA(user, GWL_STYLE));
    SubclassUserWindows();
    if (originalProcs_[0] == nullptr) {
        // The window could not be subclassed (it went meanwhile): nothing of it is kept.
        UnsubclassUserWindows();
        window_ = userWindow_ = nullptr;
        return 0;
    }
    GetClassNameA(user, classNameCopy_, sizeof(classNameCopy_));
    moduleInstance_ = reinterpret_cast<HINSTANCE>(GetClassLongPtrA(user, GCLP_HMODULE));
    if (GetModuleFileNameA(moduleInstance_, moduleFileName_, sizeof(moduleFileName_)) == 0) {
        moduleFileName_[0] = '\0';
    }
    if (ddrawDev_ != nullptr && clipper_ == nullptr) {
        clipper_ = new (std::nothrow) DDrawClipper(ddrawDev_);
        if (clipper_ != nullptr && !clipper_->Ok()) {
            delete clipper_;
            clipper_ = nullptr;
        }
    }
    if (clipper_ != nullptr) {
        if (systemHookTracking_ == -9997) {
            RegisterTracking();
        }
        clipper_->SetWindow(window_);
    }
    UpdateWindowGeometry(4);
    windowPosB_ = WindowPosRecord{window_, GetWindow(window_, GW_HWNDPREV), windowX_, windowY_,
                                  windowWidth_, windowHeight_, 0};
    SetWindowInfo(0, reinterpret_cast<uintptr_t>(window_));
    SetMessageInfo(0, reinterpret_cast<uintptr_t>(window_));
    if (ctl3054Set_ == -9999) {
        ctl3054_ = -9999;
    }
    AddToDisplayList(this);
    UpdateClipList();
    if (trackingHandle_ != 0) {
        SysHookSet(trackingHandle_, 5, 0, 1);
    }
    long active = 0;
    Inquire(3149, &active);
    windowActiveFlag_ = active == -9997 ? 1 : 0;
    long enabled = 0;
    Inquire(3150, &enabled);
    windowEnabledFlag_ = enabled == -9997 ? 1 : 0;
    RaiseHookEvent(kWindowHookAfter, 7, imageScreenRect_[0], imageScreenRect_[1], imageScreenRect_[2],
                   imageScreenRect_[3], 0, 0);
    return 1;
}

long DisplayWindow::SelectInUserWindow(VgaBufferRecord* buffer, HWND userWindow) {
    if (selectState_ == kSelectExternalDisplayed || selectState_ == kSelectOwnWindow) {
        return 0;
    }
    if (buffer == nullptr) {
        ReleaseChildDisplays();
        childDisplayFlags_ &= ~1u;
        selectState_ = kSelectNone;
        return 1;
    }
    // A display already in one window is not moved into another by a selection.
    if (userWindow == nullptr || (userWindow_ != nullptr && userWindow_ != userWindow)) {
        return 0;
    }
    if (SelectBufferInWindow(buffer, -9997, userWindow) != 1) {
        return 0;
    }
    childDisplayFlags_ |= 1;
    selectState_ = kSelectUserWindow;
    CreateChildDisplays();
    return 1;
}

void DisplayWindow::CreateChildDisplays() {
    // Without the parents subclassed the driver keeps to the one window it was given.
    if (subclassParents_ == -9997 && FindDisplayByControl(topLevelWindow_, 104, 4, 4, 2) == nullptr &&
        containerWindow_ != nullptr && containerWindow_ != topLevelWindow_) {
        for (HWND child = GetWindow(containerWindow_, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (FindDisplayUsingWindow(child) == nullptr) {
                CreateChildDisplay(child);
            }
        }
    }
    childDisplayFlags_ |= 4;
}

DisplayWindow* DisplayWindow::CreateChildDisplay(HWND child) {
    auto* made = new (std::nothrow) DisplayWindow(0, nullptr, nullptr, 0, VALUE_DEFAULT,
                                                   "REPLACE THIS");
    if (made == nullptr) {
        return nullptr;
    }
    if (made->constructed_ == 0) {
        ReleaseDisplayWindowObject(made);
        return nullptr;
    }
    if (systemHookTracking_ == -9997) {
        made->systemHookTracking_ = -9997;
    }
    made->childDisplayFlags_ |= 2;
    RECT client = {0, 0, 0, 0};
    GetClientRect(child, &client);
    if (made->OpenWindow(client.right, client.bottom, child) == 0) {
        made->childDisplayFlags_ &= ~2u;
        ReleaseDisplayWindowObject(made);
        return nullptr;
    }
    made->UpdateWindowGeometry(4);
    const bool framed = made->frameWindow_ != nullptr && made->frameWindow_ != made->window_;
    const RECT& origin = framed ? made->frameClientRect_ : made->workArea_;
    made->windowPosB_ = WindowPosRecord{made->window_, GetWindow(made->window_, GW_HWNDPREV),
                                        made->windowX_ - origin.left, made->windowY_ - origin.top,
                                        made->windowWidth_, made->windowHeight_, 0};
    return made;
}

void DisplayWindow::ReleaseChildDisplays() {
    childDisplayFlags_ &= ~4u;
    const HWND top = topLevelWindow_;
    if (top == nullptr || FindDisplayByControl(top, 104, 4, 4, 2) != nullptr) {
        return;
    }
    // Taken off the list one at a time: each release unsubclasses, which walks the list.
    for (;;) {
        DisplayWindow* child = nullptr;
        {
            ScopedLock lock(DisplayListLock);
            for (DisplayWindow* d = DisplayListHead(); d != nullptr; d = d->nextDisplay_) {
                if (d->topLevelWindow_ == top && (d->childDisplayFlags_ & 2) != 0) {
                    child = d;
                    InterlockedIncrement(&child->useCountHookMdiFrame_);
                    break;
                }
            }
        }
        if (child == nullptr) {
            return;
        }
        child->CloseWindow(1, 1);
        child->childDisplayFlags_ &= ~2u;
        HMODULE hold = nullptr;
        if (LeaveProcedure(child, &DisplayWindow::useCountHookMdiFrame_, &hold)) {
            delete child;
        } else {
            ReleaseDisplayWindowObject(child);
        }
        ReleaseModuleHold(hold);
    }
}

void DisplayWindow::ReportIconicChange(HWND window, long type, long mode) {
    if (window == nullptr) {
        return;
    }
    const bool iconic = mode == 0 ? IsIconic(window) != 0 : mode == 2;
    if (type == kWindowHookBefore) {
        if (iconicEventState_ != 0) {
            return;
        }
        iconicEventState_ = 1;
    } else {
        if (iconicEventState_ != 1) {
            return;
        }
        iconicEventState_ = 0;
    }
    RaiseHookEvent(type, iconic ? 12 : 9, imageScreenRect_[0], imageScreenRect_[1],
                   imageScreenRect_[2], imageScreenRect_[3], 0, 0);
}

void DisplayWindow::RealizePaletteOn(HWND window) {
    HDC dc = GetDC(window);
    if (dc == nullptr) {
        return;
    }
    const int saved = SaveDC(dc);
    const BOOL background = ctl3070_ == -9997;
    if (GetPaletteMode(0) != 0) {
        if (palette_ != nullptr) {
            HPALETTE old = SelectPalette(dc, palette_, background);
            RealizePalette(dc);
            SelectPalette(dc, old, background);
        }
    } else if (drawDib_ != nullptr && pDrawDibRealize_ != nullptr) {
        reinterpret_cast<UINT(WINAPI*)(HANDLE, HDC, BOOL)>(pDrawDibRealize_)(drawDib_, dc,
                                                                             background);
    }
    RestoreDC(dc, saved);
    ReleaseDC(window, dc);
}

void DisplayWindow::SetPalettePriority(HWND topLevel, HWND activeFrame) {
    if (ctl3071_ == -9999) {
        return;
    }
    DisplayWindow* head = nullptr;
    {
        ScopedLock lock(DisplayListLock);
        head = DisplayListHead();
    }
    ForEachDisplayOf(topLevel, [&](DisplayWindow& d) {
        if ((d.childDisplayFlags_ & 2) != 0) {
            return;
        }
        const bool foreground = activeFrame != nullptr ? d.frameWindow_ == activeFrame : &d == head;
        d.Control(3070, foreground ? -9999 : -9997, 0, nullptr);
        d.paletteForegroundWindow_ = foreground ? d.window_ : nullptr;
        if (d.window_ != nullptr) {
            InvalidateRect(d.window_, nullptr, TRUE);
        }
    });
}

DisplayWindow* FindDisplayUsingWindow(HWND window) {
    if (window == nullptr) {
        return nullptr;
    }
    ScopedLock lock(DisplayListLock);
    for (DisplayWindow* d = DisplayListHead(); d != nullptr; d = d->nextDisplay_) {
        if (d->window_ == window || d->topLevelWindow_ == window || d->containerWindow_ == window ||
            d->frameWindow_ == window) {
            return d;
        }
    }
    return nullptr;
}

DisplayWindow* FindDisplayByControl(HWND topLevel, long code, long reference, long mask,
                                    long operation) {
    if (topLevel == nullptr) {
        return nullptr;
    }
    DisplayWindow* held[kBroadcastRoom];
    const int count = HoldListedDisplays(
        [topLevel](const DisplayWindow& d) { return d.topLevelWindow_ == topLevel; }, held,
        kBroadcastRoom);
    DisplayWindow* found = nullptr;
    for (int i = 0; i < count && found == nullptr; ++i) {
        const long value = static_cast<long>(static_cast<int32_t>(FieldOf(*held[i], code) & mask));
        const bool match = operation == 0   ? value > reference
                           : operation == 1 ? value < reference
                           : operation == 2 ? value == reference
                           : operation == 3 ? value != reference
                                            : false;
        if (match) {
            found = held[i];
        }
    }
    // The answer is only compared with null or read at once by its callers, on the thread
    // that owns the windows, where a display is not freed under it.
    GiveBack(held, count);
    return found;
}

DisplayWindow* FindDisplayByOrder(HWND topLevel, long code, long reference, long which,
                                  long mask, long operation) {
    if (topLevel == nullptr || code != 3053) {
        return nullptr;
    }
    DisplayWindow* held[kBroadcastRoom];
    const int count = HoldListedDisplays(
        [topLevel](const DisplayWindow& d) { return d.topLevelWindow_ == topLevel; }, held,
        kBroadcastRoom);
    DisplayWindow* found = nullptr;
    for (int i = 0; i < count; ++i) {
        const long value = static_cast<long>(static_cast<int32_t>(held[i]->ctl3053_ & mask));
        const bool match = operation == 0   ? value > reference
                           : operation == 1 ? value < reference
                           : operation == 2 ? value == reference
                           : operation == 3 ? value != reference
                                            : false;
        if (!match) {
            continue;
        }
        // On equal stamps the first found stays.
        const uint32_t stamp = held[i]->activationStamp_;
        if (found == nullptr || (which == 0 ? stamp > found->activationStamp_
                                            : stamp < found->activationStamp_)) {
            found = held[i];
        }
    }
    // As FindDisplayByControl's: read at once on the thread that owns the windows.
    GiveBack(held, count);
    return found;
}

void UnionDisplayRects(HWND topLevel, RECT* result, long kind, long toOrigin) {
    if (result == nullptr) {
        return;
    }
    RECT sum = {0, 0, 0, 0};
    bool any = false;
    ForEachDisplayOf(topLevel, [&](DisplayWindow& d) {
        RECT r;
        if (kind == 0) {
            r = RECT{d.roiX_, d.roiY_, d.roiX_ + d.roiWidth_, d.roiY_ + d.roiHeight_};
        } else if (kind == 1) {
            r = RECT{d.windowX_, d.windowY_, d.windowX_ + d.windowWidth_, d.windowY_ + d.windowHeight_};
        } else {
            r = RECT{0, 0, d.clientWidth_, d.clientHeight_};
        }
        if (toOrigin != 0) {
            OffsetRect(&r, -r.left, -r.top);
        }
        if (!any) {
            sum = r;
            any = true;
        } else {
            sum = RECT{std::min(sum.left, r.left), std::min(sum.top, r.top),
                       std::max(sum.right, r.right), std::max(sum.bottom, r.bottom)};
        }
    });
    *result = sum;
}

void DisplayWindow::TestChildWindowOverlap(HWND parent, HWND window, const RECT* rect,
                                           long* horizontal, long* vertical) {
    long h = 0;
    long v = 0;
    RECT area = window == nullptr && rect != nullptr ? *rect : workArea_;
    // A walk that starts again at every new need ends after at most two restarts; the bound
    // keeps a parent whose children keep changing from holding the walk.
    constexpr int kMaxChildren = 4096;
    if (parent != nullptr) {
        HWND child = GetWindow(parent, GW_CHILD);
        for (int seen = 0; child != nullptr && seen < 3 * kMaxChildren; ++seen) {
            RECT r = {0, 0, 0, 0};
            bool counted = GetParent(child) == parent &&
                           (GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY) == 0;
            if (counted && child == window && rect != nullptr) {
                r = *rect;
            } else if (counted) {
                counted = GetWindowRect(child, &r) != 0;
            }
            if (counted) {
                const bool needH = r.left < area.left ||
                                   r.right > area.right - (v != 0 ? vScrollWidth_ + 1 : 0);
                const bool needV = r.top < area.top ||
                                   r.bottom > area.bottom - (h != 0 ? hScrollHeight_ + 1 : 0);
                if ((needH && h == 0) || (needV && v == 0)) {
                    h |= needH ? 1 : 0;
                    v |= needV ? 1 : 0;
                    child = GetWindow(parent, GW_CHILD);
                    continue;
                }
            }
            child = GetWindow(child, GW_HWNDNEXT);
        }
    }
    if ((childOverlapFlags_ & 2) == 0 && (h != 0 || v != 0)) {
        childOverlapFlags_ |= 4;
    }
    if (ctl3054_ == -9999) {
        h = v = 0;
    }
    if (horizontal != nullptr) {
        *horizontal = h;
    }
    if (vertical != nullptr) {
        *vertical = v;
    }
}

void DisplayWindow::ReportMdiClientScrollBars(HWND client) {
    const HWND top = topLevelWindow_;
    if (client == nullptr || FindDisplayByControl(top, 103, 4, 4, 2) == nullptr) {
        return;
    }
    // Whether the client really shows scroll bars for children outside it decides, once,
    // whether the displays keep room for them.
    if ((GetWindowLongA(client, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) == 0) {
        SetDisplayFieldBits(top, 3054, -9999, 0);
        SetDisplayFieldBits(top, 103, 0, ~4L);
    } else {
        SetDisplayFieldBits(top, 3054, -9997, 0);
        SetDisplayFieldBits(top, 103, 2, ~6L);
    }
}

void BroadcastIconicChange(HWND topLevel, long type, long mode) {
    const bool topIconic = IsIconic(topLevel) != 0;
    ForEachDisplayOf(topLevel, [&](DisplayWindow& d) {
        const bool iconic = (topIconic && mode == 0) ||
                            (d.frameWindow_ != nullptr && IsIconic(d.frameWindow_));
        d.ReportIconicChange(d.window_, type, iconic ? 2 : mode);
    });
}

void BroadcastImageRect(HWND topLevel) {
    ForEachDisplayOf(topLevel, [](DisplayWindow& d) { d.ComputeImageRect(1); });
}

void BroadcastWindowOrigin(HWND topLevel) {
    ForEachDisplayOf(topLevel, [](DisplayWindow& d) { d.UpdateWindowOrigin(); });
}

void BroadcastLayout(HWND topLevel, long flags, long argument, long scrollArgument) {
    ForEachDisplayOf(topLevel, [&](DisplayWindow& d) {
        long s = 0;
        if (d.ctl3056_ == -9997) {
            s = d.frameWindow_ != nullptr && IsZoomed(d.frameWindow_) ? 0 : scrollArgument;
        } else if ((d.alignStepX_ != 0 && d.alignStepX_ != 1) ||
                   (d.alignStepY_ != 0 && d.alignStepY_ != 1)) {
            s = scrollArgument;
        }
        d.LayoutWindow(flags, argument, s);
    });
}

void BroadcastHookEvent(HWND topLevel, long event, long type, long value) {
    ForEachDisplayOf(topLevel, [&](DisplayWindow& d) {
        d.RaiseHookEvent(type, event, d.imageScreenRect_[0], d.imageScreenRect_[1],
                         d.imageScreenRect_[2], d.imageScreenRect_[3], value, 0);
    });
}

void BroadcastMenuSelect(HWND topLevel, HMENU menu, WPARAM item, long type) {
    ForEachDisplayOf(topLevel, [&](DisplayWindow& d) { d.ReportMenuSelect(menu, item, type); });
}

void SetDisplayFieldBits(HWND topLevel, long code, long bits, long mask) {
    ForEachDisplayOf(topLevel, [&](DisplayWindow& d) {
        switch (code) {
        case 100: d.inSysCommand_ = (d.inSysCommand_ & mask) | bits; break;
        case 101: d.layoutBusy_ = (d.layoutBusy_ & mask) | bits; break;
        case 102: d.isMinimized_ = (d.isMinimized_ & static_cast<uint32_t>(mask)) | bits; break;
        case 103: d.childOverlapFlags_ = (d.childOverlapFlags_ & mask) | bits; break;
        case 3054: d.ctl3054_ = (d.ctl3054_ & mask) | bits; break;
        }
    });
}

void ReportMdiClientScroll(HWND client, long code) {
    DisplayWindow* held[kBroadcastRoom];
    const int count = HoldListedDisplays(
        [client](const DisplayWindow& d) { return d.containerWindow_ == client; }, held,
        kBroadcastRoom);
    for (int i = 0; i < count; ++i) {
        DisplayWindow& d = *held[i];
        if (d.mdiScrollBeforeSent_ == 1) {
            d.ReportIconicChange(d.window_, kWindowHookAfter, 0);
        }
        if (code == SB_ENDSCROLL) {
            d.mdiScrollBeforeSent_ = 0;
        } else {
            d.ReportIconicChange(d.window_, kWindowHookBefore, 0);
            d.mdiScrollBeforeSent_ = 1;
        }
    }
    GiveBack(held, count);
}
