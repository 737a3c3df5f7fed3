// The video BIOS's parameter block read through the frame-buffer aperture of the simulated
// board, its layouts' parsers, and the VGA register state saved and put back.

#include "ChipTestBoard.h"
#include "chip/bios/BiosBlock.h"
#include "chip/bios/BiosServices.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/platform/RegAccess.h"
#include "standins/boards/SimRom.h"
#include "standins/core/app/QorTestApi.h"

namespace chiptest {
namespace {

using standin::boards::SimRom;

constexpr uint32_t kDevice = 0x0530;

uint32_t Config(uint32_t offset) {
    unsigned long value = 0;
    QorTestPciGetConfig(kMaker, kDevice, 0, static_cast<long>(offset / 4), &value);
    return static_cast<uint32_t>(value);
}

class Bios : public ChipBoardTest {
protected:
    ChipContext& BindRom() {
        BoardIdentity identity = Identity(kDevice);
        identity.romSize = 0x10000;
        ChipContext& chip = Bind(identity);
        chip.FrameBufferPhys = identity.frameBufferPhysical;
        rom_ = std::make_unique<SimRom>(identity.frameBufferPhysical, Config);
        board().AttachFrameBufferModel(rom_.get());
        QorTestPciSetConfig(kMaker, kDevice, 0, kPciOption / 4, 0x00000003);
        return chip;
    }
    // A ROM with its signature, the block pointer and PCI data of version 2.15.
    void SignedRom(uint16_t pointer) {
        rom_->Put(0, {0x55, 0xAA});
        rom_->Put16(kRomBlockPointer, pointer);
        rom_->Put16(kRomPciDataPointer, 0x200);
        rom_->Put32(0x200, kPciDataSignature);
        rom_->Put(0x212, {0x02, 0x15});
    }
    static std::vector<uint8_t> Block(size_t length = 64) {
        std::vector<uint8_t> block(length, 0);
        block[12] = 'S';
        block[34] = 0x21;
        block[35] = 0x03;
        return block;
    }
    std::unique_ptr<SimRom> rom_;
};

TEST_F(Bios, BlockIsFoundThroughTheRomWindowWhichIsThenClosed) {
    struct Case {
        const char* name;
        bool signature;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blocks;  // empty bytes: broken
        uint32_t blockAt;  // 0: none
    };
    const std::vector<uint8_t> broken;
    const Case cases[] = {
        {"at the pointer", true, {{0x1000, Block()}}, 0x1000},
        {"a wrong sum skipped", true, {{0x1000, broken}, {0x1100, Block()}}, 0x1100},
        {"no signature", false, {{0x1000, Block()}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = BindRom();
        const uint32_t romBarBefore = Config(kPciRomBar);
        if (c.signature) {
            SignedRom(0x1000);
        } else {
            rom_->Put16(kRomBlockPointer, 0x1000);
        }
        for (const auto& [at, bytes] : c.blocks) {
            rom_->PutBlock(at, bytes.empty() ? Block() : bytes, bytes.empty());
        }
        uint32_t version = 0x12345678;
        EXPECT_EQ(ReadBiosParameterBlock(&chip, &version), kChipOk);
        EXPECT_GT(rom_->Reads(), 0u);
        EXPECT_FALSE(rom_->Shown());
        EXPECT_EQ(Config(kPciOption), 0x00000003u);
        EXPECT_EQ(Config(kPciRomBar), romBarBefore);
        EXPECT_EQ((chip.Capabilities & kCapBiosBlockRead) != 0, c.blockAt != 0);
        EXPECT_EQ(version, c.signature ? 0x2015u : 0x12345678u);
        if (c.blockAt != 0) {
            EXPECT_EQ(chip.BiosParams[2], 64);
            EXPECT_EQ(ParseBiosParamsV2(&chip), kChipOk);
            EXPECT_EQ(chip.BiosVersion, 0x320001u);
        }
    }
}

TEST_F(Bios, EmptyMarksBeforeTheBlockDoNotHideIt) {
    ChipContext& chip = BindRom();
    SignedRom(0x1000);
    rom_->Put(0x1010, {kBlockMark0, kBlockMark1, 0x00});
    rom_->PutBlock(0x1200, Block());
    uint32_t version = 0;
    EXPECT_EQ(ReadBiosParameterBlock(&chip, &version), kChipOk);
    EXPECT_NE(chip.Capabilities & kCapBiosBlockRead, 0u);
    EXPECT_EQ(chip.BiosParams[2], 64);
    EXPECT_EQ(chip.BiosParams[34], 0x21);
}

TEST_F(Bios, OldBlockAtThePointerAndTheRomsOwnBytes) {
    ChipContext& chip = BindRom();
    SignedRom(0x3000);
    rom_->Put(0x200, {0});  // no PCI data: the version from byte 5
    rom_->Put(kRomVersionByte, {0x07});
    rom_->Put(0x3000, {kOldBlockMark});
    rom_->Put(kRomBoardByte, {0xFF});
    rom_->Put32(kRomVgaSignatureOffset, kRomVgaSignature);
    rom_->Put(33, {'x', '(', 'V', '1', '.', '0', ' ', 'T', 'V', 'O', 0});
    uint32_t version = 0;
    EXPECT_EQ(ReadBiosParameterBlock(&chip, &version), kChipOk);
    EXPECT_NE(chip.Capabilities & kCapBiosBlockRead, 0u);
    EXPECT_EQ(chip.BiosParams[0], kOldBlockMark);
    EXPECT_EQ(version, 0x7000u);
    EXPECT_EQ(chip.BiosRomByte, kBiosRomByteTv);

    // Without the TV mark six bytes on, only the board byte.
    ChipContext& other = BindRom();
    SignedRom(0x3000);
    rom_->Put(kRomBoardByte, {0x12});
    rom_->Put32(kRomVgaSignatureOffset, kRomVgaSignature);
    rom_->Put(33, {'(', 'V', 'T', 'V', 'O', 0});
    EXPECT_EQ(ReadBiosParameterBlock(&other, &version), kChipOk);
    EXPECT_EQ(other.BiosRomByte, 0x12u);
}

TEST_F(Bios, LayoutsGiveTheirLimits) {
    ChipContext& chip = BindRom();
    uint8_t* block = chip.BiosParams;
    block[12] = 0x20;
    block[36] = 120;
    block[37] = 40;
    block[38] = 255;
    block[39] = 0;
    block[40] = 255;
    block[48] = block[49] = block[50] = block[51] = 0xFF;
    block[55] = 0x80;
    EXPECT_EQ(ParseBiosParamsV2(&chip), kChipOk);
    EXPECT_EQ(chip.PixelPllLimit, 220000u);
    EXPECT_EQ(chip.SystemPllLimit, 220000u);
    EXPECT_EQ(chip.DepthClockLimit[0], 140000u);
    EXPECT_EQ(chip.DepthClockLimit[1], 220000u);
    EXPECT_EQ(chip.DepthClockLimit[2], 100000u);
    EXPECT_EQ(chip.DepthClockLimit[3], 220000u);
    EXPECT_EQ(chip.OptionWord0, 0x01250A21u);
    EXPECT_EQ(chip.MemorySize, 8u << 20);
    EXPECT_EQ(chip.PllReference, 27000u);
    EXPECT_EQ(std::string(chip.BoardSerial), std::string(1, ' '));

    block[12] = 0x81;
    EXPECT_EQ(ParseBiosParamsV1(&chip), kChipOk);
    EXPECT_STREQ(chip.BoardSerial, "*** NO SERIAL NUMBER ***");
    EXPECT_EQ(chip.PllReference, 14318u);

    for (uint32_t structure : {0x0501u, 0x0500u}) {
        SCOPED_TRACE(structure);
        std::fill(std::begin(chip.BiosParams), std::end(chip.BiosParams), 0);
        block[4] = static_cast<uint8_t>(structure);
        block[5] = static_cast<uint8_t>(structure >> 8);
        block[36] = 50;
        block[38] = 40;
        block[39] = 255;
        block[40] = 255;
        EXPECT_EQ(ParseBiosParamsV4(&chip), kChipOk);
        const uint32_t unit = structure == 0x0501 ? 8000 : 6000;
        EXPECT_EQ(chip.SystemPllLimit, 50 * unit);
        EXPECT_EQ(chip.VideoPllLimit, 50 * unit);
        EXPECT_EQ(chip.PixelPllLimit, 40 * unit);
        EXPECT_EQ(chip.DepthClockLimit[0], 40 * unit);  // the pixel limit taken for 255
        EXPECT_EQ(chip.DepthClockLimit[1], 40 * unit);
        EXPECT_EQ(block[39], 40 * unit / 4000);
    }
}

TEST_F(Bios, LayoutThreeFromItsPackedBlock) {
    struct Case {
        const char* name;
        uint8_t system, pixel;   // bytes 38, 39
        uint8_t depth[4];        // bytes 40-43
        uint8_t board;           // byte 92
        uint32_t systemLimit, pixelLimit;
        uint32_t depthLimit[4];
        uint32_t reference, memory, memoryType;
    };
    const Case cases[] = {
        {"all given", 50, 55, {40, 45, 35, 30}, 0x1D, 200000, 220000,
         {160000, 180000, 140000, 120000}, 14318, 32u << 20, 5},
        {"none given", 255, 255, {255, 255, 255, 255}, 0x00, 230000, 230000,
         {230000, 230000, 230000, 230000}, 27000, 4u << 20, 2},
        {"depths after the first", 255, 50, {45, 255, 255, 40}, 0x04, 200000, 200000,
         {180000, 180000, 180000, 160000}, 27000, 8u << 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = BindRom();
        uint8_t* block = chip.BiosParams;
        std::fill(std::begin(chip.BiosParams), std::end(chip.BiosParams), 0);
        block[3] = 0xE7;
        block[12] = 'P';
        block[38] = c.system;
        block[39] = c.pixel;
        std::copy(std::begin(c.depth), std::end(c.depth), block + 40);
        block[53] = 0xF8;
        // Clock records: 100 MHz 1:1; 50 MHz at 3:2 with the ratio applied (bits 0-1 01);
        // 60 MHz with the undefined code 6, run 1:1.
        const struct {
            uint32_t at;
            uint8_t clock;
            uint32_t options;
            uint32_t word2;
        } records[3] = {{55, 100, 5u << 3, 0x11111111},
                        {65, 150, 4u << 3 | 1, 0x22222222},
                        {75, 60, 6u << 3 | 1, 0x33333333}};
        for (const auto& r : records) {
            block[r.at] = r.clock;
            for (int i = 0; i < 4; ++i) {
                block[r.at + 2 + i] = static_cast<uint8_t>(r.options >> (8 * i));
                block[r.at + 6 + i] = static_cast<uint8_t>(r.word2 >> (8 * i));
            }
        }
        block[86] = 0x5A;
        block[87] = 0x93;
        block[90] = 0x41;
        block[91] = 0x7E;
        block[92] = c.board;
        EXPECT_EQ(ParseBiosParamsV3(&chip), kChipOk);
        EXPECT_EQ(chip.BiosField3, 0x07u);
        EXPECT_EQ(chip.SystemPllLimit, c.systemLimit);
        EXPECT_EQ(chip.PixelPllLimit, c.pixelLimit);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(chip.DepthClockLimit[i], c.depthLimit[i]) << "depth " << i;
        }
        EXPECT_EQ(chip.OptionWord3, 0x10000000u | 0x400000u | 0x1C00u);
        EXPECT_EQ(chip.BiosClocks[0].Words[0], 100000u);
        EXPECT_EQ(chip.BiosClocks[1].Words[0], 150000u * 3 / 2);
        EXPECT_EQ(chip.BiosClocks[2].Words[0], 60000u);
        EXPECT_EQ(chip.BiosClocks[0].Words[3] & 0xFF, 0x11u);  // byte 12, the ratio code
        EXPECT_EQ(chip.BiosClocks[2].Words[3] & 0xFF, 0x11u);
        EXPECT_EQ(chip.BiosClocks[1].Words[2], 0x22222222u);
        EXPECT_EQ(chip.OptionWord5, (0x90u << 21) | (3u << 22) | (0x50u << 1) | 0x0Au);
        EXPECT_EQ(chip.DacOptions, 0x41u);
        EXPECT_EQ(chip.BoardOptions, 0x7E);
        EXPECT_EQ(chip.PllReference, c.reference);
        EXPECT_EQ(chip.MemorySize, c.memory);
        EXPECT_EQ(chip.MemoryType, c.memoryType);
        EXPECT_STREQ(chip.BoardSerial, "P");
    }
}

TEST_F(Bios, OldBlockIsConvertedWithItsChecksum) {
    ChipContext& chip = BindRom();
    uint8_t* block = chip.BiosParams;
    std::fill(std::begin(chip.BiosParams), std::end(chip.BiosParams), 0);
    block[0] = kOldBlockMark;
    block[0x18] = 22000 & 0xFF;
    block[0x19] = 22000 >> 8;
    block[0x12] = 0x21;
    block[0x3A] = 0x41;
    EXPECT_EQ(ConvertBiosParamsV0(&chip, block), kChipOk);
    EXPECT_EQ(block[0], kBlockMark0);
    EXPECT_EQ(block[2], 64);
    EXPECT_EQ(block[34], 0x21);
    EXPECT_EQ(block[41], 120);
    EXPECT_EQ(block[42], 120);
    EXPECT_EQ(block[43], 0x32);
    EXPECT_EQ(block[52], 0x01);
    uint8_t sum = 0;
    for (int i = 0; i < 64; ++i) {
        sum = static_cast<uint8_t>(sum + block[i]);
    }
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(ParseBiosParamsV1(&chip), kChipOk);
    EXPECT_EQ(chip.PixelPllLimit, 220000u);
}

TEST_F(Bios, ClockRecordsTakeEveryRatioCode) {
    struct Case {
        uint32_t code;
        uint8_t ratio;
        uint32_t khzWhenScaled;
    };
    const Case cases[] = {{0, 0x13, 150000}, {3, 0x12, 100000}, {5, 0x11, 50000},
                          {6, 0x11, 50000},  {7, 0x11, 50000}};
    ChipContext& chip = BindRom();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SystemClockRecord record{};
        EXPECT_EQ(MakeClockRecordV3(&chip, 50, c.code << 3 | c.code << 13, &record), kChipOk);
        EXPECT_EQ(record.Words[0], 50000u);
        EXPECT_EQ(record.Words[3] & 0xFF, c.ratio);
        EXPECT_EQ((record.Words[3] >> 16) & 0xFF, c.ratio);
        EXPECT_EQ(MakeClockRecordV3(&chip, 50, c.code << 3 | 1, &record), kChipOk);
        EXPECT_EQ(record.Words[0], c.khzWhenScaled);
    }
}

TEST_F(Bios, VgaStateGoesBackThroughTheWriteProtection) {
    ChipContext& chip = Bind(Identity(kDevice));
    uint8_t original[kVgaStateBytes];
    for (uint32_t i = 0; i < kVgaStateBytes; ++i) {
        original[i] = static_cast<uint8_t>(0x30 + i * 7);
    }
    original[5 + kCrtcVRetraceEnd] = 0x8C;  // the saved state protects CRTC 0-7
    RestoreVgaState(&chip, original);
    uint8_t saved[kVgaStateBytes];
    EXPECT_EQ(SaveVgaState(&chip, saved), kChipOk);
    EXPECT_TRUE(std::equal(std::begin(saved), std::end(saved), std::begin(original)));

    RestoreVgaState(&chip, kVgaTextModeState);
    EXPECT_EQ(board().Crtc(kCrtcHTotal), 0x5F);
    EXPECT_EQ(board().Sequencer(kSeqClockingMode), 0x20);
    EXPECT_EQ(board().MiscOutput(), 0x67);
    RestoreVgaState(&chip, original);
    EXPECT_EQ(SaveVgaState(&chip, saved), kChipOk);
    EXPECT_TRUE(std::equal(std::begin(saved), std::end(saved), std::begin(original)));
    EXPECT_EQ(board().CrtcExt(kCrtcExt0), 0);
    EXPECT_EQ(board().CrtcExt(kCrtcExt6), 0);
}

}  // namespace
}  // namespace chiptest
