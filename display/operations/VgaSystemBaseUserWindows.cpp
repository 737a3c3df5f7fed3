// Selecting a buffer into a window of the user's application: function 0x40C with a window,
// and remote function 0x6003.
#include "command/CommandContext.h"
#include "command/ErrorRecord.h"
#include "command/RemoteRequest.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/system/VgaSystemBase.h"

namespace {

constexpr long kErrDisplayConfiguration = 218;
constexpr long kErrCannotDisplay = 263;
constexpr long kErrCannotUndisplay = 266;

}  // namespace

bool VgaSystemBase::RemoteSelectInWindow(VgaDisplay* record, VgaBufferRecord* buffer, HWND window,
                                         ErrorRecord& rec) {
    DisplayWindow* w = record != nullptr ? record->window_ : nullptr;
    if (w == nullptr) {
        rec.SetError(kErrDisplayConfiguration);
        return false;
    }
    // One band of a colour buffer cannot be shown by itself.
    if (buffer != nullptr && buffer->bandSelector_ != -1) {
        rec.SetError(kErrCannotDisplay);
        return false;
    }
    if (w->SelectInUserWindow(buffer, window) != 1) {
        rec.SetError(buffer != nullptr ? kErrCannotDisplay : kErrCannotUndisplay);
        return false;
    }
    return true;
}

long VgaSystemBase::RemoteSelectInWindowRequest(CommandContext& context, ErrorRecord& rec) {
    const auto* request = static_cast<const RemoteDisplayRequest*>(context.GetAddressParam(0));
    if (request == nullptr) {
        rec.SetError(kErrDisplayConfiguration);
        return 1;
    }
    VgaDisplay* record = DisplayRecord(request->localDisplay);
    VgaBufferRecord* buffer = nullptr;
    if (request->buffer != 0) {
        buffer = static_cast<VgaBufferRecord*>(GetBuffer(request->buffer));
        if (buffer == nullptr) {
            rec.SetError(kErrCannotDisplay);
            return 1;
        }
    }
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(context.GetIntParam(1)));
    RemoteSelectInWindow(record, buffer, window, rec);
    return 1;
}
