// Which window thread a command thread is waiting for while that thread paints an update: a
// window-event hook on that thread that cannot have a lock gives up at once instead of trying
// for a while, since the lock's holder is likely the very thread waiting for it.
#pragma once

#include <windows.h>

#include <atomic>

class AwaitedPaint {
public:
    // Marks `windowThread` as awaited for the scope; the mark before is put back after. 0
    // marks nothing.
    explicit AwaitedPaint(DWORD windowThread);
    ~AwaitedPaint();
    AwaitedPaint(const AwaitedPaint&) = delete;
    AwaitedPaint& operator=(const AwaitedPaint&) = delete;

    // True on a window thread that some command thread is waiting for now. One process-wide
    // mark: updates of several windows at once may hide one another's, and a hook then tries
    // for the lock as it would without the mark.
    static bool IsAwaitedThread();

private:
    static std::atomic<DWORD> awaited_;
    bool marked_;
    DWORD before_;
};
