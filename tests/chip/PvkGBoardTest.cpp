// PvkG and PvkJ on the simulated board: binding and probe, engine idle, the clock set-ups, the
// trial PLL search, peripherals, board control and the control fields.
#include <vector>

#include "PvkGChipBoard.h"
#include "chip/crtc/Crtc2Regs.h"

namespace chiptest {
namespace {

using Board = PvkGChipTest;

// Collects the data written to one DAC index in write order, repeats included. That exposes the
// trial values of a PLL search, of which board.Dac() would show just the last.
std::vector<uint8_t> NValuesWritten(const SimBoard& board, uint8_t nIndex) {
    std::vector<uint8_t> values;
    for (const auto& write : board.DacWrites()) {
        if (write.index == nIndex) {
            values.push_back(write.value);
        }
    }
    return values;
}

// PvkGBios holds 70 at byte 118 and 60, 55, 50 and 45 at bytes 39 to 42; head 1's limits are these
// times 4000, so the first is 280000. Head 2's 65, 40 and 35 sit at bytes 119, 43 and 44, with 0
// in the entries between.
TEST_F(Board, BothIdsBindAndProbeTheHeadLimitsAndBandwidth) {
    for (uint16_t device : {uint16_t{0x0540}, uint16_t{0x0560}}) {
        SCOPED_TRACE(device);
        ChipStatus init = 1;
        ChipContext& chip = Init({device, 0x80, PvkGBios()}, &init);
        EXPECT_EQ(init, kChipOk);
        const uint32_t head1[] = {70 * 4000, 60 * 4000, 55 * 4000, 50 * 4000, 45 * 4000};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(chip.PublishedClockLimits[i], head1[i]) << i;
        }
        EXPECT_EQ(chip.DacType, kDacOwn);
        const uint32_t head2[] = {65 * 4000, 0, 40 * 4000, 0, 35 * 4000, kDacOwn, 0};
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(chip.Head2ClockLimits[i], head2[i]) << i;
        }
        EXPECT_EQ(chip.FeatureMask, 0x1EFF73FBu);
        EXPECT_EQ(chip.MemoryBandwidth, 14u * 16000);
        EXPECT_EQ(chip.OutputCapabilities, kPvkGOutAnalog1);
        // Slots that PvkG leaves answer "not supported"; the system clock is a no-op.
        EXPECT_EQ(ChipSetHeadStartOffset(&chip, 0, 0), kChipNotSupported);
        // A refusal stays in chip.Status, so it is cleared before the next call, which is then
        // judged by its own result.
        chip.Status = kChipOk;
        EXPECT_EQ(chip.Ops.SetDacOutputMode(&chip, 0), kChipNotSupported);
        chip.Status = kChipOk;
        EXPECT_EQ(chip.Ops.TvProgramMode(&chip, nullptr), kChipNotSupported);
        chip.Status = kChipOk;
        board().ClearLogs();
        SystemClockRecord clock{};
        EXPECT_EQ(chip.Ops.SetSystemClock(&chip, &clock), kChipOk);
        EXPECT_TRUE(board().RegisterWrites().empty());
        EXPECT_TRUE(board().DacWrites().empty());
    }
    std::array<uint8_t, 128> bios = PvkGBios();
    bios[49] = 0x40;  // option word bit 14
    EXPECT_EQ(Init({0x0540, 0x80, bios}).FeatureMask, 0x1EFF7BFBu);
    // Below revision 0x80 the id is PvkF's: PvkF's bind steps run, not PvkG's.
    ChipStatus init = 0;
    ChipContext& pvkF = Init({0x0540, 0x7F, PvkGBios()}, &init);
    EXPECT_NE(pvkF.Ops.SetMode, g_pvkGServices.PvkGSetMode);
}

// The third case differs from the second only in byte 10, the fourth from the first only in the
// selection, and the last from the first only in the memory type, so each pair isolates one input
// of the choice.
TEST_F(Board, MemoryClassFollowsTheSingleHeadSetUp) {
    const struct {
        uint16_t version;
        uint32_t selection;
        uint8_t byte10;
        uint32_t memoryType;  // byte 114 bits 5-6
        uint32_t bits;
    } cases[] = {
        {0x0501, 0xA400, 0, 1, 0x4000},  {0x0502, 0xA400, 0, 1, 0x10000},
        {0x0502, 0xA400, 11, 1, 0x4000}, {0x0501, 0x6400, 0, 1, 0xC000},
        {0x0501, 0xA400, 0, 0, 0x8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection + c.version);
        std::array<uint8_t, 128> bios = PvkGBios();
        bios[4] = static_cast<uint8_t>(c.version);
        bios[5] = static_cast<uint8_t>(c.version >> 8);
        bios[10] = c.byte10;
        bios[114] = static_cast<uint8_t>(c.memoryType << 5 | 3);
        bios[74] = 300000 / 4000;
        PutDword(bios, 76, c.selection);
        // Bits 14 to 16 are read as one field: 0x4000, 0x8000, 0xC000 and 0x10000 are its values 1
        // to 4.
        EXPECT_EQ(Init({0x0540, 0x80, bios}).Capabilities & 0x1C000, c.bits);
    }
}

// The two busy counts feed two separate waits with their own codes: the second count held for ever
// ends in kPvkGEngineNotIdle, the first in kPvkGEngineBusy. The read count of 0x1E14 pins the
// bound at ten million, after which the wait gives up instead of hanging.
TEST_F(Board, EngineIdleWaitsAreBoundedAndNativeModeResetsTheEngine) {
    ChipContext& chip = Init();
    engine().SetBusy(0, standin::boards::SimEngineStatus::kForever);
    board().ClearLogs();
    EXPECT_EQ(PvkGWaitEngineIdle(&chip), kPvkGEngineNotIdle);
    EXPECT_EQ(board().RegisterReads(0x1E14), 10000000u);
    chip.Status = kChipOk;
    engine().SetBusy(standin::boards::SimEngineStatus::kForever);
    EXPECT_EQ(PvkGWaitEngineIdle(&chip), kPvkGEngineBusy);

    chip.Status = kChipOk;
    board().ClearLogs();
    // Entered while the engine model is still set busy for ever, yet it must end with kChipOk,
    // after a 1 and then a 0 in 0x1E40.
    EXPECT_EQ(PvkGEnsureNativeMode(&chip), kChipOk);
    const std::vector<uint32_t> reset = WritesTo(0x1E40);
    ASSERT_GE(reset.size(), 2u);
    EXPECT_EQ(reset[0], 1u);
    EXPECT_EQ(reset[1], 0u);
}

TEST_F(Board, PixelPllListsSmallerDividersFirstAndSamplesTheNeighbours) {
    ChipContext& chip = Init();
    PvkGPllSearch search{};
    search.Kind = kPllPixel;
    search.Target = 25175;
    PvkGPllInitLimits(&chip, &search);
    EXPECT_EQ(search.VcoMin, 256000u);
    EXPECT_EQ(search.VcoMax, 1200000u);
    PvkGPllBuildCandidates(&chip, &search);
    const uint32_t expected[][2] = {{1, 13}, {3, 28}, {5, 43}, {6, 50}, {7, 58}, {8, 65}, {9, 73}};
    ASSERT_EQ(search.Count, 7u);
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ((search.Candidates[i] >> 16) & 0xFF, expected[i][0]) << i;
        EXPECT_EQ((search.Candidates[i] >> 8) & 0xFF, expected[i][1]) << i;
        EXPECT_EQ(search.Candidates[i] & 3, 3u) << i;
    }

    board().ClearLogs();
    EXPECT_EQ(PvkGProgramPll(&chip, 25175, kPllPixel), kChipOk);
    // N is tried at 13, then one and two steps to either side, and 13 is written back at the end;
    // without that last write the PLL would be left at 15.
    EXPECT_EQ(NValuesWritten(board(), 0x4D), (std::vector<uint8_t>{13, 12, 14, 11, 15, 13}));
    EXPECT_EQ(board().Dac(0x4C), 1);
    EXPECT_EQ(board().Dac(0x4E), 0x03);
    // 27000 x (13 + 2) / (1 + 1) / 8 is 25312.5, read as 25312: within 0.6 % of the 25175 asked
    // for.
    EXPECT_EQ(dac().Khz(PvkGPll::kPixel, 27000), 25312u);
    EXPECT_EQ(dac().StatusReads(PvkGPll::kPixel), 6u * 101);

    // M 1, N 14 never locks: the next loop filter, then the next candidate.
    dac().SetLockRule([](PvkGPll, const PvkGPllSetting& s) { return !(s.m == 1 && s.n == 14); });
    board().ClearLogs();
    PvkGProgramPll(&chip, 25175, kPllPixel);
    const std::vector<uint8_t> p = DacWritesTo(0x4E);
    ASSERT_GE(p.size(), 4u);
    // 0x0B is the same post divider 3 with bit 3 set, the next loop filter for M 1. When that
    // fails too, M 3 is taken.
    EXPECT_EQ(p[3], 0x0B);
    EXPECT_EQ(board().Dac(0x4C), 3);
    const std::vector<uint8_t> n = NValuesWritten(board(), 0x4D);
    // Only the last eight writes belong to M 3, N 28; the earlier ones are the failed rounds of M
    // 1. The spread here reaches three steps to either side, 25 to 31, before 28 is restored.
    ASSERT_GE(n.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(n.end() - 8, n.end()),
              (std::vector<uint8_t>{28, 27, 29, 26, 30, 25, 31, 28}));
}

// The pixel PLL is preset to M 1, N 13. The list for 25175 starts with 1/13, 3/28 and 5/43, which
// all give the same ratio, 15/2 = 30/4 = 45/6, and so the pixel PLL's own frequency. The first one
// apart from it is 6/50, with 52/7, and the video PLL must land there.
TEST_F(Board, VideoPllRefusesABeatWithThePixelPllAndTheSystemPllFindsItsDivider) {
    ChipContext& chip = Init();
    board().SetDac(0x4C, 1);
    board().SetDac(0x4D, 13);
    EXPECT_EQ(PvkGProgramPll(&chip, 25175, kPllVideo), kChipOk);
    EXPECT_EQ(board().Dac(0x8E), 6);
    EXPECT_EQ(board().Dac(0x8F), 50);
    EXPECT_EQ(board().Dac(0x8D), 0x03);

    // 27000 x (3 + 2) / (0 + 1) is exactly 135000, with no post division.
    EXPECT_EQ(PvkGProgramPll(&chip, 135000, kPllSystem), kChipOk);
    EXPECT_EQ(board().Dac(0x2C), 0);
    EXPECT_EQ(board().Dac(0x2D), 3);
    EXPECT_EQ(board().Dac(0x2E), 0x00);

    // Nothing within 8 %: nothing written, nothing recorded.
    board().ClearLogs();
    EXPECT_EQ(PvkGProgramPll(&chip, 5000, kPllSystem), kChipOk);
    EXPECT_TRUE(DacWritesTo(0x2C).empty());
    // Nothing locks at all: the first candidate stays written, still no error.
    dac().SetLockRule([](PvkGPll, const PvkGPllSetting&) { return false; });
    EXPECT_EQ(PvkGProgramPll(&chip, 25175, kPllPixel), kChipOk);
    EXPECT_EQ(board().Dac(0x4C), 1);
    EXPECT_EQ(board().Dac(0x4D), 13);
}

TEST_F(Board, ClockSetUpProgramsTheSystemPllOnceAndTheSelection) {
    ChipContext& chip = Init();
    const PvkGClockSetup setup = {{135000, 0, 0x0E156AA9, 0x1234, 0x55, 0x77}};
    // With 0 recorded as the current clock, the first call cannot take 135000 as already running
    // and has to program the PLL. The second call finds it recorded and writes no divider.
    chip.ClockSetupCurrent.Words[0] = 0;
    SetConfig(0x54, 0xFFFFFFFF);
    board().ClearLogs();
    EXPECT_EQ(PvkGProgramClocks(&chip, &setup), kChipOk);
    EXPECT_EQ(board().Dac(0x2D), 3);
    EXPECT_EQ(chip.SystemClock.Words[0], 67500u);
    EXPECT_EQ(chip.SystemClock.Words[1], 135000u);
    EXPECT_EQ(chip.SystemClock.Words[2], 0x77u);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(chip.SystemClock.Words);
    const uint8_t expected[6] = {0x11, 0x0A, 0x12, 0x25, 0x23, 0x13};
    // The six bytes start at word 3. Byte 14 is 0x12, which the memory priority test puts in place
    // by hand as 0x12 << 16.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(bytes[12 + i], expected[i]) << i;
    }
    EXPECT_EQ(Config(0x54), 0x0E156AA9u);
    board().ClearLogs();
    EXPECT_EQ(PvkGProgramClocks(&chip, &setup), kChipOk);
    EXPECT_TRUE(DacWritesTo(0x2C).empty());

    // A clock running from source 3 takes the video PLL to word 1.
    const PvkGClockSetup video = {{135000, 40000, 3, 0, 0, 0}};
    EXPECT_EQ(PvkGProgramClocks(&chip, &video), kChipOk);
    EXPECT_NEAR(dac().Khz(PvkGPll::kVideo, 27000), 40000, 250);
    EXPECT_EQ(chip.SystemClock.Words[1], 40000u);
}

// 0x5B differs from 0x53 in bit 3, which turns the swap off. 0x73 differs in bit 5, which takes
// bit 2 out of the outputs and adds bit 21: 0x7001F becomes 0x27001B. Linked lines on bus 5 veto
// the swap but leave the outputs as they were.
TEST_F(Board, PeripheralBytesGiveTheOutputsAndTheBusSwap) {
    const struct {
        uint8_t b116;
        uint8_t b117;
        bool linked;
        uint32_t outputs;
        bool swapped;
    } cases[] = {
        {0x12, 0x53, false, 0x7001F, true},  {0x12, 0x53, true, 0x7001F, false},
        {0x12, 0x5B, false, 0x7001F, false}, {0x12, 0x73, false, 0x27001B, true},
        {0x00, 0x00, false, 0x1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b117 + 0x100 * c.linked);
        ChipContext& chip = Init();
        chip.BiosParams[116] = c.b116;
        chip.BiosParams[117] = c.b117;
        if (c.linked) {
            // Bus 5's clock follows its data line.
            board().PinBus(5).LinkLines(true);
        }
        EXPECT_EQ(PvkGInitBoardPeripherals(&chip), kChipOk);
        EXPECT_EQ(chip.OutputCapabilities, c.outputs);
        EXPECT_EQ((chip.Capabilities & kPvkGCapBusesSwapped) != 0, c.swapped);
    }
}

TEST_F(Board, BoardControlAndControlFields) {
    ChipContext& chip = Init();
    board().ClearLogs();
    EXPECT_EQ(PvkGBoardControl(&chip, 1, nullptr), kChipOk);
    EXPECT_EQ(PvkGBoardControl(&chip, 2, nullptr), kChipOk);
    uint32_t clock = 90000;
    EXPECT_EQ(PvkGBoardControl(&chip, 4, &clock), kChipOk);
    EXPECT_EQ(chip.UserSystemClock.Words[0], 90000u);
    EXPECT_NE(chip.Capabilities & kCapUserSystemClock, 0u);
    EXPECT_TRUE(board().RegisterWrites().empty());
    EXPECT_TRUE(board().DacWrites().empty());
    EXPECT_EQ(PvkGBoardControl(&chip, 999, &clock), kPvkGBoardControlCode);
    chip.Status = kChipOk;
    EXPECT_EQ(PvkGBoardControl(&chip, 101, nullptr), kPvkGBoardControlCode);

    for (const auto& c : {std::pair<uint16_t, uint8_t>{0x0540, 0x80}, {0x0560, 1}}) {
        ChipContext& fields = Init({c.first, c.second, PvkGBios()});
        board().RegWrite32(0x1E4C, 0x12345678);
        SetConfig(0xF4, 0x1B000006);
        EXPECT_EQ(PvkGSetControlFields(&fields, 0, 0), kChipOk);
        // Both results keep the low half 0x5678 and take 0x1BC0 above it. Device 0x0540 at
        // revision 0x80 also gets bits 0, 1, 29 and 30: 0x5678 | 3 is 0x567B and 0x1BC0 | 0x6000
        // is 0x7BC0.
        EXPECT_EQ(board().Dword(0x1E4C), c.second == 0x80 ? 0x7BC0567Bu : 0x1BC05678u);
    }
}

}  // namespace
}  // namespace chiptest
