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

// A PLL's three setting bytes at DAC indexes first..first + 2, high byte first.
inline uint32_t ReadPllSet(ChipContext* context, uint8_t first) {
    return uint32_t{ReadDac(context, first)} << 16 |
           uint32_t{ReadDac(context, static_cast<uint8_t>(first + 1))} << 8 |
           ReadDac(context, static_cast<uint8_t>(first + 2));
}

inline void WritePllSet(ChipContext* context, uint8_t first, uint32_t set) {
    WriteDac(context, first, static_cast<uint8_t>(set >> 16));
    WriteDac(context, static_cast<uint8_t>(first + 1), static_cast<uint8_t>(set >> 8));
    WriteDac(context, static_cast<uint8_t>(first + 2), static_cast<uint8_t>(set));
}
