// Keeps a system alive while one routed call runs on it.
#pragma once

#include "command/DriverBase.h"

// Taken where a call looks its system id up and dropped when the call returns. A system freed
// meanwhile loses its id at once, so later commands find no system, and is deleted when the
// last call that holds it leaves.
class SystemCall {
public:
    SystemCall(DriverBase& driver, long id) : driver_(driver), system_(driver.AcquireSystem(id)) {}
    ~SystemCall() {
        if (system_ != nullptr) {
            driver_.ReleaseSystem(system_);
        }
    }
    SystemCall(const SystemCall&) = delete;
    SystemCall& operator=(const SystemCall&) = delete;

    // The system, or null when the id named none.
    InstanceTables* Get() const { return system_; }

private:
    DriverBase& driver_;
    InstanceTables* system_;
};
