// The base display operation that sets and removes the user hook functions of a display
// (0x040B, and remote function 0x6002).
#include "command/ErrorRecord.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"
#include "vga/ddraw/DDrawDevice.h"
#include "vga/system/VgaSystemBase.h"

namespace {

constexpr long kErrDisplayConfiguration = 218;
constexpr long kErrHookType = 239;
constexpr long kErrNoDirectDraw = 904;

}  // namespace

long VgaSystemBase::HookDisplayFunction(long display, long hookType, void* function,
                                        void* userData, void* /*callerAddress*/,
                                        ErrorRecord& rec) {
    VgaDisplay* record = DisplayRecord(display);
    if (record == nullptr || record->window_ == nullptr) {
        rec.SetError(kErrDisplayConfiguration);
        return 1;
    }
    switch (hookType) {
    case 1:
    case 4:
    case 0x20000002:
    case 0x10000002:
    case 0x4000001:
    case 0x4000004:
    case 0x24000002:
    case 0x14000002:
        break;
    case 9:
    case 0x4000009: {
        DDrawDevice* device = Device();
        if (device == nullptr || !device->Ok()) {
            rec.SetError(kErrNoDirectDraw, 1);
            return 1;
        }
        break;
    }
    default:
        rec.SetError(kErrHookType, 1);
        return 1;
    }
    // The previous function is not handed back: the library keeps its own.
    record->window_->HookFunction(hookType, function, userData);
    return 1;
}
