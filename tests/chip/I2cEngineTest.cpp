// The I2C engine over the DAC's pins: step kinds and their results, the bus speed, a slave
// holding a line, a step without a speed, and a whole EEPROM read.

#include "ChipTestBoard.h"
#include "chip/i2c/I2cBuses.h"

namespace chiptest {
namespace {

class I2cEngine : public ChipBoardTest {
protected:
    // Result starts at 0xEE, so the tests compare a value that the engine stored. The default
    // speed of 5000 lies under the 100000 that the buses allow and passes unchanged.
    I2cStep Step(uint32_t kind, uint32_t data, uint32_t control, uint32_t speed = 5000) {
        return I2cStep{kind, data, control, 0xEE, speed};
    }
};

// With kI2cAck in the control word, a write needs the slave's acknowledge and reports its absence
// in Result. The returned status stays kChipOk, because a missing slave is a result of the step
// and not a failure of the call.
TEST_F(I2cEngine, AWriteToAnAbsentAddressIsNotAcknowledged) {
    ChipContext& chip = Bind(Identity(0x0530));
    I2cStep step = Step(kI2cStepWrite, 0x90, kI2cStart | kI2cAck);
    EXPECT_EQ(I2cTransfer(&chip, 0, &step), kChipOk);
    EXPECT_EQ(step.Result, kI2cResultNoAck);
    // S is a start and a minus marks a byte without acknowledge. No P follows, since the step did
    // not ask for a stop. The bus is therefore still taken, and the next start shows up as the
    // repeated start Sr.
    EXPECT_EQ(board().PinBus(0).Transcript(), "S 90-");
    // Without the acknowledge required, the same step is done.
    step = Step(kI2cStepWrite, 0x92, kI2cStart | kI2cStopAfter);
    EXPECT_EQ(I2cTransfer(&chip, 0, &step), kChipOk);
    EXPECT_EQ(step.Result, kI2cResultDone);
    EXPECT_EQ(board().PinBus(0).Transcript(), "S 90- Sr 92- P");
}

TEST_F(I2cEngine, ASpeedAboveTheBusIsLoweredWithAWarningThatStays) {
    ChipContext& chip = Bind(Identity(0x0530));
    // 200000 is twice what the bus allows. The engine writes the lowered speed back into the
    // caller's step and still runs the step to its end.
    I2cStep fast = Step(kI2cStepStop, 0, 0, 200000);
    EXPECT_EQ(I2cTransfer(&chip, 0, &fast), kChipI2cSpeedLowered);
    EXPECT_EQ(fast.Speed, 100000u);
    EXPECT_EQ(fast.Result, kI2cResultDone);
    I2cStep clean = Step(kI2cStepStop, 0, 0);
    // I2cTransfer does not clear the context's status, so the earlier warning comes back from a
    // step whose own speed of 5000 was fine. A caller that wants the outcome of one transfer has
    // to reset Status first.
    EXPECT_EQ(I2cTransfer(&chip, 0, &clean), kChipI2cSpeedLowered);
    EXPECT_EQ(clean.Speed, 5000u);
    // The step engine alone starts from a cleared status.
    EXPECT_EQ(I2cRunStep(&chip, 0, &clean), kChipOk);
}

TEST_F(I2cEngine, StepKindsOutsideTheSetAreRefused) {
    // Kind 4 is accepted but moves no pin, even with start and stop requested. Kind 3 is a gap
    // inside the range, so a plain upper bound on the kind would not be enough.
    const struct {
        uint32_t kind;
        uint32_t result;
        ChipStatus status;
    } cases[] = {{4, kI2cResultDone, kChipOk},
                 {5, kI2cResultBusy, kChipI2cUnknownStepKind},
                 {3, kI2cResultBusy, kChipI2cUnknownStepKind},
                 {0xFFFFFFFF, kI2cResultBusy, kChipI2cUnknownStepKind}};
    for (const auto& c : cases) {
        // Each case binds anew, because a refused kind leaves its code in the context's status and
        // would colour the next case.
        ChipContext& chip = Bind(Identity(0x0530));
        I2cStep step = Step(c.kind, 0xA0, kI2cStart | kI2cStopAfter);
        EXPECT_EQ(I2cTransfer(&chip, 0, &step), c.status) << c.kind;
        EXPECT_EQ(step.Result, c.result) << c.kind;
        EXPECT_TRUE(board().DacWrites().empty()) << c.kind;
    }
}

TEST_F(I2cEngine, AStepWithoutASpeedEndsBeforeAnyLineMoves) {
    ChipContext& chip = Bind(Identity(0x0530));
    I2cStep step = Step(kI2cStepWrite, 0xA0, kI2cStart | kI2cAck, 0);
    // A speed of zero ends the step with the busy result while the status stays kChipOk, so only
    // Result tells the caller that nothing was sent.
    EXPECT_EQ(I2cTransfer(&chip, 0, &step), kChipOk);
    EXPECT_EQ(step.Result, kI2cResultBusy);
    // An unknown bus has no speed either; its code stays.
    step = Step(kI2cStepRead, 0, kI2cAck);
    EXPECT_EQ(I2cTransfer(&chip, 8, &step), kI2cSpeedUnknownBus);
    EXPECT_EQ(step.Result, kI2cResultBusy);
    // The step asked for 5000, but an unknown bus allows 0, and the speed is lowered to that. The
    // step then ends in the same way as one that came without a speed.
    EXPECT_EQ(step.Speed, 0u);
    EXPECT_TRUE(board().DacWrites().empty());
    // A slot called by itself with no speed waits nothing rather than divide by it.
    chip.Status = kChipOk;
    step = Step(kI2cStepWrite, 0xA0, 0, 0);
    EXPECT_EQ(I2cStart(&chip, 0, &step), kChipOk);
}

TEST_F(I2cEngine, AStartWithTheDataLineHeldReportsABusyBusAndStillRuns) {
    ChipContext& chip = Bind(Identity(0x0530));
    board().PinBus(0).HoldDataLow(true);
    I2cStep step = Step(kI2cStepNack, 0, kI2cStart);
    EXPECT_EQ(I2cTransfer(&chip, 0, &step), kChipOk);
    EXPECT_EQ(step.Result, kI2cResultBusy);
    // C is the clock and D the data line, each followed by the level that the master gives it. D0
    // between C1 and C0 is the start condition, data falling while the clock is high, and it is
    // sent although the line was found low.
    EXPECT_EQ(board().PinBus(0).MasterTrace(), "C0 C1 D0 C0 ");
}

TEST_F(I2cEngine, AClockThatStaysLowFailsAStepThatRequiresIt) {
    ChipContext& chip = Bind(Identity(0x0530));
    board().PinBus(0).HoldClockLow(true);
    // kI2cRequireClock makes a clock that never rises the result of the step. As with a missing
    // acknowledge, the status stays kChipOk.
    I2cStep step = Step(kI2cStepWrite, 0xA0, kI2cStart | kI2cAck | kI2cRequireClock);
    EXPECT_EQ(I2cTransfer(&chip, 0, &step), kChipOk);
    EXPECT_EQ(step.Result, kI2cResultClockLow);
}

TEST_F(I2cEngine, AnEepromReadsBackWhole) {
    ChipContext& chip = Bind(Identity(0x0530));
    auto& eeprom = board().AddEeprom(board().PinBus(0));
    for (int i = 0; i < 256; ++i) {
        // Since 7 is odd, the 256 bytes all differ, so a read from a wrong offset cannot match by
        // chance.
        eeprom.Memory()[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    uint8_t block[128] = {};
    I2cStep step = Step(kI2cStepWrite, 0xA0, kI2cStart | kI2cAck);
    EXPECT_EQ(I2cTransfer(&chip, 0, &step), kChipOk);
    EXPECT_EQ(step.Result, kI2cResultDone);
    // The second byte written sets the EEPROM's read position to 0x10. No stop is sent before the
    // repeated start that turns the transfer round to reading with 0xA1.
    step = Step(kI2cStepWrite, 0x10, kI2cAck);
    EXPECT_EQ(I2cTransfer(&chip, 0, &step), kChipOk);
    EXPECT_EQ(step.Result, kI2cResultDone);
    step = Step(kI2cStepWrite, 0xA1, kI2cStart | kI2cAck);
    EXPECT_EQ(I2cTransfer(&chip, 0, &step), kChipOk);
    EXPECT_EQ(step.Result, kI2cResultDone);
    for (int i = 0; i < 128; ++i) {
        // The bitwise or binds tighter than the conditional, so the last byte gets both kI2cNoAck
        // and the stop. Refusing that byte makes the slave let go of the data line, which the
        // master needs free to form the stop.
        step = Step(kI2cStepRead, 0, i < 127 ? kI2cAck : kI2cNoAck | kI2cStopAfter);
        EXPECT_EQ(I2cTransfer(&chip, 0, &step), kChipOk);
        EXPECT_EQ(step.Result, kI2cResultDone);
        block[i] = static_cast<uint8_t>(step.Data);
    }
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(block[i], static_cast<uint8_t>((i + 0x10) * 7 + 3)) << i;
    }
    const std::string transcript = board().PinBus(0).Transcript();
    // The first byte read is 0x10 * 7 + 3 = 115, which is 0x73. The last is (127 + 16) * 7 + 3 =
    // 1004, cut to 0xEC. The transcript prints bytes from the slave in lower case.
    EXPECT_EQ(transcript.substr(0, 20), "S A0+ 10+ Sr A1+ 73+");
    EXPECT_EQ(transcript.substr(transcript.size() - 6), " ec- P");
    EXPECT_EQ(board().Faults(), 0u);
}

}  // namespace
}  // namespace chiptest
