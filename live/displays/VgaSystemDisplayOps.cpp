// The display operations of a system in extended mode. Each first tells an extended display
// from a base one: a base display takes the base operation, and no base operation ever reads an
// extended display's record. Extended displays answer their init flags, their library display,
// the shared display and their kind, and take keys; what acts on a shown buffer is not here
// yet and answers "not supported".
#include <cstdint>
#include <cstring>

#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"
#include "live/buffers/HostBufferRecord.h"
#include "live/displays/DisplayFlags.h"
#include "live/displays/ExtendedDisplayRecord.h"
#include "live/state/DisplayState.h"

using namespace display_flags;
using namespace display_errors;

namespace {

constexpr long kNotSupported = -1;
constexpr long kWindowedKind = 0x1000000;
constexpr long kChildKind = 0x2000000;

void Put(void* result, long value) {
    if (result != nullptr) {
        const int32_t word = static_cast<int32_t>(value);
        std::memcpy(result, &word, sizeof(word));
    }
}

}  // namespace

long VgaSystem::InquireDisplay(long display, long item, void* result, ErrorRecord& rec) {
    if (ExtendedRecord(display) == nullptr) {
        return VgaSystemBase::InquireDisplay(display, item, result, rec);
    }
    // The free of an extended display deletes its record and state under this lock.
    ScopedLock lock(surfaces_.Lock());
    Put(result, 0);
    return InquireWindowedDisplay(display, item, result, rec);
}

long VgaSystem::InquireDisplayValue(long display, long item, ErrorRecord& rec) {
    int32_t value[4] = {0, 0, 0, 0};
    InquireDisplay(display, item, value, rec);
    return value[0];
}

long VgaSystem::InquireWindowedDisplay(long display, long item, void* result, ErrorRecord&) {
    ExtendedDisplayRecord* record = ExtendedRecord(display);
    DisplayState* state = record != nullptr ? record->state_ : nullptr;
    if (state == nullptr) {
        return 1;
    }
    switch (item) {
    case 1012:
        Put(result, record->initFlags_);
        return 1;
    case 1016:
        Put(result, sharedDisplay_);
        return 1;
    case 3017:
        Put(result, state->libraryDisplay_);
        return 1;
    case 3029:
        Put(result, state->noTearing_.ChildDisplay() == 0 || state->noTearing_.windowedRequest_ != 0
                        ? kWindowedKind
                        : kChildKind);
        return 1;
    default:
        return kNotSupported;
    }
}

long VgaSystem::SetDisplayKey(long display, long keyMode, long keyCondition, long keyMask,
                              long keyColor, ErrorRecord& rec) {
    if (ExtendedRecord(display) == nullptr) {
        return VgaSystemBase::SetDisplayKey(display, keyMode, keyCondition, keyMask, keyColor, rec);
    }
    ScopedLock lock(surfaces_.Lock());
    ExtendedDisplayRecord* record = ExtendedRecord(display);
    if (record == nullptr) {
        return 1;
    }
    if (keyMode == 1 && keyCondition == 4) {
        rec.SetError(kKeyCondition, 1);
        return 1;
    }
    DisplayState* state = record->state_;
    if (state == nullptr) {
        return 1;
    }
    if ((record->initFlags_ & kPlain) == 0) {
        return SetWindowedOverlayKey(display, keyMode, keyCondition, keyMask, keyColor, rec);
    }
    CoreDispOverlayKey(state->libraryDisplay_, keyMode, keyCondition, keyMask, keyColor);
    if (state->noTearing_.ChildDisplay() != 0) {
        CoreDispOverlayKey(state->noTearing_.ChildDisplay(), keyMode, keyCondition, keyMask,
                           keyColor);
    }
    return 1;
}

long VgaSystem::SetWindowedOverlayKey(long display, long keyMode, long keyCondition,
                                      long keyMask, long keyColor, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return 1;
    }
    if (state->keying_ == 0 && sharedDisplay_ != 0) {
        CoreDispOverlayKey(sharedDisplay_, keyMode, keyCondition, keyMask, keyColor);
    }
    if (rec.GetErrorCode() == 0) {
        state->userKeySet_ = 1;
        CoreDispOverlayKey(state->libraryDisplay_, keyMode, keyCondition, keyMask, keyColor);
        if (state->keying_ != 0) {
            const long slot = surfaces_.GetSlotDisplay(state->libraryDisplay_);
            if (slot != 0) {
                CoreDispOverlayKey(slot, keyMode, keyCondition, keyMask, keyColor);
            }
        }
    }
    return 1;
}

long VgaSystem::SelectDisplay(long display, long buffer, long option, ErrorRecord& rec) {
    if (ExtendedRecord(display) != nullptr) {
        return kNotSupported;
    }
    if (buffer != 0 && HostRecord(buffer) != nullptr) {
        rec.SetError(kBufferNotShowable, 1, 2);
        return 1;
    }
    return VgaSystemBase::SelectDisplay(display, buffer, option, rec);
}

long VgaSystem::SelectDisplayWindow(long display, long buffer, long window, ErrorRecord& rec) {
    if (ExtendedRecord(display) != nullptr) {
        return kNotSupported;
    }
    if (buffer != 0 && HostRecord(buffer) != nullptr) {
        rec.SetError(kBufferNotShowable, 1, 2);
        return 1;
    }
    return VgaSystemBase::SelectDisplayWindow(display, buffer, window, 1, rec);
}

long VgaSystem::ZoomDisplay(long display, long zoomX, long zoomY, ErrorRecord& rec) {
    if (ExtendedRecord(display) != nullptr) {
        return kNotSupported;
    }
    return VgaSystemBase::ZoomDisplay(display, zoomX, zoomY, rec);
}

long VgaSystem::PanDisplay(long display, long panX, long panY, ErrorRecord& rec) {
    if (ExtendedRecord(display) != nullptr) {
        return kNotSupported;
    }
    return VgaSystemBase::PanDisplay(display, panX, panY, rec);
}

long VgaSystem::SetDisplayLut(long display, long i1, long i2, long i3, void* lut,
                              ErrorRecord& rec) {
    if (ExtendedRecord(display) != nullptr) {
        return kNotSupported;
    }
    return VgaSystemBase::SetDisplayLut(display, i1, i2, i3, lut, rec);
}

long VgaSystem::UpdateDisplayArea(long display, long x, long y, long sizeX, long sizeY,
                                  ErrorRecord& rec) {
    if (ExtendedRecord(display) != nullptr) {
        return kNotSupported;
    }
    return VgaSystemBase::UpdateDisplayArea(display, x, y, sizeX, sizeY, rec);
}

long VgaSystem::ControlDisplay(long display, long item, long value, ErrorRecord& rec) {
    if (ExtendedRecord(display) != nullptr) {
        return kNotSupported;
    }
    return VgaSystemBase::ControlDisplay(display, item, value, rec);
}

long VgaSystem::ControlDisplayDouble(long display, long item, double value, ErrorRecord& rec) {
    if (ExtendedRecord(display) != nullptr) {
        return kNotSupported;
    }
    return VgaSystemBase::ControlDisplayDouble(display, item, value, rec);
}

long VgaSystem::HookDisplayFunction(long display, long hookType, void* function, void* userData,
                                    void* callerAddress, ErrorRecord& rec) {
    if (ExtendedRecord(display) != nullptr) {
        return kNotSupported;
    }
    return VgaSystemBase::HookDisplayFunction(display, hookType, function, userData,
                                              callerAddress, rec);
}

long VgaSystem::ExecuteRemoteFunction(CommandContext& context, ErrorRecord& rec) {
    // The base operation finds no display of its own for an extended display's id and
    // refuses it.
    return VgaSystemBase::ExecuteRemoteFunction(context, rec);
}
