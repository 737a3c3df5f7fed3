// Switching the second output device: its register writes, enabling it (port device or
// register chip), routing the DAC to it, its readiness and the register chip's register 9.
#include "chip/core/ChipContext.h"
#include "chip/dac/DacRegs.h"
#include "chip/dac/DacServices.h"
#include "chip/detect/BusSteps.h"
#include "chip/detect/DeviceServices.h"
#include "chip/i2c/I2cEngine.h"

namespace {

// Drives the second device in its two forms, told apart by context->SecondDeviceId: 0 is a port
// device controlled by one byte, anything else a chip with registers. Register writes go through
// SecondDeviceWriteReg, which does nothing while an error is held, so sequences of writes need no
// checks between them. The DAC routing and the register 9 functions change single fields and keep
// the neighbouring bits.
constexpr uint8_t kPortOn = 0xFB;
constexpr uint8_t kPortOff = 0xFF;
// Both final values keep bit 2 clear, as kPortOn does. This one also clears bit 6, and
// kPortOnPlain clears bit 4 instead.
constexpr uint8_t kPortOnLinked = 0xBB;  // when the read-back has bit 5
constexpr uint8_t kPortOnPlain = 0xEB;
constexpr uint8_t kPortReadBackBit = 1u << 5;

constexpr uint8_t kChipRegPower = 8;
constexpr uint8_t kChipPowerOn = 0xF9;
constexpr uint8_t kChipPowerOff = 0xF8;
constexpr uint8_t kChipRegInput = 9;
constexpr uint8_t kChipInputValue = 0x9F;
constexpr uint8_t kChipRegSync = 10;
constexpr uint8_t kChipSyncValue = 0x81;
constexpr uint8_t kChipRegDrive = 12;
constexpr uint8_t kChipDriveA = 0x8D;
constexpr uint8_t kChipDriveB = 0x89;

// Readiness in the port byte, and register 9's fields.
constexpr uint8_t kPortBusyBit = 1u << 4;
constexpr uint8_t kPortReadyBit = 1u << 6;
// Clears bits 4 to 6 and keeps the rest, so 0x9F becomes 0x8F before the mode is put in.
constexpr uint8_t kReg9Keep = 0x8F;
constexpr uint8_t kReg9On = 0x10;
constexpr uint8_t kReg9Started = 1u << 0;
constexpr uint8_t kReg9Locked = 1u << 1;

constexpr uint8_t kRouteBitOn = 1u << 1;
constexpr uint8_t kRouteBitsOff = (1u << 1) | (1u << 2);

}  // namespace

ChipStatus SecondDeviceWriteReg(ChipContext* context, uint8_t reg, uint8_t value) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t address = context->SecondDeviceAddress;
    // Register and value follow the address in one transaction, and the stop comes with the value.
    if (!BusWrite(context, address, kI2cStart | kI2cAck, kI2cCallerSpeed) ||
        !BusWrite(context, reg, kI2cAck, kI2cCallerSpeed) ||
        !BusWrite(context, value, kI2cNoAck | kI2cStopAfter, kI2cCallerSpeed)) {
        BusClose(context, kI2cNoAck | kI2cStopAfter, kI2cCallerSpeed);
        return SetStatus(context, kSecondDeviceWriteFailed);
    }
    return context->Status;
}

ChipStatus SecondDeviceEnable(ChipContext* context, uint8_t on) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (context->SecondDeviceId == 0) {
        if (on == 0) {
            return SecondDeviceWriteByte(context, kPortOff);
        }
        // Switching on takes three steps in this order: write 0xFB, read the port, then write the
        // final byte that the read-back selects. A read that brings nothing leaves 0, which
        // selects 0xEB.
        SecondDeviceWriteByte(context, kPortOn);
        uint8_t readBack = 0;
        SecondDeviceReadByte(context, &readBack);
        return SecondDeviceWriteByte(
            context, (readBack & kPortReadBackBit) != 0 ? kPortOnLinked : kPortOnPlain);
    }
    // Only this register depends on the on argument, and only in bit 0; the others get the same
    // values when switching off.
    SecondDeviceWriteReg(context, kChipRegPower, on != 0 ? kChipPowerOn : kChipPowerOff);
    SecondDeviceWriteReg(context, kChipRegInput, kChipInputValue);
    SecondDeviceWriteReg(context, kChipRegSync, kChipSyncValue);
    // The two ids get drive values that differ in bit 2. Any other non-zero id leaves register 12
    // alone.
    if (context->SecondDeviceId == kSecondChipIdA) {
        SecondDeviceWriteReg(context, kChipRegDrive, kChipDriveA);
    } else if (context->SecondDeviceId == kSecondChipIdB) {
        SecondDeviceWriteReg(context, kChipRegDrive, kChipDriveB);
    }
    return context->Status;
}

ChipStatus SecondDeviceRouteDac(ChipContext* context, uint8_t on) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // Not symmetrical: switching on clears bit 1 and leaves bit 2 as it was, while switching off
    // sets both.
    if (on != 0) {
        return DacUpdateIndexed(context, kDacMiscControl, static_cast<uint8_t>(~kRouteBitOn), 0);
    }
    return DacUpdateIndexed(context, kDacMiscControl, 0xFF, kRouteBitsOff);
}

ChipStatus SecondDeviceIsReady(ChipContext* context, uint8_t* ready) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    *ready = 0;
    uint8_t port = 0;
    // When nothing answers, the port byte is 0. Its bit 6 is then clear, so the device counts as
    // not ready.
    SecondDeviceReadByte(context, &port);
    if ((port & kPortBusyBit) == 0 && (port & kPortReadyBit) != 0) {
        *ready = 1;
    }
    return context->Status;
}

ChipStatus SecondDeviceSetReg9Mode(ChipContext* context, uint8_t on) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t value = 0;
    SecondDeviceReadReg(context, kChipRegInput, &value);
    // Writes back what was read with only the mode field changed: 0x8F becomes 0x9F for on, and
    // 0x9F becomes 0x8F for off. If the read recorded an error, this write returns before it
    // reaches the bus.
    return SecondDeviceWriteReg(context, kChipRegInput,
                                static_cast<uint8_t>((value & kReg9Keep) | (on != 0 ? kReg9On : 0)));
}

ChipStatus SecondDeviceCheckReg9(ChipContext* context, uint32_t* result) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    *result = 0;
    uint8_t value = 0;
    // A failed read must leave here: the 0 in value would otherwise look like a clear start bit.
    if (IsChipError(SecondDeviceReadReg(context, kChipRegInput, &value))) {
        return context->Status;
    }
    // Reading 0x9E gives 2 and writes back 0x9F; bit 1 is set as well, so the result is 3. A later
    // call that reads 0x9F gives 1.
    if ((value & kReg9Started) == 0) {
        *result |= 2;
        SecondDeviceWriteReg(context, kChipRegInput, static_cast<uint8_t>(value | kReg9Started));
    }
    // Tests the value read at the start, not the register's state after the write above.
    if ((value & kReg9Locked) != 0) {
        *result |= 1;
    }
    return context->Status;
}
