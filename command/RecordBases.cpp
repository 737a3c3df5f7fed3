/*
 * Holds the name of a display record and the stack of tile releases that a buffer record owes.
 * Both own heap memory: the record its name copy, the list every record pushed onto it until Pop
 * hands one back. Allocation failures are met without exceptions, through a status word or by
 * keeping the old value.
 */
#include "command/RecordBases.h"

#include <cstring>
#include <new>

#include "command/FunctionCodes.h"
#include "vga/buffers/TileHeap.h"

DisplayRecordBase::DisplayRecordBase(const char* name, long displayNumber, long initFlags,
                                     long* status)
    : displayNumber_(displayNumber),
      initFlags_(initFlags),
      keyMode_(VALUE_DEFAULT),
      keyCondition_(VALUE_DEFAULT),
      keyMask_(VALUE_DEFAULT),
      keyColor_(VALUE_DEFAULT) {
    const char* text = name != nullptr ? name : "";
    const size_t size = std::strlen(text) + 1;
    name_ = new (std::nothrow) char[size];
    if (name_ == nullptr) {
        *status = 202;
        return;
    }
    std::memcpy(name_, text, size);
    *status = 0;
}

DisplayRecordBase::~DisplayRecordBase() { delete[] name_; }

void DisplayRecordBase::SetName(const char* text) {
    const size_t size = std::strlen(text != nullptr ? text : "") + 1;
    // The copy is made before the old name is freed, so text may point into name_ itself.
    char* copy = new (std::nothrow) char[size];
    if (copy == nullptr) {
        return;  // the old name stays
    }
    std::memcpy(copy, text != nullptr ? text : "", size);
    delete[] name_;
    name_ = copy;
}

PendingReleaseRecord::PendingReleaseRecord(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4,
                                           uint8_t v5, TileHeap* owner)
    : values{v1, v2, v3, v4}, flag(v5), heap(owner) {}

PendingReleaseList::PendingReleaseList(long* status) {
    if (status != nullptr) {
        *status = 0;
    }
}

PendingReleaseList::~PendingReleaseList() {
    // Pushed A, B, C, the releases run C, B, A; a record without a heap is just deleted.
    while (PendingReleaseRecord* record = Pop()) {
        if (record->heap != nullptr) {
            record->heap->ReleaseTiles(record->values[0], record->values[1], record->values[2],
                                       record->values[3], record->flag);
        }
        delete record;
    }
}

// Takes ownership, and overwrites next, so a record may sit in only one list.
void PendingReleaseList::Push(PendingReleaseRecord* record) {
    record->next = first_;
    first_ = record;
}

PendingReleaseRecord* PendingReleaseList::Pop() {
    PendingReleaseRecord* record = first_;
    if (record != nullptr) {
        first_ = record->next;
        record->next = nullptr;
    }
    return record;
}
