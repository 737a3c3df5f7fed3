#include "vga/driver/OsVersion.h"

#include <cstring>
#include <new>

namespace {

OsVersion* Instance = nullptr;

// Guards creation and deletion. Made once, on first use, without a lock of its own: INIT_ONCE
// is missing before Vista, so a spin on an interlocked word stands in for it.
CRITICAL_SECTION* CreationLock() {
    static CRITICAL_SECTION lock;
    static volatile LONG state = 0;  // 0 not made, 1 being made, 2 ready
    if (InterlockedCompareExchange(&state, 1, 0) == 0) {
        InitializeCriticalSection(&lock);
        InterlockedExchange(&state, 2);
    }
    while (state != 2) {
        Sleep(0);
    }
    return &lock;
}

}  // namespace

OsVersion::OsVersion() {
    std::memset(&info_, 0, sizeof(info_));
    info_.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    GetVersionExA(&info_);
    SetFlags();
}

OsVersion::OsVersion(const OSVERSIONINFOA& info) : info_(info) { SetFlags(); }

void OsVersion::SetFlags() {
    const DWORD major = info_.dwMajorVersion;
    const DWORD minor = info_.dwMinorVersion;
    if (info_.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        win9x_ = 1;
        if (major > 4 || (major == 4 && minor > 0)) {
            win9xAbove40_ = 1;
        } else {
            win95_ = 1;
        }
    } else if (info_.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (major <= 4) {
            ntBelow5_ = 1;
        } else if (major == 5) {
            nt5_ = 1;
        }
    }
}

OsVersion* GetOsVersion() {
    if (OsVersion* existing = Instance) {
        return existing;
    }
    CRITICAL_SECTION* lock = CreationLock();
    EnterCriticalSection(lock);
    if (Instance == nullptr) {
        Instance = new (std::nothrow) OsVersion();
    }
    OsVersion* result = Instance;
    LeaveCriticalSection(lock);
    return result;
}

void DestroyOsVersion() {
    CRITICAL_SECTION* lock = CreationLock();
    EnterCriticalSection(lock);
    delete Instance;
    Instance = nullptr;
    LeaveCriticalSection(lock);
}
