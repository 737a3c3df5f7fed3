// Installing the hook procedures on a user window and the windows around it, sharing them
// with other displays and other subclassers, and giving the windows back.
#include <cstring>

#include "command/CriticalSection.h"
#include "command/DriverGlobals.h"
#include "display/window/DisplayList.h"
#include "display/window/DisplayWindow.h"
#include "display/window/subclass/ModuleHold.h"
#include "display/window/subclass/PendingUnsubclassList.h"

namespace {

// Roles of SubclassWindow, and the slots of the saved and pending procedures (user, top-level,
// container, frame).
constexpr int kRoleUser = 0;
constexpr int kRoleFrame = 1;
constexpr int kRoleTopLevel = 2;
constexpr int kRoleContainer = 3;
constexpr int kSlotOfRole[4] = {0, 3, 1, 2};

bool HasStyle(HWND window, LONG bits) { return (GetWindowLongA(window, GWL_STYLE) & bits) != 0; }

WNDPROC CurrentProc(HWND window) {
    // GetWindowLongA on a Unicode window answers a handle, never the procedure set with the
    // W form.
    return reinterpret_cast<WNDPROC>(IsWindowUnicode(window)
                                         ? GetWindowLongPtrW(window, GWLP_WNDPROC)
                                         : GetWindowLongPtrA(window, GWLP_WNDPROC));
}

WNDPROC SetProc(HWND window, WNDPROC proc) {
    const LONG_PTR value = reinterpret_cast<LONG_PTR>(proc);
    return reinterpret_cast<WNDPROC>(IsWindowUnicode(window)
                                         ? SetWindowLongPtrW(window, GWLP_WNDPROC, value)
                                         : SetWindowLongPtrA(window, GWLP_WNDPROC, value));
}

HWND RoleWindow(const DisplayWindow& d, int role) {
    switch (role) {
    case kRoleUser: return d.userWindow_;
    case kRoleFrame: return d.frameWindow_;
    case kRoleTopLevel: return d.topLevelWindow_;
    default: return d.containerWindow_;
    }
}

bool ClassNameIs(HWND window, const char* name) {
    char text[256] = {};
    return GetClassNameA(window, text, sizeof(text)) != 0 && std::strcmp(text, name) == 0;
}

}  // namespace

LRESULT DisplayWindow::CallOriginalWndProc(WNDPROC proc, HWND window, UINT message,
                                           WPARAM wParam, LPARAM lParam) {
    if (proc == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return IsWindowUnicode(window) ? CallWindowProcW(proc, window, message, wParam, lParam)
                                   : CallWindowProcA(proc, window, message, wParam, lParam);
}

WNDPROC DisplayWindow::GetOriginalWndProc(HWND window) const {
    const HWND roles[4] = {userWindow_, topLevelWindow_, containerWindow_, frameWindow_};
    for (int i = 0; i < 4; ++i) {
        if (roles[i] != nullptr && roles[i] == window) {
            return originalProcs_[i];
        }
    }
    return originalProcs_[0];
}

WNDPROC DisplayWindow::GetPendingWndProc(HWND window) const {
    ScopedLock lock(PendingUnsubclassLock);
    for (int i = 0; i < 4; ++i) {
        if (pendingWindows_[i] != nullptr && pendingWindows_[i] == window) {
            return pendingOriginals_[i];
        }
    }
    return pendingOriginals_[0];
}

bool DisplayWindow::HasPendingWindow(HWND window) const {
    if (window == nullptr) {
        return false;
    }
    for (HWND pending : pendingWindows_) {
        if (pending == window) {
            return true;
        }
    }
    return false;
}

bool DisplayWindow::RemovePendingWindowEntry(HWND window) {
    ScopedLock lock(PendingUnsubclassLock);
    bool empty = true;
    for (int i = 0; i < 4; ++i) {
        if (pendingWindows_[i] == window) {
            pendingWindows_[i] = nullptr;
            pendingOriginals_[i] = nullptr;
        }
        empty = empty && pendingWindows_[i] == nullptr;
    }
    return empty;
}

WNDPROC DisplayWindow::SubclassWindow(int role, HWND window, WNDPROC newProc,
                                      WNDPROC driverProc) {
    if (window == nullptr) {
        return nullptr;
    }
    const int slot = kSlotOfRole[role & 3];
    {
        ScopedLock lock(DisplayListLock);
        for (DisplayWindow* d = DisplayListHead(); d != nullptr; d = d->nextDisplay_) {
            if (d != this && RoleWindow(*d, role) == window && d->originalProcs_[slot] != nullptr) {
                return d->originalProcs_[slot];
            }
        }
    }
    if (driverProc == nullptr) {
        DisplayWindow* pending = FindPendingDisplay(window, nullptr);
        if (pending != nullptr) {
            // The window keeps the driver's procedure under the other subclasser's: it now
            // serves this display, and the window itself is not touched.
            const WNDPROC taken = pending->GetPendingWndProc(window);
            RemovePendingWindow(pending, window);
            HMODULE hold = nullptr;
            if (LeaveProcedure(pending, nullptr, &hold)) {
                delete pending;
            }
            // This display keeps a hold of its own, so the module stays.
            ReleaseModuleHold(hold);
            return taken;
        }
        return SetProc(window, newProc);
    }
    if (!IsWindow(window)) {
        // Destroyed without its messages reaching this display (it went while the display was
        // being opened on another thread): there is nothing to give back or to wait for.
        return driverProc;
    }
    const WNDPROC current = CurrentProc(window);
    if (current != driverProc) {
        // Another subclasser sits above the driver's procedure: the window stays with it and
        // hands its messages to the saved one until it is destroyed. The entry is recorded
        // before the display is listed, so that no procedure sees it listed without it.
        {
            ScopedLock lock(PendingUnsubclassLock);
            pendingWindows_[slot] = window;
            pendingOriginals_[slot] = newProc;
        }
        AddPendingUnsubclass(this);
        return current;
    }
    return SetProc(window, newProc);
}

void DisplayWindow::SubclassUserWindows() {
    if ((pinFlags_ & 1) != 0) {
        ScopedLock lock(DisplayListLock);
        if (pinnedModule_ != nullptr) {
            // A hold whose release is still due is kept: a second one would be lost.
            pinFlags_ &= ~2u;
        } else {
            pinnedModule_ = TakeModuleHold();
        }
    }
    if (topLevelWindow_ == nullptr) {
        HWND top = userWindow_;
        while (top != nullptr && HasStyle(top, WS_CHILD)) {
            HWND parent = GetParent(top);
            if (parent == nullptr) {
                break;
            }
            top = parent;
        }
        topLevelWindow_ = top;
    }
    if (frameWindow_ == nullptr) {
        HWND frame = userWindow_;
        HWND container = topLevelWindow_;
        bool mdi = false;
        if (HasStyle(userWindow_, WS_CHILD)) {
            while (frame != nullptr && frame != topLevelWindow_) {
                HWND parent = GetParent(frame);
                if (parent == nullptr) {
                    break;
                }
                if (ClassNameIs(parent, "MDIClient")) {
                    container = parent;
                    mdi = true;
                    break;
                }
                frame = parent;
                if (!HasStyle(frame, WS_CHILD)) {
                    break;
                }
            }
        }
        if (!mdi) {
            frame = userWindow_;
            while (HasStyle(frame, WS_CHILD) && !HasStyle(frame, WS_DLGFRAME | WS_THICKFRAME)) {
                HWND parent = GetParent(frame);
                if (parent == nullptr) {
                    break;
                }
                frame = parent;
            }
            container = HasStyle(frame, WS_CHILD) ? GetParent(frame) : frame;
            if (frame == userWindow_) {
                container = nullptr;
            }
            HWND parent = GetParent(userWindow_);
            if (frame == topLevelWindow_ && topLevelWindow_ != userWindow_ &&
                HasStyle(topLevelWindow_, 0xC000) && HasStyle(userWindow_, WS_CHILD) &&
                parent != topLevelWindow_) {
                frame = parent;
                mdiFrameByStyle_ = 1;
            }
        }
        frameWindow_ = frame;
        containerWindow_ = container;
    }
    if (originalProcs_[0] == nullptr) {
        if ((childDisplayFlags_ & 2) != 0 && subclassParents_ == -9997) {
            originalProcs_[0] = SubclassWindow(kRoleFrame, userWindow_, HookMDIFrameProc, nullptr);
        } else {
            originalProcs_[0] = SubclassWindow(kRoleUser, userWindow_, HookWndProc, nullptr);
            if ((GetWindowLongA(userWindow_, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0) {
                notMdiChild_ = 0;
            }
        }
    }
    if (subclassParents_ != -9997) {
        return;
    }
    if (originalProcs_[1] == nullptr && topLevelWindow_ != nullptr) {
        if (topLevelWindow_ == userWindow_) {
            originalProcs_[1] = originalProcs_[0];
        } else {
            thunderMdiTopLevel_ = 0;
            if (containerWindow_ != topLevelWindow_) {
                char name[512] = {};
                GetClassNameA(topLevelWindow_, name, sizeof(name));
                if (std::strstr(name, "ThunderRT6MDIForm") != nullptr ||
                    std::strstr(name, "ThunderMDIForm") != nullptr) {
                    thunderMdiTopLevel_ = 1;
                }
            }
            if (thunderMdiTopLevel_ == 0) {
                originalProcs_[1] =
                    SubclassWindow(kRoleTopLevel, topLevelWindow_, HookParentWndProc, nullptr);
            }
        }
    }
    if (originalProcs_[2] == nullptr && containerWindow_ != nullptr) {
        if (containerWindow_ == topLevelWindow_) {
            originalProcs_[2] = originalProcs_[1];
        } else if (containerWindow_ == userWindow_) {
            originalProcs_[2] = originalProcs_[0];
        } else {
            originalProcs_[2] =
                SubclassWindow(kRoleContainer, containerWindow_, HookMDIClientWndProc, nullptr);
        }
    }
    if (originalProcs_[3] == nullptr && frameWindow_ != nullptr) {
        if (frameWindow_ == containerWindow_) {
            originalProcs_[3] = originalProcs_[2];
        } else if (frameWindow_ == topLevelWindow_) {
            originalProcs_[3] = originalProcs_[1];
        } else if (frameWindow_ == userWindow_) {
            originalProcs_[3] = originalProcs_[0];
        } else {
            originalProcs_[3] =
                SubclassWindow(kRoleFrame, frameWindow_, HookMDIFrameProc, nullptr);
        }
    }
}

long DisplayWindow::UnsubclassUserWindows() {
    if (frameWindow_ != nullptr) {
        if (originalProcs_[3] != nullptr && frameWindow_ != containerWindow_ &&
            frameWindow_ != topLevelWindow_ && frameWindow_ != userWindow_) {
            SubclassWindow(kRoleFrame, frameWindow_, originalProcs_[3], HookMDIFrameProc);
        }
        frameWindow_ = nullptr;
        originalProcs_[3] = nullptr;
    }
    if (containerWindow_ != nullptr) {
        if (originalProcs_[2] != nullptr && containerWindow_ != topLevelWindow_ &&
            containerWindow_ != userWindow_) {
            SubclassWindow(kRoleContainer, containerWindow_, originalProcs_[2],
                           HookMDIClientWndProc);
        }
        containerWindow_ = nullptr;
        originalProcs_[2] = nullptr;
    }
    if (topLevelWindow_ != nullptr) {
        if (originalProcs_[1] != nullptr && topLevelWindow_ != userWindow_) {
            SubclassWindow(kRoleTopLevel, topLevelWindow_, originalProcs_[1], HookParentWndProc);
        }
        topLevelWindow_ = nullptr;
        originalProcs_[1] = nullptr;
    }
    if (userWindow_ != nullptr && originalProcs_[0] != nullptr) {
        if ((childDisplayFlags_ & 2) != 0 && subclassParents_ == -9997) {
            SubclassWindow(kRoleFrame, userWindow_, originalProcs_[0], HookMDIFrameProc);
        } else {
            SubclassWindow(kRoleUser, userWindow_, originalProcs_[0], HookWndProc);
        }
    }
    originalProcs_[0] = nullptr;
    mdiFrameByStyle_ = 0;
    if ((pinFlags_ & 1) != 0) {
        HMODULE hold = nullptr;
        {
            ScopedLock lock(DisplayListLock);
            ScopedLock pending(PendingUnsubclassLock);
            if (Idle() && !pendingListed_ && pinnedModule_ != nullptr) {
                hold = pinnedModule_;
                pinnedModule_ = nullptr;
            } else if (pinnedModule_ != nullptr) {
                pinFlags_ |= 2;
            }
        }
        ReleaseModuleHold(hold);
    }
    return 1;
}
