// The vertical-sync hook: a thread of the display's own that waits for the vertical blank (or
// a scan line) and calls the user's function with the line it read.
//
// The thread copies function and data under the hook lock before each call and calls only
// the copy, so a removal racing with it never makes it call a cleared function. Every wait of
// the thread is bounded and includes its stop event, so a removal is seen within one frame;
// the removal returns only when the thread has ended, and so the object outlives its thread.
#include "command/CriticalSection.h"
#include "display/window/DisplayWindow.h"
#include "vga/ddraw/DDrawDevice.h"

namespace {

constexpr long kVSyncEvent = 9;
// A gate wait that times out goes round the loop again, to look at the gate's setting.
constexpr DWORD kGateWaitMs = 100;
// The scan-line reads of one call: beyond a few frames the adapter does not report lines.
constexpr DWORD kLineWaitMs = 50;
constexpr long kLineReads = 100000;
constexpr DWORD kExitPollStepMs = 5;
constexpr long kLastLineOfBlankEnd = 256;

using VSyncHookFn = void(WINAPI*)(long event, long line, void* data);

DWORD WINAPI VSyncThreadProc(LPVOID object) {
    static_cast<DisplayWindow*>(object)->VSyncLoop();
    return 0;
}

// Reads the scan line until `done` says so, a line is read kLineReads times or kLineWaitMs
// have gone; answers the last line read.
template <typename Done>
DWORD ReadLinesUntil(DDrawDevice* device, DWORD line, Done done) {
    const DWORD start = GetTickCount();
    for (long reads = 0; reads < kLineReads && GetTickCount() - start < kLineWaitMs; ++reads) {
        DWORD next = line;
        device->GetScanLine(&next);
        if (done(line, next)) {
            return next;
        }
        line = next;
    }
    return line;
}

}  // namespace

uintptr_t DisplayWindow::SetVSyncHook(void* function, void* data) {
    ScopedLock serial(vsyncLock_);
    ScopedLock lock(hookLock_);
    const uintptr_t previous = reinterpret_cast<uintptr_t>(vsyncHookFn_);
    vsyncHookFn_ = function;
    vsyncHookData_ = data;
    if (vsyncThread_ != nullptr) {
        return previous;
    }
    // Each display stops its own thread: one display's removal leaves the others running.
    vsyncStopEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (vsyncStopEvent_ == nullptr) {
        vsyncHookFn_ = nullptr;
        vsyncHookData_ = nullptr;
        return previous;
    }
    vsyncStopped_ = 0;
    vsyncThread_ = CreateThread(nullptr, 0, VSyncThreadProc, this, 0, &vsyncThreadId_);
    if (vsyncThread_ == nullptr) {
        vsyncStopped_ = 1;
        vsyncHookFn_ = nullptr;
        vsyncHookData_ = nullptr;
        CloseHandle(vsyncStopEvent_);
        vsyncStopEvent_ = nullptr;
    }
    return previous;
}

uintptr_t DisplayWindow::RemoveVSyncHook() {
    ScopedLock serial(vsyncLock_);
    uintptr_t previous = 0;
    {
        ScopedLock lock(hookLock_);
        previous = reinterpret_cast<uintptr_t>(vsyncHookFn_);
        vsyncHookFn_ = nullptr;
        vsyncHookData_ = nullptr;
        vsyncStopped_ = 1;
        if (vsyncStopEvent_ != nullptr) {
            SetEvent(vsyncStopEvent_);
        }
    }
    if (vsyncThread_ == nullptr) {
        return previous;
    }
    // Called from the user's function on the thread itself: the thread ends when it returns.
    if (GetCurrentThreadId() != vsyncThreadId_) {
        DWORD code = STILL_ACTIVE;
        const DWORD start = GetTickCount();
        while (GetExitCodeThread(vsyncThread_, &code) && code == STILL_ACTIVE &&
               GetTickCount() - start < kStopWaitMs) {
            Sleep(kExitPollStepMs);
        }
        // Only a user function that does not return keeps the thread; it must not go on in
        // a freed object.
        if (code == STILL_ACTIVE) {
            TerminateThread(vsyncThread_, 0);
            WaitForSingleObject(vsyncThread_, kExitPollMs);
        }
    }
    CloseHandle(vsyncThread_);
    CloseHandle(vsyncStopEvent_);
    vsyncThread_ = nullptr;
    vsyncStopEvent_ = nullptr;
    vsyncThreadId_ = 0;
    return previous;
}

void DisplayWindow::SetVSyncGate(long value) {
    const LONG before = InterlockedExchange(&vsyncWaitNamedEvent_, value);
    if (before == -9997 && value == -9999 && vsyncNamedEvent_ != nullptr) {
        PulseEvent(vsyncNamedEvent_);
    }
}

void DisplayWindow::ReleaseVSyncGate() {
    if (vsyncNamedEvent_ != nullptr) {
        SetEvent(vsyncNamedEvent_);
    }
}

void DisplayWindow::VSyncLoop() {
    HANDLE stop = vsyncStopEvent_;
    DDrawDevice* device = ddrawDev_;
    DWORD line = 0;
    while (WaitForSingleObject(stop, 1) == WAIT_TIMEOUT) {
        if (vsyncWaitNamedEvent_ == -9997 && vsyncNamedEvent_ != nullptr) {
            HANDLE both[2] = {stop, vsyncNamedEvent_};
            const DWORD wait = WaitForMultipleObjects(2, both, FALSE, kGateWaitMs);
            if (wait == WAIT_TIMEOUT) {
                continue;
            }
            if (wait != WAIT_OBJECT_0 + 1) {
                break;
            }
            ResetEvent(vsyncNamedEvent_);
        }
        const long target = vsyncTargetLine_;
        if (device != nullptr) {
            const auto blankEnded = [](DWORD, DWORD next) {
                return next <= static_cast<DWORD>(kLastLineOfBlankEnd);
            };
            if (target == 0) {
                device->WaitVerticalBlank(0, nullptr);
                line = ReadLinesUntil(device, line, blankEnded);
            } else if (target == -1) {
                device->WaitVerticalBlank(-1, nullptr);
                device->GetScanLine(&line);
            } else {
                device->GetScanLine(&line);
                if (line > static_cast<DWORD>(target)) {
                    device->WaitVerticalBlank(0, nullptr);
                    line = ReadLinesUntil(device, line, blankEnded);
                }
                // Stops early when the line decreases: the retrace wrapped round.
                if (line < static_cast<DWORD>(target)) {
                    line = ReadLinesUntil(device, line, [target](DWORD last, DWORD next) {
                        return next >= static_cast<DWORD>(target) || next < last;
                    });
                }
            }
        }
        VSyncHookFn call = nullptr;
        void* data = nullptr;
        {
            ScopedLock lock(hookLock_);
            if (vsyncStopped_ == 0) {
                call = reinterpret_cast<VSyncHookFn>(vsyncHookFn_);
                data = vsyncHookData_;
            }
        }
        if (call != nullptr) {
            call(kVSyncEvent, static_cast<long>(line), data);
        }
    }
}
