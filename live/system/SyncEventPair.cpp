/*
 * Creates two auto-reset events that start signalled and two heap-allocated locks, and releases
 * them together in the destructor.
 */
#include "live/system/SyncEventPair.h"

#include <new>

SyncEventPair::SyncEventPair() {
    for (int i = 0; i < 2; ++i) {
        events_[i] = CreateEventA(nullptr, FALSE, TRUE, nullptr);
        locks_[i] = new (std::nothrow) CRITICAL_SECTION;
        // A failed allocation leaves null, which the destructor tests before deleting.
        if (locks_[i] != nullptr) {
            InitializeCriticalSection(locks_[i]);
        }
    }
}

SyncEventPair::~SyncEventPair() {
    for (int i = 0; i < 2; ++i) {
        if (events_[i] != nullptr) {
            CloseHandle(events_[i]);
        }
        if (locks_[i] != nullptr) {
            DeleteCriticalSection(locks_[i]);
            delete locks_[i];
        }
    }
}
