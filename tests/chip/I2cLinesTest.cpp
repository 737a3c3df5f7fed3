// The lines of the eight I2C buses: the DAC's open-drain pins, the port devices on bus 1 that
// carry the other buses, bus speeds and unknown buses.

#include "ChipTestBoard.h"
#include "chip/dac/DacRegs.h"
#include "chip/i2c/I2cBuses.h"

namespace chiptest {
namespace {

class I2cLines : public ChipBoardTest {};

TEST_F(I2cLines, EveryKnownBusRunsAtTheLayersSpeed) {
    ChipContext& chip = Bind(Identity(0x0530));
    for (uint32_t bus = 0; bus < 8; ++bus) {
        uint32_t speed = 0;
        EXPECT_EQ(GetI2cBusSpeed(&chip, bus, &speed), kChipOk);
        EXPECT_EQ(speed, 100000u) << bus;
    }
    // The value 7 is there to be overwritten: an unknown bus stores a speed of 0 besides returning
    // its code.
    uint32_t speed = 7;
    EXPECT_EQ(GetI2cBusSpeed(&chip, 8, &speed), kI2cSpeedUnknownBus);
    EXPECT_EQ(speed, 0u);
}

TEST_F(I2cLines, AnUnknownBusRecordsItsCodeAndMovesNoPin) {
    // The two large numbers are negative when taken as signed, so a signed comparison with 8 would
    // let them through as known buses.
    for (uint32_t bus : {8u, 9u, 0x80000000u, 0xFFFFFFFFu}) {
        ChipContext& chip = Bind(Identity(0x0530));
        uint32_t level = 5;
        EXPECT_EQ(SetI2cClockLine(&chip, bus, 1), kI2cSetClockUnknownBus);
        // The status is cleared between calls so that each call is seen to record its own code.
        // The alternate data reading shares its code with the normal one.
        chip.Status = kChipOk;
        EXPECT_EQ(GetI2cClockLine(&chip, bus, &level), kI2cGetClockUnknownBus);
        chip.Status = kChipOk;
        EXPECT_EQ(SetI2cDataLine(&chip, bus, 0), kI2cSetDataUnknownBus);
        chip.Status = kChipOk;
        EXPECT_EQ(GetI2cDataLine(&chip, bus, &level), kI2cGetDataUnknownBus);
        chip.Status = kChipOk;
        EXPECT_EQ(GetI2cDataLineAlt(&chip, bus, &level), kI2cGetDataUnknownBus);
        // Unlike the speed query, a line read on an unknown bus leaves the caller's variable
        // alone.
        EXPECT_EQ(level, 5u);
        EXPECT_TRUE(board().DacWrites().empty()) << bus;
        // Bus 1 is checked by itself because the port devices sit on it: an unknown bus must not
        // end up as a message to one of them.
        EXPECT_EQ(board().PinBus(1).MasterTrace(), "");
    }
}

TEST_F(I2cLines, PinLinesAreOpenDrain) {
    ChipContext& chip = Bind(Identity(0x0530));
    // Bus 0: clock on pin 3, data on pin 1; bus 1: 5 and 4; bus 5: 2 and 0.
    const struct {
        uint32_t bus;
        uint8_t clock;
        uint8_t data;
    } buses[] = {{0, 3, 1}, {1, 5, 4}, {5, 2, 0}};
    for (const auto& b : buses) {
        SCOPED_TRACE(b.bus);
        EXPECT_EQ(SetI2cDataLine(&chip, b.bus, 0), kChipOk);
        // Low is driven by making the pin an output with its data bit at 0. For bus 0 the data pin
        // is 1, so the mask is 1 << 1 = 2. High is never driven; the pin becomes an input and the
        // line rises by itself.
        EXPECT_EQ(board().Dac(kDacPinDirection) & (1u << b.data), 1u << b.data);
        EXPECT_EQ(board().Dac(kDacPinData) & (1u << b.data), 0u);
        EXPECT_FALSE(board().PinBus(b.bus).Data());
        EXPECT_EQ(SetI2cClockLine(&chip, b.bus, 0), kChipOk);
        EXPECT_FALSE(board().PinBus(b.bus).Clock());
        uint32_t level = 9;
        // Reading a line lets it go.
        EXPECT_EQ(GetI2cClockLine(&chip, b.bus, &level), kChipOk);
        EXPECT_EQ(level, 1u);
        EXPECT_EQ(GetI2cDataLine(&chip, b.bus, &level), kChipOk);
        EXPECT_EQ(level, 1u);
        // Both lines were pulled low above, and the two reads turned both pins back into inputs,
        // so no direction bit is left. Code that reads a line therefore cannot expect it to stay
        // driven low.
        EXPECT_EQ(board().Dac(kDacPinDirection), 0);
    }
    // A slave holding the data line reads low.
    board().PinBus(0).HoldDataLow(true);
    uint32_t level = 9;
    EXPECT_EQ(GetI2cDataLine(&chip, 0, &level), kChipOk);
    EXPECT_EQ(level, 0u);
    EXPECT_EQ(GetI2cDataLineAlt(&chip, 0, &level), kChipOk);
    EXPECT_EQ(level, 1u);  // the other reading looks at pin 0
}

TEST_F(I2cLines, AReleasedClockWaitsForASlaveThatHoldsIt) {
    ChipContext& chip = Bind(Identity(0x0530));
    EXPECT_EQ(SetI2cClockLine(&chip, 0, 1), kChipOk);
    // A release costs one wait of 10 microseconds even when no slave holds the clock.
    EXPECT_EQ(QorTestVirtualMicroseconds(), 10u);

    board().PinBus(0).HoldClockLow(true);
    // Clearing the logs here makes the count of pin reads below cover the second release alone.
    board().ClearLogs();
    const uint64_t before = QorTestVirtualMicroseconds();
    EXPECT_EQ(SetI2cClockLine(&chip, 0, 1), kChipOk);
    // The wait is bounded: 200 looks at the pin, 10 microseconds apart, make 2000. After that the
    // call returns kChipOk with the clock still low, so the status does not show that the slave
    // never let go.
    EXPECT_EQ(QorTestVirtualMicroseconds() - before, 2000u);
    EXPECT_EQ(board().DacReads(kDacPinData), 200u);
}

TEST_F(I2cLines, PortDeviceLinesChangeOneBitOfTheSharedByte) {
    ChipContext& chip = Bind(Identity(0x0530));
    // The numbers after the address are the bits of the clock and of the data line. The two
    // devices have them the other way round, so a mix-up of the lines would show in the latch.
    auto& port74 = board().AddPortDevice(0x74, 0, 1);
    auto& port40 = board().AddPortDevice(0x40, 1, 0);
    chip.PortShadow = 0xFF;

    EXPECT_EQ(SetI2cDataLine(&chip, 2, 0), kChipOk);
    // Data of bus 2 is bit 1, so 0xFF becomes 0xFD. The port takes whole bytes, and the shadow
    // supplies the seven bits that must not change.
    EXPECT_EQ(chip.PortShadow, 0xFDu);
    EXPECT_EQ(port74.Latch(), 0xFD);
    EXPECT_EQ(board().PinBus(1).Transcript(), "S 74+ FD+ P");
    EXPECT_FALSE(port74.CarriedBus().Data());

    board().ClearLogs();
    EXPECT_EQ(SetI2cClockLine(&chip, 4, 1), kChipOk);
    // One shadow serves both devices. Raising bit 1 for the clock of bus 4 brings it back to 0xFF,
    // while the device at 0x74 keeps its latch of 0xFD and its single write.
    EXPECT_EQ(chip.PortShadow, 0xFFu);
    EXPECT_EQ(port40.Latch(), 0xFF);
    EXPECT_EQ(port74.Writes(), 1u);
    EXPECT_EQ(board().PinBus(1).Transcript(), "S 40+ FF+ P");

    // Reading a line reads the port's pins: data of bus 2 is low, its clock high.
    board().ClearLogs();
    uint32_t level = 9;
    EXPECT_EQ(GetI2cDataLine(&chip, 2, &level), kChipOk);
    EXPECT_EQ(level, 0u);
    // 0x75 is address 0x74 with the read bit set. The one byte read is not acknowledged, as it is
    // also the last. In 0xFD bit 1 is 0, the data line, and bit 0 is 1, the clock.
    EXPECT_EQ(board().PinBus(1).Transcript(), "S 75+ fd- P");
    EXPECT_EQ(GetI2cClockLine(&chip, 2, &level), kChipOk);
    EXPECT_EQ(level, 1u);

    // Buses 6 and 7 take their port addresses from the context.
    auto& port4C = board().AddPortDevice(0x4C, 0, 1);
    chip.PortDeviceAddress = 0x4C;
    EXPECT_EQ(SetI2cClockLine(&chip, 7, 0), kChipOk);
    // The clock of bus 7 is bit 0 here, so the shadow goes from 0xFF to 0xFE.
    EXPECT_EQ(port4C.Latch(), 0xFE);
}

}  // namespace
}  // namespace chiptest
