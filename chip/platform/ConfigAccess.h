// The board's PCI configuration space as the operation sets read and write it: through the
// context's platform table, a value in and a value out.
#pragma once

#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/core/ServiceTables.h"

inline uint32_t ReadConfig(ChipContext* context, uint32_t offset) {
    uint32_t value = 0;
    context->Services.Platform->PciConfigReadDword(context, offset, &value);
    return value;
}

inline void WriteConfig(ChipContext* context, uint32_t offset, uint32_t value) {
    context->Services.Platform->PciConfigWriteDword(context, offset, value);
}

inline uint8_t ReadConfigByte(ChipContext* context, uint32_t offset) {
    uint8_t value = 0;
    context->Services.Platform->PciConfigReadByte(context, offset, &value);
    return value;
}

inline void WriteConfigByte(ChipContext* context, uint32_t offset, uint8_t value) {
    context->Services.Platform->PciConfigWriteByte(context, offset, value);
}
