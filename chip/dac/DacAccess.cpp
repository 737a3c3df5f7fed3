// Indexed access to the DAC's registers, its output switch and screen blanking.
#include "chip/core/ChipContext.h"
#include "chip/dac/DacRegs.h"
#include "chip/dac/DacServices.h"
#include "chip/platform/RegAccess.h"

// The value is left untouched when an error is held, so callers set it beforehand.
ChipStatus DacReadIndexed(ChipContext* context, uint8_t index, uint8_t* value) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // The index must be written first, since it selects the register behind the data port. Another
    // index write between the two steps would redirect the access.
    WriteReg8(context, kRegDacIndex, index);
    *value = ReadReg8(context, kRegDacData);
    return context->Status;
}

ChipStatus DacWriteIndexed(ChipContext* context, uint8_t index, uint8_t value) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    WriteReg8(context, kRegDacIndex, index);
    WriteReg8(context, kRegDacData, value);
    return context->Status;
}

// With an error held, the read leaves 0 in value, but the write is skipped as well, so that 0
// never reaches the register.
ChipStatus DacUpdateIndexed(ChipContext* context, uint8_t index, uint8_t keep, uint8_t set) {
    uint8_t value = 0;
    DacReadIndexed(context, index, &value);
    return DacWriteIndexed(context, index, static_cast<uint8_t>((value & keep) | set));
}

// Clears one bit and keeps the others, such as the depth and power bits that share the register.
ChipStatus DacOutputOff(ChipContext* context) {
    return DacUpdateIndexed(context, kDacMiscControl, static_cast<uint8_t>(~kMiscDacOutputOn), 0);
}

ChipStatus DacOutputOn(ChipContext* context) {
    return DacUpdateIndexed(context, kDacMiscControl, 0xFF, kMiscDacOutputOn);
}

// Looks at the sequencer's bit alone, so a DAC switched off by DacOutputOff still reads as on.
ChipStatus IsScreenOn(ChipContext* context, uint8_t* on) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    *on = (ReadSequencer(context, kSeqClockingMode) & kSeqScreenOff) == 0;
    return context->Status;
}

ChipStatus ScreenOff(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // The other clocking mode bits are kept, so ScreenOn can undo this by clearing the one bit.
    UpdateSequencer(context, kSeqClockingMode, 0xFF, kSeqScreenOff);
    return context->Status;
}

ChipStatus ScreenOn(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    UpdateSequencer(context, kSeqClockingMode, static_cast<uint8_t>(~kSeqScreenOff), 0);
    return context->Status;
}
