// Clock and data lines of the eight I2C buses, on the DAC's pins or behind port devices.
#include "chip/i2c/I2cLines.h"

#include "chip/core/ChipContext.h"
#include "chip/dac/DacRegs.h"
#include "chip/dac/DacServices.h"
#include "chip/i2c/I2cBuses.h"
#include "chip/i2c/I2cStep.h"
#include "chip/platform/PlatformAccess.h"

namespace {

// Where a bus has its two lines, so that the line functions need no case for each bus.
struct BusLines {
    bool onPort;       // else on the DAC's pins
    uint8_t port;      // the port device's address (write form)
    uint8_t clockBit;  // bit numbers, of the pins or of the port byte
    uint8_t dataBit;
};

// Leaves lines alone for an unknown bus. Bit order differs between buses: bus 4 has its clock on
// bit 1 and data on bit 0, the other port buses the reverse. The addresses of buses 6 and 7 are
// read from the context on each call, so a change there counts from the next line access.
bool FindBus(const ChipContext* context, uint32_t bus, BusLines* lines) {
    switch (bus) {
    case 0: *lines = {false, 0, 3, 1}; return true;
    case 1: *lines = {false, 0, 5, 4}; return true;
    case 5: *lines = {false, 0, 2, 0}; return true;
    case 2: *lines = {true, kPortDeviceBus2, 0, 1}; return true;
    case 3: *lines = {true, kPortDeviceBus3, 0, 1}; return true;
    case 4: *lines = {true, kPortDeviceBus4, 1, 0}; return true;
    case 6: *lines = {true, context->SecondDeviceAddress, 0, 1}; return true;
    case 7: *lines = {true, context->PortDeviceAddress, 0, 1}; return true;
    default: return false;
    }
}

uint8_t Bit(uint8_t number) { return static_cast<uint8_t>(1u << number); }

void DrivePin(ChipContext* context, uint8_t bit) {
    // The output value is cleared before the direction bit is set; in the other order a pin with a
    // leftover 1 could briefly drive the line high.
    DacUpdateIndexed(context, kDacPinData, static_cast<uint8_t>(~bit), 0);
    DacUpdateIndexed(context, kDacPinDirection, 0xFF, bit);
}

void ReleasePins(ChipContext* context, uint8_t bits) {
    // Clearing the direction bit only lets go of the line; its pull-up raises it unless another
    // device holds it low.
    DacUpdateIndexed(context, kDacPinDirection, static_cast<uint8_t>(~bits), 0);
}

uint32_t ReadPin(ChipContext* context, uint8_t releaseBits, uint8_t bit) {
    // A pin still driven would read back its own low. Reading therefore releases the line, so it
    // belongs only where this side wants the line high.
    ReleasePins(context, releaseBits);
    uint8_t pins = 0;
    DacReadIndexed(context, kDacPinData, &pins);
    return (pins & bit) != 0 ? 1 : 0;
}

ChipStatus PortStep(ChipContext* context, uint32_t kind, uint32_t data, uint32_t control,
                    I2cStep* step) {
    *step = I2cStep{kind, data, control, 0, kI2cCallerSpeed};
    // Runs as a nested transfer, often from inside a step on the port bus. Bus 1 is on the DAC's
    // pins, so the nesting goes no deeper.
    return context->Services.I2c->I2cTransfer(context, kI2cPortBus, step);
}

// One bit of the port byte changed, and the whole byte sent.
ChipStatus WritePortLine(ChipContext* context, const BusLines& lines, uint8_t bitNumber,
                         uint32_t level) {
    I2cStep step{};
    // The address goes out without a stop, so the data byte below belongs to the same transaction.
    PortStep(context, kI2cStepWrite, lines.port, kI2cStart | kI2cAck, &step);
    WaitMicroseconds(context, kPortSettleMicroseconds);
    const uint32_t bit = 1u << bitNumber;
    // The port takes a whole byte, so the other bits come from the shadow: on bus 4, clearing
    // clock bit 1 of 0x03 sends 0x01 and leaves data high.
    context->PortShadow = level != 0 ? context->PortShadow | bit : context->PortShadow & ~bit;
    // With kI2cNoAck in place of kI2cAck the engine still clocks the acknowledge but does not
    // record a missing one.
    return PortStep(context, kI2cStepWrite, context->PortShadow & 0xFF, kI2cNoAck | kI2cStopAfter,
                    &step);
}

ChipStatus ReadPortLine(ChipContext* context, const BusLines& lines, uint8_t bitNumber,
                        uint32_t* level) {
    I2cStep step{};
    // The address plus 1 is its read form: 0x74 becomes 0x75.
    PortStep(context, kI2cStepWrite, lines.port + 1u, kI2cStart | kI2cAck, &step);
    WaitMicroseconds(context, kPortSettleMicroseconds);
    // One byte is all that is wanted, so it is refused an acknowledge and followed by the stop.
    PortStep(context, kI2cStepRead, 0, kI2cNoAck | kI2cStopAfter, &step);
    *level = (step.Data >> bitNumber) & 1;
    return context->Status;
}

ChipStatus GetLine(ChipContext* context, uint32_t bus, bool clock, uint32_t* level,
                   ChipStatus unknownBus) {
    // On a held error or an unknown bus level is not written, so callers set a starting value
    // first.
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    BusLines lines{};
    if (!FindBus(context, bus, &lines)) {
        return SetStatus(context, unknownBus);
    }
    const uint8_t bitNumber = clock ? lines.clockBit : lines.dataBit;
    if (lines.onPort) {
        return ReadPortLine(context, lines, bitNumber, level);
    }
    *level = ReadPin(context, Bit(bitNumber), Bit(bitNumber));
    return context->Status;
}

}  // namespace

ChipStatus SetI2cClockLine(ChipContext* context, uint32_t bus, uint32_t level) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    BusLines lines{};
    if (!FindBus(context, bus, &lines)) {
        return SetStatus(context, kI2cSetClockUnknownBus);
    }
    // Only bit 0 counts, so a level of 2 means low.
    level &= 1;
    if (lines.onPort) {
        return WritePortLine(context, lines, lines.clockBit, level);
    }
    if (level == 0) {
        DrivePin(context, Bit(lines.clockBit));
        return context->Status;
    }
    ReleasePins(context, Bit(lines.clockBit));
    // A slave may hold the clock low to stretch it; one that never lets go is for the engine
    // to notice.
    for (uint32_t step = 0; step < kClockReleaseSteps; ++step) {
        WaitMicroseconds(context, kClockReleaseStepMicroseconds);
        uint32_t now = 0;
        // Read through Ops, so whichever clock reader is installed there decides. An error ends
        // the wait at once.
        if (IsChipError(context->Ops.GetI2cClockLine(context, bus, &now)) || now != 0) {
            break;
        }
    }
    return context->Status;
}

ChipStatus SetI2cDataLine(ChipContext* context, uint32_t bus, uint32_t level) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    BusLines lines{};
    if (!FindBus(context, bus, &lines)) {
        return SetStatus(context, kI2cSetDataUnknownBus);
    }
    level &= 1;
    if (lines.onPort) {
        return WritePortLine(context, lines, lines.dataBit, level);
    }
    if (level == 0) {
        DrivePin(context, Bit(lines.dataBit));
    } else {
        // Unlike the clock there is no wait for the line to rise: a slave may rightly hold data
        // low, as an acknowledge or a 0 bit.
        ReleasePins(context, Bit(lines.dataBit));
    }
    return context->Status;
}

ChipStatus GetI2cClockLine(ChipContext* context, uint32_t bus, uint32_t* level) {
    return GetLine(context, bus, true, level, kI2cGetClockUnknownBus);
}

ChipStatus GetI2cDataLine(ChipContext* context, uint32_t bus, uint32_t* level) {
    return GetLine(context, bus, false, level, kI2cGetDataUnknownBus);
}

// Bus 0 read the other way: both pins of the pair released, the lower one read.
ChipStatus GetI2cClockLineAlt(ChipContext* context, uint32_t bus, uint32_t* level) {
    // Other buses and a held error take the ordinary path, which also does the refusing.
    if (bus != 0 || IsChipError(context->Status)) {
        return GetI2cClockLine(context, bus, level);
    }
    *level = ReadPin(context, Bit(2) | Bit(3), Bit(2));
    return context->Status;
}

// For bus 0 this releases pins 0 and 1 and reads pin 0, where the ordinary reader uses pin 1.
ChipStatus GetI2cDataLineAlt(ChipContext* context, uint32_t bus, uint32_t* level) {
    if (bus != 0 || IsChipError(context->Status)) {
        return GetI2cDataLine(context, bus, level);
    }
    *level = ReadPin(context, Bit(0) | Bit(1), Bit(0));
    return context->Status;
}

ChipStatus GetI2cBusSpeed(ChipContext* context, uint32_t bus, uint32_t* speed) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // A speed of 0 makes I2cRunStep end the step before it moves a line. Every known bus gets the
    // same speed.
    if (bus >= kI2cBusCount) {
        *speed = 0;
        return SetStatus(context, kI2cSpeedUnknownBus);
    }
    *speed = kI2cBusSpeed;
    return context->Status;
}
