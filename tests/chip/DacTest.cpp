// The DAC services on the simulated board: pixel depth with its palette ramp, the bounded
// polls of retrace and PLL lock, the monitor load test, the zoom, and the CRTC checks they
// rely on.

#include "ChipTestBoard.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/crtc/CrtcServices.h"
#include "chip/dac/DacRegs.h"
#include "chip/platform/ApertureRegs.h"

namespace chiptest {
namespace {

// Runs the chip layer's DAC and CRTC services against a simulated board and judges them by the
// registers, palette entries and read counts they leave behind. The usual path is to bind a
// context to a chip identity, preset registers with values that a right call must either change or
// keep, call one service, and read the board back. Polls are measured through the board's read
// log, so a test with several phases clears the log between them. The load tests also hook the
// context's SetMode slot and keep the mode it was handed in a global, which has to be reset before
// each case.
class Dac : public ChipBoardTest {
protected:
    // A 640 x 480 timing left running in the CRTC.
    void RunTiming() {
        // 95 passes 79 horizontally, and the overflow bits lift the vertical total above the
        // display end, 0xDF + 256 = 479. Both must hold for the CRTC to count as running, by the
        // same comparison the last test of this file walks through.
        board().SetCrtc(kCrtcHTotal, 95);
        board().SetCrtc(kCrtcHDisplayEnd, 79);
        board().SetCrtc(kCrtcVTotal, 0x0B);
        board().SetCrtc(kCrtcOverflow, 0x3F);
        board().SetCrtc(kCrtcVDisplayEnd, 0xDF);
    }
};

// The multiplexer starts at 0x55, so the 12-bit case can show that an unsupported depth leaves it
// alone. That case still gets its sync bits, pixel mask and general control; only the multiplexer,
// the ramp and the DAC output are held back.
TEST_F(Dac, PixelDepthSetsTheMultiplexerSyncAndRamp) {
    struct Case {
        uint32_t bits;
        uint32_t timing;
        uint32_t caps;
        ChipStatus status;
        uint8_t mux;
        uint32_t paletteWrites;
        std::array<uint8_t, 3> entry40;
        uint8_t misc;  // bits 6-7
        bool outputOn;
    };
    // Entry 40 tells the ramps apart. At 16 bits red and blue step by 8 and green by 4: 40 * 8 =
    // 320, which is 0x40 in a byte, and 40 * 4 = 0xA0. At 15 bits all three step by 8, and at 24
    // and 32 the ramp is the identity. A full load is 256 entries of 3 bytes, 768 writes. In the
    // timing flags 0x04 clears bit 6 of the misc output and 0x08 clears bit 7, so 0x0C gives 0x00.
    const Case cases[] = {
        {16, 0, 0, kChipOk, 2, 768, {0x40, 0xA0, 0x40}, 0xC0, true},
        {16, 0x0C, 0, kChipOk, 2, 768, {0x40, 0xA0, 0x40}, 0x00, true},
        {15, 0x04, 0, kChipOk, 1, 768, {0x40, 0x40, 0x40}, 0x80, true},
        {24, 0x08, 0, kChipOk, 3, 768, {40, 40, 40}, 0x40, true},
        {32, 0, 0, kChipOk, 7, 768, {40, 40, 40}, 0xC0, true},
        {8, 0, 0, kChipOk, 0, 0, {0, 0, 0}, 0xC0, true},
        {16, 0, kCapKeepPalette, kChipOk, 2, 0, {0, 0, 0}, 0xC0, true},
        {12, 0, 0, kDacDepthUnsupported, 0x55, 0, {0, 0, 0}, 0xC0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, timing " << c.timing);
        // The palette expectations count on this bind starting each case afresh: the 8-bit case
        // wants 0 writes and a zero entry right after cases that loaded the whole ramp.
        ChipContext& chip = Bind(Identity(0x0520));
        chip.Capabilities |= c.caps;
        chip.DacOptions = 0x41;
        board().SetDac(kDacMultiplexControl, 0x55);
        board().SetMiscOutput(0x2F);
        ModeRecord mode{};
        mode.BitsPerPixel = c.bits;
        mode.TimingFlags = c.timing;
        EXPECT_EQ(DacSetPixelDepth(&chip, &mode), c.status);
        EXPECT_EQ(board().PixelMask(), 0xFF);
        EXPECT_EQ(board().Dac(kDacMultiplexControl), c.mux);
        EXPECT_EQ(board().PaletteWrites(), c.paletteWrites);
        EXPECT_EQ(board().Palette(40), c.entry40);
        // The preset 0x2F has bits 6 and 7 clear and must survive in the low six bits, so a
        // service that wrote the whole register from the timing flags would fail here.
        EXPECT_EQ(board().MiscOutput(), 0x2F | c.misc);
        EXPECT_EQ(board().Dac(kDacMiscControl) & kMiscDepthSet, kMiscDepthSet);
        EXPECT_EQ((board().Dac(kDacMiscControl) & kMiscDacOutputOn) != 0, c.outputOn);
        EXPECT_EQ(board().Dac(kDacGeneralControl), kGeneralControlBit4 | kGeneralControlBit5);
        EXPECT_EQ(board().Faults(), 0u);
    }
}

TEST_F(Dac, RetraceWaitIsBoundedAndSkippedWithoutATiming) {
    ChipContext& chip = Bind(Identity(0x0520));
    RunTiming();
    // A period of 100 reads with retrace in the last 5: the first 95 reads see none and the 96th
    // ends the wait.
    board().SetRetrace(100, 5);
    EXPECT_EQ(WaitVerticalRetrace(&chip), kChipOk);
    EXPECT_EQ(board().RegisterReads(kRegStatus), 96u);

    board().ClearLogs();
    // Retrace never comes now. The wait gives up after kRegisterPollReads reads and still reports
    // kChipOk, so callers cannot learn from the status that it ran out.
    board().SetRetrace(0, 0);
    EXPECT_EQ(WaitVerticalRetrace(&chip), kChipOk);
    EXPECT_EQ(board().RegisterReads(kRegStatus), kRegisterPollReads);

    board().ClearLogs();
    board().SetCrtcExt(kCrtcExt1, 0x10);
    EXPECT_EQ(WaitVerticalRetrace(&chip), kChipOk);
    EXPECT_EQ(board().RegisterReads(kRegStatus), 0u);
}

TEST_F(Dac, PowerUpWaitsForEachPllABoundedTime) {
    ChipContext& chip = Bind(Identity(0x0520));
    // Neither PLL ever locks, yet power-up has to go on past both waits, switch the output on and
    // return kChipOk. Each PLL has its own budget of kRegisterPollReads reads.
    board().SetSystemPllLock(SimBoard::kNever);
    board().SetPixelPllLock(SimBoard::kNever);
    EXPECT_EQ(DacPowerUp(&chip), kChipOk);
    unsigned long option = 0;
    // An ASSERT, because the option bits tested next mean nothing if the configuration read did
    // not succeed.
    ASSERT_EQ(QorTestPciGetConfig(kMaker, 0x0520, 0, 0x10, &option), 1);
    EXPECT_EQ(option & kOptionSystemPllWait, kOptionSystemPllWait);
    EXPECT_EQ(board().DacReads(kDacSystemPllStatus), kRegisterPollReads);
    EXPECT_EQ(board().DacReads(kDacPixelPllStatus), kRegisterPollReads);
    EXPECT_EQ(board().Dac(kDacPixelClockControl) & kPixelPllPower, kPixelPllPower);
    EXPECT_EQ(board().Dac(kDacMiscControl), kMiscDacOutputOn | kMiscPowerBit4);

    board().ClearLogs();
    // A lock after 3 reads costs 4, three that miss and the one that sees it. A lock at 0 costs a
    // single read, so the status is looked at before any waiting.
    board().SetSystemPllLock(3);
    board().SetPixelPllLock(0);
    EXPECT_EQ(DacPowerUp(&chip), kChipOk);
    EXPECT_EQ(board().DacReads(kDacSystemPllStatus), 4u);
    EXPECT_EQ(board().DacReads(kDacPixelPllStatus), 1u);
}

// Global because the SetMode slot takes a plain function, which has no place to carry a test's
// state.
SlotCalls g_setMode;
ChipStatus RecordSetMode(ChipContext* context, ModeRecord* mode) {
    ++g_setMode.count;
    // The record is copied, not pointed to, since it belongs to the caller and is inspected after
    // the service has returned.
    g_setMode.mode = *mode;
    return context->Status;
}

TEST_F(Dac, LoadSenseSetsTheTestModeAndReadsTheComparators) {
    const struct {
        uint8_t comparators;
        // Any comparator bit that reads 0 means a load: 0b011 and 0b110 count as a monitor just as
        // 0b000 does, and only 0b111 means none.
        uint8_t present;
    } cases[] = {{0b111, 0}, {0b011, 1}, {0b000, 1}, {0b110, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.comparators));
        ChipContext& chip = Bind(Identity(0x0520));
        chip.Ops.SetMode = RecordSetMode;
        g_setMode = SlotCalls{};
        // The present flag starts as the opposite of the expected result, so the service must
        // really set or clear it. The neighbouring 0x10 has to survive both ways.
        chip.Monitor[0].Words[0] = c.present != 0 ? 0x10 : 0x10 | kMonitorPresent;
        board().SetSenseComparators(c.comparators);
        board().SetDac(kDacCursorControl, 0xFF);
        uint8_t present = 0xEE;
        EXPECT_EQ(SenseMonitorLoad(&chip, &present), kChipOk);
        EXPECT_EQ(present, c.present);
        EXPECT_EQ(chip.Monitor[0].Words[0], c.present != 0 ? 0x10 | kMonitorPresent : 0x10);
        EXPECT_EQ(board().Dac(kDacCursorControl), 0);
        EXPECT_EQ(board().Dac(kDacMonitorSense) & ~kSenseComparators, 0);
        EXPECT_EQ(board().PaletteWrites(), 768u);
        EXPECT_EQ(board().Palette(0), (std::array<uint8_t, 3>{0x5C, 0x5C, 0x5C}));
        EXPECT_EQ(board().Palette(255), (std::array<uint8_t, 3>{0x5C, 0x5C, 0x5C}));
    }
    // What the last case recorded; the reset at the top of the loop is why the count is 1 and not
    // 4. The timing hangs together: 640 + 16 + 96 + 48 = 800 and 480 + 10 + 2 + 33 = 525, so 25175
    // kHz gives 31 kHz and just under 60 Hz.
    const ModeRecord& mode = g_setMode.mode;
    EXPECT_EQ(g_setMode.count, 1);
    EXPECT_EQ(mode.Width, 640u);
    EXPECT_EQ(mode.Height, 480u);
    EXPECT_EQ(mode.VirtualWidth, 640u);
    EXPECT_EQ(mode.VirtualHeight, 480u);
    EXPECT_EQ(mode.BitsPerPixel, 8u);
    EXPECT_EQ(mode.Flags, 0x1200000u);
    EXPECT_EQ(mode.Zoom, 1u);
    EXPECT_EQ(mode.RefreshHz, 60u);
    EXPECT_EQ(mode.HorizontalRate, 31u);
    EXPECT_EQ(mode.PixelClockKhz, 25175u);
    EXPECT_EQ(mode.HFrontPorch, 16u);
    EXPECT_EQ(mode.HSync, 96u);
    EXPECT_EQ(mode.HBackPorch, 48u);
    EXPECT_EQ(mode.HBorder, 0u);
    EXPECT_EQ(mode.VFrontPorch, 10u);
    EXPECT_EQ(mode.VSync, 2u);
    EXPECT_EQ(mode.VBackPorch, 33u);
    EXPECT_EQ(mode.VBorder, 0u);
    EXPECT_EQ(mode.TimingFlags, 0u);
    EXPECT_EQ(mode.Pitch, 0u);
}

TEST_F(Dac, LoadSenseReadsThroughARetraceThatNeverEnds) {
    ChipContext& chip = Bind(Identity(0x0520));
    chip.Ops.SetMode = RecordSetMode;
    // Every status read now reports retrace, so the wait for its end uses up its whole budget. The
    // comparators must still be read afterwards, and 0b001 counts as a load.
    board().SetRetrace(1, 1);
    board().SetSenseComparators(0b001);
    uint8_t present = 0;
    EXPECT_EQ(SenseMonitorLoad(&chip, &present), kChipOk);
    EXPECT_EQ(board().RegisterReads(kRegStatus), kRegisterPollReads);
    EXPECT_EQ(present, 1);
    EXPECT_EQ(board().Dac(kDacMonitorSense), 0);
}

TEST_F(Dac, LoadSenseWithoutItsModeLeavesTheMonitorRecord) {
    ChipContext& chip = Bind(Identity(0x0520));
    chip.Monitor[0].Words[0] = kMonitorPresent;
    // With these comparators a completed test would clear the present flag. The flag staying set,
    // together with the empty write logs, shows that the service stops before it touches the DAC
    // when SetMode has no function.
    board().SetSenseComparators(0b111);
    uint8_t present = 0xEE;
    EXPECT_EQ(SenseMonitorLoad(&chip, &present), kChipNotSupported);
    EXPECT_EQ(present, 0xEE);
    EXPECT_EQ(chip.Monitor[0].Words[0], kMonitorPresent);
    EXPECT_TRUE(board().DacWrites().empty());
    EXPECT_EQ(board().PaletteWrites(), 0u);
}

TEST_F(Dac, ZoomReplicatesPixelsAndLines) {
    const struct {
        uint32_t factor;
        uint32_t height;  // 240 scans each line twice at this timing
        ChipStatus status;
        uint8_t zoomControl;
        // Scans per line are the zoom factor times 2 when the mode is double scanned, and the
        // register holds one less: 2 * 2 - 1 = 3, 4 * 2 - 1 = 7. A refused factor leaves the zoom
        // register at 0xAA but still zeroes this field.
        uint8_t lines;
    } cases[] = {
        {1, 480, kChipOk, 0, 0}, {2, 480, kChipOk, 1, 1}, {4, 480, kChipOk, 3, 3},
        {1, 240, kChipOk, 0, 1}, {2, 240, kChipOk, 1, 3}, {4, 240, kChipOk, 3, 7},
        {3, 480, kDacZoomUnsupported, 0xAA, 0}, {0, 240, kDacZoomUnsupported, 0xAA, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.factor << " height " << c.height);
        ChipContext& chip = Bind(Identity(0x0520));
        ModeRecord& mode = chip.CurrentMode[0];
        mode.Width = 640;
        mode.Height = c.height;
        mode.HFrontPorch = 16;
        mode.HSync = 96;
        mode.HBackPorch = 48;
        mode.VFrontPorch = 10;
        mode.VSync = 2;
        mode.VBackPorch = 33;
        mode.PixelClockKhz = 25175;
        mode.RefreshHz = 60;
        board().SetDac(kDacZoomControl, 0xAA);
        // 0xBF fills the low five bits and sets bits 5 and 7 above them. Only the low five may
        // change, hence the 0xA0 in the expectation.
        board().SetCrtc(kCrtcMaxScanLine, 0xBF);
        EXPECT_EQ(SetDisplayZoom(&chip, c.factor), c.status);
        EXPECT_EQ(board().Dac(kDacZoomControl), c.zoomControl);
        EXPECT_EQ(board().Crtc(kCrtcMaxScanLine), 0xA0 | c.lines);
        EXPECT_EQ((mode.TimingFlags & kTimingDoubleScan) != 0, c.height == 240);
    }
}

TEST_F(Dac, DoubleScanComparesTheDoubledRateWithTheRefresh) {
    // No bind here: the check works from the mode record alone and needs no registers.
    ChipContext chip{};
    ModeRecord mode{};
    mode.Width = 640;
    mode.Height = 240;
    mode.HFrontPorch = 16;
    mode.HSync = 96;
    mode.HBackPorch = 48;
    mode.VFrontPorch = 10;
    mode.VSync = 2;
    mode.VBackPorch = 33;
    mode.PixelClockKhz = 25175;
    // One pass takes 800 x 285 clocks, which at 25175 kHz is 110 Hz, or 55 with every line scanned
    // twice. Refresh rates of 50 and 60 are near enough to that, 49 and 69 are not. An interlaced
    // mode is never reported as doubled, and its flags stay as they were.
    const struct {
        uint32_t refresh;
        uint32_t timing;
        uint8_t doubled;
        uint32_t timingAfter;
    } cases[] = {
        {60, 0, 1, kTimingDoubleScan},  {50, kTimingDoubleScan, 1, kTimingDoubleScan},
        {49, kTimingDoubleScan, 0, 0},  {69, 0, 0, 0},
        {60, kTimingInterlaced | kTimingDoubleScan, 0, kTimingInterlaced | kTimingDoubleScan},
    };
    chip.Status = kChipNotSupported;  // it runs whatever the status holds
    for (const auto& c : cases) {
        mode.RefreshHz = c.refresh;
        mode.TimingFlags = c.timing;
        uint8_t doubled = 9;
        EXPECT_EQ(CheckDoubleScan(&chip, &mode, &doubled), kChipNotSupported);
        EXPECT_EQ(doubled, c.doubled) << c.refresh;
        EXPECT_EQ(mode.TimingFlags, c.timingAfter) << c.refresh;
    }
    // All totals are 0 here, so the rate cannot be worked out by division; the answer has to be 0,
    // not the 9 left in the variable.
    ModeRecord empty{};
    uint8_t doubled = 9;
    CheckDoubleScan(&chip, &empty, &doubled);
    EXPECT_EQ(doubled, 0);
}

TEST_F(Dac, ATimingRunsWhenItsTotalsPassItsDisplayEnds) {
    struct Case {
        uint8_t hTotal, hEnd, vTotal, overflow, vEnd, ext1, ext2, ext3;
        uint8_t running;
    };
    // Overflow bit 0 adds 256 to the vertical total: 0x0B + 256 = 267. With 0x80 in ext3, ext1 bit
    // 0 adds 256 to the horizontal total, while ext2 bits 0 and 1 add 1024 and 2048 to the
    // vertical total and bit 2 adds 1024 to the display end. Equal values do not count as running.
    const Case cases[] = {
        {95, 79, 0x0B, 0x01, 0xDF, 0, 0, 0, 1},           // 267 lines over 223
        {95, 79, 0x0B, 0x00, 0xDF, 0, 0, 0, 0},           // 11 over 223
        {79, 79, 0x0B, 0x01, 0xDF, 0, 0, 0, 0},           // no horizontal blank
        {95, 79, 0x0B, 0x01, 0xDF, 0x20, 0, 0, 0},        // held
        {0x10, 0x20, 0x0B, 0x01, 0xDF, 0x01, 0, 0x80, 1},  // 272 characters in native mode
        {0x10, 0x20, 0x0B, 0x01, 0xDF, 0x01, 0, 0x00, 0},  // the same outside it
        {95, 79, 0x00, 0x00, 0x00, 0, 0x05, 0x80, 0},      // 1024 over 1024
        {95, 79, 0x00, 0x00, 0x00, 0, 0x02, 0x80, 1},      // 2048 over 0
    };
    ChipContext& chip = Bind(Identity(0x0520));
    for (const Case& c : cases) {
        // The context is bound once for all cases, so every register is written in each of them;
        // one left out would carry over from the row before.
        board().SetCrtc(kCrtcHTotal, c.hTotal);
        board().SetCrtc(kCrtcHDisplayEnd, c.hEnd);
        board().SetCrtc(kCrtcVTotal, c.vTotal);
        board().SetCrtc(kCrtcOverflow, c.overflow);
        board().SetCrtc(kCrtcVDisplayEnd, c.vEnd);
        board().SetCrtcExt(kCrtcExt1, c.ext1);
        board().SetCrtcExt(kCrtcExt2, c.ext2);
        board().SetCrtcExt(kCrtcExt3, c.ext3);
        uint8_t running = 9;
        EXPECT_EQ(IsTimingRunning(&chip, &running), kChipOk);
        EXPECT_EQ(running, c.running) << int(c.hTotal) << " " << int(c.ext2);
    }
}

}  // namespace
}  // namespace chiptest
