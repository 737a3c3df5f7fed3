// PvkF on the simulated board: the probe and install steps, the memory reset of revision 1,
// the control and configuration fields, the DAC's output mode and the pixel clock's source,
// the display start, the peripherals and board control, the monitor EDID readers, the system
// clock and power control.

#include <vector>

#include "PvkFChipBoard.h"
#include "chip/core/ServiceTables.h"
#include "chip/dac/DacRegs.h"
#include "chip/edid/EdidBlock.h"
#include "chip/variants/pvkf/PvkFOps.h"
#include "standins/boards/Peripherals.h"

namespace chiptest {
namespace {

using standin::boards::PortDevice;
using U = std::vector<uint32_t>;

// The EDID reads and the built-in modes the readers ask for, as the services saw them.
struct EdidRead {
    uint32_t bus, address, tries, delay;
    bool operator==(const EdidRead& other) const {
        return bus == other.bus && address == other.address && tries == other.tries &&
               delay == other.delay;
    }
};
// Kept at file scope because the hooks are plain function pointers and cannot carry state of their
// own.
std::vector<EdidRead> g_reads;
U g_modeFlags;
ChipStatus g_modeResult = kChipOk;
// RecordEdidReaders does not reset this one; a value lasts until a test assigns another.
uint8_t g_tvSense = 0;

// Fetches no block and passes on the current status, so an error set by an earlier step still
// reaches the reader.
ChipStatus RecordEdidRead(ChipContext* context, uint32_t, uint32_t bus, uint8_t address,
                          uint32_t tries, uint32_t delay) {
    g_reads.push_back({bus, address, tries, delay});
    return context->Status;
}

// Notes the flags before answering, so a mode that is made to fail through g_modeResult is
// recorded too.
ChipStatus RecordMode(ChipContext* context, ModeRecord* mode) {
    g_modeFlags.push_back(mode->Flags);
    return g_modeResult == kChipOk ? context->Status : SetStatus(context, g_modeResult);
}

// Stores the answer both in the context and through the pointer, so the two places agree whichever
// one the caller consults.
ChipStatus SenseTv(ChipContext* context, uint8_t* connected) {
    context->TvSense = g_tvSense;
    *connected = g_tvSense;
    return context->Status;
}

ChipStatus NoTiming(ChipContext* context, uint8_t* running) {
    *running = 0;
    return context->Status;
}

// Call it after Init, on the context Init returned: the mode service and the TV sense are replaced
// in that context, while the block reader is replaced in the global g_edidServices. The cast hides
// RecordMode's type, so its signature has to match what slot 7 is called with.
void RecordEdidReaders(ChipContext& chip) {
    g_reads.clear();
    g_modeFlags.clear();
    g_modeResult = kChipOk;
    g_edidServices.ReadEdidBlock = RecordEdidRead;
    SetServiceSlot(&chip, kServiceKindPvkF, 7, reinterpret_cast<ChipService>(RecordMode));
    chip.Ops.TvSenseConnection = SenseTv;
}

TEST_F(PvkFTest, ProbePublishesLimitsFeaturesAndBothHeadsOff) {
    // Two inputs shape the feature mask. Going from revision 1 to 3 adds 0x200 (0x79FB to 0x7BFB
    // in the low half), and 0x7F still gets the same mask as 3. Setting bit 0x10 in BIOS byte 92
    // removes 0x800 (0x79FB to 0x71FB).
    const struct {
        uint8_t revision;
        uint8_t board92;
        uint32_t features;
    } cases[] = {{1, 0x05, 0x1EFF79FB}, {3, 0x05, 0x1EFF7BFB}, {0x7F, 0x05, 0x1EFF7BFB},
                 {1, 0x15, 0x1EFF71FB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revision);
        PvkFSpec spec;
        spec.revision = c.revision;
        spec.bios[92] = c.board92;
        ChipContext& chip = Init(spec);
        EXPECT_EQ(chip.FeatureMask, c.features);
        EXPECT_EQ(U(chip.PublishedClockLimits, chip.PublishedClockLimits + 5),
                  (U{200000, 200000, 180000, 160000, 140000}));
        EXPECT_EQ(chip.DacType, 0x8001u);
        EXPECT_EQ(U(chip.Head2ClockLimits, chip.Head2ClockLimits + 7),
                  (U{135000, 135000, 135000, 135000, 135000, 0x8001, 0}));
        EXPECT_EQ(chip.MemoryBandwidth, 1740000u);
        EXPECT_EQ(chip.CurrentMode[0].Flags, 0x100000u);
        EXPECT_EQ(chip.CurrentMode[1].Flags, 0x180000u);
        EXPECT_FALSE(IsNotSupportedSlot(chip.Ops, 4)) << "SetMode is PvkF's";
    }
    ModeRecord mode = Mode1024(24);
    uint32_t rate = 0;
    // At 24 bits a pixel takes three bytes, so 195000 stands for a pixel clock of 65000.
    EXPECT_EQ(context().Ops.GetModeByteRate(&context(), &mode, &rate), kChipOk);
    EXPECT_EQ(rate, 195000u);
    // An unsupported depth is not an error: the call succeeds and overwrites the old 195000 with
    // 0, so callers have to check the rate itself.
    mode.BitsPerPixel = 12;
    EXPECT_EQ(context().Ops.GetModeByteRate(&context(), &mode, &rate), kChipOk);
    EXPECT_EQ(rate, 0u);
}

TEST_F(PvkFTest, InstallChoosesTheDdcReadersByHowBus0PinsAreWired) {
    ChipContext& plain = Init();
    EXPECT_EQ(plain.Ops.GetI2cClockLine, g_dacServices.GetI2cClockLine);
    EXPECT_EQ(plain.Ops.GetI2cDataLine, g_dacServices.GetI2cDataLine);

    // Tied pins: a fresh board whose pins are wired before the install step probes them.
    ChipContext& again = Init();
    board().TiePins(0, 1);
    board().SetDac(kDacPinDirection, 0x11);
    // Init has already chosen readers for untied pins, so the install step is run again to make
    // the choice anew. The pin direction was set to a non-zero value first, which lets the last
    // check tell a restored register from a cleared one.
    EXPECT_EQ(PvkFInstallOpTable(&again), kChipOk);
    EXPECT_EQ(again.Ops.GetI2cClockLine, g_dacServices.GetI2cClockLineAlt);
    EXPECT_EQ(again.Ops.GetI2cDataLine, g_dacServices.GetI2cDataLineAlt);
    EXPECT_EQ(board().Dac(kDacPinDirection), 0x11) << "the direction ends as it began";
}

TEST_F(PvkFTest, MemoryResetPulsesUntilTheMemoryAnswers) {
    ChipContext& chip = Init();
    // Memory answers with 0x5A on the third pulse. A pulse is an 8 followed by a 0, and the answer
    // ends up in bits 8 to 15 of the final write, 0x1FC05A08.
    pvkF().SetMemoryAnswer(0x5A, 3);
    // Taken as a starting point because the count may already include pulses from Init.
    const uint32_t pulsesBefore = pvkF().Pulses();
    ClearLogs();
    EXPECT_EQ(PvkFResetMemory(&chip), kChipOk);
    EXPECT_EQ(WritesTo(0x1E4C), (U{8, 0, 8, 0, 8, 0, 0x1FC05A08}));
    EXPECT_EQ(pvkF().Pulses() - pulsesBefore, 3u);
    // An answer within the pulses must not lead to the configuration reset, which would also
    // disturb the device's PCI settings.
    EXPECT_TRUE(pvkF().ConfigWrites().empty());
}

TEST_F(PvkFTest, MemoryThatNeverAnswersIsResetThreeTimesThenReported) {
    ChipContext& chip = Init();
    SetConfig(0x2C, 0x12345678);
    SetConfig(0xF8, 0xABCD);
    pvkF().KeepPowerOnConfig();
    pvkF().SetMemoryAnswer(0, 1);
    ClearLogs();
    EXPECT_EQ(PvkFResetMemory(&chip), kPvkFMemoryResetFailed);
    const U writes = WritesTo(0x1E4C);
    // Four rounds of eleven writes: one at first and one after each of the three configuration
    // resets. A round is five 8 and 0 pairs, then a final write at index 10 that carries 0x33
    // where an answer would have gone.
    ASSERT_EQ(writes.size(), 4u * 11);
    EXPECT_EQ(writes[10], 0x1FC03308u);
    EXPECT_EQ(pvkF().Resets(), 3u);
    EXPECT_EQ(ConfigWritesTo(0xE0), (U{3, 0, 3, 0, 3, 0}));
    // Saved values are written back after each reset. The subsystem id is read at 0x2C but
    // restored through 0x4C, so the two offsets differ on purpose.
    EXPECT_EQ(ConfigWritesTo(0x4C), (U{0x12345678, 0x12345678, 0x12345678}));
    EXPECT_EQ(ConfigWritesTo(0xF8), (U{0xABCD, 0xABCD, 0xABCD}));
    EXPECT_EQ(Config(0x2C), 0x12345678u) << "the subsystem id comes back through 0x4C";

    // Memory that answers only after a configuration reset is set up by the first one.
    ChipContext& late = Init();
    pvkF().SetMemoryAnswer(0x44, 2, true);
    ClearLogs();
    EXPECT_EQ(PvkFResetMemory(&late), kChipOk);
    EXPECT_EQ(ConfigWritesTo(0xE0), (U{3, 0}));

    PvkFSpec zero;
    // Revision 0 takes another way up: a single 1 goes to 0x1E4C, with no pulses and no answer to
    // wait for.
    zero.revision = 0;
    ChipContext& rev0 = Init(zero);
    rev0.SystemClock = {};
    EXPECT_EQ(PvkFPowerUp(&rev0), kChipOk);
    EXPECT_EQ(WritesTo(0x1E4C), U{1});
    EXPECT_NE(board().Dword(0x1E14) & 0x80000000u, 0u);
}

TEST_F(PvkFTest, ControlAndConfigurationFields) {
    const struct {
        uint8_t revision;
        // Both start from 0x12345678. Revision 1 replaces the upper half and keeps 0x5678;
        // revision 5 also turns on the two lowest bits (0x78 becomes 0x7B) and 0x60000000 at the
        // top.
        uint32_t expected;
    } control[] = {{5, 0x7BC0567B}, {1, 0x1BC05678}};
    for (const auto& c : control) {
        PvkFSpec spec;
        spec.revision = c.revision;
        ChipContext& chip = Init(spec);
        board().SetDword(0x1E4C, 0x12345678);
        EXPECT_EQ(PvkFSetControlFields(&chip, 0, 0), kChipOk);
        EXPECT_EQ(board().Dword(0x1E4C), c.expected) << int{c.revision};
    }
    // The result depends on the code and on the PLL limit together: code 3 gives 1 at a limit of
    // 240000 but 3 at 220000. It lands in bits 24 to 27 of configuration word 0x50 and the other
    // bits must survive, so the second row ends at 0xF3F0F0F0.
    const struct {
        uint32_t limit;
        uint32_t code;
        uint32_t field;
    } field50[] = {{240000, 3, 0x01000000}, {220000, 3, 0x03000000}, {220000, 0x13, 0x0D000000},
                   {220000, 0x23, 0x0F000000}, {220000, 0x31, 0x0D000000}};
    ChipContext& chip = Init();
    for (const auto& c : field50) {
        chip.SystemPllLimit = c.limit;
        SetConfig(0x50, 0xF0F0F0F0);
        uint32_t code = c.code;
        EXPECT_EQ(chip.Ops.BoardControl(&chip, 1, &code), kChipOk);
        EXPECT_EQ(Config(0x50), (0xF0F0F0F0u & ~0x0F000000u) | c.field) << c.code;
    }
}

TEST_F(PvkFTest, DacOutputModeAndPixelClockSource) {
    ChipContext& chip = Init();
    board().SetDac(kDacMiscControl, 0xFF);
    EXPECT_EQ(PvkFSetDacOutputMode(&chip, 3), kChipOk);
    EXPECT_EQ(board().Dac(kDacMiscControl), 0x9B);
    board().SetDac(kDacMiscControl, 0xFF);
    // A refused mode still changes the register. From 0xFF it ends at 0x19, which is mode 3's 0x9B
    // without 0x82, so callers cannot count on the old value after the error.
    EXPECT_EQ(PvkFSetDacOutputMode(&chip, 7), kPvkFDacOutputMode);
    EXPECT_EQ(board().Dac(kDacMiscControl), 0x19);

    // Clears the code left by the refused mode, so that the result of the next call is its own.
    chip.Status = kChipOk;
    board().SetDword(0x3C10, 0);
    ClearLogs();
    EXPECT_EQ(PvkFSetPixelClockSource(&chip, 3), kChipOk);
    // Order matters here: bit 0, which marks the second CRTC as running, goes on in the third
    // write, after the rest of the word is in place.
    EXPECT_EQ(WritesTo(0x3C10), (U{2, 0xD0000002, 0xD0000003, 0xD0000003}));
    EXPECT_EQ(board().Dac(kDacPixelClockControl) & 3, 1);

    // Source 4 starts the TV picture at the counter's wrap; a counter that never moves ends
    // the wait with a code instead of hanging.
    board().SetDword(0x3C10, 0);
    // Holds the line counter at 5, so the wrap that source 4 waits for never comes.
    crtc2().Freeze(5, 0);
    ClearLogs();
    EXPECT_EQ(PvkFSetPixelClockSource(&chip, 4), kPvkFLineCounterStuck);
    EXPECT_EQ(WritesTo(0x3C10).size(), 4u) << "no start without the wrap";
}

TEST_F(PvkFTest, DisplayStartOfHead1AndTheHeadStartOffset) {
    ChipContext& chip = Init();
    chip.CurrentMode[0] = Mode1024(16);
    chip.CurrentMode[0].Pitch = 1024;
    // The start is counted in units of 8 bytes: (10 * 1024 + 8) pixels of 2 bytes are 20496 bytes,
    // or 2562 units, which is 0x0A02 split over the two CRTC registers.
    EXPECT_EQ(chip.Ops.SetDisplayStart(&chip, 8, 10, 0), kChipOk);
    EXPECT_EQ(board().Crtc(0x0D), 0x02);
    EXPECT_EQ(board().Crtc(0x0C), 0x0A);
    EXPECT_EQ(chip.CurrentMode[0].DisplayStartX, 8u);
    // While this flag is set, a start for the second head is accepted with kChipOk but writes no
    // register.
    chip.Capabilities |= kCapPvkFSecondHeadLocked;
    ClearLogs();
    EXPECT_EQ(chip.Ops.SetDisplayStart(&chip, 8, 10, 1), kChipOk);
    EXPECT_TRUE(board().RegisterWrites().empty());
    chip.Capabilities &= ~kCapPvkFSecondHeadLocked;

    chip.CurrentMode[0] = Mode1024(24);
    // The offset of 100 is rounded up to 128 pixels and the mode record keeps the rounded value.
    // At 3 bytes a pixel that is 384 bytes, or 48 units of 8, hence 0x30 in the low register.
    EXPECT_EQ(chip.Ops.SetHeadStartOffset(&chip, 100, 0), kChipOk);
    EXPECT_EQ(chip.CurrentMode[0].EffectiveStart, 128u);
    EXPECT_EQ(chip.CurrentMode[0].StartOffset, 128u);
    EXPECT_EQ(board().Crtc(0x0D), 0x30);
    EXPECT_EQ(board().Crtc(0x0C), 0x00);
    ClearLogs();
    EXPECT_EQ(chip.Ops.SetHeadStartOffset(&chip, 100, 2), kChipOk);
    EXPECT_TRUE(board().RegisterWrites().empty()) << "no third head";
}

TEST_F(PvkFTest, PeripheralsAndBoardControl) {
    ChipContext& chip = Init();
    chip.EncoderAddress = 0x36;
    chip.FoundDevices = 0xFFFFFFFF;
    EXPECT_EQ(PvkFInitBoardPeripherals(&chip), kChipOk);
    EXPECT_EQ(chip.OutputCapabilities & 0x11, 0x11u);
    EXPECT_EQ(chip.EncoderAddress, 0);
    // Of the full mask, bits 0 to 4 survive, bits 5 to 15 are cleared, and so are bits 16 and 18.
    // The encoder address is stale as well and goes back to 0 because this board has no such
    // device.
    EXPECT_EQ(chip.FoundDevices, 0xFFFA001Fu);
    chip.FoundDevices = 0;
    EXPECT_EQ(PvkFInitBoardPeripherals(&chip), kChipOk);
    EXPECT_EQ(chip.OutputCapabilities, 0x11u);

    PvkFSpec spec;
    spec.bios[93] = 0x20;
    ChipContext& board2 = Init(spec);
    board().AddExternalTvEncoder(0x36, 0x14);
    // Devices on the simulated bus are given their seven-bit address, so 0x4C is shifted down to
    // 0x26.
    board().AddDevice<PortDevice>(board().PinBus(1), uint8_t{0x4C >> 1}, VirtualNow);
    EXPECT_EQ(PvkFInitBoardPeripherals(&board2), kChipOk);
    EXPECT_EQ(board2.OutputCapabilities, 0x1F001Fu);
    // The second head's limit drops from the probe's 135000 to 110000 once the peripherals of this
    // board are found.
    EXPECT_EQ(board2.Head2ClockLimits[0], 110000u);
    EXPECT_EQ(board2.SecondMonitorBus, 6);
    EXPECT_EQ(board2.LinkedLinesBus, 5);
    board().PinBus(1).ClearLog();
    // Code 201 locks the outputs down to capability 1 without touching the bus, and 202 lifts that
    // and brings the full set back. The bus log is emptied first so that it shows this call's
    // traffic alone.
    EXPECT_EQ(board2.Ops.BoardControl(&board2, 201, nullptr), kChipOk);
    EXPECT_EQ(board2.OutputCapabilities, 1u);
    EXPECT_EQ(board().PinBus(1).Transcript(), "") << "no detection while locked";
    EXPECT_EQ(board2.Ops.BoardControl(&board2, 202, nullptr), kChipOk);
    EXPECT_EQ(board2.OutputCapabilities, 0x1F001Fu);

    board2.IdDeviceAddress = 0x40;
    uint32_t pulse = 1;
    EXPECT_EQ(board2.Ops.BoardControl(&board2, 2, &pulse), kChipOk) << "an id device: nothing";
    uint32_t clock = 0;
    EXPECT_EQ(board2.Ops.BoardControl(&board2, 3, &clock), kChipOk);
    EXPECT_EQ(clock, board2.SystemClock.Words[0]);
    EXPECT_EQ(board2.Ops.BoardControl(&board2, 3, nullptr), kChipOk) << "no argument: nothing";
    EXPECT_EQ(board2.Ops.BoardControl(&board2, 999, &clock), kPvkFBoardControlCode);
}

TEST_F(PvkFTest, SecondMonitorIsWokenWithTheBuiltInModeOnlyOnAStoppedSecondCrtc) {
    // One condition differs at a time. A running second CRTC or a DAC on one output means a
    // picture may be showing, so the reader just repeats the read with a delay of 1. With nothing
    // driven it sets the built-in mode, reads with a delay of 200000, and finishes with flags
    // 0x180000, the same value the probe gives an idle second head. Without a TV sense it stops
    // after the first read.
    const struct {
        const char* name;
        uint32_t crtc2;
        uint8_t outputs;  // DAC 0x1E
        uint8_t sense;
        std::vector<uint32_t> delays;  // of the reads after the first
        U modes;
    } cases[] = {
        {"second CRTC running", 1, 0, 1, {1}, {}},
        {"DAC on one output", 0, 0x02, 1, {1}, {}},
        {"nothing driven", 0, 0x06, 1, {200000}, {0x8480000, 0x180000}},
        {"no TV sense", 0, 0, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = Init();
        RecordEdidReaders(chip);
        g_tvSense = c.sense;
        board().SetDword(0x3C10, c.crtc2);
        board().SetDac(0x1E, c.outputs);
        chip.PortShadow = 0;
        EXPECT_EQ(PvkFReadMonitorEdid(&chip, 1), kChipOk);
        EXPECT_EQ(chip.PortShadow, 0x7Fu);
        // The first attempt is a quick one with 3 tries and no delay; the later ones get 16 tries.
        // 0xA0 is the eight-bit form of the EDID address 0x50.
        std::vector<EdidRead> expected = {{chip.LinkedLinesBus, 0xA0, 3, 0}};
        for (uint32_t delay : c.delays) {
            expected.push_back({chip.LinkedLinesBus, 0xA0, 16, delay});
        }
        EXPECT_TRUE(g_reads == expected);
        EXPECT_EQ(g_modeFlags, c.modes);
    }
}

TEST_F(PvkFTest, FirstMonitorReadClearsAnErrorOfItsWakeUpMode) {
    ChipContext& chip = Init();
    RecordEdidReaders(chip);
    // Reports the first CRTC as stopped, which is what makes the reader ask for its wake-up mode;
    // that mode is then made to fail.
    g_crtc1Services.IsTimingRunning = NoTiming;
    g_modeResult = kPvkFNoConfigRoutine;
    // Set beforehand so that its removal can be seen. The read continues after the failed mode,
    // and the error must not remain in the result or in Status.
    chip.Monitor[0].Words[kMonFlags] = kMonitorPresent;
    EXPECT_EQ(PvkFReadMonitorEdid(&chip, 0), kChipOk);
    EXPECT_EQ(chip.Status, kChipOk);
    EXPECT_EQ(g_modeFlags, (U{0x1200000}));
    EXPECT_EQ(chip.Monitor[0].Words[kMonFlags] & kMonitorPresent, 0u) << "no load was sensed";
    EXPECT_TRUE(g_reads == (std::vector<EdidRead>{{0, 0xA0, 3, 0}}));

    // Codes past the digital reader read nothing.
    g_reads.clear();
    EXPECT_EQ(PvkFReadMonitorEdid(&chip, 3), kChipOk);
    EXPECT_TRUE(g_reads.empty());
}

}  // namespace
}  // namespace chiptest
