// White-box tests: the driver's decoder and process-wide state, linked into the test itself
// (static mode: no DLL notifications, the locks made by the first command).
#pragma once

#include "command/DriverGlobals.h"
#include "standins/core/app/QorApp.h"

extern "C" void __stdcall QDVgaCommandDecoder(void* packet);

namespace test {

inline qor::app::Commands LinkedDriver() { return qor::app::Commands(&QDVgaCommandDecoder); }

// OP_SYS_ALLOC of device 0: the status, and the new id through `id`.
inline int32_t Alloc(const qor::app::Commands& commands, int32_t* id) {
    const qor::app::SystemAllocation allocation = commands.AllocVgaSystem();
    *id = static_cast<int32_t>(allocation.id);
    return allocation.status;
}

}  // namespace test
