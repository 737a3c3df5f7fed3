// PvkB, PvkD and PvkH on the simulated board: binding, system clock, geometry, and the waits
// and monitor codes that must end without harm.

#include "ChipTestBoard.h"
#include "chip/core/ChipBind.h"
#include "chip/core/ServiceTables.h"
#include "chip/dac/DacRegs.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/variants/pvkbdh/PvkBdhOps.h"
#include "standins/core/app/QorTestApi.h"

namespace chiptest {
namespace {

// Fixture for the chips bound straight from their PCI identity. Its configuration helpers ask the
// current board for the device, so after a second Ready they address the new chip.
class Classic : public ChipBoardTest {
protected:
    // Binds the chip and leaves it with an idle engine and empty logs. The logs are cleared last,
    // so neither the bind's writes nor the status write count in a test's checks.
    ChipContext& Ready(uint32_t device) {
        ChipContext& chip = Bind(Identity(device));
        board().RegWrite32(kRegStatus, 0x20000);  // the engine idle
        board().ClearLogs();
        return chip;
    }
    // Offsets are in bytes while the core's test call counts dwords, hence the division by 4.
    uint32_t Config(uint32_t offset) {
        unsigned long value = 0;
        QorTestPciGetConfig(kMaker, board().Identity().device, 0, offset / 4, &value);
        return static_cast<uint32_t>(value);
    }
    void SetConfig(uint32_t offset, uint32_t value) {
        QorTestPciSetConfig(kMaker, board().Identity().device, 0, offset / 4, value);
    }
};

int g_tvCalls = 0;
// Returns the context's own status, so standing in for a TV service never changes a result.
ChipStatus RecordTv(ChipContext* context) {
    ++g_tvCalls;
    return context->Status;
}

TEST_F(Classic, InstallFillsEachChipsSlotsAndTvEntriesFromTheTvTable) {
    const ChipService recorder = reinterpret_cast<ChipService>(RecordTv);
    // The slots are set through a context that none of the chips uses; the test relies on the TV
    // table being shared between contexts.
    ChipContext any{};
    for (uint32_t slot : {0u, 2u, 3u, 4u, 8u, 9u, 10u, 12u, 15u, 61u, 11u}) {
        SetServiceSlot(&any, kServiceKindTv, slot, recorder);
    }
    struct Case {
        uint32_t device;
        bool adjust;  // slot 9
        bool tv;
    };
    for (const Case& c : {Case{0x0518, false, false}, Case{0x0530, true, true},
                          Case{0x0550, false, true}}) {
        SCOPED_TRACE(c.device);
        ChipContext& chip = Ready(c.device);
        // Marking every slot as not supported first makes the ones that InstallOpTable leaves
        // alone recognisable below.
        FillNotSupported(&chip.Ops);
        ChipSelectVariant(&chip);
        chip.Ops.InstallOpTable(&chip);
        EXPECT_EQ(chip.Status, kChipOk);
        for (int slot : {0, 3, 5, 7, 26, 27, 28, 30, 32, 33}) {
            EXPECT_FALSE(IsNotSupportedSlot(chip.Ops, slot)) << slot;
        }
        EXPECT_EQ(IsNotSupportedSlot(chip.Ops, 9), !c.adjust);
        EXPECT_EQ(IsNotSupportedSlot(chip.Ops, 18), !c.tv);
        EXPECT_EQ(IsNotSupportedSlot(chip.Ops, 31), c.device == 0x0518);
        EXPECT_EQ(IsNotSupportedSlot(chip.Ops, 35), c.device == 0x0518);
        EXPECT_EQ(IsNotSupportedSlot(chip.Ops, 14), false);  // PvkB: no TV sensed
    }
    ChipContext& pvkH = Ready(0x0550);
    ChipSelectVariant(&pvkH);
    pvkH.Ops.InstallOpTable(&pvkH);
    // Status is reset on each pass so that an earlier refusal cannot stand in for a new one. The
    // null argument means the refusal must come without any data.
    for (uint32_t code : {0u, 1u, 2u, 7u}) {
        pvkH.Status = kChipOk;
        EXPECT_EQ(pvkH.Ops.BoardControl(&pvkH, code, nullptr), kPvkHBoardControl);
    }
}

TEST_F(Classic, SystemClockTranslatesTheCodesAndProgramsThePll) {
    ChipContext& chip = Ready(0x0550);
    ChipSelectVariant(&chip);
    SystemClockRecord record{};
    record.Words[0] = 100000;
    record.Words[3] = 0x00120012;
    record.Words[4] = 0x11;
    EXPECT_EQ(PvkHSetSystemClock(&chip, &record), kChipOk);
    // The shift binds tighter than the mask, so this compares bits 15 to 20 of the option word.
    EXPECT_EQ(Config(kPciOption) >> 15 & 0x3F, 11u);
    EXPECT_EQ(chip.SystemClock.Words[0], 100000u);
    board().ClearLogs();
    const uint32_t option = Config(kPciOption);
    // Asking again for the clock already stored must be a no-op: no DAC write and the same option
    // word.
    EXPECT_EQ(PvkHSetSystemClock(&chip, &record), kChipOk);
    EXPECT_TRUE(board().DacWrites().empty());
    EXPECT_EQ(Config(kPciOption), option);

    ChipContext& pvkD = Ready(0x0530);
    ChipSelectVariant(&pvkD);
    record.Words[0] = 60000;
    record.Words[3] = 0x00120011;
    record.Words[4] = 0x23;
    EXPECT_EQ(PvkDSetSystemClock(&pvkD, &record), kChipOk);
    EXPECT_EQ(Config(kPciOption2) >> 14 & 0xF, 0x9u);  // bits 14 and 17
    EXPECT_EQ(Config(kPciOption) >> 15 & 0x3F, 7u);
    EXPECT_NE(pvkD.FeatureMask & (1u << 29), 0u);

    // An unknown code is reported, the PLL is still programmed.
    pvkD.SystemClock = {};
    record.Words[3] = 0x00120055;
    board().ClearLogs();
    EXPECT_EQ(PvkDSetSystemClock(&pvkD, &record), kPvkDUnknownDivider);
    // The stored clock was cleared before the call, so a zero here shows that a failed request is
    // not recorded as running.
    EXPECT_EQ(pvkD.SystemClock.Words[0], 0u);
    bool pllWritten = false;
    for (const auto& write : board().DacWrites()) {
        pllWritten |= write.index == 0x2C;
    }
    EXPECT_TRUE(pllWritten);

    // A PLL that never locks: two waits with bit 5 toggled, the clock not taken.
    pvkD.Status = kChipOk;
    record.Words[3] = 0x00120011;
    board().SetSystemPllLock(SimBoard::kNever);
    const uint64_t before = QorTestVirtualMicroseconds();
    EXPECT_EQ(PvkDSetSystemClock(&pvkD, &record), kPvkDPllNotLocked);
    // The lower bound covers both waits together, in virtual time, and leaves room for other
    // delays.
    EXPECT_GE(QorTestVirtualMicroseconds() - before, 20000u);
    EXPECT_EQ(pvkD.SystemClock.Words[0], 0u);
}

TEST_F(Classic, PitchAndStartOffsets) {
    ChipContext& chip = Ready(0x0550);
    struct Case {
        const char* name;
        ChipStatus (*pitch)(ChipContext*, ModeRecord*, uint32_t);
        ChipStatus (*start)(ChipContext*, ModeRecord*);
        uint32_t width, height, desktopWidth, desktopHeight, depth, action, presetPitch;
        uint32_t expectPitch, start24, start25;
    };
    // Two insets worked through. For 1280 x 1024 around a 1024 x 768 desktop the borders are 128
    // rows and 128 pixels, so the start is 128 x 1024 + 128 = 131200. For 1088 x 769 the odd row
    // halves to 0 and the 32 pixel border is raised to 64, with 32 left in StartOffset. Pitches go
    // up to a multiple of 64, as 1040 to 1088, and action 3 on PvkH takes 1024 to 1088 although it
    // already fits.
    const Case cases[] = {
        {"PvkB 1000 at 16", PvkBComputePitch, PvkBComputeStartOffset, 1000, 600, 1000, 600, 16, 2, 0, 1024, 0, 0},
        {"PvkB 1000 at 24", PvkBComputePitch, PvkBComputeStartOffset, 1000, 600, 1000, 600, 24, 2, 0, 1024, 0, 0},
        {"PvkH 1024 action 3", PvkHComputePitch, nullptr, 1024, 768, 1024, 768, 16, 3, 0, 1088, 0, 0},
        {"PvkH 1024 action 2", PvkHComputePitch, nullptr, 1024, 768, 1024, 768, 16, 2, 0, 1024, 0, 0},
        {"PvkB inset 1280 x 1024", nullptr, PvkBComputeStartOffset, 1280, 1024, 1024, 768, 16, 2, 1024, 1024, 131200, 0},
        {"PvkB inset 1088 x 769", nullptr, PvkBComputeStartOffset, 1088, 769, 1024, 768, 16, 2, 1024, 1024, 64, 32},
        {"PvkH desktop = display", PvkHComputePitch, PvkHComputeStartOffset, 1024, 768, 1024, 768, 8, 2, 0, 1024, 256, 256},
        {"PvkD 1024 in 1040", PvkDComputePitch, PvkDComputeStartOffset, 1040, 768, 1024, 768, 8, 2, 0, 1088, 64, 48},
        // A blank request carries no depth: one byte per pixel, no division by a zero granule.
        {"PvkD depth 0", nullptr, PvkDComputeStartOffset, 1040, 768, 1024, 768, 0, 1, 1024, 1024, 64, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModeRecord mode{};
        mode.Width = c.width;
        mode.Height = c.height;
        mode.VirtualWidth = c.desktopWidth;
        mode.VirtualHeight = c.desktopHeight;
        mode.BitsPerPixel = c.depth;
        mode.Pitch = c.presetPitch;
        chip.Status = kChipOk;
        if (c.pitch != nullptr) {
            EXPECT_EQ(c.pitch(&chip, &mode, c.action), kChipOk);
        }
        // In rows without a pitch function this merely confirms the preset pitch that the start
        // function is about to use.
        EXPECT_EQ(mode.Pitch, c.expectPitch);
        if (c.start != nullptr) {
            EXPECT_EQ(c.start(&chip, &mode), kChipOk);
            EXPECT_EQ(mode.EffectiveStart, c.start24);
            EXPECT_EQ(mode.StartOffset, c.start25);
        }
    }
    ModeRecord wide{};
    wide.Width = 8192;
    wide.BitsPerPixel = 8;
    chip.Status = kChipOk;
    EXPECT_EQ(PvkDComputePitch(&chip, &wide, 2), kPvkDPitchTooWide);
    wide.Width = 800;
    wide.BitsPerPixel = 12;
    chip.Status = kChipOk;
    EXPECT_EQ(PvkBComputePitch(&chip, &wide, 2), kPvkBPitchDepth);
}

TEST_F(Classic, AnEngineThatStaysBusyEndsTheWaitWithoutAReport) {
    // Ready's idle value is bit 17 alone. These lack it, or add bit 16 or bit 30 to it, and each
    // must count as busy. The wait then gives up after 10 to 20 million reads and still returns
    // kChipOk, so callers cannot tell a timeout from an idle engine.
    for (uint32_t status : {0x10000u, 0x30000u, 0x40020000u}) {
        ChipContext& chip = Ready(0x0550);
        ChipSelectVariant(&chip);
        board().RegWrite32(kRegStatus, status);
        board().ClearLogs();
        EXPECT_EQ(PvkHWaitEngineIdle(&chip), kChipOk) << std::hex << status;
        EXPECT_LE(board().RegisterReads(kRegStatus), 20000000u);
        EXPECT_GE(board().RegisterReads(kRegStatus), 10000000u);
    }
}

TEST_F(Classic, PvkHReadsNothingForCodeFourAndRefusesUnknownCodes) {
    ChipContext& chip = Ready(0x0550);
    ChipSelectVariant(&chip);
    EXPECT_EQ(PvkHReadMonitorEdid(&chip, 4), kChipOk);
    // Reading a monitor means driving its lines, so empty write logs show that code 4 never got
    // that far.
    EXPECT_TRUE(board().RegisterWrites().empty());
    EXPECT_TRUE(board().DacWrites().empty());
    EXPECT_EQ(PvkHReadMonitorEdid(&chip, 5), kPvkHMonitorCode);
    ChipContext& pvkD = Ready(0x0530);
    ChipSelectVariant(&pvkD);
    // Code 5 is an error on PvkH but accepted on PvkD, so the two chips' codes are not
    // interchangeable.
    EXPECT_EQ(PvkDReadMonitorEdid(&pvkD, 5), kChipOk);
}

TEST_F(Classic, DacOutputModes) {
    ChipContext& chip = Ready(0x0530);
    ChipSelectVariant(&chip);
    const struct {
        uint32_t mode;
        uint8_t value;
        ChipStatus status;
    } cases[] = {{0, 0x1F, kChipOk}, {1, 0x5B, kChipOk}, {2, 0x1B, kChipOk}, {3, 0x19, kPvkDOutputMode}};
    for (const auto& c : cases) {
        chip.Status = kChipOk;
        // Starting from all ones shows which bits each mode clears: mode 0 clears 5 to 7, mode 1
        // clears 2, 5 and 7, mode 2 clears 2 and 5 to 7. Mode 3 also clears bit 1 and reports an
        // error, yet the register has been written by then.
        board().SetDac(kDacMiscControl, 0xFF);
        EXPECT_EQ(PvkDSetDacOutputMode(&chip, c.mode), c.status);
        EXPECT_EQ(board().Dac(kDacMiscControl), c.value) << c.mode;
    }
}

}  // namespace
}  // namespace chiptest
