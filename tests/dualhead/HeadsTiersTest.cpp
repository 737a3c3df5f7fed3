// The TV output's hardware objects in both tiers, one table of cases each: what the second
// CRTC's construction, standards, pitch, LUT and start addresses write, the video PLL switch
// that locks and the one that never does, the encoder's registers after construction and its
// DAC routing, and a VCF head's selection through the context's SetMode slot. The unit tier's own tests keep the
// exact poll counts that the hosted tier is too slow for (the 10,000,000-read time-outs).

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BoardTiers.h"
#include "VcfTestFiles.h"
#include "dualhead/crtc2/Crtc2Controller.h"
#include "dualhead/head/VgaHeadContext.h"
#include "dualhead/tv/TvEncoder.h"
#include "standins/core/app/QorApp.h"

namespace chiptest {
namespace {

// Each case runs once per tier: SetUp makes a fresh board for the Tier parameter, the case builds
// a Crtc2Controller, a TvEncoder or a VgaHeadContext on that board's context, and what reached the
// board is then read back through board(). Some checks compare the state a register ends in,
// others the log of writes or reads, so the logs are cleared just before the step being judged and
// construction does not count. g_calls and the VCF folder setting live outside the fixture, and
// the last case resets them itself.
constexpr int32_t kEnable = -9997;
constexpr int32_t kDisable = -9999;

// tier_ owns the board and its context, and the objects under test hold a pointer to that context.
// The cases keep those objects as locals, so they are destroyed before TearDown drops the tier.
class HeadsTiersTest : public ::testing::TestWithParam<Tier> {
protected:
    void SetUp() override {
        tier_ = BoardTier::Make(GetParam());
        // A fatal failure here makes gtest skip the test body but still run TearDown, where
        // resetting a null tier_ does nothing.
        ASSERT_NE(nullptr, tier_);
    }
    void TearDown() override {
        if (GetParam() == Tier::kHosted) {
            char failures[512] = "";
            EXPECT_EQ(0, QorTestTrapFailures(failures, sizeof failures)) << failures;
        }
        tier_.reset();
    }

    BoardTier& board() { return *tier_; }
    ChipContext& chip() { return tier_->Chip(); }
    std::unique_ptr<Crtc2Controller> MakeCrtc2() {
        return std::make_unique<Crtc2Controller>(&chip(), 3);
    }

    std::unique_ptr<BoardTier> tier_;
};

TEST_P(HeadsTiersTest, TheSecondCrtcsConstructionAndDeletion) {
    // The configuration dword gets a recognisable value, and DAC 0xA0 is noted, before the
    // controller exists, because deletion has to bring both back.
    board().SetPciConfig(0x54, 0x12345678);
    const uint8_t dacA0 = board().Dac(0xA0);
    auto controller = MakeCrtc2();
    EXPECT_EQ(0x90A409u, board().PciConfig(0x54));
    const auto control = board().WritesTo(0x3C10);
    ASSERT_FALSE(control.empty());
    // The first write is judged, not the final content: 0x1C805002 has bit 0 clear, and later
    // writes of the construction may differ.
    EXPECT_EQ(0x1C805002u, control.front());
    EXPECT_EQ(0x02780310u, board().Register(0x3C14)) << "NTSC by default";
    EXPECT_EQ(5120u, board().Register(0x3C40));
    controller.reset();
    EXPECT_EQ(0x12345678u, board().PciConfig(0x54));
    EXPECT_EQ(dacA0, board().Dac(0xA0));
    EXPECT_EQ(0u, board().Register(0x3C10) & 1);
}

TEST_P(HeadsTiersTest, TheSecondCrtcsStandardsPitchLutAndStarts) {
    // Code 0x80000002 differs from code 2 in the two horizontal registers alone: 0x310 becomes
    // 0x308 and 0x2C8 becomes 0x2C0, 8 less in each.
    const struct {
        uint32_t code;
        uint32_t h, hSync, v, vSync, field;
    } standards[] = {
        {2, 0x02780310, 0x02C80288, 0x00EF0105, 0x00F500F2, 0x33},
        {4, 0x02F803A8, 0x03580310, 0x011F0137, 0x012E012A, 0x22},
        {0x80000002, 0x02780308, 0x02C00288, 0x00EF0105, 0x00F500F2, 0x33},
    };
    auto controller = MakeCrtc2();
    for (const auto& c : standards) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        EXPECT_EQ(0u, controller->SetStandard(c.code));
        EXPECT_EQ(c.h, board().Register(0x3C14));
        EXPECT_EQ(c.hSync, board().Register(0x3C18));
        EXPECT_EQ(c.v, board().Register(0x3C1C));
        EXPECT_EQ(c.vSync, board().Register(0x3C20));
        // The mask drops bits 3 and 7, so their content is left open.
        EXPECT_EQ(c.field, board().Register(0x3C44) & 0x77);
    }
    board().ClearLogs();
    EXPECT_EQ(294u, controller->SetStandard(7));
    EXPECT_TRUE(board().RegisterWrites().empty());
    // The refused code 7 changed nothing, so 0x80000002 from the table is still set; the rest of
    // the case starts from plain code 2.
    ASSERT_EQ(0u, controller->SetStandard(2));

    // The register takes twice the argument, 2560 giving 5120. 20000 is refused, and 0x3C40 must
    // not be written at all.
    EXPECT_EQ(0u, controller->SetPitch(2560));
    EXPECT_EQ(5120u, board().Register(0x3C40));
    board().ClearLogs();
    EXPECT_EQ(294u, controller->SetPitch(20000));
    EXPECT_TRUE(board().WritesTo(0x3C40).empty());

    // The low byte holds the entry's index, 03. The colour above it is converted, not stored as
    // given: 0xFFFFFF arrives as EB, 80 and 80.
    EXPECT_EQ(0u, controller->SetLutEntry(3, 0xFFFFFF));
    EXPECT_EQ(0x8080EB03u, board().Register(0x3C50));
    EXPECT_EQ(0x40000000u, controller->SetLutEntry(16, 0));

    board().ClearLogs();
    EXPECT_EQ(294u, controller->SetStartAddress(0x2000000, 1));
    EXPECT_TRUE(board().RegisterWrites().empty());
    // Enabled, a start waits for its scan line on the counter; disabled, it is written at once.
    EXPECT_EQ(0u, controller->SetStartAddress(0x200000, 2));
    EXPECT_EQ(0x200000u, board().Register(0x3C2C));
    EXPECT_EQ(0u, controller->SetEnableState(kDisable));
    EXPECT_EQ(0u, controller->SetStartAddress(0x100000, 1));
    // Field 1 lands 2560 past the address given, which equals the pitch accepted above, while
    // field 2 took its address unchanged.
    EXPECT_EQ(2560u + 0x100000u, board().Register(0x3C28));
    EXPECT_EQ(0x200000u, board().Register(0x3C2C)) << "field 2 kept";
    EXPECT_EQ(0u, controller->SetEnableState(kEnable));
}

TEST_P(HeadsTiersTest, AVideoPllThatLocksTakesTheFirstCandidate) {
    const struct {
        uint32_t code;
        uint8_t m, n, p;
    } cases[] = {
        {2, 12, 94, 0x03},
        {4, 26, 116, 0x02},  // no candidate at P = 3
    };
    auto controller = MakeCrtc2();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The read count below is exact, so every row has to start from an empty log.
        board().ClearLogs();
        EXPECT_EQ(0u, controller->SetTvPixelPll(c.code));
        EXPECT_EQ(c.m, board().Dac(0x8E));
        // The lock tests move N as far as 91 and 97 for the first row, so reading 94 here also
        // shows that the centre value was put back.
        EXPECT_EQ(c.n, board().Dac(0x8F));
        EXPECT_EQ(c.p, board().Dac(0x8D));
        EXPECT_EQ(2, board().Dac(0xA0) & 2);
        // Seven lock tests (N, N +- 3, +- 2, +- 1), each 4 reads to the lock and 100 after.
        EXPECT_EQ(7u * 104u, board().DacReads(0x8C));
    }
}

TEST_P(HeadsTiersTest, AVideoPllThatNeverLocksFailsAfterEveryCandidate) {
    board().SetVideoPllLock(standin::boards::SimBoard::kNever);
    const struct {
        uint32_t code;
        uint64_t lockTests;
    } cases[] = {{2, 18}, {4, 4}};
    // With no lock, each test costs 1100 reads: 18 * 1100 = 19800 for code 2 and 4 * 1100 = 4400
    // for code 4. Every row gets a new controller, so nothing carries over from the failure
    // before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto controller = MakeCrtc2();
        board().ClearLogs();
        EXPECT_EQ(258u, controller->SetTvPixelPll(c.code));
        EXPECT_EQ(c.lockTests * 1100, board().DacReads(0x8C));
    }
    auto controller = MakeCrtc2();
    // Enable passes on the PLL's failure code, and the controller must not count itself as enabled
    // afterwards.
    EXPECT_EQ(258u, controller->Enable());
    EXPECT_EQ(0u, controller->IsEnabled());
}

TEST_P(HeadsTiersTest, TheEncoderAfterConstruction) {
    TvEncoder encoder(&chip(), 2);
    const struct {
        uint8_t reg, value;
    } regs[] = {{8, 120}, {10, 126}, {49, 161}, {51, 20}, {0, 36},  {1, 196}, {2, 134},
                {3, 116}, {52, 4},   {53, 16},  {62, 0},  {14, 70}, {15, 2},  {30, 200},
                {31, 0}};
    for (const auto& r : regs) {
        EXPECT_EQ(r.value, board().Encoder(r.reg)) << "register " << int{r.reg};
    }
    // A level is ten bits wide: the upper eight in one register, the lower two in the next.
    // Registers 14 and 15 hold 70 and 2, so 70 * 4 + 2 = 282.
    const auto level = [this](uint8_t high) {
        return board().Encoder(high) * 4u + (board().Encoder(uint8_t(high + 1)) & 3u);
    };
    EXPECT_EQ(282u, level(14));
    EXPECT_EQ(800u, level(30));
    EXPECT_EQ(240u, level(16));
    EXPECT_EQ(178, encoder.GetContrast());
    EXPECT_EQ(40, encoder.GetBrightness());
    // Every standard change is framed by register 62.
    board().ClearLogs();
    EXPECT_EQ(0u, encoder.SetStandard(4));
    // The log is needed here: register 62 is 0 both before and after the change, so its content
    // alone could not show the frame.
    const std::vector<uint8_t> frame = board().EncoderWritesTo(62);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(1, frame.front());
    EXPECT_EQ(0, frame.back());
    EXPECT_EQ(138, board().Encoder(8));
}

TEST_P(HeadsTiersTest, EnablingTheEncoderRoutesTheDacAndDisablingPutsItBack) {
    for (uint8_t kind : {uint8_t{2}, uint8_t{3}}) {
        SCOPED_TRACE(int{kind});
        board().SetDac(0x2A, 0x11);
        // Bit 6 starts at the opposite of what enabling gives it, set for kind 2 and clear for
        // kind 3, so both kinds must really change it.
        board().SetDac(0x2B, kind == 2 ? 0x40 | 0x05 : 0x05);
        board().SetDac(0xA0, 0x80);
        board().SetDac(0x8A, 0x01);
        TvEncoder encoder(&chip(), kind);
        board().ClearLogs();
        EXPECT_EQ(0u, encoder.Enable());
        EXPECT_EQ(0x51, board().Dac(0x2A));
        // DAC 0x2B carries pins: only its bit 6 is the routing's.
        EXPECT_EQ(kind == 3 ? 0x40 : 0x00, board().Dac(0x2B) & 0x40);
        EXPECT_EQ(0x81, board().Dac(0xA0));
        EXPECT_EQ(0x0D, board().Dac(0x8A));
        const auto power = board().EncoderWritesTo(128);
        ASSERT_FALSE(power.empty());
        EXPECT_EQ(5, power.back() & 5);
        board().ClearLogs();
        EXPECT_EQ(1u, encoder.Enable());
        // The encoder's registers are reached through DAC 0x87 and 0x88, so an empty DAC log rules
        // out encoder writes too.
        EXPECT_TRUE(board().DacWrites().empty());

        EXPECT_EQ(0u, encoder.Disable());
        EXPECT_EQ(0x11, board().Dac(0x2A));
        EXPECT_EQ(kind == 2 ? 0x40 : 0x00, board().Dac(0x2B) & 0x40);
        EXPECT_EQ(0x80, board().Dac(0xA0));
        EXPECT_EQ(0x01, board().Dac(0x8A));
        // Disabling clears bit 0 of register 128 and leaves bit 2 set, with the other bits as
        // enabling left them.
        EXPECT_EQ((power.back() & 254) | 4, board().Encoder(128));
    }
}

struct Recorded {
    int set = 0;
    uint32_t flags = 0;
};
// The operation slots take plain functions, which cannot capture anything, so the record is a
// global that each round resets.
Recorded g_calls;

ChipStatus Pass(ChipContext*, ModeRecord*) { return 0; }
// Nothing here touches the board, so any register or DAC write logged later came from the head
// itself.
ChipStatus RecordSet(ChipContext*, ModeRecord* mode) {
    ++g_calls.set;
    g_calls.flags = mode->Flags;
    return 0;
}

TEST_P(HeadsTiersTest, AVcfHeadIsSelectedThroughItsSetModeSlot) {
    const std::string folder = vcftest::MakeFolder("T");
    const std::string file = vcftest::WriteFile(
        folder, "XGA.VCF",
        "Pixel_clk 65000\nH_Disp 1024\nH_Front_Porch 24\nH_Sync 136\nH_Back_Porch 160\n"
        "V_Disp 768\nV_Front_Porch 3\nV_Sync 6\nV_Back_Porch 29\nBPP 32\nH_Sync_Pol 1\n"
        "V_Sync_Pol 0\n");
    vcftest::SetVgaVcf(folder.c_str());
    for (uint32_t h : {0u, 1u}) {
        SCOPED_TRACE(h);
        g_calls = Recorded{};
        VgaHeadContext head(0, kPvkG);
        head.Chip() = chip();
        // One 1024 by 768 picture at 32 bits takes 0x300000 bytes, so this size holds one buffer
        // but not two.
        head.Chip().MemorySize = 0x400000;
        head.Chip().Ops.CheckModeMemory = Pass;
        head.Chip().Ops.CheckModeClock = Pass;
        head.Chip().Ops.SetMode = RecordSet;
        ASSERT_EQ(0u, head.LoadVcfMode("XGA", h));
        uint32_t base = 0;
        ASSERT_EQ(0u, head.GetBufferAddress(&base));
        board().ClearLogs();
        const uint32_t routing = h == 0 ? 0x1200000u : 0x8480000u;
        EXPECT_EQ(0u, head.SelectBuffer(base, h));
        EXPECT_EQ(routing, g_calls.flags);
        EXPECT_EQ(0u, head.DeselectBuffer(h));
        EXPECT_EQ(h == 0 ? 0x100000u : 0x180000u, g_calls.flags);
        EXPECT_EQ(0u, head.SelectBuffer(base, h));
        EXPECT_EQ(routing, g_calls.flags) << "restored";
        // The count covers the load as well: select, deselect and select make three, so
        // LoadVcfMode must not have set a mode.
        EXPECT_EQ(3, g_calls.set);
        EXPECT_TRUE(board().RegisterWrites().empty()) << "the mode goes through the slot";
        EXPECT_TRUE(board().DacWrites().empty());
    }
    vcftest::SetVgaVcf(nullptr);
    vcftest::RemoveFile(file);
    vcftest::RemoveFolder(folder);
}

INSTANTIATE_TEST_SUITE_P(BothTiers, HeadsTiersTest,
                         ::testing::Values(Tier::kUnit, Tier::kHosted),
                         [](const ::testing::TestParamInfo<Tier>& info) {
                             // gtest appends this to the test's name, so it must differ between
                             // tiers and hold only letters, digits and underscores.
                             return std::string(TierName(info.param));
                         });

}  // namespace
}  // namespace chiptest
