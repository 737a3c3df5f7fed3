// What each window-event callback of the engine does first. The core may call with the system
// as user data after the system was freed, or go on calling while another thread frees it: the
// call holds the system throughout (a free deletes it only when the callback has returned), and
// runs `body` with the calling thread's error record.
#pragma once

#include <cstdint>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "command/SystemCall.h"
#include "command/WindowEventRecord.h"
#include "live/VgaSystem.h"
#include "vga/driver/VgaDriver.h"

template <typename Body>
void WithHeldSystem(const WindowEventRecord* event, void* userData, Body body) {
    if (event == nullptr || userData == nullptr) {
        return;
    }
    CallbackSystemCall held(static_cast<VgaSystem*>(userData));
    auto* system = static_cast<VgaSystem*>(held.Get());
    if (system == nullptr) {
        return;
    }
    // Asked first, as the core expects of a hook (the calling thread's error record); the
    // engine reports through the driver's own record of the thread.
    int32_t scratch[4] = {0, 0, 0, 0};
    CoreSysInquire(system->GetLibrarySystemId(), 2068, scratch);
    ErrorRecord* rec = held.Driver()->GetThreadErrorRecord(0, 0);
    if (rec != nullptr) {
        body(system, *rec);
    }
}
