// The own window's menus: two items of the system menu ("Menu &Bar", "Title &Off") and the
// zoom menu bar of three bitmap items.
#include "display/window/DisplayWindow.h"

namespace {

constexpr UINT kMenuBarItem = 1;
constexpr UINT kTitleItem = 2;
constexpr uint32_t kInitMenuBarHidden = 0x10;
constexpr uint32_t kInitNoMenus = 0x20;

// The "W98" bitmaps from Windows 98 and NT 5 on.
bool NewerBitmaps() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version)) {
        return false;
    }
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        return version.dwMajorVersion > 4 || (version.dwMajorVersion == 4 && version.dwMinorVersion > 0);
    }
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5;
}

void AppendSystemItems(HMENU menu) {
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kMenuBarItem, "Menu &Bar");
    AppendMenuA(menu, MF_STRING, kTitleItem, "Title &Off");
}

}  // namespace

void DisplayWindow::BuildMenus() {
    HMENU system = GetSystemMenu(window_, FALSE);
    if (system != nullptr) {
        AppendSystemItems(system);
    }
    zoomMenu_ = CreateMenu();
    const bool newer = NewerBitmaps();
    HMODULE resources = DriverResourceModule();
    zoomInBitmap_ = LoadBitmapA(resources, newer ? "QWinDispZoomInW98" : "QWinDispZoomIn");
    zoomOutBitmap_ = LoadBitmapA(resources, newer ? "QWinDispZoomOutW98" : "QWinDispZoomOut");
    zoomOneBitmap_ = LoadBitmapA(resources, newer ? "QWinDispZoomOneW98" : "QWinDispZoomOne");
    if (zoomMenu_ != nullptr) {
        AppendMenuA(zoomMenu_, MF_BITMAP, 10, reinterpret_cast<LPCSTR>(zoomInBitmap_));
        AppendMenuA(zoomMenu_, MF_BITMAP, 20, reinterpret_cast<LPCSTR>(zoomOutBitmap_));
        AppendMenuA(zoomMenu_, MF_BITMAP, 30, reinterpret_cast<LPCSTR>(zoomOneBitmap_));
    }
    const long least = vScrollWidth_ + nonClientWidth_ + 96;
    const long metric = GetSystemMetrics(SM_CXMIN);
    minTrackWidth_ = metric > least ? metric : least;
    menuBarShown_ = (initFlags_ & (kInitMenuBarHidden | kInitNoMenus)) != 0 || ctl3058_ == -9999 ? 1 : 0;
    const long saved = menuBarSwitch_;
    menuBarSwitch_ = -9997;
    ToggleMenuBar();
    menuBarSwitch_ = saved;
    if ((initFlags_ & kInitNoMenus) != 0 || ctl3057_ == -9999) {
        ToggleTitleBar();
    }
}

void DisplayWindow::TakeDownMenus() {
    if ((windowStyle_ & WS_DLGFRAME) == 0) {
        ToggleTitleBar();
    }
    if (menuBarShown_ == 0) {
        ToggleMenuBar();
    }
    HMENU system = GetSystemMenu(window_, FALSE);
    if (system == nullptr) {
        return;
    }
    // Only the driver's own three items go: a window opened without them (init flag 0x20)
    // keeps its system menu whole.
    const int count = GetMenuItemCount(system);
    if (count >= 3 && GetMenuItemID(system, count - 1) == kTitleItem &&
        GetMenuItemID(system, count - 2) == kMenuBarItem) {
        DeleteMenu(system, count - 1, MF_BYPOSITION);
        DeleteMenu(system, count - 2, MF_BYPOSITION);
        DeleteMenu(system, count - 3, MF_BYPOSITION);
    }
}

void DisplayWindow::ToggleMenuBar() {
    if (zoomMenu_ == nullptr || menuBarSwitch_ == -9999) {
        return;
    }
    HWND outer = OuterWindow();
    if (outer != nullptr && !IsIconic(outer)) {
        HMENU system = GetSystemMenu(outer, FALSE);
        if (menuBarShown_ == 0) {
            SetMenu(outer, zoomMenu_);
            CheckMenuItem(system, kMenuBarItem, MF_BYCOMMAND | MF_CHECKED);
        } else {
            SetMenu(outer, nullptr);
            CheckMenuItem(system, kMenuBarItem, MF_BYCOMMAND | MF_UNCHECKED);
        }
    }
    menuBarShown_ = menuBarShown_ == 0 ? 1 : 0;
}

void DisplayWindow::ToggleTitleBar() {
    if (titleToggleSwitch_ == -9999) {
        return;
    }
    HWND outer = OuterWindow();
    const bool change = outer != nullptr && !IsIconic(outer);
    if (change) {
        windowStyle_ = static_cast<uint32_t>(GetWindowLongA(outer, GWL_STYLE));
        if (IsZoomed(outer)) {
            windowStyle_ |= WS_MAXIMIZE;
        }
    }
    if ((windowStyle_ & WS_DLGFRAME) == 0) {
        windowStyle_ |= WS_CAPTION;
        if (captionSwitch_ == -9997) {
            windowStyle_ |= WS_SYSMENU;
        }
        if (minimizeBoxSwitch_ == -9997) {
            windowStyle_ |= WS_MINIMIZEBOX;
        }
        if (maximizeBoxSwitch_ == -9997) {
            windowStyle_ |= WS_MAXIMIZEBOX;
        }
        if (change) {
            SetWindowLongA(outer, GWL_STYLE, static_cast<LONG>(windowStyle_));
            SetMenu(outer, menuBarShown_ == 1 ? zoomMenu_ : nullptr);
        }
    } else {
        windowStyle_ &= ~static_cast<uint32_t>(WS_DLGFRAME | WS_SYSMENU | WS_MINIMIZEBOX |
                                               WS_MAXIMIZEBOX);
        windowStyle_ |= WS_BORDER;
        if (change) {
            SetWindowLongA(outer, GWL_STYLE, static_cast<LONG>(windowStyle_));
            SetMenu(outer, nullptr);
        }
    }
    if (window_ != nullptr) {
        SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        InvalidateRect(window_, nullptr, EraseOnInvalidate());
        ApplyUpdateRule();
    }
}

void DisplayWindow::UpdateSystemMenuItems(long state) {
    if ((windowStyle_ & WS_DLGFRAME) == 0) {
        return;
    }
    if (state == 0) {
        state = isMinimized_ == 1 ? 1 : 2;
    }
    const long titleState = titleToggleSwitch_ == -9999 ? 1 : state;
    const long barState = menuBarSwitch_ == -9999 ? 1 : state;
    HWND outer = OuterWindow();
    if (outer == nullptr) {
        return;
    }
    HMENU system = GetSystemMenu(outer, FALSE);
    EnableMenuItem(system, kMenuBarItem, MF_BYCOMMAND | (barState == 2 ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(system, kTitleItem, MF_BYCOMMAND | (titleState == 2 ? MF_ENABLED : MF_GRAYED));
}

void DisplayWindow::RestoreTitleBar() {
    HWND outer = OuterWindow();
    if (outer != nullptr) {
        windowStyle_ = static_cast<uint32_t>(GetWindowLongA(outer, GWL_STYLE));
        if (IsZoomed(outer)) {
            windowStyle_ |= WS_MAXIMIZE;
        }
    }
    if ((windowStyle_ & WS_DLGFRAME) == 0) {
        return;
    }
    windowStyle_ &= ~static_cast<uint32_t>(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    if (captionSwitch_ == -9997) {
        windowStyle_ |= WS_SYSMENU;
    }
    if (minimizeBoxSwitch_ == -9997) {
        windowStyle_ |= WS_MINIMIZEBOX;
    }
    if (maximizeBoxSwitch_ == -9997) {
        windowStyle_ |= WS_MAXIMIZEBOX;
    }
    if (outer == nullptr) {
        return;
    }
    SetWindowLongA(outer, GWL_STYLE, static_cast<LONG>(windowStyle_));
    if (captionSwitch_ == -9997) {
        HMENU system = GetSystemMenu(outer, FALSE);
        const int count = GetMenuItemCount(system);
        if (count < 1 || GetMenuItemID(system, count - 1) != kTitleItem) {
            AppendSystemItems(system);
        }
        if (menuBarShown_ == 1) {
            CheckMenuItem(system, kMenuBarItem, MF_BYCOMMAND | MF_CHECKED);
        }
    }
    SetWindowPos(outer, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}
