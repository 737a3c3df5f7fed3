#include "command/CriticalSection.h"

#include <new>

HeapLock::HeapLock() : lock_(new (std::nothrow) CRITICAL_SECTION) {
    if (lock_ != nullptr) {
        InitializeCriticalSection(lock_);
    }
}

HeapLock::~HeapLock() {
    if (lock_ != nullptr) {
        DeleteCriticalSection(lock_);
        delete lock_;
    }
}
