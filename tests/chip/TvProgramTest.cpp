// Programming the external encoder: a TV mode of the tables, the stepped sizes with their PLL
// search, the position and size adjustments, and the native picture of the second CRTC.
#include "TvTestBoard.h"
#include "chip/crtc/Crtc2Regs.h"

namespace chiptest {
namespace {

using TvProgram = TvBoardTest;

constexpr uint32_t kUnset = 0xFFFFFFFF;

TEST_F(TvProgram, ATableModeLoadsAllThreeSetsAndReleasesTheEncoder) {
    ChipContext& chip = WithEncoder(kPvkD, 20);
    chip.TvStandard = 1;
    ModeRecord mode = TvMode(chip, 720, 480, 1);
    ASSERT_EQ(mode.TimingFlags, 0x10u);
    ASSERT_EQ(mode.TvAdjust[0], kUnset);
    EXPECT_EQ(TvProgramMode(&chip, &mode), kChipOk);
    EXPECT_EQ((std::vector<uint8_t>{Reg(0x80), Reg(0x81), Reg(0x82)}),
              (std::vector<uint8_t>{0x0A, 0x2D, 0x8B}));
    EXPECT_EQ(Reg16(0xA0), 895u);
    EXPECT_EQ(Reg(0xBE), 112);
    EXPECT_EQ(Reg(0xC2), 33);
    // The table's 719, + 10 for 16 bits, - 1 on PvkD, then aligned to the sync by 2.
    EXPECT_EQ(encoder().WritesTo(0xAA), (std::vector<uint8_t>{0xD8, 0xDA}));
    EXPECT_EQ(Reg16(0xAA), 730u);
    EXPECT_EQ(Reg(kTvRegHold), 0);
    EXPECT_EQ(encoder().WritesTo(kTvRegHold).front(), 1);
    EXPECT_EQ(Reg(0), 0x21);  // set 1 of the 60 Hz family
    EXPECT_EQ(Reg(0x95), 0x20);
    EXPECT_EQ(chip.TvState, kTvStateTableMode);
    EXPECT_EQ(outputs(), (std::vector<std::string>{"dac 2", "clock 2"}));

    // The mode's standard against the encoder's: nothing is touched.
    ChipContext& other = WithEncoder(kPvkD, 20);
    EXPECT_EQ(TvProgramMode(&other, &mode), kTvProgramStandardDiffers);
    EXPECT_TRUE(encoder().Writes().empty());
    EXPECT_EQ(other.TvState, kTvStateOff);
    ChipContext& absent = WithoutEncoder();
    absent.TvStandard = 1;
    EXPECT_EQ(TvProgramMode(&absent, &mode), kTvProgramAbsent);
}

TEST_F(TvProgram, AFailingLookupLeavesTheEncoderHeldAndTheStateAsItWas) {
    ChipContext& chip = WithEncoder(kPvkD, 20);
    chip.TvState = kTvStateCurrentMode;
    ModeRecord mode = TvMode(chip, 720, 576, 0);
    chip.TvPictureSettings[7] = 9;  // no set 2 of that variant
    EXPECT_EQ(TvProgramMode(&chip, &mode), kTvNoRegisterSet2);
    EXPECT_EQ(Reg(kTvRegHold), 1);
    EXPECT_EQ(chip.TvState, kTvStateCurrentMode);
}

TEST_F(TvProgram, TheEncoderPllSearch) {
    ChipContext& chip = WithEncoder();
    struct Case {
        uint32_t khz;
        uint8_t m, n, p, range;
    };
    for (const Case& c : {Case{27000, 1, 7, 3, 1}, Case{29700, 4, 21, 3, 1}}) {
        uint8_t m = 0, n = 0, p = 0, range = 0;
        EXPECT_EQ(TvEncoderPllSearch(&chip, c.khz, &m, &n, &p, &range), kChipOk);
        EXPECT_EQ((std::vector<int>{m, n, p, range}), (std::vector<int>{c.m, c.n, c.p, c.range}))
            << c.khz;
    }
    // Beyond what any divider reaches: the search ends and writes nothing.
    for (uint32_t khz : {110000001u, 220000001u, 0xFFFFFFFFu}) {
        chip.Status = kChipOk;
        uint8_t m = 0xEE, n = 0xEE, p = 0xEE, range = 0xEE;
        EXPECT_EQ(TvEncoderPllSearch(&chip, khz, &m, &n, &p, &range), kTvPllOutOfReach) << khz;
        EXPECT_EQ((std::vector<int>{m, n, p, range}), (std::vector<int>{0xEE, 0xEE, 0xEE, 0xEE}));
    }
    chip.Status = kChipOk;
    uint8_t m = 0, n = 0, p = 0, range = 0;
    EXPECT_EQ(TvEncoderPllSearch(&chip, 110000000, &m, &n, &p, &range), kChipOk);
    EXPECT_EQ(p, 1);
}

TEST_F(TvProgram, ASteppedSizeTakesItsClockFromTheSearch) {
    ChipContext& chip = WithEncoder(kPvkD, 20);
    ModeRecord mode = TvMode(chip, 640, 480, 0);
    mode.TvAdjust[3] = 1;
    EXPECT_EQ(TvGetModeTimingStep(&chip, &mode, 0), kChipOk);
    EXPECT_EQ(mode.PixelClockKhz, 29523u);
    EXPECT_EQ((std::vector<uint32_t>{mode.HFrontPorch, mode.HSync, mode.HBackPorch}),
              (std::vector<uint32_t>{64, 64, 128}));
    EXPECT_EQ((std::vector<uint32_t>{mode.VFrontPorch, mode.VSync, mode.VBackPorch}),
              (std::vector<uint32_t>{68, 4, 108}));
    EXPECT_EQ(mode.TvAdjust[1], 65u);
    mode.TvAdjust[0] = 44;
    mode.TvAdjust[2] = 59;
    EXPECT_EQ(TvProgramMode(&chip, &mode), kChipOk);
    EXPECT_EQ((std::vector<uint8_t>{Reg(0x80), Reg(0x81), Reg(0x82)}),
              (std::vector<uint8_t>{0x04, 0x15, 0x8B}));
    EXPECT_EQ(Reg(0x90), 123);
    EXPECT_EQ(Reg16(0x9A), 49u);
    EXPECT_EQ(Reg16(0xA8), 659u);
    EXPECT_EQ(Reg(0xBE), 129);
    EXPECT_EQ(Reg(0xC2), 55);
    EXPECT_EQ(Reg16(0xAA), 723u);

    mode.TvAdjust[3] = 3;
    chip.Status = kChipOk;
    EXPECT_EQ(TvGetModeTimingStep(&chip, &mode, 0), kTvNoStep);
}

TEST_F(TvProgram, AdjustmentCommandsChangeTheModeRecordOnly) {
    struct Case {
        const char* name;
        uint32_t command;
        uint32_t back;     // m12 before
        uint32_t scale;    // m21 before
        bool unset;        // words 19-22 all -1
        ChipStatus status;
        std::vector<uint32_t> after;  // m10, m12, m19, m21, m22
    };
    const Case cases[] = {
        {"porch right", 24, 80, 0, false, kChipOk, {32, 72, 0, 0, 0}},
        {"porch at its limit", 24, 7, 0, false, kTvAdjustAtLimit, {24, 7, 0, 0, 0}},
        {"scale out of range", 17, 80, 64, false, kTvAdjustmentOutOfRange, {24, 80, 0, 65, 0}},
        {"no step", 18, 80, 0, false, kTvNoStep, {24, 80, 0, 0, 1}},
        {"no adjustment of its own", 1, 80, 0, false, kTvAdjustNothing, {24, 80, 0, 0, 0}},
        {"unknown command", 99, 80, 0, false, kTvAdjustAtLimit, {24, 80, 0, 0, 0}},
        {"no adjustment words", 13, 80, kUnset, true, kTvAdjustNothing,
         {24, 80, 3, kUnset, kUnset}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = WithEncoder(kPvkD, 20);
        chip.TvStandard = 1;
        ModeRecord mode = TvMode(chip, 720, 480, 1);
        for (uint32_t& word : mode.TvAdjust) {
            word = c.unset ? kUnset : 0;
        }
        mode.HBackPorch = c.back;
        mode.TvAdjust[2] = c.scale;
        EXPECT_EQ(TvAdjustOutput(&chip, &mode, c.command), c.status);
        EXPECT_EQ((std::vector<uint32_t>{mode.HFrontPorch, mode.HBackPorch, mode.TvAdjust[0],
                                         mode.TvAdjust[2], mode.TvAdjust[3]}),
                  c.after);
        EXPECT_TRUE(encoder().Writes().empty());
    }
}

TEST_F(TvProgram, TheActiveLineIsClampedToWhatTheScaleLetsThrough) {
    ChipContext& chip = WithEncoder(kPvkD, 20);
    chip.TvStandard = 1;
    ModeRecord mode = TvMode(chip, 720, 480, 1);
    for (uint32_t& word : mode.TvAdjust) {
        word = 0;
    }
    mode.TvAdjust[2] = 64;  // scale 128: 720 pixels at most
    EXPECT_EQ(TvProgramMode(&chip, &mode), kChipOk);
    EXPECT_EQ(Reg16(0x9E), 720u);
    EXPECT_EQ(Reg(0x90), 128);
}

TEST_F(TvProgram, TheNativePictureProgramsTheSecondCrtcFirst) {
    ChipContext& chip = WithEncoder(kPvkFG, 20, 2);
    board().RegWrite32(kRegCrtc2Control, 0x00E00001);
    board().RegWrite32(kRegCrtc2Lines, 0xF123ABCD);
    board().ClearLogs();
    ModeRecord mode{};
    mode.Width = mode.VirtualWidth = 720;
    mode.Height = mode.VirtualHeight = 576;
    mode.Flags = 1u << 23;
    EXPECT_EQ(TvGetModeTiming(&chip, &mode, 0), kChipOk);
    mode.BitsPerPixel = 16;
    mode.Pitch = 720;
    EXPECT_EQ(TvProgramHead2Native(&chip, &mode), kChipOk);
    EXPECT_EQ(board().Dword(kRegCrtc2Control), 0x00400001u);
    EXPECT_EQ(board().Dword(kRegCrtc2Horizontal), 712u << 16 | 856);
    EXPECT_EQ(board().Dword(kRegCrtc2Vertical), 290u << 16 | 311);
    EXPECT_EQ(board().Dword(kRegCrtc2Offset), 1440u);
    EXPECT_EQ(board().Dword(kRegCrtc2Lines), 0xF124ABCDu);
    EXPECT_EQ((std::vector<uint8_t>{Reg(49), Reg(50)}), (std::vector<uint8_t>{0xB4, 0x00}));
    // 0x33 (register 51) takes G7, and set 2 of the re-applied variant after it.
    EXPECT_EQ(encoder().WritesTo(0x33), (std::vector<uint8_t>{20, 22, 20}));
    EXPECT_EQ(Reg(0x82), 0x20);
    EXPECT_EQ(Reg(kTvRegHold), 0);
    EXPECT_EQ(chip.TvState, kTvStateNative);
    EXPECT_EQ(outputs(), (std::vector<std::string>{"dac 4", "clock 4"}));

    ChipContext& kind3 = WithEncoder(kPvkFG, 20, 1);
    EXPECT_EQ(TvProgramHead2Native(&kind3, &mode), kTvNoHead2Timing);
    EXPECT_TRUE(board().RegisterWrites().empty());
    EXPECT_TRUE(encoder().Writes().empty());
}

TEST_F(TvProgram, TheOtherMembersEndInTheirStates) {
    struct Case {
        const char* name;
        ChipStatus (*program)(ChipContext*);
        uint8_t state;
        std::vector<std::string> outputs;
    };
    const Case cases[] = {
        {"standard only", [](ChipContext* c) { return TvProgramStandardOnly(c, 0); },
         kTvStateStandardOnly, {"dac 1", "clock 1"}},
        {"standard only, variant 1", [](ChipContext* c) { return TvProgramStandardOnly(c, 1); },
         kTvStateStandardOnlyB, {"dac 1", "clock 1"}},
        {"standard only alt", TvProgramStandardOnlyAlt, kTvStateNative, {"dac 4", "clock 4"}},
        {"standard only B", TvProgramStandardOnlyB, kTvStateNative, {"dac 4", "clock 4"}},
        {"current mode", TvProgramCurrentMode, kTvStateCurrentMode,
         {"dac 2", "clock 2", "dac 0", "clock 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = WithEncoder(kPvkD, 20);
        chip.TvStandard = 1;
        chip.CurrentMode[0] = BuiltInStartUpMode();
        EXPECT_EQ(c.program(&chip), kChipOk);
        EXPECT_EQ(chip.TvState, c.state);
        EXPECT_EQ(outputs(), c.outputs);
        EXPECT_EQ(Reg(kTvRegHold), 0);
        EXPECT_EQ(Reg(0), 0x21);
        ChipContext& absent = WithoutEncoder();
        EXPECT_NE(c.program(&absent), kChipOk);
        EXPECT_EQ(absent.TvState, kTvStateOff);
    }

    // From the mode's own timing, with no table for the encoder's kind.
    ChipContext& chip = WithEncoder(kPvkD, 21);
    chip.PllReference = 27000;  // as the variant's bind step sets them
    chip.PixelPllLimit = 220000;
    ModeRecord mode = BuiltInStartUpMode();
    EXPECT_EQ(TvProgramFromMode(&chip, &mode), kChipOk);
    EXPECT_EQ(chip.TvState, kTvStateFromMode);
    EXPECT_EQ(Reg16(0xA0), ((640u + 16 + 96 + 48 + 1) & ~7u) - 2);
    EXPECT_EQ(Reg16(0xA8), 10u + 2 + 480 + 33 - 1);
    EXPECT_EQ(TvProgramFromModeB(&chip, &mode), kChipOk);
    EXPECT_EQ(chip.TvState, kTvStateFromModeB);
    EXPECT_EQ(Reg16(0xA0), 640u + 16 + 96 + 48 + 1);
    EXPECT_EQ(TvProgramFromModeB(&WithoutEncoder(), &mode), kTvFromModeBAbsent);
}

}  // namespace
}  // namespace chiptest
