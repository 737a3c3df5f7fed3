// The bit-banged I2C engine (service table kind 5): one protocol step at a time over the
// context's line slots, so one engine serves the DAC's pins, the port devices and the
// external RAMDAC's pins. Protocol outcomes go to the step's result, not to the status.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct I2cStep;

// Slot 0: refuses on an error held; runs I2cRunStep and combines its status with the one held
// before, so an earlier warning survives.
ChipStatus I2cTransfer(ChipContext* context, uint32_t bus, I2cStep* step);
// The step engine itself: starts from a cleared status. A step whose speed comes out 0 (asked
// for, or the bus has none) ends with result kI2cResultBusy before any line moves.
ChipStatus I2cRunStep(ChipContext* context, uint32_t bus, I2cStep* step);

// Slots 1 to 11.
ChipStatus I2cReadStep(ChipContext* context, uint32_t bus, I2cStep* step);
ChipStatus I2cWriteStep(ChipContext* context, uint32_t bus, I2cStep* step);
ChipStatus I2cNackStep(ChipContext* context, uint32_t bus, I2cStep* step);
ChipStatus I2cStopStep(ChipContext* context, uint32_t bus, I2cStep* step);
ChipStatus I2cStop(ChipContext* context, uint32_t bus, I2cStep* step);
ChipStatus I2cStart(ChipContext* context, uint32_t bus, I2cStep* step);
ChipStatus I2cSendAck(ChipContext* context, uint32_t bus, I2cStep* step);
ChipStatus I2cSendNack(ChipContext* context, uint32_t bus, I2cStep* step);
ChipStatus I2cReadBits(ChipContext* context, uint32_t bus, I2cStep* step);
ChipStatus I2cWriteBits(ChipContext* context, uint32_t bus, I2cStep* step);
ChipStatus I2cReadAck(ChipContext* context, uint32_t bus, I2cStep* step);
