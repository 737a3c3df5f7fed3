#include "vga/adapters/MultiMonitor.h"

namespace multi_monitor {

namespace {

typedef BOOL(WINAPI* GetMonitorInfoFn)(HMONITOR, LPMONITORINFO);

GetMonitorInfoFn LookUpGetMonitorInfo() {
    HMODULE user32 = GetModuleHandleA("USER32.DLL");
    return user32 != nullptr
               ? reinterpret_cast<GetMonitorInfoFn>(GetProcAddress(user32, "GetMonitorInfoA"))
               : nullptr;
}

}  // namespace

bool GetInfo(HMONITOR monitor, MONITORINFO* info) {
    GetMonitorInfoFn getInfo = LookUpGetMonitorInfo();
    if (getInfo == nullptr || monitor == nullptr || info == nullptr) {
        return false;
    }
    info->cbSize = sizeof(MONITORINFO);
    return getInfo(monitor, info) != FALSE;
}

int Count() {
    if (LookUpGetMonitorInfo() == nullptr) {
        return 1;
    }
    return GetSystemMetrics(SM_CMONITORS);
}

}  // namespace multi_monitor
