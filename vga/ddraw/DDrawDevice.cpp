/*
 * Opens an adapter through DirectDraw, or through the video scaler under emulation, and then
 * answers from what it stored while opening. The constructor works in a fixed order: load the DLL,
 * create the DirectDraw object, read mode and capabilities, make the primary surface, probe
 * overlay formats. The later steps build surfaces on this half-made device, so they depend on the
 * DirectDraw object being there already. A step that fails returns with Ok still false, and the
 * destructor undoes whatever was reached. The primary's figures are forwarded to the primary
 * surface.
 */
#include "vga/ddraw/DDrawDevice.h"

#include <cstring>
#include <new>

#include "dualhead/VideoScaler.h"
#include "vga/adapters/AdapterList.h"
#include "vga/adapters/ChipIds.h"
#include "vga/ddraw/DDrawSurface.h"
#include "vga/driver/OsVersion.h"
#include "vga/system/VgaSettings.h"

namespace {

// The process-wide underlay-emulation flag (qor.ini "EmulateWinCeUnderlay").
volatile LONG EmulationFlag = 0;

typedef HRESULT(WINAPI* DirectDrawCreateFn)(GUID*, IDirectDraw**, IUnknown*);

// One trial overlay: its depth and attribute word go to the surface constructor, and formatBit is
// what a success adds to overlayFormats_. Bits 8 to 13 of the attribute pick the pixel format, so
// 0x21100 asks for code 0x1100.
struct OverlayProbe {
    long bitsPerPixel;
    uint32_t attribute;
    bool chromaFill;
    uint32_t formatBit;
};

// In the order the probes run; each makes a 640 x 480 overlay and keeps only the answer.
const OverlayProbe kOverlayProbes[] = {
    {32, 0x21100, true, DDrawDevice::kOverlayBgr32},      // packed Q_BGR32
    {8, 0x40000200, false, DDrawDevice::kOverlayYv12},    // overlay Q_MONO8, made as YV12
    {16, 0x21C00, true, DDrawDevice::kOverlayYuy2},       // packed FMT_YUY2
    {16, 0x21D00, true, DDrawDevice::kOverlayUyvy},       // packed FMT_UYVY
    {16, 0x20700, true, DDrawDevice::kOverlayRgb16},      // packed Q_RGB16
};

// Windows 9x PvkD drivers at a desktop width of 800 report a YV12 overlay that shows garbage.
bool SkipYv12Probe(GUID* guid) {
    OsVersion* os = GetOsVersion();
    // An unknown system counts as not being Windows 9x, so the YV12 probe runs.
    if (os == nullptr || !os->Win9x()) {
        return false;
    }
    AdapterList* list = GetAdapterList();
    // The record is looked up by the GUID the device was opened with; an adapter without a record
    // is probed as usual.
    AdapterRecord* record = list != nullptr ? list->FindByGuid(guid) : nullptr;
    return record != nullptr && record->Width == 800 &&
           chip_ids::IsPvkD(record->VendorId, record->DeviceId);
}

}  // namespace

bool DDrawDevice::UnderlayEmulation() { return EmulationFlag != 0; }

// The three structures are cleared and sized before any early return, so the accessors give zeros
// on a failed device, and DirectDraw finds the dwSize it requires.
DDrawDevice::DDrawDevice(GUID* guid) {
    std::memset(&displayMode_, 0, sizeof(displayMode_));
    std::memset(&driverCaps_, 0, sizeof(driverCaps_));
    std::memset(&helCaps_, 0, sizeof(helCaps_));
    displayMode_.dwSize = sizeof(displayMode_);
    driverCaps_.dwSize = sizeof(driverCaps_);
    helCaps_.dwSize = sizeof(helCaps_);

    // Surfaces test this process-wide flag and not their device, so the latest construction
    // decides for all of them.
    InterlockedExchange(&EmulationFlag, 0);
    const long emulate = ReadVgaSetting("EmulateWinCeUnderlay");
    // Both 0 and -1 leave emulation off; any other value turns it on.
    if (emulate != 0 && emulate != -1) {
        InterlockedExchange(&EmulationFlag, 1);
        emulation_ = CreateVideoScaler();
        if (emulation_ == nullptr) {
            return;
        }
        ok_ = 1;
        // Filled in by hand so that SupportsOverlays and the stretch accessors work the same with
        // and without DirectDraw.
        driverCaps_.dwCaps = DDCAPS_OVERLAY;
        driverCaps_.dwMaxVisibleOverlays = 1;
        overlayFormats_ = emulation_->GetCapabilities();
        driverCaps_.dwMinOverlayStretch = emulation_->GetMinStretch();
        driverCaps_.dwMaxOverlayStretch = emulation_->GetMaxStretch();
        return;
    }
    if (!OpenDirectDraw(guid)) {
        return;
    }
    // Zero sizes and a zero attribute leave size and pixel format out of the request; the surface
    // learns the real ones when it locks itself.
    primary_ = new (std::nothrow)
        DDrawSurface(this, DDSCAPS_PRIMARYSURFACE, 0, 0, 0, 0, false, nullptr, true);
    // A surface that failed is deleted at once, so a non-null primary_ means a usable one. Its own
    // error codes are replaced by 904/1.
    if (primary_ == nullptr || !primary_->Ok()) {
        delete primary_;
        primary_ = nullptr;
        errorCode_ = 904;
        errorSubCode_ = 1;
        return;
    }
    // Set before probing: the probes change overlayFormats_ and have no say in whether the device
    // is usable.
    ok_ = 1;
    ProbeOverlayFormats(guid);
}

bool DDrawDevice::OpenDirectDraw(GUID* guid) {
    // A missing DDRAW.DLL must not put up a dialog box in the application.
    const UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    // SetErrorMode returns the previous mode, so the first call learns it and this one adds the
    // flag to it. The old mode is put back right after the load.
    SetErrorMode(oldMode | SEM_NOOPENFILEERRORBOX);
    ddrawModule_ = LoadLibraryA("DDRAW.DLL");
    SetLastError(0);
    SetErrorMode(oldMode);
    if (ddrawModule_ != nullptr) {
        // Looked up at run time, so a missing DLL and a missing export both end in the 904/1
        // below.
        directDrawCreateProc_ = GetProcAddress(ddrawModule_, "DirectDrawCreate");
    }
    if (directDrawCreateProc_ == nullptr) {
        errorCode_ = 904;
        errorSubCode_ = 1;
        return false;
    }
    auto directDrawCreate = reinterpret_cast<DirectDrawCreateFn>(directDrawCreateProc_);
    if (FAILED(directDrawCreate(guid, &directDraw_, nullptr)) || directDraw_ == nullptr) {
        directDraw_ = nullptr;
        errorCode_ = 904;
        errorSubCode_ = 2;
        return false;
    }
    // Optional: without IDirectDraw2 the device still works, and GetAvailableVidMem answers false.
    directDraw_->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&directDraw2_));
    directDraw_->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    directDraw_->GetDisplayMode(&displayMode_);
    // The casts bridge to whatever DDCAPS version the header selects; dwSize tells DirectDraw how
    // much of the DX5 structure to fill.
    directDraw_->GetCaps(reinterpret_cast<LPDDCAPS>(&driverCaps_),
                         reinterpret_cast<LPDDCAPS>(&helCaps_));
    return true;
}

void DDrawDevice::ProbeOverlayFormats(GUID* guid) {
    overlayFormats_ = 0;
    if (!SupportsOverlays()) {
        return;
    }
    const bool skipYv12 = SkipYv12Probe(guid);
    for (const OverlayProbe& probe : kOverlayProbes) {
        if (probe.formatBit == kOverlayYv12 && skipYv12) {
            continue;
        }
        // The trial surface dies at the end of each turn, so two probes do not compete for an
        // adapter's single overlay.
        DDrawSurface surface(this, DDSCAPS_VIDEOMEMORY | DDSCAPS_OVERLAY, 640, 480,
                             probe.bitsPerPixel, probe.attribute, false, nullptr,
                             probe.chromaFill);
        if (surface.Ok()) {
            overlayFormats_ |= probe.formatBit;
        }
    }
}

DDrawDevice::~DDrawDevice() {
    // What this device made, whatever the process-wide emulation flag says now: a later
    // device may have been made under another setting.
    delete emulation_;
    emulation_ = nullptr;
    // Surfaces go before the DirectDraw object that made them, and the DLL goes last because its
    // code serves all the Release calls.
    delete primary_;
    primary_ = nullptr;
    if (directDraw2_ != nullptr) {
        directDraw2_->Release();
        directDraw2_ = nullptr;
    }
    if (directDraw_ != nullptr) {
        directDraw_->Release();
        directDraw_ = nullptr;
    }
    if (ddrawModule_ != nullptr) {
        FreeLibrary(ddrawModule_);
        ddrawModule_ = nullptr;
    }
}

bool DDrawDevice::SupportsOverlays() const {
    return (driverCaps_.dwCaps & DDCAPS_OVERLAY) != 0 && driverCaps_.dwMaxVisibleOverlays != 0;
}

void DDrawDevice::SetOverlayStretch(DWORD minimum, DWORD maximum) {
    driverCaps_.dwMinOverlayStretch = minimum;
    driverCaps_.dwMaxOverlayStretch = maximum;
}

void* DDrawDevice::GetPrimaryAddress() const {
    return primary_ != nullptr ? primary_->HostAddress() : nullptr;
}

long DDrawDevice::GetPrimaryPitch() const { return primary_ != nullptr ? primary_->Pitch() : 0; }

long DDrawDevice::GetPrimaryWidth() const { return primary_ != nullptr ? primary_->Width() : 0; }

long DDrawDevice::GetPrimaryHeight() const {
    return primary_ != nullptr ? primary_->Height() : 0;
}

long DDrawDevice::GetPrimaryBitCount() const {
    return primary_ != nullptr
               ? static_cast<long>(primary_->Desc().ddpfPixelFormat.dwRGBBitCount)
               : 0;
}

uint32_t DDrawDevice::GetPrimaryFormat() const {
    return primary_ != nullptr ? primary_->Attribute() : 0;
}

long DDrawDevice::GetPrimaryDepth() const {
    return primary_ != nullptr ? primary_->GetMaskDepth() : 0;
}

bool DDrawDevice::GetAvailableVidMem(DWORD caps, DWORD* total, DWORD* free) const {
    DWORD totalBytes = 0;
    DWORD freeBytes = 0;
    bool answered = false;
    if (directDraw2_ != nullptr) {
        DDSCAPS request;
        request.dwCaps = caps;
        answered = SUCCEEDED(directDraw2_->GetAvailableVidMem(&request, &totalBytes, &freeBytes));
        // A refused call may have written something, so both figures are set back to 0.
        if (!answered) {
            totalBytes = 0;
            freeBytes = 0;
        }
    }
    if (total != nullptr) {
        *total = totalBytes;
    }
    if (free != nullptr) {
        *free = freeBytes;
    }
    return answered;
}

void DDrawDevice::WaitVerticalBlank(long mode, HANDLE event) {
    if (directDraw_ == nullptr) {
        return;
    }
    if (mode == 0) {
        directDraw_->WaitForVerticalBlank(DDWAITVB_BLOCKEND, event);
    } else if (mode == -1) {
        directDraw_->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, event);
    }
}

void DDrawDevice::GetScanLine(DWORD* line) {
    if (directDraw_ != nullptr && line != nullptr) {
        directDraw_->GetScanLine(line);
    }
}

// Judged by the mode read at creation. Under emulation that mode is all zeros, so the answer is
// false for any depth.
bool DDrawDevice::SupportsDepth(long depth, uint32_t formatWord) const {
    const DDPIXELFORMAT& pf = displayMode_.ddpfPixelFormat;
    bool shown = false;
    switch (depth) {
    case 1: shown = (pf.dwFlags & DDPF_PALETTEINDEXED1) != 0 && pf.dwRGBBitCount == 1; break;
    case 8: shown = (pf.dwFlags & DDPF_PALETTEINDEXED8) != 0 && pf.dwRGBBitCount == 8; break;
    case 15:
    case 16: {
        // Both 16-bit layouts report a bit count of 16, so the mask bits tell them apart: 0x7C00,
        // 0x3E0 and 0x1F together have 15 bits, 0xF800, 0x7E0 and 0x1F have 16. Each turn of the
        // loop clears the lowest set bit.
        DWORD mask = pf.dwRBitMask | pf.dwGBitMask | pf.dwBBitMask;
        long bits = 0;
        for (; mask != 0; mask &= mask - 1) {
            ++bits;
        }
        shown = (pf.dwFlags & DDPF_RGB) != 0 && pf.dwRGBBitCount == 16 && bits == depth;
        break;
    }
    case 24:
    case 32:
        shown = (pf.dwFlags & DDPF_RGB) != 0 && pf.dwRGBBitCount == static_cast<DWORD>(depth);
        break;
    default: break;
    }
    if (shown && formatWord != 0) {
        // The whole attribute word must match, memory and type bits included, not just the pixel
        // format code.
        shown = GetPrimaryFormat() == formatWord;
    }
    return shown;
}
