// The keying of a base display (reached only while its system is in extended mode).
#include "command/ErrorRecord.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"
#include "vga/ddraw/OverlayKey.h"
#include "vga/system/VgaSystemBase.h"

namespace {

constexpr long kErrDisplayConfiguration = 218;
constexpr long kErrNotAvailable = 903;
constexpr long kErrKeyParameter = 912;

}  // namespace

long VgaSystemBase::SetDisplayKey(long display, long keyMode, long keyCondition, long keyMask,
                                  long keyColor, ErrorRecord& rec) {
    VgaDisplay* record = DisplayRecord(display);
    if (record == nullptr || record->window_ == nullptr) {
        rec.SetError(kErrDisplayConfiguration);
        return 1;
    }
    OverlayKey* key = record->keyRecord_;
    if (key == nullptr) {
        rec.SetError(kErrNotAvailable, 3);
        return 1;
    }
    record->keySet_ = 1;
    if (key->SetKey(keyMode, keyCondition, keyMask, static_cast<uint32_t>(keyColor), Device()) !=
        1) {
        rec.SetError(kErrKeyParameter, 1);
    }
    record->keyMode_ = keyMode;
    record->keyCondition_ = keyCondition;
    record->keyMask_ = keyMask;
    record->keyColor_ = keyColor;
    KeyBoardOutputOf(record, keyMode, keyColor);
    ClearConversionToKey(record);
    record->window_->Control(3097, static_cast<long>(reinterpret_cast<uintptr_t>(key)), 1,
                             nullptr);
    return 1;
}
