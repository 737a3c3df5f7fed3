// From a display id or a library display to the extended display's record and state.
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"
#include "live/displays/DisplayFlags.h"
#include "live/displays/ExtendedDisplayRecord.h"
#include "live/state/DisplayState.h"

// Null for id 0, for an entry without a display and for a base display, so callers use it as the
// test for an extended one. The pointer is good only as long as the display is not freed.
ExtendedDisplayRecord* VgaSystem::ExtendedRecord(long display) const {
    return display != 0 ? dynamic_cast<ExtendedDisplayRecord*>(GetDisplay(display)) : nullptr;
}

// Mode 1 takes a display id. Mode 2 takes a library display and searches the table from 1 up to
// and including its size; the first match wins. Other modes give null, and no error is recorded.
DisplayState* VgaSystem::GetDisplayState(ErrorRecord*, long id, int mode) {
    if (id == 0) {
        return nullptr;
    }
    if (mode == 1) {
        ExtendedDisplayRecord* record = ExtendedRecord(id);
        return record != nullptr ? record->state_ : nullptr;
    }
    if (mode == 2) {
        for (long display = 1; display <= DisplayTableSize(); ++display) {
            ExtendedDisplayRecord* record = ExtendedRecord(display);
            if (record != nullptr && record->state_ != nullptr &&
                record->state_->libraryDisplay_ == id) {
                return record->state_;
            }
        }
    }
    return nullptr;
}

void VgaSystem::SetDisplayState(ErrorRecord*, long display, DisplayState* state, int mode) {
    if (display == 0 || mode != 1) {
        return;
    }
    if (ExtendedDisplayRecord* record = ExtendedRecord(display)) {
        // The former state is overwritten, not deleted; whoever replaces it still has to free it.
        record->state_ = state;
    }
}

long VgaSystem::IsDisplayWindowThread(long display, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    // The leading colons pick the free function; without them the member of the same name would
    // hide it.
    return ::IsDisplayWindowThread(state) ? 1 : 0;
}

long VgaSystem::IsWindowedDisplay(long display, ErrorRecord& rec) {
    if (display == 0) {
        return 0;
    }
    return (InquireDisplayValue(display, 1012, rec) & display_flags::kExtended) != 0 ? 1 : 0;
}

bool VgaSystem::IsSecondKindDisplay(long display, ErrorRecord& rec) {
    if (display == 0) {
        return false;
    }
    const long flags = InquireDisplayValue(display, 1012, rec);
    return (flags & display_flags::kExtended) != 0 && (flags & display_flags::kPlain) != 0;
}

// Compares five attributes, not identity: another buffer of equal size, depth, bands and type also
// passes.
bool VgaSystem::IsSameBufferShown(long buffer, const DisplayState* state, ErrorRecord& rec) {
    if (state == nullptr) {
        return false;
    }
    // Must stay in the same order as the recorded values below, since they are compared by index.
    const long items[5] = {1002, 1003, 1007, 1005, 1008};
    const long recorded[5] = {state->bufferSizeX_, state->bufferSizeY_, state->bufferBits_,
                              state->bufferBands_, state->bufferType_};
    for (int i = 0; i < 5; ++i) {
        if (InquireBufferValue(buffer, items[i], rec) != recorded[i]) {
            return false;
        }
    }
    return true;
}
