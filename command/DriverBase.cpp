#include "command/DriverBase.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "command/DriverGlobals.h"
#include "command/FunctionCodes.h"
#include "command/SystemCall.h"
#include "vga/system/InstanceTables.h"

namespace {
// Marks entry 0 of the system table, which is never a system.
InstanceTables* const kNoSystemEntry = reinterpret_cast<InstanceTables*>(-1);
}  // namespace

DriverBase::DriverBase(long* status) {
    if (status != nullptr) {
        *status = 0;
    }
}

DriverBase::~DriverBase() {
    if (systems_ != nullptr) {
        for (int id = 1; id <= tableSize_; ++id) {
            delete systems_[id];
            systems_[id] = nullptr;
        }
        delete[] systems_;
        systems_ = nullptr;
    }
    DeleteAllErrorRecords();
    DeleteSystemBindings(kAllSystemKeys);
}

long DriverBase::ReleaseCallerResources(long key, long flags) {
    if (flags & RELEASE_THREAD_RECORD) {
        RemoveThreadErrorRecord();
    }
    if (flags & RELEASE_BINDINGS) {
        RemoveBindingsByKey(static_cast<uint32_t>(key));
    }
    return 1;
}

long DriverBase::AllocBuffer(long sys, long bands, long sizeX, long sizeY, long type,
                             long attribute, long location, long pitch, void* memoryWord,
                             long* newId, ErrorRecord& rec) {
    if (newId != nullptr) {
        *newId = 0;
    }
    if (location & 0x2000000) {
        return kNotSupported;
    }
    const long depth = type & 0xFF;
    const uint32_t kind = static_cast<uint32_t>(type) & 0xFFFFFF00u;
    if (kind == 0xC0000000u && depth != 32) {
        rec.SetError(222, 3, 0, 0);
        return 1;
    }
    long format = 0;
    bool known = true;
    if (bands == 3) {
        switch (depth) {
        case 1: format = 0xD00; break;
        case 8: {
            const long field = attribute & 0x3F00;
            format = field == 0x1000 || field == 0x1100 ? field : 0x800;
            break;
        }
        case 16: format = 0xB00; break;
        case 32: format = 0xC00; break;
        default: known = false; break;
        }
    } else if (bands == 1) {
        switch (depth) {
        case 1: format = 0x100; break;
        case 8: format = 0x200; break;
        case 16: format = 0x300; break;
        case 32: format = 0x400; break;
        default: known = false; break;
        }
    } else {
        rec.SetError(222, 3, 0, 0);
        return 1;
    }
    if (known && (kind == 0x80000000u || kind == 0xC0000000u || kind == 0xA0000000u)) {
        format |= static_cast<long>(kind);
    }
    if ((location & 0x20000000) && pitch == sizeX) {
        void* data = nullptr;
        if (memoryWord != nullptr) {
            data = bands == 1 ? *static_cast<void**>(memoryWord) : memoryWord;
        }
        return CreateBuffer(sys, sizeX, sizeY, format, attribute, newId, data, rec);
    }
    return kNotSupported;
}

long DriverBase::CountSystems() {
    ScopedLock lock(*CommandLock);
    long count = 0;
    if (systems_ != nullptr) {
        for (int id = 1; id <= tableSize_; ++id) {
            if (systems_[id] != nullptr) {
                ++count;
            }
        }
    }
    return count;
}

long DriverBase::SumSystemCounters() {
    ScopedLock lock(*CommandLock);
    long sum = 0;
    if (systems_ != nullptr) {
        for (int id = 1; id <= tableSize_; ++id) {
            if (systems_[id] != nullptr) {
                sum += static_cast<long>(systems_[id]->Counter());
            }
        }
    }
    return sum;
}

long DriverBase::NextSerialNumber() { return static_cast<long>(++serial_); }

ErrorRecord* DriverBase::CreateErrorRecord() { return new (std::nothrow) ErrorRecord(this); }

SystemBinding* DriverBase::CreateSystemBinding(ErrorRecord*, long systemKey, uint32_t bindingKey) {
    return new (std::nothrow) SystemBinding(this, systemKey, bindingKey);
}

long DriverBase::InquireDriver(long type, long, void* result) {
    if (result == nullptr) {
        return 1;
    }
    if (type == DRV_INQ_VERSION) {
        std::memcpy(result, &version_, sizeof(version_));
    } else if (type == DRV_INQ_PACKET_FORMAT) {
        const int32_t format = PACKET_FORMAT_700;
        std::memcpy(result, &format, sizeof(format));
    }
    return 1;
}

double DriverBase::GetCoreVersion() {
    if (coreVersion_ == 0.0) {
        double version = 0.0;
        CoreAppInquire(1, &version);
        coreVersion_ = version;
    }
    return coreVersion_;
}

// --- System table ---

long DriverBase::AllocSystemTable() {
    const uint16_t entries = static_cast<uint16_t>(tableSize_ + 1);
    systems_ = new (std::nothrow) InstanceTables*[entries];
    if (systems_ == nullptr) {
        return 202;
    }
    systems_[0] = kNoSystemEntry;
    for (int id = 1; id < entries; ++id) {
        systems_[id] = nullptr;
    }
    return 0;
}

long DriverBase::RegisterSystem(InstanceTables* system) {
    ScopedLock lock(*CommandLock);
    if (systems_ == nullptr || system == nullptr) {
        return 0;
    }
    for (int id = 1; id <= tableSize_; ++id) {
        if (systems_[id] == nullptr) {
            systems_[id] = system;
            system->systemId_ = id;
            return id;
        }
    }
    return 0;
}

void DriverBase::UnregisterSystem(long id) {
    ScopedLock lock(*CommandLock);
    if (GetSystem(id) != nullptr) {
        systems_[id] = nullptr;
    }
}

InstanceTables* DriverBase::GetSystem(long id) const {
    if (systems_ == nullptr || id < 1 || id > tableSize_) {
        return nullptr;
    }
    return systems_[id];
}

long DriverBase::FindSystemId(long adapterIndex) {
    ScopedLock lock(*CommandLock);
    for (int id = 1; id <= tableSize_ && systems_ != nullptr; ++id) {
        if (systems_[id] != nullptr && systems_[id]->AdapterIndex() == adapterIndex) {
            return id;
        }
    }
    return 0;
}

long DriverBase::AddSystemRef(long id) {
    ScopedLock lock(*CommandLock);
    InstanceTables* system = GetSystem(id);
    return system != nullptr ? ++system->useCount_ : 0;
}

long DriverBase::ReleaseSystemRef(long id) {
    ScopedLock lock(*CommandLock);
    InstanceTables* system = GetSystem(id);
    return system != nullptr ? --system->useCount_ : 0;
}

InstanceTables* DriverBase::AcquireSystem(long id) {
    ScopedLock lock(*CommandLock);
    InstanceTables* system = GetSystem(id);
    if (system != nullptr) {
        ++system->callCount_;
    }
    return system;
}

InstanceTables* DriverBase::AcquireSystemAt(const InstanceTables* system) {
    if (system == nullptr) {
        return nullptr;
    }
    ScopedLock lock(*CommandLock);
    for (int id = 1; id <= tableSize_ && systems_ != nullptr; ++id) {
        if (systems_[id] == system) {
            ++systems_[id]->callCount_;
            return systems_[id];
        }
    }
    return nullptr;
}

void DriverBase::ReleaseSystem(InstanceTables* system) {
    bool last = false;
    {
        ScopedLock lock(*CommandLock);
        last = --system->callCount_ == 0 && system->unregistered_;
    }
    // Outside the lock: deleting a system releases its buffers and displays through the core
    // and stops its window threads, and any of them may send a command meanwhile.
    if (last) {
        delete system;
    }
}

InstanceTables* DriverBase::RetireSystem(long id) {
    ScopedLock lock(*CommandLock);
    InstanceTables* system = GetSystem(id);
    if (system == nullptr) {
        return nullptr;
    }
    UnregisterSystem(id);
    system->unregistered_ = true;
    return system->callCount_ == 0 ? system : nullptr;
}

// --- Error records and bindings ---

ErrorRecord* DriverBase::GetThreadErrorRecord(long systemKey, uint32_t bindingKey) {
    const uint32_t thread = GetCurrentThreadId();
    ScopedLock lock(*CommandLock);
    ErrorRecord* record =
        records_.FindAndRaise([thread](ErrorRecord* r) { return r->threadId_ == thread; });
    if (record == nullptr) {
        record = CreateErrorRecord();
        if (record == nullptr) {
            return nullptr;
        }
        record->threadId_ = thread;
        records_.PushFront(record);
    }
    record->SetCurrentBinding(GetSystemBinding(record, systemKey, bindingKey));
    return record;
}

SystemBinding* DriverBase::GetSystemBinding(ErrorRecord* record, long systemKey, uint32_t bindingKey) {
    ScopedLock lock(*CommandLock);
    SystemBinding* binding = bindings_.FindAndRaise([&](SystemBinding* b) {
        return b->systemKey_ == systemKey && b->bindingKey_ == bindingKey;
    });
    if (binding == nullptr) {
        binding = CreateSystemBinding(record, systemKey, bindingKey);
        if (binding != nullptr) {
            bindings_.PushFront(binding);
        }
    }
    return binding;
}

void DriverBase::RemoveThreadErrorRecord() {
    const uint32_t thread = GetCurrentThreadId();
    ScopedLock lock(*CommandLock);
    ErrorRecord* record = records_.First();
    while (record != nullptr && record->threadId_ != thread) {
        record = record->next_;
    }
    if (record == nullptr) {
        return;
    }
    // A release sent from inside one of this thread's own commands would delete the record
    // that command still uses: the outermost command carries it out instead.
    if (record->depth_ > 0) {
        record->SetReleasePending();
    } else {
        RemoveErrorRecord(record);
    }
}

void DriverBase::RemoveErrorRecord(ErrorRecord* record) {
    ScopedLock lock(*CommandLock);
    records_.Unlink(record);
    delete record;
}

template <typename Match>
void DriverBase::RemoveBindingsIf(Match match) {
    bindings_.RemoveIf(match, [this](SystemBinding* binding) {
        // A record that another thread has just been given keeps the gate value it was given
        // with; it only forgets the binding itself.
        for (ErrorRecord* r = records_.First(); r != nullptr; r = r->next_) {
            if (r->binding_ == binding) {
                r->binding_ = nullptr;
            }
        }
        delete binding;
    });
}

void DriverBase::RemoveBindingsByKey(uint32_t bindingKey) {
    ScopedLock lock(*CommandLock);
    RemoveBindingsIf([bindingKey](SystemBinding* b) { return b->bindingKey_ == bindingKey; });
}

void DriverBase::DeleteAllErrorRecords() {
    ScopedLock lock(*CommandLock);
    records_.RemoveIf([](ErrorRecord*) { return true; }, [](ErrorRecord* r) { delete r; });
}

void DriverBase::DeleteSystemBindings(long systemKey) {
    ScopedLock lock(*CommandLock);
    RemoveBindingsIf([systemKey](SystemBinding* b) {
        return systemKey == kAllSystemKeys || b->systemKey_ == systemKey;
    });
}

long DriverBase::RegisterBufferWithSystem(long sys, long buffer, ErrorRecord& rec) {
    if (buffer != 0) {
        SystemCall call(*this, sys);
        if (call.Get() != nullptr) {
            call.Get()->MapBufferToCore(buffer, rec);
        }
    }
    return 1;
}

long DriverBase::UnregisterBufferFromSystem(long sys, long buffer, ErrorRecord& rec) {
    if (buffer != 0) {
        SystemCall call(*this, sys);
        if (call.Get() != nullptr) {
            call.Get()->UnmapBufferFromCore(buffer, rec);
        }
    }
    return 1;
}
