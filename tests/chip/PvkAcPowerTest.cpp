// PvkA and PvkC: suspend and resume, the system clock records, the return to VGA and its
// bounded waits for the drawing engine.
#include <vector>

#include "ClassicChipBoard.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/variants/pvkac/PvkAcOps.h"

namespace chiptest {
namespace {

constexpr uint32_t kResume = 0x80000000;
constexpr uint32_t kSuspend = 0x80000008;

class PvkAcPower : public ClassicChipTest {
protected:
    ChipContext& Started(ClassicChipKind chip) {
        ClassicBoard spec{.chip = chip};
        spec.bios[43] = 20;
        return Init(spec);
    }
};

TEST_F(PvkAcPower, PvkCSuspendAndResume) {
    for (uint8_t latency : {uint8_t{32}, uint8_t{80}}) {
        SCOPED_TRACE(int{latency});
        ChipContext& chip = Started(ClassicChipKind::kPvkC);
        SetConfig(0x0C, uint32_t{latency} << 8);
        SetConfig(kPciOption, (1u << 21) | (1u << 17) | (1u << 18));
        board().RegWrite32(0x1E58, 0x1234);
        board().RegWrite32(0x1E50, 0x5678);
        chip.SystemClock = chip.BiosClocks[1];
        chip.Capabilities |= kCapNativeMode;

        EXPECT_EQ(chip.Ops.PowerControl(&chip, kSuspend), kChipOk);
        EXPECT_EQ(chip.SystemClock.Words[0], 0u);
        EXPECT_EQ(chip.Capabilities & kCapNativeMode, 0u);

        board().RegWrite32(0x1E58, 0);  // lost while the board slept
        board().RegWrite32(0x1E50, 0);
        board().ClearLogs();
        std::vector<uint64_t> resetTimes;
        board().OnRegisterWrite(0x1E40,
                                [&resetTimes](uint32_t) { resetTimes.push_back(VirtualNow()); });
        const uint64_t start = VirtualNow();
        EXPECT_EQ(chip.Ops.PowerControl(&chip, kResume), kChipOk);
        const uint32_t option = Config(kPciOption);
        const uint32_t set = (1u << 21) | (1u << 19) | (1u << 16);
        EXPECT_EQ(option & set, set);
        EXPECT_EQ(option & ((1u << 17) | (1u << 18)), 0u);
        // The start-up mode's SetMode finds native mode off after the suspend and enters it,
        // which powers the chip up once more from inside the first power-up.
        EXPECT_EQ(WritesTo(0x1E40), (std::vector<uint32_t>{1, 0, 1, 0}));
        EXPECT_EQ(WritesTo(0x1C04), (std::vector<uint32_t>{0xC000, 0x4000, 0xC000, 0x4000}));
        EXPECT_GE(VirtualNow() - start, 2 * 750u);  // the reset's two waits and the memory's
        ASSERT_EQ(resetTimes.size(), 4u);
        EXPECT_EQ(resetTimes[1] - resetTimes[0], 250u);
        EXPECT_EQ(resetTimes[3] - resetTimes[2], 250u);
        EXPECT_EQ((Config(0x0C) >> 8) & 0xFF, latency < 64 ? 64u : latency);
        EXPECT_EQ(board().Dword(0x1E58), 0x1234u);
        EXPECT_EQ(board().Dword(0x1E50), 0x5678u);
        EXPECT_EQ(chip.SystemClock.Words[0], 60000u);
        EXPECT_EQ(chip.SystemClock.Words[3], 0x00120013u);
        // The start-up mode was set on the way.
        EXPECT_EQ(chip.CurrentMode[0].Width, 640u);
    }
}

TEST_F(PvkAcPower, SetSystemClockKeepsANewRecordOnly) {
    ChipContext& chip = Started(ClassicChipKind::kPvkA);
    chip.SystemClock = chip.BiosClocks[1];
    SystemClockRecord same = chip.SystemClock;
    same.Words[2] = 0x77;
    board().ClearLogs();
    EXPECT_EQ(chip.Ops.SetSystemClock(&chip, &same), kChipOk);
    EXPECT_TRUE(board().RegisterWrites().empty());
    EXPECT_NE(chip.SystemClock.Words[2], 0x77u);

    SystemClockRecord other = same;
    other.Words[0] = 50000;
    EXPECT_EQ(chip.Ops.SetSystemClock(&chip, &other), kChipOk);
    EXPECT_EQ(chip.SystemClock.Words[0], 50000u);
    EXPECT_EQ(chip.SystemClock.Words[2], 0x77u);
}

TEST_F(PvkAcPower, AChipNotYetStartedIsPoweredUpByItsProbe) {
    ClassicBoard spec{.chip = ClassicChipKind::kPvkA, .option = 0};
    ChipStatus init = 1;
    ChipContext& chip = Init(spec, &init);
    EXPECT_EQ(init, kChipOk);
    EXPECT_NE(Config(kPciOption) & (1u << 21), 0u);
    // Its start-up mode enters native mode, which powers up once more inside.
    EXPECT_EQ(WritesTo(0x1E40), (std::vector<uint32_t>{1, 0, 1, 0}));
    EXPECT_NE(chip.Capabilities & kCapNativeMode, 0u);
    EXPECT_EQ(chip.CurrentMode[0].Width, 0u);  // initialisation forgets what was set
}

TEST_F(PvkAcPower, RestoreVgaWaitsForTheEngineAtMostTheBoundPerCondition) {
    struct Case {
        ClassicChipKind chip;
        uint64_t busy;
        uint64_t condition;
        uint64_t reads;
    };
    constexpr uint64_t kForever = standin::boards::SimEngineStatus::kForever;
    const Case cases[] = {
        {ClassicChipKind::kPvkA, 5, 0, 6},
        {ClassicChipKind::kPvkA, kForever, 0, kRegisterPollReads},
        {ClassicChipKind::kPvkC, 5, 3, 4 + 5},  // the read that meets the first is busy
        {ClassicChipKind::kPvkC, 0, kForever, uint64_t{kRegisterPollReads} + 1},
        {ClassicChipKind::kPvkC, kForever, 0, 1 + uint64_t{kRegisterPollReads}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reads);
        ChipContext& chip = Started(c.chip);
        board().SetRetrace(0, 0);
        board().ClearLogs();
        engine().SetBusy(c.busy, c.condition);
        const uint64_t before = board().RegisterReads(kRegStatus);
        EXPECT_EQ(c.chip == ClassicChipKind::kPvkA ? PvkAWaitEngineIdle(&chip)
                                                   : PvkCWaitEngineIdle(&chip),
                  kChipOk);
        EXPECT_EQ(board().RegisterReads(kRegStatus) - before, c.reads);
        // The return to VGA runs on to the text mode.
        EXPECT_EQ(chip.Ops.RestoreVga(&chip), kChipOk);
        EXPECT_EQ(board().CrtcExt(kCrtcExt1), 0);
        EXPECT_EQ(board().CrtcExt(kCrtcExt3), 0);
    }
}

}  // namespace
}  // namespace chiptest
