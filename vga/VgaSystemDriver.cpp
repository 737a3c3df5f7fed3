/*
 * Allocates and frees VGA systems by id on top of DriverBase's table. AllocSystem builds a system,
 * registers it and takes the first reference; FreeSystem drops one and destroys the system when
 * none remain. Both return 1 whatever happens, so callers learn of a failed allocation from the
 * error record or an id of 0.
 */
#include "vga/VgaSystemDriver.h"

#include <new>

#include "live/VgaSystem.h"
#include "vga/VgaDriver.h"
#include "vga/VgaErrorRecord.h"

VgaSystemDriver::VgaSystemDriver(long* status) : DriverBase(status) {
    SetSystemTableSize(kMaxSystems);
    const long tableStatus = AllocSystemTable();
    // An error already reported through status is kept rather than overwritten.
    if (tableStatus != 0 && *status == 0) {
        *status = tableStatus;
    }
    InitializeCriticalSection(&driverLock_);
}

VgaSystemDriver::~VgaSystemDriver() { DeleteCriticalSection(&driverLock_); }

ErrorRecord* VgaSystemDriver::CreateErrorRecord() {
    return new (std::nothrow) VgaErrorRecord(this);
}

long VgaSystemDriver::AllocSystem(long deviceNumber, long initFlags, long* newId, ErrorRecord& rec) {
    if (newId != nullptr) {
        *newId = 0;
    }
    long status = 0;
    // The downcast is valid only when this object is part of a VgaDriver.
    VgaSystem* system = new (std::nothrow)
        VgaSystem(deviceNumber, initFlags, &status, static_cast<VgaDriver*>(this), rec);
    if (system == nullptr) {
        rec.SetError(202);
        return 1;
    }
    if (status != 0) {
        rec.SetError(status);
        delete system;
        return 1;
    }
    const long id = RegisterSystem(system);
    if (id == 0) {
        rec.SetError(204);
        delete system;
        return 1;
    }
    if (newId != nullptr) {
        *newId = id;
    }
    AddSystemRef(id);
    return 1;
}

long VgaSystemDriver::FreeSystem(long sys, ErrorRecord& rec) {
    if (ReleaseSystemRef(sys) == 0) {
        InstanceTables* system = GetSystem(sys);
        if (system != nullptr) {
            // The system leaves the table before it is deleted, so its id does not lead to a
            // destroyed object.
            UnregisterSystem(sys);
            delete system;
        }
    }
    return 1;
}
