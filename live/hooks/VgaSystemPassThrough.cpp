// The remote display functions of an extended display, passed to its library display, and
// the re-selection and redraw that view changes ask for.
#include <cstdint>
#include <cstring>

#include "command/CommandContext.h"
#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "command/ErrorRecord.h"
#include "command/RemoteRequest.h"
#include "live/VgaSystem.h"
#include "live/state/DisplayState.h"
#include "live/system/CoreValues.h"

namespace {

// Returned for a display without a state as well as for a function code the switch does not know.
constexpr long kNotSupported = -1;


}  // namespace

// The table lock covers only the lookup of the state. The hook and selection methods called below
// take the same lock themselves, and the direct core calls run without it.
long VgaSystem::PassThroughRemoteFunction(long display, CommandContext& context,
                                          ErrorRecord& rec) {
    long library = 0;
    {
        ScopedLock lock(surfaces_.Lock());
        DisplayState* state = GetDisplayState(&rec, display, 1);
        if (state == nullptr) {
            return kNotSupported;
        }
        // Copied out under the lock, so that nothing below has to read the state after the lock is
        // released.
        library = state->libraryDisplay_;
    }
    // Only the low 16 bits choose the function: a code of 0x00016004 runs as 0x6004.
    switch (context.GetFunctionCode() & 0xFFFF) {
    case 0x6001: {
        const auto* request = static_cast<const RemoteDisplayRequest*>(context.GetAddressParam(0));
        // A null request block goes on as buffer 0. The callee looks at the block again and hands
        // that case to the base class.
        return SelectOnPassThroughDisplay(display, request != nullptr ? request->buffer : 0,
                                          context, rec);
    }
    case 0x6002: {
        // For a multiplexed hook type this is the function word that was installed before, or 0
        // when the call removes the hook.
        const long previous =
            SetPassThroughHook(display, context.GetIntParam(1), context.GetAddressParam(2),
                               context.GetAddressParam(3), rec);
        if (void* out = context.GetAddressParam(4)) {
            const int32_t word = static_cast<int32_t>(previous);
            std::memcpy(out, &word, sizeof(word));
        }
        return 1;
    }
    case 0x6004:
        CoreDispControl(library, context.GetIntParam(1), context.GetIntParam(2));
        return 1;
    case 0x6005:
        CoreDispCopyScreen(library, context.GetIntParam(1), context.GetIntParam(2),
                           context.GetIntParam(3), context.GetIntParam(4),
                           context.GetIntParam(5), context.GetIntParam(6));
        return 1;
    case 0x6006:
        // The state is looked up again there, so this case can still return -1 although the lookup
        // above succeeded.
        return InquireInternalHook(display, context.GetIntParam(1), context.GetAddressParam(2),
                                   rec);
    case 0x6007:
        CoreDispSetRoi(library, context.GetIntParam(1), context.GetIntParam(2),
                       context.GetIntParam(3), context.GetIntParam(4));
        return 1;
    case 0x6008: {
        const auto* title = static_cast<const char*>(context.GetAddressParam(1));
        // The missing title is recorded in the error record, yet the result is 1: the return value
        // says that the function is known, not that it succeeded.
        if (title == nullptr) {
            rec.SetError(224, 2);
            return 1;
        }
        CoreDispSetTitle(library, title);
        return 1;
    }
    default:
        return kNotSupported;
    }
}

// Takes the table lock first and the state's own lock second. If the second is refused, nothing is
// changed and the result is still 1.
long VgaSystem::ReselectBuffer(long display, ErrorRecord& rec) {
    ScopedLock tables(surfaces_.Lock());
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr || !state->Lock(DisplayState::kLockOrdinary)) {
        return 1;
    }
    const long self = CoreObjLibraryId(CORE_SYSTEM_TYPE_VGA, SystemId(), CORE_KIND_DISPLAY, display);
    if (state->selectedBuffer_ != 0) {
        // Read first: the deselect clears them.
        const long buffer = state->libraryBuffer_;
        const long window = state->selectionWindow_;
        CoreDispDeselect(self, CoreDisplayValue(self, 3006));
        if (window != 0) {
            CoreDispSelectWindow(self, buffer,
                                 reinterpret_cast<void*>(static_cast<uintptr_t>(window)));
        } else {
            // No window was remembered for the selection, so the buffer is selected without naming
            // one.
            CoreDispSelect(self, buffer);
        }
    } else {
        const long shown = CoreDisplayValue(self, 3006);
        if (shown != 0) {
            // Read while the buffer is still selected, for the same reason as above.
            const long window = CoreDisplayValue(self, 3110);
            CoreDispDeselect(self, shown);
            CoreDispSelectWindow(self, shown, reinterpret_cast<void*>(static_cast<uintptr_t>(window)));
        }
    }
    state->Unlock(DisplayState::kLockOrdinary);
    return 1;
}

// Redraws the full extent of the taken-over buffer, from 0,0 to its stored size. With nothing
// taken over it does nothing and still returns 1.
long VgaSystem::RedrawWindowedDisplay(long display, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state != nullptr && state->selectedBuffer_ != 0) {
        UpdateDisplayArea(display, 0, 0, state->bufferSizeX_, state->bufferSizeY_, rec);
    }
    return 1;
}
