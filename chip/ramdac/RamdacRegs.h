// The external RAMDAC's indexed registers (index at 0x3C00, data at 0x3C0A, as the chip's own
// DAC), the chip bytes that its 0x33 kind uses, and the RAMDAC's status codes.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

constexpr uint8_t kRamdacCursorControl = 0x06;
constexpr uint8_t kRamdacAltPalette = 0x07;
constexpr uint8_t kRamdacLatchControl = 0x0F;
constexpr uint8_t kRamdacAltControl = 0x10;
constexpr uint8_t kRamdacTrueColour = 0x18;
constexpr uint8_t kRamdacMultiplex = 0x19;
constexpr uint8_t kRamdacClockSelect = 0x1A;
constexpr uint8_t kRamdacGeneralControl = 0x1D;
constexpr uint8_t kRamdacMiscControl = 0x1E;
constexpr uint8_t kRamdacMclkControlLow = 0x24;
constexpr uint8_t kRamdacMclkControlHigh = 0x25;
constexpr uint8_t kRamdacPinDirection = 0x2A;  // a set bit drives its pin
constexpr uint8_t kRamdacPinData = 0x2B;
constexpr uint8_t kRamdacPllAddress = 0x2C;
constexpr uint8_t kRamdacPixelPllData = 0x2D;
constexpr uint8_t kRamdacMemoryPllData = 0x2E;
constexpr uint8_t kRamdacLoopPllData = 0x2F;
constexpr uint8_t kRamdacKeyControl = 0x37;
constexpr uint8_t kRamdacMclkLoopControl = 0x38;
constexpr uint8_t kRamdacLoopControl = 0x39;
constexpr uint8_t kRamdacIdentification = 0x3F;
constexpr uint8_t kRamdacAltTrueColour = 0x48;
constexpr uint8_t kRamdacAltMultiplex = 0x49;

// Identification.
constexpr uint8_t kRamdacKind30 = 0x30;
constexpr uint8_t kRamdacKind33 = 0x33;

// PLL address: the 2-bit indices of the pixel (bits 0-1), memory (2-3) and loop (4-5) PLLs.
constexpr uint8_t kPllAddressPixelOff = 0xEE;   // pixel and loop at their third register
constexpr uint8_t kPllAddressPixelFirst = 0xFC;
constexpr uint8_t kPllAddressStatus = 0xFF;
constexpr uint8_t kPllAddressLoopFirst = 0xCF;
constexpr uint8_t kPllAddressAltClear = 0xAA;
constexpr uint8_t kPllAddressAltFirst = 0x00;
constexpr uint8_t kRamdacPllLocked = 1u << 6;
constexpr uint8_t kRamdacAltPllLocked = 1u << 4;
constexpr uint8_t kRamdacAltPllEnable = 1u << 7;

// Loop control: bits 3-4 belong to the memory clock.
constexpr uint8_t kLoopControlKeep = 0x18;
constexpr uint8_t kLoopControlPixel = 0x27;
constexpr uint8_t kLoopControlLoop = 0x20;

// Cursor control.
constexpr uint8_t kCursorControlBit4 = 1u << 4;
constexpr uint8_t kCursorControlInterlaced = 1u << 5;

// The DDC lines on the pins.
constexpr uint8_t kRamdacDdcClockPin = 1u << 4;
constexpr uint8_t kRamdacDdcDataPin = 1u << 2;

// Miscellaneous output.
constexpr uint8_t kMiscClockSelect2 = 1u << 2;
constexpr uint8_t kMiscClockSelect3 = 1u << 3;

// Chip bytes of the 0x33 kind.
constexpr uint32_t kRegAltIndex = 0x3E02;
constexpr uint32_t kRegAltData = 0x3E08;
constexpr uint8_t kAltPathIndex = 0x0E;
constexpr uint8_t kAltEnableIndex = 0x0F;
constexpr uint32_t kRegAltDdcClock = 0x3F80;
constexpr uint32_t kRegAltDdcData = 0x3FC0;

constexpr ChipStatus kRamdacDepthUnsupported = 0xB16071D0;
constexpr ChipStatus kRamdacPllNoLock = 0xB16081A1;
constexpr ChipStatus kRamdacAltPllFailed = 0xB1608000;
constexpr ChipStatus kRamdacClockAboveLimit = 0xB160A1E0;
// A clock too low for the pixel PLL's post-divider to reach its VCO range.
constexpr ChipStatus kRamdacClockTooLow = 0xB160A031;
constexpr ChipStatus kRamdacSetClockUnknownBus = 0xB160B120;
constexpr ChipStatus kRamdacGetClockUnknownBus = 0xB160C120;
constexpr ChipStatus kRamdacSetDataUnknownBus = 0xB160E120;
constexpr ChipStatus kRamdacGetDataUnknownBus = 0xB160F120;
constexpr ChipStatus kRamdacSpeedUnknownBus = 0xB1611120;
