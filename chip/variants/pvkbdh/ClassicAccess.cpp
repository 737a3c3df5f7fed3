// The option words and other configuration dwords, and the DAC's indexed registers, as the
// classic chips' operations read and write them.
#include "chip/dac/DacServices.h"
#include "chip/variants/pvkbdh/ClassicChipValues.h"

// Turns the out-parameter calls of the platform and DAC tables into functions that return the
// value, so that callers can mask or test it in one expression. Each read starts from a zeroed
// local and returns no status, so a call that stores nothing reads as 0.
uint32_t ReadConfig(ChipContext* context, uint32_t offset) {
    uint32_t value = 0;
    context->Services.Platform->PciConfigReadDword(context, offset, &value);
    return value;
}

void WriteConfig(ChipContext* context, uint32_t offset, uint32_t value) {
    context->Services.Platform->PciConfigWriteDword(context, offset, value);
}

uint8_t ReadConfigByte(ChipContext* context, uint32_t offset) {
    uint8_t value = 0;
    context->Services.Platform->PciConfigReadByte(context, offset, &value);
    return value;
}

// Writes a single byte, so the caller need not read and merge the dword around it.
void WriteConfigByte(ChipContext* context, uint32_t offset, uint8_t value) {
    context->Services.Platform->PciConfigWriteByte(context, offset, value);
}

uint8_t ReadDac(ChipContext* context, uint8_t index) {
    uint8_t value = 0;
    context->Services.Dac->DacReadIndexed(context, index, &value);
    return value;
}

void WriteDac(ChipContext* context, uint8_t index, uint8_t value) {
    context->Services.Dac->DacWriteIndexed(context, index, value);
}
