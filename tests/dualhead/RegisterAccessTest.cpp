// Register fields of one board through RegisterAccess, on the simulated board: memory-mapped
// fields and the process-wide shadow of write-only registers, CRTC extension registers, DAC
// fields, PCI configuration dwords, both TV encoders, an object without a context, the copy's
// status, bad descriptors and two threads on one register.

#include <thread>

#include "chip/ChipTestBoard.h"
#include "dualhead/hardware/RegisterAccess.h"
#include "dualhead/hardware/RegisterShadow.h"

namespace chiptest {
namespace {

// Every case binds a simulated board, reaches it through one or more RegisterAccess objects and
// compares the board's content, its logs and the process-wide RegisterShadow. A descriptor packs a
// field: bits 0 to 4 give its lowest bit, bits 5 to 10 its width, and higher bits are flags such
// as write-only. An object works on its own copy of the context, so a case sets up the context
// first and builds the object afterwards. The shadow outlasts a test, so what one case writes
// there can be seen by the next.
constexpr uint32_t kPvkG = 0x0540;
constexpr uint8_t kPvkGRevision = 0x80;
// 0x400 is 32 << 5, a field of 32 bits at bit 0. Bit 29 on top of it makes reads come from the
// shadow instead of the board.
constexpr uint32_t kWholeWriteOnly = 0x20000400;
constexpr uint32_t kWhole = 0x400;

class RegisterAccessTest : public ChipBoardTest {
protected:
    ChipContext& PvkG() { return Bind(Identity(kPvkG, kPvkGRevision)); }
};

TEST_F(RegisterAccessTest, FieldWritesMergeIntoWhatTheRegisterHeld) {
    ChipContext& chip = PvkG();
    RegisterAccess access(&chip);

    board().SetDac(0x8A, 0xF0);
    // The low bits of the descriptor, 0x42, mean 2 bits at bit 2: 3 << 2 is 0x0C, and merged into
    // 0xF0 it gives 0xFC.
    EXPECT_EQ(0, access.WriteDacField(0x8A, 0x20100042, 3));
    EXPECT_EQ(0xFC, board().Dac(0x8A));
    uint32_t field = 0;
    EXPECT_EQ(0, access.ReadDacField(0x8A, 0x20100042, &field));
    EXPECT_EQ(3u, field);

    // Each row is written over a known content, so bits outside the field show whether they were
    // kept. In the first row 0xFF is cut to three bits, 7, and 7 << 4 is 0x70; the second clears
    // the same bits out of all ones.
    const struct {
        uint32_t descriptor;
        uint32_t before;
        uint32_t value;
        uint32_t after;
    } cases[] = {
        {0x64, 0x00000000, 0xFF, 0x00000070},        // 3 bits at bit 4
        {0x64, 0xFFFFFFFF, 0x00, 0xFFFFFF8F},
        {kWhole, 0x5A5A5A5A, 0x12345678, 0x12345678},
        {0x3F, 0x00000000, 0x01, 0x80000000},        // 1 bit at bit 31
        {0x1F0, 0x0000FFFF, 0xABCD, 0x2BCDFFFF},     // 15 bits at bit 16: the top bit is cut
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.descriptor << " " << c.before);
        board().RegWrite32(0x2C00, c.before);
        EXPECT_EQ(0, access.WriteMmioField(0x2C00, c.descriptor, c.value));
        EXPECT_EQ(c.after, board().Dword(0x2C00));
        EXPECT_EQ(0, access.ReadMmioField(0x2C00, c.descriptor, &field));
        // The expected field comes from the register's new content, not from the value passed in,
        // which may be wider: 0xFF written to three bits reads back as 7.
        EXPECT_EQ((c.after & register_field::Mask(c.descriptor)) >> register_field::Shift(c.descriptor), field);
    }
}

TEST_F(RegisterAccessTest, WriteOnlyRegistersReadBackFromTheShadow) {
    ChipContext& chip = PvkG();
    RegisterAccess access(&chip);
    // A content unlike the value written below, so any trace of merging the two would show in the
    // logged write.
    board().RegWrite32(0x3C14, 0x0BADF00D);
    board().ClearLogs();
    EXPECT_EQ(0, access.WriteMmioField(0x3C14, kWholeWriteOnly, 0x12345678));
    EXPECT_EQ(1u, board().RegisterReads(0x3C14)) << "read before it is written";
    ASSERT_EQ(1u, board().RegisterWrites().size());
    EXPECT_EQ(0x12345678u, board().RegisterWrites()[0].value) << "the value as given";

    board().RegWrite32(0x3C14, 0xFFFFFFFF);  // what the hardware answers there
    uint32_t value = 0;
    EXPECT_EQ(0, access.ReadMmioField(0x3C14, kWholeWriteOnly, &value));
    EXPECT_EQ(0x12345678u, value);
    EXPECT_EQ(0, access.ReadMmioField(0x3C14 | register_field::kWriteOnly, kWhole, &value));
    EXPECT_EQ(0x12345678u, value) << "bit 29 of the offset says the same";
    EXPECT_EQ(0, access.ReadMmioField(0x3C14, kWhole, &value));
    // Without bit 29 in either the descriptor or the offset, the read goes to the board and sees
    // what is there now.
    EXPECT_EQ(0xFFFFFFFFu, value);

    // Never written through any object of this process.
    value = 0xDEAD;
    // This offset has to stay unused by other write-only accesses in the process, or the shadow
    // would no longer answer 0.
    EXPECT_EQ(0, access.ReadMmioField(0x2A8C, kWholeWriteOnly, &value));
    EXPECT_EQ(0u, value);
}

TEST_F(RegisterAccessTest, TwoBoardsShareOneShadowSlot) {
    // Both contexts are copies, so changing the instance of one leaves the other as it was.
    ChipContext first = PvkG();
    ChipContext second = first;
    second.PciLocation.Instance = 1;
    RegisterAccess one(&first);
    RegisterAccess other(&second);
    uint32_t value = 0;
    EXPECT_EQ(0, one.WriteMmioField(0x3D44, kWholeWriteOnly, 0x11111111));
    // 0x3D44 | 0x4000 is 0x7D44, and & 0x3FFF brings it back to 0x3D44, the slot the first object
    // has just filled.
    EXPECT_EQ(0, other.WriteMmioField(0x3D44 | 0x4000, kWholeWriteOnly, 0x22222222));
    EXPECT_EQ(0, one.ReadMmioField(0x3D44, kWholeWriteOnly, &value));
    EXPECT_EQ(0x22222222u, value) << "the last write of either, offsets taken & 0x3FFF";
}

TEST_F(RegisterAccessTest, ACrtcExtensionFieldGoesThroughItsIndexAndLeavesTheShadow) {
    ChipContext& chip = PvkG();
    RegisterAccess access(&chip);
    // Shadow offset 6 and CRTC extension index 6 are the same number. Filling the slot first shows
    // whether the extension write below spills into it.
    EXPECT_EQ(0, access.WriteMmioField(6, kWholeWriteOnly, 0xCAFE0006));
    board().SetCrtcExt(6, 0xA5);
    board().ClearLogs();

    // Bits 4 and 5 of 0xA5 hold 10 and become 11, which gives 0xB5.
    EXPECT_EQ(0, access.WriteMmioField(6, 0x200044, 3));  // 2 bits at bit 4
    const auto& writes = board().RegisterWrites();
    // The index is written once for the read and again before the data byte, so a field write
    // takes three writes and one read.
    ASSERT_EQ(3u, writes.size());
    EXPECT_EQ(0x1FDEu, writes[0].offset);
    EXPECT_EQ(6u, writes[0].value);
    EXPECT_EQ(0x1FDEu, writes[1].offset);
    EXPECT_EQ(6u, writes[1].value);
    EXPECT_EQ(0x1FDFu, writes[2].offset);
    EXPECT_EQ(0xB5u, writes[2].value);
    EXPECT_EQ(1u, writes[2].bytes);
    EXPECT_EQ(1u, board().RegisterReads(0x1FDF));
    EXPECT_EQ(0xB5, board().CrtcExt(6));

    uint32_t value = 0;
    EXPECT_EQ(0, access.ReadMmioField(6, 0x200100, &value));
    EXPECT_EQ(0xB5u, value);
    EXPECT_EQ(0, access.ReadMmioField(6, kWholeWriteOnly, &value));
    EXPECT_EQ(0xCAFE0006u, value) << "the shadow keeps what was there";
}

TEST_F(RegisterAccessTest, PciConfigurationWritesAlsoFillTheShadow) {
    ChipContext& chip = PvkG();
    RegisterAccess access(&chip);
    // 84 is a byte offset; the test functions count dwords, hence 84 / 4 = 21 in the check.
    EXPECT_EQ(0, access.WritePciConfig(84, 0x90A409));
    unsigned long config = 0;
    ASSERT_EQ(1, QorTestPciGetConfig(0x1E3D, kPvkG, 0, 84 / 4, &config));
    EXPECT_EQ(0x90A409u, config);
    EXPECT_EQ(0x90A409u, RegisterShadow::Read(84));

    // Changing the dword behind the object's back separates the two sources: with the write-only
    // bit the read still gives 0x90A409 from the shadow, without it 0x77 from the board.
    QorTestPciSetConfig(0x1E3D, kPvkG, 0, 84 / 4, 0x77);
    uint32_t value = 0;
    EXPECT_EQ(0, access.ReadPciConfig(84 | register_field::kWriteOnly, &value));
    EXPECT_EQ(0x90A409u, value);
    EXPECT_EQ(0, access.ReadPciConfig(84, &value));
    EXPECT_EQ(0x77u, value);
}

TEST_F(RegisterAccessTest, TheI2cEncodersWideRegisterIsWrittenWholeInOneTransfer) {
    ChipContext& chip = PvkG();
    // Set before the RegisterAccess is built, because its copy of the context is what decides how
    // the encoder is reached.
    chip.EncoderAddress = 0x36;
    chip.EncoderVersion = 0x14;
    auto& encoder = board().AddExternalTvEncoder(0x36, 0x14);
    RegisterAccess access(&chip);
    board().ClearLogs();
    // The four bytes go out lowest first after the device address and the register number:
    // 0x11223344 is sent as 44, 33, 22, 11.
    EXPECT_EQ(0, access.WriteI2cField(2, 0x10400, 0x11223344));
    EXPECT_EQ("S 36+ 02+ 44+ 33+ 22+ 11+ P", board().PinBus(1).Transcript());
    uint32_t value = 0;
    EXPECT_EQ(0, access.ReadI2cField(2, 0x10100, &value));
    EXPECT_EQ(0x11223344u, value) << "all four bytes, unmasked";

    encoder.Registers()[0x40] = 0xF0;
    board().ClearLogs();
    // A narrow field needs the old byte first: one transfer reads 0xF0 through the read address
    // 37, a second writes 0xF5 to 36.
    EXPECT_EQ(0, access.WriteI2cField(0x40, 0x60, 5));  // 3 bits at bit 0
    EXPECT_EQ(0xF5, encoder.Registers()[0x40]);
    EXPECT_EQ("S 37+ 40+ f0- P S 36+ 40+ F5+ P", board().PinBus(1).Transcript());
    EXPECT_EQ(0, access.ReadI2cField(0x40, 0x60, &value));
    EXPECT_EQ(5u, value);
}

TEST_F(RegisterAccessTest, EncoderPortFieldsGoThroughTheDacPair) {
    ChipContext& chip = PvkG();
    RegisterAccess access(&chip);
    board().TvEncoderRegisters()[0x21] = 0x81;
    board().ClearLogs();
    // The lower six bits of 0x81 are replaced and bit 7 stays: 0x80 | 0x2A = 0xAA.
    EXPECT_EQ(0, access.WriteTvEncoderField(0x21, 0xC0, 0x2A));  // 6 bits at bit 0
    EXPECT_EQ(0xAA, board().TvEncoder(0x21));
    uint32_t value = 0;
    EXPECT_EQ(0, access.ReadTvEncoderField(0x21, 0xC0, &value));
    EXPECT_EQ(0x2Au, value);
    bool selected = false;
    for (const standin::boards::DacWrite& write : board().DacWrites()) {
        selected = selected || (write.index == 0x87 && write.value == 0x21);
    }
    EXPECT_TRUE(selected);
}

TEST_F(RegisterAccessTest, WithoutAContextNothingIsReachedAndReadsAreDefined) {
    // The board is bound although the object gets no context, so that its logs can show that
    // nothing arrived.
    PvkG();
    RegisterAccess access(nullptr);
    EXPECT_FALSE(access.HasContext());
    board().SetDac(0x8A, 0xF0);
    EXPECT_EQ(0, access.WriteDacField(0x8A, 0x100100, 1));
    EXPECT_EQ(0, access.WriteMmioField(0x2C00, kWhole, 1));
    EXPECT_EQ(0, access.WritePciConfig(84, 1));
    EXPECT_EQ(0, access.WriteI2cField(2, 0x10400, 1));
    EXPECT_EQ(0, access.WriteTvEncoderField(0x21, 0x100, 1));
    EXPECT_TRUE(board().RegisterWrites().empty());
    EXPECT_TRUE(board().DacWrites().empty());

    uint32_t values[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(0, access.ReadDacField(0x8A, 0x100100, &values[0]));
    EXPECT_EQ(0, access.ReadI2cField(2, 0x10400, &values[1]));
    EXPECT_EQ(0, access.ReadTvEncoderField(0x21, 0x100, &values[2]));
    EXPECT_EQ(0, access.ReadPciConfig(84, &values[3]));
    EXPECT_EQ(0, access.ReadMmioField(0x2C00, kWhole, &values[4]));
    EXPECT_EQ(0, access.ReadMmioField(0x2C00, kWholeWriteOnly, &values[5]));
    // The values start at 7 to tell a stored zero from an untouched variable. DAC, I2C and encoder
    // reads store 0, while PCI and memory-mapped reads leave the caller's value alone, so such a
    // caller must initialise it.
    const uint32_t expected[6] = {0, 0, 0, 7, 7, 7};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(expected[i], values[i]) << "accessor " << i;
    }
}

TEST_F(RegisterAccessTest, NoEncoderAnsweringStillAnswersZero) {
    ChipContext& chip = Bind(Identity(0x0530));  // no integrated encoder
    chip.EncoderAddress = 0x34;
    chip.EncoderVersion = 0x14;  // said to be there, but nothing answers
    RegisterAccess access(&chip);
    uint32_t value = 9;
    EXPECT_EQ(0, access.WriteI2cField(0x40, 0x100, 1));
    EXPECT_EQ(0, access.ReadI2cField(0x40, 0x100, &value));
    EXPECT_EQ(0u, value);
    value = 9;
    chip.EncoderVersion = 0;
    // A new object is needed for the changed version to count, since the first one keeps its copy.
    RegisterAccess port(&chip);
    EXPECT_EQ(0, port.WriteTvEncoderField(0x21, 0x100, 1));
    EXPECT_EQ(0, port.ReadTvEncoderField(0x21, 0x100, &value));
    EXPECT_EQ(0u, value);
}

// An error held in the copy (from the head, or left by a failed read-back) would make every
// later DAC, encoder and PCI access of the object a silent no-op.
TEST_F(RegisterAccessTest, AnErrorInTheCopyDoesNotSilenceLaterAccesses) {
    ChipContext& chip = PvkG();
    board().SetTvEncoderFault(0x21, 0x01);
    RegisterAccess access(&chip);
    // The fault makes the read-back of 0x40 differ from what was written, which leaves an error in
    // the object's copy while the call itself still returns 0.
    EXPECT_EQ(0, access.WriteTvEncoderField(0x21, 0x100, 0x40));
    EXPECT_NE(kChipOk, access.Context()->Status) << "the read-back differed";
    board().SetTvEncoderFault(0x21, 0);
    EXPECT_EQ(0, access.WriteTvEncoderField(0x22, 0x100, 0x41));
    EXPECT_EQ(0x41, board().TvEncoder(0x22));
    EXPECT_EQ(0, access.WriteDacField(0x8A, 0x100100, 0x5C));
    EXPECT_EQ(0x5C, board().Dac(0x8A));

    // Here the error is already in the head's context and enters the new object with the copy.
    chip.Status = kChipNotSupported;
    RegisterAccess copied(&chip);
    EXPECT_EQ(0, copied.WriteDacField(0x8B, 0x100100, 0x6D));
    EXPECT_EQ(0x6D, board().Dac(0x8B));
    EXPECT_EQ(0, copied.WritePciConfig(88, 0x1234));
    unsigned long config = 0;
    QorTestPciGetConfig(0x1E3D, kPvkG, 0, 88 / 4, &config);
    EXPECT_EQ(0x1234u, config);
    uint32_t value = 0;
    EXPECT_EQ(0, copied.ReadTvEncoderField(0x22, 0x100, &value));
    EXPECT_EQ(0x41u, value);
}

TEST_F(RegisterAccessTest, DescriptorsWithoutAFieldAndDwordsPastTheApertureTouchNothing) {
    ChipContext& chip = PvkG();
    RegisterAccess access(&chip);
    board().SetDac(0x8A, 0x33);
    const uint32_t noField[] = {0x0, 0x1F, 0x21 << 5, 0x3F << 5};  // widths 0, 0, 33, 63
    for (const uint32_t descriptor : noField) {
        SCOPED_TRACE(descriptor);
        board().ClearLogs();
        EXPECT_EQ(0, access.WriteMmioField(0x2C00, descriptor, 0xFFFFFFFF));
        // The same descriptors are tried with the CRTC extension flag, because that route must not
        // even write its index.
        EXPECT_EQ(0, access.WriteMmioField(6, descriptor | register_field::kCrtcExtension, 1));
        EXPECT_EQ(0, access.WriteDacField(0x8A, descriptor, 0xFF));
        EXPECT_EQ(0, access.WriteTvEncoderField(0x21, descriptor, 0xFF));
        EXPECT_TRUE(board().RegisterWrites().empty());
        EXPECT_TRUE(board().DacWrites().empty());
        uint32_t value = 5;
        // Unlike the writes, a read with such a descriptor has an effect: it stores 0 over the 5.
        EXPECT_EQ(0, access.ReadDacField(0x8A, descriptor, &value));
        EXPECT_EQ(0u, value);
    }
    board().ClearLogs();
    // The aperture is 0x4000 bytes long, so the last whole dword starts at 0x3FFC. From 0x3FFE it
    // would end at 0x4002, and from 0x3FFD at 0x4001.
    EXPECT_EQ(0, access.WriteMmioField(0x3FFE, kWhole, 1));
    uint32_t value = 5;
    EXPECT_EQ(0, access.ReadMmioField(0x3FFD, kWhole, &value));
    EXPECT_EQ(0u, value);
    EXPECT_EQ(0u, board().Faults()) << "nothing past the aperture";
    EXPECT_TRUE(board().RegisterWrites().empty());
}

// Each thread keeps setting a field of its own in one register: a read-modify-write that
// another thread's write slips into loses that write.
TEST_F(RegisterAccessTest, TwoThreadsOnOneRegisterKeepEachOthersFields) {
    ChipContext& chip = PvkG();
    board().RegWrite32(0x2C00, 0);
    auto run = [&](uint32_t shift) {
        // Each thread has an object of its own, so whatever keeps the read and the write together
        // must be shared between objects.
        RegisterAccess access(&chip);
        for (uint32_t i = 1; i <= 2000; ++i) {
            // The descriptor is 8 bits at bit 0 for one thread and at bit 16 for the other.
            access.WriteMmioField(0x2C00, 8 << 5 | shift, i & 0xFF);
            // Both threads write the whole of this register, and both end with 2000, so the
            // shadow's final value does not depend on which finishes last.
            access.WriteMmioField(0x3C18, kWholeWriteOnly, i);
        }
    };
    std::thread low(run, 0);
    std::thread high(run, 16);
    low.join();
    high.join();
    EXPECT_EQ(0x00D000D0u, board().Dword(0x2C00));  // 2000 & 0xFF in both fields
    EXPECT_EQ(2000u, RegisterShadow::Read(0x3C18));
}

}  // namespace
}  // namespace chiptest
