#include "display/window/tracking/SysHook.h"

#include "command/CriticalSection.h"
#include "command/DriverGlobals.h"
#include "display/window/DisplayList.h"
#include "display/window/DisplayWindow.h"
#include "display/window/subclass/ModuleHold.h"

uintptr_t SysHookRegister(uint32_t mask, HINSTANCE instance, HWND window, uint32_t zero,
                          SysHookCallbackFn callback, uint32_t zero2, uint32_t one, void* client) {
    return HookDllRegister(mask, instance, window, zero, callback, zero2, one, client);
}

void SysHookUnregister(uintptr_t handle) { HookDllUnregister(handle); }

void SysHookSet(uintptr_t handle, uint32_t option, uint32_t value, uint32_t flag) {
    HookDllSetOption(handle, option, value, flag);
}

uint32_t SysHookGet(uintptr_t handle, uint32_t option, uint32_t zero, uint32_t one) {
    return HookDllGetOption(handle, option, zero, one);
}

long WINAPI SysHookCallback(uint32_t hookBit, uint8_t* event, const uint32_t* registration) {
    auto* client = registration != nullptr ? reinterpret_cast<DisplayWindow*>(
                                                 static_cast<uintptr_t>(registration[6]))
                                           : nullptr;
    if (client == nullptr || event == nullptr) {
        return 1;
    }
    // The event may come while another thread frees the display: only a listed display is
    // served, kept alive for the call as a window procedure keeps it.
    DisplayWindow* held = nullptr;
    const int count = HoldListedDisplays([client](const DisplayWindow& d) { return &d == client; },
                                         &held, 1);
    if (count == 0) {
        return 1;
    }
    held->MessageWndHookProc(hookBit, event, registration);
    HMODULE hold = nullptr;
    if (LeaveProcedure(held, &DisplayWindow::useCountHookParent_, &hold)) {
        delete held;
    }
    ReleaseModuleHold(hold);
    return 1;
}
