// The video PLL's search and lock tests and the memory priorities of both CRTCs, on the
// simulated board's video PLL and clock registers.

#include <algorithm>

#include "HeadsTestBoard.h"
#include "dualhead/crtc2/Crtc2Controller.h"
#include "dualhead/crtc2/VideoPllMath.h"

namespace chiptest {
namespace {

using namespace video_pll;

// One lock test reads the status 1000 times at most while waiting and then 100 times.
uint64_t LockTests(uint64_t statusReads) { return statusReads / 1100; }

// The dividers follow output = 54 MHz * (N + 2) / (M + 1) / 2^(P + 1). For M = 1, N = 2 the
// undivided rate is 54 * 4 / 2 = 108 MHz, and P = 1 divides it by 4 to 27 MHz.
// PostDividedFrequency goes the other way, from output to VCO: P = 3 multiplies by 16, P = -1 by
// 1, and the values tried on either side, 4 and -2, give 0.
TEST(VideoPllMath, PpmFrequenciesAndDividers) {
    // 50 ppm of 29.5 MHz is 1475 Hz, so a distance of 1000 Hz passes and 2000 Hz does not.
    EXPECT_TRUE(IsWithinPpm(29500000, 29501000, 50));
    EXPECT_FALSE(IsWithinPpm(29500000, 29502000, 50));
    EXPECT_TRUE(IsWithinPpm(7, 7, 0));
    EXPECT_FALSE(IsWithinPpm(7, 8, 50)) << "below 1 MHz only equal values";
    EXPECT_EQ(398769216u, PostDividedFrequency(3, 24923076));
    EXPECT_EQ(472000000u, PostDividedFrequency(3, 29500000));
    EXPECT_EQ(5u, PostDividedFrequency(-1, 5));
    EXPECT_EQ(0u, PostDividedFrequency(4, 5));
    EXPECT_EQ(0u, PostDividedFrequency(-2, 5));
    EXPECT_EQ(108000000u, PllFrequency(1, 2));
    EXPECT_EQ(108000000u, PllOutputFrequency(1, 2, 0x40));
    EXPECT_EQ(13500000u, PllOutputFrequency(7, 0, 0x40));
    EXPECT_EQ(27000000u, PllOutputFrequency(1, 2, 1));
    // 96 * 54000000 is 5184000000, more than 32 bits hold, hence the 64-bit factor. The quotient
    // is truncated to 398769230.
    EXPECT_EQ(ComputeVcoFrequency(12, 94), 96ull * 54000000 / 13);
}

class VideoPllTest : public HeadsBoardTest {};

// The expected dividers can be checked by hand: M = 26, N = 116, P = 2 gives 54 * 118 / 27 = 236
// MHz, and 236 / 8 is exactly the 29.5 MHz of code 4. At P = 3 the same output would need a VCO of
// 472 MHz.
TEST_F(VideoPllTest, ALockingPllTakesTheFirstCandidateWithItsMargins) {
    const struct {
        uint32_t code;
        uint8_t m, n, p;
        uint64_t lockTests;
    } cases[] = {
        {2, 12, 94, 0x03, 7},
        {5, 12, 94, 0x03, 7},
        {4, 26, 116, 0x02, 7},  // no candidate at P = 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Crtc2Controller controller(&chip(), 3);
        // Cleared for each case, so that the bit 2 found below was set by this call and not by the
        // case before.
        board().SetDac(0xA0, 0);
        // The board lives through all cases and its read count keeps growing, so only the
        // difference counts.
        const uint64_t reads = board().DacReads(0x8C);
        EXPECT_EQ(0u, controller.SetTvPixelPll(c.code));
        EXPECT_EQ(c.m, board().Dac(0x8E));
        EXPECT_EQ(c.n, board().Dac(0x8F));
        EXPECT_EQ(c.p, board().Dac(0x8D));
        EXPECT_EQ(2, board().Dac(0xA0) & 2);
        // The lock bit comes after 3 reads: each test reads 4 + 100 times.
        EXPECT_EQ(c.lockTests * 104, board().DacReads(0x8C) - reads);
    }
}

// Without a lock each test runs to its limit of 1000 + 100 reads, so the number of status reads
// tells how many tests were made: 18 * 1100 = 19800 for code 2 and 4 * 1100 = 4400 for code 4.
TEST_F(VideoPllTest, APllThatNeverLocksFailsAfterEveryCandidate) {
    videoPll().SetLockAfter(SimBoard::kNever);
    const struct {
        uint32_t code;
        uint64_t lockTests;
    } cases[] = {{2, 18}, {4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Crtc2Controller controller(&chip(), 3);
        const uint64_t reads = board().DacReads(0x8C);
        EXPECT_EQ(258u, controller.SetTvPixelPll(c.code));
        EXPECT_EQ(c.lockTests * 1100, board().DacReads(0x8C) - reads);
        EXPECT_EQ(c.lockTests, LockTests(board().DacReads(0x8C) - reads));
        // Enable passes on the same 258 and leaves the CRTC off: a video PLL without a lock must
        // not count as a running output.
        EXPECT_EQ(258u, controller.Enable());
        EXPECT_EQ(0u, controller.IsEnabled());
    }
}

TEST_F(VideoPllTest, ACodeOutsideTheStandardsTouchesNothing) {
    Crtc2Controller controller(&chip(), 3);
    // Cleared after the controller is built, so that the DAC writes checked below can only come
    // from the two refused calls.
    board().ClearLogs();
    EXPECT_EQ(0x40000000u, controller.SetTvPixelPll(7));
    EXPECT_EQ(0x40000000u, controller.SetTvPixelPll(0));
    EXPECT_TRUE(board().DacWrites().empty());
}

TEST_F(VideoPllTest, ANeighbourThatDoesNotLockFailsTheCandidate) {
    Crtc2Controller controller(&chip(), 3);
    // Locks only while N is 94 or 91 (the first candidate and N - 3), never at N + 3.
    board().OnDacRead(0x8C, [this](uint8_t stored) {
        // The answer depends on the N held in register 0x8F at the moment of the read, so the lock
        // comes and goes as the search reprograms the PLL.
        const uint8_t n = board().Dac(0x8F);
        return static_cast<uint8_t>(stored | ((n == 94 || n == 91) ? 0x40 : 0));
    });
    board().ClearLogs();
    EXPECT_EQ(258u, controller.SetTvPixelPll(2)) << "no other candidate locks at all";
    const auto n = DacWritesTo(0x8F);
    // An assertion, because the next lines index the first two writes.
    ASSERT_GE(n.size(), 2u);
    EXPECT_EQ(94, n[0]);
    EXPECT_EQ(97, n[1]) << "N + 3 tested, and failed";
    // 96 would be N + 2 of the first candidate. One failed neighbour must end its margin tests, so
    // this value is never written.
    EXPECT_EQ(0u, std::count(n.begin(), n.end(), 96)) << "no further margin of that candidate";
}

class MemoryPriorityTest : public HeadsBoardTest {
protected:
    void SetUp() override {
        // The base class goes first; the DAC values below are laid over the state it leaves.
        HeadsBoardTest::SetUp();
        // Memory clock 108 MHz on its PLL, the first head at 25 MHz with 8-bit pixels.
        board().SetDac(0x2C, 1);
        board().SetDac(0x2D, 2);
        board().SetDac(0x2E, 0x40);
        board().SetDac(0x1A, 2);
        board().SetDac(0x19, 0);
    }
};

// SetPixelFormat is what brings the priorities up to date, so the memory PLL is changed before
// each call. P stays at the 0x40 from SetUp, which leaves the PLL undivided: M = 7, N = 0 gives 54
// * 2 / 8 = 13.5 MHz.
TEST_F(MemoryPriorityTest, BothCrtcsPrioritiesFromTheirClocksAndDepths) {
    const struct {
        uint8_t m, n;
        uint8_t ext6;
        uint32_t level2, class2;
    } cases[] = {
        {1, 2, 0x11, 4, 2},  // 108 MHz: the first level held to 1
        {7, 0, 0x24, 0, 0},  // 13.5 MHz: level 2 is -93 / 100
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.m));
        board().SetDac(0x2C, c.m);
        board().SetDac(0x2D, c.n);
        Crtc2Controller controller(&chip(), 3);
        EXPECT_EQ(0u, controller.SetPixelFormat(0x21100));
        EXPECT_EQ(c.ext6, board().CrtcExt(6));
        // Integer division takes the second case's -93 / 100 to 0. Rounding down would give -1,
        // which this three-bit field would show as 7.
        EXPECT_EQ(c.level2, (board().Dword(0x3C10) >> 4) & 7);
        EXPECT_EQ(c.class2, (board().Dword(0x3C10) >> 8) & 7);
    }
}

// The last four rows are fractions of the 108 MHz laid down in SetUp: the values 0, 1, 2 and 4 in
// bits 13 to 15 stand for 1/3, 2/5, 4/9 and 2/3.
TEST_F(MemoryPriorityTest, ClockSourcesDividersAndDepths) {
    Crtc2Controller controller(&chip(), 3);
    const struct {
        uint32_t config;
        uint32_t hz;
    } memory[] = {
        {0x0000u | 3u << 13, 33000000},
        {0x0800u | 7u << 13, 25000000},
        {0x0400u | 0u << 13, 36000000},
        {0x0400u | 1u << 13, 43200000},
        {0x0400u | 2u << 13, 48000000},
        {0x0400u | 4u << 13, 72000000},
    };
    for (const auto& c : memory) {
        SetPciConfig(84, c.config);
        EXPECT_EQ(c.hz, controller.GetClockFrequency(1)) << std::hex << c.config;
    }
    board().SetDac(0x1A, 3);
    board().SetDac(0x8E, 12);
    board().SetDac(0x8F, 94);
    board().SetDac(0x8D, 3);
    // Selector 2 is computed from the divider registers and truncated: 54 MHz * 96 / 13 / 16 =
    // 24923076.9. Selector 3 gives 24923077 here and moves to 29.5 MHz with SetStandard alone,
    // without a change to the dividers.
    EXPECT_EQ(24923076u, controller.GetClockFrequency(2)) << "the video PLL";
    EXPECT_EQ(24923077u, controller.GetClockFrequency(3));
    EXPECT_EQ(1u, controller.GetClockFrequency(4));
    controller.SetStandard(3);
    EXPECT_EQ(29500000u, controller.GetClockFrequency(3));

    const uint8_t codes[] = {0, 1, 2, 3, 4, 5, 6, 7};
    const uint32_t depths[] = {8, 15, 16, 24, 32, 8, 8, 32};
    for (int i = 0; i < 8; ++i) {
        board().SetDac(0x19, codes[i]);
        EXPECT_EQ(depths[i], controller.GetBitsPerPixel(1)) << i;
    }
    // The second CRTC counts as 32 bits deep before any format is set, and follows SetPixelFormat
    // from then on.
    EXPECT_EQ(32u, controller.GetBitsPerPixel(2));
    EXPECT_EQ(0u, controller.SetPixelFormat(0x21C00));
    EXPECT_EQ(16u, controller.GetBitsPerPixel(2));
    EXPECT_EQ(8u, controller.GetBitsPerPixel(3));
    EXPECT_EQ(294u, controller.SetPixelFormat(0x1234));
}

TEST_F(MemoryPriorityTest, UnusableClocksKeepThePrioritiesAsTheyWere) {
    Crtc2Controller controller(&chip(), 3);
    // A good calculation at 108 MHz comes first, so that there are known priorities for the
    // unusable clocks to leave alone.
    EXPECT_EQ(0u, controller.SetPixelFormat(0x21100));
    ASSERT_EQ(0x11, board().CrtcExt(6));
    const uint32_t control = board().Dword(0x3C10);
    const struct {
        const char* what;
        uint8_t m, n, p;  // the memory PLL
        uint8_t head1Source, head1Depth;
    } cases[] = {
        // 11.25 MHz memory, the first head at 66 MHz, both at 32 bits: 100 - q = 0.
        {"zero divisor", 23, 3, 0x40, 0, 4},
        {"above 1 GHz", 0, 127, 0x40, 2, 0},
    };
    // The first case runs the memory at 54 * 5 / 24 = 11.25 MHz, the second at 54 * 129 = 6966
    // MHz. ComputeMemoryPriority reports both as false, yet SetPixelFormat still succeeds: the
    // format is accepted and only the priorities stay behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        board().SetDac(0x2C, c.m);
        board().SetDac(0x2D, c.n);
        board().SetDac(0x2E, c.p);
        board().SetDac(0x1A, c.head1Source);
        board().SetDac(0x19, c.head1Depth);
        board().SetCrtcExt(6, 0x11);
        EXPECT_FALSE(controller.ComputeMemoryPriority());
        EXPECT_EQ(0u, controller.SetPixelFormat(0x21100));
        EXPECT_EQ(0x11, board().CrtcExt(6));
        // 0x770 picks bits 4 to 6 and 8 to 10, the two priority fields; the other bits of the
        // register are not compared.
        EXPECT_EQ(control & 0x770u, board().Dword(0x3C10) & 0x770u);
    }
}

}  // namespace
}  // namespace chiptest
