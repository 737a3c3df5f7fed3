// The display inquiries of an extended display: what the engine keeps in the display's state,
// and the rest asked of the library display (or of the child display for the board output's
// own items).
#include <cstdint>
#include <cstring>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"
#include "live/displays/DisplayFlags.h"
#include "live/displays/ExtendedDisplayRecord.h"
#include "live/state/DisplayState.h"
#include "vga/adapters/AdapterList.h"

namespace {

constexpr long kWindowedKind = 0x1000000;
constexpr long kChildKind = 0x2000000;
constexpr long kDirectPath = 0x80000;
constexpr long kDisplayBufferPath = 0x100000;

void Put(void* result, long value) {
    if (result != nullptr) {
        const int32_t word = static_cast<int32_t>(value);
        std::memcpy(result, &word, sizeof(word));
    }
}

long AsSwitch(long on) { return on != 0 ? VALUE_ENABLE : VALUE_DISABLE; }

bool ChildItem(long item) {
    return (item >= 1026 && item <= 1099) || item == 1002 || item == 1003 || item == 0x20000000;
}

}  // namespace

long VgaSystem::InquireWindowedDisplay(long display, long item, void* result, ErrorRecord&) {
    ExtendedDisplayRecord* record = ExtendedRecord(display);
    DisplayState* state = record != nullptr ? record->state_ : nullptr;
    if (state == nullptr) {
        return 1;
    }
    const long library = state->libraryDisplay_;
    const long child = state->noTearing_.ChildDisplay();
    const bool passed = state->passLiveControls_ != 0;
    switch (item) {
    case 3018: Put(result, state->control3018_); return 1;
    case 3109: Put(result, state->control3109_); return 1;
    case 1020: Put(result, 1); return 1;
    case 1012: Put(result, record->initFlags_); return 1;
    case 1016: Put(result, sharedDisplay_); return 1;
    // No pseudo-live thread runs in this driver.
    case 1019: Put(result, 0); return 1;
    case 1021: Put(result, state->directDrawing_ != 0 ? kDirectPath : kDisplayBufferPath); return 1;
    case 3006:
        Put(result, state->selectedBuffer_ != 0 ? state->selectedBuffer_
                                                : state->passThroughBuffer_);
        return 1;
    case 3011: Put(result, 0); return 1;
    case 3013: Put(result, AsSwitch(state->windowSizeTracking_)); return 1;
    case 3014:
        Put(result, state->keying_ != 0 ? surfaces_.GetSlotMappedBuffer(library)
                                        : state->windowRegionBuffer_);
        return 1;
    case 3015:
        if (!passed) {
            Put(result, state->grabBuffer_);
            return 1;
        }
        break;
    case 3016:
        if (!passed) {
            Put(result, AsSwitch(state->liveEnabled_));
            return 1;
        }
        break;
    case 3017: Put(result, library); return 1;
    case 3022:
        CoreDispInquire(library, passed ? 3022 : 1015, result);
        return 1;
    case 3023:
        if (!passed) {
            Put(result, AsSwitch(state->control3023_));
            return 1;
        }
        break;
    case 3027: Put(result, AsSwitch(state->viewMode_ == 1)); return 1;
    case 3028: Put(result, state->viewParameter_); return 1;
    case 3029:
        Put(result, child == 0 || state->noTearing_.windowedRequest_ != 0 ? kWindowedKind
                                                                          : kChildKind);
        return 1;
    case 3033: {
        AdapterList* list = GetAdapterList();
        if (state->plain_ != 0 || (list != nullptr && list->DepthPresent(8))) {
            break;
        }
        Put(result, state->bufferShown_ == 0 || state->grabBands_ == 1 ? 1 : 0);
        return 1;
    }
    case 3162:
        Put(result, state->control3162_ == VALUE_DEFAULT ? VALUE_DEFAULT
                                                         : AsSwitch(state->control3162_));
        return 1;
    case 3182: Put(result, state->activeViewMode_); return 1;
    case 3183: Put(result, state->activeViewParameter_); return 1;
    case 3188: Put(result, AsSwitch(state->childControl_)); return 1;
    case 3206: Put(result, child); return 1;
    default:
        if (child != 0 && ChildItem(item)) {
            CoreDispInquire(child, item, result);
            return 1;
        }
        break;
    }
    CoreDispInquire(library, item, result);
    return 1;
}
