// Remote function 0x6001: a buffer handed out through a display for the caller to draw itself,
// without a window; the caller gets the display's information block with the pixel address.
#include <cstdint>

#include "command/ErrorRecord.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/system/VgaSystemBase.h"

namespace {

constexpr long kErrDisplayConfiguration = 218;
constexpr long kErrCannotDisplay = 263;
constexpr long kErrCannotUndisplay = 266;

void Answer(int32_t* block, int32_t value) {
    if (block != nullptr) {
        *block = value;
    }
}

}  // namespace

long VgaSystemBase::RemoteSelectWithoutWindow(long display, long buffer, int32_t* block,
                                              ErrorRecord& rec) {
    VgaDisplay* record = DisplayRecord(display);
    if (record == nullptr || record->window_ == nullptr) {
        Answer(block, 0);
        rec.SetError(kErrDisplayConfiguration);
        return 1;
    }
    VgaBufferRecord* target = nullptr;
    if (buffer != 0) {
        // A buffer of another kind (one handed to the host system) is no VGA buffer.
        target = dynamic_cast<VgaBufferRecord*>(GetBuffer(buffer));
        // One band of a colour buffer has no pixel layout a caller could draw in.
        if (target == nullptr || target->bandSelector_ != -1) {
            Answer(block, 0);
            rec.SetError(kErrCannotDisplay);
            return 1;
        }
    }
    if (record->window_->SelectWithoutWindow(target, block) != 1) {
        rec.SetError(target != nullptr ? kErrCannotDisplay : kErrCannotUndisplay);
    }
    return 1;
}
