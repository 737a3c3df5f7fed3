/*
 * Folds a new status code into the context's: class 0 is replaced, a warning yields only to an
 * error, and an error stays.
 */
#include "chip/core/ChipStatus.h"

#include "chip/core/ChipContext.h"

ChipStatus CombineStatus(ChipStatus old, ChipStatus incoming) {
    if ((old & kChipClassMask) == 0) {
        return incoming;
    }
    if (IsChipError(old)) {
        return old;
    }
    // A warning held gives way only to an error.
    return IsChipError(incoming) ? incoming : old;
}

ChipStatus SetStatus(ChipContext* context, ChipStatus code) {
    context->Status = CombineStatus(context->Status, code);
    return context->Status;
}
