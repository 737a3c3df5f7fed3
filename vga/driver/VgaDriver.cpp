#include "vga/driver/VgaDriver.h"

#include <cstdint>
#include <cstring>

#include "command/CriticalSection.h"
#include "command/DriverGlobals.h"
#include "command/FunctionCodes.h"
#include "command/SystemCall.h"
#include "live/VgaSystem.h"
#include "vga/driver/OsVersion.h"

VgaDriver::VgaDriver(long* status) : VgaSystemDriver(status) {
    std::memset(&versionInfo_, 0, sizeof(versionInfo_));
    versionInfo_.dwOSVersionInfoSize = sizeof(versionInfo_);
    GetVersionExA(&versionInfo_);
}

VgaDriver::~VgaDriver() { DestroyOsVersion(); }

VgaSystem* VgaDriver::FindSystem(long sys) const {
    // Only VgaSystem objects are ever entered in the table.
    return static_cast<VgaSystem*>(GetSystem(sys));
}

namespace {

// Only VgaSystem objects are ever entered in the table.
VgaSystem* Routed(const SystemCall& call) { return static_cast<VgaSystem*>(call.Get()); }

}  // namespace

// A routed call, which holds its system for as long as it runs: -1 for an id that names no
// system, else the extended implementation while the system's extended mode is on and the
// base one while it is off.
#define ROUTE(sys, call)                                                   \
    do {                                                                   \
        SystemCall held(*this, sys);                                       \
        VgaSystem* system = Routed(held);                                  \
        if (system == nullptr) {                                           \
            return kNotSupported;                                          \
        }                                                                  \
        return system->ExtendedMode() ? system->call : system->VgaSystemBase::call; \
    } while (0)

// Operations that always take the extended implementation; it falls back to the base one.
#define ROUTE_EXTENDED(sys, call)                                          \
    do {                                                                   \
        SystemCall held(*this, sys);                                       \
        VgaSystem* system = Routed(held);                                  \
        return system != nullptr ? system->call : kNotSupported;           \
    } while (0)

long VgaDriver::AllocSystem(long deviceNumber, long initFlags, long* newId, ErrorRecord& rec) {
    VgaSystemDriver::AllocSystem(deviceNumber, initFlags, newId, rec);
    return 1;
}

long VgaDriver::FreeSystem(long sys, ErrorRecord& rec) {
    // The free's own hold makes the deletion wait for the end of this call at least.
    SystemCall held(*this, sys);
    if (held.Get() == nullptr) {
        return kNotSupported;
    }
    // The last free of a system takes its extended displays first, as their own frees would,
    // while the core can still reach the system for their library displays.
    if (Routed(held)->UseCount() <= 1) {
        Routed(held)->FreeExtendedDisplays(rec);
    }
    VgaSystemDriver::FreeSystem(sys, rec);
    bool retired = false;
    {
        ScopedLock lock(*CommandLock);
        retired = GetSystem(sys) != held.Get();
    }
    // The system itself is deleted when its last call leaves, and that call may be one of its
    // own window threads painting: its displays go now, as a free of each display would, so
    // that no window or window thread outlives the free.
    if (retired) {
        Routed(held)->ReleaseAllDisplays();
    }
    return 1;
}

long VgaDriver::InquireSystem(long sys, long item, void* result, ErrorRecord& rec) {
    SystemCall held(*this, sys);
    VgaSystem* system = Routed(held);
    if (system == nullptr) {
        return kNotSupported;
    }
    if (item == kItemExtendedMode) {
        if (result != nullptr) {
            const int32_t value = system->ExtendedMode() ? VALUE_ENABLE : VALUE_DISABLE;
            std::memcpy(result, &value, sizeof(value));
        }
        return 1;
    }
    return system->ExtendedMode() ? system->InquireSystem(item, result, rec)
                                  : system->VgaSystemBase::InquireSystem(item, result, rec);
}

long VgaDriver::ControlSystem(long sys, long item, long value, ErrorRecord& rec) {
    SystemCall held(*this, sys);
    VgaSystem* system = Routed(held);
    if (system == nullptr) {
        return kNotSupported;
    }
    if (item == kItemExtendedMode) {
        if (value == VALUE_ENABLE) {
            system->SetExtendedMode(true);
        } else if (value == VALUE_DISABLE) {
            system->SetExtendedMode(false);
        }
        return 1;
    }
    return system->ExtendedMode() ? system->ControlSystem(item, value, rec)
                                  : system->VgaSystemBase::ControlSystem(item, value, rec);
}

long VgaDriver::AllocChildBufferBand(long sys, long parent, long band, long sizeX, long sizeY, long offsetX, long offsetY, long* newId, ErrorRecord& rec) {
    ROUTE(sys, AllocChildBufferBand(parent, band, sizeX, sizeY, offsetX, offsetY, newId, rec));
}
long VgaDriver::AllocChildBuffer(long sys, long parent, long sizeX, long sizeY, long offsetX, long offsetY, long* newId, ErrorRecord& rec) {
    ROUTE(sys, AllocChildBuffer(parent, sizeX, sizeY, offsetX, offsetY, newId, rec));
}
long VgaDriver::CreateBuffer(long sys, long sizeX, long sizeY, long format, long attribute, long* newId, void* data, ErrorRecord& rec) {
    ROUTE(sys, CreateBuffer(sizeX, sizeY, format, attribute, newId, data, rec));
}
long VgaDriver::AllocBuffer(long sys, long bands, long sizeX, long sizeY, long type, long attribute, long location, long pitch, void* memoryWord, long* newId, ErrorRecord& rec) {
    ROUTE_EXTENDED(sys, AllocBuffer(bands, sizeX, sizeY, type, attribute, location, pitch, memoryWord, newId, rec));
}
long VgaDriver::FreeBuffer(long sys, long buffer, ErrorRecord& rec) {
    ROUTE(sys, FreeBuffer(buffer, rec));
}
long VgaDriver::TransferBufferRectB(long sys, long buffer, long x, long y, long sizeX, long sizeY, void* array, ErrorRecord& rec) {
    ROUTE(sys, TransferBufferRectB(buffer, x, y, sizeX, sizeY, array, rec));
}
long VgaDriver::TransferBufferRectA(long sys, long buffer, long x, long y, long sizeX, long sizeY, void* array, ErrorRecord& rec) {
    ROUTE(sys, TransferBufferRectA(buffer, x, y, sizeX, sizeY, array, rec));
}
long VgaDriver::TransferBufferRectExB(long sys, long buffer, long i1, long i2, long i3, long i4, long i5, long i6, void* array, ErrorRecord& rec) {
    ROUTE(sys, TransferBufferRectExB(buffer, i1, i2, i3, i4, i5, i6, array, rec));
}
long VgaDriver::TransferBufferRectExA(long sys, long buffer, long i1, long i2, long i3, long i4, long i5, long i6, void* array, ErrorRecord& rec) {
    ROUTE(sys, TransferBufferRectExA(buffer, i1, i2, i3, i4, i5, i6, array, rec));
}
long VgaDriver::InquireBuffer(long sys, long buffer, long item, void* result, ErrorRecord& rec) {
    ROUTE(sys, InquireBuffer(buffer, item, result, rec));
}
long VgaDriver::ControlBuffer(long sys, long buffer, long item, double value, ErrorRecord& rec) {
    ROUTE_EXTENDED(sys, ControlBuffer(buffer, item, value, rec));
}

long VgaDriver::AllocDisplay(long sys, void* format, long displayNumber, long initFlags, long* newId, ErrorRecord& rec) {
    ROUTE(sys, AllocDisplay(format, displayNumber, initFlags, newId, rec));
}
long VgaDriver::FreeDisplay(long sys, long display, ErrorRecord& rec) {
    ROUTE(sys, FreeDisplay(display, rec));
}
long VgaDriver::ZoomDisplay(long sys, long display, long zoomX, long zoomY, ErrorRecord& rec) {
    ROUTE(sys, ZoomDisplay(display, zoomX, zoomY, rec));
}
long VgaDriver::PanDisplay(long sys, long display, long panX, long panY, ErrorRecord& rec) {
    ROUTE(sys, PanDisplay(display, panX, panY, rec));
}
long VgaDriver::SelectDisplay(long sys, long display, long buffer, long option, ErrorRecord& rec) {
    ROUTE(sys, SelectDisplay(display, buffer, option, rec));
}
long VgaDriver::SetDisplayLut(long sys, long display, long i1, long i2, long i3, void* lut, ErrorRecord& rec) {
    ROUTE(sys, SetDisplayLut(display, i1, i2, i3, lut, rec));
}
long VgaDriver::SetDisplayKey(long sys, long display, long keyMode, long keyCondition, long keyMask, long keyColor, ErrorRecord& rec) {
    SystemCall held(*this, sys);
    VgaSystem* system = Routed(held);
    // Keying exists only in extended mode; a base-mode system answers "not supported".
    if (system == nullptr || !system->ExtendedMode()) {
        return kNotSupported;
    }
    return system->SetDisplayKey(display, keyMode, keyCondition, keyMask, keyColor, rec);
}
long VgaDriver::InquireDisplay(long sys, long display, long item, void* result, ErrorRecord& rec) {
    ROUTE(sys, InquireDisplay(display, item, result, rec));
}
long VgaDriver::UpdateDisplayArea(long sys, long display, long x, long y, long sizeX, long sizeY, ErrorRecord& rec) {
    ROUTE(sys, UpdateDisplayArea(display, x, y, sizeX, sizeY, rec));
}
long VgaDriver::ControlDisplay(long sys, long display, long item, long value, ErrorRecord& rec) {
    ROUTE(sys, ControlDisplay(display, item, value, rec));
}
long VgaDriver::ControlDisplayDouble(long sys, long display, long item, double value, ErrorRecord& rec) {
    ROUTE_EXTENDED(sys, ControlDisplayDouble(display, item, value, rec));
}
long VgaDriver::HookDisplayFunction(long sys, long display, long hookType, void* function, void* userData, void* callerAddress, ErrorRecord& rec) {
    ROUTE_EXTENDED(sys, HookDisplayFunction(display, hookType, function, userData, callerAddress, rec));
}
long VgaDriver::SelectDisplayWindow(long sys, long display, long buffer, long window, ErrorRecord& rec) {
    SystemCall held(*this, sys);
    VgaSystem* system = Routed(held);
    if (system == nullptr) {
        return kNotSupported;
    }
    // The base operation also takes the window flag; a user window always has it set.
    return system->ExtendedMode() ? system->SelectDisplayWindow(display, buffer, window, rec)
                                  : system->VgaSystemBase::SelectDisplayWindow(display, buffer, window, 1, rec);
}
long VgaDriver::ExecuteRemoteFunction(long sys, CommandContext& context, ErrorRecord& rec) {
    ROUTE(sys, ExecuteRemoteFunction(context, rec));
}

#undef ROUTE
#undef ROUTE_EXTENDED
