// The monitor's DDC lines on bus 0: the RAMDAC's general-purpose pins, or the chip bytes of
// the RAMDAC's 0x33 kind.
#include "chip/core/ChipContext.h"
#include "chip/i2c/I2cBuses.h"
#include "chip/i2c/I2cStep.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"
#include "chip/ramdac/RamdacRegs.h"
#include "chip/ramdac/RamdacServices.h"

namespace {

// Sets and samples the monitor's DDC clock and data lines one level at a time. The exported
// functions only choose a line and an unknown-bus status; SetPin and GetPin then work through the
// RAMDAC's indexed registers, SetMmioLine and GetMmioLine through single chip bytes. Both setters
// end a raised clock in WaitClockReleased, which samples the clock through the context's Ops
// table. An error already in the context's status makes each function return it before any line is
// touched.
constexpr uint32_t kDdcBus = 0;

// Bits in keep survive and bits in set are then raised: for the clock pin's mask 0x10, keep 0xEF
// with set 0 clears that bit alone. When the status already holds an error, value stays 0, but the
// write is skipped by the same check.
void UpdatePins(ChipContext* context, uint8_t index, uint8_t keep, uint8_t set) {
    uint8_t value = 0;
    ExtDacReadIndexed(context, index, &value);
    ExtDacWriteIndexed(context, index, static_cast<uint8_t>((value & keep) | set));
}

// A slave may stretch the clock; one that never lets go is for the engine to notice.
void WaitClockReleased(ChipContext* context, uint32_t bus) {
    // The delay precedes each sample, so even an unstretched clock costs one step. Running out of
    // steps records no status.
    for (uint32_t step = 0; step < kClockReleaseSteps; ++step) {
        WaitMicroseconds(context, kClockReleaseStepMicroseconds);
        uint32_t now = 0;
        if (IsChipError(context->Ops.GetI2cClockLine(context, bus, &now)) || now != 0) {
            return;
        }
    }
}

ChipStatus SetPin(ChipContext* context, uint32_t bus, uint32_t level, uint8_t pin,
                  ChipStatus unknownBus) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (bus != kDdcBus) {
        return SetStatus(context, unknownBus);
    }
    // Only bit 0 of level counts, so 2 means low.
    if ((level & 1) == 0) {
        // The data bit is cleared before the driver is turned on; in the other order the pin could
        // briefly drive a stale high.
        UpdatePins(context, kRamdacPinData, static_cast<uint8_t>(~pin), 0);
        UpdatePins(context, kRamdacPinDirection, 0xFF, pin);
    } else {
        // High is never driven: the pin is released and the line rises by itself unless another
        // device holds it low.
        UpdatePins(context, kRamdacPinDirection, static_cast<uint8_t>(~pin), 0);
        if (pin == kRamdacDdcClockPin) {
            WaitClockReleased(context, bus);
        }
    }
    return context->Status;
}

ChipStatus GetPin(ChipContext* context, uint32_t bus, uint32_t* level, uint8_t pin,
                  ChipStatus unknownBus) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (bus != kDdcBus) {
        return SetStatus(context, unknownBus);
    }
    // Sampling needs the pin released, or it would show this side's own low. A line that SetPin
    // pulled low is therefore let go by a read.
    UpdatePins(context, kRamdacPinDirection, static_cast<uint8_t>(~pin), 0);
    uint8_t pins = 0;
    ExtDacReadIndexed(context, kRamdacPinData, &pins);
    *level = (pins & pin) != 0 ? 1 : 0;
    return context->Status;
}

ChipStatus SetMmioLine(ChipContext* context, uint32_t bus, uint32_t level, uint32_t offset,
                       ChipStatus unknownBus) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (bus != kDdcBus) {
        return SetStatus(context, unknownBus);
    }
    WriteReg8(context, offset, static_cast<uint8_t>(level & 1));
    // Only the clock is waited for, since a slave stretches the clock and not the data line.
    if ((level & 1) != 0 && offset == kRegAltDdcClock) {
        WaitClockReleased(context, bus);
    }
    return context->Status;
}

ChipStatus GetMmioLine(ChipContext* context, uint32_t bus, uint32_t* level, uint32_t offset,
                       ChipStatus unknownBus) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (bus != kDdcBus) {
        return SetStatus(context, unknownBus);
    }
    // Writing 1 first lets the line go, as GetPin does with the direction bit, so bit 0 then shows
    // what the other side does.
    WriteReg8(context, offset, 1);
    *level = ReadReg8(context, offset) & 1u;
    return context->Status;
}

}  // namespace

ChipStatus ExtDacSetI2cClockLine(ChipContext* context, uint32_t bus, uint32_t level) {
    return SetPin(context, bus, level, kRamdacDdcClockPin, kRamdacSetClockUnknownBus);
}

ChipStatus ExtDacGetI2cClockLine(ChipContext* context, uint32_t bus, uint32_t* level) {
    return GetPin(context, bus, level, kRamdacDdcClockPin, kRamdacGetClockUnknownBus);
}

ChipStatus ExtDacSetI2cDataLine(ChipContext* context, uint32_t bus, uint32_t level) {
    return SetPin(context, bus, level, kRamdacDdcDataPin, kRamdacSetDataUnknownBus);
}

ChipStatus ExtDacGetI2cDataLine(ChipContext* context, uint32_t bus, uint32_t* level) {
    return GetPin(context, bus, level, kRamdacDdcDataPin, kRamdacGetDataUnknownBus);
}

ChipStatus ExtDacGetI2cBusSpeed(ChipContext* context, uint32_t bus, uint32_t* speed) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // An unknown bus also zeroes the speed, whereas the line getters leave their output alone in
    // that case.
    if (bus != kDdcBus) {
        *speed = 0;
        return SetStatus(context, kRamdacSpeedUnknownBus);
    }
    *speed = kI2cBusSpeed;
    return context->Status;
}

ChipStatus MmioSetI2cClockLine(ChipContext* context, uint32_t bus, uint32_t level) {
    return SetMmioLine(context, bus, level, kRegAltDdcClock, kRamdacSetClockUnknownBus);
}

ChipStatus MmioGetI2cClockLine(ChipContext* context, uint32_t bus, uint32_t* level) {
    return GetMmioLine(context, bus, level, kRegAltDdcClock, kRamdacGetClockUnknownBus);
}

ChipStatus MmioSetI2cDataLine(ChipContext* context, uint32_t bus, uint32_t level) {
    return SetMmioLine(context, bus, level, kRegAltDdcData, kRamdacSetDataUnknownBus);
}

ChipStatus MmioGetI2cDataLine(ChipContext* context, uint32_t bus, uint32_t* level) {
    return GetMmioLine(context, bus, level, kRegAltDdcData, kRamdacGetDataUnknownBus);
}
