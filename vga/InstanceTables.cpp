/*
 * Stores the owner and allocation arguments and reports success by zeroing the status when one is
 * given.
 */
#include "vga/InstanceTables.h"

InstanceTables::InstanceTables(long deviceNumber, long initFlags, long* status, VgaDriver* owner)
    : owner_(owner), deviceNumber_(deviceNumber), initFlags_(initFlags) {
    if (status != nullptr) {
        *status = 0;
    }
}

InstanceTables::~InstanceTables() = default;
