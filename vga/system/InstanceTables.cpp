/*
 * Hands out numeric ids for buffer and display records and turns an id back into its record. Ids
 * start at 1, because slot 0 of a table holds a marker, and 0 is what a failed add returns. Adding
 * and removing go through a lock per table, while lookups take none and rely on atomic loads. The
 * buffer table grows by publishing a larger copy and keeping the outgrown array until destruction,
 * so a lookup that still holds the old pointer reads valid memory. The display table has a fixed
 * size. AllocTables comes before use, and the destructor frees what is left.
 */
#include "vga/system/InstanceTables.h"

#include <new>

#include "command/CriticalSection.h"

namespace {

template <typename T>
T* EntryZeroMark() {
    return reinterpret_cast<T*>(InstanceTables::kEntryZeroMark);
}

}  // namespace

InstanceTables::InstanceTables(long deviceNumber, long initFlags, long* status, VgaDriver* owner)
    : owner_(owner), deviceNumber_(deviceNumber), initFlags_(initFlags) {
    NewLock(&bufferLock_);
    NewLock(&displayLock_);
    NewLock(&deviceEntryLock_);
    if (status != nullptr) {
        *status = 0;
    }
}

// The order matters: FreeTables takes the locks and retires the last buffer array,
// FreeRetiredArrays then releases the arrays themselves, and only after that can the locks go.
InstanceTables::~InstanceTables() {
    FreeTables();
    FreeRetiredArrays();
    DeleteLock(&bufferLock_);
    DeleteLock(&displayLock_);
    DeleteLock(&deviceEntryLock_);
}

// On allocation failure the slot becomes null; the constructor does not report this, it surfaces
// as 202 from AllocTables.
void InstanceTables::NewLock(CRITICAL_SECTION** slot) {
    CRITICAL_SECTION* lock = new (std::nothrow) CRITICAL_SECTION;
    if (lock != nullptr) {
        InitializeCriticalSection(lock);
    }
    *slot = lock;
}

void InstanceTables::DeleteLock(CRITICAL_SECTION** slot) {
    if (*slot != nullptr) {
        DeleteCriticalSection(*slot);
        delete *slot;
        *slot = nullptr;
    }
}

// Returns 0, or 202 if an allocation failed. A failure does not stop the later tables from being
// tried, so some may exist even after 202.
long InstanceTables::AllocTables() {
    // Without its locks the system could not keep its tables safe from its other threads:
    // that is an allocation failure like a missing table, and no table is made.
    if (!LocksMade()) {
        return 202;
    }
    long status = 0;
    if (!GrowBufferTable()) {
        status = 202;
    }
    deviceEntries_ = new (std::nothrow) uintptr_t[deviceEntrySize_ + 1];
    if (deviceEntries_ == nullptr) {
        status = 202;
    } else {
        deviceEntries_[0] = kEntryZeroMark;
    }
    // A negative size would break the allocation below; clamped to 0 it still leaves room for the
    // marker slot.
    if (displayTableSize_ < 0) {
        displayTableSize_ = 0;
    }
    displays_ = new (std::nothrow) std::atomic<DisplayTableEntry*>[displayTableSize_ + 1];
    if (displays_ == nullptr) {
        status = 202;
    } else {
        displays_[0].store(EntryZeroMark<DisplayTableEntry>());
        for (long id = 1; id <= displayTableSize_; ++id) {
            displays_[id].store(nullptr);
        }
    }
    return status;
}

void InstanceTables::FreeTables() {
    if (!LocksMade()) {
        return;  // no table was made
    }
    {
        ScopedLock lock(*bufferLock_);
        BufferArray* array = buffers_.load(std::memory_order_acquire);
        if (array != nullptr) {
            for (long id = 1; id <= array->capacity; ++id) {
                // The pointer is fetched before RemoveBuffer empties the slot, since RemoveBuffer
                // only unregisters a record and does not delete it.
                BufferTableEntry* record = array->entries[id].load();
                RemoveBuffer(id);
                delete record;
            }
            // Kept until the system dies: a lookup may still be reading it.
            buffers_.store(nullptr, std::memory_order_release);
            RetireBufferArray(array);
        }
        // With no free ids left, a later AddBuffer grows a fresh table, and that first growth sets
        // nextBufferId_ back to 1.
        bufferCount_ = 0;
        freeBufferIds_ = 0;
        nextBufferId_ = 0;
        bufferHoles_ = 0;
    }
    {
        ScopedLock lock(*deviceEntryLock_);
        delete[] deviceEntries_;
        deviceEntries_ = nullptr;
    }
    {
        ScopedLock lock(*displayLock_);
        if (displays_ != nullptr) {
            for (long id = 1; id <= displayTableSize_; ++id) {
                DisplayTableEntry* record = displays_[id].exchange(nullptr);
                delete record;
            }
        }
        displayCount_ = 0;
    }
}

// Pushes the array on the front of the retired list. Both callers hold bufferLock_, which guards
// the list.
void InstanceTables::RetireBufferArray(BufferArray* array) {
    array->retiredNext = retired_;
    retired_ = array;
}

// Frees arrays of pointers, not the records: growth copied those pointers into the newer array,
// and FreeTables deletes the records.
void InstanceTables::FreeRetiredArrays() {
    while (retired_ != nullptr) {
        BufferArray* next = retired_->retiredNext;
        delete[] retired_->entries;
        delete retired_;
        retired_ = next;
    }
    delete[] displays_;
    displays_ = nullptr;
}

bool InstanceTables::GrowBufferTable() {
    if (!LocksMade()) {
        return false;
    }
    // AddBuffer calls this with the lock already held, which works because a critical section can
    // be entered again by its own thread.
    ScopedLock lock(*bufferLock_);
    BufferArray* old = buffers_.load(std::memory_order_acquire);
    const long capacity = old != nullptr ? old->capacity : 0;
    // Subtracting from the limit, instead of adding to the capacity, keeps the check itself from
    // overflowing.
    if (capacity > kMaxBufferCapacity - kBufferGrowth) {
        return false;
    }
    const long grown = capacity + kBufferGrowth;
    BufferArray* array = new (std::nothrow) BufferArray;
    if (array == nullptr) {
        return false;
    }
    array->entries = new (std::nothrow) std::atomic<BufferTableEntry*>[grown + 1];
    if (array->entries == nullptr) {
        delete array;
        return false;
    }
    array->capacity = grown;
    array->retiredNext = nullptr;
    if (old == nullptr) {
        // The first growth: there is nothing to copy from yet.
        array->entries[0].store(EntryZeroMark<BufferTableEntry>());
        for (long id = 1; id <= grown; ++id) {
            array->entries[id].store(nullptr);
        }
        nextBufferId_ = 1;
    } else {
        for (long id = 0; id <= capacity; ++id) {
            array->entries[id].store(old->entries[id].load());
        }
        for (long id = capacity + 1; id <= grown; ++id) {
            array->entries[id].store(nullptr);
        }
    }
    // Published only once completely filled, so a lookup without the lock sees either the old
    // array or a finished new one.
    buffers_.store(array, std::memory_order_release);
    if (old != nullptr) {
        RetireBufferArray(old);
    }
    freeBufferIds_ += kBufferGrowth;
    return true;
}

long InstanceTables::AddBuffer(BufferTableEntry* record) {
    if (record == nullptr || !LocksMade()) {
        return 0;
    }
    ScopedLock lock(*bufferLock_);
    if (freeBufferIds_ == 0 && !GrowBufferTable()) {
        return 0;
    }
    // Loaded after the possible growth, which replaces the array.
    BufferArray* array = buffers_.load(std::memory_order_acquire);
    if (array == nullptr) {
        return 0;
    }
    long id = 0;
    // Without holes, ids 1 to nextBufferId_ - 1 are all in use, so a nonzero free count means
    // nextBufferId_ is still within capacity.
    if (bufferHoles_ == 0) {
        id = nextBufferId_++;
    } else {
        for (long candidate = 1; candidate < nextBufferId_; ++candidate) {
            if (array->entries[candidate].load() == nullptr) {
                id = candidate;
                break;
            }
        }
        if (id == 0) {
            // The counters promised a hole that is not there; take the next id instead.
            bufferHoles_ = 0;
            id = nextBufferId_++;
        } else {
            --bufferHoles_;
        }
    }
    // Both fields are set before the release store, so a GetBuffer that finds the record also sees
    // them.
    record->id_ = id;
    record->ownerSystem_ = systemId_;
    array->entries[id].store(record, std::memory_order_release);
    ++bufferCount_;
    --freeBufferIds_;
    return id;
}

void InstanceTables::RemoveBuffer(long id) {
    if (!LocksMade()) {
        return;
    }
    ScopedLock lock(*bufferLock_);
    BufferArray* array = buffers_.load(std::memory_order_acquire);
    if (array == nullptr || id < 1 || id > array->capacity) {
        return;
    }
    // Only a removed record changes the counters: freeing an empty id twice must not invent
    // a hole or a free id.
    if (array->entries[id].exchange(nullptr) == nullptr) {
        return;
    }
    --bufferCount_;
    // Removing the highest id handed out lowers nextBufferId_; another id leaves a hole. With ids
    // 1 to 3 in use and nextBufferId_ at 4, removing 3 makes it 3, while removing 2 counts one
    // hole, which the next AddBuffer fills.
    if (id + 1 == nextBufferId_) {
        --nextBufferId_;
    } else {
        ++bufferHoles_;
    }
    ++freeBufferIds_;
}

BufferTableEntry* InstanceTables::GetBuffer(long id) const {
    const BufferArray* array = buffers_.load(std::memory_order_acquire);
    if (array == nullptr || id < 1 || id > array->capacity) {
        return nullptr;
    }
    return array->entries[id].load(std::memory_order_acquire);
}

long InstanceTables::BufferCapacity() const {
    const BufferArray* array = buffers_.load(std::memory_order_acquire);
    return array != nullptr ? array->capacity : 0;
}

// Takes the lowest empty slot and returns 0 when the table is full, as it never grows.
long InstanceTables::AddDisplay(DisplayTableEntry* record) {
    if (record == nullptr || displays_ == nullptr) {
        return 0;
    }
    ScopedLock lock(*displayLock_);
    for (long id = 1; id <= displayTableSize_; ++id) {
        if (displays_[id].load() == nullptr) {
            record->id_ = id;
            displays_[id].store(record, std::memory_order_release);
            ++displayCount_;
            return id;
        }
    }
    return 0;
}

void InstanceTables::RemoveDisplay(long id) {
    if (displays_ == nullptr || id < 1 || id > displayTableSize_) {
        return;
    }
    ScopedLock lock(*displayLock_);
    if (displays_[id].exchange(nullptr) != nullptr) {
        --displayCount_;
    }
}

DisplayTableEntry* InstanceTables::GetDisplay(long id) const {
    if (displays_ == nullptr || id < 1 || id > displayTableSize_) {
        return nullptr;
    }
    return displays_[id].load(std::memory_order_acquire);
}

long InstanceTables::AddDisplayRef(long id) {
    DisplayTableEntry* record = GetDisplay(id);
    return record != nullptr ? ++record->refCount_ : 0;
}

// Returns the count after the decrement, so 0 means either the last reference or no such record.
// The record stays in the table; removing it is up to the caller.
long InstanceTables::ReleaseDisplayRef(long id) {
    DisplayTableEntry* record = GetDisplay(id);
    return record != nullptr ? --record->refCount_ : 0;
}
