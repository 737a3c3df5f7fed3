// The display operations of a system in extended mode. Each first tells an extended display
// from a base one: a base display takes the base operation, and no base operation ever reads an
// extended display's record. An extended display acts on its library display through the core;
// a surface display that draws on the direct path is redrawn after a change of its view.
#include <cstdint>
#include <cstring>

#include "command/CommandContext.h"
#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "command/ErrorRecord.h"
#include "command/RemoteRequest.h"
#include "live/VgaSystem.h"
#include "live/buffers/HostBufferRecord.h"
#include "live/displays/DisplayFlags.h"
#include "live/displays/ExtendedDisplayRecord.h"
#include "live/state/DisplayState.h"
#include "live/system/CoreValues.h"
#include "vga/adapters/AdapterList.h"
#include "vga/adapters/ChipIds.h"

using namespace display_flags;
using namespace display_errors;

namespace {

// Returned when an extended control finds no entry in the library, or when a hook finds no first
// adapter of the expected vendor. No error is recorded with it; the other early exits return 1.
constexpr long kNotSupported = -1;
constexpr long kItemFlags = 1012;
constexpr long kItemShownBuffer = 3006;
constexpr long kItemControlEx = 0x8010;
constexpr long kLutAttribute = 256;
constexpr long kWideBuffer = 1024;
constexpr long kHookUserSlot = 1;
constexpr long kRemoveBit = 0x4000000;

typedef long(__stdcall* DispControlExFn)(long display, long item, double value);

// The remove bit is masked off first, so taking a hook out follows the same route as putting it
// in: 0x24000002 becomes 0x20000002 and matches.
bool IsWindowEventHook(long type) {
    const long base = type & ~kRemoveBit;
    return base == 0x20000002 || base == 0x10000002;
}


}  // namespace

long VgaSystem::InquireDisplay(long display, long item, void* result, ErrorRecord& rec) {
    if (ExtendedRecord(display) == nullptr) {
        return VgaSystemBase::InquireDisplay(display, item, result, rec);
    }
    // The free of an extended display deletes its record and state under this lock.
    ScopedLock lock(surfaces_.Lock());
    // Clears the first four bytes, so an item that the inquiry leaves unanswered reads as 0. A
    // caller that passes a result must therefore give at least four bytes, whatever the item.
    if (result != nullptr) {
        const int32_t zero = 0;
        std::memcpy(result, &zero, sizeof(zero));
    }
    return InquireWindowedDisplay(display, item, result, rec);
}

// Reads the item into 16 zeroed bytes, so an answer wider than one word has room, and returns the
// first word. A failed inquiry and a true 0 look alike here; only the error record can tell them
// apart.
long VgaSystem::InquireDisplayValue(long display, long item, ErrorRecord& rec) {
    int32_t value[4] = {0, 0, 0, 0};
    InquireDisplay(display, item, value, rec);
    return value[0];
}

long VgaSystem::UpdateDisplayArea(long display, long x, long y, long sizeX, long sizeY,
                                  ErrorRecord& rec) {
    const long flags = InquireDisplayValue(display, kItemFlags, rec);
    // No flags at all is taken as no display: the call ends with 1 and does not reach the base
    // operation.
    if (flags == 0) {
        return 1;
    }
    if ((flags & kExtended) == 0) {
        return VgaSystemBase::UpdateDisplayArea(display, x, y, sizeX, sizeY, rec);
    }
    // Held through the whole region update, because the update works on the display's state.
    ScopedLock lock(surfaces_.Lock());
    if ((flags & kPlain) != 0) {
        return UpdateSecondKindRegion(display, x, y, sizeX, sizeY, rec);
    }
    return UpdateDisplayRegion(display, x, y, sizeX, sizeY, rec);
}

long VgaSystem::SetDisplayKey(long display, long keyMode, long keyCondition, long keyMask,
                              long keyColor, ErrorRecord& rec) {
    if (ExtendedRecord(display) == nullptr) {
        return VgaSystemBase::SetDisplayKey(display, keyMode, keyCondition, keyMask, keyColor, rec);
    }
    ScopedLock lock(surfaces_.Lock());
    // Looked up a second time because the first test ran without the lock: the display may have
    // been freed in between, and a pointer kept from that test would dangle.
    ExtendedDisplayRecord* record = ExtendedRecord(display);
    if (record == nullptr) {
        return 1;
    }
    // This pair of mode and condition is refused before anything is sent, so the key in force
    // stays as it was.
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
    // A child display shows the same picture in its own right, so it needs the same key as the
    // library display.
    if (state->noTearing_.ChildDisplay() != 0) {
        CoreDispOverlayKey(state->noTearing_.ChildDisplay(), keyMode, keyCondition, keyMask,
                           keyColor);
    }
    return 1;
}

// Sets the key on each display that takes part in showing a windowed display: the shared display
// without keying, the slot display with it, and the library display in both cases. SetDisplayKey
// calls it with the lock held.
long VgaSystem::SetWindowedOverlayKey(long display, long keyMode, long keyCondition,
                                      long keyMask, long keyColor, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return 1;
    }
    if (state->keying_ == 0 && sharedDisplay_ != 0) {
        CoreDispOverlayKey(sharedDisplay_, keyMode, keyCondition, keyMask, keyColor);
    }
    // An error already in the record, even one from before this call, keeps the key from the
    // library and slot displays. The shared display above has received it by then.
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
    // With a buffer on show, the key colour is set up again at once, after the new key has reached
    // the displays.
    if (CoreDisplayValue(state->libraryDisplay_, kItemShownBuffer) != 0) {
        SetupKeyColor(display, 1, rec);
    }
    return 1;
}

long VgaSystem::SetDisplayLut(long display, long bandCount, long second, long sizeX, void* lut,
                              ErrorRecord& rec) {
    if (ExtendedRecord(display) == nullptr) {
        return VgaSystemBase::SetDisplayLut(display, bandCount, second, sizeX, lut, rec);
    }
    // Tested for extended displays only; a base display has already passed its pointer on
    // unchecked.
    if (lut == nullptr) {
        rec.SetError(224, 2);
        return 1;
    }
    ScopedLock lock(surfaces_.Lock());
    ExtendedDisplayRecord* record = ExtendedRecord(display);
    DisplayState* state = record != nullptr ? record->state_ : nullptr;
    if (state == nullptr) {
        return 1;
    }
    // Read before the allocation: if it is not 0, ReportDisplayError below stays silent, so code
    // 5102 does not cover an earlier error.
    long pending = CoreErrGetCode(13, 0);
    long buffer = 0;
    // One band stays one band and every other count becomes three: a count of 3 with a size of 256
    // gives a buffer of 3 bands, 256 wide and 1 high. The caller's table has to fill all of it.
    CoreBufAllocBands(DEFAULT_HOST_SYSTEM_ID, bandCount == 1 ? 1 : 3, sizeX, 1, 8,
                      kLutAttribute, &buffer);
    if (buffer == 0) {
        ReportDisplayError(&pending, 5102);
        return 1;
    }
    CoreBufPut(buffer, lut);
    if ((record->initFlags_ & kPlain) != 0) {
        CoreDispSelectLut(state->libraryDisplay_, buffer);
    } else {
        AdapterList* list = GetAdapterList();
        const bool eightBitDesktop = list != nullptr && list->DepthPresent(8);
        const long shown = CoreDisplayValue(state->libraryDisplay_, kItemShownBuffer);
        // Without a grab buffer the count is 0, which passes the test below as "not three bands".
        const long grabBands =
            state->grabBuffer_ != 0 ? CoreBufInquire(state->grabBuffer_, 1005, nullptr) : 0;
        // The table is taken at once if an adapter has a depth of 8, if nothing is shown, or if
        // the grab buffer is not three-banded. Otherwise the shown buffer must have three bands
        // too: a three-band grab buffer with a one-band shown buffer ends in error 247 and the
        // table is not selected. Only this first branch marks the table as set.
        if (eightBitDesktop || shown == 0 || grabBands != 3) {
            CoreDispSelectLut(state->libraryDisplay_, buffer);
            state->lutSet_ = 1;
        } else if (state->bufferBands_ != 3) {
            rec.SetError(247, 1);
        } else {
            CoreDispSelectLut(state->libraryDisplay_, buffer);
        }
        // Runs after a refusal with error 247 as well, not only after a change of table.
        UpdateAfterWindowEvent(display, nullptr, 1, rec);
    }
    // The library display keeps a copy of its own.
    CoreBufFree(buffer);
    return 1;
}

long VgaSystem::SelectDisplay(long display, long buffer, long option, ErrorRecord& rec) {
    return SelectCommon(display, buffer, 0, option, rec);
}

long VgaSystem::SelectDisplayWindow(long display, long buffer, long window, ErrorRecord& rec) {
    return SelectCommon(display, buffer, window, 0, rec);
}

// Common path of both selects. A buffer of 0 deselects. On an extended display the option reaches
// only the child's deselect, while the window reaches the select itself.
long VgaSystem::SelectCommon(long display, long buffer, long window, long option,
                             ErrorRecord& rec) {
    if (ExtendedRecord(display) == nullptr) {
        // A buffer with a host record cannot be shown on a base display, so it is refused before
        // the base operation sees it.
        if (buffer != 0 && HostRecord(buffer) != nullptr) {
            rec.SetError(kBufferNotShowable, 1, 2);
            return 1;
        }
        if (window != 0) {
            return VgaSystemBase::SelectDisplayWindow(display, buffer, window, 1, rec);
        }
        return VgaSystemBase::SelectDisplay(display, buffer, option, rec);
    }
    ScopedLock lock(surfaces_.Lock());
    ExtendedDisplayRecord* record = ExtendedRecord(display);
    DisplayState* state = record != nullptr ? record->state_ : nullptr;
    if (state == nullptr) {
        return 1;
    }
    const long child = state->noTearing_.ChildDisplay();
    // Refused only when both the child display and the new buffer are wider than 1024; a width of
    // exactly 1024 passes. The test comes before any change, so a refusal leaves the present
    // selection alone.
    if (child != 0 && buffer != 0 && (record->initFlags_ & kSurfaceWithoutKeying) != 0 &&
        CoreDisplayValue(child, 1002) > kWideBuffer &&
        InquireBufferValue(buffer, 1002, rec) > kWideBuffer) {
        rec.SetError(281, 2);
        return 1;
    }
    if ((buffer != 0 && child != 0 && state->noTearing_.windowedRequest_ == 0) ||
        (record->initFlags_ & kExclusive) != 0) {
        // ControlDisplay takes the same lock again, so the lock must allow its owning thread to
        // enter twice. Item 3202 lies outside the range sent to a child display and so goes to the
        // windowed control.
        ControlDisplay(display, 3202, VALUE_DISABLE, rec);
    }
    // The child lets go before the library display loses its buffer, and below it is selected only
    // after the library display has the new one.
    if (buffer == 0 && child != 0) {
        state->noTearing_.Deselect(option);
    }
    const long status = (record->initFlags_ & kPlain) != 0
                            ? SelectOnSecondKindDisplay(display, buffer, window, rec)
                            : SelectOnWindowedDisplay(display, buffer, window, rec);
    if (buffer != 0 && child != 0) {
        state->noTearing_.Select(*state);
    }
    return status;
}

long VgaSystem::ZoomDisplay(long display, long zoomX, long zoomY, ErrorRecord& rec) {
    // An unchanged zoom ends here for base and extended displays alike, without the lock and
    // without a redraw.
    if (InquireDisplayValue(display, 3002, rec) == zoomX &&
        InquireDisplayValue(display, 3003, rec) == zoomY) {
        return 1;
    }
    if (ExtendedRecord(display) == nullptr) {
        return VgaSystemBase::ZoomDisplay(display, zoomX, zoomY, rec);
    }
    ScopedLock lock(surfaces_.Lock());
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return 1;
    }
    CoreDispZoom(state->libraryDisplay_, zoomX, zoomY);
    // Must follow the core call: the direct path reads zoom and pan back from the library display,
    // so an earlier redraw would use the old view.
    if (state->surface_ != 0 && state->directDrawing_ != 0) {
        RedrawWindowedDisplay(display, rec);
    }
    return 1;
}

long VgaSystem::PanDisplay(long display, long panX, long panY, ErrorRecord& rec) {
    // Both axes must match to skip the work: with a pan of (10, 0) in force, a request for (10, 5)
    // goes on.
    if (InquireDisplayValue(display, 3000, rec) == panX &&
        InquireDisplayValue(display, 3001, rec) == panY) {
        return 1;
    }
    if (ExtendedRecord(display) == nullptr) {
        return VgaSystemBase::PanDisplay(display, panX, panY, rec);
    }
    ScopedLock lock(surfaces_.Lock());
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return 1;
    }
    CoreDispPan(state->libraryDisplay_, panX, panY);
    if (state->surface_ != 0 && state->directDrawing_ != 0) {
        RedrawWindowedDisplay(display, rec);
    }
    return 1;
}

long VgaSystem::ControlDisplay(long display, long item, long value, ErrorRecord& rec) {
    if (ExtendedRecord(display) == nullptr) {
        return VgaSystemBase::ControlDisplay(display, item, value, rec);
    }
    ScopedLock lock(surfaces_.Lock());
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return 1;
    }
    const long child = state->noTearing_.ChildDisplay();
    // Items 1025 to 1100 go to the child display alone while there is one; the library display
    // does not get them.
    if (child != 0 && item >= 1025 && item <= 1100) {
        CoreDispControl(child, item, value);
        return 1;
    }
    ControlWindowedDisplay(display, item, value, rec);
    return 1;
}

long VgaSystem::ControlDisplayDouble(long display, long item, double value, ErrorRecord& rec) {
    // Only these three items keep their fraction. Any other value is cut toward zero, 2.7 to 2 and
    // -2.7 to -2, and goes the integer way.
    if (item != kItemControlEx && item != 3203 && item != 3204) {
        return ControlDisplay(display, item, static_cast<long>(value), rec);
    }
    if (ExtendedRecord(display) == nullptr) {
        return VgaSystemBase::ControlDisplayDouble(display, item, value, rec);
    }
    ScopedLock lock(surfaces_.Lock());
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return 1;
    }
    // Comes before the test of the entry, which the binding may fill in. If the entry is still
    // null, the status stays -1, yet the redraw below takes place.
    imageModules_.Bind();
    long status = kNotSupported;
    if (imageModules_.dispControlEx != nullptr) {
        status = reinterpret_cast<DispControlExFn>(imageModules_.dispControlEx)(
            state->libraryDisplay_, item, value);
    }
    if (state->surface_ != 0 && state->directDrawing_ != 0) {
        RedrawWindowedDisplay(display, rec);
    }
    return status;
}

long VgaSystem::HookDisplayFunction(long display, long hookType, void* function, void* userData,
                                    void* callerAddress, ErrorRecord& rec) {
    if (ExtendedRecord(display) == nullptr) {
        return VgaSystemBase::HookDisplayFunction(display, hookType, function, userData,
                                                  callerAddress, rec);
    }
    AdapterList* list = GetAdapterList();
    // These limits apply to extended displays only; a base display has already left with its hook.
    // Several adapters give an error, whereas a foreign first adapter gives -1 without one.
    if (list != nullptr && list->SeveralAdapters()) {
        rec.SetError(293, 3);
        return 1;
    }
    const AdapterRecord* first = list != nullptr ? list->GetRecord(0) : nullptr;
    if (first == nullptr || first->VendorId != chip_ids::kMakerVendor) {
        return kNotSupported;
    }
    long library = 0;
    {
        // The lock covers only the reading of the library display's id and is released before the
        // hook is installed.
        ScopedLock lock(surfaces_.Lock());
        DisplayState* state = GetDisplayState(&rec, display, 1);
        if (state == nullptr) {
            return 1;
        }
        library = state->libraryDisplay_;
    }
    // The multiplexer's dispatchers own the library display's window-event hooks: the caller's
    // goes into a user slot that the engine itself never takes.
    if (IsWindowEventHook(hookType)) {
        SetDisplayHook(display, hookType, function, userData, kHookUserSlot, rec);
        return 1;
    }
    // The base operation works with local ids, so the library display's id is converted first.
    return VgaSystemBase::HookDisplayFunction(CoreObjLocalId(library), hookType, function,
                                              userData, callerAddress, rec);
}

long VgaSystem::ExecuteRemoteFunction(CommandContext& context, ErrorRecord& rec) {
    // Only the low 16 bits select the function: 0x16002 is handled as 0x6002. Codes outside 0x6000
    // to 0x61FF go to the base unchanged.
    const long code = static_cast<long>(context.GetFunctionCode() & 0xFFFF);
    if (code < 0x6000 || code > 0x61FF) {
        return VgaSystemBase::ExecuteRemoteFunction(context, rec);
    }
    long display = 0;
    // These three codes carry the display id inside a request record, the others directly as the
    // first parameter. A null record gives id 0 and so ends in error 299.
    if (code >= 0x6001 && code <= 0x6003) {
        const auto* request = static_cast<const RemoteDisplayRequest*>(context.GetAddressParam(0));
        display = request != nullptr ? request->localDisplay : 0;
    } else {
        display = context.GetIdParam(0);
    }
    if (display == 0) {
        rec.SetError(299, 1);
        return 1;
    }
    if (ExtendedRecord(display) != nullptr) {
        return PassThroughRemoteFunction(display, context, rec);
    }
    return VgaSystemBase::ExecuteRemoteFunction(context, rec);
}

void VgaSystem::ReportDisplayError(long* holder, long code) {
    static const struct {
        long code;
        const char* text;
        const char* subText;
    } kTexts[] = {
        {5102, "Allocation error.", "Cannot allocate temporary buffer in memory."},
        {5103, "Cannot allocate buffer in video memory.",
         "Note under WinNT: The desktop's display resolution must be larger than the dual "
         "screen format."},
        {5104,
         "Invalid display resolution: The desktop's display resolution must be set to 32 bits "
         "(True Color).",
         nullptr},
        {5105, "Auxiliary display operation error.",
         "Invalid display resolution: The desktop's display resolution must be set to 32 bits "
         "(True Color) when using color buffer."},
    };
    // The first error wins: a holder that already has a code suppresses the report. With a null
    // holder nothing is suppressed.
    if (holder != nullptr && *holder != 0) {
        return;
    }
    const char* text = nullptr;
    const char* subText = nullptr;
    // Code 0 counts as known, so it still sends the empty report below but adds no text and leaves
    // the holder at 0. A code that is not in the table does nothing.
    bool known = code == 0;
    for (const auto& entry : kTexts) {
        if (entry.code == code) {
            text = entry.text;
            subText = entry.subText;
            known = true;
        }
    }
    if (!known) {
        return;
    }
    CoreSysControl(GetLibrarySystemId(), 2099, VALUE_ENABLE);
    CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
    if (code != 0) {
        CoreErrReport(0, code, text, subText, 0, 0);
        if (holder != nullptr) {
            *holder = code;
        }
    }
}
