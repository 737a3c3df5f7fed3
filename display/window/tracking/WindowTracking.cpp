// Window tracking through the system-hook DLL: the registration, the decision whether an event
// changes the visible part of the display window (before and after it takes effect), the clip
// events, the Ctrl and Alt keys, console activation and full-window drag.
#include <algorithm>
#include <cstring>
#include <new>

#include "command/CriticalSection.h"
#include "command/DriverGlobals.h"
#include "command/FunctionCodes.h"
#include "display/window/DisplayList.h"
#include "display/window/DisplayWindow.h"
#include "display/window/hooks/WindowHookTypes.h"
#include "display/window/subclass/ModuleHold.h"
#include "display/window/tracking/SysHook.h"

namespace {

using namespace sys_hook;


// The last WINDOWPOS of the CallWndProc and of the CallWndProcRet hook, shared by all displays.
WindowPosRecord g_cachedPosBefore = {};
WindowPosRecord g_cachedPosAfter = {};
long g_dragFullWindowsState = VALUE_DEFAULT;

uint32_t Word(const uint8_t* event, int offset) {
    uint32_t value = 0;
    std::memcpy(&value, event + offset, sizeof(value));
    return value;
}

WindowPosRecord PosOf(const uint8_t* event) {
    WindowPosRecord pos;
    std::memcpy(&pos, event + kEventWindowPos, sizeof(pos));
    return pos;
}

bool IsTopLevelWindow(HWND window) {
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == window) {
            return true;
        }
    }
    return false;
}

HWND RootOf(HWND window) {
    HWND root = window;
    for (HWND parent = GetParent(root); parent != nullptr; parent = GetParent(root)) {
        root = parent;
    }
    return root;
}

bool IsAncestorOrSelf(HWND a, HWND b) {
    for (HWND w = b; w != nullptr; w = GetParent(w)) {
        if (w == a) {
            return true;
        }
    }
    return false;
}

bool ClassIs(const uint8_t* event, const char* name) {
    char text[129];
    std::memcpy(text, event + kEventClass, 128);
    text[128] = '\0';
    return std::strcmp(text, name) == 0;
}

long Count(const RGNDATA* list) { return list != nullptr ? static_cast<long>(list->rdh.nCount) : 0; }

bool SameLists(const RGNDATA* a, const RGNDATA* b) {
    if (Count(a) != Count(b)) {
        return false;
    }
    return std::memcmp(a->Buffer, b->Buffer, Count(a) * sizeof(RECT)) == 0;
}

}  // namespace

void DisplayWindow::RegisterTracking() {
    trackingHandle_ = SysHookRegister(kTrackingMask, classInstance_, window_, 0, &SysHookCallback,
                                      0, 1, this);
    if (trackingHandle_ != 0 && (debugFlags_ & 0x800) != 0) {
        SysHookSet(trackingHandle_, 2, 1, 1);
    }
    if (shellHookMessage_ == 0) {
        shellHookMessage_ = RegisterWindowMessageA("SHELLHOOK");
    }
}

void DisplayWindow::UnregisterTracking() {
    if (trackingHandle_ == 0) {
        return;
    }
    SysHookSet(trackingHandle_, 5, 1, 1);
    SysHookUnregister(trackingHandle_);
    trackingHandle_ = 0;
}

void DisplayWindow::ReportClipChange(const RGNDATA* clipList, long mode, long forced, long phase) {
    if (Count(clipList) == 0) {
        mode &= ~3;
    }
    if (forced != 0) {
        forcedPseudoState_ = forced;
    }
    if (forcedPseudoState_ == 2) {
        mode = (mode & ~1) | 4;
    }
    clipMode_ = (mode & 3) == 3 ? 1 : 0;
    clipPseudoFlag_ = mode & 4;
    ++clipEventCounters_[phase == kWindowHookBefore ? 0 : 1];
    const RECT bound = clipList != nullptr ? clipList->rdh.rcBound : RECT{0, 0, 0, 0};
    RaiseHookEvent(phase, 19, bound.left, bound.top, bound.right - bound.left,
                   bound.bottom - bound.top, mode,
                   static_cast<long>(reinterpret_cast<uintptr_t>(clipList)));
}

long DisplayWindow::MessageWndHookProc(uint32_t hookBit, uint8_t* event,
                                       const uint32_t* registration) {
    const uint32_t message = Word(event, kEventMessage);
    if ((hookBit & (kCallWndProc | kCallWndProcRet)) != 0) {
        if (message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED) {
            WindowPosRecord pos = PosOf(event);
            if ((hookBit & kCallWndProc) != 0) {
                g_cachedPosBefore = pos;
            }
            if ((hookBit & kCallWndProcRet) != 0) {
                g_cachedPosAfter = pos;
            }
            if (RootOf(pos.window) != RootOf(window_) && !IsTopLevelWindow(pos.window)) {
                return 1;
            }
            const uint32_t mask = registration[0];
            if ((mask & (kCallWndProc | kCallWndProcRet)) == (kCallWndProc | kCallWndProcRet)) {
                const bool menu = ClassIs(event, "#32768");
                if ((hookBit & kCallWndProc) != 0 && !menu) {
                    return 1;
                }
                if ((hookBit & kCallWndProcRet) != 0) {
                    if (menu) {
                        return 1;
                    }
                    if ((pos.flags & SWP_NOZORDER) == 0 &&
                        g_cachedPosBefore.insertAfter != g_cachedPosAfter.insertAfter) {
                        // The insert-after window as it was asked for.
                        g_cachedPosAfter.insertAfter = g_cachedPosBefore.insertAfter;
                        pos.insertAfter = g_cachedPosBefore.insertAfter;
                        std::memcpy(event + kEventWindowPos, &pos, sizeof(pos));
                    }
                }
            }
        }
        HandleClipListChange(hookBit, event, registration);
        return 1;
    }
    if ((hookBit & kGetMessage) != 0) {
        const HWND activated = reinterpret_cast<HWND>(static_cast<uintptr_t>(Word(event, kEventLParam)));
        if (message != shellHookMessage_ || shellHookMessage_ == 0 ||
            (Word(event, kEventWParam) & 0xFF) != HSHELL_WINDOWACTIVATED || activated == nullptr) {
            return 1;
        }
        char name[256] = {};
        bool console = false;
        bool consoleClass = false;
        if (GetClassNameA(activated, name, sizeof(name)) != 0) {
            consoleClass = std::strcmp(name, "ConsoleWindowClass") == 0;
            console = consoleClass || std::strcmp(name, "tty") == 0;
            if (!console) {
                TrackWindowDrag(0, 0, 0);
            } else {
                const long wasContinuous = clipMode_;
                UpdateClipList();
                TrackWindowDrag(1, 1, 1);
                ReportClipChange(clipBufA_, 0, 2, kWindowHookBefore);
                if (wasContinuous != 0 && consoleClass) {
                    RedrawWindow(activated, nullptr, nullptr,
                                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ERASENOW |
                                     RDW_FRAME);
                }
                ReportClipChange(clipBufA_, 2, 2, kWindowHookAfter);
            }
        }
        ctrlDown_ = GetAsyncKeyState(VK_CONTROL) < 0 ? 1 : 0;
        altDown_ = GetAsyncKeyState(VK_MENU) < 0 ? 1 : 0;
        delDown_ = GetAsyncKeyState(VK_DELETE) < 0 ? 1 : 0;
        tabDown_ = GetAsyncKeyState(VK_TAB) < 0 ? 1 : 0;
        if (ctrlDown_ == 0 && altDown_ == 0) {
            UpdateClipList();
            if (!console && Count(clipBufA_) == 1) {
                ReportClipChange(clipBufA_, 0, 1, kWindowHookBefore);
                ReportClipChange(clipBufA_, 3, 1, kWindowHookAfter);
            }
            SysHookSet(trackingHandle_, 7, 0, 0);
            keysForcePseudo_ = 0;
        }
        return 1;
    }
    if ((hookBit & kKeyboard) != 0) {
        const uint32_t key = Word(event, kEventWParam);
        const long down = (Word(event, kEventLParam) & 0x80000000u) == 0 ? 1 : 0;
        switch (key) {
        case VK_CONTROL: ctrlDown_ = down; break;
        case VK_MENU: altDown_ = down; break;
        case VK_DELETE: delDown_ = down; break;
        case VK_TAB: tabDown_ = down; break;
        default: return 1;
        }
        if (ctrlDown_ != 0 || altDown_ != 0) {
            ReportClipChange(clipBufA_, 0, 0, kWindowHookBefore);
            ReportClipChange(clipBufA_, 2, 0, kWindowHookAfter);
            SysHookSet(trackingHandle_, 7, (ctrlDown_ != 0) != (altDown_ != 0) ? 1 : 0, 0);
            keysForcePseudo_ = 1;
        } else if (keysForcePseudo_ != 0) {
            ReportClipChange(clipBufA_, 0, 0, kWindowHookBefore);
            ReportClipChange(clipBufA_, Count(clipBufA_) == 1 ? 3 : 2, 0, kWindowHookAfter);
            SysHookSet(trackingHandle_, 7, 0, 0);
            keysForcePseudo_ = 0;
        }
    }
    return 1;
}

void DisplayWindow::HandleClipListChange(uint32_t hookBit, uint8_t* event,
                                         const uint32_t* registration) {
    const uint32_t message = Word(event, kEventMessage);
    const WindowPosRecord pos = PosOf(event);
    const HWND w = pos.window;
    const UINT flags = pos.flags;
    if (message == WM_WINDOWPOSCHANGING) {
        bool raise = false;
        {
            ScopedLock lock(clipListLock_);
            if (clipBufA_ == nullptr || clipBufB_ == nullptr || w == nullptr) {
                return;
            }
            HWND parent = GetParent(w);
            const LONG style = GetWindowLongA(w, GWL_STYLE);
            const bool cV = (style & WS_VISIBLE) != 0;
            const HWND cZ = GetZOrderKey(GetWindow(w, GW_HWNDPREV), false);
            RECT c = {0, 0, 0, 0};
            GetWindowRect(w, &c);
            HWND fZ = cZ;
            if ((flags & SWP_NOZORDER) == 0) {
                HWND above = nullptr;
                if (pos.insertAfter == HWND_BOTTOM) {
                    HWND last = GetWindow(w, GW_HWNDLAST);
                    above = last == w ? GetWindow(w, GW_HWNDPREV) : last;
                } else if (pos.insertAfter != HWND_TOP && pos.insertAfter != HWND_TOPMOST &&
                           pos.insertAfter != HWND_NOTOPMOST) {
                    above = pos.insertAfter;
                }
                fZ = above != nullptr ? GetZOrderKey(above, true) : nullptr;
            }
            RECT f = c;
            if ((flags & SWP_NOMOVE) == 0) {
                POINT at = {pos.x, pos.y};
                if ((style & WS_CHILD) != 0 && parent != nullptr) {
                    ClientToScreen(parent, &at);
                }
                f.left = at.x;
                f.top = at.y;
            }
            f.right = f.left + ((flags & SWP_NOSIZE) == 0 ? pos.width : c.right - c.left);
            f.bottom = f.top + ((flags & SWP_NOSIZE) == 0 ? pos.height : c.bottom - c.top);
            const bool fV = (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) != 0
                                ? (flags & SWP_SHOWWINDOW) != 0
                                : cV;
            const bool chV = cV != fV;
            const bool chZ = cZ != fZ;
            const bool chP = c.left != f.left || c.top != f.top;
            const bool chS = (c.right - c.left) != (f.right - f.left) ||
                             (c.bottom - c.top) != (f.bottom - f.top);
            const bool chF = (flags & SWP_FRAMECHANGED) != 0;
            const bool inPar = IsAncestorOrSelf(w, window_);
            HRGN rc = CreateRectRgnIndirect(&c);
            HRGN rf = CreateRectRgnIndirect(&f);
            HRGN changed = CreateRectRgn(0, 0, 0, 0);
            if (changed != nullptr && rc != nullptr && rf != nullptr) {
                CombineRgn(changed, rc, rf, chZ ? RGN_OR : RGN_XOR);
            }
            RECT client = {clientScreenX_, clientScreenY_, clientScreenX_ + clientWidth_,
                           clientScreenY_ + clientHeight_};
            RECT covered;
            IntersectRect(&covered, &c, &client);
            RegionOp ops[4] = {
                {covered.left, covered.top, covered.right, covered.bottom, 1, RGN_OR},
                {0, 0, 0, 0, 1, RGN_AND},
                {static_cast<long>(reinterpret_cast<uintptr_t>(changed)), 0, 0, 0, 2, RGN_AND},
                {0, 0, 0, 0, 0, 0}};
            if (changed == nullptr) {
                ops[2].mode = 0;
            }
            // Each build gets the buffer's whole capacity: the size it answers is that of the
            // list written, and taken as the capacity it would refuse the next, longer list
            // (the window then never seen covered).
            DWORD capacity = clipBufBSize_;
            BuildClipRegion(ops, &clipBufB_, &capacity);
            const bool cmEmpty = Count(clipBufB_) == 0;
            for (HRGN r : {rc, rf, changed}) {
                if (r != nullptr) {
                    DeleteObject(r);
                }
            }
            RegionOp visible[2] = {{0, 0, 0, 0, 1, RGN_AND}, {0, 0, 0, 0, 0, 0}};
            capacity = clipBufBSize_;
            BuildClipRegion(visible, &clipBufB_, &capacity);
            const bool cch = chV || chF || (cV && (chZ || chP || chS) && (inPar || !cmEmpty));
            if (chZ && GetWindow(w, GW_OWNER) != nullptr && !ClassIs(event, "#32768")) {
                RememberOwnedZOrder(w, fZ);
            }
            raise = cch;
        }
        if (raise) {
            ReportClipChange(clipBufB_, 2, 0, kWindowHookBefore);
        }
        return;
    }
    if (message == WM_WINDOWPOSCHANGED) {
        ComputeImageRect(1);
        RGNDATA* current = nullptr;
        long mode = 0;
        {
            ScopedLock lock(clipListLock_);
            if (clipBufA_ == nullptr || clipBufB_ == nullptr) {
                return;
            }
            const bool cV = w != nullptr && (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0;
            const bool showHide = (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) != 0;
            const bool chF = (flags & SWP_FRAMECHANGED) != 0;
            const bool inPar = w != nullptr && IsAncestorOrSelf(w, window_);
            const bool same = SameLists(clipBufA_, clipBufB_);
            const bool cch = showHide || chF || (cV && (inPar || !same));
            ForgetOwnedZOrder(w);
            if (!cch && clipEventCounters_[0] <= clipEventCounters_[1]) {
                return;
            }
            const long n = Count(clipBufB_);
            mode = n == 1 && keysForcePseudo_ == 0 ? 3 : n > 1 ? 2 : 0;
            std::swap(clipBufA_, clipBufB_);
            std::swap(clipBufASize_, clipBufBSize_);
            current = clipBufA_;
        }
        // Raised after the lock: the user's hook may ask the clip-list inquiries. The list it
        // gets is the current one, which only the next after phase replaces.
        ReportClipChange(current, mode, 0, kWindowHookAfter);
        return;
    }
    if ((message == WM_HSCROLL || message == WM_VSCROLL) &&
        reinterpret_cast<HWND>(static_cast<uintptr_t>(Word(event, kEventWindow))) != window_) {
        if (clipBufA_ == nullptr || clipBufB_ == nullptr) {
            return;
        }
        if ((hookBit & kCallWndProc) != 0) {
            ReportClipChange(clipBufB_, 2, 0, kWindowHookBefore);
        }
        if ((hookBit & kCallWndProcRet) != 0) {
            ComputeImageRect(1);
            const long n = Count(clipBufB_);
            ReportClipChange(clipBufB_, n == 1 && keysForcePseudo_ == 0 ? 3 : n > 1 ? 2 : 0, 0,
                             kWindowHookAfter);
        }
        return;
    }
    if ((hookBit & kCallWndProc) != 0 &&
        (message == WM_ENTERSIZEMOVE || message == WM_EXITSIZEMOVE)) {
        // The display's own drag (its window or an ancestor in the move loop) is what control
        // 3173 acts on. The loop's end counts as no display dragged, which is what switches
        // full-window drag back on.
        const HWND moving = reinterpret_cast<HWND>(static_cast<uintptr_t>(Word(event, kEventWindow)));
        const bool entering = message == WM_ENTERSIZEMOVE;
        const long ours = entering && moving != nullptr && IsAncestorOrSelf(moving, window_) ? 1 : 0;
        TrackWindowDrag(entering ? 1 : 0, 0, ours);
    }
}

HWND DisplayWindow::GetZOrderKey(HWND window, bool useRemembered) const {
    HWND w = window;
    if (useRemembered && w != nullptr) {
        for (OwnedZOrder* node = ownedZOrderList_; node != nullptr; node = node->next) {
            if (node->window == w) {
                w = node->key;
                break;
            }
        }
    }
    for (; w != nullptr; w = GetWindow(w, GW_HWNDPREV)) {
        if ((GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0 ||
            (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) {
            return w;
        }
    }
    return nullptr;
}

void DisplayWindow::RememberOwnedZOrder(HWND window, HWND key) {
    for (OwnedZOrder* node = ownedZOrderList_; node != nullptr; node = node->next) {
        if (node->window == window) {
            node->key = key;
            return;
        }
    }
    auto* node = new (std::nothrow) OwnedZOrder{window, key, ownedZOrderList_};
    if (node != nullptr) {
        ownedZOrderList_ = node;
        ++ownedZOrderCount_;
    }
}

void DisplayWindow::ForgetOwnedZOrder(HWND window) {
    for (OwnedZOrder** link = &ownedZOrderList_; *link != nullptr; link = &(*link)->next) {
        if ((*link)->window == window) {
            OwnedZOrder* node = *link;
            *link = node->next;
            delete node;
            --ownedZOrderCount_;
            return;
        }
    }
}

void DisplayWindow::SwitchDragFullWindows(long on) {
    if (dragFullWindowsAvailable_ == 0) {
        return;
    }
    if (on != 0) {
        if (g_dragFullWindowsState == -9997) {
            SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, 1, nullptr, 0);
        }
        g_dragFullWindowsState = VALUE_DEFAULT;
        return;
    }
    if (g_dragFullWindowsState != VALUE_DEFAULT) {
        return;
    }
    BOOL full = FALSE;
    SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
    SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, 0, nullptr, 0);
    g_dragFullWindowsState = full ? -9997 : -9999;
}

void DisplayWindow::TrackWindowDrag(long dragging, long repaint, long displayDragged) {
    if (dragFullWindowsAvailable_ == 0) {
        return;
    }
    dragFullWindowsSaved_ = dragging;
    if (displayDragged == 0) {
        SwitchDragFullWindows(1);
    } else if (DragFullWindowsControl() == -9999) {
        repaint = 0;
        dragFullWindowsSaved_ = 0;
        SwitchDragFullWindows(0);
    }
    if ((dragging != 0 && repaint != 0) || (dragging == 0 && dragFullWindowsChanged_ != 0)) {
        if (window_ != nullptr &&
            (ctl3081_ == -9997 || (ctl3081_ == VALUE_DEFAULT && ctl3081Auto_ == -9997))) {
            InvalidateRect(window_, nullptr, TRUE);
        }
        dragFullWindowsChanged_ = dragging != 0 ? 1 : 0;
    }
}

bool DisplayWindow::ControlTracking(long type, long value, long* previous, long* applied) {
    *applied = 1;
    switch (type) {
    case 3084:
        if (previous != nullptr) {
            *previous = ctl3084_;
        }
        ctl3084_ = value;
        SysHookSet(trackingHandle_, 8, static_cast<uint32_t>(value), 1);
        return true;
    case 3170:
        if (trackingHandle_ == 0) {
            *applied = value == -1 || value == VALUE_DEFAULT ? 1 : 0;
            return true;
        }
        SysHookSet(trackingHandle_, 9, value != -1 ? 1 : 0, 1);
        SysHookSet(trackingHandle_, 10, static_cast<uint32_t>(value), 1);
        return true;
    default:
        return false;
    }
}

bool DisplayWindow::InquireTracking(long type, long* value) {
    switch (type) {
    case 3121: *value = trackingHandle_ != 0 ? -9997 : -9999; return true;
    case 3170:
        *value = trackingHandle_ != 0 && SysHookGet(trackingHandle_, 9, 0, 1) != 0
                     ? static_cast<long>(SysHookGet(trackingHandle_, 10, 0, 1))
                     : -1;
        return true;
    case 3205: *value = thunderMdiTopLevel_; return true;
    default: return false;
    }
}
