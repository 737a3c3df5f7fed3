// PvkF's system clock and power control on the simulated board: the clock-selection value
// and the memory-clock field, the PLL that never locks, the external outputs, suspend and
// resume, the chip's outputs off and the return to VGA.

#include <vector>

#include "PvkFChipBoard.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/dac/DacRegs.h"
#include "chip/variants/pvkf/PvkFOps.h"
#include "standins/boards/I2cSlaves.h"
#include "standins/boards/Peripherals.h"

namespace chiptest {
namespace {

using standin::boards::PortDevice;
using U = std::vector<uint32_t>;

// Word 3 holds its bytes low first, so 0x25121A11 is 11 1A 12 25. A ratio byte has the numerator
// in the high nibble and the denominator in the low one: 0x12 is 1/2.
SystemClockRecord Record(uint32_t khz, uint32_t bytes12To15, uint32_t bytes16To19) {
    SystemClockRecord record{};
    record.Words[0] = khz;
    record.Words[3] = bytes12To15;
    record.Words[4] = bytes16To19;
    return record;
}

// 11 1A 12 25 23 13: clock 0 1/1, clock 1 (memory) 1/2, clock 2 2/3.
const SystemClockRecord kRecord = Record(100000, 0x25121A11, 0x1323);

TEST_F(PvkFTest, SystemClockProgramsTheSelectionTheMemoryFieldAndThePll) {
    ChipContext& chip = Init();
    chip.PllReference = 14318;
    chip.SystemPllLimit = 220000;
    // An empty current clock keeps the request from being taken for the clock already set, which
    // would skip the programming.
    chip.SystemClock = {};
    SetConfig(0x40, 0x20);
    ClearLogs();
    EXPECT_EQ(chip.Ops.SetSystemClock(&chip, &kRecord), kChipOk);
    // Bit 2 is raised and dropped twice while the preset bit 5 stays. 0x58000 is 11 << 15, the
    // memory field for 100000 / 2 = 50000 kHz.
    EXPECT_EQ(ConfigWritesTo(0x40), (U{0x58024, 0x58020, 0x58024, 0x58020}));
    // The first value is the second with bits 0-1, 10-11 and 20-21 cleared; the full selection
    // goes in last.
    EXPECT_EQ(ConfigWritesTo(0x54), (U{0x0E0562A8, 0x0E156AA9}));
    EXPECT_EQ(board().Dac(0x2C), 1);
    EXPECT_EQ(board().Dac(0x2D), 27);
    EXPECT_EQ(board().Dac(0x2E), 0x11);
    EXPECT_EQ(chip.SystemClock.Words[0], 100000u);

    SystemClockRecord other = kRecord;
    // Word 1 takes no part in the comparison, so a record that differs there alone still counts as
    // the clock in use.
    other.Words[1] = 77;
    ClearLogs();
    EXPECT_EQ(chip.Ops.SetSystemClock(&chip, &other), kChipOk);
    EXPECT_TRUE(pvkF().ConfigWrites().empty()) << "the same clock: no access";
    EXPECT_TRUE(board().DacWrites().empty());
}

TEST_F(PvkFTest, SystemPllThatNeverLocksIsRetriedOnceAndReported) {
    ChipContext& chip = Init();
    chip.SystemClock = {};
    SetConfig(0x40, 0x20);
    board().SetSystemPllLock(SimBoard::kNever);
    ClearLogs();
    const uint64_t before = QorTestVirtualMicroseconds();
    EXPECT_EQ(chip.Ops.SetSystemClock(&chip, &kRecord), kPvkFPllNotLocked);
    // The wait is bounded by a number of reads, and this total includes the retry.
    EXPECT_EQ(board().DacReads(0x2F), 10000001u);
    // Compared with the PLL that locks, the third and fourth writes are extra: the retry drops bit
    // 5 and sets it again.
    EXPECT_EQ(ConfigWritesTo(0x40), (U{0x58024, 0x58020, 0x58000, 0x58020, 0x58024, 0x58020}));
    EXPECT_EQ(ConfigWritesTo(0x54).back(), 0x0E156AA9u);
    EXPECT_GE(QorTestVirtualMicroseconds() - before, 20000u);
    // With the stored clock still empty, a later request for the same record is programmed again
    // instead of skipped.
    EXPECT_EQ(chip.SystemClock.Words[0], 0u) << "the record does not become the clock";
}

TEST_F(PvkFTest, UnknownRatiosAndTheMemoryFieldsLimits) {
    // In the first case byte 12 is 0x14, so clock 0 asks for 1/4, which is refused, yet the memory
    // field is still written. The other two run the memory at 1/1: 20000 kHz gives 4, and 268900
    // kHz gives 63, the most that six bits hold.
    const struct {
        SystemClockRecord record;
        ChipStatus status;
        uint32_t memoryField;  // bits 15-20 of 0x40
    } cases[] = {
        {Record(100000, 0x25121A14, 0x1323), kPvkFUnknownRatio, 11},
        {Record(20000, 0x25111A11, 0x1323), kChipOk, 4},
        {Record(268900, 0x25111A11, 0x1323), kChipOk, 63},
    };
    for (const auto& c : cases) {
        ChipContext& chip = Init();
        chip.SystemClock = {};
        ClearLogs();
        EXPECT_EQ(chip.Ops.SetSystemClock(&chip, &c.record), c.status);
        // The shift binds tighter than the mask: 0x58024 >> 15 is 11.
        EXPECT_EQ(ConfigWritesTo(0x40).front() >> 15 & 0x3F, c.memoryField);
        if (c.status != kChipOk) {
            EXPECT_EQ(ConfigWritesTo(0x54).back() >> 3 & 7, 0u) << "clock 0's ratio field";
        }
    }
}

TEST_F(PvkFTest, ExternalOutputsFollowTheHeadThatUsesThem) {
    ChipContext& chip = Init();
    auto& encoder = board().AddExternalTvEncoder(0x36, 0x14);
    auto& port = board().AddDevice<PortDevice>(board().PinBus(1), uint8_t{0x74 >> 1}, VirtualNow);
    chip.EncoderAddress = 0x36;
    chip.EncoderVersion = 0x14;
    // This address is in the eight-bit form, which the port answers as 0x74 >> 1 = 0x3A; the
    // encoder's 0x36 is already the seven-bit form.
    chip.SecondDeviceAddress = 0x74;
    chip.CurrentMode[0].Flags = 0x10400000;
    board().PinBus(1).ClearLog();
    EXPECT_EQ(chip.Ops.PowerControl(&chip, kPvkFExternalOff), kChipOk);
    EXPECT_EQ(port.Latch(), 0xFF);
    // A write to the encoder would open with 0x36 << 1 = 0x6C.
    EXPECT_EQ(board().PinBus(1).Transcript().find("S 6C"), std::string::npos)
        << "no encoder traffic";

    chip.CurrentMode[0].Flags = 0x100000;
    chip.CurrentMode[1] = Mode1024(16);
    chip.CurrentMode[1].Width = 800;
    chip.CurrentMode[1].HFrontPorch = 40;
    chip.CurrentMode[1].HSync = 128;
    chip.CurrentMode[1].HBackPorch = 88;
    // Bit 27 beside 0x400000 names the second monitor, now on head 2 (0x80000).
    chip.CurrentMode[1].Flags = 0x8480000;
    auto& regs = encoder.Registers();
    regs[0xD4] = regs[0xBF] = 0;
    EXPECT_EQ(chip.Ops.PowerControl(&chip, kPvkFExternalOffLines1), kChipOk);
    // The line is 800 + 40 + 128 + 88 = 1056 clocks. Two less is 1054 = 0x041E, expected low byte
    // first in both register pairs.
    EXPECT_EQ((U{regs[0xA0], regs[0xA1], regs[0x96], regs[0x97]}), (U{0x1E, 0x04, 0x1E, 0x04}));
    EXPECT_NE(regs[0xD4] & 0x10, 0);
    EXPECT_NE(regs[0xBF] & 0x40, 0);
    EXPECT_EQ(chip.Ops.PowerControl(&chip, kPvkFExternalOn), kChipOk);
    EXPECT_EQ(regs[0xD4] & 0x10, 0);
    EXPECT_EQ(regs[0xBF] & 0x40, 0);

    // 0x100000 marks the head as off.
    chip.CurrentMode[1].Flags = 0x180000;
    ClearLogs();
    EXPECT_EQ(chip.Ops.PowerControl(&chip, kPvkFHead2Disable), kChipOk);
    EXPECT_TRUE(board().RegisterWrites().empty()) << "head 2 off: nothing";
}

TEST_F(PvkFTest, SuspendSavesAndResumeRebuildsTheChip) {
    ChipContext& chip = Init();
    chip.ControlValue = 0;
    chip.ControlMask = 0;
    for (uint8_t i = 0; i < 3; ++i) {
        board().SetDac(static_cast<uint8_t>(0x44 + i), static_cast<uint8_t>(0xA1 + i));
        board().SetDac(static_cast<uint8_t>(0x48 + i), static_cast<uint8_t>(0xB1 + i));
    }
    board().SetDword(0x1E70, 0x70);
    SetConfig(0x2C, 0x11112222);
    EXPECT_EQ(chip.Ops.PowerControl(&chip, kPvkFSuspend), kChipOk);
    EXPECT_EQ(chip.ControlMask, 0x1FE00000u);
    EXPECT_EQ(chip.ControlValue, 0x1BC00000u);
    // A zero clock makes the next request differ from the stored one, so it is programmed in full.
    EXPECT_EQ(chip.SystemClock.Words[0], 0u);

    // Imitates a register that loses its contents while the power is off, so the value checked at
    // the end must come from what suspend saved.
    SetConfig(0x2C, 0);
    ClearLogs();
    EXPECT_EQ(chip.Ops.PowerControl(&chip, kPvkFResume), kChipOk);
    EXPECT_EQ(chip.Capabilities & kCapNativeMode, 0u);
    // Collects the PLL bytes written while bit 2 of the pixel clock control is set. Index 0x47
    // lies inside the range, so a stray write there would spoil the comparison too.
    std::vector<uint8_t> pll;
    bool loading = false;
    for (const auto& write : board().DacWrites()) {
        if (write.index == kDacPixelClockControl) {
            loading = (write.value & 4) != 0;
        } else if (loading && write.index >= 0x44 && write.index <= 0x4A) {
            pll.push_back(write.value);
        }
    }
    EXPECT_EQ(pll, (std::vector<uint8_t>{0xA1, 0xA2, 0xA3, 0xB1, 0xB2, 0xB3}));
    EXPECT_EQ(board().Dword(0x1E70), 0x78u);
    // Resume writes the saved value to 0x4C, and it then reads back at 0x2C.
    EXPECT_EQ(ConfigWritesTo(0x4C), U{0x11112222});
    EXPECT_EQ(Config(0x2C), 0x11112222u);
}

TEST_F(PvkFTest, ChipOutputsOffAndTheReturnToVga) {
    ChipContext& chip = Init();
    SetConfig(0x54, 0xFFFFFFFF);
    EXPECT_EQ(chip.Ops.PowerControl(&chip, kPvkFChipOff), kChipOk);
    // 0xFFFFFFFF without 0x00300C03: the two-bit fields at bits 0, 10 and 20 are cleared and the
    // rest is kept.
    EXPECT_EQ(Config(0x54), 0xFFCFF3FCu);
    EXPECT_EQ(chip.SystemClock.Words[0], 0u);

    chip.CurrentMode[0] = Mode1024(8);
    board().SetCrtcExt(1, 0x55);
    board().SetCrtcExt(3, 0x80);
    EXPECT_EQ(chip.Ops.RestoreVga(&chip), kChipOk);
    EXPECT_EQ(board().CrtcExt(1), 0);
    EXPECT_EQ(board().CrtcExt(3), 0);
    const ModeRecord& head1 = chip.CurrentMode[0];
    EXPECT_EQ((U{head1.Width, head1.Height, head1.VirtualWidth, head1.VirtualHeight}),
              (U{0, 0, 0, 0}));
}

TEST_F(PvkFTest, EngineThatNeverGoesIdleEndsTheWaitWithACode) {
    ChipContext& chip = Init();
    engine().SetBusy(standin::boards::SimEngineStatus::kForever);
    EXPECT_EQ(PvkFWaitEngineIdle(&chip), kPvkFEngineNotIdle);
    // The error stays in the context and would carry over into the next call, so it is cleared
    // between the waits.
    chip.Status = kChipOk;
    // The first busy count is zero here and the second has no end, which shows that either one can
    // hold up the wait by itself.
    engine().SetBusy(0, standin::boards::SimEngineStatus::kForever);
    EXPECT_EQ(PvkFWaitEngineIdle(&chip), kPvkFEngineNotIdle);
    chip.Status = kChipOk;
    engine().SetBusy(5, 5);
    EXPECT_EQ(PvkFWaitEngineIdle(&chip), kChipOk);
}

}  // namespace
}  // namespace chiptest
