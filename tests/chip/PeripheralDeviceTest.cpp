// The second output device's byte and register reads, and the device of 16-bit registers:
// its id, reset and register writes on the board model's devices, and what an absent device
// gives.

#include "ChipTestBoard.h"
#include "chip/detect/DetectServices.h"
#include "chip/detect/DeviceServices.h"
#include "chip/platform/ApertureRegs.h"
#include "standins/boards/Peripherals.h"

namespace chiptest {
namespace {

using standin::boards::CommandRegisterDevice;
using standin::boards::SecondOutputChip;

class PeripheralDevice : public ChipBoardTest {
protected:
    // Only binds the chip. Most tests here set the device address in the context by hand and call
    // the services directly; the feature bit test binds for itself and runs detection.
    ChipContext& Chip() { return Bind(Identity(0x0530)); }
    standin::boards::I2cBus& Bus1() { return board().PinBus(1); }
};

TEST_F(PeripheralDevice, PortByteReadAndWritten) {
    ChipContext& chip = Chip();
    chip.SecondDeviceAddress = 0x74;
    // Not 0, so the 0 expected after the read must have been written by it.
    uint8_t value = 0x5A;
    EXPECT_EQ(SecondDeviceReadByte(&chip, &value), kChipOk);
    EXPECT_EQ(value, 0);  // nobody there: 0 and no code
    EXPECT_EQ(SecondDeviceWriteByte(&chip, 0x12), kChipOk);

    // 0x3A is 0x74 shifted right by one. From here on the same calls reach a device.
    auto& port = board().AddDevice<standin::boards::PortDevice>(Bus1(), uint8_t{0x3A}, VirtualNow);
    EXPECT_EQ(SecondDeviceWriteByte(&chip, 0xA5), kChipOk);
    EXPECT_EQ(port.Latch(), 0xA5);
    EXPECT_EQ(SecondDeviceReadByte(&chip, &value), kChipOk);
    EXPECT_EQ(value, 0xA5);
}

TEST_F(PeripheralDevice, RegisterChipIdAndAbsentChip) {
    ChipContext& chip = Chip();
    chip.SecondDeviceAddress = 0x70;
    uint8_t kept = 0x5A;
    // Unlike the plain byte read, a register read reports an absent device and leaves the caller's
    // variable as it was.
    EXPECT_EQ(SecondDeviceReadReg(&chip, 2, &kept), kSecondDeviceReadFailed);
    EXPECT_EQ(kept, 0x5A);
    // The address is refused on the write that would carry the register index, so a stop follows
    // and no read is tried.
    EXPECT_EQ(Bus1().Transcript(), "S 70- P");

    // The failure stays recorded in the context and would hold back the calls below.
    chip.Status = kChipOk;
    board().AddDevice<SecondOutputChip>(Bus1(), 0x60001u);
    uint32_t id = 0;
    EXPECT_EQ(SecondDeviceReadId(&chip, &id), kChipOk);
    EXPECT_EQ(id, 0x60001u);
    // Callers that go through the service table must reach the same function as the direct call
    // above.
    EXPECT_EQ(chip.Services.SecondOutput->SecondDeviceReadId, &SecondDeviceReadId);
}

TEST_F(PeripheralDevice, SixteenBitDeviceIdAndWrites) {
    ChipContext& chip = Chip();
    // Not 0, to show that an absent device yields an id of 0 with kChipOk and does not leave the
    // variable alone.
    uint32_t id = 7;
    EXPECT_EQ(ReadI2cDeviceId(&chip, 0x84, &id), kChipOk);
    EXPECT_EQ(id, 0u);

    auto& device = board().AddDevice<CommandRegisterDevice>(Bus1(), uint8_t{0x84}, 0x12345678u);
    EXPECT_EQ(ReadI2cDeviceId(&chip, 0x84, &id), kChipOk);
    EXPECT_EQ(id, 0x12345678u);

    // ReadI2cDeviceId takes the address as an argument, but the register write takes it from the
    // context.
    chip.IdDeviceAddress = 0x84;
    EXPECT_EQ(WriteI2cDeviceReg(&chip, 0x0113, 0xBEEF), kChipOk);
    // The device model files the value under 0x13, while its access log keeps the full 0x0113 that
    // was sent.
    EXPECT_EQ(device.Register(0x13), 0xBEEF);
    // Just the write is logged: the id read made before it does not count as an access.
    ASSERT_EQ(device.Accesses().size(), 1u);
    EXPECT_EQ(device.Accesses()[0].reg, 0x0113);
    EXPECT_EQ(device.Accesses()[0].value, 0xBEEF);
}

TEST_F(PeripheralDevice, AFailedResetStopsTheInitialisation) {
    ChipContext& chip = Chip();
    // A witness at another address of the same group: no write meant for 0x80 may end up here.
    auto& device = board().AddDevice<CommandRegisterDevice>(Bus1(), uint8_t{0x88}, 1u);
    chip.IdDeviceAddress = 0x80;  // nothing there
    EXPECT_EQ(InitI2cDeviceA(&chip), kIdDeviceResetFailed);
    EXPECT_EQ(Bus1().Transcript(), "S 80-");  // no stop step of its own, nothing after it
    // Without this the write below could return the held reset error in place of its own.
    chip.Status = kChipOk;
    EXPECT_EQ(WriteI2cDeviceReg(&chip, 7, 1), kIdDeviceWriteFailed);
    EXPECT_TRUE(device.Accesses().empty());
}

// The feature bit goes to the second output device's port when detection found one, on a
// board without the second-output table too, else to the control register.
TEST_F(PeripheralDevice, FeatureBitOnThePortOrTheControlRegister) {
    const struct {
        const char* name;
        uint32_t device;
        uint32_t outputs;
        uint8_t port;  // 0: none
        uint8_t options;
        ChipStatus status;
        // Enabling ORs 0xA8 into what the port already holds: 0x13 | 0xA8 is 0xBB, and the bits of
        // 0x13 survive. Where the feature is not allowed the latch stays at 0x13. Not compared
        // when there is no port.
        uint8_t latch;
        uint32_t control;
    } cases[] = {
        {.name = "PvkH port", .device = 0x0550, .outputs = kOutputFeatureBit, .port = 0x74,
         .options = 0, .status = kChipOk, .latch = 0x13 | 0xA8, .control = 0},
        {.name = "PvkD port, option", .device = 0x0530, .outputs = kOutputFeatureBit,
         .port = 0x4C, .options = kBoardOptionSecondDevice, .status = kChipOk,
         .latch = 0x13 | 0xA8, .control = 0},
        {.name = "no port", .device = 0x0550, .outputs = kOutputFeatureBit, .port = 0,
         .options = 0, .status = kChipOk, .latch = 0, .control = kControlFeatureBit},
        {.name = "not allowed", .device = 0x0550, .outputs = 0, .port = 0x74, .options = 0,
         .status = kChipFeatureBitAbsent, .latch = 0x13, .control = 0},
    };
    for (const auto& c : cases) {
        ChipContext& chip = Bind(Identity(c.device));
        chip.BoardOptions = c.options;
        // Without kOutputFeatureBit here the request is refused and neither the port nor the
        // control register changes, even if a port was found.
        chip.OutputCapabilities = c.outputs;
        standin::boards::PortDevice* port = nullptr;
        if (c.port != 0) {
            port = &board().AddDevice<standin::boards::PortDevice>(
                Bus1(), static_cast<uint8_t>(c.port >> 1), VirtualNow);
        }
        ASSERT_EQ(DetectPeripherals(&chip), kChipOk);
        // Gives the port a known content first, so that the check can tell a merge from a plain
        // overwrite.
        SecondDeviceWriteByte(&chip, 0x13);
        EXPECT_EQ(ChipEnableFeatureBit(&chip), c.status) << c.name;
        if (port != nullptr) {
            EXPECT_EQ(port->Latch(), c.latch) << c.name;
        }
        // Read from the board, not through the chip code. It must stay 0 when the port took the
        // feature bit, as only one of the two places is used.
        EXPECT_EQ(board().Dword(kRegControl) & kControlFeatureBit, c.control) << c.name;
    }
}

}  // namespace
}  // namespace chiptest
