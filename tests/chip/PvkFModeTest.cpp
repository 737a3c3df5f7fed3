// PvkF's mode checks and mode setting on the simulated board: the output configurations a
// flag word names, pitch, sizes, clocks and the memory budget; head 1 and head 2 modes with
// their clock records, current flags and memory priorities; the analog, digital and second
// monitor configurations step by step, the TV timing of configuration 19 and the
// configurations the chip cannot drive.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PvkFChipBoard.h"
#include "chip/core/ServiceTables.h"
#include "chip/edid/EdidBlock.h"
#include "chip/variants/pvkf/PvkFOps.h"

namespace chiptest {
namespace {

using U = std::vector<uint32_t>;

int g_head1OffCalls = 0;
// Goes into a service slot in place of the real routine. Returning the context's status passes an
// earlier error through instead of hiding it.
ChipStatus CountHead1Off(ChipContext* context) {
    ++g_head1OffCalls;
    return context->Status;
}

ChipStatus TvDone(ChipContext* context) { return context->Status; }
ChipStatus TvToggleDone(ChipContext* context, uint32_t) { return context->Status; }

// Path selections in call order, filled by RecordPath; a test has to clear it before counting.
std::vector<std::pair<uint32_t, uint32_t>> g_paths;
ChipStatus RecordPath(ChipContext* context, uint32_t a, uint32_t b) {
    g_paths.push_back({a, b});
    return context->Status;
}

// Takes Mode1024 and replaces its size and timing. A line is 800 + 40 + 128 + 88 = 1056 clocks and
// a frame 600 + 1 + 4 + 23 = 628 lines, so 40000 kHz gives about 60 Hz. Flag 0x80000 puts the mode
// on head 2.
ModeRecord Mode800Head2() {
    ModeRecord mode = Mode1024(16);
    mode.Width = mode.VirtualWidth = 800;
    mode.Height = mode.VirtualHeight = 600;
    mode.PixelClockKhz = 40000;
    mode.HFrontPorch = 40;
    mode.HSync = 128;
    mode.HBackPorch = 88;
    mode.VFrontPorch = 1;
    mode.VSync = 4;
    mode.VBackPorch = 23;
    mode.Flags = 0x280000;
    return mode;
}

// The steps of a configuration routine that leave the chip, by name and argument, in order.
std::vector<std::string> g_steps;
// Shows the width and the three horizontal intervals, the values that the routines round and
// widen, as in "crtc1 1024 27/131/165".
std::string Line(const char* name, const ModeRecord* mode) {
    return std::string(name) + " " + std::to_string(mode->Width) + " " +
           std::to_string(mode->HFrontPorch) + "/" + std::to_string(mode->HSync) + "/" +
           std::to_string(mode->HBackPorch);
}
std::string Words(const char* name, uint32_t a) {
    return std::string(name) + " " + std::to_string(a);
}
// Like the recorders after it, this one notes its arguments and hands back the context's status
// unchanged, so a routine goes on as it would after a service that worked and g_steps shows its
// whole order.
ChipStatus StepPath(ChipContext* context, uint32_t a, uint32_t b) {
    g_steps.push_back(Words("path", a) + " " + std::to_string(b));
    return context->Status;
}
ChipStatus StepToggle(ChipContext* context, uint32_t pulse) {
    g_steps.push_back(Words("toggle", pulse));
    return context->Status;
}
ChipStatus StepTvFromMode(ChipContext* context, ModeRecord* mode) {
    g_steps.push_back(Line("tv", mode));
    return context->Status;
}
// Notes the clock instead of the line, so its entry cannot be confused with that of
// StepTvFromMode.
ChipStatus StepTvFromModeB(ChipContext* context, ModeRecord* mode) {
    g_steps.push_back(Words("tv clock", mode->PixelClockKhz));
    return context->Status;
}
ChipStatus StepTiming1(ChipContext* context, ModeRecord* mode) {
    g_steps.push_back(Line("crtc1", mode));
    return context->Status;
}
ChipStatus StepTiming2(ChipContext* context, ModeRecord* mode) {
    g_steps.push_back(Line("crtc2", mode));
    return context->Status;
}
ChipStatus StepPreload(ChipContext* context, uint32_t horizontal, uint32_t vertical) {
    g_steps.push_back(Words("preload", horizontal) + " " + std::to_string(vertical));
    return context->Status;
}
ChipStatus StepRoute(ChipContext* context, uint8_t on) {
    g_steps.push_back(Words("route", on));
    return context->Status;
}
ChipStatus StepEnable(ChipContext* context, uint8_t on) {
    g_steps.push_back(Words("enable", on));
    return context->Status;
}
ChipStatus StepDacMode(ChipContext* context, uint32_t mode) {
    g_steps.push_back(Words("dac mode", mode));
    return context->Status;
}
ChipStatus StepClockSource(ChipContext* context, uint32_t source) {
    g_steps.push_back(Words("clock source", source));
    return context->Status;
}
ChipStatus StepPllSearch(ChipContext* context, uint32_t khz) {
    g_steps.push_back(Words("pll", khz));
    return context->Status;
}

// 0x400000 asks for an external output without naming its kind. PvkFGetOutputConfig takes the kind
// from monitor record 1, adds the matching flag bit to the mode and returns the configuration's
// index.
TEST_F(PvkFTest, ExternalFlagsTakeTheirKindFromTheSecondMonitor) {
    ChipContext& chip = Init();
    const struct {
        uint32_t monitor;
        uint32_t index;
        uint32_t added;
    } cases[] = {{kMonDigital, 6, 1u << 28}, {kMonTv, 8, 1u << 25},
                 {kMonitorPresent, 7, 1u << 27}, {0, 0, 0}};
    for (const auto& c : cases) {
        // A status left by the previous case would make the next one fail, so each case starts
        // clean.
        chip.Status = kChipOk;
        chip.Monitor[1].Words[kMonFlags] = c.monitor;
        ModeRecord mode = Mode1024(16);
        mode.Flags = 0x400000;
        // 99 matches none of the expected indices, so the last case shows that the routine itself
        // writes 0 when it finds no configuration.
        uint32_t index = 99;
        const ChipStatus status = PvkFGetOutputConfig(&chip, &mode, &index);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(mode.Flags, 0x400000u | c.added);
        EXPECT_EQ(status, c.index != 0 ? kChipOk : kPvkFNoOutputConfig);
    }
}

TEST_F(PvkFTest, PitchSizesClocksAndTheBudget) {
    ChipContext& chip = Init();
    chip.FoundDevices = 0x180 | 0x2000;
    // 800 goes up to 832, the next multiple of 64. 640 is already a multiple of 64, and index 4
    // adds another 64 to give 704. The pitch of 4096 is still stored in the mode although the
    // status refuses it.
    const struct {
        uint32_t width, height, bits, flags;
        uint32_t pitch;
        ChipStatus status;
    } pitches[] = {
        {800, 600, 8, 0x3600000, 832, kChipOk},       // index 5: rounded, not widened
        {640, 480, 16, 0x9600000, 704, kChipOk},      // index 4: equal to the width: widened
        {4096, 480, 32, 0x1200000, 4096, kPvkFPitchTooWide},
    };
    for (const auto& c : pitches) {
        chip.Status = kChipOk;
        ModeRecord mode = Mode1024(c.bits);
        mode.Width = mode.VirtualWidth = c.width;
        mode.Height = mode.VirtualHeight = c.height;
        mode.Flags = c.flags;
        EXPECT_EQ(PvkFComputePitch(&chip, &mode), c.status) << c.width;
        EXPECT_EQ(mode.Pitch, c.pitch);
    }
    // With this TV flag word a width of 720 passes and 704 does not. The last case needs 1920 *
    // 1200 * 4 = 9216000 bytes, more than the 8388608 bytes of the 8 MB that the BIOS block
    // declares.
    const struct {
        uint32_t width, height, bits, flags;
        ChipStatus status;
    } checks[] = {
        {720, 576, 16, 0x2480000, kChipOk},
        {704, 576, 16, 0x2480000, kPvkFModeSize},
        {1920, 1200, 32, 0x1200000, kPvkFModeMemory},
    };
    for (const auto& c : checks) {
        chip.Status = kChipOk;
        ModeRecord mode = Mode1024(c.bits);
        mode.Width = mode.VirtualWidth = c.width;
        mode.Height = mode.VirtualHeight = c.height;
        mode.Flags = c.flags;
        EXPECT_EQ(PvkFCheckModeMemory(&chip, &mode), c.status) << c.width;
    }

    // A desktop wider but lower than the display centres only vertically.
    chip.Status = kChipOk;
    ModeRecord mode = Mode1024(8);
    mode.VirtualWidth = 1280;
    mode.VirtualHeight = 700;
    mode.Pitch = 1280;
    EXPECT_EQ(PvkFComputeStartOffset(&chip, &mode), kChipOk);
    // (768 - 700) / 2 = 34 lines above the desktop, each 1280 bytes long at 8 bits per pixel.
    EXPECT_EQ(mode.EffectiveStart, 1280u * 34);

    chip.Status = kChipOk;
    ModeRecord slow = Mode1024(16);
    slow.PixelClockKhz = 6999;
    slow.VBorder = 1;
    EXPECT_EQ(PvkFCheckModeClock(&chip, &slow), kPvkFClockTooLow);
    EXPECT_EQ(slow.AlignmentSet, 0u) << "later steps refuse on the first error";

    chip.Monitor[0].Words[kMonFlags] = kMonHasEdid;
    chip.Monitor[0].Words[kMonVendor] = 0x0E114513;
    // RefreshHz is 60 in both cases, so the outcome follows from the clock and the timing.
    // 65000000 / (1344 * 802) is about 60 Hz and is refused for this monitor; 78750000 / (1312 *
    // 800) is about 75 Hz and passes.
    const struct {
        uint32_t clock, hfp, hsync, hbp, vfp;
        ChipStatus status;
    } refresh[] = {{65000, 24, 136, 160, 3, kPvkFModeRefresh}, {78750, 16, 96, 176, 1, kChipOk}};
    for (const auto& c : refresh) {
        chip.Status = kChipOk;
        ModeRecord m = Mode1024(16);
        m.PixelClockKhz = c.clock;
        m.HFrontPorch = c.hfp;
        m.HSync = c.hsync;
        m.HBackPorch = c.hbp;
        m.VFrontPorch = c.vfp;
        m.VSync = 3;
        m.VBackPorch = 28;
        EXPECT_EQ(PvkFCheckModeClock(&chip, &m), c.status) << c.clock;
    }
}

TEST_F(PvkFTest, Head1ModeTakesItsClockRecordAndLeavesTheCallersRecord) {
    ChipContext& chip = Init();
    ModeRecord mode = Mode1024(16);
    ASSERT_EQ(chip.Ops.CheckModeMemory(&chip, &mode), kChipOk);
    // The check may write to the record, so the copy to compare with is taken after it. SetMode
    // must then leave the caller's record unchanged byte for byte.
    const ModeRecord caller = mode;
    board().SetDac(0x20, 0xFF);
    EXPECT_EQ(chip.Ops.SetMode(&chip, &mode), kChipOk);
    EXPECT_EQ(std::memcmp(&mode, &caller, sizeof mode), 0);
    EXPECT_EQ(chip.SystemClock.Words[2], chip.BiosClocks[2].Words[2]) << "the third record";
    // Head 1 takes 1024 * 768 * 2 = 1572864 bytes, which leaves 8388608 - 1572864 = 6815744 of the
    // 8 MB.
    EXPECT_EQ((U{chip.ModeMemory, chip.ModeMemory + 4}), (U{1572864, 6815744, 0, 0}));
    // 0xFF becomes 0xF4: bits 0, 1 and 3 are cleared and bit 2 is set.
    EXPECT_EQ(board().Dac(0x20), (0xFF & 0xF4) | 4);
    EXPECT_EQ(chip.CurrentMode[0].Flags, 0x1200000u);
    EXPECT_EQ(chip.CurrentMode[0].Pitch, 1024u);

    g_head1OffCalls = 0;
    // Installed after the first SetMode, so the count covers the repeated call alone.
    SetServiceSlot(&chip, kServiceKindPvkF, 26, reinterpret_cast<ChipService>(CountHead1Off));
    EXPECT_EQ(chip.Ops.SetMode(&chip, &mode), kChipOk);
    EXPECT_EQ(g_head1OffCalls, 0) << "the same mode only blanks";

    const struct {
        uint32_t width;
        int record;
    } clocks[] = {{1280, 1}, {1024, 2}};
    for (const auto& c : clocks) {
        ModeRecord wide = Mode1024(32);
        wide.Width = wide.VirtualWidth = c.width;
        wide.Height = wide.VirtualHeight = 600;
        // Word 2 serves as a tag that tells which record was used. At 32 bits per pixel a width of
        // 1280 picks record 1 and 1024 picks record 2. The chip starts on record 2, so each pass
        // changes the clock and neither is skipped as already set.
        chip.BiosClocks[1].Words[2] = 0x1111;
        chip.BiosClocks[2].Words[2] = 0x2222;
        EXPECT_EQ(chip.Ops.SetMode(&chip, &wide), kChipOk);
        EXPECT_EQ(chip.SystemClock.Words[2], c.record == 1 ? 0x1111u : 0x2222u) << c.width;
    }

    // With the second head locked, a head 2 mode returns a clean status before its size is looked
    // at, and no register is written.
    chip.Capabilities |= kCapPvkFSecondHeadLocked;
    ModeRecord head2 = Mode800Head2();
    head2.Width = 0;  // even an invalid one
    ClearLogs();
    EXPECT_EQ(chip.Ops.SetMode(&chip, &head2), kChipOk);
    EXPECT_TRUE(board().RegisterWrites().empty());
}

// Sets head 1 first and head 2 beside it, then checks that the analog output changes heads and
// that both priority fields are written. The end calls the priority computation directly with
// clocks that strain it.
TEST_F(PvkFTest, Head2BesideHead1BalancesTheMemoryPriorities) {
    ChipContext& chip = Init();
    SystemClockRecord third{};
    third.Words[0] = 100000;
    third.Words[3] = 0x00121111;  // clock 1 ratio 1/2, the others 1/1
    third.Words[4] = 0x11;
    // Replaces the record that the head 1 mode selects, so the priorities below rest on a known
    // memory clock of 100000 / 2 = 50000 kHz.
    chip.BiosClocks[2] = third;
    ModeRecord head1 = Mode1024(16);
    head1.Flags = 0x1200000;
    ASSERT_EQ(chip.Ops.SetMode(&chip, &head1), kChipOk);
    ModeRecord head2 = Mode800Head2();
    const uint32_t old = 0xFF00FFFF;
    // Preset with most bits set, so that fields the driver does not clear would show in the values
    // it writes back.
    board().SetDword(0x3C10, old);
    ClearLogs();
    ASSERT_EQ(chip.Ops.SetMode(&chip, &head2), kChipOk);
    // Head 2 gains 0x1000000 beside its own 0x200000, and head 1, which was set with both flags,
    // loses them.
    EXPECT_EQ(chip.CurrentMode[1].Flags & 0x1FF80000, 0x1280000u);
    EXPECT_EQ(chip.CurrentMode[0].Flags & (0x200000 | 0x1000000), 0u);
    EXPECT_EQ(board().CrtcExt(6) & 0x77, 0x13);
    const U writes = WritesTo(0x3C10);
    // The checks below index back from the end of the log, so a short log has to stop the test
    // here.
    ASSERT_GE(writes.size(), 3u);
    EXPECT_NE(std::find_if(writes.begin(), writes.end(),
                           [](uint32_t w) { return (w & 0x10000F) == 0x100005; }),
              writes.end())
        << "the analog configuration starts the second CRTC";
    // The mask leaves two three-bit fields: 4 at bit 4 and 2 at bit 8.
    EXPECT_EQ(writes.back() & 0x770, 0x240u);
    // The same value goes in once with bit 0 clear before the final write, so the new priorities
    // are in place before bit 0 takes its last state.
    EXPECT_EQ(writes[writes.size() - 2], writes.back() & ~1u);

    // No system clock since a power-down: the lowest priorities, no division by zero.
    chip.SystemClock.Words[0] = 0;
    uint8_t q1 = 0;
    uint8_t q2 = 0;
    EXPECT_EQ(PvkFComputeMemoryPriorities(&chip, &chip.CurrentMode[0], &chip.CurrentMode[1], &q1, &q2),
              kChipOk);
    EXPECT_EQ((U{q1, q2}), (U{0x27, 0x27}));
    // Two 1280 x 1024 32-bpp heads at 108000 kHz on 90000 kHz, memory 1/3: Y is 1.
    ModeRecord big = Mode1024(32);
    big.PixelClockKhz = 108000;
    chip.SystemClock.Words[0] = 90000;
    // Byte 14 is 0x13, so the memory runs at 90000 / 3 = 30000 kHz while each head asks for 108000
    // kHz of four-byte pixels. Both priorities then end at the same value as without a clock.
    chip.SystemClock.Words[3] = 0x00130000;
    EXPECT_EQ(PvkFComputeMemoryPriorities(&chip, &big, &big, &q1, &q2), kChipOk);
    EXPECT_EQ((U{q1, q2}), (U{0x27, 0x27}));
}

// Calls the configuration routines directly instead of through SetMode, so each list holds the
// steps of one routine with no mode check before it. The lists are compared in full, so a step
// that is extra, absent or out of order fails the case.
TEST_F(PvkFTest, AnalogDigitalAndSecondMonitorConfigurationsStepByStep) {
    using Routine = ChipStatus (*)(ChipContext*, ModeRecord*);
    using S = std::vector<std::string>;
    // Revision, found devices and monitor record choose the branch. For configuration 15, revision
    // 0 refuses even with devices 0x180, revision 1 needs the encoder (0x80) and takes the clock
    // from it, and revision 2 uses the second device's PLL search instead. For configuration 2,
    // bit 6 of the monitor record adds the route and enable steps. Revision 0 leaves DAC 0x1F at
    // zero even where it enables the second device.
    const struct {
        const char* name;
        Routine routine;
        uint8_t revision;
        uint32_t found;
        uint32_t monitor1;  // word 0 of monitor record 1
        ChipStatus status;
        S steps;
        uint8_t sync;  // DAC 0x1F after, from 0
    } cases[] = {
        {"2, plain", PvkFConfigHead1Analog, 1, 0, 0, kChipOk, {"crtc1 1024 27/131/165"}, 0},
        {"2, record bit 6", PvkFConfigHead1Analog, 1, 0, 0x40, kChipOk,
         {"crtc1 1024 27/131/165", "route 1", "enable 1"}, 0xC1},
        {"2, record bit 6, revision 0", PvkFConfigHead1Analog, 0, 0, 0x40, kChipOk,
         {"crtc1 1024 27/131/165", "route 1", "enable 1"}, 0},
        {"3", PvkFConfigHead1AnalogDigital, 1, 0, 0, kChipOk,
         {"crtc1 1024 27/131/165", "route 1", "enable 1"}, 0xC1},
        {"3, revision 0", PvkFConfigHead1AnalogDigital, 0, 0, 0, kChipOk,
         {"crtc1 1024 27/131/165", "route 1", "enable 1"}, 0},
        // Porches rounded down to 8, the line 8 wider with a back porch 16 shorter.
        {"4", PvkFConfigHead1AnalogSecond, 1, 0, 0, kChipOk,
         {"path 0 0", "crtc1 1032 24/128/144", "toggle 0", "tv 1024 24/128/160"}, 0},
        {"15, revision 0", PvkFConfigHead2Digital, 0, 0x180, 0, kPvkFHead2DigitalUnsupported,
         {}, 0},
        {"15, revision 1 without encoder", PvkFConfigHead2Digital, 1, 0, 0,
         kPvkFHead2DigitalUnsupported, {}, 0},
        {"15, revision 1 with encoder", PvkFConfigHead2Digital, 1, 0x80, 0, kChipOk,
         {"crtc2 800 43/131/88", "tv clock 40000", "dac mode 6", "clock source 6", "enable 1"},
         0xC1},
        {"15, revision 2 without encoder", PvkFConfigHead2Digital, 2, 0, 0, kChipOk,
         {"crtc2 800 43/131/88", "pll 40000", "dac mode 6", "clock source 6", "enable 1"}, 0xC1},
        {"16", PvkFConfigHead2Second, 1, 0, 0, kChipOk,
         {"path 0 0", "crtc2 808 40/128/72", "toggle 0", "tv 800 40/128/88", "preload 863 601"},
         0},
    };
    // The table is global, so the copy goes back after the loop; otherwise StepPllSearch would
    // stay in it beyond this test.
    const PvkFOutsideServices outside = g_pvkFOutside;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PvkFSpec spec;
        spec.revision = c.revision;
        ChipContext& chip = Init(spec);
        chip.FoundDevices = c.found;
        chip.Monitor[1].Words[kMonFlags] = c.monitor1;
        // The recorders go in after Init, so the initialisation itself leaves no steps and cannot
        // replace them.
        g_tvServices.TvSelectOutputPath = StepPath;
        g_tvServices.TvToggleControlB9 = StepToggle;
        g_tvServices.TvProgramFromMode = StepTvFromMode;
        g_tvServices.TvProgramFromModeB = StepTvFromModeB;
        g_crtc1Services.CrtcSetTiming = StepTiming1;
        g_crtc2Services.Crtc2SetTiming = StepTiming2;
        g_crtc2Services.Crtc2SetPreload = StepPreload;
        g_secondOutputServices.SecondDeviceRouteDac = StepRoute;
        g_secondOutputServices.SecondDeviceEnable = StepEnable;
        g_pvkFOutside.SecondDevicePllSearch = StepPllSearch;
        // Ops belongs to the context that Init has just made, so these two slots must be set again
        // in each pass.
        chip.Ops.SetDacOutputMode = StepDacMode;
        chip.Ops.SetPixelClockSource = StepClockSource;
        g_steps.clear();
        // Starting from zero, the final value shows what the routine wrote and nothing that Init
        // left behind.
        board().SetDac(0x1F, 0);

        const bool head2 =
            c.routine == PvkFConfigHead2Digital || c.routine == PvkFConfigHead2Second;
        ModeRecord mode = head2 ? Mode800Head2() : Mode1024(16);
        // Moves the intervals off multiples of 8 to expose the rounding. Head 1 becomes
        // 27/131/165, which rounds down to 24/128/160; head 2 becomes 43/131/88, which rounds to
        // 40/128/88. In configuration 4 the CRTC line is then 1032 + 24 + 128 + 144 = 1328 clocks,
        // 8 fewer than the 1336 given to the encoder.
        mode.HFrontPorch += 3;
        mode.HSync = head2 ? mode.HSync + 3 : mode.HSync - 5;
        mode.HBackPorch += head2 ? 0 : 5;
        const ModeRecord given = mode;
        EXPECT_EQ(c.routine(&chip, &mode), c.status);
        EXPECT_EQ(g_steps, c.steps);
        EXPECT_EQ(board().Dac(0x1F), c.sync);
        EXPECT_EQ((U{mode.Width, mode.HFrontPorch, mode.HSync, mode.HBackPorch}),
                  (U{given.Width, given.HFrontPorch, given.HSync, given.HBackPorch}))
            << "the rounded and widened line is a copy";
    }
    g_pvkFOutside = outside;
}

// Configuration 19 overwrites the caller's 1024 x 768 timing with one chosen by the TV standard: 1
// gives 480 lines at 60 Hz and 0 gives 576 lines at 50 Hz, both 720 wide at 66000 kHz. The second
// half goes through the configurations that SetMode has to refuse.
TEST_F(PvkFTest, TvTimingOfConfiguration19AndTheUnsupportedConfigurations) {
    const struct {
        uint8_t standard;
        uint32_t height, vfp, refresh, word18;
        bool bit4;
    } standards[] = {{1, 480, 22, 60, 0x11, true}, {0, 576, 21, 50, 1, false}};
    for (const auto& c : standards) {
        ChipContext& chip = Init();
        chip.TvStandard = c.standard;
        ModeRecord mode = Mode1024(16);
        mode.Flags = 0x880000;
        board().SetDword(0x3C10, 0);
        // Preset to the opposite of the expected bit, so a routine that left the register alone
        // would fail in both cases.
        board().SetDword(0x3C4C, c.bit4 ? 0 : 0x10);
        ClearLogs();
        EXPECT_EQ(PvkFConfigHead2TvTiming(&chip, &mode), kChipOk);
        EXPECT_EQ((U{mode.Width, mode.Height, mode.HFrontPorch, mode.VFrontPorch, mode.RefreshHz,
                     mode.PixelClockKhz, mode.TimingFlags}),
                  (U{720, c.height, 1376, c.vfp, c.refresh, 66000, c.word18}));
        EXPECT_EQ((board().Dword(0x3C4C) & 0x10) != 0, c.bit4);
        const U writes = WritesTo(0x3C10);
        ASSERT_FALSE(writes.empty());
        // Bit 25 comes on with the last write, after one that still has it clear.
        EXPECT_NE(writes.back() & 0x2000000, 0u);
        EXPECT_EQ(writes[writes.size() - 2] & 0x2000000, 0u);
    }
    ChipContext& stuck = Init();
    // With the line counter frozen, the routine's wait has to end with a code instead of looping
    // forever.
    crtc2().Freeze(7, 0);
    ModeRecord mode = Mode1024(16);
    EXPECT_EQ(PvkFConfigHead2TvTiming(&stuck, &mode), kPvkFTvTimingLineCounterStuck);

    // The board carries no external TV encoder, whose services would refuse: the recorders
    // note the path each configuration selects before it refuses, and let the disable and
    // toggle steps pass.
    g_tvServices.TvSelectOutputPath = RecordPath;
    g_tvServices.TvDisableOutput = TvDone;
    g_tvServices.TvToggleControlB9 = TvToggleDone;
    g_paths.clear();
    // The same refusal code can depend on the revision: the last row is configuration 15, which
    // revision 1 accepts when an encoder is found, so it is tried at revision 0.
    const struct {
        uint32_t flags;
        uint8_t revision;
        ChipStatus status;
    } refused[] = {
        {0x8400000, 1, kPvkFHead1SecondUnsupported},
        {0x2400000, 1, kPvkFHead1TvUnsupported},
        {0x11680000, 1, kPvkFHead2AnalogDigitalUnsupported},
        {0x9680000, 1, kPvkFHead2AnalogSecondUnsupported},
        {0x3680000, 1, kPvkFHead2AnalogTvUnsupported},
        {0x5680000, 1, kPvkFHead2AnalogNativeTvUnsupported},
        {0x10480000, 0, kPvkFHead2DigitalUnsupported},
    };
    // Init runs for each row, yet the recorders set above stay in g_tvServices; the count at the
    // end relies on that.
    for (const auto& c : refused) {
        PvkFSpec spec;
        spec.revision = c.revision;
        ChipContext& chip = Init(spec);
        chip.FoundDevices = 0x180 | 0x2000;
        ModeRecord m = (c.flags & kPvkFHead2) != 0 ? Mode800Head2() : Mode1024(16);
        // 720 x 576 is a size that the TV configurations accept, so the refusal comes from the
        // configuration and not from the size check.
        m.Width = m.VirtualWidth = 720;
        m.Height = m.VirtualHeight = 576;
        m.Flags = c.flags;
        EXPECT_EQ(chip.Ops.SetMode(&chip, &m), c.status) << std::hex << c.flags;
    }
    // Seven rows leave five paths, because 0x11680000 and 0x10480000 are refused without selecting
    // one.
    EXPECT_EQ(g_paths.size(), 5u) << "configurations 7, 8, 12, 13 and 14 select the path first";
}

}  // namespace
}  // namespace chiptest
