// Two events and two locks that the system builds and destroys; nothing waits on them yet.
#pragma once

#include <windows.h>

class SyncEventPair {
public:
    SyncEventPair();
    ~SyncEventPair();
    SyncEventPair(const SyncEventPair&) = delete;
    SyncEventPair& operator=(const SyncEventPair&) = delete;

private:
    HANDLE events_[2] = {nullptr, nullptr};
    unsigned char flags_[2] = {1, 1};
    long counter_ = 0;
    CRITICAL_SECTION* locks_[2] = {nullptr, nullptr};
};
