// The TV output service's lookups, checks and controls: encoder kinds and the tables keyed by
// them, mode and standard checks, standard and connector, load sensing, switching off and the
// output path.
#include "TvTestBoard.h"
#include "chip/core/ServiceTables.h"

namespace chiptest {
namespace {

using TvService = TvBoardTest;

// The last index is included, hence the + 1: Words(w, 1, 8) gives eight words.
std::vector<uint32_t> Words(const uint32_t* words, int first, int last) {
    return std::vector<uint32_t>(words + first, words + last + 1);
}

// Reads the record as a run of 32-bit words, so the indexes follow the order and size of the
// fields in ModeRecord. A field added before word 22 shifts the expected lists below.
std::vector<uint32_t> ModeWords(const ModeRecord& mode, int first, int last) {
    return Words(reinterpret_cast<const uint32_t*>(&mode), first, last);
}

TEST_F(TvService, TheEncoderKindFollowsChipRevisionAndVersion) {
    struct Case {
        uint32_t device;
        uint8_t revision;
        uint8_t version;
        uint8_t kind;
    };
    // Revision changes the kind on kPvkFG: version 20 gives 3 at revision 1 but 4 at revisions 2
    // and 0x80, while version 19 gives 0 at 0x7F and 5 at 0x80. kPvkJ gives 5 even with version 0,
    // and a pair without a kind gives 0 with an ok status, not an error.
    const Case cases[] = {
        {kPvkD, 0, 17, 1},     {kPvkD, 0, 19, 2},     {kPvkD, 0, 20, 3},  {kPvkD, 0, 21, 0},
        {kPvkH, 0, 17, 1},     {kPvkH, 0, 20, 3},     {0x0551, 0, 19, 2}, {kPvkFG, 1, 20, 3},
        {kPvkFG, 2, 20, 4},    {kPvkFG, 0x80, 20, 4}, {kPvkFG, 0x7F, 19, 0},
        {kPvkFG, 0x80, 19, 5}, {kPvkJ, 0, 0, 5},      {0x0518, 0, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device << " rev " << int{c.revision}
                                        << " version " << std::dec << int{c.version});
        ChipContext& chip = WithEncoder(c.device, c.version, c.revision);
        // 0xEE is no expected kind, so a call that returned ok without storing a result would fail
        // the comparison.
        uint8_t kind = 0xEE;
        EXPECT_EQ(TvGetEncoderKind(&chip, &kind), kChipOk);
        EXPECT_EQ(kind, c.kind);
    }
    // No table has rows of kind 0.
    ChipContext& chip = WithEncoder(kPvkD, 21);
    TvRegisterSet1 set1{};
    EXPECT_EQ(TvLookupRegisterSet1(&chip, 0, &set1), kTvNoRegisterSet1);
    // The failed lookup's code is cleared so that the next result cannot be left over from it.
    chip.Status = kChipOk;
    TvRegisterSet2 set2{};
    EXPECT_EQ(TvLookupRegisterSet2(&chip, 0, 0, &set2), kTvNoRegisterSet2);
    chip.Status = kChipOk;
    ModeRecord mode{};
    mode.Width = 640;
    mode.Height = 480;
    EXPECT_EQ(TvGetModeTiming(&chip, &mode, 0), kTvNoModeTiming);
}

TEST_F(TvService, ModeTimingComesFromTheOrdinaryOrTheNativeTable) {
    struct Case {
        const char* name;
        uint32_t device;
        uint8_t revision, version;
        uint32_t width, height, flags;
        uint8_t standard;
        std::vector<uint32_t> words7To22;
    };
    // Marks words 19 to 22, the last four of each list, in the rows whose encoder is of kind 1 or
    // 3.
    const uint32_t u = 0xFFFFFFFF;
    // The numbers of a row hang together. In the first, a line is 720 + 16 + 64 + 88 = 888 pixels
    // and a frame 576 + 16 + 4 + 28 = 624 lines; 888 x 624 x 50 is 27705600 Hz, held as 27706 kHz.
    // Bit 23 of the flags picks the native table.
    const Case cases[] = {
        {"50 Hz kind 3", kPvkD, 0, 20, 720, 576, 0, 0,
         {50, 31, 27706, 16, 64, 88, 0, 16, 4, 28, 0, 0, u, u, u, u}},
        {"50 Hz kind 2", kPvkD, 0, 19, 800, 600, 0, 0,
         {50, 31, 43719, 72, 88, 161, 0, 68, 4, 108, 0, 0, 44, 60, 35, 0}},
        {"kind 1 unset", kPvkD, 0, 17, 800, 600, 0, 0,
         {50, 31, 43719, 72, 88, 161, 0, 68, 4, 108, 0, 0, u, u, u, u}},
        {"60 Hz kind 4", kPvkFG, 2, 20, 1024, 768, 0, 1,
         {60, 31, 76264, 32, 104, 145, 0, 79, 4, 124, 0, 0x10, 74, 78, 14, 0}},
        {"native kind 5", kPvkJ, 0, 0, 720, 480, 1u << 23, 1,
         {60, 31, 27000, 136, 0, 0, 0, 22, 0, 0, 0, 0x11, 48, 37, 48, 37}},
        {"native kind 3", kPvkD, 0, 20, 712, 576, 1u << 23, 0,
         {50, 31, 27000, 152, 0, 0, 0, 24, 0, 0, 0, 1, u, u, u, u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = WithEncoder(c.device, c.version, c.revision);
        ModeRecord mode{};
        mode.Width = c.width;
        mode.Height = c.height;
        mode.Flags = c.flags;
        EXPECT_EQ(TvGetModeTiming(&chip, &mode, c.standard), kChipOk);
        EXPECT_EQ(ModeWords(mode, 7, 22), c.words7To22);
    }
    // A size the native table lacks leaves the mode as it was.
    ChipContext& chip = WithoutEncoder(kPvkJ);
    ModeRecord mode{};
    mode.Width = 704;
    mode.Height = 480;
    mode.Flags = 1u << 23;
    // No row above has a refresh rate of 77, so a lookup that stored part of a row before failing
    // would show in the byte comparison.
    mode.RefreshHz = 77;
    const ModeRecord before = mode;
    EXPECT_EQ(TvGetModeTiming(&chip, &mode, 1), kTvNoModeTiming);
    EXPECT_EQ(std::memcmp(&mode, &before, sizeof mode), 0);
}

TEST_F(TvService, ModeAndStandardChecks) {
    ChipContext& absent = WithoutEncoder();
    ModeRecord mode{};
    mode.Width = mode.VirtualWidth = 720;
    mode.Height = mode.VirtualHeight = 576;
    mode.Zoom = 1;
    // The same size and zoom pass in the first row below, so this status can come only from the
    // absent encoder.
    EXPECT_EQ(TvCheckMode(&absent, &mode), kTvCheckModeAbsent);

    struct Case {
        uint32_t width, height, virtualWidth, zoom;
        ChipStatus status;
    };
    // Each refused row breaks one rule and has its own code: a size that is not offered, a zoom
    // other than 1, and a virtual width of 800 over a width of 720.
    const Case cases[] = {
        {720, 576, 720, 1, kChipOk},      {640, 400, 640, 1, kChipOk},
        {704, 576, 704, 1, 0xB0701112},   {720, 576, 720, 2, 0xB07010F0},
        {720, 480, 800, 1, 0xB0701113},
    };
    ChipContext& chip = WithEncoder();
    for (const Case& c : cases) {
        chip.Status = kChipOk;
        mode.Width = c.width;
        mode.Height = mode.VirtualHeight = c.height;
        mode.VirtualWidth = c.virtualWidth;
        mode.Zoom = c.zoom;
        EXPECT_EQ(TvCheckMode(&chip, &mode), c.status) << c.width << "x" << c.height;
    }

    // Bit 4 of the timing flags has to agree with the refresh rate: clear with 50, set with 60.
    // 0x20 is refused with a different code, even at 50.
    const struct {
        uint32_t flags18, refresh;
        ChipStatus status;
    } standards[] = {{0x00, 50, kChipOk}, {0x10, 60, kChipOk}, {0x10, 50, 0xB0703111},
                     {0x00, 60, 0xB0703111}, {0x20, 50, 0xB0703114}};
    chip.FoundDevices = 0;  // the standard check does not ask for the encoder
    for (const auto& c : standards) {
        chip.Status = kChipOk;
        // The mode still has the virtual width of 800 that TvCheckMode refused in the last row
        // above. The two accepted rows show that the standard check does not look at it.
        mode.TimingFlags = c.flags18;
        mode.RefreshHz = c.refresh;
        EXPECT_EQ(TvCheckStandard(&chip, &mode), c.status) << c.flags18 << " " << c.refresh;
    }
}

TEST_F(TvService, SettingTheStandardReprogramsOnlyTheCurrentHeadMode) {
    ChipContext& chip = WithEncoder();
    // Standards 0 and 1 are taken. An unknown one must leave the stored standard as it was.
    EXPECT_EQ(TvSetStandard(&chip, 2), kTvSetStandardUnknown);
    EXPECT_EQ(chip.TvStandard, 0);

    chip.Status = kChipOk;
    // In the table mode state the new standard is only stored; the encoder gets no write.
    chip.TvState = kTvStateTableMode;
    EXPECT_EQ(TvSetStandard(&chip, 1), kChipOk);
    EXPECT_EQ(chip.TvStandard, 1);
    EXPECT_TRUE(encoder().Writes().empty());

    // The standard goes back to 0 so that the second call makes the same change as the first, with
    // only the state different.
    chip.TvStandard = 0;
    chip.TvState = kTvStateCurrentMode;
    chip.CurrentMode[0] = BuiltInStartUpMode();
    EXPECT_EQ(TvSetStandard(&chip, 1), kChipOk);
    EXPECT_EQ((std::vector<uint8_t>{Reg(0), Reg(1), Reg(2), Reg(3)}),
              (std::vector<uint8_t>{0x21, 0xF0, 0x7C, 0x1F}));
    EXPECT_EQ(chip.TvState, kTvStateCurrentMode);
    EXPECT_EQ(Reg(kTvRegHold), 0);
    // The DAC mode and clock source go to 2 for the reprogramming and back to 0 after it, DAC
    // first both times. With the hold register at 0 again, the encoder is left running.
    EXPECT_EQ(outputs(), (std::vector<std::string>{"dac 2", "clock 2", "dac 0", "clock 0"}));

    ChipContext& absent = WithoutEncoder();
    EXPECT_EQ(TvSetStandard(&absent, 1), kTvSetStandardAbsent);
}

TEST_F(TvService, TheConnectorSetsBitsZeroToTwoOfB0) {
    ChipContext& chip = WithEncoder();
    // All bits start set, so the test sees both that the upper five are kept and that the lower
    // three are replaced, not merely added to: connector 3 gives 0xF8 | 2 = 0xFA.
    encoder().Registers()[0xB0] = 0xF8 | 0x07;
    const struct {
        uint8_t connector, bits;
    } cases[] = {{1, 5}, {3, 2}, {2, 1}, {0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TvSelectConnector(&chip, c.connector), kChipOk);
        EXPECT_EQ(Reg(0xB0), 0xF8 | c.bits) << int{c.connector};
        EXPECT_EQ(chip.TvConnector, c.connector);
    }
    // The loop ends on connector 0. Selecting 3 again gives the refused call a register value and
    // a stored connector, both nonzero, that it must not disturb.
    TvSelectConnector(&chip, 3);
    encoder().ClearWrites();
    EXPECT_EQ(TvSelectConnector(&chip, 4), kTvConnectorUnknown);
    EXPECT_EQ(Reg(0xB0), 0xFA);
    EXPECT_EQ(chip.TvConnector, 3);
    EXPECT_TRUE(encoder().Writes().empty());
    EXPECT_EQ(TvSelectConnector(&WithoutEncoder(), 1), kTvConnectorAbsent);
}

// The writes of a soft reset with register 0xB9 bit 5 clear: four off/on pairs, the reset
// registers, and one off (each B9 value as the encoder's register holds it).
void ExpectSoftReset(const std::vector<ExternalTvEncoder::Write>& writes, size_t* at) {
    const uint8_t expected[] = {0x10, 0x30, 0x10, 0x30, 0x10, 0x30, 0x10, 0x30};
    for (uint8_t b9 : expected) {
        // Each step is two writes, 0x8C and then 0xB9. ASSERT_LT returns from this helper before
        // the indexing below can pass the end of the list.
        ASSERT_LT(*at + 1, writes.size());
        EXPECT_EQ(writes[*at].reg, 0x8C);
        EXPECT_EQ(writes[*at + 1].reg, 0xB9);
        EXPECT_EQ(writes[*at + 1].value, b9);
        *at += 2;
    }
    // Five writes close the reset; the register of the fourth is not compared. With the eight
    // steps of two writes, a whole reset is 16 + 5 = 21 writes.
    ASSERT_LT(*at + 4, writes.size());
    EXPECT_EQ(writes[*at].reg, 0x8E);
    EXPECT_EQ(writes[*at].value, 0xFF);
    EXPECT_EQ(writes[*at + 1].reg, 0x8F);
    EXPECT_EQ(writes[*at + 1].value, 0x1E);
    EXPECT_EQ(writes[*at + 2].reg, 0xC6);
    EXPECT_EQ(writes[*at + 2].value, 1);
    EXPECT_EQ(writes[*at + 4].reg, 0xB9);
    EXPECT_EQ(writes[*at + 4].value, 0x10);
    *at += 5;
}

TEST_F(TvService, LoadSensingDrivesAHeldEncoderThatIsOff) {
    // The sense is the complement of the loads in four bits: 0b0110 gives 0b1001, which is 9. In
    // these rows connected is 1 just where bit 3 of the sense is set, so 9 and 0x0F give 1 while 7
    // and 0 give 0.
    const struct {
        uint8_t loads;
        uint8_t sense;
        uint8_t connected;
    } cases[] = {{0b0110, 9, 1}, {0b1000, 7, 0}, {0b1111, 0, 0}, {0b0000, 0x0F, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.loads});
        ChipContext& chip = WithEncoder();
        // A held encoder with the output off is the case in which sensing drives the encoder; the
        // next test covers the others.
        encoder().Registers()[kTvRegHold] = 1;
        encoder().Registers()[0xA0] = 0x5E;
        encoder().Registers()[0xA1] = 0x03;
        encoder().SetLoadSense(c.loads);
        uint8_t connected = 0xEE;
        EXPECT_EQ(TvSenseConnection(&chip, &connected), kChipOk);
        EXPECT_EQ(chip.TvSense, c.sense);
        EXPECT_EQ(connected, c.connected);
        // Each register and its neighbour form a pair, low byte first, that is written exactly
        // once with 0x0028.
        for (uint8_t reg : {16, 14, 0x3C}) {
            EXPECT_EQ(encoder().WritesTo(reg), std::vector<uint8_t>{0x28}) << int{reg};
            EXPECT_EQ(encoder().WritesTo(reg + 1), std::vector<uint8_t>{0x00}) << int{reg};
        }
        // Registers 0xA0 and 0xA1 were loaded with 0x035E, low byte first; 0x9A and 0x9B end at
        // 0x035C.
        EXPECT_EQ(Reg16(0x9A), 0x035Cu);
        EXPECT_EQ(Reg(0xB3), 1);
        EXPECT_EQ(Reg(0xBF) & 0x10, 0x10);
        EXPECT_EQ(Reg(0xB0), 1);
        EXPECT_EQ(Reg(6), 0xF9);
        // The soft reset has to be the very first thing written, with register 0x35 straight after
        // it.
        size_t at = 0;
        ExpectSoftReset(encoder().Writes(), &at);
        EXPECT_EQ(encoder().Writes()[at].reg, 0x35);
    }
}

TEST_F(TvService, SensingWithoutDrivingTheEncoder) {
    // Neither held nor reset: every line counts as loaded.
    ChipContext& chip = WithEncoder();
    uint8_t connected = 0;
    EXPECT_EQ(TvSenseConnection(&chip, &connected), kChipOk);
    EXPECT_EQ(chip.TvSense, 0x0F);
    EXPECT_EQ(connected, 1);
    EXPECT_TRUE(encoder().Writes().empty());
    // An output that is on keeps the last sensing.
    chip.TvSense = 7;
    chip.TvState = kTvStateTableMode;
    // The encoder is held as in the test before, so the output state alone keeps it from being
    // driven. The result then comes from the kept sense of 7, which counts as not connected.
    encoder().Registers()[kTvRegHold] = 1;
    EXPECT_EQ(TvSenseConnection(&chip, &connected), kChipOk);
    EXPECT_EQ(chip.TvSense, 7);
    EXPECT_EQ(connected, 0);
    EXPECT_TRUE(encoder().Writes().empty());

    ChipContext& absent = WithoutEncoder();
    // Stale values are planted so that the clearing shows. Unlike the other controls, sensing
    // treats a missing encoder as an ok answer of not connected.
    absent.TvSense = 9;
    connected = 1;
    EXPECT_EQ(TvSenseConnection(&absent, &connected), kChipOk);
    EXPECT_EQ(absent.TvSense, 0);
    EXPECT_EQ(connected, 0);
}

TEST_F(TvService, SwitchingOffHoldsTheEncoderUnlessItIsOffAlready) {
    ChipContext& chip = WithEncoder();
    // With the hold already set, only the state changes: no encoder write and no DAC or clock
    // call.
    encoder().Registers()[kTvRegHold] = 1;
    chip.TvState = kTvStateTableMode;
    EXPECT_EQ(TvDisableOutput(&chip), kChipOk);
    EXPECT_EQ(chip.TvState, kTvStateOff);
    EXPECT_TRUE(encoder().Writes().empty());
    EXPECT_TRUE(outputs().empty());

    ChipContext& on = WithEncoder();
    on.TvState = kTvStateTableMode;
    // The starting values show what is kept: 0x82 gains bit 7 (0x0B to 0x8B), 0x8C is cleared, and
    // 0x94 goes from 0xB1 to 0xA1 with its low half unchanged.
    encoder().Registers()[0x82] = 0x0B;
    encoder().Registers()[0x8C] = 0x20;
    encoder().Registers()[0x94] = 0xB1;
    encoder().Registers()[0xBF] = 0x02;
    EXPECT_EQ(TvDisableOutput(&on), kChipOk);
    EXPECT_EQ(on.TvState, kTvStateOff);
    EXPECT_EQ(Reg(kTvRegHold), 1);
    EXPECT_EQ(Reg(0x82), 0x8B);
    EXPECT_EQ(Reg(0x8C), 0);
    EXPECT_EQ(Reg(0x94), 0xA1);
    EXPECT_EQ(outputs(), (std::vector<std::string>{"dac 0", "clock 0"}));
    const auto& writes = encoder().Writes();
    ASSERT_GE(writes.size(), 4u);
    // The hold comes before the other writes and the soft reset comes last. That the index ends at
    // the size of the list proves nothing follows the reset: 4 + 21 = 25 writes.
    EXPECT_EQ(writes[0].reg, kTvRegHold);
    EXPECT_EQ(writes[1].reg, 0x82);
    EXPECT_EQ(writes[2].reg, 0x8C);
    EXPECT_EQ(writes[3].reg, 0x94);
    size_t at = 4;
    ExpectSoftReset(writes, &at);
    EXPECT_EQ(at, writes.size());

    EXPECT_EQ(TvDisableOutput(&WithoutEncoder()), kTvDisableAbsent);
}

TEST_F(TvService, TheOutputPathGoesThroughThePortDeviceOrAPulseCount) {
    ChipContext& chip = WithEncoder();
    // Bit 0x100 together with the port address sends the choice through the port device, where it
    // shows in bits 3 and 4 of the latch.
    chip.FoundDevices |= 0x100;
    chip.PortDeviceAddress = 0x40;
    auto& port = board().AddPortDevice(0x40, 0, 1);
    EXPECT_EQ(TvSelectOutputPath(&chip, 0, 1), kChipOk);
    EXPECT_EQ(port.Latch() & 0x18, 0x08);
    EXPECT_EQ(TvSelectOutputPath(&chip, 1, 0), kChipOk);
    EXPECT_EQ(port.Latch() & 0x18, 0x10);

    const struct {
        uint32_t a, b;
        size_t pairs;
    } cases[] = {{0, 1, 1}, {0, 0, 2}, {1, 0, 3}, {1, 1, 0}};
    for (const auto& c : cases) {
        // Binding anew sets FoundDevices to 0x80 alone, so the port device is no longer found and
        // the choice goes out as pulses.
        ChipContext& pulsed = WithEncoder();
        EXPECT_EQ(TvSelectOutputPath(&pulsed, c.a, c.b), kChipOk);
        std::vector<RegisterWrite> strobes;
        for (const RegisterWrite& write : board().RegisterWrites()) {
            if (write.offset == 0x1E40) {
                strobes.push_back(write);
            }
        }
        ASSERT_EQ(strobes.size(), 2u);
        EXPECT_EQ(strobes[0].value, 2u);
        EXPECT_EQ(strobes[1].value, 0u);
        // The strobe register is raised to 2 and dropped to 0, 10000 ticks of the board's time
        // apart.
        EXPECT_EQ(strobes[1].at - strobes[0].at, 10000u);
        // One on before the strobe, then the pairs.
        std::vector<uint8_t> expected{0x30};
        // For a = 0, b = 0 the count is 2, so 0xB9 receives 0x30, 0x10, 0x30, 0x10, 0x30.
        for (size_t i = 0; i < c.pairs; ++i) {
            expected.push_back(0x10);
            expected.push_back(0x30);
        }
        EXPECT_EQ(encoder().WritesTo(0xB9), expected) << c.a << c.b;
    }
}

// The encoder kind of the bound context, as another chip would give it.
void AsChip(ChipContext& chip, uint32_t device, uint8_t revision, uint8_t version) {
    // The device number fills the upper 16 bits and the maker the lower. Only the identity
    // changes, so one context can ask for several kinds without a new board.
    chip.PciIds = device << 16 | kMaker;
    chip.Revision = revision;
    chip.EncoderVersion = version;
}

TEST_F(TvService, RegisterSetLookupsApplyTheirKindsChanges) {
    ChipContext& chip = WithEncoder(kPvkD, 17);
    TvRegisterSet1 base{};
    EXPECT_EQ(TvLookupRegisterSet1(&chip, 0, &base), kChipOk);
    EXPECT_EQ(base.Words[0], 705268427u);
    AsChip(chip, kPvkFG, 2, 20);
    TvRegisterSet1 set1{};
    EXPECT_EQ(TvLookupRegisterSet1(&chip, 0, &set1), kChipOk);
    // The set for kind 4 is the one for kind 1 with words 5, 9 and 18 replaced; the other words up
    // to 18 must match.
    TvRegisterSet1 expected = base;
    expected.Words[5] = 60;
    expected.Words[9] = 46;
    expected.Words[18] = 73;
    EXPECT_EQ(Words(set1.Words, 0, 18), Words(expected.Words, 0, 18));

    TvRegisterSet2 set2{};
    AsChip(chip, kPvkD, 0, 17);
    EXPECT_EQ(TvLookupRegisterSet2(&chip, 1, 2, &set2), kChipOk);
    EXPECT_EQ(Words(set2.Words, 1, 8), (std::vector<uint32_t>{62, 29, 17, 37, 17, 1, 7, 0}));
    EXPECT_EQ(Words(set2.Words, 23, 26), (std::vector<uint32_t>{72, 307, 160, 204}));
    AsChip(chip, kPvkFG, 2, 20);
    EXPECT_EQ(TvLookupRegisterSet2(&chip, 1, 1, &set2), kChipOk);
    EXPECT_EQ(set2.Words[1], 54u);
    EXPECT_EQ(Words(set2.Words, 23, 26), (std::vector<uint32_t>{81, 296, 154, 196}));
    EXPECT_EQ(TvLookupRegisterSet2(&chip, 1, 4, &set2), kTvNoRegisterSet2);
}

TEST_F(TvService, LoadingTheEncoderModeLeavesAFailedLookupHeld) {
    ChipContext& chip = WithEncoder(kPvkD, 21);
    EXPECT_EQ(LoadTvEncoderMode(&chip), kTvNoRegisterSet1);
    // Version 21 has kind 0 and so no register set. The hold is already on when the lookup fails,
    // and only a load that succeeds releases it.
    EXPECT_EQ(Reg(kTvRegHold), 1);

    ChipContext& ok = WithEncoder(kPvkD, 20);
    ok.TvStandard = 1;
    EXPECT_EQ(LoadTvEncoderMode(&ok), kChipOk);
    EXPECT_EQ(Reg(kTvRegHold), 0);
    EXPECT_EQ(Reg(53), 15);  // set 2's word 23 over set 1's word 11
    EXPECT_EQ(Reg(0), 0x21);
}

TEST_F(TvService, TheTableHoldsEveryOperationInItsSlot) {
    // Views the table as an array of pointers, so a slot number is the position of a member. An
    // operation inserted ahead of slot 40 or 61 moves those two and fails the checks below.
    const auto* slots = reinterpret_cast<const ChipService*>(&g_tvServices);
    for (uint32_t slot = 0; slot < ServiceSlotCount(kServiceKindTv); ++slot) {
        EXPECT_NE(slots[slot], nullptr) << slot;
    }
    EXPECT_EQ(g_tvServices.TvProgramStandardOnly, TvProgramStandardOnly);
    EXPECT_EQ(reinterpret_cast<const void*>(slots[61]),
              reinterpret_cast<const void*>(TvProgramStandardOnly));
    EXPECT_EQ(reinterpret_cast<const void*>(slots[40]),
              reinterpret_cast<const void*>(TvEncoderPllSearch));
    const auto* second = reinterpret_cast<const ChipService*>(&g_secondOutputServices);
    for (uint32_t slot = 0; slot < ServiceSlotCount(kServiceKindSecondOutput); ++slot) {
        EXPECT_NE(second[slot], nullptr) << slot;
    }
}

}  // namespace
}  // namespace chiptest
