// The identity of an allocated system (its owner, allocation arguments, reference count and
// ids) and its id tables: buffer ids and display ids, each mapping a small id to a record.
//
// Lookups take no lock: commands of several threads may look ids up while another grows the
// buffer table or enters and removes records. Table arrays are therefore published atomically
// and an array that growth replaced is kept, not freed, until the system is destroyed, so that
// a lookup that read the old array still reads memory of this system.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

class ErrorRecord;
class VgaDriver;

// What the buffer table needs of a buffer record: deletion through its own destructor, and the
// two words that entering it writes (its id and the number of the system that owns it).
class BufferTableEntry {
public:
    BufferTableEntry() = default;
    virtual ~BufferTableEntry() = default;
    BufferTableEntry(const BufferTableEntry&) = delete;
    BufferTableEntry& operator=(const BufferTableEntry&) = delete;

    long Id() const { return id_; }
    long OwnerSystemNumber() const { return ownerSystem_; }

private:
    friend class InstanceTables;
    long id_ = 0;
    long ownerSystem_ = 0;
};

// What the display table needs of a display record: deletion through its own destructor, its
// id, a reference count that threads raise and lower without a lock, and the library-wide id
// that the core knows the display by (0 until asked).
class DisplayTableEntry {
public:
    DisplayTableEntry() = default;
    virtual ~DisplayTableEntry() = default;
    DisplayTableEntry(const DisplayTableEntry&) = delete;
    DisplayTableEntry& operator=(const DisplayTableEntry&) = delete;

    long Id() const { return id_; }
    long RefCount() const { return refCount_.load(); }
    long LibraryDisplayId() const { return libraryDisplayId_; }
    void SetLibraryDisplayId(long id) { libraryDisplayId_ = id; }

private:
    friend class InstanceTables;
    long id_ = 0;
    std::atomic<long> refCount_{0};
    long libraryDisplayId_ = 0;
};

class InstanceTables {
public:
    static constexpr long kBufferGrowth = 100;
    static constexpr long kMaxBufferCapacity = 0x7FFFFFFF;
    static constexpr long kDisplayTableSize = 65;
    // Entry 0 of every table holds this mark; no id is 0.
    static constexpr uintptr_t kEntryZeroMark = ~uintptr_t(0);

    InstanceTables(long deviceNumber, long initFlags, long* status, VgaDriver* owner);
    virtual ~InstanceTables();
    InstanceTables(const InstanceTables&) = delete;
    InstanceTables& operator=(const InstanceTables&) = delete;

    VgaDriver* Owner() const { return owner_; }
    long DeviceNumber() const { return deviceNumber_; }
    long InitFlags() const { return initFlags_; }
    void SetInitFlags(long flags) { initFlags_ = flags; }
    long SystemId() const { return systemId_; }
    long LibrarySystemIdCache() const { return librarySystemId_; }
    long UseCount() const { return useCount_; }
    // The adapter the system uses; only 0 to 15 names one.
    long AdapterIndex() const { return adapterIndex_; }
    uint32_t Counter() const { return counter_; }

    // Gives a new buffer of this system its core buffer over the same memory, and takes it
    // away again before the buffer is freed. A system without buffers has nothing to map.
    virtual void MapBufferToCore(long buffer, ErrorRecord& rec) {}
    virtual void UnmapBufferFromCore(long buffer, ErrorRecord& rec) {}

    // The tables: 0, or 202 when one of them or one of the three locks could not be
    // allocated (then no table is made). Called once by the system's constructor; the
    // destructor frees them.
    long AllocTables();
    void FreeTables();

    // Buffer ids: the lowest hole below the next id, else the next id; 0 when the table
    // cannot grow. The record gets its id and this system's id.
    long AddBuffer(BufferTableEntry* record);
    // Empties the entry; a free id, or one without a record, changes nothing.
    void RemoveBuffer(long id);
    // Null for an id outside 1 to the capacity or without a record.
    BufferTableEntry* GetBuffer(long id) const;
    // 100 more ids; nothing changes when the array cannot be allocated or the capacity would
    // pass 0x7FFFFFFF. True when the table grew.
    bool GrowBufferTable();

    long BufferCapacity() const;
    long BufferCount() const { return bufferCount_; }
    long FreeBufferIds() const { return freeBufferIds_; }
    long NextBufferId() const { return nextBufferId_; }
    long BufferHoles() const { return bufferHoles_; }

    // Display ids 1 to 65: the lowest empty one, written into the record; 0 when all are taken.
    long AddDisplay(DisplayTableEntry* record);
    void RemoveDisplay(long id);
    // Null for an id outside 1 to 65 or without a record.
    DisplayTableEntry* GetDisplay(long id) const;
    long DisplayCount() const { return displayCount_; }
    long DisplayTableSize() const { return displayTableSize_; }
    // The record's new count; 0 for an id without a record.
    long AddDisplayRef(long id);
    long ReleaseDisplayRef(long id);

    // The device-entry table, which nothing in this driver fills: its size stays 0.
    long DeviceEntryTableSize() const { return deviceEntrySize_; }

protected:
    void SetAdapterIndex(long index) { adapterIndex_ = index; }
    void SetLibrarySystemId(long id) { librarySystemId_ = id; }
    void SetDisplayTableSize(long size) { displayTableSize_ = size; }

private:
    friend class DriverBase;

    // One generation of the buffer table: ids 1 to capacity, entry 0 the mark.
    struct BufferArray {
        long capacity;
        std::atomic<BufferTableEntry*>* entries;
        BufferArray* retiredNext;
    };

    bool LocksMade() const {
        return bufferLock_ != nullptr && displayLock_ != nullptr && deviceEntryLock_ != nullptr;
    }
    static void NewLock(CRITICAL_SECTION** slot);
    static void DeleteLock(CRITICAL_SECTION** slot);
    void RetireBufferArray(BufferArray* array);
    void FreeRetiredArrays();

    VgaDriver* owner_;
    long deviceNumber_;
    long initFlags_;
    long useCount_ = 0;
    // Routed calls running on the system, and whether its id is gone (freed); both under the
    // command lock.
    long callCount_ = 0;
    bool unregistered_ = false;
    long systemId_ = 0;
    long librarySystemId_ = 0;
    long adapterIndex_ = 0;
    uint32_t counter_ = 0;

    std::atomic<BufferArray*> buffers_{nullptr};
    BufferArray* retired_ = nullptr;
    long bufferCount_ = 0;
    long freeBufferIds_ = 0;
    long nextBufferId_ = 0;
    long bufferHoles_ = 0;
    CRITICAL_SECTION* bufferLock_ = nullptr;

    std::atomic<DisplayTableEntry*>* displays_ = nullptr;
    long displayTableSize_ = 0;
    long displayCount_ = 0;
    CRITICAL_SECTION* displayLock_ = nullptr;

    // Entry 0 only; no operation of the driver enters a device record.
    uintptr_t* deviceEntries_ = nullptr;
    long deviceEntrySize_ = 0;
    CRITICAL_SECTION* deviceEntryLock_ = nullptr;
};
