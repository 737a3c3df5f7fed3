// Switching the second output device: its register writes, enabling it (port device or
// register chip) and routing the DAC to it.
#include "chip/core/ChipContext.h"
#include "chip/dac/DacRegs.h"
#include "chip/dac/DacServices.h"
#include "chip/detect/BusSteps.h"
#include "chip/detect/DeviceServices.h"
#include "chip/i2c/I2cEngine.h"

namespace {

constexpr uint8_t kPortOn = 0xFB;
constexpr uint8_t kPortOff = 0xFF;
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

constexpr uint8_t kRouteBitOn = 1u << 1;
constexpr uint8_t kRouteBitsOff = (1u << 1) | (1u << 2);

}  // namespace

ChipStatus SecondDeviceWriteReg(ChipContext* context, uint8_t reg, uint8_t value) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t address = context->SecondDeviceAddress;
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
        SecondDeviceWriteByte(context, kPortOn);
        uint8_t readBack = 0;
        SecondDeviceReadByte(context, &readBack);
        return SecondDeviceWriteByte(
            context, (readBack & kPortReadBackBit) != 0 ? kPortOnLinked : kPortOnPlain);
    }
    SecondDeviceWriteReg(context, kChipRegPower, on != 0 ? kChipPowerOn : kChipPowerOff);
    SecondDeviceWriteReg(context, kChipRegInput, kChipInputValue);
    SecondDeviceWriteReg(context, kChipRegSync, kChipSyncValue);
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
    if (on != 0) {
        return DacUpdateIndexed(context, kDacMiscControl, static_cast<uint8_t>(~kRouteBitOn), 0);
    }
    return DacUpdateIndexed(context, kDacMiscControl, 0xFF, kRouteBitsOff);
}
