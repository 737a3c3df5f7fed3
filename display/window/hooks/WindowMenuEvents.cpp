// Window event 15: one menu pass of the display's window (entered, items selected, closed)
// reported as a before event when it starts and an after event with the last choice.
#include "display/window/DisplayWindow.h"

namespace {

constexpr long kWindowBeforeHook = 0x20000002;
constexpr long kWindowAfterHook = 0x10000002;
constexpr long kMenuEvent = 15;
constexpr long kOwnMenuBit = 0x10000;
constexpr long kSystemMenuEntered = 256;

// The three zoom items have fixed codes. Others count just under a top-level window's menu, where
// item 5 becomes 0x10005.
long ZoomItemCode(UINT item, bool topLevelMenu) {
    switch (item) {
    case 10: return 522;
    case 20: return 523;
    case 30: return 524;
    default: return topLevelMenu ? static_cast<long>(item) | kOwnMenuBit : -1;
    }
}

// Items 1 and 2 are tested before the mask, which would turn both into 0. Windows uses the low
// four bits of a system command itself, so 0xF012 is masked to SC_MOVE and gives 258.
long SystemItemCode(UINT item) {
    switch (item) {
    case 1: return 264;  // "Menu &Bar"
    case 2: return 265;  // "Title &Off"
    default: break;
    }
    switch (item & 0xFFF0) {
    case SC_RESTORE: return 257;
    case SC_MOVE: return 258;
    case SC_SIZE: return 259;
    case SC_MINIMIZE: return 260;
    case SC_MAXIMIZE: return 261;
    case SC_CLOSE: return 262;
    case SC_TASKLIST: return 263;
    default: return -1;
    }
}

}  // namespace

void DisplayWindow::ReportMenuSelect(HMENU menu, WPARAM itemWord, long /*type*/) {
    const long* r = imageScreenRect_;
    if (menu == nullptr) {
        // A close without a reported entry raises nothing, so an after event has its before event.
        if (menuSelectMenu_ != nullptr) {
            SetWindowInfo(112, static_cast<uint32_t>(menuSelectCode_));
            RaiseHookEvent(kWindowAfterHook, kMenuEvent, r[0], r[1], r[2], r[3], 0, 0);
        }
        menuSelectMenu_ = nullptr;
        menuSelectCode_ = 0;
        return;
    }
    const UINT item = LOWORD(itemWord);
    const UINT flags = HIWORD(itemWord);
    // Must be read before menuSelectMenu_ is set below; it marks the start of a pass.
    const bool first = menuSelectMenu_ == nullptr;
    HMENU ofInterest = topLevelWindow_ != nullptr ? GetMenu(topLevelWindow_) : zoomMenu_;
    long code = 0;
    // Popups of a menu bar have handles of their own, so the bit in the last code also marks the
    // pass as the window's own.
    if ((ofInterest != nullptr && menu == ofInterest) || (menuSelectCode_ & kOwnMenuBit) != 0) {
        // For a popup the low word is an index, so 0 is a real choice there.
        if (item == 0 && (flags & MF_POPUP) == 0) {
            return;
        }
        code = ZoomItemCode(item, topLevelWindow_ != nullptr);
    } else {
        code = first ? kSystemMenuEntered : SystemItemCode(item);
    }
    menuSelectMenu_ = menu;
    menuSelectCode_ = code;
    if (first) {
        SetWindowInfo(112, static_cast<uint32_t>(code));
        RaiseHookEvent(kWindowBeforeHook, kMenuEvent, r[0], r[1], r[2], r[3], 0, 0);
    }
}
