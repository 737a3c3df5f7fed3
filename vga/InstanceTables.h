// The identity of an allocated system: its owner, allocation arguments, reference count and
// ids. The system's buffer and display id tables build on it.
#pragma once

#include <cstdint>

class ErrorRecord;
class VgaDriver;

class InstanceTables {
public:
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

protected:
    void SetAdapterIndex(long index) { adapterIndex_ = index; }
    void SetLibrarySystemId(long id) { librarySystemId_ = id; }

private:
    friend class DriverBase;

    VgaDriver* owner_;
    long deviceNumber_;
    long initFlags_;
    long useCount_ = 0;
    long systemId_ = 0;
    long librarySystemId_ = 0;
    long adapterIndex_ = 0;
    uint32_t counter_ = 0;
};
