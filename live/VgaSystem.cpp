#include "live/VgaSystem.h"

#include <cstdint>
#include <cstring>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "command/RecordBases.h"
#include "vga/adapters/AdapterList.h"
#include "vga/adapters/ChipIds.h"
#include "vga/driver/OsVersion.h"
#include "vga/driver/VgaDriver.h"
#include "vga/system/VgaSettings.h"

namespace {

// The first core version whose buffer and display services this system relies on.
constexpr double kOldestCoreVersion = 5.0;
constexpr long kStatusCoreTooOld = 237;
constexpr long kItemSystemType = 2000;
constexpr long kItemDisplayDevices = 2002;
// Items of the base inquiry asked with this mark added answer as without it.
constexpr long kBaseItemMark = 0x04000000;
constexpr long kItemMarkMask = static_cast<long>(0xFF000000u);

const char* const kMessageNames[VgaSystem::kMessageCount] = {
    "WM_PSEUDO_LIVE_VIDEO_DISPLAY_UPDATE",
    "WM_ASYNCHRONOUS_GRAB_DISPLAY_UPDATE",
    "WM_EVENT_GRAB_WINDOW_COULD_BE_OVERLAPPED",
    "WM_EVENT_GRAB_WINDOW_COULD_BE_OVERLAPPED_NO_MORE",
    "WM_EVENT_KEY_SURFACE_NOT_AVAILABLE",
    "WM_EVENT_KEY_SURFACE_AVAILABLE",
    "WM_KEY_MODE_TRACK_WINDOW_PROC",
};

// Frame-grabber systems of the library, which share buffers and displays differently.
bool IsGrabberType(long type) { return type == 16 || type == 17 || type == 18; }

void ReadSwitch(const char* key, long* setting) {
    const long value = ReadVgaSetting(key);
    if (value != -1) {
        *setting = value != 0 ? 1 : 0;
    }
}

void ReadSwitch(const char* key, unsigned char* setting) {
    long value = *setting;
    ReadSwitch(key, &value);
    *setting = static_cast<unsigned char>(value);
}

void ReadInteger(const char* key, long* setting) {
    const long value = ReadVgaSetting(key);
    if (value != -1) {
        *setting = value;
    }
}

void Put(void* result, long value) {
    if (result != nullptr) {
        const int32_t word = static_cast<int32_t>(value);
        std::memcpy(result, &word, sizeof(word));
    }
}

long AsSwitch(unsigned char on) { return on != 0 ? VALUE_ENABLE : VALUE_DISABLE; }

// Sets a byte switch from a control value; false for a value that is no switch.
bool SetSwitch(long value, unsigned char* setting) {
    if (value == VALUE_ENABLE) {
        *setting = 1;
    } else if (value == VALUE_DISABLE) {
        *setting = 0;
    } else {
        return false;
    }
    return true;
}

}  // namespace

VgaSystem::VgaSystem(long deviceNumber, long initFlags, long* status, VgaDriver* owner,
                     ErrorRecord& rec)
    : VgaSystemBase(deviceNumber, initFlags, status, owner, rec), link_(this) {
    InitializeCriticalSection(&directModeLock_);
    OSVERSIONINFOA version;
    std::memset(&version, 0, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    // The end-of-grab hook drives underlays by default, except on NT 4 and earlier.
    settings_.hookEndOfGrabForLiveGrabInUnderlay =
        version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion <= 4 ? 0 : 1;
    ReadFirstSettings();
    for (int i = 0; i < kMessageCount; ++i) {
        messages_[i] = RegisterWindowMessageA(kMessageNames[i]);
    }

    if (*status != 0) {
        constructionFailed_ = 1;
        return;
    }
    constructionFailed_ = 0;
    extendedMode_ = 1;
    kernel32_ = LoadLibraryA("KERNEL32.DLL");
    if (kernel32_ != nullptr && version.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS) {
        tryEnterCriticalSection_ = GetProcAddress(kernel32_, "TryEnterCriticalSection");
    }

    if (owner->GetCoreVersion() < kOldestCoreVersion) {
        *status = kStatusCoreTooOld;
    }

    trackingFlags_ = initFlags & kPlainTrackingFlag;
    if (settings_.enhancedWindowTracking != 1) {
        trackingFlags_ |= kPlainTrackingFlag;
    }
    if ((trackingFlags_ & kPlainTrackingFlag) != 0) {
        SetInitFlags(InitFlags() | kPlainTrackingFlag);
    }
    link_.SetTrackingFlags(trackingFlags_);

    systemType_ = InquireSystemValue(kItemSystemType, rec);
    grabberSystem_ = IsGrabberType(systemType_) ? 1 : 0;
    int32_t devices = 0;
    VgaSystemBase::InquireSystem(kItemDisplayDevices, &devices, rec);
    displayDeviceCount_ = devices;

    useDDrawUnderlay_ = UnderlayPossible() ? 1 : 0;
    useDirectDraw_ = 1;
    ReadSecondSettings();
    debugHost_ = IsDebugHost() ? 1 : 0;
}

VgaSystem::~VgaSystem() {
    if (!constructionFailed_) {
        link_.FreeLibraryDisplay();
        if (kernel32_ != nullptr) {
            FreeLibrary(kernel32_);
        }
    }
    lossProbe_.Free();
    ReleaseHostBuffers();
    DeleteCriticalSection(&directModeLock_);
}

void VgaSystem::ReadFirstSettings() {
    ReadSwitch("PseudoLiveGrabWithDDraw", &settings_.pseudoLiveGrabWithDDraw);
    ReadSwitch("HookEndOfGrabForLiveGrabInUnderlay", &settings_.hookEndOfGrabForLiveGrabInUnderlay);
    ReadInteger("ListOfForbiddenPseudoLiveGrabModes", &settings_.listOfForbiddenPseudoLiveGrabModes);
    ReadSwitch("LiveGrabNoTearingEnabled", &settings_.liveGrabNoTearingEnabled);
    ReadSwitch("LiveGrabNoTearingModeFieldBasedEnabled",
               &settings_.liveGrabNoTearingModeFieldBasedEnabled);
    ReadSwitch("PseudoWithBufferAttachmentEnabled", &settings_.pseudoWithBufferAttachmentEnabled);
    ReadSwitch("PseudoLiveGrabEnabled", &settings_.pseudoLiveGrabEnabled);
    ReadSwitch("LiveGrabEnabled", &settings_.liveGrabEnabled);
    ReadSwitch("TopMostWindowAutoDetectionEnabled", &settings_.topMostWindowAutoDetectionEnabled);
    // Kept as read: only exactly 1 turns enhanced tracking on.
    ReadInteger("EnhancedWindowTracking", &settings_.enhancedWindowTracking);
}

void VgaSystem::ReadSecondSettings() {
    ReadSwitch("UseDDrawUnderlay", &useDDrawUnderlay_);
    ReadSwitch("UseDirectDraw", &useDirectDraw_);
    ReadSwitch("LiveGrabInVgaEnabled", &settings_.liveGrabInVgaEnabled);
    ReadSwitch("EmulateOmbrix", &settings_.emulateOmbrix);
    ReadSwitch("EmulateTiramo2MC", &settings_.emulateTiramo2MC);
}

bool VgaSystem::UnderlayPossible() {
    AdapterList* list = GetAdapterList();
    if (list == nullptr) {
        return true;
    }
    const int count = list->RecordCount();
    for (int i = 0; i < count && i < AdapterList::kMaxRecords; ++i) {
        const AdapterRecord* record = list->GetRecord(i);
        if (record != nullptr && record->VendorId != chip_ids::kMakerVendor) {
            return false;
        }
    }
    OsVersion* os = GetOsVersion();
    return !(list->SeveralAdapters() && os != nullptr && os->Win9x());
}

const char* VgaSystem::MessageName(int index) {
    return index >= 0 && index < kMessageCount ? kMessageNames[index] : "";
}

UINT VgaSystem::RegisteredMessage(int index) const {
    return index >= 0 && index < kMessageCount ? messages_[index] : 0;
}

long VgaSystem::InquireSystemValue(long item, ErrorRecord& rec) {
    // Room for the largest answer of any item (the buffer-type list).
    int32_t answer[42] = {};
    InquireSystem(item, answer, rec);
    return answer[0];
}

long VgaSystem::InquireSystem(long item, void* result, ErrorRecord& rec) {
    if ((item & kItemMarkMask) == kBaseItemMark) {
        return VgaSystemBase::InquireSystem(item & ~kBaseItemMark, result, rec);
    }
    switch (item) {
    case 2075:
        Put(result, AsSwitch(alternativeDrawing_));
        return 1;
    case 2135:
        Put(result, AsSwitch(useDDrawUnderlay_));
        return 1;
    case 3217:
        Put(result, AsSwitch(useDirectDraw_));
        return 1;
    case 2137:
        Put(result, userValue_);
        return 1;
    default:
        break;
    }
    CoreErrGetCode(13, 0);
    return VgaSystemBase::InquireSystem(item, result, rec);
}

long VgaSystem::ControlSystem(long item, long value, ErrorRecord& rec) {
    unsigned char* flag = nullptr;
    switch (item) {
    case 2075:
        flag = &alternativeDrawing_;
        break;
    case 2135:
        flag = &useDDrawUnderlay_;
        break;
    case 3217:
        flag = &useDirectDraw_;
        break;
    case 2137:
        userValue_ = value;
        return 1;
    default:
        CoreErrGetCode(13, 0);
        return VgaSystemBase::ControlSystem(item, value, rec);
    }
    if (!SetSwitch(value, flag)) {
        rec.SetError(224, 2);
    }
    return 1;
}
