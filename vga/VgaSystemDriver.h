// What the whole process shares about the graphics adapters, and the allocation and release
// of systems.
#pragma once

#include <windows.h>

#include "command/DriverBase.h"

class VgaSystemDriver : public DriverBase {
public:
    static constexpr int kMaxSystems = 16;

    explicit VgaSystemDriver(long* status);
    ~VgaSystemDriver() override;

    ErrorRecord* CreateErrorRecord() override;

    // Both record their failure in the caller's record; the routing answers 1 whatever.
    long AllocSystem(long deviceNumber, long initFlags, long* newId, ErrorRecord& rec) override;
    long FreeSystem(long sys, ErrorRecord& rec) override;

protected:
    // Guards the table of held primary-surface DCs.
    CRITICAL_SECTION driverLock_;
};
