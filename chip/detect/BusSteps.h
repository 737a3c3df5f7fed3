// One I2C step on bus 1, where the boards' optional devices sit, as the detection and device
// code takes it: true when the step was done and no error is held.
#pragma once

#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/i2c/I2cBuses.h"
#include "chip/i2c/I2cStep.h"

inline bool BusWrite(ChipContext* context, uint32_t byte, uint32_t control, uint32_t speed) {
    I2cStep step{kI2cStepWrite, byte & 0xFF, control, 0, speed};
    context->Services.I2c->I2cTransfer(context, kI2cPortBus, &step);
    return step.Result == kI2cResultDone && !IsChipError(context->Status);
}

inline bool BusRead(ChipContext* context, uint8_t* byte, uint32_t control, uint32_t speed) {
    I2cStep step{kI2cStepRead, 0, control, 0, speed};
    context->Services.I2c->I2cTransfer(context, kI2cPortBus, &step);
    *byte = static_cast<uint8_t>(step.Data);
    return step.Result == kI2cResultDone && !IsChipError(context->Status);
}

// The step that closes a transaction that went wrong: a not-acknowledge clock and a stop.
inline void BusClose(ChipContext* context, uint32_t control, uint32_t speed) {
    I2cStep step{kI2cStepNack, 0, control, 0, speed};
    context->Services.I2c->I2cTransfer(context, kI2cPortBus, &step);
}
