// Monitor EDID over DDC: one read transaction, the layer's read entry, and the read of a
// head's block with its retries, the slower speed of the late tries and the reuse of an
// unchanged block behind a port device.

#include "ChipTestBoard.h"
#include "EdidBlocks.h"
#include "chip/monitor/MonitorApi.h"
#include "chip/monitor/MonitorServices.h"

namespace chiptest {
namespace {

class DdcRead : public ChipBoardTest {
protected:
    ChipContext& Chip() { return Bind(Identity(0x0530)); }
    standin::boards::Eeprom24C02& Monitor(standin::boards::I2cBus& bus, const EdidBytes& b) {
        auto& eeprom = board().AddEeprom(bus, 0x50);
        std::memcpy(eeprom.Memory().data(), b.data(), b.size());
        return eeprom;
    }
};

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(DdcRead, ChipReadEdidReadsEitherHalfAndChecksItsSum) {
    ChipContext& chip = Chip();
    EdidBytes b = Edid1Block();
    b[35] = 0x21;
    SetChecksum(b);
    auto& eeprom = Monitor(board().PinBus(0), b);
    uint8_t out[128] = {};
    EXPECT_EQ(ChipReadEdid(&chip, 0, out), kChipOk);
    EXPECT_EQ(std::memcmp(out, b.data(), 128), 0);
    EXPECT_EQ(ChipReadEdid(&chip, 2, out), kReadEdidBadHalf);

    eeprom.Memory()[35] = 0x20;  // the sum is now off by one
    uint8_t kept[128] = {0x5A};
    EXPECT_EQ(ChipReadEdid(&chip, 0, kept), kReadEdidBadSum);
    EXPECT_EQ(kept[0], 0x5A);
    EXPECT_EQ(kept[1], 0);
}

TEST_F(DdcRead, NoMonitorEndsWithTheNotAcknowledgeStep) {
    ChipContext& chip = Chip();
    uint8_t out[128] = {0x5A};
    EXPECT_EQ(ChipReadEdid(&chip, 0, out), kDdcReadFailed);
    EXPECT_EQ(out[0], 0x5A);
    EXPECT_EQ(board().PinBus(0).Transcript(), "S A0- P");
    // A count of 0 reads nothing.
    board().ClearLogs();
    chip.Status = kChipOk;
    EXPECT_EQ(DdcReadTransfer(&chip, 0, 0xA0, 0, out, 0), kChipOk);
    EXPECT_EQ(board().PinBus(0).Transcript(), "");
}

TEST_F(DdcRead, ASlowMonitorIsReadOnTheFourteenthTry) {
    ChipContext& chip = Chip();
    Monitor(board().PinBus(0), Edid1Block());
    board().PinBus(0).SetMinimumClockHigh(28);
    EXPECT_EQ(ReadEdidBlock(&chip, 0, 0, 0xA0, 16, 1000), kChipOk);
    EXPECT_EQ(chip.Monitor[0].Words[kMonFlags], kMonPresentAndEdid);
    EXPECT_EQ(chip.Monitor[0].Words[kMonVersion], 0x13u);
    // Fourteen tries whose address the monitor never took in, then one read of 128 bytes.
    const std::string transcript = board().PinBus(0).Transcript();
    EXPECT_EQ(Count(transcript, "S P"), 14u) << transcript;
    EXPECT_EQ(Count(transcript, "A1+"), 1u);
}

TEST_F(DdcRead, AWrongSumIsTriedEveryTimeAndLeavesNoEdid) {
    ChipContext& chip = Chip();
    EdidBytes b = Edid1Block();
    b[127] ^= 1;
    Monitor(board().PinBus(0), b);
    chip.Monitor[0].Words[kMonFlags] = kMonitorPresent | kMonHasEdid;
    chip.Monitor[0].Words[kMonVersion] = 0x13;
    EXPECT_EQ(ReadEdidBlock(&chip, 0, 0, 0xA0, 16, 0), kChipOk);
    EXPECT_EQ(Count(board().PinBus(0).Transcript(), "A1+"), 16u);
    EXPECT_EQ(chip.Monitor[0].Words[kMonFlags], kMonitorPresent);
    EXPECT_EQ(chip.Monitor[0].Words[kMonVersion], 0u);
}

TEST_F(DdcRead, AnUnchangedMonitorBehindAPortIsComparedNotReadAgain) {
    ChipContext& chip = Chip();
    auto& port = board().AddPortDevice(0x44, 0, 1);
    chip.PortShadow = 0xFF;
    Monitor(port.CarriedBus(), Edid1Block());
    EXPECT_EQ(ReadEdidBlock(&chip, 1, 3, 0xA0, 4, 0), kChipOk);
    EXPECT_EQ(chip.Monitor[1].Words[kMonVersion], 0x13u);
    const size_t firstRead = port.CarriedBus().Events().size();
    EXPECT_EQ(Count(port.CarriedBus().Transcript(), "A1+"), 1u);

    port.CarriedBus().ClearLog();
    chip.Monitor[1].Words[kMonFlags] = 0;
    std::memset(MonitorBlock(&chip, 1) + 100, 0, 4);  // stale bytes the reuse must keep
    MonitorBlock(&chip, 1)[100] = Edid1Block()[100];
    EXPECT_EQ(ReadEdidBlock(&chip, 1, 3, 0xA0, 4, 0), kChipOk);
    const std::string second = port.CarriedBus().Transcript();
    EXPECT_EQ(Count(second, "A1+"), 1u) << second;
    // Address, offset, address and 20 bytes, against 128 the first time.
    EXPECT_LT(port.CarriedBus().Events().size(), firstRead);
    EXPECT_EQ(chip.Monitor[1].Words[kMonFlags], kMonPresentAndEdid);
}

}  // namespace
}  // namespace chiptest
