/*
 * Carries out I2C steps by setting two lines and waiting between the changes. I2cTransfer guards
 * the status around I2cRunStep, which limits the speed and picks a step routine from the service
 * table; that routine reaches the start, stop, bit and acknowledge routines through the same
 * table, and these move the lines through the context's Ops. The step carries the data, the
 * control bits and the result, and the context carries the status. A transaction may span several
 * steps: a byte ends with the clock low, so the next step can go on from there unless a stop was
 * asked for.
 */
#include "chip/i2c/I2cEngine.h"

#include "chip/core/ChipContext.h"
#include "chip/i2c/I2cStep.h"
#include "chip/platform/PlatformAccess.h"

namespace {

// The half and quarter periods in microseconds. A slot called by itself with speed 0 waits
// nothing rather than divide by it (the engine never lets such a step reach the lines).
uint32_t Half(const I2cStep* step) {
    // Speed counts in units of 10 Hz: 1000 is a 100 microsecond period and a half of 50. The
    // 64-bit product keeps a large speed from wrapping to a zero divisor.
    return step->Speed == 0 ? 0 : static_cast<uint32_t>(100000 / (2 * uint64_t{step->Speed}));
}
uint32_t Quarter(const I2cStep* step) {
    // Rounded down on its own, so two quarters can fall short of a half: speed 2000 gives a half
    // of 25 but quarters of 12.
    return step->Speed == 0 ? 0 : static_cast<uint32_t>(100000 / (4 * uint64_t{step->Speed}));
}

void Clock(ChipContext* context, uint32_t bus, uint32_t level) {
    context->Ops.SetI2cClockLine(context, bus, level);
}
void Data(ChipContext* context, uint32_t bus, uint32_t level) {
    context->Ops.SetI2cDataLine(context, bus, level);
}
uint32_t ReadData(ChipContext* context, uint32_t bus) {
    // Starts as high, the released level, so a slot that returns without writing reads as an idle
    // line and a missing acknowledge.
    uint32_t level = 1;
    context->Ops.GetI2cDataLine(context, bus, &level);
    return level & 1;
}
uint32_t ReadClock(ChipContext* context, uint32_t bus) {
    uint32_t level = 1;
    context->Ops.GetI2cClockLine(context, bus, &level);
    return level & 1;
}
void Wait(ChipContext* context, uint32_t microseconds) { WaitMicroseconds(context, microseconds); }

// One clock pulse with the data line at a level: an acknowledge (0) or not (1).
void ClockWithData(ChipContext* context, uint32_t bus, const I2cStep* step, uint32_t level) {
    // The clock goes low first because a data change under a high clock would be a start or a
    // stop.
    Clock(context, bus, 0);
    Data(context, bus, level);
    Wait(context, Half(step));
    Clock(context, bus, 1);
    Wait(context, Half(step));
    Clock(context, bus, 0);
}

// Start handling before a byte: a repeated start is a stop and then a start.
void StartHandling(ChipContext* context, uint32_t bus, I2cStep* step) {
    I2cServiceTable* i2c = context->Services.I2c;
    // The two control bits are tested separately, so a step with both gets the stop, the start and
    // then a second start.
    if ((step->Control & kI2cRepeatedStart) != 0) {
        i2c->I2cStop(context, bus, step);
        i2c->I2cStart(context, bus, step);
    }
    if ((step->Control & kI2cStart) != 0) {
        i2c->I2cStart(context, bus, step);
    }
}

void StopHandling(ChipContext* context, uint32_t bus, I2cStep* step) {
    if ((step->Control & kI2cStopAfter) != 0) {
        context->Services.I2c->I2cStop(context, bus, step);
    }
}

}  // namespace

ChipStatus I2cTransfer(ChipContext* context, uint32_t bus, I2cStep* step) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // I2cRunStep clears the status, so it is saved here. This also matters for nesting: a line
    // behind a port device is moved by a transfer on bus 1 in the middle of an outer step, and the
    // outer status must outlive the inner reset.
    const ChipStatus before = context->Status;
    const ChipStatus engine = I2cRunStep(context, bus, step);
    context->Status = CombineStatus(before, engine);
    return context->Status;
}

ChipStatus I2cRunStep(ChipContext* context, uint32_t bus, I2cStep* step) {
    context->Status = kChipOk;
    // Assumed done until a routine below records otherwise; a later outcome replaces an earlier
    // one.
    step->Result = kI2cResultDone;
    uint32_t busSpeed = 0;
    context->Ops.GetI2cBusSpeed(context, bus, &busSpeed);
    if (step->Speed > busSpeed) {
        // The limit is written back into the caller's step, so the step keeps the lowered speed
        // afterwards.
        step->Speed = busSpeed;
        SetStatus(context, kChipI2cSpeedLowered);
    }
    // No speed, no half period: a bus without one (it recorded why) or a step that asked for
    // none ends here, before a line moves.
    if (step->Speed == 0) {
        step->Result = kI2cResultBusy;
        return context->Status;
    }
    I2cServiceTable* i2c = context->Services.I2c;
    switch (step->Kind) {
    case kI2cStepNack: i2c->I2cNackStep(context, bus, step); break;
    case kI2cStepRead: i2c->I2cReadStep(context, bus, step); break;
    case kI2cStepWrite: i2c->I2cWriteStep(context, bus, step); break;
    case kI2cStepNothing: break;
    case kI2cStepStop: i2c->I2cStopStep(context, bus, step); break;
    default:
        step->Result = kI2cResultBusy;
        SetStatus(context, kChipI2cUnknownStepKind);
        break;
    }
    return context->Status;
}

ChipStatus I2cReadStep(ChipContext* context, uint32_t bus, I2cStep* step) {
    // Set before the start handling, so that a busy line found by the start is not overwritten.
    step->Result = kI2cResultDone;
    StartHandling(context, bus, step);
    context->Services.I2c->I2cReadBits(context, bus, step);
    // An acknowledge asks the slave for another byte; a not-acknowledge after the last one makes
    // it let go of the data line, which the stop needs.
    if ((step->Control & kI2cAck) != 0 && !IsChipError(context->Status)) {
        context->Services.I2c->I2cSendAck(context, bus, step);
    }
    if ((step->Control & kI2cNoAck) != 0 && !IsChipError(context->Status)) {
        context->Services.I2c->I2cSendNack(context, bus, step);
    }
    StopHandling(context, bus, step);
    return context->Status;
}

ChipStatus I2cWriteStep(ChipContext* context, uint32_t bus, I2cStep* step) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    StartHandling(context, bus, step);
    context->Services.I2c->I2cWriteBits(context, bus, step);
    // The ninth clock is due after every byte, so this runs whatever the control bits say; they
    // decide only whether a missing acknowledge is recorded. The stop follows in either case.
    context->Services.I2c->I2cReadAck(context, bus, step);
    StopHandling(context, bus, step);
    return context->Status;
}

ChipStatus I2cNackStep(ChipContext* context, uint32_t bus, I2cStep* step) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // No byte moves here: the start, the single not-acknowledge clock and the stop each depend on
    // their own control bit.
    StartHandling(context, bus, step);
    if ((step->Control & kI2cNoAck) != 0) {
        context->Services.I2c->I2cSendNack(context, bus, step);
    }
    StopHandling(context, bus, step);
    return context->Status;
}

ChipStatus I2cStopStep(ChipContext* context, uint32_t bus, I2cStep* step) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    return context->Services.I2c->I2cStop(context, bus, step);
}

ChipStatus I2cStop(ChipContext* context, uint32_t bus, I2cStep* step) {
    // Data is lowered while the clock is low, then raised while it is high, and that rising edge
    // is the stop. Lowering it under a high clock would be a start instead.
    Clock(context, bus, 0);
    Data(context, bus, 0);
    Wait(context, Half(step));
    Clock(context, bus, 1);
    Wait(context, Half(step));
    Data(context, bus, 1);
    // The extra pulse comes with data already high, and the clock ends high with or without it.
    if ((step->Control & kI2cExtraClock) != 0) {
        Clock(context, bus, 0);
        Wait(context, Half(step));
        Clock(context, bus, 1);
    }
    return context->Status;
}

ChipStatus I2cStart(ChipContext* context, uint32_t bus, I2cStep* step) {
    // The clock is low while data rises, so a start in the middle of a transaction makes no
    // accidental stop. Data then falls under a high clock, which is the start, and the clock is
    // left low for the first bit.
    Clock(context, bus, 0);
    Data(context, bus, 1);
    // Someone holds the data line: the bus is busy, though the start goes on.
    if (ReadData(context, bus) == 0) {
        step->Result = kI2cResultBusy;
    }
    Wait(context, Half(step));
    Clock(context, bus, 1);
    Wait(context, Half(step));
    Data(context, bus, 0);
    Wait(context, Half(step));
    Clock(context, bus, 0);
    return context->Status;
}

ChipStatus I2cSendAck(ChipContext* context, uint32_t bus, I2cStep* step) {
    ClockWithData(context, bus, step, 0);
    // The acknowledge held data low; releasing it, with the clock low again, lets the slave drive
    // the next byte.
    Data(context, bus, 1);
    return context->Status;
}

ChipStatus I2cSendNack(ChipContext* context, uint32_t bus, I2cStep* step) {
    ClockWithData(context, bus, step, 1);
    return context->Status;
}

ChipStatus I2cReadBits(ChipContext* context, uint32_t bus, I2cStep* step) {
    Clock(context, bus, 0);
    // Data must be released, or this side's own low would hide the slave's bits.
    Data(context, bus, 1);
    for (int bit = 0; bit < 8; ++bit) {
        Wait(context, 2 * Quarter(step));
        Clock(context, bus, 1);
        // The sample falls a quarter period into the high phase, away from both clock edges.
        Wait(context, Quarter(step));
        const uint32_t level = ReadData(context, bus);
        Wait(context, Quarter(step));
        Clock(context, bus, 0);
        // The highest bit arrives first, and eight shifts push out whatever Data held before.
        step->Data = ((step->Data << 1) | level) & 0xFF;
    }
    return context->Status;
}

ChipStatus I2cWriteBits(ChipContext* context, uint32_t bus, I2cStep* step) {
    // A copy is shifted, so step->Data survives. Only bit 7 is tested each time, so bits above the
    // low byte are never sent: 0x1A0 goes out as 0xA0.
    uint32_t byte = step->Data;
    Data(context, bus, 0);
    for (int bit = 0; bit < 8; ++bit) {
        Data(context, bus, (byte >> 7) & 1);
        byte <<= 1;
        Wait(context, Half(step));
        Clock(context, bus, 1);
        Wait(context, Half(step));
        Clock(context, bus, 0);
    }
    return context->Status;
}

ChipStatus I2cReadAck(ChipContext* context, uint32_t bus, I2cStep* step) {
    Clock(context, bus, 0);
    // Data is released so that the slave can pull it low; it does so after the eighth clock falls,
    // which is why the level can be sampled before the ninth rises.
    Data(context, bus, 1);
    Wait(context, 2 * Quarter(step));
    const uint32_t ack = ReadData(context, bus);
    Wait(context, Quarter(step));
    if (ack != 0 && (step->Control & kI2cAck) != 0) {
        step->Result = kI2cResultNoAck;
    }
    Clock(context, bus, 1);
    Wait(context, 2 * Quarter(step));
    const uint32_t clock = ReadClock(context, bus);
    Wait(context, Quarter(step));
    // The clock was released half a period ago, so a low level means that something else holds it.
    // This result replaces a missing acknowledge recorded above.
    if (clock == 0 && (step->Control & kI2cRequireClock) != 0) {
        step->Result = kI2cResultClockLow;
    }
    Clock(context, bus, 0);
    Wait(context, Quarter(step));
    return context->Status;
}
