// The eight I2C buses of the boards: three on the DAC's general-purpose pins (open drain: a
// set direction bit pulls its line low), five on the pins of 8-bit I2C port devices that sit
// on bus 1.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

constexpr uint32_t kI2cBusCount = 8;
constexpr uint32_t kI2cPortBus = 1;  // the port devices' own bus

// Port device addresses (write form) of buses 2, 3 and 4; buses 6 and 7 take theirs from the
// context.
constexpr uint8_t kPortDeviceBus2 = 0x74;
constexpr uint8_t kPortDeviceBus3 = 0x44;
constexpr uint8_t kPortDeviceBus4 = 0x40;

// Waits of the line functions.
constexpr uint32_t kPortSettleMicroseconds = 500;
constexpr uint32_t kClockReleaseStepMicroseconds = 10;
constexpr uint32_t kClockReleaseSteps = 200;

constexpr ChipStatus kI2cSetClockUnknownBus = 0xB080B120;
constexpr ChipStatus kI2cGetClockUnknownBus = 0xB080C120;
constexpr ChipStatus kI2cSetDataUnknownBus = 0xB080E120;
constexpr ChipStatus kI2cGetDataUnknownBus = 0xB080F120;
constexpr ChipStatus kI2cSpeedUnknownBus = 0xB0811120;
