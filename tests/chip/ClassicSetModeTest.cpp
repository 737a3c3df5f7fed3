// SetMode of the classic chips and the zoomed head programming of PvkA and PvkC. The rows of
// PvkH run on recording steps in place of its own operation set.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ClassicChipBoard.h"
#include "chip/core/ServiceTables.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/ramdac/RamdacServices.h"
#include "chip/variants/pvkac/PvkAcOps.h"

namespace chiptest {
namespace {

// Runs mode setting for the classic chips against the simulated board and RAMDAC and checks the
// registers, the caller's record and CurrentMode. PvkA and PvkC are reached through the chip's
// operation table or by direct calls to the timing functions. The tests of PvkH and PvkD call
// those SetMode functions on a context set up as PvkA, with recorders in the operation and service
// slots. What the recorders collect is global, so it is cleared before each row.
class ClassicSetMode : public ClassicChipTest {
protected:
    // Looks for either half of the CRTC index and data pair in the board's log. The log reaches
    // back to the last ClearLogs, so a test proving that nothing was programmed clears it after
    // its own setup.
    bool CrtcWritten() {
        for (const auto& write : board().RegisterWrites()) {
            if (write.offset == kRegCrtcIndex || write.offset == kRegCrtcData) {
                return true;
            }
        }
        return false;
    }
    bool ScreenOff() { return (board().Sequencer(kSeqClockingMode) & kSeqScreenOff) != 0; }
    // What the RAMDAC's pixel PLL gives when asked for this clock.
    uint32_t PllKhzFor(ChipContext& chip, uint32_t khz) {
        // The probe is a copy of head 1's mode, so the asked clock does not land in CurrentMode.
        // Comparing with the PLL's own answer allows for dividers that miss the requested kHz
        // slightly.
        ModeRecord probe = chip.CurrentMode[0];
        probe.PixelClockKhz = khz;
        ExtDacProgramClocks(&chip, &probe);
        return ramdac().PixelPllKhz();
    }
    // The register holds the line in characters of eight pixels, less five: 0x5F gives (95 + 5) *
    // 8 = 800.
    uint32_t HTotal() { return (board().Crtc(kCrtcHTotal) + 5u) * 8; }
};

// The line is 1024 + 24 + 136 + 160 = 1344 pixels. Zoom and clock come from the caller, so
// accepted and refused cases share one timing.
ModeRecord Xga(uint32_t zoom, uint32_t khz) {
    ModeRecord mode = Mode(1024, 768, 8, zoom);
    mode.PixelClockKhz = khz;
    mode.HFrontPorch = 24;
    mode.HSync = 136;
    mode.HBackPorch = 160;
    mode.VFrontPorch = 3;
    mode.VSync = 6;
    mode.VBackPorch = 29;
    return mode;
}

TEST_F(ClassicSetMode, ZoomTwoRunsHalfTheLineAtHalfTheClock) {
    for (ClassicChipKind kind : {ClassicChipKind::kPvkA, ClassicChipKind::kPvkC}) {
        const bool pvkC = kind == ClassicChipKind::kPvkC;
        SCOPED_TRACE(pvkC ? "PvkC" : "PvkA");
        ChipContext& chip = Init({.chip = kind, .installed = 4 * kMB});
        ModeRecord mode = Xga(2, 65000);
        const ModeRecord callers = mode;
        EXPECT_EQ(chip.Ops.SetMode(&chip, &mode), kChipOk);
        // The 1344 pixels halve to 672, which is 84 characters, and 84 - 5 = 0x4F. The 512 visible
        // pixels give 64 - 1 = 0x3F, and the sync starts at (512 + 8) / 8 - 1 = 0x40.
        EXPECT_EQ(board().Crtc(kCrtcHTotal), 0x4F);
        EXPECT_EQ(board().Crtc(kCrtcHDisplayEnd), 0x3F);
        EXPECT_EQ(board().Crtc(kCrtcHRetraceStart), 0x40);
        EXPECT_EQ(ramdac().PixelPllKhz(), PllKhzFor(chip, 32500));
        if (pvkC) {
            for (const ModeRecord* kept : {&mode, &chip.CurrentMode[0]}) {
                EXPECT_EQ(kept->Width, 512u);
                // Halving alone gives a front porch of 12 and a sync of 68, neither a multiple of
                // eight; they become 8 and 72. The two roundings cancel, so the line is still 512
                // + 8 + 72 + 80 = 672.
                EXPECT_EQ(kept->HFrontPorch, 8u);
                EXPECT_EQ(kept->HSync, 72u);
                EXPECT_EQ(kept->HBackPorch, 80u);
                EXPECT_EQ(kept->PixelClockKhz, 32500u);
            }
        } else {
            EXPECT_EQ(mode.Width, callers.Width);
            EXPECT_EQ(mode.HSync, callers.HSync);
            EXPECT_EQ(mode.PixelClockKhz, callers.PixelClockKhz);
            EXPECT_EQ(chip.CurrentMode[0].Width, 1024u);
        }
        EXPECT_FALSE(ScreenOff());
    }
}

TEST_F(ClassicSetMode, TwentyFourBitLinesOffTheRamdacsPhaseAreWidened) {
    struct Case {
        const char* name;
        ClassicChipKind chip;
        uint8_t id;
        uint32_t backPorch;
        uint32_t total;     // as programmed
        uint32_t khz;       // what the record keeps (PvkC) or the PLL was asked for
    };
    // The first line is 640 + 16 + 96 + 56 = 808 pixels. It grows by one character to 816 and the
    // clock to 25175 * 816 / 808 = 25424, fraction dropped, which keeps the line rate. On PvkC the
    // RAMDAC's id decides: 840 stays for id 0x26 but becomes 848 for 0x33.
    const Case cases[] = {
        {"PvkA, 808", ClassicChipKind::kPvkA, 0x26, 56, 816, 25424},
        {"PvkA, 840", ClassicChipKind::kPvkA, 0x26, 88, 840, 25175},
        {"PvkC, id 0x33, 840", ClassicChipKind::kPvkC, 0x33, 88, 848, 25414},
        {"PvkC, 840", ClassicChipKind::kPvkC, 0x26, 88, 840, 25175},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = Init({.chip = c.chip, .ramdacId = c.id, .installed = 4 * kMB});
        ModeRecord mode = Mode(640, 480, 24);
        mode.HBackPorch = c.backPorch;
        EXPECT_EQ(c.chip == ClassicChipKind::kPvkA ? PvkAProgramModeTiming(&chip, &mode)
                                                   : PvkCProgramModeTiming(&chip, &mode),
                  kChipOk);
        EXPECT_EQ(HTotal(), c.total);
        if (c.chip == ClassicChipKind::kPvkC) {
            // The added pixels all go to the back porch: for the 848 row it ends at 848 - 752 =
            // 96.
            EXPECT_EQ(mode.HBackPorch, c.backPorch + (c.total - 640 - 16 - 96 - c.backPorch));
            EXPECT_EQ(mode.PixelClockKhz, c.khz);
        } else {
            EXPECT_EQ(mode.HBackPorch, c.backPorch);
            EXPECT_EQ(ramdac().PixelPllKhz(), PllKhzFor(chip, c.khz));
        }
    }
}

TEST_F(ClassicSetMode, TimingThatWouldDivideByNothingIsRefusedBeforeProgramming) {
    struct Case {
        const char* name;
        ClassicChipKind chip;
        ModeRecord mode;
        ChipStatus status;
    };
    ModeRecord empty = Mode(0, 480, 8);
    empty.HFrontPorch = empty.HSync = empty.HBackPorch = 0;
    // The leading digits of the status follow the chip, 0xB17 for PvkA and 0xB15 for PvkC. The low
    // half gives the reason: 0x20F0 for the zoom, 0x3031 for a clock or line that is too small.
    const Case cases[] = {
        {"zoom 3", ClassicChipKind::kPvkA, Xga(3, 65000), 0xB17020F0},
        {"zoom 0", ClassicChipKind::kPvkC, Xga(0, 65000), 0xB15020F0},
        {"zoom 8", ClassicChipKind::kPvkC, Xga(8, 65000), 0xB15020F0},
        {"zoom 2 at 1000 kHz", ClassicChipKind::kPvkA, Xga(2, 1000), 0xB1703031},
        {"zoom 4 at 1000 kHz", ClassicChipKind::kPvkC, Xga(4, 1000), 0xB1503031},
        {"no line at all", ClassicChipKind::kPvkA, empty, 0xB1703031},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = Init({.chip = c.chip, .installed = 4 * kMB});
        ModeRecord start = Mode(640, 480, 8);
        // A good mode goes first, so that a refusal has a current mode to leave alone. The board's
        // log is then cleared, while the RAMDAC's writes are compared by count.
        ASSERT_EQ(chip.Ops.SetMode(&chip, &start), kChipOk);
        board().ClearLogs();
        const size_t ramdacWrites = ramdac().Writes().size();
        ModeRecord mode = c.mode;
        EXPECT_EQ(c.chip == ClassicChipKind::kPvkA ? PvkAProgramModeTiming(&chip, &mode)
                                                   : PvkCProgramModeTiming(&chip, &mode),
                  c.status);
        EXPECT_FALSE(CrtcWritten());
        EXPECT_EQ(ramdac().Writes().size(), ramdacWrites);
        EXPECT_EQ(mode.Width, c.mode.Width);
        EXPECT_EQ(mode.PixelClockKhz, c.mode.PixelClockKhz);

        // Through SetMode, which checks no zoom, the same refusal and the head left off.
        chip.Status = kChipOk;
        mode = c.mode;
        EXPECT_EQ(chip.Ops.SetMode(&chip, &mode), c.status);
        EXPECT_EQ(chip.CurrentMode[0].Width, 640u);
        EXPECT_TRUE(ScreenOff());
    }
}

TEST_F(ClassicSetMode, ActionsOfPvkAAndPvkC) {
    struct Case {
        const char* name;
        ClassicChipKind chip;
        uint32_t flags;
        ChipStatus status;
        bool current;  // the mode became head 1's
    };
    // Bit 21 passes alone on PvkA and bit 20 on PvkC. Both at once, or neither as in 0 and
    // 0x400000, is refused and leaves the 640 wide mode current.
    const Case cases[] = {
        {"PvkA flags 0", ClassicChipKind::kPvkA, 0, 0xB17161D0, false},
        {"PvkC flags 0x400000", ClassicChipKind::kPvkC, 0x400000, 0xB15161D0, false},
        {"PvkA bit 21 alone", ClassicChipKind::kPvkA, 0x200000, kChipOk, true},
        {"PvkA bits 20 and 21", ClassicChipKind::kPvkA, 0x300000, 0xB17161D0, false},
        {"PvkC blank", ClassicChipKind::kPvkC, 0x100000, kChipOk, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = Init({.chip = c.chip});
        ModeRecord start = Mode(640, 480, 8);
        ASSERT_EQ(chip.Ops.SetMode(&chip, &start), kChipOk);
        ModeRecord mode = Mode(800, 600, 8);
        mode.Flags = c.flags;
        EXPECT_EQ(chip.Ops.SetMode(&chip, &mode), c.status);
        EXPECT_EQ(chip.CurrentMode[0].Width, c.current ? 800u : 640u);
        if (c.flags == 0x100000) {
            EXPECT_TRUE(ScreenOff());
            EXPECT_EQ(chip.CurrentMode[0].Flags, 0x100000u);
        }
    }
}

TEST_F(ClassicSetMode, MemoryBudgetAndCurrentModeAfterAProgrammedHead) {
    ChipContext& chip = Init({.chip = ClassicChipKind::kPvkA, .installed = 8 * kMB});
    ModeRecord mode = Mode(1280, 1024, 32);
    mode.PixelClockKhz = 108000;
    // As the dual-head side does: the checks fill in the geometry that SetMode programs.
    EXPECT_EQ(chip.Ops.CheckModeMemory(&chip, &mode), kChipOk);
    EXPECT_EQ(chip.Ops.CheckModeClock(&chip, &mode), kChipOk);
    EXPECT_EQ(chip.Ops.SetMode(&chip, &mode), kChipOk);
    EXPECT_EQ(mode.Pitch, 1280u);
    EXPECT_EQ(mode.StartOffset, 256u);
    // Pitch times height plus the start offset, in pixels of four bytes: (1310720 + 256) * 4 =
    // 5243904 bytes. The remaining 3144704 bytes of the 8 MB go to the second entry.
    EXPECT_EQ(chip.ModeMemory[0], (1280u * 1024 + 256) * 4);
    EXPECT_EQ(chip.ModeMemory[1], 8 * kMB - chip.ModeMemory[0]);
    EXPECT_EQ(chip.ModeMemory[2], 0u);
    EXPECT_EQ(chip.CurrentMode[0].Pitch, 1280u);
    EXPECT_EQ(chip.CurrentMode[0].Alignment, 32u);
    EXPECT_EQ(chip.CurrentMode[0].ChipFlags, 16u);
    EXPECT_NE(chip.Capabilities & kCapNativeMode, 0u);
    EXPECT_FALSE(ScreenOff());
}

// PvkH's rows with recorded steps in place of its operation set.
struct Recorded {
    int powerUps = 0;
    std::vector<uint32_t> clocks;
};
Recorded g_recorded;

// Like the other recorders, this returns the context's status and not a plain kChipOk, so an error
// already stored there is passed on.
ChipStatus RecordPowerUp(ChipContext* context) {
    ++g_recorded.powerUps;
    return context->Status;
}
// The pitch is simply the mode's width, so the rows of 1024 get 1024 and not 1280. The expected
// memory of width times height relies on this.
ChipStatus PitchOf1280(ChipContext* context, ModeRecord* mode) {
    mode->Pitch = mode->Width;
    return context->Status;
}
ChipStatus OffsetOf256(ChipContext* context, ModeRecord* mode) {
    mode->StartOffset = 256;
    return context->Status;
}
ChipStatus RecordClock(ChipContext* context, const SystemClockRecord* clock) {
    g_recorded.clocks.push_back(clock->Words[0]);
    return context->Status;
}
ChipStatus NoNativeStep(ChipContext* context) { return context->Status; }

TEST_F(ClassicSetMode, PvkHRowsOnRecordedSteps) {
    struct Case {
        const char* name;
        uint32_t width;
        uint32_t height;
        uint32_t flags;
        ChipStatus status;
        uint32_t memoryAccess;
        uint32_t clock;
    };
    // The clock follows the size: 1280 x 1024 takes BiosClocks[1] and 1024 x 768 takes
    // BiosClocks[2]. The refused rows expect a memory access write and a clock too, because these
    // steps run even for a mode that is turned down.
    const Case cases[] = {
        {"1280 x 1024", 1280, 1024, 0x1200000, kChipOk, 0x8002, 100000},
        {"1024 x 768", 1024, 768, 0x1200000, kChipOk, 0x8002, 66000},
        {"TV on the second output", 1024, 768, 0x2400000, 0xB13040E0, 0x8002, 66000},
        {"flags 0", 1024, 768, 0, 0xB13011D0, 0x8002, 66000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = Init({.chip = ClassicChipKind::kPvkA, .externalRamdac = false});
        // The step table is global and not part of the context. Assigning the entry whole leaves
        // no step from an earlier setup in it.
        g_classicModeSteps[static_cast<int>(ClassicChip::kPvkH)] = {
            .ComputePitch = PitchOf1280,
            .ComputeOffsets = OffsetOf256,
            .SetModeAlignment = nullptr,
            .PowerUpChip = RecordPowerUp,
            .ProgramModeTiming = nullptr,
            .EnterNativeMode = nullptr,  // the operation slots below
            .SetSystemClock = nullptr,
        };
        chip.Ops.SetSystemClock = RecordClock;
        chip.Ops.EnterNativeMode = NoNativeStep;
        chip.MemorySize = 8 * kMB;
        chip.BiosClocks[1].Words[0] = 100000;
        chip.BiosClocks[2].Words[0] = 66000;
        chip.CurrentMode[0] = Mode(640, 480, 8);
        g_recorded = {};
        board().ClearLogs();
        ModeRecord mode = Mode(c.width, c.height, 32);
        mode.Flags = c.flags;
        EXPECT_EQ(PvkHSetMode(&chip, &mode), c.status);
        EXPECT_EQ(g_recorded.powerUps, 1);  // option bits 0 and 1 clear: cold
        // Comparing whole vectors checks the number of writes as well as the value, so a repeated
        // write of the same data would fail.
        EXPECT_EQ(WritesTo(0x1C04), std::vector<uint32_t>{c.memoryAccess});
        EXPECT_EQ(g_recorded.clocks, std::vector<uint32_t>{c.clock});
        if (c.status == kChipOk) {
            EXPECT_EQ(chip.CurrentMode[0].Width, c.width);
            EXPECT_EQ(chip.ModeMemory[0], (c.width * c.height + 256) * 4);
            EXPECT_EQ(chip.ModeMemory[1], 8 * kMB - chip.ModeMemory[0]);
        } else {
            EXPECT_EQ(chip.CurrentMode[0].Width, 0u);  // cleared by the power-up, kept since
        }
        if (c.flags == 0x2400000) {
            EXPECT_TRUE(ScreenOff());
        }
    }
}

// PvkD's rows: the second output device and the TV encoder through their service slots.
std::vector<std::string> g_calls;
ChipStatus RecordEnable(ChipContext* context, uint32_t on) {
    g_calls.push_back("enable " + std::to_string(on));
    return context->Status;
}
ChipStatus RecordRoute(ChipContext* context, uint32_t on) {
    g_calls.push_back("route " + std::to_string(on));
    return context->Status;
}
ChipStatus RecordTvOff(ChipContext* context) {
    g_calls.push_back("tv off");
    return context->Status;
}
ChipStatus RecordPvkDClock(ChipContext* context, const SystemClockRecord* clock) {
    g_calls.push_back("clock " + std::to_string(clock->Words[0]));
    return context->Status;
}

TEST_F(ClassicSetMode, PvkDRowsReachTheSecondOutputAndTvThroughTheirSlots) {
    struct Case {
        const char* name;
        uint32_t flags;
        uint32_t bits;
        uint32_t found;
        ChipStatus status;
        std::vector<std::string> calls;
    };
    // When the second device is asked for, enable and route are first called with 0, then the
    // route is set and the device enabled last. The TV encoder is switched off only in the row
    // whose FoundDevices is 0x100. The refused rows stop after the clock, and depth 0 is accepted
    // for blanking.
    const Case cases[] = {
        {"head and second device", 0x11600000, 16, 0x2000, kChipOk,
         {"clock 66000", "enable 0", "route 0", "route 1", "enable 1"}},
        {"head only, encoder", 0x1200000, 24, 0x100, kChipOk, {"clock 100000", "tv off"}},
        {"second device only", 0x10400000, 8, 0x4000, kChipOk,
         {"clock 100000", "enable 0", "route 0", "route 1", "enable 1"}},
        {"TV without the head", 0x2400000, 8, 0, 0xB12040E0, {"clock 100000"}},
        {"flags 0, depth 0", 0, 0, 0, 0xB12011D0, {"clock 66000"}},
        {"blank, depth 0", 0x100000, 0, 0, kChipOk, {"clock 66000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = Init({.chip = ClassicChipKind::kPvkA, .externalRamdac = false});
        // PvkD's own steps stand aside: the recording slots below take the calls.
        g_classicModeSteps[static_cast<int>(ClassicChip::kPvkD)] = {};
        chip.Ops.SetSystemClock = RecordPvkDClock;
        chip.Ops.EnterNativeMode = NoNativeStep;
        // Slots hold one general function type, hence the casts. The caller of a slot must cast
        // back to the recorder's exact signature, since a call through a different function type
        // is undefined.
        SetServiceSlot(&chip, kServiceKindSecondOutput, 0,
                       reinterpret_cast<ChipService>(RecordEnable));
        SetServiceSlot(&chip, kServiceKindSecondOutput, 1,
                       reinterpret_cast<ChipService>(RecordRoute));
        SetServiceSlot(&chip, kServiceKindTv, 11, reinterpret_cast<ChipService>(RecordTvOff));
        chip.FoundDevices = c.found;
        chip.MemorySize = 8 * kMB;
        chip.BiosClocks[1].Words[0] = 100000;
        chip.BiosClocks[2].Words[0] = 66000;
        board().RegWrite32(kRegStatus, 1u << 31);  // memory set up: not cold
        g_calls.clear();
        ModeRecord mode = Mode(640, 480, c.bits);
        mode.Flags = c.flags;
        mode.Pitch = 640;
        const ModeRecord callers = mode;
        EXPECT_EQ(PvkDSetMode(&chip, &mode), c.status);
        EXPECT_EQ(g_calls, c.calls);
        // Comparing the whole record also catches a field that was changed for programming and not
        // put back, in refused rows as well.
        EXPECT_EQ(std::memcmp(&mode, &callers, sizeof mode), 0);  // PvkD gives it back
        EXPECT_EQ(WritesTo(0x1C1C), std::vector<uint32_t>{0xFFFFFFFF});
    }
}

}  // namespace
}  // namespace chiptest
