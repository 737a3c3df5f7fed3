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

// What a function that the core calls back on a thread of its own (a window-event hook) holds
// while it runs: the driver, counted as a command in progress so that it is not destroyed
// meanwhile, and the system named by the callback's user data, found by its address among the
// registered systems. A system freed before the callback came is not found; one freed while it
// runs is deleted when it returns.
class CallbackSystemCall {
public:
    explicit CallbackSystemCall(const InstanceTables* system);
    ~CallbackSystemCall();
    CallbackSystemCall(const CallbackSystemCall&) = delete;
    CallbackSystemCall& operator=(const CallbackSystemCall&) = delete;

    // The system, or null when it is gone (or the driver is).
    InstanceTables* Get() const { return system_; }
    DriverBase* Driver() const { return driver_; }

private:
    DriverBase* driver_ = nullptr;
    InstanceTables* system_ = nullptr;
};
