// Base operations that the VGA system does not carry out yet answer "not supported" without
// recording an error, as every unimplemented operation of the driver interface does.
#include "command/DriverBase.h"
#include "vga/system/VgaSystemBase.h"

namespace {
constexpr long kNotSupported = DriverBase::kNotSupported;
}  // namespace

long VgaSystemBase::SetDisplayKey(long, long, long, long, long, ErrorRecord&) { return kNotSupported; }
