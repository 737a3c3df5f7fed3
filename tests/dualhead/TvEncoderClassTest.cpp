// The integrated TV encoder's class on the simulated board's encoder registers: its start,
// the NTSC and PAL families, the output formats and the filter, the picture adjustments and
// the DAC routing of enabling and disabling.

#include "HeadsTestBoard.h"
#include "dualhead/tv/TvEncoder.h"

namespace chiptest {
namespace {

// The helpers read the simulated registers directly, past the encoder object, so a value counts
// only once it has reached the board.
class TvEncoderClassTest : public HeadsBoardTest {
protected:
    uint8_t Reg(uint8_t reg) { return board().TvEncoder(reg); }
    // A level has ten bits: the upper eight in register high, the lowest two in bits 0 and 1 of
    // the next, whose other bits are masked off. 70 and 2 give 70 * 4 + 2 = 282; the largest is
    // 1023.
    uint32_t Level(uint8_t high) { return Reg(high) * 4u + (Reg(high + 1) & 3u); }
    void ExpectRegs(std::initializer_list<std::pair<uint8_t, uint8_t>> regs) {
        for (const auto& r : regs) {
            EXPECT_EQ(r.second, Reg(r.first)) << "register " << int{r.first};
        }
    }
};

TEST_F(TvEncoderClassTest, AfterConstructionTheEncoderShowsNtscWithItsLevels) {
    TvEncoder encoder(&chip(), 2);
    ExpectRegs({{8, 120}, {10, 126}, {49, 161}, {51, 20}, {0, 36}, {1, 196}, {2, 134},
                {3, 116}, {52, 4}, {53, 16}, {62, 0}, {14, 70}, {15, 2}, {30, 200}, {31, 0},
                {130, 20}, {132, 1}, {18, 23}, {59, 21}, {36, 2}});
    EXPECT_EQ(282u, Level(14));
    EXPECT_EQ(800u, Level(30));
    EXPECT_EQ(240u, Level(16));
    EXPECT_EQ(178, encoder.GetContrast());
    EXPECT_EQ(40, encoder.GetBrightness());
    EXPECT_EQ(1u, encoder.OutputFormat());
    EXPECT_EQ(0x40000000u, encoder.GetFilterMode());
}

TEST_F(TvEncoderClassTest, NarrowFieldsKeepTheEncodersOtherBits) {
    // These bits are set before the encoder exists, so a constructor that wrote whole bytes would
    // leave 23 and 1 instead of 0xD7 and 0xF1.
    board().TvEncoderRegisters()[18] = 0xC0;
    board().TvEncoderRegisters()[35] = 0xF0;
    TvEncoder encoder(&chip(), 2);
    EXPECT_EQ(0xC0 | 23, Reg(18));
    EXPECT_EQ(0xF1, Reg(35));
}

TEST_F(TvEncoderClassTest, ContrastAndBrightness) {
    {
        // The inner scope ends the first encoder; the one built after it starts again from levels
        // 282 and 800, on which the later numbers rest.
        TvEncoder encoder(&chip(), 2);
        EXPECT_EQ(0u, encoder.SetContrast(128));
        EXPECT_EQ(652u, Level(30));
        EXPECT_EQ(163, Reg(30));
        EXPECT_EQ(127, encoder.GetContrast());
        EXPECT_EQ(282u, Level(14)) << "black kept";
    }
    TvEncoder encoder(&chip(), 2);
    EXPECT_EQ(0u, encoder.SetBrightness(128));
    // Brightness shifts both levels by 90: 282 to 372 and 800 to 890, which is stored as 222 * 4 +
    // 2.
    EXPECT_EQ(372u, Level(14));
    EXPECT_EQ(890u, Level(30));
    ExpectRegs({{14, 93}, {30, 222}});
    EXPECT_EQ(2, Reg(31) & 3);
    EXPECT_EQ(127, encoder.GetBrightness());
    EXPECT_EQ(518u, Level(30) - Level(14)) << "the span is kept";

    board().ClearLogs();
    // 256 is the first value past a byte, and each setter must refuse it without a write. The log
    // was cleared just before, so earlier writes do not count.
    for (auto set : {&TvEncoder::SetContrast, &TvEncoder::SetBrightness,
                     &TvEncoder::SetSaturation, &TvEncoder::SetHue}) {
        EXPECT_EQ(294u, (encoder.*set)(256));
    }
    EXPECT_TRUE(board().DacWrites().empty()) << "nothing changed";

    EXPECT_EQ(0u, encoder.SetSaturation(77));
    ExpectRegs({{32, 77}, {34, 77}});
    EXPECT_EQ(77, encoder.GetSaturation());
    EXPECT_EQ(0u, encoder.SetHue(9));
    EXPECT_EQ(9, Reg(37));
    EXPECT_EQ(9, encoder.GetHue());
}

TEST_F(TvEncoderClassTest, ExtremeLevelsNeitherDivideByZeroNorSpill) {
    TvEncoder encoder(&chip(), 2);
    // Brightness goes first, so the contrast is then applied above a raised black level, where a
    // sum can pass ten bits.
    EXPECT_EQ(0u, encoder.SetBrightness(255));
    EXPECT_EQ(0u, encoder.SetContrast(255));
    EXPECT_LE(Level(14), 1023u);
    EXPECT_LE(Level(30), 1023u);
    encoder.GetContrast();
    encoder.GetBrightness();
    EXPECT_EQ(0u, encoder.SetContrast(0));
    EXPECT_EQ(0, encoder.GetContrast());
}

TEST_F(TvEncoderClassTest, PalStandardAndTheUpdateHold) {
    TvEncoder encoder(&chip(), 2);
    board().ClearLogs();
    EXPECT_EQ(0u, encoder.SetStandard(4));
    ExpectRegs({{8, 138}, {10, 168}, {49, 192}, {51, 22}, {0, 38}, {1, 121}, {2, 140},
                {3, 12}, {23, 156}, {12, 31}, {11, 44}, {52, 73}, {62, 0}});
    EXPECT_EQ(251u, Level(14));
    EXPECT_EQ(251u, Level(16));
    // Register 62 is 1 while an update runs and 0 after it. Only the first and last writes are
    // fixed, so repeated holds in between are allowed.
    const auto holds = EncoderWritesTo(62);
    ASSERT_GE(holds.size(), 2u);
    EXPECT_EQ(1, holds.front());
    EXPECT_EQ(0, holds.back());

    EXPECT_EQ(0u, encoder.SetStandard(0x10000000));
    EXPECT_EQ(2u, encoder.Standard());
    EXPECT_EQ(120, Reg(8));
    // Bit 31 asks for the variant: this is 0x10000000 with that bit added. Both report standard 2,
    // and only register 8 tells them apart, 114 against 120.
    EXPECT_EQ(0u, encoder.SetStandard(0x90000000));
    EXPECT_EQ(2u, encoder.Standard());
    EXPECT_EQ(114, Reg(8)) << "the NTSC variant of the default";
    board().ClearLogs();
    // The refusal comes after the hold is set, so this path must release it too.
    EXPECT_EQ(294u, encoder.SetStandard(7));
    EXPECT_EQ((std::vector<uint8_t>{1, 0}), EncoderWritesTo(62));
    EXPECT_EQ(2u, encoder.Standard());
}

TEST_F(TvEncoderClassTest, TheNtscVariantKeepsItsSubcarrierOnlyWhileTheStandardStands) {
    TvEncoder encoder(&chip(), 2);
    EXPECT_EQ(0u, encoder.SetStandard(0x80000002));
    ExpectRegs({{8, 114}, {10, 122}, {49, 160}, {51, 19}, {0, 37}, {1, 85}, {2, 85}, {3, 85}});
    EXPECT_EQ(0u, encoder.SetStandard(4));
    EXPECT_EQ(0u, encoder.SetStandard(0x80000002));
    // The format reset applied the plain NTSC registers again.
    ExpectRegs({{8, 120}, {0, 36}, {1, 196}});
}

TEST_F(TvEncoderClassTest, OutputFormatsAndTheFilter) {
    TvEncoder encoder(&chip(), 2);
    EXPECT_EQ(0u, encoder.SetStandard(5));
    EXPECT_EQ(8u, encoder.OutputFormat());
    EXPECT_NE(0, Reg(52) & 0x20);
    EXPECT_NE(0, Reg(7) & 0x08);
    EXPECT_EQ(0x40000000u, encoder.GetFilterMode());
    EXPECT_EQ(Reg(14), Reg(16)) << "blank at the black level";

    EXPECT_EQ(0u, encoder.SetFilterMode(32768));
    EXPECT_EQ(32768u, encoder.GetFilterMode());
    ExpectRegs({{53, 255}});
    EXPECT_NE(0, Reg(128) & 64);
    board().ClearLogs();
    // A refused filter still has an effect: register 53 falls from 255 back to its starting 16.
    EXPECT_EQ(294u, encoder.SetFilterMode(1234));
    EXPECT_FALSE(EncoderWritesTo(8).empty()) << "the standard was applied again";
    EXPECT_EQ(16, Reg(53));

    EXPECT_EQ(0u, encoder.SetStandard(3));
    // Format 9 depends on the standard in force: under 3 it clears bit 5 of register 52 and sets
    // bit 3 of register 7, under 1 the reverse.
    EXPECT_EQ(0u, encoder.SetOutputFormat(9));
    EXPECT_EQ(0, Reg(52) & 0x20) << "PAL family";
    EXPECT_EQ(8, Reg(7) & 0x0C);
    EXPECT_EQ(0u, encoder.SetStandard(1));
    ExpectRegs({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {11, 0}, {12, 0}});  // no subcarrier
    EXPECT_EQ(0u, encoder.SetOutputFormat(9));
    EXPECT_NE(0, Reg(52) & 0x20) << "NTSC family";
    EXPECT_EQ(0, Reg(7) & 0x0C);
    EXPECT_EQ(294u, encoder.SetOutputFormat(2));
    EXPECT_EQ(0, Reg(62));
}

TEST_F(TvEncoderClassTest, EnablingRoutesTheDacAndDisablingPutsItBack) {
    for (uint8_t kind : {uint8_t{2}, uint8_t{3}}) {
        SCOPED_TRACE(int{kind});
        board().SetDac(0x2A, 0x11);
        // Bit 6 starts as the opposite of what enabling must leave: kind 2 goes from set to clear,
        // kind 3 from clear to set. An Enable that ignored the bit would fail for both.
        board().SetDac(0x2B, kind == 2 ? 0x40 | 0x05 : 0x05);
        board().SetDac(0xA0, 0x80);
        board().SetDac(0x8A, 0x01);
        TvEncoder encoder(&chip(), kind);
        board().TvEncoderRegisters()[128] = 0;
        EXPECT_EQ(0u, encoder.Enable());
        EXPECT_EQ(0x51, board().Dac(0x2A));
        // DAC 0x2B carries pins: only its bit 6 is the routing's.
        EXPECT_EQ(kind == 3 ? 0x40 : 0x00, board().Dac(0x2B) & 0x40);
        EXPECT_EQ(0x81, board().Dac(0xA0));
        EXPECT_EQ(0x0D, board().Dac(0x8A));
        EXPECT_EQ(5, Reg(128) & 5);
        board().ClearLogs();
        // A repeated Enable answers 1 and writes nothing, while a repeated Disable below answers
        // 0.
        EXPECT_EQ(1u, encoder.Enable());
        EXPECT_TRUE(board().DacWrites().empty());

        // Read before Disable because the expected value is built from it: bit 0 cleared, bit 2
        // set, the rest unchanged.
        const uint8_t power = encoder.Image(128);
        EXPECT_EQ(0u, encoder.Disable());
        EXPECT_EQ(0x11, board().Dac(0x2A));
        EXPECT_EQ(kind == 2 ? 0x40 : 0x00, board().Dac(0x2B) & 0x40);
        EXPECT_EQ(0x80, board().Dac(0xA0));
        EXPECT_EQ(0x01, board().Dac(0x8A));
        EXPECT_EQ((power & 254) | 4, Reg(128));
        EXPECT_EQ(0u, encoder.Disable());
    }
}

}  // namespace
}  // namespace chiptest
