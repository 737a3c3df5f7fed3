// Region updates of extended displays and the display-buffer path: the changed rectangle of
// the shown buffer is converted into the grab buffer that the library display shows, and the
// core's buffer hook lets that display repaint it. A region is given in elements of the shown
// buffer; where a deep buffer is drawn through its byte view it is widened here, once.
#include <cstdint>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"
#include "live/state/DisplayState.h"
#include "live/system/CoreValues.h"
#include "live/view/ViewConversion.h"

namespace {

constexpr long kDeepBits = 9;
constexpr long kPlainView = 3;
constexpr long kScaledView = 2;
constexpr long kSeparateCopy = 0x4000;
constexpr long kConversionAttribute = 20;
constexpr long kHostLocation = static_cast<long>(0x88000000u);
constexpr long kItemPitch = 0x08000000;
constexpr long kItemHost = static_cast<long>(0x80000000u);
constexpr long kBandItems[3] = {static_cast<long>(0x80001000u), static_cast<long>(0x80002000u),
                                static_cast<long>(0x80004000u)};
// A window thread announces itself for at most six turns of 3 ms; a command thread looks
// again this often before it drops its update.
constexpr int kWantsLockSleeps = 6;
constexpr DWORD kWantsLockSleepMs = 150;

// The 8-bit view over the second conversion buffer's memory, made on first use.
void MakeByteView(DisplayState* state) {
    const long copy = state->conversionBuffer16_;
    const long bands = state->bufferBands_ >= 3 ? 3 : 1;
    int32_t addresses[3] = {0, 0, 0};
    if (bands == 1) {
        addresses[0] = static_cast<int32_t>(CoreBufferValue(copy, kItemHost));
    } else {
        for (long band = 0; band < bands; ++band) {
            addresses[band] = static_cast<int32_t>(CoreBufferValue(copy, kBandItems[band]));
        }
    }
    if (addresses[0] == 0) {
        return;
    }
    CoreBufCreateOnMemory(DEFAULT_HOST_SYSTEM_ID, bands,
                          (state->bufferBits_ + 7) / 8 * state->bufferSizeX_, state->bufferSizeY_,
                          8, kConversionAttribute, kHostLocation, CoreBufferValue(copy, kItemPitch),
                          addresses, &state->conversionBuffer8_);
}

}  // namespace

long VgaSystem::UpdateDisplayRegion(long display, long x, long y, long sizeX, long sizeY,
                                    ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return 1;
    }
    if (!state->IsWindowThread()) {
        // A window thread that waits for the display lock goes first: it paints meanwhile.
        for (int sleeps = 0; state->WindowWantsLock();) {
            Sleep(kWantsLockSleepMs);
            if (++sleeps == kWantsLockSleeps) {
                return 1;
            }
        }
    }
    if (!state->Lock(DisplayState::kLockDrawing)) {
        return 1;
    }
    if (state->passThroughBuffer_ != 0) {
        ConvertSelectedBuffer(display, x, y, sizeX, sizeY, rec);
    } else if (state->selectedBuffer_ != 0 &&
               CoreDisplayValue(state->libraryDisplay_, 3055) != VALUE_DISABLE) {
        // No live grab runs in this system: nothing is drawn around a live rectangle.
        if (state->directDrawing_ != 0) {
            // Only the buffer's part of the region is drawn: none of it, nothing at all (the
            // direct path's own clips work in 32 bits on the region as given).
            if (!CutRegionToSize(state->bufferSizeX_, state->bufferSizeY_, &x, &y, &sizeX,
                                 &sizeY)) {
                state->fullRedraw_ = 0;
                state->Unlock(DisplayState::kLockDrawing);
                return 1;
            }
            if (state->activeViewMode_ == kScaledView) {
                double low = state->viewRangeLow_;
                double high = state->viewRangeHigh_;
                ComputeAutoScale(this, state->libraryBuffer_, state, x, y, sizeX, sizeY, &low,
                                 &high, &x, &y, &sizeX, &sizeY);
            }
            DrawRegionDirect(display, x, y, sizeX, sizeY, nullptr, rec);
        } else {
            DrawRegionGdi(display, x, y, sizeX, sizeY, rec);
        }
    }
    state->fullRedraw_ = 0;
    state->Unlock(DisplayState::kLockDrawing);
    return 1;
}

long VgaSystem::UpdateSecondKindRegion(long display, long x, long y, long sizeX, long sizeY,
                                       ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    // A pass-through buffer is shown with no selected buffer.
    if (state == nullptr || (state->selectedBuffer_ == 0 && state->passThroughBuffer_ == 0) ||
        !state->Lock(DisplayState::kLockDrawing)) {
        return 1;
    }
    if (state->passThroughBuffer_ != 0) {
        ConvertSelectedBuffer(display, x, y, sizeX, sizeY, rec);
    } else if (CoreDisplayValue(state->libraryDisplay_, 3055) != VALUE_DISABLE) {
        DrawRegionGdi(display, x, y, sizeX, sizeY, rec);
    }
    state->Unlock(DisplayState::kLockDrawing);
    return 1;
}

void VgaSystem::ConvertSelectedBuffer(long display, long x, long y, long sizeX, long sizeY,
                                      ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr || state->passThroughBuffer_ == 0 || state->grabBuffer_ == 0) {
        return;
    }
    const long grab = state->grabBuffer_;
    if (!CutRegionToSize(CoreBufferValue(grab, 1002), CoreBufferValue(grab, 1003), &x, &y,
                         &sizeX, &sizeY)) {
        return;
    }
    // The plain conversion: the default view would convert nothing.
    ConvertRegionForDisplay(this, state->passThroughLibraryBuffer_, grab, x, y, x, y, sizeX,
                            sizeY, sizeX, sizeY, VALUE_DEFAULT, kPlainView, 0, 0.0, 0.0,
                            &state->lutBuffer_, display);
}

void VgaSystem::DrawRegionGdi(long display, long x, long y, long sizeX, long sizeY,
                              ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr || state->grabBuffer_ == 0) {
        return;
    }
    const long grab = state->grabBuffer_;
    long source = state->libraryBuffer_;
    // In elements of the shown buffer first: the byte view below widens the region, which
    // must not wrap round.
    if (!CutRegionToSize(state->bufferSizeX_, state->bufferSizeY_, &x, &y, &sizeX, &sizeY)) {
        return;
    }
    if (state->bufferBits_ >= kDeepBits && state->activeViewMode_ == kPlainView &&
        (state->conversionBuffer8_ != 0 || state->conversionBuffer16_ != 0)) {
        if ((state->bufferAttribute_ & kSeparateCopy) != 0 && state->conversionBuffer16_ != 0) {
            CoreBufCopy(state->libraryBuffer_, state->conversionBuffer16_);
            if (state->conversionBuffer8_ == 0) {
                MakeByteView(state);
            }
        }
        if (state->conversionBuffer8_ == 0) {
            return;
        }
        source = state->conversionBuffer8_;
        const long bytes = (state->bufferBits_ + 7) / 8;
        x *= bytes;
        sizeX *= bytes;
    }
    if (!CutRegionToSize(CoreBufferValue(grab, 1002), CoreBufferValue(grab, 1003), &x, &y,
                         &sizeX, &sizeY)) {
        return;
    }
    if (state->mapped_ != 0) {
        CoreBufNotifyModified(grab, x, y, sizeX, sizeY);
        return;
    }
    double low = state->viewRangeLow_;
    double high = state->viewRangeHigh_;
    if (state->activeViewMode_ == kScaledView) {
        ComputeAutoScale(this, source, state, x, y, sizeX, sizeY, &low, &high, &x, &y, &sizeX,
                         &sizeY);
        if (!CutRegionToSize(CoreBufferValue(grab, 1002), CoreBufferValue(grab, 1003), &x, &y,
                             &sizeX, &sizeY)) {
            return;
        }
    }
    // No pseudo-live grab runs in this system: the shown buffer is always the source.
    ConvertRegionForDisplay(this, source, grab, x, y, x, y, sizeX, sizeY, sizeX, sizeY,
                            state->control3018_, state->activeViewMode_,
                            state->activeViewParameter_, low, high, &state->lutBuffer_, display);
}
