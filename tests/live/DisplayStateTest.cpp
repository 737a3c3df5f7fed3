// The display lock of an extended display's state: a holder takes it again at once, a window
// thread never blocks on it and keeps painting while it waits, and on Windows 9x a command
// thread gives way to a window thread that has announced itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "live/state/DisplayState.h"

namespace {

// A window of the calling thread whose paints are counted; a paint can be made to last, so
// that the thread stays inside its wait for the lock for that long.
class PaintingWindow {
public:
    explicit PaintingWindow(DWORD paintMs) {
        paintMs_ = paintMs;
        paints_ = 0;
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "DisplayStateTestWindow";
        RegisterClassA(&wc);
        window_ = CreateWindowA(wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                nullptr, nullptr, wc.hInstance, nullptr);
        ValidateRect(window_, nullptr);
    }
    ~PaintingWindow() { DestroyWindow(window_); }

    // A WM_PAINT that waits in the thread's queue.
    void QueuePaint() const { InvalidateRect(window_, nullptr, FALSE); }
    static long Paints() { return paints_.load(); }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
        if (message == WM_PAINT) {
            ++paints_;
            Sleep(paintMs_);
            ValidateRect(window, nullptr);
            return 0;
        }
        return DefWindowProcA(window, message, w, l);
    }

    HWND window_;
    static DWORD paintMs_;
    static std::atomic<long> paints_;
};

DWORD PaintingWindow::paintMs_ = 0;
std::atomic<long> PaintingWindow::paints_{0};

DWORD MsSince(DWORD start) { return GetTickCount() - start; }

TEST(DisplayStateLockTest, HolderTakesItAgainAtOnceAndTwoUnlocksFreeIt) {
    DisplayState state(nullptr);
    ASSERT_TRUE(state.Lock(DisplayState::kLockOrdinary));
    ASSERT_TRUE(state.Lock(DisplayState::kLockOrdinary));
    EXPECT_EQ(2, state.LockCount());
    EXPECT_EQ(GetCurrentThreadId(), state.LockOwner());
    state.Unlock(DisplayState::kLockOrdinary);
    EXPECT_EQ(1, state.LockCount());
    EXPECT_EQ(GetCurrentThreadId(), state.LockOwner());
    state.Unlock(DisplayState::kLockOrdinary);
    EXPECT_EQ(0, state.LockCount());
    EXPECT_EQ(0u, state.LockOwner());

    // Free for another thread now, in either mode.
    bool taken = false;
    std::thread other([&] {
        taken = state.Lock(DisplayState::kLockDrawing);
        if (taken) {
            state.Unlock(DisplayState::kLockDrawing);
        }
    });
    other.join();
    EXPECT_TRUE(taken);
}

// A command thread holds the lock far longer than the window thread waits.
TEST(DisplayStateLockTest, WindowThreadGivesUpAfterSixTurnsAndPaintsMeanwhile) {
    DisplayState state(nullptr);
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        state.Lock(DisplayState::kLockOrdinary);
        held = true;
        for (int i = 0; i < 500 && !release; ++i) {
            Sleep(1);
        }
        state.Unlock(DisplayState::kLockOrdinary);
    });
    while (!held) {
        Sleep(1);
    }
    PaintingWindow window(0);
    state.windowThreadA_ = GetCurrentThreadId();
    window.QueuePaint();
    const DWORD start = GetTickCount();
    const bool taken = state.Lock(DisplayState::kLockDrawing);
    const DWORD waited = MsSince(start);
    release = true;
    holder.join();
    EXPECT_FALSE(taken);
    EXPECT_GE(PaintingWindow::Paints(), 1) << "the waiting paint was not dispatched";
    // Six turns of at least one 3 ms sleep each (which Wine may end a little early); bounded,
    // never the holder's whole hold.
    EXPECT_GE(waited, 6u);
    EXPECT_LT(waited, 400u);
    EXPECT_EQ(0, state.LockCount());
}

// The window thread announces itself and stays inside a paint of 120 ms while it waits, so the
// command thread finds the announcement for the whole of its own wait.
TEST(DisplayStateLockTest, CommandThreadGivesWayToAnnouncedWindowThreadOn9x) {
    DisplayState state(nullptr);
#ifndef DIVEDU_FAMILY_WIN98
    // The NT family waits for the lock instead; the 9x rule is reached without the entry.
    EXPECT_TRUE(state.TryEnterBound());
    state.ForgetTryEnter();
#else
    EXPECT_FALSE(state.TryEnterBound());
#endif
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        state.Lock(DisplayState::kLockOrdinary);
        held = true;
        for (int i = 0; i < 1000 && !release; ++i) {
            Sleep(1);
        }
        state.Unlock(DisplayState::kLockOrdinary);
    });
    while (!held) {
        Sleep(1);
    }
    std::atomic<bool> announced{false};
    bool windowTook = true;
    std::thread windowThread([&] {
        PaintingWindow window(120);
        state.windowThreadA_ = GetCurrentThreadId();
        window.QueuePaint();
        announced = true;
        windowTook = state.Lock(DisplayState::kLockDrawing);
        if (windowTook) {
            state.Unlock(DisplayState::kLockDrawing);
        }
    });
    while (!announced) {
        Sleep(1);
    }
    Sleep(20);
    const DWORD start = GetTickCount();
    const bool taken = state.Lock(DisplayState::kLockDrawing);
    const DWORD waited = MsSince(start);
    if (taken) {
        state.Unlock(DisplayState::kLockDrawing);
    }
    release = true;
    windowThread.join();
    holder.join();
    EXPECT_FALSE(taken) << "the command thread did not give way";
    // Six sleeps of 3 ms, which Wine may end a little early.
    EXPECT_GE(waited, 6u);
    EXPECT_LT(waited, 100u);
    // The window thread may have got the lock once the holder let go; it gave it back.
    (void)windowTook;
    EXPECT_EQ(0, state.LockCount());
}

}  // namespace
