// Small owners of Win32 critical sections.
#pragma once

#include <windows.h>

// Holds a re-entrant critical section for the scope; tolerates a missing lock, which the
// decoder's static mode can leave between commands.
class ScopedLock {
public:
    explicit ScopedLock(CRITICAL_SECTION* lock) : lock_(lock) {
        if (lock_ != nullptr) {
            EnterCriticalSection(lock_);
        }
    }
    ~ScopedLock() {
        if (lock_ != nullptr) {
            LeaveCriticalSection(lock_);
        }
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

// A critical section made on the heap and deleted with its owner.
class HeapLock {
public:
    HeapLock();
    ~HeapLock();
    HeapLock(const HeapLock&) = delete;
    HeapLock& operator=(const HeapLock&) = delete;

    CRITICAL_SECTION* Get() const { return lock_; }
    bool Valid() const { return lock_ != nullptr; }

private:
    CRITICAL_SECTION* lock_;
};
