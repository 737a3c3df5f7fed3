// Both CRTCs on the simulated board: the timing registers of a mode through the write
// protection, display start and pitch, the memory request priority, the FIFO rounding and the
// second CRTC's start addresses.

#include "ChipTestBoard.h"
#include "chip/crtc/Crtc2Regs.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/crtc/CrtcServices.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/platform/RegAccess.h"

namespace chiptest {
namespace {

// Calls the CRTC services on a simulated board and compares the registers and the context's mode
// records with expected values. Tests of the first CRTC read the VGA registers and their
// extensions and use CurrentMode[0]; the start address test of the second reads its dwords and
// uses CurrentMode[1]. Many registers are seeded before the call, so that a check can tell what a
// service wrote from what it had to keep.
struct Timing {
    uint32_t width, height, bits;
    uint32_t hfp, hs, hbp, vfp, vs, vbp;
    uint32_t khz;
};

ModeRecord ModeOf(const Timing& t) {
    ModeRecord mode{};
    mode.Width = mode.VirtualWidth = t.width;
    mode.Height = mode.VirtualHeight = t.height;
    mode.BitsPerPixel = t.bits;
    mode.Zoom = 1;
    mode.RefreshHz = 60;
    mode.PixelClockKhz = t.khz;
    mode.HFrontPorch = t.hfp;
    mode.HSync = t.hs;
    mode.HBackPorch = t.hbp;
    mode.VFrontPorch = t.vfp;
    mode.VSync = t.vs;
    mode.VBackPorch = t.vbp;
    mode.Pitch = t.width;
    return mode;
}

constexpr Timing k640 = {640, 480, 8, 16, 96, 48, 10, 2, 33, 25175};
constexpr Timing k1280 = {1280, 1024, 32, 48, 112, 248, 1, 3, 38, 108000};
constexpr Timing k640Tall = {640, 2048, 8, 16, 96, 48, 10, 2, 33, 25175};

class Crtc : public ChipBoardTest {};

TEST_F(Crtc, TimingReachesTheRegistersThroughTheWriteProtection) {
    struct Case {
        Timing timing;
        // CRTC 0x00-0x07, 0x09, 0x10, 0x11 low nibble, 0x12, 0x15, 0x16, 0x17
        std::array<uint8_t, 15> crtc;
        std::array<uint8_t, 4> ext;  // E1, E2, E3, E5
    };
    // For 640 x 480 the total is 800 / 8 - 5 = 0x5F and the sync starts at 656 / 8 - 1 = 0x51.
    // Register 0x05 packs the sync end, 93 & 0x1F = 0x1D, with 0x80 for bit 5 of the blank end,
    // 99, whose low five bits are the 3 in register 0x03.
    const Case cases[] = {
        // Totals, display ends and sync widths are the DMT's (800 x 525); the sync starts
        // come one character and one line before the DMT's, as the formula gives them.
        {k640,
         {0x5F, 0x4F, 0x4F, 0x03, 0x51, 0x9D, 0x0B, 0x2E, 0x00, 0xE9, 0x0B, 0xDF, 0xDF, 0x0C,
          0xC3},
         {0x40, 0x00, 0x80, 0x00}},
        {k1280,
         {0xCE, 0x9F, 0x9F, 0x12, 0xA5, 0x13, 0x28, 0x4A, 0x20, 0x00, 0x03, 0xFF, 0xFF, 0x29,
          0xC3},
         {0x40, 0x21, 0x83, 0x00}},
        // The line count halved: 1024 + 5 + 1 + 16 lines, the counter every second line.
        {k640Tall,
         {0x5F, 0x4F, 0x4F, 0x03, 0x51, 0x9D, 0x14, 0x4A, 0x20, 0x04, 0x05, 0xFF, 0xFF, 0x15,
          0xC7},
         {0x40, 0x21, 0x80, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timing.width << " x " << c.timing.height);
        ChipContext& chip = Bind(Identity(0x0520));
        // Bit 7 of register 0x11 blocks writes to registers 0x00 to 0x07, so most of the timing
        // arrives only if the service clears it first. The other upper bits are set to show that
        // they survive.
        board().SetCrtc(kCrtcVRetraceEnd, 0xF0);  // protected, as VGA mode leaves it
        ModeRecord mode = ModeOf(c.timing);
        EXPECT_EQ(CrtcSetTiming(&chip, &mode), kChipOk);
        const uint8_t indices[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                   0x09, 0x10, 0x11, 0x12, 0x15, 0x16, 0x17};
        // Register 0x07 collects high bits of the vertical values. For 640 x 480 the total, 523,
        // has bit 9 set and gives 0x20. Display end 479, sync start 489 and blank start 479 have
        // bit 8 set and give 0x02, 0x04 and 0x08, together 0x2E.
        for (size_t i = 0; i < std::size(indices); ++i) {
            const uint8_t value = indices[i] == 0x11 ? board().Crtc(0x11) & 0x0F
                                                     : board().Crtc(indices[i]);
            EXPECT_EQ(value, c.crtc[i]) << "CRTC " << std::hex << int{indices[i]};
        }
        EXPECT_EQ(board().Crtc(0x11) & 0xF0, 0x70);  // the rest kept, the protection off
        EXPECT_EQ(board().CrtcExt(kCrtcExt1), c.ext[0]);
        EXPECT_EQ(board().CrtcExt(kCrtcExt2), c.ext[1]);
        EXPECT_EQ(board().CrtcExt(kCrtcExt3), c.ext[2]);
        EXPECT_EQ(board().CrtcExt(kCrtcExt5), c.ext[3]);
        uint8_t running = 0;
        EXPECT_EQ(IsTimingRunning(&chip, &running), kChipOk);
        EXPECT_EQ(running, 1);

        // The mode counts as set once it is head 1's current mode.
        uint8_t set = 0;
        EXPECT_EQ(IsModeAlreadySet(&chip, &mode, &set), kChipOk);
        EXPECT_EQ(set, 0);
        chip.CurrentMode[0] = mode;
        EXPECT_EQ(IsModeAlreadySet(&chip, &mode, &set), kChipOk);
        // The tall mode does not count as set even when it is current and its timing is loaded;
        // the other two do, until the force flag is added.
        EXPECT_EQ(set, c.timing.height < 2048 ? 1 : 0);
        mode.Flags |= kModeForceSet;
        EXPECT_EQ(IsModeAlreadySet(&chip, &mode, &set), kChipOk);
        EXPECT_EQ(set, 0);
    }
}

TEST_F(Crtc, LockedTimingRegistersIgnoreWritesUntilUnlocked) {
    ChipContext& chip = Bind(Identity(0x0520));
    board().SetCrtc(kCrtcHTotal, 0x11);
    EXPECT_EQ(CrtcLockTimingRegs(&chip), kChipOk);
    WriteCrtc(&chip, kCrtcHTotal, 0x22);
    EXPECT_EQ(board().Crtc(kCrtcHTotal), 0x11);
    // The unlock writes the misc output before anything else but must give it back, so a known
    // value is set here and the first logged write is checked.
    board().SetMiscOutput(0x67);
    board().ClearLogs();
    EXPECT_EQ(CrtcUnlockTimingRegs(&chip), kChipOk);
    EXPECT_EQ(board().MiscOutput(), 0x67);
    ASSERT_FALSE(board().RegisterWrites().empty());
    EXPECT_EQ(board().RegisterWrites().front().offset, kRegMiscOutputWrite);
    WriteCrtc(&chip, kCrtcHTotal, 0x22);
    EXPECT_EQ(board().Crtc(kCrtcHTotal), 0x22);
}

TEST_F(Crtc, InterlacedFieldOffsetTakesAnyZoomWithoutDividingByIt) {
    // Zoom 0 and 3 are taken as 1, which keeps the divisor off zero: 885 / 20 = 44. Zoom 2 gives
    // 885 / 40 = 22 and zoom 4 gives 885 / 80 = 11, fractions dropped.
    for (uint32_t zoom : {0u, 1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(zoom);
        ChipContext& chip = Bind(Identity(0x0520));
        ModeRecord mode = ModeOf(k640);
        mode.TimingFlags = kTimingInterlaced;
        mode.Zoom = zoom;
        EXPECT_EQ(CrtcSetTiming(&chip, &mode), kChipOk);
        // (640 + 48 + 16) / 8 = 88 characters: (880 + 5) / (zoom x 20).
        const uint8_t expected = zoom == 2 ? 22 : zoom == 4 ? 11 : 44;
        EXPECT_EQ(board().CrtcExt(kCrtcExt5), expected);
        EXPECT_EQ(board().CrtcExt(kCrtcExt0) & kExt0Interlace, kExt0Interlace);
        EXPECT_EQ(board().Crtc(kCrtcVDisplayEnd), 239);
    }
}

TEST_F(Crtc, DisplayStartAndPitchInTheDepthsUnits) {
    struct Case {
        uint32_t bits;
        uint32_t flags;
        uint32_t dacType;
        uint8_t startLow, startHigh, ext0Start;
        uint8_t offset, ext0Offset;
    };
    // The start, 10 * 1024 + 8 pixels, is counted in units of eight bytes: at 16 bits 20496 / 8 =
    // 0xA02. The offset is pitch times bits over 128, so 32 bits give 0x100, whose bit 8 lands in
    // extension 0 as 0x10. kModeDoubleOffset doubles the offset alone; the external RAMDAC at 16
    // bits doubles both unless the packing field is 1.
    const Case cases[] = {
        // (8, 10) on a pitch of 1024: 10248 bytes of the pixel unit.
        {16, 0, kDacOwn, 0x02, 0x0A, 0x00, 0x80, 0x00},
        {16, 0, kDacExternalRamdac, 0x04, 0x14, 0x00, 0x00, 0x10},
        {16, 1u << kModePackingShift, kDacExternalRamdac, 0x02, 0x0A, 0x00, 0x80, 0x00},
        {16, kModeDoubleOffset, kDacOwn, 0x02, 0x0A, 0x00, 0x00, 0x10},
        {8, 0, kDacOwn, 0x01, 0x05, 0x00, 0x40, 0x00},
        {24, 0, kDacOwn, 0x03, 0x0F, 0x00, 0xC0, 0x00},
        {32, 0, kDacOwn, 0x04, 0x14, 0x00, 0x00, 0x10},
        {12, 0, kDacOwn, 0x01, 0x05, 0x00, 0x60, 0x00},  // any other depth: as 8 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, flags " << std::hex << c.flags);
        ChipContext& chip = Bind(Identity(0x0520));
        chip.DacType = c.dacType;
        ModeRecord mode{};
        mode.BitsPerPixel = c.bits;
        mode.Flags = c.flags;
        mode.Pitch = 1024;
        chip.CurrentMode[0] = mode;
        board().SetCrtcExt(kCrtcExt0, 0xBF);  // bits 4, 5 and 7 are the pitch's and interlace
        // Depth and pitch come from CurrentMode[0], so the mode has to be stored there before this
        // call. The low four bits of the seeded 0xBF must come back clear, since this start has no
        // higher bits.
        EXPECT_EQ(CrtcSetDisplayStart(&chip, 8, 10), kChipOk);
        EXPECT_EQ(board().Crtc(kCrtcStartLow), c.startLow);
        EXPECT_EQ(board().Crtc(kCrtcStartHigh), c.startHigh);
        EXPECT_EQ(board().CrtcExt(kCrtcExt0), 0xB0 | c.ext0Start);
        EXPECT_EQ(chip.CurrentMode[0].DisplayStartX, 8u);
        EXPECT_EQ(chip.CurrentMode[0].DisplayStartY, 10u);
        board().SetCrtcExt(kCrtcExt0, 0xCF);
        // Cleared so that the 1024 expected below has to come from the record passed to
        // CrtcSetPitch.
        chip.CurrentMode[0].Pitch = 0;
        EXPECT_EQ(CrtcSetPitch(&chip, &mode), kChipOk);
        EXPECT_EQ(board().Crtc(kCrtcOffset), c.offset);
        EXPECT_EQ(board().CrtcExt(kCrtcExt0), 0xCF | c.ext0Offset);
        EXPECT_EQ(chip.CurrentMode[0].Pitch, 1024u);
    }
}

TEST_F(Crtc, MemoryPriorityFromTheMemoryAndPixelClocks) {
    struct Case {
        uint32_t systemKhz;
        uint32_t ratio;
        uint32_t memoryKind;
        uint32_t pixelKhz;
        uint8_t ext3;
        uint8_t e6;
    };
    // The ratio's high digit multiplies and its low digit divides: 0x21 turns 100000 into 200000,
    // and 0x10 has no divisor. In the result the low digit is the level and the high digit the
    // maximum.
    const Case cases[] = {
        {100000, 0x11, 0, 108000, 0x83, 0x22},
        {100000, 0x11, 1, 108000, 0x83, 0x22},  // K 0x29: (36.8M - 18.1M) / 6.4M = 2
        {100000, 0x11, 0, 25175, 0x80, 0x05},   // level 5, maximum 0
        {50000, 0x11, 0, 230000, 0x83, 0x00},   // a negative level: 0 and 0
        {100000, 0x21, 2, 108000, 0x80, 0x05},  // a memory clock of 200000, K 0x20
        {0, 0x11, 0, 108000, 0x83, 0x99},       // no memory clock: left alone
        {100000, 0x10, 0, 108000, 0x83, 0x99},  // no divisor: left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.systemKhz << " kHz, ratio " << std::hex << c.ratio);
        ChipContext& chip = Bind(Identity(0x0520));
        chip.SystemClock.Words[0] = c.systemKhz;
        chip.SystemClock.Words[3] = c.ratio << 16;
        chip.CurrentMode[0].PixelClockKhz = c.pixelKhz;
        board().RegWrite32(kRegMemoryOption, c.memoryKind << kMemoryOptionKindShift);
        board().SetCrtcExt(kCrtcExt3, c.ext3);
        board().SetCrtcExt(kCrtcExt6, 0x99);
        board().SetSequencer(kSeqClockingMode, 0x01);
        EXPECT_EQ(CrtcSetMemoryPriority(&chip), kChipOk);
        EXPECT_EQ(board().CrtcExt(kCrtcExt6), c.e6);
        EXPECT_EQ(board().Sequencer(kSeqClockingMode), 0x01);  // the screen on again
    }
}

TEST_F(Crtc, NativeModeIsEnteredOnceWithTheScreenKeptAsItWas) {
    ChipContext& chip = Bind(Identity(0x0520));
    board().SetMiscOutput(0x02);
    board().SetSequencer(kSeqClockingMode, 0x01);
    EXPECT_EQ(CrtcEnterNativeMode(&chip), kChipOk);
    EXPECT_EQ(board().CrtcExt(kCrtcExt3), kExt3NativeMode);
    EXPECT_EQ(board().MiscOutput(), 0x01);
    EXPECT_EQ(board().Sequencer(kSeqClockingMode), 0x00);
    // From here the log covers the second call alone, so a repeated switch would show up as extra
    // writes.
    board().ClearLogs();
    EXPECT_EQ(CrtcEnterNativeMode(&chip), kChipOk);
    EXPECT_TRUE(board().RegisterWrites().size() <= 1u);  // at most the extension index
}

TEST_F(Crtc, FifoRoundingWidensTheBackPorchOfAStarvedLine) {
    struct Case {
        uint32_t width, hfp, hs, hbp, bits, zoom, khz;
        uint32_t hbpAfter, khzAfter;
    };
    // A unit is eight pixels at 8 bits and four at 16. A line is widened when it ends one unit
    // short of a full group, 16 units at zoom 1 and 32 at zoom 2, so 111 units are widened only at
    // zoom 1. Eight pixels join the back porch and the clock rises in proportion, 40000 * 1024 /
    // 1016 = 40314, to keep the line rate.
    const Case cases[] = {
        {800, 40, 128, 48, 8, 1, 40000, 56, 40314},    // 1016 pixels: 127 units
        {800, 40, 128, 56, 8, 1, 40000, 56, 40000},    // 1024: 128 units
        {800, 40, 128, 48, 8, 2, 40000, 56, 40314},    // 127 mod 32 = 31
        {800, 40, 0, 48, 8, 1, 40000, 56, 40360},      // 888 pixels: 111 units
        {800, 40, 0, 48, 8, 2, 40000, 48, 40000},      // 111 mod 32 = 15
        {500, 4, 4, 0, 16, 1, 30000, 8, 30472},        // 508 / 4 = 127 units
        {800, 40, 128, 48, 12, 1, 40000, 48, 40000},   // another depth: no change
        {800, 40, 128, 48, 8, 0, 40000, 48, 40000},    // zoom 0: no change
        {0, 0, 0, 0, 8, 1, 40000, 0, 40000},           // nothing to divide by
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " at " << c.bits << ", zoom " << c.zoom);
        ChipContext& chip = Bind(Identity(0x0520));
        ModeRecord mode{};
        mode.Width = c.width;
        mode.HFrontPorch = c.hfp;
        mode.HSync = c.hs;
        mode.HBackPorch = c.hbp;
        mode.BitsPerPixel = c.bits;
        mode.Zoom = c.zoom;
        mode.PixelClockKhz = c.khz;
        EXPECT_EQ(AdjustHTotalForFifo(&chip, &mode), kChipOk);
        EXPECT_EQ(mode.HBackPorch, c.hbpAfter);
        EXPECT_EQ(mode.PixelClockKhz, c.khzAfter);
    }
}

TEST_F(Crtc, SecondCrtcStartAddressesByFormat) {
    struct Case {
        uint32_t format;
        uint32_t timing;
        uint32_t x, y;
        // 0x3C2C, 0x3C28, 0x3C3C, 0x3C38, 0x3C34, 0x3C30
        std::array<uint32_t, 6> starts;
    };
    // A marker that differs from the expected addresses, so a register the format does not use is
    // seen to be left alone. The unknown format touches none and still returns kChipOk.
    constexpr uint32_t kUnset = 0xDEADBEEF;
    // In the first row plane 1 takes 720 * 576 = 414720 bytes; planes 2 and 3 have half the pitch
    // and half the lines, so plane 3 starts at 414720 + 360 * 288 = 518400. At 16 bits (4, 2) is
    // (2 * 720 + 4) * 2 = 2888, which moves to the first register when interlaced, with the second
    // one line of 1440 bytes further.
    const Case cases[] = {
        {0x20000, 0, 0, 0, {0, 720, 414720, 415080, 518400, 518760}},
        {16, 0, 4, 2, {kUnset, 2888, kUnset, kUnset, kUnset, kUnset}},
        {16, kTimingInterlaced, 4, 2, {2888, 4328, kUnset, kUnset, kUnset, kUnset}},
        {0x60000, 0, 0, 1, {2880, 2880 + 400, kUnset, kUnset, kUnset, kUnset}},
        {0x70000, 0, 0, 0, {0, 100, 103680, 103780, 129600, 129700}},
        {0x12345, 0, 0, 0, {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset}},
    };
    const uint32_t registers[] = {kRegCrtc2Plane1First, kRegCrtc2Plane1Second,
                                  kRegCrtc2Plane2First, kRegCrtc2Plane2Second,
                                  kRegCrtc2Plane3First, kRegCrtc2Plane3Second};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format);
        ChipContext& chip = Bind(Identity(0x0540));
        for (uint32_t reg : registers) {
            board().RegWrite32(reg, kUnset);
        }
        ModeRecord& head = chip.CurrentMode[1];
        head.BitsPerPixel = c.format;
        head.TimingFlags = c.timing;
        head.Pitch = 720;
        head.VirtualHeight = 576;
        // Formats 0x60000 and 0x70000 place their second starts by this and not by a line: 100 * 4
        // = 400 bytes further for the first, 100 for the other.
        head.SecondStart = 100;
        EXPECT_EQ(Crtc2SetStartAddress(&chip, c.x, c.y), kChipOk);
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(board().Dword(registers[i]), c.starts[i]) << std::hex << registers[i];
        }
        EXPECT_EQ(head.DisplayStartX, c.x);
        EXPECT_EQ(board().Faults(), 0u);
    }
}

TEST_F(Crtc, SecondCrtcTimingPitchAndStop) {
    ChipContext& chip = Bind(Identity(0x0540));
    // The seeds show which bits are kept. In the lines register 0x121, which is 288 + 1, appears
    // between the old 0xF and 0xABC.
    board().RegWrite32(kRegCrtc2Control, 0x02100009);
    board().RegWrite32(kRegCrtc2Lines, 0xF0000ABC);
    board().RegWrite32(kRegCrtc2DataControl, 0x12345678);
    ModeRecord mode = ModeOf({720, 576, 0x40000, 12, 64, 68, 5, 5, 39, 27000});
    mode.Pitch = 720;
    mode.TimingFlags = kTimingInterlaced;
    mode.HBorder = 4;  // rounded down to 0
    EXPECT_EQ(Crtc2SetTiming(&chip, &mode), kChipOk);
    EXPECT_EQ(board().Dword(kRegCrtc2Control), 0x02B00009u);
    EXPECT_EQ(board().Dword(kRegCrtc2DataControl), 0x12345687u);
    // The porches are rounded down to multiples of eight, 12 to 8 and 68 to 64, so the line is 720
    // + 8 + 64 + 64 = 856 pixels.
    EXPECT_EQ(board().Dword(kRegCrtc2Horizontal), (712u << 16) | (856 - 8));
    EXPECT_EQ(board().Dword(kRegCrtc2HSync), ((720u + 8 + 64 - 8) << 16) | (720 + 8 - 8));
    // Interlace halves the height to 288 but leaves the vertical porches and sync whole: 5 + 5 +
    // 39 = 49.
    EXPECT_EQ(board().Dword(kRegCrtc2Vertical), (287u << 16) | (288 + 49 - 1));
    EXPECT_EQ(board().Dword(kRegCrtc2VSync), ((293u + 5 - 1) << 16) | 292);
    EXPECT_EQ(board().Dword(kRegCrtc2Offset), 1440u);
    EXPECT_EQ(board().Dword(kRegCrtc2Lines), 0xF1210ABCu);

    EXPECT_EQ(Crtc2SetPitch(&chip, &mode), kChipOk);
    EXPECT_EQ(board().Dword(kRegCrtc2Offset), 2880u);
    mode.BitsPerPixel = 0x70000;
    mode.TimingFlags = 0;
    EXPECT_EQ(Crtc2SetPitch(&chip, &mode), kChipOk);
    EXPECT_EQ(board().Dword(kRegCrtc2Offset), 360u);

    EXPECT_EQ(Crtc2SetPreload(&chip, 3, 2), kChipOk);
    EXPECT_EQ(board().Dword(kRegCrtc2Preload), 0x00020003u);
    EXPECT_EQ(Crtc2Stop(&chip), kChipOk);
    // Stopping clears bits 0, 20 and 25 and keeps the rest of the control word that Crtc2SetTiming
    // left.
    EXPECT_EQ(board().Dword(kRegCrtc2Control), 0x00A00008u);
}

}  // namespace
}  // namespace chiptest
