/*
 * Swaps the awaited thread id into one process-wide atomic on construction and stores the former
 * id back on destruction, so nested scopes unwind in order.
 */
#include "display/window/hooks/AwaitedPaint.h"

std::atomic<DWORD> AwaitedPaint::awaited_{0};

AwaitedPaint::AwaitedPaint(DWORD windowThread)
    : marked_(windowThread != 0), before_(marked_ ? awaited_.exchange(windowThread) : 0) {}

AwaitedPaint::~AwaitedPaint() {
    if (marked_) {
        awaited_.store(before_);
    }
}

bool AwaitedPaint::IsAwaitedThread() {
    const DWORD awaited = awaited_.load();
    return awaited != 0 && awaited == GetCurrentThreadId();
}
