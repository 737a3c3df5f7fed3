// The base display operations of a VGA system: allocating and freeing a display, selecting a
// buffer into the display's own window, area updates, controls and inquiries.
#include <cstdint>
#include <cstring>
#include <new>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "command/FunctionCodes.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"
#include "vga/adapters/AdapterList.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/driver/VgaDriver.h"
#include "vga/info/VgaInfo.h"
#include "vga/system/VgaSystemBase.h"

namespace {

constexpr long kDefaultDisplayNumber = 0x10000000;
constexpr uint32_t kBoardOutputFlags = 0x40200;
constexpr long kOverlayAttribute = 0x40000000;

constexpr long kErrNoMemory = 202;
constexpr long kErrTooManyDisplays = 208;
constexpr long kErrDisplayConfiguration = 218;
constexpr long kErrInquireType = 220;
constexpr long kErrControlValue = 224;
constexpr long kErrCannotDisplay = 263;
constexpr long kErrCannotAllocate = 265;
constexpr long kErrCannotUndisplay = 266;
constexpr long kErrCannotUpdate = 278;

// Controls 3093 and 3095 name a buffer record, 3097 a key record, by address: from a command
// only 0 or a record of this system is taken, never an arbitrary number as a pointer.
bool NamesOwnRecord(const VgaSystemBase& system, long item, long value) {
    if (value == 0) {
        return true;
    }
    const auto address = static_cast<uintptr_t>(static_cast<uint32_t>(value));
    if (item == 3097) {
        for (long id = 1; id <= 65; ++id) {
            const auto* display = static_cast<const VgaDisplay*>(system.GetDisplay(id));
            if (display != nullptr && reinterpret_cast<uintptr_t>(display->keyRecord_) == address) {
                return true;
            }
        }
        return false;
    }
    const long capacity = system.BufferCapacity();
    for (long id = 1; id <= capacity; ++id) {
        const auto* buffer = dynamic_cast<const VgaBufferRecord*>(system.GetBuffer(id));
        if (buffer != nullptr && reinterpret_cast<uintptr_t>(buffer) == address) {
            return true;
        }
    }
    return false;
}

void Put(void* result, long value) {
    if (result != nullptr) {
        const int32_t word = static_cast<int32_t>(value);
        std::memcpy(result, &word, sizeof(word));
    }
}

void PutDouble(void* result, double value) {
    if (result != nullptr) {
        std::memcpy(result, &value, sizeof(value));
    }
}

// Refuses a display control: 224 sub-code 3 when `report` is set.
bool RejectControl(ErrorRecord& rec, bool report) {
    if (report) {
        rec.SetError(kErrControlValue, 3);
    }
    return false;
}

}  // namespace

VgaDisplay* VgaSystemBase::DisplayRecord(long display) {
    // Only VgaDisplay records carry a window; a table entry of another kind names no display.
    return dynamic_cast<VgaDisplay*>(GetDisplayRecord(display));
}

long VgaSystemBase::AllocDisplay(void* format, long displayNumber, long initFlags, long* newId,
                                 ErrorRecord& rec) {
    if (newId != nullptr) {
        *newId = 0;
    }
    if (displayNumber == kDefaultDisplayNumber) {
        displayNumber = 0;
    }
    const uint32_t flags = static_cast<uint32_t>(initFlags);
    const char* text = static_cast<const char*>(format);
    if ((flags & kBoardOutputFlags) != 0 &&
        AllocBoardOutput(text, displayNumber, initFlags, rec) < 0) {
        return 1;
    }
    long status = 0;
    VgaDisplay* record = new (std::nothrow) VgaDisplay(text, displayNumber, initFlags, &status);
    if (record == nullptr || status != 0) {
        rec.SetError(status != 0 ? status : kErrNoMemory);
        FreeBoardOutputOf(AdapterIndex(), displayNumber, initFlags);
        delete record;
        return 1;
    }
    record->adapterIndex_ = AdapterIndex();
    const long id = AddDisplay(record);
    if (id == 0) {
        rec.SetError(kErrTooManyDisplays);
        FreeBoardOutputOf(record->adapterIndex_, record->displayNumber_, record->initFlags_);
        delete record;
        return 1;
    }
    DisplayWindow* window = new (std::nothrow)
        DisplayWindow(SystemId(), record, Device(), displayNumber, flags, text);
    if (window == nullptr || window->constructed_ == 0) {
        rec.SetError(kErrCannotAllocate, 0);
        ReleaseDisplayRef(id);
        RemoveDisplay(id);
        ReleaseDisplayWindowObject(window);
        FreeBoardOutputOf(record->adapterIndex_, record->displayNumber_, record->initFlags_);
        delete record;
        return 1;
    }
    record->window_ = window;
    window->Control(3097, static_cast<long>(reinterpret_cast<uintptr_t>(record->keyRecord_)), 1,
                    nullptr);
    AddDisplayRef(id);
    if (newId != nullptr) {
        *newId = id;
    }
    return 1;
}

long VgaSystemBase::FreeDisplay(long display, ErrorRecord& rec) {
    VgaDisplay* record = DisplayRecord(display);
    if (record == nullptr) {
        rec.SetError(kErrDisplayConfiguration);
        return 1;
    }
    if (ReleaseDisplayRef(display) > 0) {
        return 1;
    }
    RemoveDisplay(display);
    ReleaseDisplay(record);
    return 1;
}

void VgaSystemBase::ReleaseDisplay(VgaDisplay* record) {
    if (record->window_ != nullptr) {
        ReleaseDisplayBuffers(record);
    }
    // At the last reference only: a display still referenced keeps showing on its output.
    FreeBoardOutputOf(record->adapterIndex_, record->displayNumber_, record->initFlags_);
    // The window thread stops and the window goes here, or with the last window procedure
    // call still running on the object.
    ReleaseDisplayWindowObject(record->window_);
    record->window_ = nullptr;
    delete record;
}

void VgaSystemBase::ReleaseAllDisplays() {
    for (long id = 1; id <= DisplayTableSize(); ++id) {
        auto* record = dynamic_cast<VgaDisplay*>(GetDisplay(id));
        if (record != nullptr) {
            RemoveDisplay(id);
            ReleaseDisplay(record);
        }
    }
}

long VgaSystemBase::SelectDisplay(long display, long buffer, long option, ErrorRecord& rec) {
    return SelectDisplayWindow(display, buffer, 0, option, rec);
}

long VgaSystemBase::SelectDisplayWindow(long display, long buffer, long window, long option,
                                        ErrorRecord& rec) {
    VgaDisplay* record = DisplayRecord(display);
    if (record == nullptr || record->window_ == nullptr) {
        rec.SetError(kErrDisplayConfiguration);
        return 1;
    }
    if (IsBoardOutputDisplay(record->initFlags_)) {
        SelectOnBoardOutput(record, buffer, option, rec);
        return 1;
    }
    DisplayWindow* w = record->window_;
    auto* selected = dynamic_cast<VgaBufferRecord*>(GetBuffer(record->selectedBuffer_));
    VgaBufferRecord* target = nullptr;
    if (buffer != 0) {
        target = dynamic_cast<VgaBufferRecord*>(GetBuffer(buffer));
        // A buffer that the core holds for the system is no buffer a display of its own shows.
        if (target == nullptr && GetBuffer(buffer) != nullptr) {
            rec.SetError(kErrCannotDisplay, 1, 2);
            return 1;
        }
        if (target == nullptr) {
            rec.SetError(kErrCannotDisplay);
            return 1;
        }
    }
    if ((target != nullptr && target->Has(kOverlayAttribute)) ||
        (selected != nullptr && selected->Has(kOverlayAttribute))) {
        SelectOverlayBuffer(record, buffer, target, rec);
        return 1;
    }
    if (target == nullptr) {
        // A deselect always takes the buffer out of the window, also after an error of the
        // same call: the ids are cleared, and a window still painting the buffer would read
        // it after it is freed.
        long state = 0;
        w->Inquire(3174, &state);
        if (state == kSelectExternalDisplayed) {
            RemoteSelectWithoutWindow(display, 0, nullptr, rec);
        } else if (w->selectState_ == kSelectUserWindowDisplayed) {
            RemoteSelectInWindow(record, nullptr, w->userWindow_, rec);
        }
        long saved = 0;
        w->Control(3055, -9999, 1, &saved);
        UnhookShownBuffer(record);
        if (w->SelectInOwnWindow(nullptr) != 1) {
            rec.SetError(kErrCannotUndisplay);
        }
        w->Control(3055, saved, 1, nullptr);
        record->selectedBuffer_ = 0;
        record->libraryBufferIdOfSelected_ = 0;
        return 1;
    }
    const bool first = record->selectedBuffer_ == 0;
    long saved = 0;
    if (first) {
        if (record->keySet_ != 0) {
            CoreDispOverlayKey(record->LibraryDisplayId(), record->keyMode_, record->keyCondition_,
                               record->keyMask_, record->keyColor_);
        } else {
            CoreDispOverlayKey(record->LibraryDisplayId(), 1, 3, 255, record->keyColor_);
        }
        w->Control(3055, -9999, 1, &saved);
    }
    if (target->libraryBufferId_ == 0) {
        target->libraryBufferId_ = CoreObjLibraryId(CORE_SYSTEM_TYPE_VGA,
                                                    target->OwnerSystemNumber(),
                                                    CORE_KIND_BUFFER, target->Id());
    }
    FollowSelectedBuffer(record, target->libraryBufferId_, rec);
    // A failed selection into the user's window stops here: no window of the driver's own
    // is opened in its place.
    const long shown = window != 0 && !RemoteSelectInWindow(record, target,
                                                             reinterpret_cast<HWND>(window), rec)
                           ? 0
                           : w->SelectInOwnWindow(target);
    if (shown != 1) {
        rec.SetError(kErrCannotDisplay);
    }
    if (first) {
        w->Control(3055, saved, 1, nullptr);
        long keep = 0;
        w->Inquire(3053, &keep);
        if (keep == -9999) {
            w->Control(3053, -9999, 1, nullptr);
        }
    }
    // A refused selection keeps the ids of what the display still shows.
    if (shown == 1) {
        record->selectedBuffer_ = buffer;
        record->libraryBufferIdOfSelected_ = target->libraryBufferId_;
        // Moved only once the window shows the new buffer: a refused selection leaves the
        // hook where it was, on the buffer still shown.
        if (record->hookedBuffer_ != target->libraryBufferId_) {
            UnhookShownBuffer(record);
            HookShownBuffer(record, target->libraryBufferId_);
        }
    }
    return 1;
}

void VgaSystemBase::SelectOverlayBuffer(VgaDisplay* record, long buffer, VgaBufferRecord* target,
                                        ErrorRecord& rec) {
    DisplayWindow* w = record->window_;
    if (target == nullptr) {
        auto* selected = dynamic_cast<VgaBufferRecord*>(GetBuffer(record->selectedBuffer_));
        if (w->HideOverlayBuffer(selected) != 1) {
            rec.SetError(kErrCannotUndisplay);
        }
        record->selectedBuffer_ = 0;
        record->libraryBufferIdOfSelected_ = 0;
        return;
    }
    if (w->ShowOverlayBuffer(target) != 1) {
        rec.SetError(kErrCannotDisplay);
        return;
    }
    record->selectedBuffer_ = buffer;
    if (target->libraryBufferId_ == 0) {
        target->libraryBufferId_ = CoreObjLibraryId(CORE_SYSTEM_TYPE_VGA,
                                                    target->OwnerSystemNumber(),
                                                    CORE_KIND_BUFFER, target->Id());
    }
    record->libraryBufferIdOfSelected_ = target->libraryBufferId_;
}

long VgaSystemBase::UpdateDisplayArea(long display, long x, long y, long sizeX, long sizeY,
                                      ErrorRecord& rec) {
    VgaDisplay* record = DisplayRecord(display);
    if (record == nullptr || record->window_ == nullptr) {
        rec.SetError(kErrDisplayConfiguration);
        return 1;
    }
    if (record->window_->ShowModifiedArea(x, y, sizeX, sizeY) != 1) {
        rec.SetError(kErrCannotUpdate);
    }
    return 1;
}

long VgaSystemBase::ControlDisplay(long display, long item, long value, ErrorRecord& rec) {
    return ControlDisplayDouble(display, item, static_cast<double>(value), rec);
}

long VgaSystemBase::ControlDisplayDouble(long display, long item, double value, ErrorRecord& rec) {
    VgaDisplay* record = DisplayRecord(display);
    if (record == nullptr || record->window_ == nullptr) {
        rec.SetError(kErrDisplayConfiguration);
        return 1;
    }
    const long integer = static_cast<long>(value);
    if (ControlBoardOutputOf(record, item, integer, rec)) {
        return 1;
    }
    switch (item) {
    case 3004:
    case 3005:
        if (integer != -9997 && integer != -9999) {
            rec.SetError(kErrControlValue, 2);
            return 1;
        }
        (item == 3004 ? record->hardwarePanMode_ : record->hardwareZoomMode_) = integer;
        return 1;
    case 3203:
        record->SetZoomFactors(value, -1.0, rec);
        return 1;
    case 3204:
        record->SetZoomFactors(-1.0, value, rec);
        return 1;
    case 0x8010:
        record->SetZoomFactors(value, value, rec);
        return 1;
    case 3093:
    case 3095:
    case 3097:
        if (!NamesOwnRecord(*this, item, integer)) {
            rec.SetError(kErrControlValue, 2);
            return 1;
        }
        break;
    case 3016:
        ControlConversionMode(record, integer, rec);
        return 1;
    case 3023:
        if (record->window_->Control(3092, integer, 1, nullptr) == 0) {
            RejectControl(rec, true);
            return 1;
        }
        {
            // The scaler keys by the window's choice: the display's own key, or mode 3.
            long keyed = 0;
            record->window_->Inquire(3092, &keyed);
            KeyBoardOutputOf(record, keyed == -9997 ? record->keyMode_ : 3, record->keyColor_);
        }
        return 1;
    case 3031:
        ControlUnderlayMode(record, integer, rec, false);
        return 1;
    case 3022:
        SelectDisplayLut(record, integer, rec);
        return 1;
    case 3107:
        if (Owner() != nullptr) {
            Owner()->HoldPrimarySurfaceDcs(integer, rec);
        }
        return 1;
    default:
        break;
    }
    if (record->window_->Control(item, integer, 1, nullptr) == 0) {
        RejectControl(rec, true);
    }
    return 1;
}

long VgaSystemBase::InquireDisplay(long display, long item, void* result, ErrorRecord& rec) {
    VgaDisplay* record = DisplayRecord(display);
    if (record == nullptr || record->window_ == nullptr) {
        Put(result, 0);
        rec.SetError(kErrDisplayConfiguration);
        return 1;
    }
    if (InquireBoardOutputOf(record, item, result, rec)) {
        return 1;
    }
    DisplayWindow* w = record->window_;
    switch (item) {
    case 3000: Put(result, record->hardwarePanMode_ == -9997 ? record->hardwarePanX_ : record->panX_); return 1;
    case 3001: Put(result, record->hardwarePanMode_ == -9997 ? record->hardwarePanY_ : record->panY_); return 1;
    case 3002: Put(result, record->hardwareZoomMode_ == -9997 ? record->hardwareZoomX_ : record->zoomX_); return 1;
    case 3003: Put(result, record->hardwareZoomMode_ == -9997 ? record->hardwareZoomY_ : record->zoomY_); return 1;
    case 3004: Put(result, record->hardwarePanMode_); return 1;
    case 3023:
        if (w->Inquire(3092, result) == 0) {
            Put(result, 0);
            rec.SetError(220, 1);
        }
        return 1;
    case 3005: Put(result, record->hardwareZoomMode_); return 1;
    case 3007:
        if (record->keySet_ != 0) {
            Put(result, record->keyMode_);
        } else {
            const bool off = record->conversionMode_ == -9999 || record->conversionMode_ == 0;
            Put(result, off ? 3 : 1);
        }
        return 1;
    case 3011: Put(result, 1); return 1;
    case 3015: Put(result, record->conversionBuffer_); return 1;
    case 3016: Put(result, record->conversionMode_); return 1;
    case 3017: Put(result, record->LibraryDisplayId()); return 1;
    case 3022: Put(result, record->lutId_); return 1;
    case 3029: Put(result, 0x1000000); return 1;
    case 3031: Put(result, record->underlayMode_); return 1;
    case 3167: Put(result, ScreenDepth()); return 1;
    case 3201: Put(result, record->underlayBuffer_); return 1;
    default:
        break;
    }
    if (w->Inquire(item, result) != 0) {
        return 1;
    }
    InquireVgaDisplay(record, item, result, rec, true);
    return 1;
}

bool VgaSystemBase::InquireVgaDisplay(VgaDisplay* record, long item, void* result,
                                      ErrorRecord& rec, bool report) {
    switch (item) {
    case 1002: Put(result, record->sizeX_); return true;
    case 1003: Put(result, record->sizeY_); return true;
    case 1005: Put(result, record->value1005_); return true;
    case 1006: Put(result, record->value1006_); return true;
    case 1007: Put(result, record->value1007_); return true;
    case 1009: Put(result, record->displayNumber_); return true;
    case 1010:
        if (result != nullptr) {
            std::memcpy(result, record->Name(), std::strlen(record->Name()) + 1);
        }
        return true;
    case 1011: Put(result, static_cast<long>(std::strlen(record->Name()))); return true;
    case 1012: Put(result, record->initFlags_); return true;
    case 1020: Put(result, 1); return true;
    case 3000: Put(result, record->panX_); return true;
    case 3001: Put(result, record->panY_); return true;
    case 3002: Put(result, record->zoomX_); return true;
    case 3003: Put(result, record->zoomY_); return true;
    case 3006: Put(result, record->selectedBuffer_); return true;
    case 3007: Put(result, record->keyMode_); return true;
    case 3008: Put(result, record->keyCondition_); return true;
    case 3009: Put(result, record->keyMask_); return true;
    case 3010: Put(result, record->keyColor_); return true;
    case 3011:
    case 3015: Put(result, 0); return true;
    case 3029: Put(result, 0x2000000); return true;
    case 3033: Put(result, 1); return true;
    case 3203:
    case 0x8010: PutDouble(result, record->zoomFactorX_); return true;
    case 3204: PutDouble(result, record->zoomFactorY_); return true;
    case 0x20000000: Put(result, record->sizeX_); return true;
    default:
        break;
    }
    Put(result, 0);
    if (report) {
        rec.SetError(kErrInquireType, 1);
    }
    return false;
}
