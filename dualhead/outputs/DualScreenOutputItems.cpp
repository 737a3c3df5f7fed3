// The controls and inquiries of a board's outputs, answered from the table's records.
#include <cstring>

#include "dualhead/DualScreen.h"
#include "dualhead/head/VgaHeadContext.h"
#include "dualhead/outputs/BoardOutputFunctions.h"
#include "dualhead/tv/AuxiliaryDisplay.h"

using namespace board_output;

namespace {

constexpr long kErrConfiguration = 218;
constexpr long kErrPosition = 219;
constexpr long kLineLength = 0x20000000;

// Writes exactly 32 bits whatever the width of long, so the caller's variable needs four bytes.
// The copy asks no alignment of `result`, and a null `result` drops the answer.
void Put(void* result, long value) {
    if (result != nullptr) {
        const auto word = static_cast<int32_t>(value);
        std::memcpy(result, &word, sizeof(word));
    }
}

}  // namespace

// Picks the target from the flags: a TV passes the item on, a scaler takes only its two position
// items, and a VCF output is refused with 218. The head is checked first because it indexes
// `state` and `heads` below.
long DualScreen::ControlBoardOutput(long board, long head, uint32_t flags, long type, long value) {
    BoardRecord* record = Board(board);
    if (record == nullptr || (head != 0 && head != 1)) {
        return kErrConfiguration;
    }
    if (IsTv(flags)) {
        return record->tv != nullptr ? static_cast<long>(record->tv->Control(type, value))
                                     : kErrConfiguration;
    }
    // The default flag counts only when it is the whole word: 0x10000000 reaches a scaler already
    // allocated on this head, while 0x40040000 names the scaler outright.
    const bool scaler = IsScaler(flags) ||
                        (flags == kDefault && (record->state[head] & kScalerAllocated) != 0);
    if (!scaler || record->heads[head] == nullptr) {
        return kErrConfiguration;
    }
    const ModeRecord& mode = record->heads[head]->Mode();
    if (type == 1050) {
        // Positions count from 0, so at a mode width of 1024 the value 1023 is stored and 1024
        // gives 219. This method only records it; InquireBoardOutput reads it back under the same
        // type.
        if (value >= static_cast<long>(mode.Width)) {
            return kErrPosition;
        }
        record->scalerX = value;
        return 0;
    }
    if (type == 1049) {
        if (value >= static_cast<long>(mode.Height)) {
            return kErrPosition;
        }
        record->scalerY = value;
        return 0;
    }
    return kErrConfiguration;
}

// Tries TV, then VCF, then scaler. Under the default flag the first kind whose state bit is set
// answers, so a head with both a TV and a loaded VCF answers as a TV.
long DualScreen::InquireBoardOutput(long board, long head, uint32_t flags, long type,
                                    void* result) {
    BoardRecord* record = Board(board);
    if (record == nullptr || (head != 0 && head != 1)) {
        Put(result, 0);
        return kErrConfiguration;
    }
    const uint32_t state = record->state[head];
    if (IsTv(flags) || (flags == kDefault && (state & kTvAllocated) != 0)) {
        if (type >= 1025 && type <= 1100) {
            if (record->tv == nullptr) {
                return 0;
            }
            // Starts at 0 because it is handed on even when the TV returns an error code.
            long value = 0;
            const long code = static_cast<long>(record->tv->Inquire(type, &value));
            Put(result, value);
            return code;
        }
        switch (type) {
        case 1002:
        case kLineLength: Put(result, record->tvWidth); return 0;
        case 1003: Put(result, record->tvHeight); return 0;
        default: Put(result, 0); return kErrConfiguration;
        }
    }
    VgaHeadContext* context = head < record->headCount ? record->heads[head] : nullptr;
    if (IsVcf(flags) || (flags == kDefault && (state & kVcfLoaded) != 0)) {
        const ModeRecord* mode = context != nullptr ? &context->Mode() : nullptr;
        const bool loaded = mode != nullptr && (state & kVcfLoaded) != 0;
        switch (type) {
        case 1002: Put(result, mode != nullptr ? static_cast<long>(mode->Width) : 0); return 0;
        case 1003: Put(result, mode != nullptr ? static_cast<long>(mode->Height) : 0); return 0;
        case kLineLength:
            // Width and height need only a head context, but the line length also needs some state
            // bit set: a context with state 0 answers 0 here.
            Put(result, mode != nullptr && state != 0 ? static_cast<long>(mode->Pitch) : 0);
            return 0;
        case 3032: Put(result, loaded ? static_cast<long>(mode->BitsPerPixel) : 0); return 0;
        case 3006: Put(result, (record->shown[head] & 1) != 0 ? 1 : 0); return 0;
        default: Put(result, 0); return kErrConfiguration;
        }
    }
    if (IsScaler(flags) || (flags == kDefault && (state & kScalerAllocated) != 0)) {
        switch (type) {
        case 1010: Put(result, static_cast<long>(record->capabilities)); return 0;
        case 1049: Put(result, record->scalerY); return 0;
        case 1050: Put(result, record->scalerX); return 0;
        default: Put(result, 0); return kErrConfiguration;
        }
    }
    Put(result, 0);
    return kErrConfiguration;
}
