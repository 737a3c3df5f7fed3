/*
 * Sets up and tears down a display's state and provides its display lock, which counts levels and
 * records its owner. The ordinary mode blocks until the lock is held. In drawing mode, threads on
 * the window side try for a limited number of turns and dispatch paints in between, while other
 * threads block or, without a try-enter entry, first give way to windowWantsLock_. Each Lock that
 * returns true needs one Unlock on the same thread.
 */
#include "live/state/DisplayState.h"

#include "command/CoreApi.h"
#include "live/VgaSystem.h"
#include "live/selection/WindowPaints.h"

DisplayState::DisplayState(VgaSystem* owner) : owner_(owner) {
    InitializeCriticalSection(&displayLock_);
    InitializeCriticalSection(&grabHookLock_);
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    // Windows 9x cannot try a critical section; there the drawing waits give way instead.
    if (version.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS) {
        // The entry is looked up at run time, so tryEnter_ may stay null, and Lock has a path for
        // that. The module reference is given back in the destructor.
        kernel32_ = LoadLibraryA("KERNEL32.DLL");
        if (kernel32_ != nullptr) {
            tryEnter_ = reinterpret_cast<TryEnterFn>(
                reinterpret_cast<void*>(GetProcAddress(kernel32_, "TryEnterCriticalSection")));
        }
    }
}

// No thread may still hold or wait for either critical section here. The noTearing_ member is
// destroyed after this body has run.
DisplayState::~DisplayState() {
    if (lutBuffer_ != 0) {
        CoreBufFree(lutBuffer_);
        lutBuffer_ = 0;
    }
    // The buffer over the window's screen rectangle is the display's own, whatever tracking did.
    if (windowRegionBuffer_ != 0) {
        CoreBufFree(windowRegionBuffer_);
        windowRegionBuffer_ = 0;
    }
    DeleteCriticalSection(&grabHookLock_);
    DeleteCriticalSection(&displayLock_);
    if (kernel32_ != nullptr) {
        FreeLibrary(kernel32_);
    }
}

bool DisplayState::IsWindowThread() const {
    // A stored id of 0 means that no such thread is known, so it is left out of the comparison.
    const DWORD self = GetCurrentThreadId();
    return (windowThreadA_ != 0 && self == windowThreadA_) ||
           (windowThreadB_ != 0 && self == windowThreadB_);
}

bool IsDisplayWindowThread(const DisplayState* state) {
    return state != nullptr && state->IsWindowThread();
}

bool DisplayState::OnWindowSide() const {
    if (IsWindowThread()) {
        return true;
    }
    // The pseudo-live thread draws like a window thread; none runs until live grabs exist.
    const DWORD passer = owner_ != nullptr ? owner_->LiveGrab().pseudoLive.passThread : 0;
    return passer != 0 && passer == GetCurrentThreadId();
}

// Called with the section already entered, once per level; a nested entry writes the same owner
// again and only the count grows.
void DisplayState::Take() {
    lockOwner_.store(GetCurrentThreadId());
    lockCount_.fetch_add(1);
}

bool DisplayState::Lock(int mode) {
    if (mode != kLockDrawing) {
        EnterCriticalSection(&displayLock_);
        Take();
        return true;
    }
    if (!OnWindowSide()) {
        if (tryEnter_ != nullptr) {
            EnterCriticalSection(&displayLock_);
            Take();
            return true;
        }
        // The last look comes after the fifth sleep; the sixth ends the wait.
        for (int sleeps = 0; sleeps < kLockTurns; ++sleeps) {
            if (windowWantsLock_.load() == 0) {
                EnterCriticalSection(&displayLock_);
                Take();
                return true;
            }
            Sleep(kLockSleepMs);
        }
        return false;
    }
    windowWantsLock_.store(1);
    bool held = false;
    const DWORD self = GetCurrentThreadId();
    // With a try-enter entry, each turn tries, sleeps and tries again: six turns make up to twelve
    // tries and six sleeps of 3 ms.
    for (int turn = 0; turn < kLockTurns && !held; ++turn) {
        if (tryEnter_ != nullptr) {
            if (tryEnter_(&displayLock_)) {
                held = true;
            } else {
                Sleep(kLockSleepMs);
                if (tryEnter_(&displayLock_)) {
                    held = true;
                } else {
                    DispatchPendingPaints();
                }
            }
        } else {
            const DWORD owner = lockOwner_.load();
            // A lock held by this same thread does not count as taken, because its owner can enter
            // a critical section again.
            if (owner != 0 && lockCount_.load() != 0 && owner != self) {
                Sleep(kLockSleepMs);
                DispatchPendingPaints();
            } else {
                EnterCriticalSection(&displayLock_);
                held = true;
            }
        }
    }
    if (held) {
        Take();
    }
    // Cleared on failure too, or command threads that give way to the flag would go on waiting for
    // a window thread that has left.
    windowWantsLock_.store(0);
    return held;
}

void DisplayState::Unlock(int) {
    // fetch_sub returns the old count, so 1 marks the last level. The owner is cleared before the
    // section is left, so the next holder's id is not overwritten.
    if (lockCount_.fetch_sub(1) == 1) {
        lockOwner_.store(0);
    }
    LeaveCriticalSection(&displayLock_);
}
