// The display controls of an extended display: the engine's own settings kept in its state,
// live enable, the link mode, the window thread's priority; every other item goes to the
// library display.
#include <cstdint>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"
#include "live/controls/ThreadPriority.h"
#include "live/displays/DisplayFlags.h"
#include "live/grab/GrabBuffers.h"
#include "live/state/DisplayState.h"
#include "live/system/CoreValues.h"
#include "vga/adapters/AdapterList.h"

namespace {

constexpr long kErrValue = 224;
constexpr long kSubValue = 2;
constexpr long kViewShift = 1;
constexpr long kViewScale = 2;
constexpr long kViewPlain = 3;
// The link with another display: its zoom is forced and these two of its items are off.
constexpr long kItemLink = -2;
constexpr long kLinkedItemA = 3054;
constexpr long kLinkedItemB = 3051;
constexpr long kLinkZoom = 4;


bool EightBitFirstAdapter() {
    AdapterList* list = GetAdapterList();
    const AdapterRecord* first = list != nullptr ? list->GetRecord(0) : nullptr;
    return first != nullptr && first->BitsPerPixel == 8;
}

bool EightBitDesktopPresent() {
    AdapterList* list = GetAdapterList();
    return list != nullptr && list->DepthPresent(8);
}

}  // namespace

long VgaSystem::ControlWindowedDisplay(long display, long item, long value, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return 1;
    }
    const long library = state->libraryDisplay_;
    switch (item) {
    case 3027: {
        if (value != VALUE_ENABLE && value != VALUE_DISABLE) {
            rec.SetError(kErrValue, kSubValue);
            return 1;
        }
        const long mode = value == VALUE_ENABLE ? kViewShift : kViewPlain;
        if (mode != state->viewMode_) {
            state->viewMode_ = mode;
            ReselectBuffer(display, rec);
        }
        return 1;
    }
    case 3182: {
        if (value != VALUE_DEFAULT && value != kViewShift && value != kViewScale &&
            value != kViewPlain) {
            rec.SetError(kErrValue, kSubValue);
            return 1;
        }
        if (value == state->viewMode_) {
            return 1;
        }
        state->viewChange_ = 1;
        if (value == kViewScale) {
            imageModules_.Bind();
            if (imageModules_.arith == nullptr) {
                // Automatic scaling needs VEROD.DLL: the value cannot be served without it.
                state->viewChange_ = 0;
                rec.SetError(kErrValue, kSubValue);
                return 1;
            }
        }
        state->viewMode_ = value;
        if (state->selectedBuffer_ != 0 || CoreDisplayValue(library, 3006) != 0) {
            ReselectBuffer(display, rec);
        } else {
            state->activeViewMode_ = value;
        }
        state->viewChange_ = 0;
        return 1;
    }
    case 3028:
    case 3183:
        state->viewParameter_ = value;
        if (state->libraryBuffer_ == 0) {
            CopyViewSettings(state, rec);
        } else {
            LoadImageModules(state, rec);
        }
        RedrawWindowedDisplay(display, rec);
        return 1;
    case 3016:
        return SetLiveGrabEnabled(display, value, rec);
    case 3013:
        return SetWindowSizeTracking(display, value, rec);
    case 1019:
        return SetWindowThreadPriority(display, value, rec);
    case 1018:
        CoreDispControl(library, item, value);
        return 1;
    case 3018:
        state->control3018_ = value;
        RedrawWindowedDisplay(display, rec);
        return 1;
    case 3022:
        if (state->passLiveControls_ == 0 || state->surface_ != 0) {
            CoreDispSelectLut(library, value);
        } else if (!(state->noTearing_.ChildDisplay() != 0 && !EightBitDesktopPresent())) {
            CoreDispControl(library, item, value);
        }
        return 1;
    case 3023:
        if (state->passLiveControls_ != 0) {
            CoreDispControl(library, item, value);
        }
        state->control3023_ = value == VALUE_ENABLE || value == VALUE_DEFAULT ? 1 : 0;
        if (state->passLiveControls_ == 0 && state->liveEnabled_ != 0) {
            CoreDispControl(library, 3065,
                            state->control3023_ != 0 ? VALUE_DISABLE : VALUE_ENABLE);
        }
        return 1;
    case kItemLink:
        if (value == VALUE_ENABLE) {
            const bool wasOff = state->linkState_ == 0;
            state->linkState_ = 1;
            CoreDispControl(library, kItemLink, value);
            // A second enable would save the values set below and put them back at the end.
            if (wasOff) {
                state->saved3054_ = CoreDisplayValue(library, kLinkedItemA);
            }
            CoreDispControl(library, kLinkedItemA, VALUE_DISABLE);
            if (wasOff) {
                state->saved3051_ = CoreDisplayValue(library, kLinkedItemB);
            }
            CoreDispZoom(library, kLinkZoom, kLinkZoom);
            CoreDispControl(library, kLinkedItemB, VALUE_DISABLE);
        } else if (value == VALUE_DISABLE) {
            state->linkState_ = 0;
            CoreDispControl(library, kItemLink, value);
            if (state->saved3054_ != 0) {
                CoreDispControl(library, kLinkedItemA, state->saved3054_);
            }
            if (state->saved3051_ != 0) {
                CoreDispControl(library, kLinkedItemB, state->saved3051_);
            }
        }
        return 1;
    case 3084:
        state->control3084_ = value;
        return 1;
    case 3109:
        state->control3109_ = value;
        return 1;
    case 3162:
        if (value == VALUE_ENABLE) {
            state->control3162_ = 1;
        } else if (value == VALUE_DISABLE) {
            state->control3162_ = 0;
        } else if (value == VALUE_DEFAULT) {
            state->control3162_ = VALUE_DEFAULT;
        } else {
            rec.SetError(kErrValue, kSubValue);
        }
        return 1;
    case 3188:
        if (value == VALUE_DISABLE) {
            state->childControl_ = 0;
        } else if (value == VALUE_ENABLE && state->noTearing_.ChildDisplay() != 0) {
            state->childControl_ = 1;
        }
        return 1;
    default:
        // The first error of the call stays the one the caller sees.
        if (CoreErrGetCode(13, 0) == 0) {
            CoreDispControl(library, item, value);
        }
        return 1;
    }
}

long VgaSystem::SetLiveGrabEnabled(long display, long value, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return 1;
    }
    const long library = state->libraryDisplay_;
    if (value == VALUE_ENABLE) {
        AdapterList* list = GetAdapterList();
        const bool single = list == nullptr || !list->SeveralAdapters();
        const long sharedBands = surfaces_.GetSharedDisplayBands();
        const bool kept = state->surface_ != 0 && state->keying_ == 0 &&
                          alternativeDrawing_ != 0 && single &&
                          ((sharedBands != 1 && sharedBands != 3) ||
                           (sharedBands == 1 && state->bufferShown_ != 0 &&
                            state->bufferBands_ != 3));
        state->passLiveControls_ = kept ? 0 : 1;
    } else if (value != VALUE_DISABLE) {
        state->passLiveControls_ = 1;
    }
    if (state->passLiveControls_ != 0) {
        if (EightBitFirstAdapter() && state->noTearing_.windowedRequest_ != 0) {
            rec.SetError(252, 2);
            return 1;
        }
        CoreDispControl(library, 3016, value);
        state->liveEnabled_ = CoreDisplayValue(library, 3016) == VALUE_ENABLE ? 1 : 0;
        state->noTearing_.liveEnabled_ = state->liveEnabled_;
        if (state->noTearing_.ChildDisplay() != 0) {
            if (state->noTearing_.windowedRequest_ != 0 && state->liveEnabled_ != 0) {
                state->childControl_ = 1;
            }
            state->noTearing_.Start(*state);
        }
    } else {
        state->liveEnabled_ = value == VALUE_ENABLE ? 1 : 0;
    }
    if (state->surface_ != 0) {
        if (state->liveEnabled_ != 0 &&
            (state->passLiveControls_ != 0 || state->control3023_ != 0)) {
            CoreDispControl(library, 3065, VALUE_DISABLE);
        } else if (state->liveEnabled_ == 0 && state->keyingByFill_ != 0 &&
                   state->directDrawing_ != 0) {
            CoreDispControl(library, 3065, VALUE_ENABLE);
        }
        SetupKeyColor(display, 1, rec);
        UpdateAfterWindowEvent(display, nullptr, 0, rec);
    }
    return 1;
}

long VgaSystem::SetWindowThreadPriority(long display, long level, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return 1;
    }
    // The library display answers its window thread's handle.
    const long thread = CoreDisplayValue(state->libraryDisplay_, 3152);
    if (thread != 0) {
        SetThreadPriorityLevel(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(thread)), level,
                               &rec);
    }
    return 1;
}
