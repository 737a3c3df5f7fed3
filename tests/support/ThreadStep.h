// One step of a scripted interleaving of two threads: one thread signals it, the other waits
// for it. Every wait is bounded, so a test whose interleaving breaks fails instead of hanging.
#pragma once

#include <windows.h>

namespace test {

class Step {
public:
    Step() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Step() { CloseHandle(event_); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

    void Signal() { SetEvent(event_); }
    bool Wait(DWORD ms = 10000) { return WaitForSingleObject(event_, ms) == WAIT_OBJECT_0; }
    HANDLE Handle() const { return event_; }

private:
    HANDLE event_;
};

}  // namespace test
