#include "vga/system/VgaSystemBase.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "command/FunctionCodes.h"
#include "vga/ddraw/DDrawDevice.h"
#include "vga/driver/VgaDriver.h"

namespace {

// Asks the display driver whether it stretches top-down 8-bit DIBs itself. Drivers that do
// not are given bottom-up DIBs, which every driver draws.
bool DisplayDriverStretchesTopDownDibs() {
    struct {
        BITMAPINFOHEADER header;
        DWORD spare;
    } query;
    static_assert(sizeof(query) == 44, "QUERYDIBSUPPORT takes a 44-byte description");
    std::memset(&query, 0, sizeof(query));
    query.header.biSize = sizeof(BITMAPINFOHEADER);
    query.header.biWidth = 100;
    query.header.biHeight = -100;
    query.header.biPlanes = 1;
    query.header.biBitCount = 8;
    query.header.biCompression = BI_RGB;
    query.header.biSizeImage = 10000;
    query.header.biXPelsPerMeter = 11803;
    query.header.biYPelsPerMeter = 11803;

    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return false;
    }
    DWORD flags = 0;
    const int result = Escape(screen, QUERYDIBSUPPORT, sizeof(query),
                              reinterpret_cast<LPCSTR>(&query), &flags);
    ReleaseDC(nullptr, screen);
    return (result & 0xFFFF) != 0 && (flags & QDI_STRETCHDIB) != 0;
}

}  // namespace

VgaSystemBase::VgaSystemBase(long deviceNumber, long initFlags, long* status, VgaDriver* owner,
                             ErrorRecord&)
    : InstanceTables(deviceNumber, initFlags, status, owner) {
    QueryScreenDepth(deviceNumber);
    directDraw_ = VALUE_ENABLE;
    item2054_ = VALUE_DISABLE;
    if (DisplayDriverStretchesTopDownDibs()) {
        bottomUpDib_ = VALUE_DISABLE;
        topDownDibSupport_ = VALUE_ENABLE;
    } else {
        bottomUpDib_ = VALUE_ENABLE;
        topDownDibSupport_ = VALUE_DISABLE;
    }
    colorDibOrientation_ = VALUE_ENABLE;
    SetDisplayTableSize(kDisplayTableSize);
    const long tables = AllocTables();
    if (status != nullptr) {
        *status = tables;
    }
}

VgaSystemBase::~VgaSystemBase() {
    // A display still showing a buffer is released first: its window thread stops painting
    // before the buffer's memory goes.
    ReleaseAllDisplays();
    ReleaseAllBuffers();
}

DDrawDevice* VgaSystemBase::Device() const {
    VgaDriver* owner = Owner();
    const long index = AdapterIndex();
    if (index < 0 || index >= kMaxAdapters) {
        return nullptr;
    }
    return owner != nullptr ? owner->GetDDrawDevice(index) : nullptr;
}

void VgaSystemBase::QueryScreenDepth(long adapterIndex) {
    SetAdapterIndex(adapterIndex);
    DDrawDevice* device = Device();
    if (device != nullptr && device->Primary() != nullptr) {
        screenDepth_ = device->GetPrimaryDepth();
        return;
    }
    HDC screen = GetDC(nullptr);
    screenDepth_ = screen != nullptr ? GetDeviceCaps(screen, BITSPIXEL) : 0;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
}

DisplayTableEntry* VgaSystemBase::GetDisplayRecord(long display) {
    DisplayTableEntry* record = GetDisplay(display);
    if (record != nullptr && record->LibraryDisplayId() == 0) {
        record->SetLibraryDisplayId(
            CoreObjLibraryId(CORE_SYSTEM_TYPE_VGA, SystemId(), CORE_KIND_DISPLAY, display));
    }
    return record;
}

long VgaSystemBase::GetLibrarySystemId() {
    if (LibrarySystemIdCache() == 0 && Owner() != nullptr) {
        // The type needs no error record; a scratch one keeps the caller's untouched.
        ErrorRecord scratch(Owner());
        int32_t type = 0;
        Owner()->InquireSystem(SystemId(), 2000, &type, scratch);
        SetLibrarySystemId(CoreObjLibraryId(type, SystemId(), CORE_KIND_SYSTEM, SystemId()));
    }
    return LibrarySystemIdCache();
}
