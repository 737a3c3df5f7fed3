// The user hook functions of a display window: setting and removing them, and the events that
// hand them the window's information blocks. They are called with the hook lock held, on the
// thread that raised the event.
#include "command/CriticalSection.h"
#include "display/window/DisplayWindow.h"

namespace {

constexpr long kRemoveBit = 0x4000000;
constexpr long kDisplayHook = 1;
constexpr long kMessageHook = 4;
constexpr long kWindowBeforeHook = 0x20000002;
constexpr long kWindowAfterHook = 0x10000002;
constexpr long kVSyncHook = 9;

using BlockHookFn = void(WINAPI*)(void* block, void* data);

}  // namespace

// Swaps one function and data pair under hookLock_ and answers the function set before, or 0. The
// vertical-sync type goes to its own two methods, which also start and stop a thread. An unknown
// type changes nothing and answers `data` as it came.
uintptr_t DisplayWindow::HookFunction(long type, void* function, void* data) {
    // A null function counts as a removal: type 4 without a function is handled as 0x4000004, and
    // both words end up null.
    if (function == nullptr && (type & kRemoveBit) == 0) {
        type |= kRemoveBit;
    }
    const bool remove = (type & kRemoveBit) != 0;
    const long base = type & ~kRemoveBit;
    // Leaves before hookLock_ is taken. The sync methods take vsyncLock_ first and hookLock_
    // second; holding hookLock_ here would reverse that order.
    if (base == kVSyncHook) {
        return remove ? RemoveVSyncHook() : SetVSyncHook(function, data);
    }
    FillHookInfoIds(shownBuffer_);
    ScopedLock lock(hookLock_);
    void** fn = nullptr;
    void** fnData = nullptr;
    switch (base) {
    case kDisplayHook: fn = &displayHookFn_; fnData = &displayHookData_; break;
    case kMessageHook: fn = &messageHookFn_; fnData = &messageHookData_; break;
    case kWindowBeforeHook: fn = &windowBeforeHookFn_; fnData = &windowBeforeHookData_; break;
    case kWindowAfterHook: fn = &windowAfterHookFn_; fnData = &windowAfterHookData_; break;
    default: return reinterpret_cast<uintptr_t>(data);
    }
    // Both words change under the lock that RaiseHookEvent holds during a call, so a call gets a
    // matching pair, and a removal from another thread waits until a running call has returned.
    const uintptr_t previous = reinterpret_cast<uintptr_t>(*fn);
    *fn = remove ? nullptr : function;
    *fnData = remove ? nullptr : data;
    return previous;
}

// `type` picks the hook pair and the block to fill. For the message hook value2 is the address of
// a MessageRecord and the position and size are not used; the display hook does not store value1
// and value2.
void DisplayWindow::RaiseHookEvent(long type, long event, long x, long y, long width,
                                   long height, long value1, long value2) {
    void* const* fn = nullptr;
    void* const* fnData = nullptr;
    int32_t* block = nullptr;
    switch (type) {
    case kDisplayHook: fn = &displayHookFn_; fnData = &displayHookData_; block = displayInfo_; break;
    case kMessageHook: fn = &messageHookFn_; fnData = &messageHookData_; block = messageInfo_; break;
    case kWindowBeforeHook:
        fn = &windowBeforeHookFn_;
        fnData = &windowBeforeHookData_;
        block = windowInfo_;
        break;
    case kWindowAfterHook:
        fn = &windowAfterHookFn_;
        fnData = &windowAfterHookData_;
        block = windowInfo_;
        break;
    default: return;
    }
    // A first look without the lock, so that an event nobody hooks costs little. It decides
    // nothing else: the function is read again under the lock.
    if (*fn == nullptr || block == nullptr) {
        return;
    }
    ScopedLock lock(hookLock_);
    // Removed by another thread since the test above.
    const auto call = reinterpret_cast<BlockHookFn>(*fn);
    if (call == nullptr) {
        return;
    }
    ++hookCallDepth_;
    if (type == kDisplayHook) {
        SetDisplayInfo(68, kDisplayHook);
        SetDisplayInfo(72, event);
        SetDisplayInfo(76, x);
        SetDisplayInfo(80, y);
        SetDisplayInfo(84, width);
        SetDisplayInfo(88, height);
    } else if (type == kMessageHook) {
        SetMessageInfo(36, kMessageHook);
        // The record must stay alive until this method returns. With value2 0 the first four words
        // keep what they held before.
        const auto* record = reinterpret_cast<const MessageRecord*>(static_cast<uintptr_t>(value2));
        if (record != nullptr) {
            SetMessageInfo(0, reinterpret_cast<uintptr_t>(record->window));
            SetMessageInfo(4, record->message);
            SetMessageInfo(8, record->wParam);
            SetMessageInfo(12, record->lParam);
        }
    } else {
        if (window_ != nullptr) {
            SetWindowInfo(0, reinterpret_cast<uintptr_t>(window_));
        }
        SetWindowInfo(72, static_cast<uint32_t>(type));
        SetWindowInfo(76, event);
        SetWindowInfo(80, x);
        SetWindowInfo(84, y);
        SetWindowInfo(88, width);
        SetWindowInfo(92, height);
        // The four clip edges land at 120, 124, 128 and 132, between value1 at 116 and value2 at
        // 136.
        for (int i = 0; i < 4; ++i) {
            SetWindowInfo(120 + 4 * i, clipBoxRect_[i]);
        }
        SetWindowInfo(116, value1);
        SetWindowInfo(136, value2);
    }
    // The lock is still held because the block is shared: before and after events fill the same
    // windowInfo_, and another event would change it while the user's function reads it.
    call(block, *fnData);
    --hookCallDepth_;
}

// A data code lies 3 above its function code, or 1 above for the vertical-sync pair: 0x20000C36 is
// 0x20000000 + 3126, and its data is 3129 with the same high bit. A hook that is not set answers
// true with 0; an unknown type leaves *value alone.
bool DisplayWindow::InquireHook(long type, long* value) {
    void* word = nullptr;
    switch (type) {
    case 3020: word = vsyncHookFn_; break;
    case 3021: word = vsyncHookData_; break;
    case 3120: word = displayHookFn_; break;
    case 3123: word = displayHookData_; break;
    case 0x20000C36: word = windowBeforeHookFn_; break;
    case 0x20000C39: word = windowBeforeHookData_; break;
    case 0x10000C36: word = windowAfterHookFn_; break;
    case 0x10000C39: word = windowAfterHookData_; break;
    case 3132: word = messageHookFn_; break;
    case 3135: word = messageHookData_; break;
    default: return false;
    }
    *value = static_cast<long>(reinterpret_cast<uintptr_t>(word));
    return true;
}
