// The second output device's readiness, the register chip's register 9, and the synthesizer
// behind a port device with the search for its settings.
#include "ChipTestBoard.h"
#include "chip/detect/DeviceServices.h"
#include "standins/boards/Peripherals.h"

namespace chiptest {
namespace {

using standin::boards::PortDevice;
using standin::boards::SecondOutputChip;
using standin::boards::SerialSynthesizer;

class SecondOutput : public ChipBoardTest {
protected:
    ChipContext& WithPort(uint8_t pulledLow) {
        ChipContext& chip = Bind(Identity(0x0530));
        chip.SecondDeviceAddress = 0x44;
        port_ = &board().AddPortDevice(0x44, 0, 1);
        port_->SetPulledLow(pulledLow);
        return chip;
    }
    ChipContext& WithChip(uint8_t reg9) {
        ChipContext& chip = Bind(Identity(0x0530));
        chip.SecondDeviceAddress = SecondOutputChip::kAddress;
        chip.SecondDeviceId = 0x40001;
        chip_ = &board().AddDevice<SecondOutputChip>(board().PinBus(1), 0x40001);
        chip_->Registers()[9] = reg9;
        return chip;
    }
    PortDevice* port_ = nullptr;
    SecondOutputChip* chip_ = nullptr;
};

TEST_F(SecondOutput, ReadyOnlyWithBitFourClearAndBitSixSet) {
    const struct {
        uint8_t pulledLow;
        uint8_t ready;
    } cases[] = {{0x10, 1}, {0x00, 0}, {0x50, 0}, {0x40, 0}};
    for (const auto& c : cases) {
        ChipContext& chip = WithPort(c.pulledLow);
        uint8_t ready = 0xEE;
        EXPECT_EQ(SecondDeviceIsReady(&chip, &ready), kChipOk);
        EXPECT_EQ(ready, c.ready) << int{c.pulledLow};
    }
}

TEST_F(SecondOutput, RegisterNine) {
    ChipContext& chip = WithChip(0x02);
    uint32_t result = 0;
    EXPECT_EQ(SecondDeviceCheckReg9(&chip, &result), kChipOk);
    EXPECT_EQ(result, 3u);
    EXPECT_EQ(chip_->Registers()[9], 0x03);
    EXPECT_EQ(SecondDeviceCheckReg9(&chip, &result), kChipOk);
    EXPECT_EQ(result, 1u);

    ChipContext& mode = WithChip(0xFF);
    EXPECT_EQ(SecondDeviceSetReg9Mode(&mode, 1), kChipOk);
    EXPECT_EQ(chip_->Registers()[9], 0x9F);
    EXPECT_EQ(SecondDeviceSetReg9Mode(&mode, 0), kChipOk);
    EXPECT_EQ(chip_->Registers()[9], 0x8F);

    // Nothing at the address: the read fails and writes nothing.
    ChipContext& absent = Bind(Identity(0x0530));
    absent.SecondDeviceAddress = SecondOutputChip::kAddress;
    EXPECT_EQ(SecondDeviceCheckReg9(&absent, &result), kSecondDeviceReadFailed);
    EXPECT_EQ(result, 0u);
}

TEST_F(SecondOutput, TheSynthesizerLoadsTheSearchedWord) {
    const struct {
        uint32_t khz;
        uint32_t word;
    } cases[] = {{25175, 0xBED0BA}, {130000, 0xB886F6}};
    for (const auto& c : cases) {
        ChipContext& chip = WithPort(0);
        SerialSynthesizer synthesizer(*port_);
        EXPECT_EQ(SecondDevicePllSearch(&chip, c.khz), kChipOk);
        EXPECT_EQ(synthesizer.Loaded(), std::vector<uint32_t>{c.word}) << c.khz;
        ASSERT_EQ(port_->Latched().size(), 74u);
        EXPECT_EQ(port_->Latched().front(), 0xFF & 0x73);
        EXPECT_EQ(port_->Latched().back() & 0x8C, 0x88);
    }
    // 25175 kHz: three doublings, M 33, N 58, the multiplier of 8.
    EXPECT_EQ(0xBED0BAu & 0x7F, 58u);
    EXPECT_EQ((0xBED0BAu >> 7) & 0x7F, 33u);
    EXPECT_EQ(0xBED0BAu >> 14, 0x2E2u | 3u << 3 | 1u);

    ChipContext& chip = WithPort(0);
    EXPECT_EQ(SecondDevicePllSearch(&chip, 0), kSecondDeviceNoFrequency);
    EXPECT_TRUE(port_->Latched().empty());
}

}  // namespace
}  // namespace chiptest
