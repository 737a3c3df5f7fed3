// The eight picture settings of the TV output: the window's arithmetic on both encoders, the
// writers by mask, what is kept, and the tables' limits.
#include <array>

#include "TvTestBoard.h"

namespace chiptest {
namespace {

using TvPicture = TvBoardTest;
using Settings = std::array<uint32_t, 8>;

uint32_t Unpack10(uint8_t high, uint8_t low) { return uint32_t{high} << 2 | (low & 3u); }

TEST_F(TvPicture, TheDefaultWindowOfEachStandard) {
    struct Case {
        uint8_t standard;
        std::array<uint32_t, 3> regs;  // 16, 14, 30
    };
    for (const Case& c : {Case{0, {255, 255, 558}}, Case{1, {240, 261, 559}}}) {
        for (uint8_t version : {17, 19, 20}) {
            ChipContext& chip = WithEncoder(kPvkD, version);
            chip.TvStandard = c.standard;
            Settings defaults{};
            EXPECT_EQ(TvGetPictureSettings(&chip, defaults.data(), c.standard, kTvWhichDefault),
                      kChipOk);
            EXPECT_EQ(TvWriteWindow(&chip, defaults.data()), kChipOk);
            EXPECT_EQ((std::array<uint32_t, 3>{Unpack10(Reg(16), Reg(17)),
                                               Unpack10(Reg(14), Reg(15)),
                                               Unpack10(Reg(30), Reg(31))}),
                      c.regs)
                << int{c.standard} << " " << int{version};
        }
    }
}

TEST_F(TvPicture, TheIntegratedEncodersWindowGoesThroughTheDac) {
    ChipContext& chip = WithoutEncoder(kPvkFG, 0x80);
    Settings defaults{};
    EXPECT_EQ(TvGetPictureSettings(&chip, defaults.data(), 0, kTvWhichDefault), kChipOk);
    EXPECT_EQ(TvWriteWindow(&chip, defaults.data()), kChipOk);
    EXPECT_EQ((std::array<uint32_t, 3>{Unpack10(board().TvEncoder(16), board().TvEncoder(17)),
                                       Unpack10(board().TvEncoder(14), board().TvEncoder(15)),
                                       Unpack10(board().TvEncoder(30), board().TvEncoder(31))}),
              (std::array<uint32_t, 3>{281, 281, 634}));

    // Kind 0 has no control record: nothing is written.
    ChipContext& none = WithEncoder(kPvkD, 21);
    EXPECT_EQ(TvWriteWindow(&none, defaults.data()), kTvNoControlRecord);
    EXPECT_TRUE(encoder().Writes().empty());
}

TEST_F(TvPicture, APositionAloneKeepsTheWidthInForce) {
    ChipContext& chip = WithEncoder();
    chip.TvPictureSettings[3] = 87;
    chip.TvPictureSettings[4] = 121;
    Settings settings{0, 0, 0, 100, 7, 0, 0, 0};
    EXPECT_EQ(TvSetPictureSettings(&chip, settings.data(), 8), kChipOk);
    EXPECT_EQ(settings[4], 121u);
    EXPECT_EQ(chip.TvPictureSettings[3], 100u);
    Settings width{0, 0, 0, 5, 60, 0, 0, 0};
    EXPECT_EQ(TvSetPictureSettings(&chip, width.data(), 0x10), kChipOk);
    EXPECT_EQ(width[3], 100u);
    EXPECT_EQ(chip.TvPictureSettings[4], 60u);
}

TEST_F(TvPicture, SettingSixWritesItsFilterRecord) {
    ChipContext& chip = WithEncoder();
    Settings settings{};
    settings[6] = 4;
    EXPECT_EQ(TvSetPictureSettings(&chip, settings.data(), 0x40), kChipOk);
    std::vector<uint8_t> filter;
    for (uint8_t reg = 0x83; reg <= 0x8B; ++reg) {
        filter.push_back(Reg(reg));
    }
    EXPECT_EQ(filter,
              (std::vector<uint8_t>{0x83, 0x39, 0xDF, 0x0F, 0x75, 0xD4, 0xFB, 0x5B, 0x9C}));
    EXPECT_EQ(Reg(0x8D) & 4, 4);
    settings[6] = 10;
    EXPECT_EQ(TvSetPictureSettings(&chip, settings.data(), 0x40), kChipOk);
    EXPECT_EQ(Reg(0x83), 0);
    EXPECT_EQ(Reg(0x8D) & 4, 0);
    encoder().ClearWrites();
    settings[6] = 2;
    EXPECT_EQ(TvSetPictureSettings(&chip, settings.data(), 0x40), kTvNoSetting6Record);
    EXPECT_EQ(chip.TvPictureSettings[6], 10u);
    EXPECT_TRUE(encoder().Writes().empty());
}

TEST_F(TvPicture, OnlyTheVariantAloneLowersIt) {
    ChipContext& chip = WithEncoder();
    chip.TvStandard = 1;
    Settings settings{};
    settings[7] = 2;
    EXPECT_EQ(TvSetPictureSettings(&chip, settings.data(), 0xFF), kChipOk);
    EXPECT_EQ(Reg(41), 22);
    EXPECT_EQ(chip.TvPictureSettings[7], 2u);
    settings[7] = 0;
    EXPECT_EQ(TvSetPictureSettings(&chip, settings.data(), 0xFF), kChipOk);
    EXPECT_EQ(settings[7], 2u);
    EXPECT_EQ(chip.TvPictureSettings[7], 2u);
    settings[7] = 0;
    EXPECT_EQ(TvSetPictureSettings(&chip, settings.data(), 0x80), kChipOk);
    EXPECT_EQ(chip.TvPictureSettings[7], 0u);
    EXPECT_EQ(Reg(41), 16);
}

TEST_F(TvPicture, FlagsChooseTheSubcarrierAndSilenceTheLevels) {
    for (uint8_t standard : {0, 1}) {
        ChipContext& chip = WithEncoder();
        chip.TvStandard = standard;
        Settings settings{};
        settings[0] = 2;
        EXPECT_EQ(TvSetPictureSettings(&chip, settings.data(), 1), kChipOk);
        EXPECT_EQ(encoder().WritesTo(0).size(), standard == 1 ? 1u : 0u);
        if (standard == 1) {
            EXPECT_EQ((std::vector<uint8_t>{Reg(0), Reg(1), Reg(2), Reg(3)}),
                      (std::vector<uint8_t>{0x21, 0xF0, 0x72, 0xCC}));
        }
    }
    ChipContext& chip = WithEncoder();
    encoder().Registers()[32] = encoder().Registers()[34] = 0x55;
    Settings settings{4, 0, 200, 0, 0, 0, 0, 0};
    EXPECT_EQ(TvSetPictureSettings(&chip, settings.data(), 5), kChipOk);
    EXPECT_EQ(Reg(32), 0);
    EXPECT_EQ(Reg(34), 0);
    EXPECT_EQ(encoder().WritesTo(32), std::vector<uint8_t>{0});
    EXPECT_EQ(chip.TvPictureSettings[2], 200u);
}

TEST_F(TvPicture, RefusedSettings) {
    ChipContext& chip = WithEncoder();
    Settings settings{};
    settings[1] = 3;
    EXPECT_EQ(TvSetPictureSettings(&chip, settings.data(), 2), kTvSetting1Unknown);
    EXPECT_TRUE(encoder().Writes().empty());
    EXPECT_EQ(chip.TvPictureSettings[1], 0u);
    chip.Status = kChipOk;
    settings[1] = 2;
    EXPECT_EQ(TvSetPictureSettings(&chip, settings.data(), 2), kChipOk);
    EXPECT_EQ(Reg(0x93), 0xA2);

    ChipContext& absent = WithoutEncoder();
    EXPECT_EQ(TvSetPictureSettings(&absent, settings.data(), 0), kTvPictureAbsent);
    absent.Status = kChipOk;
    EXPECT_EQ(TvGetPictureSettings(&absent, settings.data(), 2, 4), kChipOk);
    EXPECT_EQ(TvGetPictureSettings(&absent, settings.data(), 0, 1), kTvNoPictureRecord);
}

}  // namespace
}  // namespace chiptest
