// Opening and closing the window a display is shown in.
#include <windows.h>

#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "command/CriticalSection.h"
#include "command/FunctionCodes.h"
#include "display/window/DisplayList.h"
#include "display/window/DisplayWindow.h"
#include "display/window/WindowThreadStart.h"
#include "vga/adapters/AdapterList.h"
#include "vga/ddraw/DDrawClipper.h"

namespace {

constexpr uint32_t kInitMaximized = 0x8;
constexpr uint32_t kInitNoMenus = 0x20;
constexpr long kCloseStyle = 0x14CF0000;

bool PaletteDesktopPresent() {
    AdapterList* list = GetAdapterList();
    return list != nullptr && list->DepthPresent(8);
}

// Hosts built with the "VB" runtime of version 5 or later, or "MSVB", erase on repaint.
bool IsVisualBasicHost(const char* file) {
    char title[MAX_PATH] = {};
    if (GetFileTitleA(file, title, sizeof(title)) != 0) {
        return false;
    }
    if (_strnicmp(title, "MSVB", 4) == 0) {
        return true;
    }
    return _strnicmp(title, "VB", 2) == 0 && title[2] >= '5';
}

}  // namespace

long DisplayWindow::OpenWindow(long width, long height, HWND userWindow) {
    if (classInstance_ == nullptr) {
        return 0;
    }
    UpdateFrameGeometry(containerWindow_, topLevelWindow_, frameWindow_);
    imageWidth_ = width < 0 ? -width : width;
    imageHeight_ = height < 0 ? -height : height;
    imageWidthSigned_ = width;
    imageHeightSigned_ = height;
    RaiseHookEvent(0x20000002, 7, imageScreenRect_[0], imageScreenRect_[1], imageScreenRect_[2],
                   imageScreenRect_[3], 0, 0);
    if (userWindow != nullptr) {
        return OpenUserWindow(userWindow);
    }
    if (windowX_ == -1) {
        windowX_ = static_cast<long>(CW_USEDEFAULT);
    }
    if (windowY_ == -1) {
        windowY_ = static_cast<long>(CW_USEDEFAULT);
    }
    if (ctl3056_ == -9997) {
        windowX_ = 0;
        windowY_ = 0;
    }
    if (activateOnShow_ != 0) {
        windowStyle_ |= WS_VISIBLE;
    } else {
        windowStyle_ &= ~static_cast<uint32_t>(WS_VISIBLE);
    }
    HWND foreground = GetForegroundWindow();
    HWND reused = threadStart_ != nullptr ? threadStart_->threadWindow : nullptr;
    if (reused != nullptr && IsWindow(reused)) {
        window_ = reused;
        SetForegroundWindow(window_);
        if (activateOnShow_ != 0) {
            ShowWindow(window_, (initFlags_ & kInitMaximized) != 0 ? SW_SHOWMAXIMIZED : SW_RESTORE);
            MoveWindow(window_, windowX_, windowY_, imageWidth_, imageHeight_, TRUE);
        }
    } else {
        // A top-down image comes with a negative height: the window is made at the image's
        // size, or its frame is measured on a window too small to hold a client area.
        window_ = CreateWindowExA(0, className_, "QOR DISPLAY", windowStyle_, windowX_, windowY_,
                                  imageWidth_, imageHeight_, nullptr, nullptr, classInstance_,
                                  nullptr);
        if (window_ != nullptr && (windowStyle_ & WS_DLGFRAME) == 0) {
            // Windows adds a caption to a window made without one.
            SetWindowLongA(window_, GWL_STYLE, static_cast<LONG>(windowStyle_));
        }
        if (foreground != nullptr && !PaletteDesktopPresent()) {
            SetForegroundWindow(foreground);
        }
    }
    if (window_ == nullptr) {
        return 0;
    }
    GetClassNameA(window_, classNameCopy_, sizeof(classNameCopy_));
    moduleInstance_ = reinterpret_cast<HINSTANCE>(GetClassLongPtrA(window_, GCLP_HMODULE));
    if (GetModuleFileNameA(moduleInstance_, moduleFileName_, sizeof(moduleFileName_)) == 0) {
        moduleFileName_[0] = '\0';
    }
    char host[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, host, sizeof(host));
    if (IsVisualBasicHost(host)) {
        ctl3081Auto_ = -9997;
    }
    if (ddrawDev_ != nullptr && clipper_ == nullptr) {
        clipper_ = new (std::nothrow) DDrawClipper(ddrawDev_);
        if (clipper_ != nullptr && !clipper_->Ok()) {
            delete clipper_;
            clipper_ = nullptr;
        }
    }
    if (clipper_ != nullptr) {
        clipper_->SetWindow(window_);
    }

    UpdateWindowGeometry(4);
    windowPosB_ = WindowPosRecord{window_, GetWindow(window_, GW_HWNDPREV), windowX_, windowY_,
                                  windowWidth_, windowHeight_, 0};
    SetWindowInfo(0, reinterpret_cast<uintptr_t>(window_));
    SetMessageInfo(0, reinterpret_cast<uintptr_t>(window_));

    if ((initFlags_ & kInitNoMenus) == 0) {
        BuildMenus();
    } else {
        ToggleTitleBar();
    }

    if (ctl3054Set_ == -9999) {
        ctl3054_ = -9997;
    }
    if (activateOnShow_ != 0) {
        ShowWindow(window_, (initFlags_ & kInitMaximized) != 0 ? SW_SHOWMAXIMIZED : SW_SHOW);
    }
    scrollX_ = 0;
    scrollY_ = 0;
    scrollMaxX_ = imageWidth_;
    scrollMaxY_ = imageHeight_;
    hScrollShown_ = 0;
    vScrollShown_ = 0;
    SetScrollRange(window_, SB_HORZ, 0, imageWidth_, FALSE);
    SetScrollRange(window_, SB_VERT, 0, imageHeight_, FALSE);
    SetScrollPos(window_, SB_HORZ, 0, FALSE);
    SetScrollPos(window_, SB_VERT, 0, FALSE);
    ShowScrollBar(window_, SB_BOTH, FALSE);

    AddToDisplayList(this);

    if ((windowStyle_ & WS_DLGFRAME) != 0) {
        if (title_ != nullptr) {
            SetWindowTextA(window_, title_);
        } else {
            char text[64];
            std::snprintf(text, sizeof(text), "QOR DISPLAY #%ld", displayNumber_);
            Control(3119, static_cast<long>(reinterpret_cast<uintptr_t>(text)), 1, nullptr);
        }
    }
    UpdateClipList();
    long active = 0;
    Inquire(3149, &active);
    windowActiveFlag_ = active == -9997 ? 1 : 0;
    long enabled = 0;
    Inquire(3150, &enabled);
    windowEnabledFlag_ = enabled == -9997 ? 1 : 0;
    RaiseHookEvent(0x10000002, 7, imageScreenRect_[0], imageScreenRect_[1], imageScreenRect_[2],
                   imageScreenRect_[3], 0, 0);
    return 1;
}

long DisplayWindow::CloseWindow(long raiseEvents, long releaseBuffer) {
    const bool existed = window_ != nullptr && IsWindow(window_);
    if (raiseEvents != 0 && existed) {
        RaiseHookEvent(0x20000002, 8, imageScreenRect_[0], imageScreenRect_[1],
                       imageScreenRect_[2], imageScreenRect_[3], 0, 0);
    }
    if (window_ != nullptr) {
        if (IsIconic(window_)) {
            WINDOWPLACEMENT placement;
            placement.length = sizeof(placement);
            if (GetWindowPlacement(window_, &placement)) {
                windowX_ = placement.rcNormalPosition.left;
                windowY_ = placement.rcNormalPosition.top;
            }
        }
        if (userWindow_ == nullptr) {
            if (windowThread_ != nullptr) {
                ShowWindow(window_, SW_HIDE);
                TakeDownMenus();
            } else if (threadStart_ != nullptr) {
                threadStart_->threadWindow = nullptr;
            }
        }
    }
    if (releaseBuffer != 0) {
        ScopedLock paint(paintLock_);
        ReleaseShownBuffer();
    }
    const long result = DetachUserWindow();
    delete clipper_;
    clipper_ = nullptr;

    windowPosA_ = WindowPosRecord{reinterpret_cast<HWND>(-1), reinterpret_cast<HWND>(-1), -1, -1,
                                  -1, -1, static_cast<UINT>(-1)};
    windowPosB_ = windowPosA_;
    ctl3053AutoA_ = -9999;
    ctl3053AutoB_ = -9999;
    HWND closed = window_;
    window_ = nullptr;
    userWindow_ = nullptr;
    windowWidth_ = windowHeight_ = 0;
    clientScreenX_ = clientScreenY_ = 0;
    clientWidth_ = clientHeight_ = viewWidth_ = viewHeight_ = centringX_ = centringY_ = 0;
    for (int i = 0; i < 4; ++i) {
        imageScreenRect_[i] = 0;
        clipBoxRect_[i] = 0;
    }
    nonClientWidth_ = nonClientHeight_ = 0;
    boundsWindow_ = nullptr;
    workArea_ = boundsWindowRect_ = frameClientRect_ = frameWindowRect_ = RECT{0, 0, 0, 0};
    frameWindowCopy_ = nullptr;
    iconicEventState_ = 0;
    inSysCommand_ = 0;
    layoutBusy_ = 0;
    scrollX_ = scrollY_ = scrollMaxX_ = scrollMaxY_ = 0;
    hScrollShown_ = vScrollShown_ = 0;
    activationStamp_ = 0;
    alignAdjustX_ = alignAdjustY_ = 0;
    windowActiveFlag_ = windowEnabledFlag_ = 0;
    if (zoomInBitmap_ != nullptr) {
        DeleteObject(zoomInBitmap_);
    }
    if (zoomOutBitmap_ != nullptr) {
        DeleteObject(zoomOutBitmap_);
    }
    if (zoomOneBitmap_ != nullptr) {
        DeleteObject(zoomOneBitmap_);
    }
    zoomInBitmap_ = zoomOutBitmap_ = zoomOneBitmap_ = nullptr;
    if (zoomMenu_ != nullptr) {
        if (closed != nullptr && IsWindow(closed)) {
            SetMenu(closed, nullptr);
        }
        DestroyMenu(zoomMenu_);
        zoomMenu_ = nullptr;
    }
    windowZoomX_ = windowZoomY_ = 1;
    windowZoomNumX_ = windowZoomNumY_ = windowZoomDenX_ = windowZoomDenY_ = 1;
    zoomNumX_ = userZoomNumX_;
    zoomNumY_ = userZoomNumY_;
    zoomDenX_ = userZoomDenX_;
    zoomDenY_ = userZoomDenY_;
    windowStyle_ = kCloseStyle;
    menuBarShown_ = 0;
    if (raiseEvents != 0 && existed) {
        RaiseHookEvent(0x10000002, 8, 0, 0, 0, 0, 0, 0);
    }
    return result;
}

long DisplayWindow::DetachUserWindow() {
    SetWindowInfo(0, 0);
    SetMessageInfo(0, 0);
    UnregisterTracking();
    // Given back while still listed: a message that comes meanwhile still finds the display
    // and reaches the user's procedure.
    const HWND user = userWindow_;
    const long result = UnsubclassUserWindows();
    RemoveFromDisplayList(this);
    {
        ScopedLock paint(paintLock_);
        shownBuffer_ = nullptr;
        imageHostAddress_ = nullptr;
        shownBufferBitmapInfo_ = nullptr;
        if (imageDataPtr_ != nullptr) {
            SetImageInfo(8, 0);
            SetImageInfo(32, 0);
        }
        imageDataPtr_ = nullptr;
    }
    if (clipper_ != nullptr) {
        clipper_->SetWindow(nullptr);
    }
    if (user != nullptr && ctl3175_ == -9997 && IsWindow(user)) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(user, WM_QUERYNEWPALETTE, 0, 0, SMTO_NORMAL, kUpdateWaitMs, &ignored);
        InvalidateRect(user, nullptr, TRUE);
    }
    return result;
}
