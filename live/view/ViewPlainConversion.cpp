// View modes 1 and 3: a shift right into 8 bits, or a plain conversion, with a resize when the
// sizes differ.
#include <windows.h>

#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "command/FunctionCodes.h"
#include "live/VgaSystem.h"
#include "live/state/DisplayState.h"
#include "live/system/LockTries.h"
#include "live/view/ViewBuffer.h"
#include "live/view/ViewSteps.h"

namespace {

constexpr long kPacked = 0x20000;
constexpr long kFormatBits = 0x3F00;
constexpr long kFormatBgr24 = 0x1000;
// The temporary that stands in for a packed BGR24 buffer across a resize.
constexpr long kResizeColourAttribute = 0x21114;
constexpr long kAttributeBit22 = 0x400000;
constexpr long kItemShown = 5014;
constexpr long kFirstBand = 0x1000;
constexpr long kEveryBand = -1;
// Floats beyond this are taken as out of range before the conversion to 32 bits.
constexpr double kFloatLimit = 1e20;
constexpr double kOutOfRange = 4294967295.0;
constexpr long kClipOutside = 2;

bool IsPackedBgr24(long buffer) {
    const long attribute = CoreBufferValue(buffer, 1010);
    return (attribute & kPacked) != 0 && (attribute & kFormatBits) == kFormatBgr24;
}


// Some display of the system shows `buffer` as its grab buffer and has a LUT set or is a plain
// display. The free of a display deletes its state under the display allocate and free lock,
// which a free takes before a display lock that this thread may hold: the lock is only tried,
// and when it is busy no display is taken to match.
bool ShownAsGrabBufferWithLut(VgaSystem* system, long buffer) {
    if (system == nullptr) {
        return false;
    }
    CRITICAL_SECTION& lock = system->Surfaces().Lock();
    if (!TryLockOnce(lock)) {
        return false;
    }
    bool found = false;
    for (long id = 1; id <= system->DisplayTableSize() && !found; ++id) {
        const DisplayState* state = system->GetDisplayState(nullptr, id, 1);
        found = state != nullptr && state->grabBuffer_ == buffer &&
                (state->lutSet_ != 0 || state->plain_ != 0);
    }
    LeaveCriticalSection(&lock);
    return found;
}

// Equal sizes without a shift.
void CopyPlain(VgaSystem* system, long source, long destination, long width, long height) {
    const long shown = CoreBufferValue(source, kItemShown);
    if (shown != 0 && shown != VALUE_DEFAULT && CoreBufferValue(source, 1005) == 1) {
        if (CoreBufferValue(destination, 1005) == 3 &&
            (CoreBufferValue(destination, 1010) & kAttributeBit22) == 0 &&
            ShownAsGrabBufferWithLut(system, source)) {
            CoreBufCopy(source, destination);
        } else {
            CoreBufCopyBandRect(source, destination, kFirstBand, 0, 0, kEveryBand, 0, 0, width,
                                height);
        }
        return;
    }
    CoreBufCopy(source, destination);
}

// Sizes that differ without a shift.
void ResizePlain(long source, long destination, long sourceWidth, long sourceHeight,
                 long destWidth, long destHeight, long resizeMode) {
    const long sourceBands = CoreBufferValue(source, 1005);
    const long destBands = CoreBufferValue(destination, 1005);
    if (sourceBands == 1 && destBands == 3) {
        ViewBuffer mono;
        CoreBufAllocBands(DEFAULT_HOST_SYSTEM_ID, 1, destWidth, destHeight,
                          CoreBufferValue(destination, 1007), view::kTemporaryAttribute,
                          mono.Out());
        if (mono.Made() &&
            CoreBufResize(source, mono.Id(), -1.0, -1.0, resizeMode) != -1) {
            CoreBufCopy(mono.Id(), destination);
        }
        return;
    }
    if (sourceBands == 3 && destBands == 3) {
        ViewBuffer from;
        ViewBuffer to;
        if (IsPackedBgr24(source)) {
            CoreBufAllocBands(DEFAULT_HOST_SYSTEM_ID, 3, sourceWidth, sourceHeight, 8,
                              kResizeColourAttribute, from.Out());
            if (!from.Made() || CoreBufCopy(source, from.Id()) == -1) {
                return;
            }
        }
        if (IsPackedBgr24(destination)) {
            CoreBufAllocBands(DEFAULT_HOST_SYSTEM_ID, 3, destWidth, destHeight, 8,
                              kResizeColourAttribute, to.Out());
            if (!to.Made()) {
                return;
            }
        }
        if (CoreBufResize(from.Made() ? from.Id() : source, to.Made() ? to.Id() : destination,
                          -1.0, -1.0, resizeMode) != -1 &&
            to.Made()) {
            CoreBufCopy(to.Id(), destination);
        }
        return;
    }
    CoreBufResize(source, destination, -1.0, -1.0, resizeMode);
}

}  // namespace

namespace view {

void ConvertFloatRegion(VgaSystem* system, long source, long destination, long sourceWidth,
                        long sourceHeight, long destWidth, long destHeight, long resizeMode,
                        long shiftBits, long) {
    ViewBuffer clipped;
    if (CoreBufferValue(source, 1008) == kTypeFloat) {
        CoreBufAllocBands(DEFAULT_HOST_SYSTEM_ID, CoreBufferValue(source, 1005), sourceWidth,
                          sourceHeight, 32, kTemporaryAttribute, clipped.Out());
        if (!clipped.Made() ||
            CoreBufClip(source, clipped.Id(), kClipOutside, -kFloatLimit, kFloatLimit,
                        kOutOfRange, kOutOfRange) == -1) {
            return;
        }
        source = clipped.Id();
    }
    const bool sameSize = sourceWidth == destWidth && sourceHeight == destHeight;
    if (!sameSize && shiftBits > 0) {
        ViewBuffer narrow;
        CoreBufAllocBands(DEFAULT_HOST_SYSTEM_ID, CoreBufferValue(source, 1005), sourceWidth,
                          sourceHeight, 8, kTemporaryAttribute, narrow.Out());
        if (narrow.Made() && CoreBufShift(source, narrow.Id(), -shiftBits) != -1) {
            CoreBufResize(narrow.Id(), destination, -1.0, -1.0, resizeMode);
        }
    } else if (!sameSize) {
        ResizePlain(source, destination, sourceWidth, sourceHeight, destWidth, destHeight,
                    resizeMode);
    } else if (shiftBits > 0) {
        CoreBufShift(source, destination, -shiftBits);
    } else {
        CopyPlain(system, source, destination, sourceWidth, sourceHeight);
    }
}

}  // namespace view
