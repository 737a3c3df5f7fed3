// The DAC's indexed registers as the operation sets read and write them: through the
// context's DAC table, a value in and a value out.
#pragma once

#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/core/ServiceTables.h"

inline uint8_t ReadDac(ChipContext* context, uint8_t index) {
    uint8_t value = 0;
    context->Services.Dac->DacReadIndexed(context, index, &value);
    return value;
}

inline void WriteDac(ChipContext* context, uint8_t index, uint8_t value) {
    context->Services.Dac->DacWriteIndexed(context, index, value);
}
