/*
 * Takes critical sections without an unbounded wait where the system offers
 * TryEnterCriticalSection, with the entry looked up once and kept in a static.
 */
#include "live/system/LockTries.h"

BOOL(WINAPI* TryEnterEntry())(CRITICAL_SECTION*) {
    typedef BOOL(WINAPI * TryEnterFn)(CRITICAL_SECTION*);
    static const TryEnterFn entry = reinterpret_cast<TryEnterFn>(
        GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "TryEnterCriticalSection"));
    return entry;
}

bool TryLockBounded(CRITICAL_SECTION& lock, bool (*giveUp)(), int tries, DWORD sleepMs) {
    const auto tryEnter = TryEnterEntry();
    if (tryEnter == nullptr) {
        if (giveUp != nullptr && giveUp()) {
            return false;
        }
        EnterCriticalSection(&lock);
        return true;
    }
    // With the default 30 tries and 3 ms there are at most 29 sleeps, nominally 87 ms; the last
    // failure returns without sleeping.
    for (int taken = 1; !tryEnter(&lock); ++taken) {
        if (taken >= tries || (giveUp != nullptr && giveUp())) {
            return false;
        }
        Sleep(sleepMs);
    }
    return true;
}

bool TryLockOnce(CRITICAL_SECTION& lock) {
    const auto tryEnter = TryEnterEntry();
    return tryEnter != nullptr && tryEnter(&lock) != FALSE;
}
