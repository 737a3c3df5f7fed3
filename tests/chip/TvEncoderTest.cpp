// Register access of both TV encoders: the external one with its own read transaction and its
// retries, the integrated one behind two DAC registers, field packing, the register sets, the
// hold register and the TV port device.

#include "ChipTestBoard.h"
#include "chip/tv/TvEncoderAccess.h"
#include "chip/tv/TvEncoderRegs.h"
#include "chip/tv/TvRegisterSets.h"

namespace chiptest {
namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class TvEncoder : public ChipBoardTest {
protected:
    ChipContext& External(uint8_t address = 0x36) {
        ChipContext& chip = Bind(Identity(0x0530));
        chip.EncoderAddress = address;
        chip.EncoderVersion = 0x14;
        return chip;
    }
    ChipContext& Integrated(uint32_t device = 0x0540, uint8_t revision = 0x80) {
        return Bind(Identity(device, revision));
    }
};

TEST_F(TvEncoder, TheExternalEncoderReadsFromTheNumberAfterTheReadAddress) {
    ChipContext& chip = External();
    auto& encoder = board().AddExternalTvEncoder(0x36, 0x14);
    const uint8_t out[4] = {0x01, 0x82, 0x03, 0xC4};
    EXPECT_EQ(ExtEncoderWriteRegs(&chip, 0x80, out, 4), kChipOk);
    EXPECT_EQ(board().PinBus(1).Transcript(), "S 36+ 80+ 01+ 82+ 03+ C4+ P");
    EXPECT_EQ(encoder.Registers()[0x83], 0xC4);

    board().ClearLogs();
    uint8_t in[4] = {};
    EXPECT_EQ(ExtEncoderReadRegs(&chip, 0x80, in, 4), kChipOk);
    EXPECT_EQ(std::vector<uint8_t>(in, in + 4), std::vector<uint8_t>(out, out + 4));
    EXPECT_EQ(board().PinBus(1).Transcript(), "S 37+ 80+ 01+ 82+ 03+ c4- P");

    // The version register, through the common path with a slave that stretches the clock.
    encoder.SetStretch(35);
    uint8_t version = 0;
    EXPECT_EQ(EncoderReadRegs(&chip, kExtEncoderVersion, &version, 1), kChipOk);
    EXPECT_EQ(version, 0x14);
}

TEST_F(TvEncoder, AMissingExternalEncoderIsTriedThreeTimes) {
    ChipContext& chip = External(0x34);
    uint8_t bytes[2] = {0x11, 0x22};
    EXPECT_EQ(ExtEncoderReadRegs(&chip, 0x80, bytes, 2), kExtEncoderReadFailed);
    const std::string reads = board().PinBus(1).Transcript();
    EXPECT_EQ(Count(reads, "35-"), 3u) << reads;
    EXPECT_EQ(Count(reads, "P"), 3u) << reads;

    board().ClearLogs();
    chip.Status = kChipOk;
    EXPECT_EQ(ExtEncoderWriteRegs(&chip, 0x80, bytes, 2), kExtEncoderWriteFailed);
    const std::string writes = board().PinBus(1).Transcript();
    EXPECT_EQ(Count(writes, "34-"), 3u) << writes;
    EXPECT_EQ(Count(writes, "80"), 0u) << writes;
}

TEST_F(TvEncoder, ACountOfZeroMovesOneExternalByte) {
    ChipContext& chip = External();
    auto& encoder = board().AddExternalTvEncoder(0x36, 0x14);
    encoder.Registers()[0x90] = 0x5E;
    uint8_t byte = 0;
    EXPECT_EQ(ExtEncoderReadRegs(&chip, 0x90, &byte, 0), kChipOk);
    EXPECT_EQ(byte, 0x5E);
    const uint8_t out = 0x6F;
    EXPECT_EQ(ExtEncoderWriteRegs(&chip, 0x91, &out, 0), kChipOk);
    EXPECT_EQ(encoder.Registers()[0x91], 0x6F);
    EXPECT_EQ(encoder.Registers()[0x92], 0);
}

TEST_F(TvEncoder, RetriesStartFromAClearedStatus) {
    ChipContext& chip = External();
    board().AddExternalTvEncoder(0x36, 0x14);
    chip.Status = kChipI2cSpeedLowered;
    uint8_t byte = 0;
    EXPECT_EQ(ExtEncoderReadRegs(&chip, 0x80, &byte, 1), kChipOk);
    chip.Status = kChipNotSupported;
    board().ClearLogs();
    EXPECT_EQ(ExtEncoderReadRegs(&chip, 0x80, &byte, 1), kChipNotSupported);
    EXPECT_EQ(board().PinBus(1).Transcript(), "");
}

TEST_F(TvEncoder, AnExternalEncoderIsUsedWhateverTheChip) {
    ChipContext& chip = Integrated();
    chip.EncoderAddress = 0x36;
    chip.EncoderVersion = 0x13;
    auto& encoder = board().AddExternalTvEncoder(0x36, 0x13);
    const uint8_t out[2] = {0x12, 0x34};
    EXPECT_EQ(EncoderWriteRegs(&chip, 10, out, 2), kChipOk);
    EXPECT_EQ(encoder.Registers()[11], 0x34);
    EXPECT_EQ(board().TvEncoder(11), 0);
}

TEST_F(TvEncoder, TheIntegratedEncoderWrapsItsRegisterNumbers) {
    for (uint32_t device : {0x0540u, 0x0560u}) {
        ChipContext& chip = Integrated(device, device == 0x0540 ? 0x80 : 0);
        const uint8_t out[4] = {0xA1, 0xA2, 0xA3, 0xA4};
        EXPECT_EQ(EncoderWriteRegs(&chip, 254, out, 4), kChipOk) << device;
        EXPECT_EQ(board().TvEncoder(254), 0xA1);
        EXPECT_EQ(board().TvEncoder(255), 0xA2);
        EXPECT_EQ(board().TvEncoder(0), 0xA3);
        EXPECT_EQ(board().TvEncoder(1), 0xA4);
        uint8_t in[4] = {};
        EXPECT_EQ(EncoderReadRegs(&chip, 254, in, 4), kChipOk);
        EXPECT_EQ(std::vector<uint8_t>(in, in + 4), std::vector<uint8_t>(out, out + 4));
        board().ClearLogs();
        EXPECT_EQ(EncoderWriteRegs(&chip, 5, out, 0), kChipOk);
        EXPECT_TRUE(board().DacWrites().empty());
    }
}

TEST_F(TvEncoder, AnIntegratedReadBackThatDiffersStopsTheWrite) {
    ChipContext& chip = Integrated();
    board().SetTvEncoderFault(255, 0x01);
    const uint8_t out[4] = {0xA1, 0xA2, 0xA3, 0xA4};
    EXPECT_EQ(EncoderWriteRegs(&chip, 254, out, 4), kTvEncoderReadBackDiffers);
    EXPECT_EQ(board().TvEncoder(254), 0xA1);
    EXPECT_EQ(board().TvEncoder(0), 0);
}

TEST_F(TvEncoder, PvkFWithoutAnExternalEncoderHasNone) {
    ChipContext& chip = Integrated(0x0540, 0x7F);
    const uint8_t out[2] = {1, 2};
    uint8_t in[2] = {7, 7};
    EXPECT_EQ(EncoderWriteRegs(&chip, 0, out, 2), kTvEncoderWriteAbsent);
    chip.Status = kChipOk;
    EXPECT_EQ(EncoderReadRegs(&chip, 0, in, 2), kTvEncoderReadAbsent);
    EXPECT_EQ(in[0], 7);
    chip.Status = kChipOk;
    TvRegisterSet1 set{};
    EXPECT_EQ(EncoderWriteRegisterSet1(&chip, &set), kTvEncoderWriteAbsent);
    EXPECT_TRUE(board().DacWrites().empty());
    EXPECT_EQ(board().PinBus(1).MasterTrace(), "");
}

TEST(EncoderFields, PackingPutsTheMostSignificantPartFirst) {
    const struct {
        uint32_t value;
        uint32_t width;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0x1234, 8, {0x34, 0xEE, 0xEE, 0xEE}},
        {0x3FF, 10, {0xFF, 0x03, 0xEE, 0xEE}},
        {0x2A5, 10, {0xA9, 0x01, 0xEE, 0xEE}},
        {0x7FD, 11, {0xFF, 0x05, 0xEE, 0xEE}},
        {0x4081, 15, {0x81, 0x01, 0xEE, 0xEE}},
        {0xABCD, 16, {0xAB, 0xCD, 0xEE, 0xEE}},
        {0x11223344, 32, {0x11, 0x22, 0x33, 0x44}},
        {0x3FF, 12, {0xEE, 0xEE, 0xEE, 0xEE}},
        {0x3FF, 0, {0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const auto& c : cases) {
        uint8_t bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        PackEncoderField(c.value, c.width, bytes);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), c.bytes) << c.width;
        uint32_t back = 0x5555;
        UnpackEncoderField(bytes, c.width, &back);
        const uint32_t mask = c.width >= 32 ? 0xFFFFFFFF : (1u << c.width) - 1;
        EXPECT_EQ(back, EncoderFieldBytes(c.width) != 0 ? c.value & mask : 0x5555u) << c.width;
    }
}

TEST_F(TvEncoder, RegisterSetsLandPackedAndSetTwoWinsAtRegister53) {
    ChipContext& chip = Integrated();
    TvRegisterSet1 one{};
    one.Words[0] = 0x11223344;
    one.Words[7] = 0x5A3;   // register 49, 11 bits
    one.Words[11] = 0x77;   // register 53
    one.Words[12] = 0x3FF;  // register 16, 10 bits
    TvRegisterSet2 two{};
    two.Words[12] = 0x4081;  // register 45, 15 bits
    two.Words[23] = 0x99;    // register 53
    two.Words[26] = 0x42;    // register 56
    EXPECT_EQ(EncoderWriteRegisterSet1(&chip, &one), kChipOk);
    EXPECT_EQ(board().TvEncoder(0), 0x11);
    EXPECT_EQ(board().TvEncoder(1), 0x22);
    EXPECT_EQ(board().TvEncoder(2), 0x33);
    EXPECT_EQ(board().TvEncoder(3), 0x44);
    EXPECT_EQ(board().TvEncoder(49), 0xB4);
    EXPECT_EQ(board().TvEncoder(50), 0x03);
    EXPECT_EQ(board().TvEncoder(16), 0xFF);
    EXPECT_EQ(board().TvEncoder(17), 0x03);
    EXPECT_EQ(board().TvEncoder(53), 0x77);
    EXPECT_EQ(EncoderWriteRegisterSet2(&chip, &two), kChipOk);
    EXPECT_EQ(board().TvEncoder(53), 0x99);
    EXPECT_EQ(board().TvEncoder(45), 0x81);
    EXPECT_EQ(board().TvEncoder(46), 0x01);
    EXPECT_EQ(board().TvEncoder(56), 0x42);
}

TEST_F(TvEncoder, TheHoldRegisterAndTheLevelCopy) {
    ChipContext& chip = Integrated();
    EXPECT_EQ(EncoderSetUpdate(&chip, 0), kChipOk);
    EXPECT_EQ(board().TvEncoder(kTvRegHold), 1);
    EXPECT_EQ(EncoderSetUpdate(&chip, 1), kChipOk);
    EXPECT_EQ(board().TvEncoder(kTvRegHold), 0);
    EXPECT_EQ(EncoderSetUpdate(&chip, 0), kChipOk);
    EXPECT_EQ(EncoderSetUpdate(&chip, 0xFF), kChipOk);
    EXPECT_EQ(board().TvEncoder(kTvRegHold), 0);

    auto& regs = board().TvEncoderRegisters();
    regs[16] = 0xAB;
    regs[17] = 0x02;
    regs[32] = 0x55;
    regs[34] = 0x66;
    EXPECT_EQ(EncoderCopyReg16Levels(&chip), kChipOk);
    EXPECT_EQ(regs[14], 0xAB);
    EXPECT_EQ(regs[15], 0x02);
    EXPECT_EQ(regs[30], 0xAB);
    EXPECT_EQ(regs[31], 0x02);
    EXPECT_EQ(regs[32], 0);
    EXPECT_EQ(regs[34], 0);
}

TEST_F(TvEncoder, ThePortDeviceReadsAndWritesOneByte) {
    ChipContext& chip = Bind(Identity(0x0530));
    chip.PortDeviceAddress = 0x4E;
    uint8_t byte = 0xEE;
    EXPECT_EQ(ReadPortDevice(&chip, &byte), kChipOk);
    EXPECT_EQ(byte, 0);  // nothing answers

    auto& port = board().AddPortDevice(0x4E, 0, 1);
    EXPECT_EQ(WritePortDevice(&chip, 0x5A), kChipOk);
    EXPECT_EQ(port.Latch(), 0x5A);
    EXPECT_EQ(ReadPortDevice(&chip, &byte), kChipOk);
    EXPECT_EQ(byte, 0x5A);
}

}  // namespace
}  // namespace chiptest
