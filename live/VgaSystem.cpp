#include "live/VgaSystem.h"

#include "command/ErrorRecord.h"
#include "vga/VgaDriver.h"

namespace {
// The first core version whose buffer and display services this system relies on.
constexpr double kOldestCoreVersion = 5.0;
}  // namespace

VgaSystem::VgaSystem(long deviceNumber, long initFlags, long* status, VgaDriver* owner,
                     ErrorRecord& rec)
    : VgaSystemBase(deviceNumber, initFlags, status, owner, rec) {
    if (*status != 0) {
        return;
    }
    if (owner->GetCoreVersion() < kOldestCoreVersion) {
        *status = 237;
        return;
    }
    extendedMode_ = 1;
}

VgaSystem::~VgaSystem() = default;
