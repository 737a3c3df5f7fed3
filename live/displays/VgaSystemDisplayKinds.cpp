// The two kinds of extended display: surface displays, which share the system's shared library
// display, the surface table and a key colour, and plain displays, drawn only through their
// library display.
#include <windows.h>

#include <cstdint>
#include <new>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"
#include "live/displays/DisplayFlags.h"
#include "live/displays/ExtendedDisplayRecord.h"
#include "live/state/DisplayState.h"
#include "live/system/CoreValues.h"
#include "vga/adapters/AdapterList.h"
#include "vga/driver/OsVersion.h"
#include "vga/system/VgaSettings.h"

using namespace display_flags;
using namespace display_errors;

namespace {

constexpr uint32_t kOmbrixVendor = 0x1078;
constexpr long kKeyColour8 = 8;
constexpr long kKeyColour = 0x40000010;
constexpr long kKeyColour15 = 0x40000000;
constexpr long kSharedDisplayFlags = 0x2000000;
// Surface library displays: without keying, board-output and extended bits, exclusive.
constexpr long kWindowedLibraryMask = static_cast<long>(0xBEFFFFFDu) & ~kBoardOutput;
constexpr long kLibraryFlags = kExclusive | kLibraryRequest;
constexpr long kPlainLibraryMask = ~(kExtended | kDualScreen | kTvOutput | kPlain);


bool Win9x() {
    OsVersion* os = GetOsVersion();
    return os != nullptr && os->Win9x();
}

}  // namespace

bool VgaSystem::KeyingAdapterChecks(long, ErrorRecord& rec) {
    if (InquireSystemValue(2065, rec) == 0) {
        rec.SetError(kKeyingUnavailable, 1, 2);
        return false;
    }
    if (InquireSystemValue(2136, rec) == 0) {
        rec.SetError(kKeyingUnavailable, 1, 3);
        return false;
    }
    AdapterList* list = GetAdapterList();
    const int count = list != nullptr ? list->RecordCount() : 0;
    for (int i = 0; i < count; ++i) {
        const AdapterRecord* record = list->GetRecord(i);
        if (record == nullptr) {
            continue;
        }
        const bool vision = record->VendorId == kOmbrixVendor || Settings().emulateOmbrix != 0;
        if (vision && record->BitsPerPixel == 8 && record->Width == 1280 &&
            record->RefreshRate == 75) {
            rec.SetError(kKeyingUnavailable, 1, 3);
            return false;
        }
        if (record->FrameBufferAddress == 0) {
            rec.SetError(kNoFrameBuffer, 1, 2);
            return false;
        }
    }
    return true;
}

void VgaSystem::DeleteExtendedRecord(long display, ExtendedDisplayRecord* record) {
    if (record == nullptr) {
        return;
    }
    delete record->state_;
    record->state_ = nullptr;
    if (record->Id() != 0 && GetDisplay(display) == record) {
        ReleaseDisplayRef(display);
        RemoveDisplay(display);
    }
    delete record;
}

long VgaSystem::AllocWindowedDisplay(const char* format, long displayNumber, long initFlags,
                                     long* newId, ErrorRecord& rec) {
    *newId = 0;
    AdapterList* list = GetAdapterList();
    const long library = GetLibrarySystemId();
    long key = list != nullptr && list->DepthPresent(8) ? kKeyColour8 : kKeyColour;
    const bool keying = (initFlags & kKeying) != 0;
    const bool unkeyed = (initFlags & kSurfaceWithoutKeying) != 0;
    long libraryDisplay = 0;
    ExtendedDisplayRecord* record = nullptr;
    DisplayState* state = nullptr;
    long id = 0;

    bool ok = true;
    if (unkeyed && InquireSystemValue(2018, rec) == VALUE_ENABLE) {
        rec.SetError(kSurfaceUnavailable, 1);
        ok = false;
    } else if (unkeyed && InquireSystemValue(2019, rec) == 0) {
        rec.SetError(kSurfaceUnavailable, 2);
        ok = false;
    } else if (keying) {
        ok = KeyingAdapterChecks(initFlags, rec);
    }
    if (ok && sharedDisplay_ == 0 && !keying) {
        long shared = 0;
        CoreDispAlloc(library, 0, "Q_DEFAULT", kSharedDisplayFlags, &shared);
        sharedDisplay_ = shared;
        surfaces_.SetSharedDisplay(shared);
    }
    ok = ok && !(sharedDisplay_ == 0 && unkeyed);
    if (ok) {
        // The board-output bits go too: a library display with them would be an extended
        // display again, and ask for a library display of its own without end.
        CoreDispAlloc(library, displayNumber, format,
                      (initFlags & kWindowedLibraryMask) | kLibraryFlags, &libraryDisplay);
        ok = libraryDisplay != 0;
    }
    if (ok) {
        long status = 0;
        record = new (std::nothrow)
            ExtendedDisplayRecord(format, CoreDisplayValue(libraryDisplay, 1009), initFlags, &status);
        if (record == nullptr || status != 0) {
            rec.SetError(record == nullptr ? kNoMemory : status);
            delete record;
            record = nullptr;
            ok = false;
        }
    }
    if (ok) {
        id = AddDisplay(record);
        if (id == 0) {
            rec.SetError(kTableFull);
            ok = false;
        } else {
            AddDisplayRef(id);
            record->initFlags_ = initFlags;
        }
    }
    if (ok) {
        state = new (std::nothrow) DisplayState(this);
        if (state == nullptr) {
            rec.SetError(kNoMemory);
            ok = false;
        } else {
            state->surface_ = 1;
            state->displayId_ = id;
            state->libraryDisplay_ = libraryDisplay;
            state->keying_ = keying ? 1 : 0;
        }
    }
    if (ok && keying) {
        CoreDispControl(libraryDisplay, 3190, 15);
        CoreDispControl(libraryDisplay, 3192, 15);
        const int count = list != nullptr ? list->RecordCount() : 0;
        for (int i = 0; i < count; ++i) {
            const AdapterRecord* adapter = list->GetRecord(i);
            if (adapter != nullptr &&
                (adapter->BitsPerPixel == 15 || (adapter->BitsPerPixel == 16 && Win9x()))) {
                key = kKeyColour15;
            }
        }
    }
    if (ok) {
        const int count = list != nullptr ? list->RecordCount() : 0;
        for (int i = 0; i < count; ++i) {
            const AdapterRecord* adapter = list->GetRecord(i);
            if (adapter != nullptr &&
                (adapter->VendorId == kOmbrixVendor || Settings().emulateOmbrix != 0) &&
                adapter->BitsPerPixel == 8) {
                state->keyingByFill_ = 0;
            }
        }
        const long fill = ReadVgaSetting("KeyingByFillWithConstantColorEnabled");
        if (fill == 0 || fill == 1) {
            state->keyingByFill_ = fill;
        }
        record->state_ = state;
        CoreDispControl(libraryDisplay, 3075, 4);
        if (surfaceDisplays_ > 0 && sharedDisplay_ != 0) {
            key = CoreDisplayValue(sharedDisplay_, 3010);
        }
        SetDisplayKey(id, 1, 3, 255, key, rec);
        state->userKeySet_ = 0;
    }
    if (ok && !keying) {
        surfaces_.CreateShadowBuffers();
        const long shadow = surfaces_.GetShadowBuffer();
        ok = shadow != 0 && surfaces_.SelectOnSharedDisplay(shadow);
    }
    if (ok) {
        ++surfaceDisplays_;
        *newId = id;
        return 1;
    }

    if (record != nullptr && record->state_ == nullptr) {
        record->state_ = state;
    } else if (record == nullptr) {
        delete state;
    }
    DeleteExtendedRecord(id, record);
    if (libraryDisplay != 0) {
        CoreDispFree(libraryDisplay);
    }
    // The shared display goes with the last surface display, also when this one never came.
    if (surfaceDisplays_ == 0 && sharedDisplay_ != 0) {
        DeselectLibraryDisplay(sharedDisplay_);
        CoreDispFree(sharedDisplay_);
        sharedDisplay_ = 0;
        surfaces_.SetSharedDisplay(0);
    }
    *newId = 0;
    return 1;
}

long VgaSystem::AllocSecondKindDisplay(const char* format, long displayNumber, long initFlags,
                                       long* newId, ErrorRecord& rec) {
    (void)format;
    *newId = 0;
    const long library = GetLibrarySystemId();
    long libraryDisplay = 0;
    CoreDispAlloc(library, displayNumber, "Q_DEFAULT", (initFlags & kPlainLibraryMask) | kLibraryFlags,
                  &libraryDisplay);
    if (libraryDisplay == 0) {
        return 1;
    }
    if ((TrackingFlags() & kPlainTrackingFlag) == 0 && !DebugHost()) {
        CoreDispControl(libraryDisplay, 3102, VALUE_ENABLE);
    }
    long status = 0;
    auto* record = new (std::nothrow)
        ExtendedDisplayRecord("Q_DEFAULT", CoreDisplayValue(libraryDisplay, 1009), initFlags, &status);
    long id = 0;
    bool ok = record != nullptr && status == 0;
    if (!ok) {
        rec.SetError(record == nullptr ? kNoMemory : status);
    } else {
        id = AddDisplay(record);
        if (id == 0) {
            rec.SetError(kTableFull);
            ok = false;
        } else {
            AddDisplayRef(id);
            record->initFlags_ = initFlags;
        }
    }
    DisplayState* state = nullptr;
    if (ok) {
        state = new (std::nothrow) DisplayState(this);
        if (state == nullptr) {
            rec.SetError(kNoMemory);
            ok = false;
        } else {
            state->plain_ = 1;
            state->displayId_ = id;
            state->libraryDisplay_ = libraryDisplay;
            record->state_ = state;
        }
    }
    if (!ok) {
        DeleteExtendedRecord(id, record);
        CoreDispFree(libraryDisplay);
        return 1;
    }
    ++plainDisplays_;
    *newId = id;
    return 1;
}

void VgaSystem::FreeWindowedDisplay(long display, ErrorRecord& rec) {
    ExtendedDisplayRecord* record = ExtendedRecord(display);
    DisplayState* state = record != nullptr ? record->state_ : nullptr;
    if (state == nullptr) {
        return;
    }
    const long libraryDisplay = state->libraryDisplay_;
    if (surfaceDisplays_ == 1 && state->userKeySet_ == 0) {
        SetDisplayKey(display, 2, 0, 0, 0, rec);
    }
    if (state->keying_ != 0) {
        if (directModeDisplay_ == display) {
            LeaveDirectMode(display, rec);
        }
        if (surfaces_.FindSlot(libraryDisplay) >= 0) {
            surfaces_.ReleaseSlot(libraryDisplay);
        }
    }
    if (surfaceDisplays_ == 1 && sharedDisplay_ != 0) {
        if (state->keying_ == 0) {
            surfaces_.DeleteShadowBuffers();
        }
        CoreDispFree(sharedDisplay_);
        sharedDisplay_ = 0;
        surfaces_.SetSharedDisplay(0);
    }
    CoreDispFree(libraryDisplay);
    DeleteExtendedRecord(display, record);
    if (surfaceDisplays_ > 0) {
        --surfaceDisplays_;
    }
}

void VgaSystem::FreeSecondKindDisplay(long display, ErrorRecord&) {
    ExtendedDisplayRecord* record = ExtendedRecord(display);
    DisplayState* state = record != nullptr ? record->state_ : nullptr;
    if (state == nullptr) {
        return;
    }
    CoreDispFree(state->libraryDisplay_);
    if (state->windowRegionBuffer_ != 0) {
        CoreBufFree(state->windowRegionBuffer_);
        state->windowRegionBuffer_ = 0;
    }
    DeleteExtendedRecord(display, record);
    if (plainDisplays_ > 0) {
        --plainDisplays_;
    }
}
