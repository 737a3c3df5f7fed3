// Remote function 0x6001 on a plain display: a buffer handed out without a window. One that
// the library display can show by itself is handed out by it; any other is shown through an
// 8-bit grab buffer that the core selects on the library display, and every update converts
// into it.
#include <cstdint>

#include "command/CommandContext.h"
#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "command/ErrorRecord.h"
#include "command/RemoteRequest.h"
#include "live/VgaSystem.h"
#include "live/displays/DisplayFlags.h"
#include "live/state/DisplayState.h"

namespace {

// A VGA DIB: without a placement bit the system would hand the buffer to the host system,
// which no display of the VGA can show.
constexpr long kGrabAttribute = 0x34 | 0x400000;

void Answer(CommandContext& context, long value) {
    if (auto* word = static_cast<int32_t*>(context.GetAddressParam(1))) {
        *word = static_cast<int32_t>(value);
    }
}

}  // namespace

long VgaSystem::SelectOnPassThroughDisplay(long display, long buffer, CommandContext& context,
                                           ErrorRecord& rec) {
    long pending = CoreErrGetCode(13, 0);
    ScopedLock lock(surfaces_.Lock());
    DisplayState* state = GetDisplayState(&rec, display, 1);
    auto* request = static_cast<RemoteDisplayRequest*>(context.GetAddressParam(0));
    if (state == nullptr) {
        return -1;
    }
    if (request == nullptr) {
        // The base refuses a request without its block.
        return VgaSystemBase::ExecuteRemoteFunction(context, rec);
    }
    const long library = state->libraryDisplay_;
    // Handed out by the library display itself: the request names it instead.
    const auto forward = [&]() {
        request->libraryDisplay = static_cast<int32_t>(library);
        request->localDisplay = static_cast<int32_t>(CoreObjLocalId(library));
        return VgaSystemBase::ExecuteRemoteFunction(context, rec);
    };
    if (buffer != 0 && GetBuffer(buffer) == nullptr) {
        rec.SetError(display_errors::kBufferNotShowable);
        Answer(context, 0);
        return 1;
    }
    if (buffer != 0 && HostRecord(buffer) == nullptr && state->viewMode_ == VALUE_DEFAULT) {
        return forward();
    }
    if (buffer == 0) {
        if (state->passThroughBuffer_ == 0) {
            return forward();
        }
        Answer(context, CoreDispDeselectExternal(library, state->grabBuffer_));
        state->selectCache_[1] = 1;
        if (state->grabBuffer_ != 0) {
            CoreBufFree(state->grabBuffer_);
            state->grabBuffer_ = 0;
        }
        state->passThroughBuffer_ = 0;
        state->passThroughLibraryBuffer_ = 0;
        return 1;
    }
    // What was shown before goes first, so that its grab buffer is not lost under the new one.
    if (state->passThroughBuffer_ != 0) {
        CoreDispDeselectExternal(library, state->grabBuffer_);
        if (state->grabBuffer_ != 0) {
            CoreBufFree(state->grabBuffer_);
            state->grabBuffer_ = 0;
        }
        state->passThroughBuffer_ = 0;
        state->passThroughLibraryBuffer_ = 0;
    } else if (state->selectedBuffer_ != 0) {
        SelectOnSecondKindDisplay(display, 0, 0, rec);
    }
    state->passThroughBuffer_ = buffer;
    state->passThroughLibraryBuffer_ =
        CoreObjLibraryId(CORE_SYSTEM_TYPE_VGA, SystemId(), CORE_KIND_BUFFER, buffer);
    state->bufferSizeX_ = InquireBufferValue(buffer, 1002, rec);
    state->bufferSizeY_ = InquireBufferValue(buffer, 1003, rec);
    state->bufferBits_ = InquireBufferValue(buffer, 1007, rec);
    state->bufferBands_ = InquireBufferValue(buffer, 1005, rec);
    long grab = 0;
    CoreBufAllocBands(GetLibrarySystemId(), state->bufferBands_, state->bufferSizeX_,
                      state->bufferSizeY_, 8, kGrabAttribute, &grab);
    state->grabBuffer_ = grab;
    if (grab == 0) {
        ReportDisplayError(&pending, 5102);
        state->passThroughBuffer_ = 0;
        state->passThroughLibraryBuffer_ = 0;
        Answer(context, 0);
        return 1;
    }
    Answer(context, CoreDispSelectExternal(library, grab));
    if (CoreErrGetCode(13, 0) == 0) {
        state->selectCache_[0] = 1;
    }
    return 1;
}
