// The active view of the buffer an extended display shows: how a buffer deeper than 8 bits is
// made 8-bit, by a bit shift or by automatic scaling through VEROD.DLL.
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"
#include "live/state/DisplayState.h"

namespace {

constexpr long kViewShift = 1;
constexpr long kViewScale = 2;
constexpr long kTypeOneBit = 1;
constexpr long kTypeFloat = static_cast<long>(0xC0000020u);

// The shift that brings the buffer's depth to 8 bits; none for 1-bit and float buffers.
long ShiftFor(const DisplayState* state) {
    return state->bufferType_ != kTypeOneBit && state->bufferType_ != kTypeFloat
               ? state->bufferBits_ - 8
               : 0;
}

}  // namespace

void VgaSystem::LoadImageModules(DisplayState* state, ErrorRecord&) {
    if (state == nullptr) {
        return;
    }
    state->activeViewMode_ = state->viewMode_;
    state->activeViewParameter_ = state->viewParameter_;
    if (state->viewMode_ != VALUE_DEFAULT) {
        if (state->viewMode_ == kViewShift && state->viewParameter_ == VALUE_DEFAULT) {
            state->activeViewParameter_ = ShiftFor(state);
        }
        return;
    }
    if (state->bufferType_ == kTypeOneBit || (state->bufferType_ & 0xFF) == 8) {
        state->activeViewMode_ = kViewShift;
        state->activeViewParameter_ = 0;
        return;
    }
    imageModules_.Bind();
    if (imageModules_.arith != nullptr) {
        state->activeViewMode_ = kViewScale;
        state->activeViewParameter_ = VALUE_DEFAULT;
    } else {
        state->activeViewMode_ = kViewShift;
        state->activeViewParameter_ = ShiftFor(state);
    }
}
