// System inquire and control of the base VGA system: its type and name, the adapter's
// DirectDraw primary surface, the adapter list's facts, the buffer types it can allocate, the
// frame-buffer address and its settings words. Items it does not know go to the core when
// the core is new enough to answer them.
#include <windows.h>

#include <ddraw.h>

#include <cstdint>
#include <cstring>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "command/FunctionCodes.h"
#include "vga/adapters/AdapterList.h"
#include "vga/ddraw/DDrawDevice.h"
#include "vga/ddraw/DDrawSurface.h"
#include "vga/driver/VgaDriver.h"
#include "vga/info/VgaInfo.h"
#include "vga/system/VgaSystemBase.h"
#include "command/ResultWord.h"

namespace {

constexpr long kVgaSystemType = CORE_SYSTEM_TYPE_VGA;
// Items the core answers for this system carry this bit, so that the core knows who asks.
constexpr long kCoreItemBit = 0x1000000;
constexpr double kFirstCoreWithSystemItems = 6.12;
// Above this version the core translates host addresses to physical ones (item 1018).
constexpr double kLastCoreWithoutAddressTranslation = 6.1;
constexpr long kCoreItemPhysicalAddress = 1018;
constexpr long kPacketFormat = PACKET_FORMAT_700;
constexpr long kAnyBufferSize = 0x3FFFFFF0;

// The buffer types a VGA system offers: pixel format in bits 8-13, attribute bits above.
constexpr uint32_t kBufferTypes[] = {
    0x06540200, 0x02550200, 0x06940280, 0x04AC0280, 0x44AC0200, 0x54AC0200, 0x042C0280,
    0x442C0200, 0x06520600, 0x02530600, 0x06920680, 0x04AA0680, 0x44AA0600, 0x54AA0600,
    0x06520700, 0x02530700, 0x06920780, 0x04AA0780, 0x44AA0700, 0x54AA0700, 0x06521000,
    0x02531000, 0x06921080, 0x04AA1080, 0x44AA1000, 0x54AA1000, 0x06521100, 0x02531100,
    0x06921180, 0x04AA1180, 0x44AA1100, 0x54AA1100, 0x042A1180, 0x442A1100, 0x04AA1C80,
    0x44AA1C00, 0x54AA1C00, 0x042A1C80, 0x442A1C00, 0x04AA1D80, 0x44AA1D00, 0x54AA1D00,
};
static_assert(sizeof(kBufferTypes) == 168, "the buffer-type list is 42 words");

long AsSwitch(bool on) { return on ? VALUE_ENABLE : VALUE_DISABLE; }

bool IsSwitch(long value) { return value == VALUE_ENABLE || value == VALUE_DISABLE; }

bool InBufferTypes(uint32_t attribute) {
    for (uint32_t type : kBufferTypes) {
        if (type == attribute) {
            return true;
        }
    }
    return false;
}

// The VGA's frame-buffer physical address as VGA identification finds it for the default
// host system; 0 when no source knows it.
long VgaPhysicalAddress() {
    uint32_t address = 0;
    GetVgaInfo(DEFAULT_HOST_SYSTEM_ID, nullptr, nullptr, &address, nullptr, nullptr);
    return static_cast<long>(address);
}

AdapterRecord* RecordOf(long adapterIndex) {
    if (adapterIndex < 0 || adapterIndex >= VgaSystemBase::kMaxAdapters) {
        return nullptr;
    }
    AdapterList* list = GetAdapterList();
    return list != nullptr ? list->GetRecord(adapterIndex) : nullptr;
}

// The physical address of the primary surface's first pixel, through the core; 0 when the
// surface cannot be locked.
long PrimarySurfacePhysicalAddress(DDrawSurface* primary) {
    IDirectDrawSurface* surface = primary->Interface();
    if (surface == nullptr) {
        return 0;
    }
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    HRESULT result = surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    if (result == DDERR_SURFACELOST) {
        if (surface->IsLost() != DDERR_SURFACELOST) {
            return 0;
        }
        surface->Restore();
        std::memset(&desc, 0, sizeof(desc));
        desc.dwSize = sizeof(desc);
        result = surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    }
    if (FAILED(result)) {
        return 0;
    }
    long address = static_cast<long>(reinterpret_cast<uintptr_t>(desc.lpSurface));
    surface->Unlock(desc.lpSurface);
    return CoreSysInquire(DEFAULT_HOST_SYSTEM_ID, kCoreItemPhysicalAddress, &address);
}

}  // namespace

bool RejectControlEx(long, long, long, long, ErrorRecord* rec, bool report) {
    if (report && rec != nullptr) {
        rec->SetError(224, 3);
    }
    return false;
}

long VgaSystemBase::FrameBufferAddress() {
    DDrawDevice* device = Device();
    const double core = Owner() != nullptr ? Owner()->GetCoreVersion() : 0.0;
    if (device != nullptr && core > kLastCoreWithoutAddressTranslation) {
        DDrawSurface* primary = device->Primary();
        if (primary == nullptr) {
            return VgaPhysicalAddress();
        }
        return PrimarySurfacePhysicalAddress(primary);
    }
    const long board = ExtraBoardOfEntry(AdapterIndex());
    if (board >= 0) {
        return BoardFrameBufferAddress(board);
    }
    AdapterRecord* record = RecordOf(AdapterIndex());
    if (record != nullptr && record->FrameBufferAddress != 0) {
        return static_cast<long>(record->FrameBufferAddress);
    }
    return VgaPhysicalAddress();
}

long VgaSystemBase::InquireSystem(long item, void* result, ErrorRecord& rec) {
    DDrawDevice* device = Device();
    DDrawSurface* primary = device != nullptr ? device->Primary() : nullptr;
    AdapterList* list = GetAdapterList();
    switch (item) {
    case 2000:
        PutResultWord(result, kVgaSystemType);
        break;
    case 2097:
        if (result != nullptr) {
            std::memcpy(result, "Vga", 4);
        }
        break;
    case 2171:
        PutResultWord(result, AdapterIndex());
        break;
    case 2053:
        PutResultWord(result, directDraw_ == VALUE_ENABLE ? VALUE_DISABLE : VALUE_ENABLE);
        break;
    case 2054:
        PutResultWord(result, item2054_);
        break;
    case 2055:
        PutResultWord(result, bottomUpDib_);
        break;
    case 2169:
        PutResultWord(result, VideoMemoryMapEntries());
        break;
    case 2002: {
        const long board = BoardOfEntry(AdapterIndex());
        PutResultWord(result, board >= 0 ? BoardHeadCount(board) : 1);
        break;
    }
    case 2018:
        PutResultWord(result, AsSwitch(ExtraBoardOfEntry(AdapterIndex()) >= 0));
        break;
    case 2019: {
        const long board = ExtraBoardOfEntry(AdapterIndex());
        PutResultWord(result, board >= 0 && BoardHasCapabilities(board) ? 1 : 0);
        break;
    }
    case 1022:
        PutResultWord(result, primary != nullptr
                        ? static_cast<long>(reinterpret_cast<uintptr_t>(primary->Interface()))
                        : 0);
        break;
    case 2057:
        PutResultWord(result, device != nullptr
                        ? static_cast<long>(reinterpret_cast<uintptr_t>(device->GetPrimaryAddress()))
                        : 0);
        break;
    case 2058:
        PutResultWord(result, device != nullptr ? device->GetPrimaryPitch() : 0);
        break;
    case 2059:
        PutResultWord(result, device != nullptr ? device->GetPrimaryWidth() : 0);
        break;
    case 2060:
        PutResultWord(result, device != nullptr ? device->GetPrimaryHeight() : 0);
        break;
    case 2061:
        PutResultWord(result, device != nullptr ? device->GetPrimaryBitCount() : 0);
        break;
    case 2140:
        PutResultWord(result, device != nullptr ? static_cast<long>(device->GetPrimaryFormat()) : 0);
        break;
    case 3195:
        PutResultWord(result, device != nullptr ? static_cast<long>(device->MaxOverlayStretch()) : 0);
        break;
    case 3196:
        PutResultWord(result, device != nullptr ? static_cast<long>(device->MinOverlayStretch()) : 0);
        break;
    case 2062:
        PutResultWord(result, sizeof(kBufferTypes));
        break;
    case 2063:
        if (result != nullptr) {
            std::memcpy(result, kBufferTypes, sizeof(kBufferTypes));
        }
        break;
    case 2064:
        if (result != nullptr) {
            uint32_t attribute;
            std::memcpy(&attribute, result, sizeof(attribute));
            PutResultWord(result, AsSwitch(InBufferTypes(attribute)));
        }
        break;
    case 3103:
    case 3104:
    case 3105:
    case 3106:
        PutResultWord(result, itemWords_[item - 3103]);
        break;
    case 2065:
        PutResultWord(result, device != nullptr ? 1 : 0);
        break;
    case 2103:
        PutResultWord(result, device != nullptr
                        ? static_cast<long>(reinterpret_cast<uintptr_t>(device->DirectDraw()))
                        : 0);
        break;
    case 3167:
        PutResultWord(result, screenDepth_);
        break;
    case 2078:
        PutResultWord(result, colorDibOrientation_);
        break;
    case 2136:
        PutResultWord(result, device != nullptr && device->SupportsOverlays() ? 1 : 0);
        break;
    case 2153:
        PutResultWord(result, device != nullptr ? static_cast<long>(device->OverlayFormats()) : 0);
        break;
    case 2288: {
        const long board = ExtraBoardOfEntry(AdapterIndex());
        if (board >= 0) {
            PutResultWord(result, BoardVideoMemorySize(board));
        } else {
            AdapterRecord* record = RecordOf(AdapterIndex());
            PutResultWord(result, record != nullptr ? static_cast<long>(record->VideoMemorySize) : 0);
        }
        break;
    }
    case 3197:
        PutResultWord(result, AsSwitch(list != nullptr && list->SecondHeadAddsNoDesktop()));
        break;
    case 3198:
        PutResultWord(result, AsSwitch(list != nullptr && list->SeveralAdapters()));
        break;
    case 3216:
        PutResultWord(result, 0);
        break;
    case 2030:
        PutResultWord(result, FrameBufferAddress());
        break;
    default:
        if (item >= 3200 && item <= 3215) {
            AdapterRecord* record = RecordOf(item - 3200);
            PutResultWord(result, record != nullptr && record->OverlayInUse != 0 ? 1 : 0);
        } else {
            InquireVgaSystem(item, result, &rec, true);
        }
        break;
    }
    return 1;
}

bool VgaSystemBase::InquireVgaSystem(long item, void* result, ErrorRecord* rec, bool report) {
    switch (item) {
    case 1009:
        PutResultWord(result, DeviceNumber());
        return true;
    case 1012:
        PutResultWord(result, InitFlags());
        return true;
    case 2004:
        PutResultWord(result, DeviceEntryTableSize());
        return true;
    case 2008:
        PutResultWord(result, DEFAULT_HOST_SYSTEM_ID);
        return true;
    case 2009:
        PutResultWord(result, CORE_SYSTEM_TYPE_HOST);
        return true;
    case 2014:
        PutResultWord(result, VALUE_DEFAULT);
        return true;
    case 2021:
    case 2022:
    case 2023:
        PutResultWord(result, kAnyBufferSize);
        return true;
    case 2006:
    case 2029:
    case 2050:
    case 2104:
    case 2113:
    case 2114:
    case 2138:
        PutResultWord(result, 0);
        return true;
    case 2044:
    case 2045:
    case 2130:
    case 2131:
        PutResultWord(result, VALUE_DISABLE);
        return true;
    case 2159:
        PutResultWord(result, kPacketFormat);
        return true;
    default:
        break;
    }
    if (Owner() != nullptr && Owner()->GetCoreVersion() >= kFirstCoreWithSystemItems) {
        CoreSysInquire(DEFAULT_HOST_SYSTEM_ID, item | kCoreItemBit, result);
        return true;
    }
    PutResultWord(result, 0);
    if (report && rec != nullptr) {
        rec->SetError(220, 1);
    }
    return false;
}

long VgaSystemBase::ControlSystem(long item, long value, ErrorRecord& rec) {
    switch (item) {
    case 2171:
        QueryScreenDepth(value == VALUE_DEFAULT ? DeviceNumber() : value);
        break;
    case 2053:
        if (value == VALUE_ENABLE) {
            directDraw_ = VALUE_DISABLE;
        } else if (value == VALUE_DISABLE) {
            if (Device() != nullptr) {
                directDraw_ = VALUE_ENABLE;
            } else {
                rec.SetError(904, 1);
            }
        } else {
            rec.SetError(224, 2);
        }
        break;
    case 2054:
        if (IsSwitch(value)) {
            item2054_ = value;
        } else {
            rec.SetError(224, 2);
        }
        break;
    case 2055:
        if (value == VALUE_ENABLE) {
            bottomUpDib_ = value;
        } else if (value == VALUE_DISABLE) {
            if (topDownDibSupport_ == VALUE_DISABLE) {
                rec.SetError(911, 1);
            } else {
                bottomUpDib_ = value;
            }
        } else {
            rec.SetError(224, 2);
        }
        break;
    case 3103:
    case 3104:
    case 3105:
    case 3106:
        itemWords_[item - 3103] = value;
        break;
    case 2078:
        if (IsSwitch(value)) {
            colorDibOrientation_ = value;
        } else {
            rec.SetError(224, 2);
        }
        break;
    default:
        ControlVgaSystem(item, value, &rec, true);
        break;
    }
    return 1;
}

bool VgaSystemBase::ControlVgaSystem(long item, long value, ErrorRecord* rec, bool report) {
    if (Owner() != nullptr && Owner()->GetCoreVersion() >= kFirstCoreWithSystemItems) {
        CoreSysControl(DEFAULT_HOST_SYSTEM_ID, item | kCoreItemBit, value);
        return true;
    }
    if (report && rec != nullptr) {
        rec->SetError(224, 3);
    }
    return false;
}
