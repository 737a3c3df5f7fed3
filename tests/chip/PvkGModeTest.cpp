// PvkG and PvkJ mode checks, memory priorities, mode setting, TV output, monitors and power on
// the simulated board.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "EdidBlocks.h"
#include "PvkGChipBoard.h"
#include "chip/core/ServiceTables.h"
#include "chip/crtc/Crtc2Regs.h"
#include "chip/tv/TvEncoderRegs.h"
#include "chip/tv/TvRegisterSets.h"

namespace chiptest {
namespace {

using Modes = PvkGChipTest;

constexpr uint32_t kHead1Analog = 0x1200000;
constexpr uint32_t kHead2Analog = 0x8480000;

// The I2C addresses the EDID reads asked, by bus, passed on to the reader itself.
std::vector<std::pair<uint32_t, uint8_t>> g_edidAsked;
// The service's own reader, saved before AskedEdid takes its slot; AskedEdid calls through it, so
// it has to be set first.
decltype(EdidServiceTable::ReadEdidBlock) g_readEdid = nullptr;
ChipStatus AskedEdid(ChipContext* context, uint32_t head, uint32_t bus, uint8_t address,
                     uint32_t tries, uint32_t delay) {
    g_edidAsked.push_back({bus, address});
    return g_readEdid(context, head, bus, address, tries, delay);
}

// At 32 bits, 4000 x 1100 x 4 is 17600000 bytes, past the 16777216 of 16 MB, although the board
// has 32 MB. The 24-bit pair brackets the pitch limit: 5400 pixels round up to 5440 and pass, 6000
// round up to 6016 and are refused.
TEST_F(Modes, ChecksRefuseWhatTheChipCannotShow) {
    const struct {
        const char* name;
        ModeRecord mode;
        uint32_t outputs;
        bool memory;  // the memory check, else the clock check
        ChipStatus expected;
    } cases[] = {
        {"head 2 720 x 400", PvkGMode(720, 400, 16, kHead2Analog), 3, true, kChipOk},
        {"head 2 640 x 399", PvkGMode(640, 399, 16, kHead2Analog), 3, true, kPvkGModeSize},
        {"24 bpp 6000 wide", PvkGMode(6000, 480, 24, kHead1Analog), 1, true, kPvkGPitch},
        {"24 bpp 5400 wide", PvkGMode(5400, 480, 24, kHead1Analog), 1, true, kChipOk},
        {"32 bpp past 16 MB", PvkGMode(4000, 1100, 32, kHead1Analog), 1, true, kPvkGModeMemory},
        {"second analog absent", PvkGMode(640, 480, 16, 0x8000000), 1, true, kPvkGModeOutput},
        {"head 2 depth 8", PvkGMode(640, 480, 8, kHead2Analog), 3, true, kPvkGModeDepth},
        {"head 2 8000 kHz", PvkGMode(720, 480, 16, kHead2Analog), 3, false, kPvkGModeClockLow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = Init();
        chip.OutputCapabilities = c.outputs;
        ModeRecord mode = c.mode;
        if (!c.memory) {
            mode.PixelClockKhz = 8000;
        }
        EXPECT_EQ(c.memory ? ChipCheckModeMemory(&chip, &mode) : ChipCheckModeClock(&chip, &mode),
                  c.expected);
        if (c.expected == kPvkGPitch) {
            // The rounded pitch is in the record even though the mode was refused: 94 x 64 is
            // 6016.
            EXPECT_EQ(mode.Pitch, 6016u);
        }
        // Picks the accepted 24-bit case by the first character of its name, so the names of these
        // rows matter. 85 x 64 is 5440.
        if (c.name[0] == '2' && c.expected == kChipOk) {
            EXPECT_EQ(mode.Pitch, 5440u);
        }
    }
}

// Head 1 accepts 8000 kHz because a 320-wide mode is doubled, which bits 8 and 9 of TimingFlags
// record; head 2 is refused at the same clock in the test above. Interlace is refused here since
// kHead2Analog asks for no TV timing.
TEST_F(Modes, NarrowHead1ModesRunDoubledAndInterlaceNeedsTvTiming) {
    ChipContext& chip = Init();
    ModeRecord narrow = PvkGMode(320, 240, 8, kHead1Analog);
    narrow.PixelClockKhz = 8000;
    EXPECT_EQ(ChipCheckModeClock(&chip, &narrow), kChipOk);
    EXPECT_EQ(narrow.TimingFlags & 0x300, 0x300u);
    ModeRecord interlaced = PvkGMode(720, 480, 16, kHead2Analog);
    interlaced.TimingFlags = kTimingInterlaced;
    EXPECT_EQ(ChipCheckModeClock(&chip, &interlaced), kPvkGModeInterlace);

    ModeRecord centred = PvkGMode(1024, 768, 16, kHead1Analog);
    // A desktop of 1000 on a 1024 screen leaves 24 pixels, 12 on each side. The start of 32 and
    // the offset of 20 differ by exactly those 12.
    centred.VirtualWidth = 1000;
    EXPECT_EQ(ChipCheckModeMemory(&chip, &centred), kChipOk);
    EXPECT_EQ(ChipCheckModeClock(&chip, &centred), kChipOk);
    EXPECT_EQ(centred.EffectiveStart, 32u);
    EXPECT_EQ(centred.StartOffset, 20u);
    EXPECT_EQ(centred.Alignment, 8u);
    EXPECT_EQ(centred.ChipFlags, 0x35u);
    // A desktop larger on one axis centres only on the other.
    ModeRecord tall = PvkGMode(1024, 768, 16, kHead1Analog);
    tall.VirtualWidth = 1000;
    tall.VirtualHeight = 2000;
    EXPECT_EQ(ChipCheckModeMemory(&chip, &tall), kChipOk);
    EXPECT_EQ(tall.EffectiveStart, 32u);
}

TEST_F(Modes, MemoryPrioritiesOfBothHeadsAndTheirDeadEnds) {
    ChipContext& chip = Init();
    // Runs the calculation and returns both priorities and the verdict together. The verdict
    // starts at 9, which no case here expects, so a result that was not written would show.
    const auto priorities = [&chip](const ModeRecord& one, const ModeRecord& two) {
        uint32_t p1 = 0;
        uint32_t p2 = 0;
        uint32_t possible = 9;
        EXPECT_EQ(PvkGComputeMemoryPriorities(&chip, &one, &two, &p1, &p2, &possible), kChipOk);
        return std::vector<uint32_t>{p1, p2, possible};
    };
    chip.SystemClock.Words[0] = 100000;
    chip.SystemClock.Words[3] = 0x12u << 16;
    ModeRecord one = PvkGMode(1024, 768, 16, kHead1Analog);
    one.PixelClockKhz = 65000;
    ModeRecord two = PvkGMode(800, 600, 16, kHead2Analog);
    two.PixelClockKhz = 40000;
    // A head is switched off for the calculation by its flags alone; its size and clock stay in
    // the record and must no longer count. The off head then gets 0x30.
    ModeRecord off2 = two;
    off2.Flags = 0x180000;
    ModeRecord off1 = one;
    off1.Flags = 0x100000;
    EXPECT_EQ(priorities(one, two), (std::vector<uint32_t>{0x21, 0x44, 1}));
    EXPECT_EQ(priorities(one, off2), (std::vector<uint32_t>{0x23, 0x30, 1}));
    EXPECT_EQ(priorities(off1, off2), (std::vector<uint32_t>{0x30, 0x30, 1}));
    // Memory type 0 in bits 5 and 6 of the byte changes head 2's value from 0x44 to 0x23 and
    // leaves head 1's alone.
    chip.BiosParams[114] = 3;  // memory type 0
    EXPECT_EQ(priorities(one, two), (std::vector<uint32_t>{0x21, 0x23, 1}));

    // Two heads that take every memory cycle, and a depth without a factor: no answer, no
    // division by zero.
    chip.BiosParams[114] = 0x23;
    // Each of the two big modes needs 108000 x 4 = 432000 kB/s at this lower clock. The same fixed
    // pair 0x37 and 0x47 with a verdict of 0 comes back for all three dead ends while the status
    // is still kChipOk, so a caller has to look at the verdict.
    chip.SystemClock.Words[0] = 62500;
    ModeRecord big1 = PvkGMode(1280, 1024, 32, kHead1Analog);
    big1.PixelClockKhz = 108000;
    ModeRecord big2 = PvkGMode(1280, 1024, 32, kHead2Analog);
    big2.PixelClockKhz = 108000;
    EXPECT_EQ(priorities(big1, big2), (std::vector<uint32_t>{0x37, 0x47, 0}));
    ModeRecord odd = big1;
    odd.BitsPerPixel = 12;
    EXPECT_EQ(priorities(odd, off2), (std::vector<uint32_t>{0x37, 0x47, 0}));
    ModeRecord fast = big1;
    fast.PixelClockKhz = 2000000;
    EXPECT_EQ(priorities(fast, big2), (std::vector<uint32_t>{0x37, 0x47, 0}));

    chip.Status = kChipOk;
    chip.OutputCapabilities = kPvkGOutDualBandwidth;
    // The two modes need 37500 x 4 + 30000 x 2 = 210000 kB/s. With 6 in both bytes, 12 x 16000 =
    // 192000 is too little; the usual 7 and 7 stand for the 14 x 16000 = 224000 of the board test.
    chip.BiosParams[124] = chip.BiosParams[125] = 6;
    ModeRecord wide1 = PvkGMode(1024, 768, 32, kHead1Analog);
    wide1.PixelClockKhz = 37500;
    ModeRecord wide2 = PvkGMode(800, 600, 16, kHead2Analog);
    wide2.PixelClockKhz = 30000;
    EXPECT_EQ(ChipCheckDualHeadBandwidth(&chip, &wide1, &wide2), kPvkGDualBandwidth);
}

TEST_F(Modes, Head1LoadProgramsTheDacAndReloadsWithoutThePll) {
    ChipContext& chip = Init();
    ModeRecord mode = PvkGMode(1024, 768, 16, kHead1Analog);
    mode.PixelClockKhz = 65000;
    EXPECT_EQ(ChipSetMode(&chip, &mode), kChipOk);
    EXPECT_EQ(board().Dac(0x19), 2);
    // At 16 bits the palette steps by 8 for the five-bit colours and by 4 for the six-bit green:
    // entry 3 is 24, 12, 24.
    EXPECT_EQ(board().Palette(3), (std::array<uint8_t, 3>{24, 12, 24}));
    EXPECT_EQ(board().Dac(0x1E) & 0x09, 0x09);
    EXPECT_EQ(board().Dac(0x8A) & 1, 1);
    EXPECT_EQ(board().Dword(0x3C10) & kCrtc2Bit20, 0u);
    EXPECT_EQ(board().Dac(0x8B) & 0x0F, 0x0C);
    EXPECT_EQ(chip.CurrentMode[0].Flags, kHead1Analog);
    board().ClearLogs();
    EXPECT_EQ(ChipSetMode(&chip, &mode), kChipOk);
    EXPECT_TRUE(DacWritesTo(0x4C).empty());

    // A narrow mode runs its pixel PLL at twice the clock and comes back as it was given.
    ModeRecord narrow = PvkGMode(320, 240, 8, kHead1Analog);
    narrow.PixelClockKhz = 12587;
    // Setting the mode doubles and halves the caller's record in place, so a copy is needed to
    // compare with.
    const ModeRecord given = narrow;
    EXPECT_EQ(ChipSetMode(&chip, &narrow), kChipOk);
    EXPECT_NEAR(dac().Khz(PvkGPll::kPixel, 27000), 25175, 200);
    EXPECT_EQ(board().Dac(0x38), 1);
    EXPECT_EQ(narrow.Width, given.Width);
    EXPECT_EQ(narrow.PixelClockKhz, given.PixelClockKhz);
    EXPECT_EQ(chip.CurrentMode[0].Width, 320u);
    // The recorded mode has the given width but keeps kTimingDoubled as the mark of how it runs.
    EXPECT_EQ(chip.CurrentMode[0].TimingFlags & kTimingDoubled, kTimingDoubled);

    // A failure between the doubling and the halving leaves the record as it was given.
    const auto failTiming = [](ChipContext* context, ModeRecord*) {
        return SetStatus(context, 0xB0000001);
    };
    using TimingFn = ChipStatus (*)(ChipContext*, ModeRecord*);
    // Slot 62 is called while the record is doubled, so its failure takes the path that must still
    // halve. The lambda captures nothing, which lets it become a plain function pointer.
    SetServiceSlot(&chip, kServiceKindPvkG, 62,
                   reinterpret_cast<ChipService>(static_cast<TimingFn>(failTiming)));
    ModeRecord failing = given;
    failing.PixelClockKhz = 13000;
    EXPECT_EQ(ChipSetMode(&chip, &failing), 0xB0000001u);
    EXPECT_EQ(failing.Width, 320u);
    EXPECT_EQ(failing.HSync, given.HSync);
    EXPECT_EQ(failing.PixelClockKhz, 13000u);
    EXPECT_EQ(failing.TimingFlags & kTimingDoubled, kTimingDoubled);
}

TEST_F(Modes, Head2RoutesTheSecondCrtcAndSeparatesTheVideoPll) {
    ChipContext& chip = Init();
    chip.OutputCapabilities = 3;
    ModeRecord mode = PvkGMode(800, 600, 16, kHead2Analog);
    mode.PixelClockKhz = 40000;
    EXPECT_EQ(ChipSetMode(&chip, &mode), kChipOk);
    // At 40000 kHz the second CRTC's clock select, bits 1 and 2, reads 3; the 27000 kHz mode below
    // reads 1 with bit 14 added.
    EXPECT_EQ((board().Dword(0x3C10) >> 1) & 3, 3u);
    EXPECT_EQ(board().Dac(0x8A) & 0x0C, 0x08);
    EXPECT_EQ(board().Dac(0x8B) & 0xF0, 0xC0);
    EXPECT_EQ(board().Dac(0xA0) & 0x11, 0x11);
    EXPECT_NEAR(dac().Khz(PvkGPll::kVideo, 27000), 40000, 250);

    ModeRecord tvClock = mode;
    tvClock.PixelClockKhz = 27000;
    EXPECT_EQ(ChipSetMode(&chip, &tvClock), kChipOk);
    EXPECT_EQ((board().Dword(0x3C10) >> 1) & 3, 1u);
    EXPECT_NE(board().Dword(0x3C10) & (1u << 14), 0u);

    // A video PLL that takes no setting: the separation stops at the floor.
    chip.CurrentMode[1] = mode;
    // Pixel M 1, N 13 and video M 3, N 28 both multiply the reference by 7.5 before the post
    // divider, so the two clocks coincide and the separation has work to do. Since slot 46 is
    // stubbed, no step it asks for reaches the chip, and the call must still return.
    chip.CurrentMode[1].PixelClockKhz = 25175;
    board().SetDac(0x4C, 1);
    board().SetDac(0x4D, 13);
    board().SetDac(0x8E, 3);
    board().SetDac(0x8F, 28);
    const auto noWrite = [](ChipContext* context, uint32_t) { return context->Status; };
    using WriteFn = ChipStatus (*)(ChipContext*, uint32_t);
    SetServiceSlot(&chip, kServiceKindPvkG, 46,
                   reinterpret_cast<ChipService>(static_cast<WriteFn>(noWrite)));
    EXPECT_EQ(PvkGSeparateVideoPll(&chip), kChipOk);
    EXPECT_EQ(board().Dac(0x8F), 28);
}

// Revision 0x80 refuses the connector and leaves the encoder's control register at 0, and its
// sense answers 0 without reading a comparator. Revision 0x81 accepts the connector and sets bit 6
// there.
TEST_F(Modes, TvStandardConnectorAndABoundedStart) {
    ChipContext& chip = Init();
    EXPECT_EQ(chip.Ops.TvSetStandard(&chip, 2), kPvkGTvStandard);
    chip.Status = kChipOk;
    EXPECT_EQ(chip.Ops.TvSelectConnector(&chip, 1), kPvkGTvConnector);
    chip.Status = kChipOk;
    EXPECT_EQ(chip.TvConnector, 0);
    EXPECT_EQ(board().TvEncoder(0x80), 0);
    uint8_t connected = 7;
    EXPECT_EQ(chip.Ops.TvSenseConnection(&chip, &connected), kChipOk);
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(dac().ComparatorReads(), 0u);

    ChipContext& later = Init({0x0540, 0x81, PvkGBios()});
    EXPECT_EQ(later.Ops.TvSelectConnector(&later, 1), kChipOk);
    EXPECT_EQ(board().TvEncoder(0x80) & 0x40, 0x40);

    // A line counter that never reaches the line stops the start with its own code.
    crtc2().Freeze(7, 0);
    const auto lookup1 = [](ChipContext* context, uint8_t, TvRegisterSet1*) { return context->Status; };
    const auto lookup2 = [](ChipContext* context, uint8_t, uint8_t, TvRegisterSet2*) {
        return context->Status;
    };
    using L1 = ChipStatus (*)(ChipContext*, uint8_t, TvRegisterSet1*);
    using L2 = ChipStatus (*)(ChipContext*, uint8_t, uint8_t, TvRegisterSet2*);
    ChipContext& tv = Init({0x0540, 0x81, PvkGBios()});
    // Init has built a new second CRTC, so the counter must be frozen again here.
    crtc2().Freeze(7, 0);
    SetServiceSlot(&tv, kServiceKindTv, 43, reinterpret_cast<ChipService>(static_cast<L1>(lookup1)));
    SetServiceSlot(&tv, kServiceKindTv, 44, reinterpret_cast<ChipService>(static_cast<L2>(lookup2)));
    // The settings writers of the TV output service, recorded.
    static int s_writes = 0;
    // Counts the calls only. The count is static because a lambda that becomes a function pointer
    // cannot capture a local.
    const auto writer = [](ChipContext* context, const uint32_t*) {
        ++s_writes;
        return context->Status;
    };
    using W = ChipStatus (*)(ChipContext*, const uint32_t*);
    for (uint32_t slot : {52u, 53u, 54u, 55u, 56u, 57u, 60u}) {
        SetServiceSlot(&tv, kServiceKindTv, slot, reinterpret_cast<ChipService>(static_cast<W>(writer)));
    }
    s_writes = 0;
    // With the counter stuck, the start fails before the first settings writer runs, and TvState
    // stays 0.
    EXPECT_EQ(PvkGStartTvOutput(&tv), kPvkGTvLineCounter);
    EXPECT_EQ(s_writes, 0);
    EXPECT_EQ(tv.TvState, 0);
    tv.Status = kChipOk;
    crtc2().CountPerRead();
    board().RegWrite32(0x3C1C, 100);
    EXPECT_EQ(PvkGStartTvOutput(&tv), kChipOk);
    EXPECT_EQ(tv.TvState, 5);
    // Mask 0: subcarrier, levels by flags, level, setting 5, window, set-2 variant.
    EXPECT_EQ(s_writes, 6);
    EXPECT_NE(board().Dword(0x3C10) & (1u << 12), 0u);
    EXPECT_EQ(board().TvEncoder(0x82), 0x17);
}

// The integrated encoder's writes in order: (register, value) from the DAC's index and data.
std::vector<std::pair<uint8_t, uint8_t>> EncoderWrites(const SimBoard& board) {
    std::vector<std::pair<uint8_t, uint8_t>> writes;
    // The encoder is reached through an index and a data port of the DAC. After each data write
    // the register number moves up by one, wrapping after 255, so a run of data after one index is
    // credited to successive registers: index 49, then two bytes, gives 49 and 50.
    uint8_t reg = 0;
    for (const auto& write : board.DacWrites()) {
        if (write.index == 0x87) {
            reg = write.value;
        } else if (write.index == 0x88) {
            writes.push_back({reg, write.value});
            reg = static_cast<uint8_t>(reg + 1);
        }
    }
    return writes;
}

// Runs the start with the service's own lookups and writers and checks the order from the write
// log: hold first, no write to 0x80 until the first release, hold at 0 at the end.
TEST_F(Modes, TvStartLoadsTheStandardsSetsUnderTheHoldOfRegister62) {
    for (uint8_t standard : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(int{standard});
        ChipContext& chip = Init({0x0540, 0x81, PvkGBios()});
        chip.TvStandard = standard;
        crtc2().CountPerRead();
        board().RegWrite32(0x3C1C, 100);
        board().ClearLogs();
        EXPECT_EQ(PvkGStartTvOutput(&chip), kChipOk);
        EXPECT_EQ(chip.TvState, 5);
        const auto writes = EncoderWrites(board());
        std::vector<uint8_t> holds;
        // The list's size means that no release has been seen yet; the second half of the
        // condition below keeps the first 0 and ignores later ones.
        size_t released = writes.size();
        for (size_t i = 0; i < writes.size(); ++i) {
            if (writes[i].first == kTvRegHold) {
                holds.push_back(writes[i].second);
                if (writes[i].second == 0 && released == writes.size()) {
                    released = i;
                }
            }
        }
        // Held for both sets, released after them and again when the output starts.
        ASSERT_GE(holds.size(), 2u);
        EXPECT_EQ(holds.front(), 1);
        EXPECT_EQ(holds.back(), 0);
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.front(), (std::pair<uint8_t, uint8_t>{kTvRegHold, 1}));
        for (size_t i = 1; i < released; ++i) {
            EXPECT_NE(writes[i].first, 0x80) << "the control register waits for the sets";
        }
        // Set 1 of kind 5: the subcarrier in registers 0-3, the line of 1440 in 49-50 (in
        // units of eight).
        const uint32_t subcarrier = standard == 0 ? 705268427u : 569408543u;
        EXPECT_EQ((std::vector<uint8_t>{board().TvEncoder(0), board().TvEncoder(1),
                                        board().TvEncoder(2), board().TvEncoder(3)}),
                  (std::vector<uint8_t>{static_cast<uint8_t>(subcarrier >> 24),
                                        static_cast<uint8_t>(subcarrier >> 16),
                                        static_cast<uint8_t>(subcarrier >> 8),
                                        static_cast<uint8_t>(subcarrier)}));
        EXPECT_EQ((std::vector<uint8_t>{board().TvEncoder(49), board().TvEncoder(50)}),
                  (std::vector<uint8_t>{0xB4, 0x00}));
        EXPECT_EQ(board().TvEncoder(0x82), standard == 1 ? 0x14 : 0x17);
        EXPECT_EQ(board().TvEncoder(kTvRegHold), 0);
    }
}

TEST_F(Modes, EdidCodesAndTheLoadSense) {
    ChipContext& chip = Init();
    EXPECT_EQ(PvkGReadMonitorEdid(&chip, 3), kPvkGMonitorCode);
    chip.Status = kChipOk;
    // No monitor and no load: a clean status, the record not present, the head off after.
    dac().SetComparatorReadings({7});
    EXPECT_EQ(PvkGReadMonitorEdid(&chip, 0), kChipOk);
    EXPECT_EQ(chip.Monitor[0].Words[0] & kMonitorPresent, 0u);
    // 0x100000 marks head 1 as off: a mode used for the sense must not stay on.
    EXPECT_EQ(chip.CurrentMode[0].Flags, 0x100000u);

    // Ten readings make five pairs of 0 and 7. One pair that reads 7 twice, here the last, is
    // enough to deny the load, so a single good round proves nothing.
    const struct {
        std::vector<uint8_t> readings;
        uint8_t present;
    } cases[] = {
        {{0, 7, 0, 7, 0, 7, 0, 7, 0, 7}, 1},
        {{0, 7, 0, 7, 0, 7, 0, 7, 7, 7}, 0},
    };
    for (const auto& c : cases) {
        dac().SetComparatorReadings(c.readings);
        uint8_t present = 9;
        EXPECT_EQ(PvkGSenseAnalogLoad(&chip, 0, &present), kChipOk);
        EXPECT_EQ(present, c.present);
        EXPECT_EQ(chip.TvSense, c.present);
    }
}

TEST_F(Modes, PowerCodesAndTheReturnToVga) {
    ChipContext& chip = Init();
    board().ClearLogs();
    EXPECT_EQ(PvkGPowerControl(&chip, 0x80000003), kChipOk);
    EXPECT_EQ(PvkGPowerControl(&chip, 0x50000000), kChipOk);
    EXPECT_EQ(PvkGPowerControl(&chip, 0x30000000), kChipOk);
    EXPECT_TRUE(board().DacWrites().empty());

    // With the buses swapped, the first head's monitor is behind the second analog output, so this
    // code has to show in bits 4 and 5 of 0x8B and in bit 0 of 0xA0.
    chip.Capabilities |= kPvkGCapBusesSwapped;
    chip.CurrentMode[0].Flags = kHead1Analog;
    board().SetDac(0xA0, 1);
    EXPECT_EQ(PvkGPowerControl(&chip, 0x20000001), kChipOk);
    EXPECT_EQ((board().Dac(0x8B) >> 4) & 3, 1);
    EXPECT_EQ(board().Dac(0xA0) & 1, 0);

    EXPECT_EQ(ChipRestoreVga(&chip), kChipOk);
    EXPECT_EQ(board().MiscOutput() & 0x0C, 0);
    EXPECT_EQ(board().Dac(0x8B), 0);
    // Both heads' records go back to off with a zero clock, so a later mode set does not find the
    // old mode recorded as loaded.
    for (const ModeRecord& mode : chip.CurrentMode) {
        EXPECT_EQ(mode.PixelClockKhz, 0u);
        EXPECT_EQ(mode.Flags, 0x100000u);
    }
    uint32_t khz = 5;
    EXPECT_EQ(PvkGMeasurePixelPll(&chip, &khz), kChipOk);
    EXPECT_EQ(khz, 0u);
}

// Calibration tries the field in bits 3 to 5 from 7 down and stops at the first value that
// answers. With 4 answering, the writes are 7, 6, 5, 4 and the register ends at 0x21. If none
// answers, 0 is tried as well and then the clock decides: 30000 gives 0, 65000 gives 3 and 90000
// gives 6, as in 0x31 >> 3.
TEST_F(Modes, DigitalHead1CalibratesItsClockFromTheTopDown) {
    const struct {
        int from;
        uint32_t khz;
        uint8_t a2;
    } cases[] = {
        {4, 65000, 0x21},
        {standin::boards::SimPvkGDac::kNeverCalibrates, 30000, 0x01},
        {standin::boards::SimPvkGDac::kNeverCalibrates, 65000, 0x19},
        {standin::boards::SimPvkGDac::kNeverCalibrates, 90000, 0x31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.khz);
        ChipContext& chip = Init();
        dac().SetCalibrationFrom(c.from);
        ModeRecord mode = PvkGMode(1024, 768, 16, 0x20200000);
        mode.PixelClockKhz = c.khz;
        uint32_t index = 0;
        EXPECT_EQ(PvkGGetOutputConfig(&chip, &mode, &index), kChipOk);
        EXPECT_EQ(index, 4u);
        board().ClearLogs();
        EXPECT_EQ(ChipSetMode(&chip, &mode), kChipOk);
        EXPECT_EQ(board().Dac(0xA2), c.a2);
        // Bits 3-5 of each write: 7 down to the value that answered, else to 0 and the value
        // the clock gives.
        const bool never = c.from == standin::boards::SimPvkGDac::kNeverCalibrates;
        std::vector<uint8_t> expected;
        for (int value = 7; value >= (never ? 0 : c.from); --value) {
            expected.push_back(static_cast<uint8_t>(value));
        }
        if (never) {
            expected.push_back(static_cast<uint8_t>(c.a2 >> 3));
        }
        std::vector<uint8_t> tried;
        for (uint8_t value : DacWritesTo(0xA2)) {
            tried.push_back(static_cast<uint8_t>((value >> 3) & 7));
        }
        EXPECT_EQ(tried, expected);
        EXPECT_EQ(board().Dac(0xA0) & 0x04, 0x04);
        EXPECT_EQ(board().Dac(0x8A) & 0x60, 0x20) << "CRTC 1 on the third path";
        EXPECT_EQ(board().Dac(0x0F), 0x30);
        EXPECT_EQ(board().Dac(0x1F) & 0xF0, 0xC0) << "negative syncs, syncs on";
    }
}

// A head 2 mode in TV timing has two parts that must keep their order: the second CRTC is set up
// on clock source 5, and the encoder's output is started once the line counter has been watched.
TEST_F(Modes, Head2InTvTimingStartsTheEncoderAtTheFirstLine) {
    ChipContext& chip = Init({0x0540, 0x81, PvkGBios()});
    EXPECT_EQ(chip.Ops.TvSetStandard(&chip, 1), kChipOk);
    ModeRecord mode = PvkGMode(720, 480, 16, 0x4C80000);
    uint32_t index = 0;
    EXPECT_EQ(PvkGGetOutputConfig(&chip, &mode, &index), kChipOk);
    EXPECT_EQ(index, 14u);
    board().ClearLogs();
    EXPECT_EQ(ChipSetMode(&chip, &mode), kChipOk);
    const uint32_t control = board().Dword(0x3C10);
    // Clock source 5 is split: its low two bits sit in bits 1 and 2, which read 1, and bit 14
    // stands for the 4.
    EXPECT_EQ((control >> 1) & 3, 1u) << "clock source 5";
    EXPECT_NE(control & (1u << 14), 0u);
    EXPECT_EQ((std::vector<uint8_t>{board().TvEncoder(0x82), board().TvEncoder(0x83),
                                    board().TvEncoder(0x84), board().TvEncoder(0x85)}),
              (std::vector<uint8_t>{0x14, 0, 1, 0}));
    EXPECT_EQ(board().TvEncoder(0x80) & 0x03, 0x03);
    EXPECT_NE(board().Dword(0x3C4C) & 0x10, 0u);
    EXPECT_EQ(chip.TvState, 5);
    EXPECT_EQ(board().Dac(0x8A) & 0x0C, 0x0C);
    EXPECT_EQ(board().Dac(0xA0) & 0x11, 0x11);
    EXPECT_TRUE(DacWritesTo(0x8E).empty()) << "a TV mode leaves the video PLL alone";

    // Bit 25 goes on only after the counter has been watched, then bit 12 with it.
    const std::vector<uint32_t> writes = WritesTo(0x3C10);
    const auto first25 = std::find_if(writes.begin(), writes.end(),
                                      [](uint32_t w) { return (w & (1u << 25)) != 0; });
    ASSERT_NE(first25, writes.end());
    ASSERT_NE(first25 + 1, writes.end());
    EXPECT_EQ(*first25 & (1u << 12), 0u);
    EXPECT_EQ(first25[1] & (1u << 12 | 1u << 25), 1u << 12 | 1u << 25);
    EXPECT_GE(crtc2().CounterReads(), 2u);
    // TV timing takes the fixed priorities.
    EXPECT_EQ(board().CrtcExt(6) & 0x77, 0x30);
    // Head 2's value sits in the control register from bit 4 up, head 1's in extension register 6,
    // where 0x30 is also what an off head gets in the priority test.
    EXPECT_EQ((control >> 4) & 0x77, 0x12u);
}

TEST_F(Modes, EdidOverSwappedBusesAndTheDigitalAddresses) {
    // Swapped buses: the first head's monitor is on bus 5 behind the second analog output.
    ChipContext& chip = Init();
    chip.Capabilities |= kPvkGCapBusesSwapped;
    for (const int bus : {0, 5}) {
        // Byte 10 marks which bus a block came from. It is inside the checksummed 128 bytes, so
        // the checksum has to be made again.
        EdidBytes b = Edid1Block();
        b[10] = static_cast<uint8_t>(bus == 5 ? 0x50 : 0x00);
        SetChecksum(b);
        // The EEPROM's 0x50 is the seven-bit form of 0xA0, and 0x51 further down that of 0xA2.
        std::memcpy(board().AddEeprom(board().PinBus(bus), 0x50).Memory().data(), b.data(), 128);
    }
    for (uint32_t head : {0u, 1u}) {
        EXPECT_EQ(PvkGReadMonitorEdid(&chip, head), kChipOk);
        EXPECT_NE(chip.Monitor[head].Words[kMonFlags] & kMonHasEdid, 0u) << head;
        // Crossed on purpose: head 0 must return bus 5's block and head 1 bus 0's.
        EXPECT_EQ(MonitorBlock(&chip, head)[10], head == 0 ? 0x50 : 0x00) << head;
    }
    // Without a monitor, the sense of the first head reads the second output's comparators.
    const struct {
        bool swapped;
        uint8_t present;
    } senses[] = {{true, 1}, {false, 0}};
    for (const auto& c : senses) {
        ChipContext& bare = Init();
        if (c.swapped) {
            bare.Capabilities |= kPvkGCapBusesSwapped;
        }
        // The same reading of 0x07 has to mean a load on the second output and none on the first,
        // so the two cases differ only by the comparator bits consulted.
        dac().SetComparatorReadings({0x07});
        EXPECT_EQ(PvkGReadMonitorEdid(&bare, 0), kChipOk);
        EXPECT_EQ(bare.Monitor[0].Words[kMonFlags] & kMonitorPresent, c.present) << c.swapped;
    }

    // Digital monitors: 0xA6, 0xA2 and 0xA0 in turn until one answers.
    ChipContext& digital = Init();
    digital.OutputCapabilities = kPvkGOutAnalog1 | kPvkGOutDigital1 | kPvkGOutAnyDigital;
    for (const auto& [bus, address] : {std::pair<int, uint8_t>{0, 0x50}, {5, 0x51}}) {
        EdidBytes b = Edid1Block();
        // Bit 7 of byte 20 is what declares an EDID input digital.
        b[20] = 0x80;
        SetChecksum(b);
        std::memcpy(board().AddEeprom(board().PinBus(bus), address).Memory().data(), b.data(), 128);
    }
    // Saved after Init and before the slot is replaced; the other order would make AskedEdid call
    // itself without end.
    g_readEdid = g_edidServices.ReadEdidBlock;
    g_edidServices.ReadEdidBlock = AskedEdid;
    g_edidAsked.clear();
    EXPECT_EQ(PvkGReadMonitorEdid(&digital, 4), kChipOk);
    using Asked = std::vector<std::pair<uint32_t, uint8_t>>;
    EXPECT_EQ(g_edidAsked, (Asked{{0, 0xA6}, {0, 0xA2}, {0, 0xA0}}));
    EXPECT_EQ(digital.Monitor[0].Words[kMonFlags] & (kMonPresentAndEdid | kMonDigital),
              kMonPresentAndEdid | kMonDigital);
    // The first head alone is not enough: the flag appears after code 2 has found a second digital
    // monitor on bus 5.
    EXPECT_EQ(digital.Capabilities & kPvkGCapCommonTiming, 0u) << "one digital monitor";
    g_edidAsked.clear();
    EXPECT_EQ(PvkGReadMonitorEdid(&digital, 2), kChipOk);
    EXPECT_EQ(g_edidAsked, (Asked{{5, 0xA6}, {5, 0xA2}}));
    EXPECT_EQ(digital.SecondMonitorBus, 5);
    EXPECT_NE(digital.Capabilities & kPvkGCapCommonTiming, 0u) << "two digital monitors";

    // An analog monitor on the digital path is no digital monitor.
    ChipContext& analog = Init();
    analog.OutputCapabilities = kPvkGOutAnalog1 | kPvkGOutDigital1 | kPvkGOutAnyDigital;
    const EdidBytes plain = Edid1Block();
    std::memcpy(board().AddEeprom(board().PinBus(5), 0x50).Memory().data(), plain.data(), 128);
    analog.Capabilities |= kPvkGCapCommonTiming;
    EXPECT_EQ(PvkGReadMonitorEdid(&analog, 2), kChipOk);
    EXPECT_EQ(analog.Monitor[1].Words[kMonFlags] & kMonPresentAndEdid, 0u);
    EXPECT_EQ(analog.Capabilities & kPvkGCapCommonTiming, 0u);
}

// Runs a full cycle: distinct values go in, code 0x80000008 saves them, the registers are zeroed,
// and code 0x80000000 must bring them back. Each value is unique within its group, so one restored
// to the wrong register shows up.
TEST_F(Modes, SuspendSavesAndResumeWritesTheChipBack) {
    ChipContext& chip = Init();
    const uint8_t pllIndexes[6] = {0x44, 0x45, 0x46, 0x48, 0x49, 0x4A};
    const uint8_t pll[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    const uint32_t configs[3][2] = {{0xF8, 0xF8F80001}, {0x2C, 0x2C2C0002}, {0x50, 0x50500003}};
    const uint32_t regs[4][2] = {{0x1E70, 0x71}, {0x1E1C, 0x1C1C0004}, {0x1E58, 0x58580005},
                                 {0x1E50, 0x50500006}};
    const auto fill = [&](bool saved) {
        for (int i = 0; i < 6; ++i) {
            board().SetDac(pllIndexes[i], saved ? pll[i] : 0);
        }
        for (const auto& c : configs) {
            SetConfig(c[0], saved ? c[1] : 0);
        }
        for (const auto& r : regs) {
            board().SetDword(r[0], saved ? r[1] : 0);
        }
    };
    fill(true);
    SetConfig(0xF4, 0x1B000006);
    chip.TvState = 5;
    // Encoder on and its DAC bit up before the suspend, so that both are seen to go off, and on
    // again after the resume.
    board().TvEncoderRegisters()[0x80] = 0x03;
    board().SetDac(0xA0, 0x11);
    EXPECT_EQ(PvkGPowerControl(&chip, 0x80000008), kChipOk);
    // The mask covers bits 21 to 28. The saved value is the 0x1BC0 upper half that the board test
    // finds for the same configuration word 0x1B000006.
    EXPECT_EQ(chip.ControlMask, 0x1FE00000u);
    EXPECT_EQ(chip.ControlValue, 0x1BC00000u);
    EXPECT_EQ(board().TvEncoder(0x80) & 1, 0);
    EXPECT_EQ(board().Dac(0xA0) & 0x10, 0);

    // What the chip forgot while it slept comes back from the save area.
    fill(false);
    board().SetDword(0x1E4C, 0);
    chip.Capabilities |= kCapNativeMode;
    board().ClearLogs();
    EXPECT_EQ(PvkGPowerControl(&chip, 0x80000000), kChipOk);
    std::vector<std::pair<uint8_t, uint8_t>> pllWrites;
    for (const auto& write : board().DacWrites()) {
        if (write.index == 0x1A || (write.index >= 0x44 && write.index <= 0x4A)) {
            pllWrites.push_back({write.index, write.value});
        }
    }
    // The resume may write these registers earlier too, so just the last eight count: hold, six
    // dividers, release. Dividers changed outside the hold would disturb a running pixel clock.
    ASSERT_GE(pllWrites.size(), 8u);
    const std::vector<std::pair<uint8_t, uint8_t>> tail(pllWrites.end() - 8, pllWrites.end());
    EXPECT_EQ(tail.front().first, 0x1A);
    EXPECT_NE(tail.front().second & 0x04, 0) << "the pixel clock held";
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tail[1 + i], (std::pair<uint8_t, uint8_t>{pllIndexes[i], pll[i]}));
    }
    EXPECT_EQ(tail.back().first, 0x1A);
    EXPECT_EQ(tail.back().second & 0x04, 0);
    EXPECT_EQ(Config(0xF8), 0xF8F80001u);
    EXPECT_EQ(Config(0x4C), 0x2C2C0002u) << "the subsystem id through its write register";
    EXPECT_EQ(Config(0x50), 0x50500003u);
    // The saved 0x71 comes back with bit 3 added, 0x71 | 8 = 0x79, which is why the loop below
    // leaves this register out.
    EXPECT_EQ(board().Dword(0x1E70), 0x79u);
    for (const auto& r : regs) {
        if (r[0] != 0x1E70) {
            EXPECT_EQ(board().Dword(r[0]), r[1]) << std::hex << r[0];
        }
    }
    EXPECT_EQ(board().TvEncoder(0x80) & 1, 1);
    EXPECT_EQ(board().Dac(0xA0) & 0x10, 0x10);
    // This is the 0x1BC00000 kept at suspend plus bits 0, 1, 29 and 30, the same additions as the
    // board test sees for this device at revision 0x80.
    EXPECT_EQ(board().Dword(0x1E4C), 0x7BC00003u) << "the control fields kept at suspend";
    EXPECT_EQ(chip.Capabilities & kCapNativeMode, 0u) << "the next mode enters native mode";
}

}  // namespace
}  // namespace chiptest
