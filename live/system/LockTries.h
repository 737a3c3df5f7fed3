// Locks that a window or hook thread only tries: such a thread gives its work up rather than
// wait on a command thread that holds the lock while it waits for this very thread (a display
// free stopping the window thread). TryEnterCriticalSection is looked up, not imported, so that
// the driver still loads on Windows 9x, which lacks it.
#pragma once

#include <windows.h>

// KERNEL32's TryEnterCriticalSection; null on Windows 9x.
BOOL(WINAPI* TryEnterEntry())(CRITICAL_SECTION*);

// Tries up to `tries` times, `sleepMs` apart; true when the lock is now held. `giveUp`, when
// given, ends the tries at once when it answers true (the holder is known to wait for this
// thread). Without the entry (Windows 9x) the lock is entered, waiting, as that family's
// drawing does, unless `giveUp` says so.
bool TryLockBounded(CRITICAL_SECTION& lock, bool (*giveUp)() = nullptr, int tries = 30,
                    DWORD sleepMs = 3);

// One try; false without the entry.
bool TryLockOnce(CRITICAL_SECTION& lock);
