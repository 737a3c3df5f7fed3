// The DAC's indexed registers (index at 0x3C00, data at 0x3C0A) and their fields.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

constexpr uint8_t kDacCursorControl = 0x06;
constexpr uint8_t kDacMultiplexControl = 0x19;
constexpr uint8_t kDacPixelClockControl = 0x1A;
constexpr uint8_t kDacGeneralControl = 0x1D;
constexpr uint8_t kDacMiscControl = 0x1E;
constexpr uint8_t kDacPinDirection = 0x2A;  // a set bit drives its pin
constexpr uint8_t kDacPinData = 0x2B;
constexpr uint8_t kDacSystemPllStatus = 0x2F;
constexpr uint8_t kDacZoomControl = 0x38;
constexpr uint8_t kDacMonitorSense = 0x3A;
constexpr uint8_t kDacPixelPllStatus = 0x4F;
// The integrated TV encoder: register number, then data.
constexpr uint8_t kDacTvEncoderIndex = 0x87;
constexpr uint8_t kDacTvEncoderData = 0x88;

// Pixel clock control.
constexpr uint8_t kPixelClockOff = 1u << 2;
constexpr uint8_t kPixelPllPower = 1u << 3;

// General control.
constexpr uint8_t kGeneralControlBit4 = 1u << 4;
constexpr uint8_t kGeneralControlBit5 = 1u << 5;
constexpr uint32_t kDacOptionsBit4 = 1u << 0;  // DacOptions bits that feed them
constexpr uint32_t kDacOptionsBit5 = 1u << 6;

// Miscellaneous control.
constexpr uint8_t kMiscDacOutputOn = 1u << 0;
constexpr uint8_t kMiscDepthSet = 1u << 3;
constexpr uint8_t kMiscPowerBit4 = 1u << 4;

// PLL status.
constexpr uint8_t kPllLocked = 1u << 6;

// Monitor sense.
constexpr uint8_t kSenseArm = 0x80;
constexpr uint8_t kSenseComparators = 0x07;  // all three set: nothing loads the outputs

// Multiplexer control by depth.
constexpr uint8_t kMux8 = 0;
constexpr uint8_t kMux15 = 1;
constexpr uint8_t kMux16 = 2;
constexpr uint8_t kMux24 = 3;
constexpr uint8_t kMux32 = 7;

constexpr ChipStatus kDacDepthUnsupported = 0xB08071D0;
constexpr ChipStatus kDacZoomUnsupported = 0xB08130F0;
