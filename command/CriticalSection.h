// Small owners of Win32 critical sections.
#pragma once

#include <windows.h>

// Holds a re-entrant critical section for the scope. It takes the lock itself, never a
// pointer that might be null: a lock that could not be made is an allocation failure of its
// owner (202), reported where it happened, and code without the lock must not run as if it
// held it.
class ScopedLock {
public:
    explicit ScopedLock(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
    explicit ScopedLock(CRITICAL_SECTION* lock) = delete;
    ~ScopedLock() { LeaveCriticalSection(&lock_); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CRITICAL_SECTION& lock_;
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
