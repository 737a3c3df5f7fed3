// The second output device on bus 1 (a one-byte port device, or a register chip with a 32-bit
// id) and the device of 16-bit registers that is spoken to in command bytes.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

constexpr ChipStatus kSecondDeviceReadFailed = 0xB0F06123;
constexpr ChipStatus kSecondDeviceWriteFailed = 0xB0F07123;
constexpr ChipStatus kIdDeviceResetFailed = 0xB0E03122;
constexpr ChipStatus kIdDeviceWriteFailed = 0xB0E04122;

// Register chip ids that the second output accepts.
constexpr uint32_t kSecondChipIdA = 0x40001;
constexpr uint32_t kSecondChipIdB = 0x60001;

// Second-output table slots 2 and 3: the port byte. An absent device reads 0; neither
// records a code of its own.
ChipStatus SecondDeviceReadByte(ChipContext* context, uint8_t* value);
ChipStatus SecondDeviceWriteByte(ChipContext* context, uint8_t value);
// Slot 5: one register of the register chip; a failed step leaves the byte alone.
ChipStatus SecondDeviceReadReg(ChipContext* context, uint8_t reg, uint8_t* value);
// Slot 7: registers 0-3 as the chip's id, register 0 lowest.
ChipStatus SecondDeviceReadId(ChipContext* context, uint32_t* id);
// Slot 6: one register of the register chip.
ChipStatus SecondDeviceWriteReg(ChipContext* context, uint8_t reg, uint8_t value);
// Slot 0: the device on (1) or off (0), a port device by its byte, a register chip by its
// registers 8-10 and, for the two known ids, 12.
ChipStatus SecondDeviceEnable(ChipContext* context, uint8_t on);
// Slot 1: the DAC's output to the device (DAC 0x1E bit 1 clear) or away from it (bits 1, 2).
ChipStatus SecondDeviceRouteDac(ChipContext* context, uint8_t on);

// The 16-bit-register device at its address (write form): the id from registers 0x1E and
// 0x1F, 0 when nothing answers, without a code.
ChipStatus ReadI2cDeviceId(ChipContext* context, uint8_t address, uint32_t* id);
// At IdDeviceAddress.
ChipStatus ResetI2cDevice(ChipContext* context);
ChipStatus WriteI2cDeviceReg(ChipContext* context, uint32_t reg, uint32_t value);
// Reset and the initial registers, for a board without (A) and with (B) a D8 device at 0xDA
// or 0xDC.
ChipStatus InitI2cDeviceA(ChipContext* context);
ChipStatus InitI2cDeviceB(ChipContext* context);

// Slot 4: 1 when the port byte has bit 4 clear and bit 6 set.
ChipStatus SecondDeviceIsReady(ChipContext* context, uint8_t* ready);
// Slot 8: register 9 bits 4-6 to 1 (on) or 0.
ChipStatus SecondDeviceSetReg9Mode(ChipContext* context, uint8_t on);
// Slot 9: 2 when register 9 bit 0 was clear (it is set then), | 1 when bit 1 is set.
ChipStatus SecondDeviceCheckReg9(ChipContext* context, uint32_t* result);

// The synthesizer behind a port-type second device: a 24-bit word shifted out on the port's
// bit 2 with bit 7 as the clock, least significant bit first, and latched by bit 3.
ChipStatus SecondDeviceShiftOut(ChipContext* context, uint32_t word);
// Its settings for the frequency, and the word shifted out. 0 kHz is refused.
ChipStatus SecondDevicePllSearch(ChipContext* context, uint32_t khz);
constexpr ChipStatus kSecondDeviceNoFrequency = 0xB0F0C1C0;
