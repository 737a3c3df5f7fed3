// The device of 16-bit registers: a command byte after its address, then 16-bit operands,
// most significant byte first.
#include "chip/core/ChipContext.h"
#include "chip/detect/BusSteps.h"
#include "chip/detect/DeviceServices.h"

namespace {

// Talks to the 16-bit-register device in three kinds of transaction, each opened by the address
// and a command byte: a control word, a register write, or a register selection followed by a
// read. ReadI2cDeviceId takes its address from the caller, so it can be used while probing. The
// reset and the register writes use context->IdDeviceAddress, which must be set before them. The
// two initialisers reset the device and then send their table through WriteI2cDeviceReg.
constexpr uint8_t kCommandControl = 0x00;
constexpr uint8_t kCommandWrite = 0x12;
constexpr uint8_t kCommandSelect = 0x13;
constexpr uint16_t kRegIdHigh = 0x1E;
constexpr uint16_t kRegIdLow = 0x1F;
constexpr uint16_t kControlReset = 0x8000;
constexpr uint32_t kSpeed = kI2cCallerSpeed;

struct RegValue {
    uint32_t reg;
    uint32_t value;
};

// Without a D8 device at 0xDA or 0xDC, and with one.
constexpr RegValue kInitA[] = {
    {.reg = 10, .value = 0x0220},
    {.reg = 13, .value = 0x1900},
    {.reg = 7, .value = 0x7301},
    {.reg = 19, .value = 0x0C00},
};
constexpr RegValue kInitB[] = {
    {.reg = 7, .value = 0x0001},
    {.reg = 13, .value = 0x1900},
    {.reg = 19, .value = 0x0400},
    {.reg = 8, .value = 0x0220},
    {.reg = 0, .value = 0x7300},
};

// High and Low split an operand for the bus: 0x7301 goes out as 0x73, then 0x01. Bits above 15 are
// dropped.
uint8_t High(uint32_t word) { return static_cast<uint8_t>(word >> 8); }
uint8_t Low(uint32_t word) { return static_cast<uint8_t>(word); }

// One half of the id: the register selected, then read in a new transaction. True when both
// bytes came.
bool ReadIdHalf(ChipContext* context, uint8_t address, uint16_t reg, uint32_t shift,
                uint32_t* id) {
    // The || chain stops at the first step that fails. The second start, with bit 0 of the address
    // set, turns the transfer round to reading without a stop in between.
    if (!BusWrite(context, address, kI2cStart | kI2cAck, kSpeed) ||
        !BusWrite(context, kCommandSelect, kI2cAck, kSpeed) ||
        !BusWrite(context, High(reg), kI2cAck, kSpeed) ||
        !BusWrite(context, Low(reg), kI2cAck, kSpeed) ||
        !BusWrite(context, address | 1u, kI2cStart | kI2cAck, kSpeed)) {
        return false;
    }
    uint8_t byte = 0;
    // The first byte is acknowledged so that the device goes on to the second. With shift 16 the
    // two bytes land in bits 24-31 and 16-23, with shift 0 in bits 8-15 and 0-7, so adding never
    // carries from one half into the other.
    const bool high = BusRead(context, &byte, kI2cAck, kSpeed);
    *id += uint32_t{byte} << (shift + 8);
    if (!high) {
        return false;
    }
    // The last byte is not acknowledged and the stop follows it, which ends the read.
    const bool low = BusRead(context, &byte, kI2cNoAck | kI2cStopAfter, kSpeed);
    *id += uint32_t{byte} << shift;
    return low;
}

bool WriteControl(ChipContext* context, uint16_t value) {
    const uint8_t address = context->IdDeviceAddress;
    return BusWrite(context, address, kI2cStart | kI2cAck, kSpeed) &&
           BusWrite(context, kCommandControl, kI2cAck, kSpeed) &&
           BusWrite(context, High(value), kI2cAck, kSpeed) &&
           BusWrite(context, Low(value), kI2cAck | kI2cStopAfter, kSpeed);
}

// The array's length is deduced, so tables of different sizes share this code. Entries are sent in
// table order.
template <size_t N>
ChipStatus Initialise(ChipContext* context, const RegValue (&registers)[N]) {
    if (IsChipError(ResetI2cDevice(context))) {
        return context->Status;
    }
    for (const RegValue& entry : registers) {
        // The first failed write ends the table; the registers before it keep their new values.
        if (IsChipError(WriteI2cDeviceReg(context, entry.reg, entry.value))) {
            break;
        }
    }
    return context->Status;
}

}  // namespace

ChipStatus ReadI2cDeviceId(ChipContext* context, uint8_t address, uint32_t* id) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    *id = 0;
    // Whatever became of the first half, the second is asked for; only its failure closes the
    // transaction.
    ReadIdHalf(context, address, kRegIdHigh, 16, id);
    // For example, halves 0x1234 and 0x5678 make the id 0x12345678.
    if (!ReadIdHalf(context, address, kRegIdLow, 0, id)) {
        BusClose(context, kI2cNoAck | kI2cStopAfter, kSpeed);
    }
    return context->Status;
}

ChipStatus ResetI2cDevice(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // The reset is two control writes, 0x8000 and then 0. If the first fails, the second is not
    // sent.
    if (!WriteControl(context, kControlReset) || !WriteControl(context, 0)) {
        return SetStatus(context, kIdDeviceResetFailed);
    }
    return context->Status;
}

ChipStatus WriteI2cDeviceReg(ChipContext* context, uint32_t reg, uint32_t value) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t address = context->IdDeviceAddress;
    // Six bytes in one transaction: address, command, register and value. For register 13 and
    // value 0x1900 the last four are 0x00, 0x0D, 0x19, 0x00.
    if (!BusWrite(context, address, kI2cStart | kI2cAck, kSpeed) ||
        !BusWrite(context, kCommandWrite, kI2cAck, kSpeed) ||
        !BusWrite(context, High(reg), kI2cAck, kSpeed) ||
        !BusWrite(context, Low(reg), kI2cAck, kSpeed) ||
        !BusWrite(context, High(value), kI2cAck, kSpeed) ||
        !BusWrite(context, Low(value), kI2cAck | kI2cStopAfter, kSpeed)) {
        return SetStatus(context, kIdDeviceWriteFailed);
    }
    return context->Status;
}

ChipStatus InitI2cDeviceA(ChipContext* context) { return Initialise(context, kInitA); }

ChipStatus InitI2cDeviceB(ChipContext* context) { return Initialise(context, kInitB); }
