// The chip layer's own platform accessors, not re-pointed, over a board hosted by the stand-in
// core: a context probed and initialised for the board maps both apertures through the core,
// register accesses reach the model through the core's trap, and frame-buffer accesses land in
// plain memory; the dual-head boards' second CRTC and video PLL are added on request.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "chip/core/ChipApi.h"
#include "chip/core/ChipContext.h"
#include "chip/core/ServiceTables.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"
#include "standins/core/app/QorApp.h"

namespace {

// Every case gets a reset core hosting one board, and a context taken through probing,
// initialising and mapping in that order. The cases then write through the chip layer and look at
// the model with the QorTest functions, or set the model and read through the chip layer, so both
// directions are covered. Board 0 is the hosted one; index 1 is used to show how the test
// functions answer for a board that is not there.
constexpr unsigned long kRegisters = 0xEF000000;
constexpr unsigned long kMemory = 0xE0000000;
constexpr uint32_t kMemoryBytes = 32u << 20;

class HostedBoardTierTest : public ::testing::Test {
protected:
    void SetUp() override {
        qor::app::ResetCore();
        const QorTestHostedBoard board{0x1E3D, 0x0540, 0x80, kRegisters, kMemory, kMemoryBytes};
        ASSERT_EQ(0, QorTestHostBoard(&board));
        // The probe looks for these ids, so they have to match those of the board hosted above.
        context_.PciLocation = {0x1E3D, 0x0540, 0};
        ASSERT_EQ(kChipOk, ChipProbeDevice(&context_));
        // The variants' operation sets are not there yet: the bind reports the chip
        // unsupported, and the context is otherwise whole.
        ChipInitContext(&context_);
        context_.Status = kChipOk;
        ASSERT_EQ(kChipOk, MapRegisterAperture(&context_, kRegisters, 0x4000));
        ASSERT_EQ(kChipOk, MapFrameBuffer(&context_, kMemory, kMemoryBytes));
        // Bringing the context up may itself leave entries, and the frame-buffer case expects an
        // empty log.
        QorTestBoardClearLog(0);
    }
    void TearDown() override {
        // The mappings were made through the core, so they are given back before the core is
        // reset.
        UnmapFrameBuffer(&context_);
        UnmapRegisterAperture(&context_);
        qor::app::ResetCore();
    }

    // Reads the model directly, past the context, and so also shows registers that answer all ones
    // to a normal read.
    static uint32_t Model(unsigned long offset) {
        unsigned long value = 0;
        EXPECT_EQ(1, QorTestBoardRegister(0, offset, &value));
        return static_cast<uint32_t>(value);
    }

    ChipContext context_{};
};

TEST_F(HostedBoardTierTest, TheContextIsBoundToTheBoardWithTheLayersOwnAccessors) {
    // The device id is in the upper half and the vendor id in the lower, as in the first dword of
    // PCI configuration space.
    EXPECT_EQ(0x05401E3Du, context_.PciIds);
    EXPECT_EQ(0x80u, context_.Revision);
    const PlatformServiceTable* platform = context_.Services.Platform;
    ASSERT_NE(nullptr, platform);
    EXPECT_EQ(&RegReadByte, platform->RegReadByte);
    EXPECT_EQ(&RegWriteDword, platform->RegWriteDword);
    EXPECT_EQ(&FrameBufferWriteDword, platform->FrameBufferWriteDword);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(QorTestPhysicalToHost(kRegisters)),
              context_.RegisterBase);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(QorTestPhysicalToHost(kMemory)),
              context_.FrameBufferBase);
}

TEST_F(HostedBoardTierTest, RegisterAccessesThroughTheSlotsReachTheModel) {
    ChipContext* chip = &context_;
    WriteReg32(chip, 0x3D00, 0x12345678);
    EXPECT_EQ(0x12345678u, Model(0x3D00));
    QorTestBoardSetRegister(0, 0x3D04, 0xA5C30F81);
    EXPECT_EQ(0xA5C30F81u, ReadReg32(chip, 0x3D04));
    WriteReg8(chip, 0x3D09, 0x7E);
    // Byte 0x3D09 is the second byte of the dword at 0x3D08, so 0x7E shows up as 0x7E00. In the
    // same way 0x3D05 reads 0x0F out of 0xA5C30F81.
    EXPECT_EQ(0x7E00u, Model(0x3D08));
    EXPECT_EQ(0x0Fu, ReadReg8(chip, 0x3D05));

    // The DAC's index and data: the model answers, not plain memory.
    WriteReg8(chip, 0x3C00, 0x8E);
    WriteReg8(chip, 0x3C0A, 0x5A);
    EXPECT_EQ(0x5A, QorTestBoardDac(0, 0x8E));
    // Plain memory would return the last byte written to 0x3C0A whatever the index. Selecting 0x8F
    // must therefore give something else, and going back to 0x8E must give 0x5A again.
    WriteReg8(chip, 0x3C00, 0x8F);
    EXPECT_NE(0x5A, ReadReg8(chip, 0x3C0A));
    WriteReg8(chip, 0x3C00, 0x8E);
    EXPECT_EQ(0x5A, ReadReg8(chip, 0x3C0A));
    // An index/data pair of the VGA side as well.
    WriteCrtc(chip, 0x13, 0x50);
    EXPECT_EQ(0x50, ReadCrtc(chip, 0x13));

    // The first call, without a buffer, yields the length; one more byte leaves room for the
    // terminator.
    std::string log(size_t(QorTestBoardLog(0, nullptr, 0)) + 1, '\0');
    QorTestBoardLog(0, &log[0], long(log.size()));
    // The digit after the slash is the width of the access in bytes.
    EXPECT_NE(std::string::npos, log.find("reg 3D00 := 12345678/4")) << log;
    EXPECT_NE(std::string::npos, log.find("reg 3D09 := 0000007E/1")) << log;
    EXPECT_NE(std::string::npos, log.find("dac 8E := 5A")) << log;
    char failures[256] = "";
    EXPECT_EQ(0, QorTestTrapFailures(failures, sizeof failures)) << failures;
}

TEST_F(HostedBoardTierTest, TheIntegratedEncoderCanBeMadeToReadBackAnotherByte) {
    ChipContext* chip = &context_;
    // Leaves the DAC index on the encoder's data register, so the next access to 0x3C0A reads or
    // writes the encoder register chosen here.
    const auto encoder = [chip](uint8_t reg) {
        WriteReg8(chip, 0x3C00, 0x87);  // encoder index through the DAC
        WriteReg8(chip, 0x3C0A, reg);
        WriteReg8(chip, 0x3C00, 0x88);  // encoder data
    };
    encoder(0x05);
    WriteReg8(chip, 0x3C0A, 0x40);
    EXPECT_EQ(0x40, ReadReg8(chip, 0x3C0A));
    EXPECT_EQ(1, QorTestBoardTvEncoderFault(0, 0x05, 0x81));
    encoder(0x05);
    // The byte stored before the fault was set is still 0x40; the fault's 0x81 shows on top of it
    // as 0xC1.
    EXPECT_EQ(0xC1, ReadReg8(chip, 0x3C0A));
    encoder(0x06);
    WriteReg8(chip, 0x3C0A, 0x40);
    EXPECT_EQ(0x40, ReadReg8(chip, 0x3C0A)) << "only the register named";
    EXPECT_EQ(0, QorTestBoardTvEncoderFault(1, 0x05, 0x81)) << "no such board";
}

TEST_F(HostedBoardTierTest, TheSecondCrtcAndVideoPllComeOnRequest) {
    ChipContext* chip = &context_;
    EXPECT_EQ(0, QorTestBoardVideoPllLock(0, 3)) << "no video PLL yet";
    WriteReg32(chip, 0x3C14, 0x02780310);
    EXPECT_EQ(0x02780310u, ReadReg32(chip, 0x3C14)) << "plain storage before";

    ASSERT_EQ(1, QorTestBoardAddSecondCrtc(0));
    EXPECT_EQ(1, QorTestBoardAddSecondCrtc(0)) << "once only";
    EXPECT_EQ(0, QorTestBoardAddSecondCrtc(1)) << "no such board";
    EXPECT_EQ(0xFFFFFFFFu, ReadReg32(chip, 0x3C14)) << "write-only";
    // The value written while this was plain storage survives adding the CRTC; just the read
    // through the aperture changes.
    EXPECT_EQ(0x02780310u, Model(0x3C14));
    // The vertical counter moves a line per read while the CRTC is on.
    WriteReg32(chip, 0x3C1C, 0x00EF0105);
    // Bit 0 switches the CRTC on, and the counter check below depends on it.
    WriteReg32(chip, 0x3C10, 1);
    const uint32_t line = ReadReg32(chip, 0x3C48) & 0xFFF;
    EXPECT_EQ(line + 1, ReadReg32(chip, 0x3C48) & 0xFFF);

    // Each call is one read of DAC 0x8C, with the lock reported in bit 6, so calling it also
    // advances the model towards its lock.
    const auto locked = [chip] {
        WriteReg8(chip, 0x3C00, 0x8C);
        return (ReadReg8(chip, 0x3C0A) & 0x40) != 0;
    };
    // A setting of 2 means two reads without a lock and a lock on the third. The count of 3 below
    // includes the two that failed.
    ASSERT_EQ(1, QorTestBoardVideoPllLock(0, 2));
    WriteReg8(chip, 0x3C00, 0x8F);
    WriteReg8(chip, 0x3C0A, 94);
    QorTestBoardClearLog(0);
    EXPECT_FALSE(locked());
    EXPECT_FALSE(locked());
    EXPECT_TRUE(locked());
    EXPECT_EQ(3, QorTestBoardDacReads(0, 0x8C));
    ASSERT_EQ(1, QorTestBoardVideoPllLock(0, 0xFFFFFFFF));
    WriteReg8(chip, 0x3C00, 0x8F);
    WriteReg8(chip, 0x3C0A, 94);
    for (int i = 0; i < 50; ++i) {
        ASSERT_FALSE(locked()) << i;
    }
    // -1 keeps a missing board apart from a board whose register was read zero times.
    EXPECT_EQ(-1, QorTestBoardDacReads(1, 0x8C));
    ASSERT_EQ(1, QorTestBoardSetDac(0, 0x8F, 0x33));
    EXPECT_EQ(0x33, QorTestBoardDac(0, 0x8F));
    EXPECT_EQ(0, QorTestBoardSetDac(0, 256, 0)) << "no such register";
    EXPECT_EQ(-1, QorTestBoardTvEncoder(0, 256));
}

TEST_F(HostedBoardTierTest, FrameBufferAccessesLandInPlainMemory) {
    ChipContext* chip = &context_;
    const PlatformServiceTable& platform = *chip->Services.Platform;
    platform.FrameBufferWriteDword(chip, 0x100, 0xDEADBEEF);
    // The last byte of the memory shows that the mapping reaches its very end.
    platform.FrameBufferWriteByte(chip, kMemoryBytes - 1, 0x42);
    uint32_t dword = 0;
    std::memcpy(&dword, QorTestPhysicalToHost(kMemory + 0x100), 4);
    EXPECT_EQ(0xDEADBEEFu, dword);
    EXPECT_EQ(0x42, *static_cast<uint8_t*>(QorTestPhysicalToHost(kMemory + kMemoryBytes - 1)));
    uint8_t byte = 0;
    platform.FrameBufferReadByte(chip, 0x101, &byte);
    // The dword is stored low byte first, EF BE AD DE, so offset 0x101 holds BE.
    EXPECT_EQ(0xBE, byte);
    dword = 0;
    platform.FrameBufferReadDword(chip, 0x100, &dword);
    EXPECT_EQ(0xDEADBEEFu, dword);
    EXPECT_EQ(0, QorTestBoardLog(0, nullptr, 0)) << "the model's registers saw nothing";
}

}  // namespace
