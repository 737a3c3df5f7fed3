// The adapter list's records, its DirectDraw enumeration (shared by every family), the queries
// of other Parts and the process-wide instance.
#include "vga/adapters/AdapterList.h"

#include <ddraw.h>

#include <cstring>
#include <initializer_list>
#include <new>

#include "command/CoreApi.h"
#include "command/FunctionCodes.h"
#include "vga/adapters/ChipIds.h"
#include "vga/adapters/DisplayEscapes.h"
#include "vga/adapters/MultiMonitor.h"
#include "vga/system/VgaSettings.h"

namespace {

// A copy of an emulation switch: absent leaves it off.
uint8_t ReadEmulationSwitch(const char* key) {
    const long value = ReadVgaSetting(key);
    return value != -1 && value != 0 ? 1 : 0;
}

char* CopyText(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const size_t size = std::strlen(text) + 1;
    char* copy = new (std::nothrow) char[size];
    if (copy != nullptr) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

// Video memory sizes near 4 GB (Wine reports its host's) must not wrap to a small figure.
uint32_t AddSaturated(uint32_t a, uint64_t b) {
    const uint64_t sum = static_cast<uint64_t>(a) + b;
    return sum > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
}

int DepthSlot(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 8: return 0;
    case 15: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return -1;
    }
}

// Core versions are decimals such as 6.1 and 6.12, compared as the doubles the core answers.
bool CoreAtMost61(double version) { return version < 6.1 + 1e-9; }

// The adapter's current mode, copied into its record (size, refresh rate, depth).
DDSURFACEDESC ReadDisplayMode(IDirectDraw* directDraw, AdapterRecord* record) {
    DDSURFACEDESC mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.dwSize = sizeof(mode);
    directDraw->GetDisplayMode(&mode);
    record->Height = static_cast<int32_t>(mode.dwHeight);
    record->Width = static_cast<int32_t>(mode.dwWidth);
    record->RefreshRate = static_cast<int32_t>(mode.dwRefreshRate);
    record->BitsPerPixel = static_cast<int32_t>(mode.ddpfPixelFormat.dwRGBBitCount);
    return mode;
}

}  // namespace

// ---- AdapterRecord

AdapterRecord::AdapterRecord()
    : EmulateOmbrix(ReadEmulationSwitch("EmulateOmbrix")),
      EmulateTiramo2MC(ReadEmulationSwitch("EmulateTiramo2MC")) {}

AdapterRecord::~AdapterRecord() {
    delete Guid;
    delete[] DriverName;
    delete[] DriverDescription;
}

bool AdapterRecord::IsOmbrixGraphics() const {
    return VendorId == chip_ids::kOmbrixVendor && DeviceId == chip_ids::kOmbrixGraphicsDevice;
}

uint32_t AdapterRecord::GetFormat() const {
    if (IsOmbrixGraphics()) {
        return BitsPerPixel == 15 || BitsPerPixel == 16 ? 0x20700 : 0x200;
    }
    switch (BitsPerPixel) {
    case 8: return 0x200;     // Q_MONO8
    case 15: return 0x20600;  // Q_RGB15
    case 16: return 0x20700;  // Q_RGB16
    case 24: return 0x21000;  // Q_BGR24
    case 32: return 0x21100;  // Q_BGR32
    default: return 0;
    }
}

int32_t AdapterRecord::GetBandCount() const {
    if (IsOmbrixGraphics()) {
        return BitsPerPixel == 15 || BitsPerPixel == 16 ? 3 : 1;
    }
    switch (BitsPerPixel) {
    case 8: return 1;
    case 15:
    case 16:
    case 24:
    case 32: return 3;
    default: return 0;
    }
}

// ---- AdapterList: lifetime and records

AdapterList::AdapterList() {
    frameBuffers_ = new (std::nothrow) FrameBufferMapping(this);
    InitializeCriticalSection(&lock_);
}

AdapterList::~AdapterList() {
    DeleteCriticalSection(&lock_);
    delete frameBuffers_;
    frameBuffers_ = nullptr;
    for (AdapterRecord*& record : records_) {
        delete record;
        record = nullptr;
    }
    if (ddrawModule_ != nullptr) {
        FreeLibrary(ddrawModule_);
        ddrawModule_ = nullptr;
    }
}

bool AdapterList::QueryFalse(long) { return false; }

int AdapterList::BoundedCount() const {
    if (recordCount_ < 0) {
        return 0;
    }
    return recordCount_ < kMaxRecords ? recordCount_ : kMaxRecords;
}

AdapterRecord* AdapterList::GetRecord(long index) const {
    if (index < 0 || index >= BoundedCount()) {
        return nullptr;
    }
    return records_[index];
}

AdapterRecord* AdapterList::NewRecord(long index) {
    if (index < 0 || index >= kMaxRecords) {
        return nullptr;
    }
    delete records_[index];
    records_[index] = new (std::nothrow) AdapterRecord();
    return records_[index];
}

void AdapterList::ClearRecords() {
    for (AdapterRecord*& record : records_) {
        delete record;
        record = nullptr;
    }
    recordCount_ = 0;
    severalAdapters_ = 0;
    secondHeadAddsNoDesktop_ = 0;
}

uint32_t AdapterList::AdapterSystem(long index) const {
    return index >= 0 && index < kMaxRecords ? adapterSystems_[index] : 0;
}

bool AdapterList::DepthPresent(int bitsPerPixel) const {
    const int slot = DepthSlot(bitsPerPixel);
    return slot >= 0 && depthPresent_[slot] != 0;
}

// ---- DirectDraw enumeration

bool AdapterList::EnumerateDirectDraw() {
    if (ddrawModule_ == nullptr) {
        ddrawModule_ = LoadLibraryA("DDRAW.DLL");
    }
    if (ddrawModule_ == nullptr) {
        return false;
    }
    directDrawEnumerateA_ = reinterpret_cast<DirectDrawEnumerateAFn>(
        GetProcAddress(ddrawModule_, "DirectDrawEnumerateA"));
    directDrawCreate_ =
        reinterpret_cast<DirectDrawCreateFn>(GetProcAddress(ddrawModule_, "DirectDrawCreate"));
    if (directDrawEnumerateA_ == nullptr || directDrawCreate_ == nullptr) {
        return false;
    }
    auto enumerateEx = reinterpret_cast<DirectDrawEnumerateExAFn>(
        GetProcAddress(ddrawModule_, "DirectDrawEnumerateExA"));
    if (enumerateEx != nullptr) {
        enumerateEx(reinterpret_cast<void*>(&OnDirectDrawDevice), this,
                    DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_DETACHEDSECONDARYDEVICES |
                        DDENUM_NONDISPLAYDEVICES);
    } else {
        directDrawEnumerateA_(reinterpret_cast<void*>(&OnDirectDrawDeviceOld), this);
    }
    return recordCount_ != 0;
}

BOOL WINAPI AdapterList::OnDirectDrawDevice(GUID* guid, LPSTR description, LPSTR name,
                                            LPVOID list, HMONITOR monitor) {
    return static_cast<AdapterList*>(list)->AddDirectDrawDevice(guid, description, name,
                                                                monitor);
}

BOOL WINAPI AdapterList::OnDirectDrawDeviceOld(GUID* guid, LPSTR description, LPSTR name,
                                               LPVOID list) {
    return OnDirectDrawDevice(guid, description, name, list, nullptr);
}

BOOL AdapterList::AddDirectDrawDevice(GUID* guid, LPSTR description, LPSTR name,
                                      HMONITOR monitor) {
    const int call = ++enumerationCalls_;
    // From the third device on, one without a monitor is no display (a capture or 3D-only
    // device) and shares no desktop.
    if (call >= 3 && monitor == nullptr) {
        --enumerationCalls_;
        return TRUE;
    }
    long index = recordCount_;
    if (index + 1 > kMaxRecords) {
        return FALSE;
    }
    recordCount_ = index + 1;
    if (call == 2) {
        // The first callback is the primary display driver (null GUID); the second is the
        // first real device, which stands for the same adapter.
        index = 0;
        recordCount_ = 1;
    } else if (call > 2) {
        severalAdapters_ = 1;
    }
    AdapterRecord* record = NewRecord(index);
    if (record == nullptr) {
        return FALSE;
    }
    IDirectDraw* directDraw = nullptr;
    if (FAILED(directDrawCreate_(guid, reinterpret_cast<void**>(&directDraw), nullptr)) ||
        directDraw == nullptr) {
        return FALSE;
    }
    IDirectDraw7* directDraw7 = nullptr;
    if (SUCCEEDED(directDraw->QueryInterface(IID_IDirectDraw7,
                                             reinterpret_cast<void**>(&directDraw7))) &&
        directDraw7 != nullptr) {
        DDDEVICEIDENTIFIER2 identifier;
        std::memset(&identifier, 0, sizeof(identifier));
        if (SUCCEEDED(directDraw7->GetDeviceIdentifier(&identifier, 0))) {
            record->VendorId = identifier.dwVendorId;
            record->DeviceId = identifier.dwDeviceId;
        }
        DDSCAPS2 caps;
        std::memset(&caps, 0, sizeof(caps));
        caps.dwCaps = DDSCAPS_LOCALVIDMEM;
        DWORD total = 0;
        DWORD free = 0;
        if (SUCCEEDED(directDraw7->GetAvailableVidMem(&caps, &total, &free))) {
            record->VideoMemorySize = total;
        }
        directDraw7->Release();
    }
    if (monitor != nullptr) {
        record->Monitor = monitor;
        MONITORINFO info;
        if (multi_monitor::GetInfo(monitor, &info)) {
            record->DesktopRect = info.rcMonitor;
        }
    }
    if (guid != nullptr) {
        record->Guid = new (std::nothrow) GUID(*guid);
    }
    record->DriverName = CopyText(name);
    record->DriverDescription = CopyText(description);

    const DDSURFACEDESC mode = ReadDisplayMode(directDraw, record);
    // DirectDraw does not count the primary surface as available memory.
    record->VideoMemorySize =
        AddSaturated(record->VideoMemorySize, static_cast<uint64_t>(mode.ddpfPixelFormat.dwRGBBitCount / 8) *
                                                  mode.dwHeight * mode.dwWidth);
    record->EnumeratedByDirectDraw = 1;
    if (guid == nullptr) {
        record->DesktopRect = RECT{0, 0, record->Width, record->Height};
    }
    directDraw->Release();
    return TRUE;
}

bool AdapterList::RefreshModes() {
    if (records_[0] == nullptr) {
        return true;
    }
    if (directDrawCreate_ == nullptr) {
        return false;
    }
    for (int i = 0; i < BoundedCount() && records_[i] != nullptr; ++i) {
        AdapterRecord* record = records_[i];
        IDirectDraw* directDraw = nullptr;
        if (FAILED(directDrawCreate_(record->Guid, reinterpret_cast<void**>(&directDraw),
                                     nullptr)) ||
            directDraw == nullptr) {
            return false;
        }
        record->Pitch = ReadDisplayMode(directDraw, record).lPitch;
        directDraw->Release();
        if (record->Monitor != nullptr) {
            MONITORINFO info;
            if (!multi_monitor::GetInfo(record->Monitor, &info)) {
                return false;
            }
            record->DesktopRect = info.rcMonitor;
        }
    }
    return true;
}

// ---- Desktop and display-driver sources

bool AdapterList::FillFromDesktop(AdapterRecord* record) {
    if (record == nullptr) {
        return false;
    }
    recordCount_ = 1;
    HDC screen = GetDC(nullptr);
    if (screen != nullptr) {
        record->Width = GetDeviceCaps(screen, HORZRES);
        record->Height = GetDeviceCaps(screen, VERTRES);
        record->BitsPerPixel = GetDeviceCaps(screen, BITSPIXEL);
        ReleaseDC(nullptr, screen);
    }
    if (record->Width == 0 || record->Height == 0 || record->BitsPerPixel == 0) {
        return false;
    }
    record->Pitch = record->Width;
    record->DesktopRect = RECT{0, 0, record->Width, record->Height};
    return true;
}

void AdapterList::ProbeDualHeadEscape() {
    using namespace display_escapes;
    secondHeadAddsNoDesktop_ = 0;
    const bool single = recordCount_ == 1;
    for (int i = 0; i < BoundedCount(); ++i) {
        AdapterRecord* record = records_[i];
        if (record == nullptr) {
            continue;
        }
        HWND desktop = nullptr;
        HDC dc = nullptr;
        if (single) {
            desktop = GetDesktopWindow();
            dc = GetDC(desktop);
        } else if (record->DriverName != nullptr) {
            dc = CreateDCA(nullptr, record->DriverName, nullptr, nullptr);
        }
        if (dc == nullptr) {
            continue;
        }
        bool found = false;
        for (uint32_t argument : {3u, 8u}) {
            DriverRequest request = {kRequestHeadState, sizeof(DriverRequest), 8, argument};
            uint32_t answer[2] = {0, 0};
            if (ExtEscape(dc, kDriverRequest, sizeof(request), reinterpret_cast<LPCSTR>(&request),
                          sizeof(answer), reinterpret_cast<LPSTR>(answer)) > 0 &&
                answer[0] == 1 && answer[1] == 1) {
                found = true;
                break;
            }
        }
        if (single) {
            ReleaseDC(desktop, dc);
        } else {
            DeleteDC(dc);
        }
        if (found) {
            secondHeadAddsNoDesktop_ = 1;
            return;
        }
    }
}

// ---- Queries and updates

void AdapterList::SetFrameBuffer(long index, uint32_t address, int32_t pitch) {
    AdapterRecord* record = GetRecord(index);
    if (record != nullptr) {
        record->FrameBufferAddress = address;
        record->Pitch = pitch;
    }
}

bool AdapterList::ReadAdapterAddresses() {
    double version = 0.0;
    CoreAppInquire(1, &version);
    if (recordCount_ > 1 && CoreAtMost61(version)) {
        return true;
    }
    bool answer = true;
    for (int i = 0; i < BoundedCount(); ++i) {
        AdapterRecord* record = records_[i];
        if (record == nullptr) {
            continue;
        }
        long address = 0;
        long pitch = 0;
        CoreSysInquire(static_cast<long>(adapterSystems_[i]), 2030, &address);
        CoreSysInquire(static_cast<long>(adapterSystems_[i]), 2058, &pitch);
        if (address == 0 || pitch == 0) {
            address = 0;
            pitch = 0;
            answer = false;
        }
        record->FrameBufferAddress = static_cast<uint32_t>(address);
        record->Pitch = static_cast<int32_t>(pitch);
    }
    return answer;
}

bool AdapterList::AllocAdapterSystems() {
    for (int i = 0; i < BoundedCount() && records_[i] != nullptr; ++i) {
        const int slot = DepthSlot(records_[i]->BitsPerPixel);
        if (slot >= 0) {
            depthPresent_[slot] = 1;
        }
        long id = 0;
        CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", i, static_cast<long>(0x90000000u), &id);
        adapterSystems_[i] = static_cast<uint32_t>(id);
    }
    int depths = 0;
    for (uint8_t present : depthPresent_) {
        depths += present != 0 ? 1 : 0;
    }
    singleDepth_ = depths == 1 ? 1 : 0;
    return false;
}

void AdapterList::FreeAdapterSystems() {
    std::memset(depthPresent_, 0, sizeof(depthPresent_));
    for (uint32_t& id : adapterSystems_) {
        if (id != 0) {
            CoreSysFree(static_cast<long>(id));
            id = 0;
        }
    }
    singleDepth_ = 0;
}

long AdapterList::AddDisplayUse() {
    EnterCriticalSection(&lock_);
    if (displayUseCount_ == 0) {
        AllocAdapterSystems();
    }
    const long count = ++displayUseCount_;
    LeaveCriticalSection(&lock_);
    return count;
}

long AdapterList::ReleaseDisplayUse() {
    EnterCriticalSection(&lock_);
    // A release without a use would free the systems under a display that still holds them.
    if (displayUseCount_ > 0 && --displayUseCount_ == 0) {
        FreeAdapterSystems();
    }
    const long count = displayUseCount_;
    LeaveCriticalSection(&lock_);
    return count;
}

uint32_t AdapterList::GetSystemCaps(long index) const {
    AdapterRecord* record = GetRecord(index);
    if (record == nullptr) {
        return 0;
    }
    long caps = 0;
    CoreSysInquire(static_cast<long>(adapterSystems_[index]), 2153, &caps);
    uint32_t word = static_cast<uint32_t>(caps);
    if (chip_ids::IsPvkD(record->VendorId, record->DeviceId)) {
        word &= ~2u;
    }
    return word;
}

long AdapterList::FindAdapterForRect(long x, long y, long width, long height) const {
    if (severalAdapters_ == 0) {
        return 0;
    }
    return FindAdapterContaining(x, y, width, height);
}

long AdapterList::FindAdapterContaining(long x, long y, long width, long height) const {
    if (records_[0] == nullptr) {
        return -1;
    }
    // Desktop rectangles end before their right and bottom edges: a rectangle one pixel into
    // the next adapter is not drawn into this one.
    const int64_t right = static_cast<int64_t>(x) + width;
    const int64_t bottom = static_cast<int64_t>(y) + height;
    for (int i = 0; i < BoundedCount() && records_[i] != nullptr; ++i) {
        const RECT& r = records_[i]->DesktopRect;
        if (x >= r.left && right <= r.right && y >= r.top && bottom <= r.bottom) {
            return i;
        }
    }
    return -1;
}

long AdapterList::FindAdapterForWindow(long display) const {
    long x = 0;
    long y = 0;
    long width = 0;
    long height = 0;
    CoreDispInquire(display, 3141, &x);
    CoreDispInquire(display, 3142, &y);
    CoreDispInquire(display, 3145, &width);
    CoreDispInquire(display, 3146, &height);
    return FindAdapterForRect(x, y, width, height);
}

bool AdapterList::ToAdapterCoordinates(long index, int32_t* x, int32_t* y) const {
    AdapterRecord* record = GetRecord(index);
    if (severalAdapters_ == 0 || record == nullptr) {
        return false;
    }
    if (x != nullptr) {
        *x -= record->DesktopRect.left;
    }
    if (y != nullptr) {
        *y -= record->DesktopRect.top;
    }
    return true;
}

AdapterRecord* AdapterList::FindByGuid(const GUID* guid) const {
    for (int i = 0; i < BoundedCount(); ++i) {
        if (records_[i] != nullptr && records_[i]->Guid == guid) {
            return records_[i];
        }
    }
    return nullptr;
}

bool AdapterList::HasDevice(uint32_t deviceId) const {
    for (int i = 0; i < BoundedCount(); ++i) {
        if (records_[i] != nullptr && records_[i]->DeviceId == deviceId) {
            return true;
        }
    }
    return false;
}

bool AdapterList::EnumerateSingle() {
    FillFromDesktop(NewRecord(0));
    return QueryFalse(DEFAULT_HOST_SYSTEM_ID);
}

bool AdapterList::FillSingleRecord() { return FillFromDesktop(records_[0]); }

// ---- The process-wide list

namespace {

AdapterList* Instance = nullptr;
CRITICAL_SECTION CreationLockSection;
volatile LONG CreationLockState = 0;  // 0 not made, 1 being made, 2 ready

CRITICAL_SECTION* CreationLock() {
    if (InterlockedCompareExchange(&CreationLockState, 1, 0) == 0) {
        InitializeCriticalSection(&CreationLockSection);
        InterlockedExchange(&CreationLockState, 2);
        atexit(DeleteAdapterListLock);
    }
    while (CreationLockState == 1) {
        Sleep(0);
    }
    return CreationLockState == 2 ? &CreationLockSection : nullptr;
}

AdapterList* NewListForThisWindows() {
    OSVERSIONINFOA info;
    std::memset(&info, 0, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(info);
    GetVersionExA(&info);
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (info.dwMajorVersion <= 4) {
            return new (std::nothrow) AdapterListNt4();
        }
        if (info.dwMajorVersion == 5) {
            return new (std::nothrow) AdapterListNt5();
        }
        return nullptr;
    }
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        return new (std::nothrow) AdapterList9x();
    }
    return nullptr;
}

}  // namespace

AdapterList* GetAdapterList() {
    CRITICAL_SECTION* lock = CreationLock();
    if (lock == nullptr) {
        return Instance;
    }
    EnterCriticalSection(lock);
    if (Instance == nullptr) {
        AdapterList* list = NewListForThisWindows();
        if (list != nullptr) {
            Instance = list;
            list->Enumerate();
        }
    }
    AdapterList* result = Instance;
    LeaveCriticalSection(lock);
    return result;
}

void DestroyAdapterList() {
    delete Instance;
    Instance = nullptr;
}

void DeleteAdapterListLock() {
    if (InterlockedCompareExchange(&CreationLockState, 3, 2) == 2) {
        DeleteCriticalSection(&CreationLockSection);
    }
}
