// Remote function 0x6005: a rectangle of the desktop copied into the buffer a display shows.
#include "command/ErrorRecord.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"
#include "vga/system/VgaSystemBase.h"

namespace {

constexpr long kErrDisplayConfiguration = 218;
constexpr long kErrCaptureArea = 901;

}  // namespace

long VgaSystemBase::RemoteCopyScreen(long display, long x, long y, long width, long height,
                                     long destX, long destY, ErrorRecord& rec) {
    VgaDisplay* record = DisplayRecord(display);
    if (record == nullptr || record->window_ == nullptr) {
        rec.SetError(kErrDisplayConfiguration);
        return 1;
    }
    if (record->window_->CopyScreenToBuffer(x, y, width, height, destX, destY) != 1) {
        rec.SetError(kErrCaptureArea, 1);
    }
    return 1;
}
