/*
 * Hands its arguments to InstanceTables, which sets the status, and leaves the error record
 * untouched.
 */
#include "vga/VgaSystemBase.h"

#include "command/ErrorRecord.h"

VgaSystemBase::VgaSystemBase(long deviceNumber, long initFlags, long* status, VgaDriver* owner,
                             ErrorRecord&)
    : InstanceTables(deviceNumber, initFlags, status, owner) {}

VgaSystemBase::~VgaSystemBase() = default;
