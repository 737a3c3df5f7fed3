// The second output device's byte and register reads.
#include "chip/core/ChipContext.h"
#include "chip/detect/BusSteps.h"
#include "chip/detect/DeviceServices.h"
#include "chip/i2c/I2cEngine.h"

namespace {

// Reads and writes the second device at context->SecondDeviceAddress, either as one bare port byte
// or register by register. SecondDeviceReadId builds on the register read, so the address must be
// set before any of them is called.
constexpr uint8_t kIdRegisters = 4;

}  // namespace

ChipStatus SecondDeviceReadByte(ChipContext* context, uint8_t* value) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    *value = 0;
    // The stored address is the write form; adding 1 asks for a read, 0x44 becoming 0x45.
    if (!BusWrite(context, context->SecondDeviceAddress + 1u, kI2cStart | kI2cAck,
                  kI2cBusSpeed)) {
        return context->Status;
    }
    I2cStep read{kI2cStepRead, 0, kI2cNoAck | kI2cStopAfter, 0, kI2cBusSpeed};
    I2cRunStep(context, kI2cPortBus, &read);
    // The caller's byte changes only after a completed step; otherwise it keeps the 0 set above.
    if (read.Result == kI2cResultDone && !IsChipError(context->Status)) {
        *value = static_cast<uint8_t>(read.Data);
    }
    return context->Status;
}

ChipStatus SecondDeviceWriteByte(ChipContext* context, uint8_t value) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (!BusWrite(context, context->SecondDeviceAddress, kI2cStart | kI2cAck, kI2cBusSpeed)) {
        return context->Status;
    }
    I2cStep write{kI2cStepWrite, value, kI2cNoAck | kI2cStopAfter, 0, kI2cBusSpeed};
    I2cRunStep(context, kI2cPortBus, &write);
    return context->Status;
}

ChipStatus SecondDeviceReadReg(ChipContext* context, uint8_t reg, uint8_t* value) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t address = context->SecondDeviceAddress;
    // Read into a local first, so the caller's byte stays untouched on failure.
    uint8_t byte = 0;
    // The register number is written first, then a second start with the read address (0x70
    // becomes 0x71) fetches its content.
    if (!BusWrite(context, address, kI2cStart | kI2cAck, kI2cCallerSpeed) ||
        !BusWrite(context, reg, kI2cAck, kI2cCallerSpeed) ||
        !BusWrite(context, address | 1u, kI2cStart | kI2cAck, kI2cCallerSpeed) ||
        !BusRead(context, &byte, kI2cNoAck | kI2cStopAfter, kI2cCallerSpeed)) {
        BusClose(context, kI2cNoAck | kI2cStopAfter, kI2cCallerSpeed);
        return SetStatus(context, kSecondDeviceReadFailed);
    }
    *value = byte;
    return context->Status;
}

ChipStatus SecondDeviceReadId(ChipContext* context, uint32_t* id) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    *id = 0;
    // Bytes 0x01, 0x00, 0x04, 0x00 from registers 0 to 3 make 0x40001. A register that fails adds
    // 0, and once an error is held the later reads return without using the bus.
    for (uint8_t reg = 0; reg < kIdRegisters; ++reg) {
        uint8_t byte = 0;
        SecondDeviceReadReg(context, reg, &byte);
        *id |= uint32_t{byte} << (8 * reg);
    }
    return context->Status;
}
