// The line functions of the DAC service table (slots 11 to 17): levels are 0 (drive low) and
// 1 (release). The variants put them into their operation slots, through which the I2C engine
// reaches them.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

ChipStatus SetI2cClockLine(ChipContext* context, uint32_t bus, uint32_t level);
ChipStatus GetI2cClockLine(ChipContext* context, uint32_t bus, uint32_t* level);
ChipStatus GetI2cClockLineAlt(ChipContext* context, uint32_t bus, uint32_t* level);
ChipStatus SetI2cDataLine(ChipContext* context, uint32_t bus, uint32_t level);
ChipStatus GetI2cDataLine(ChipContext* context, uint32_t bus, uint32_t* level);
ChipStatus GetI2cDataLineAlt(ChipContext* context, uint32_t bus, uint32_t* level);
ChipStatus GetI2cBusSpeed(ChipContext* context, uint32_t bus, uint32_t* speed);
