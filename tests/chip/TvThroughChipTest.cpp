// The TV service reached the way the dual-head side reaches it: a PvkD bound by its own steps,
// its encoder found by the board's peripheral detection, a TV mode through the chip's checks
// and SetMode, and an ordinary mode after it.
#include <array>
#include <cstring>
#include <vector>

#include "ClassicChipBoard.h"
#include "chip/core/ChipApi.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/tv/TvEncoderRegs.h"
#include "chip/tv/TvServices.h"
#include "chip/variants/pvkbdh/PvkBdhOps.h"
#include "standins/boards/I2cSlaves.h"

namespace chiptest {
namespace {

using standin::boards::ExternalTvEncoder;

class TvThroughChip : public ClassicChipTest {
protected:
    // PvkD with the encoder of that version on bus 1, as its peripheral step finds it.
    ChipContext& PvkDWithEncoder(uint8_t version) {
        // System clocks of 100 MHz: byte 44 doubled, the third record the boot one.
        std::array<uint8_t, 128> bios = DefaultBios();
        bios[44] = 50;
        bios[60] = 255;
        ChipStatus init = kChipOk;
        ChipContext& chip = Init({.chip = ClassicChipKind::kPvkD,
                                  .installed = 8 * kMB,
                                  .bios = bios,
                                  .externalRamdac = false},
                                 &init);
        EXPECT_EQ(init, kChipOk);
        encoder_ = &board().AddExternalTvEncoder(0x36, version);
        EXPECT_EQ(chip.Ops.InitBoardPeripherals(&chip), kChipOk);
        EXPECT_NE(chip.FoundDevices & 0x80, 0u);
        EXPECT_EQ(chip.EncoderVersion, version);
        encoder_->ClearWrites();
        board().ClearLogs();
        return chip;
    }
    ExternalTvEncoder& encoder() { return *encoder_; }
    uint8_t Reg(uint8_t reg) { return encoder_->Registers()[reg]; }

private:
    ExternalTvEncoder* encoder_ = nullptr;
};

TEST_F(TvThroughChip, PvkDSetsATvModeThenAnOrdinaryModeTurnsTheEncoderOff) {
    ChipContext& chip = PvkDWithEncoder(20);
    chip.TvStandard = 1;
    ModeRecord tv{};
    tv.Width = tv.VirtualWidth = 720;
    tv.Height = tv.VirtualHeight = 480;
    tv.BitsPerPixel = 16;
    tv.Flags = 0x3600000;
    tv.Zoom = 1;
    ASSERT_EQ(TvGetModeTiming(&chip, &tv, 1), kChipOk);
    ASSERT_EQ(tv.PixelClockKhz, 27385u);

    EXPECT_EQ(ChipCheckModeMemory(&chip, &tv), kChipOk);
    EXPECT_EQ(ChipCheckModeClock(&chip, &tv), kChipOk);
    const ModeRecord checked = tv;
    EXPECT_EQ(ChipSetMode(&chip, &tv), kChipOk);
    EXPECT_EQ(std::memcmp(&tv, &checked, sizeof tv), 0);  // PvkD gives the record back
    EXPECT_EQ((std::vector<uint8_t>{Reg(0x80), Reg(0x81), Reg(0x82)}),
              (std::vector<uint8_t>{0x0A, 0x2D, 0x8B}));
    EXPECT_EQ((std::vector<uint8_t>{Reg(0xA0), Reg(0xA1)}), (std::vector<uint8_t>{0x7F, 0x03}));
    EXPECT_EQ(Reg(0xBE), 112);
    EXPECT_EQ(Reg(0xC2), 33);
    EXPECT_EQ((std::vector<uint8_t>{Reg(0xAA), Reg(0xAB)}), (std::vector<uint8_t>{0xDA, 0x02}));
    EXPECT_EQ(Reg(kTvRegHold), 0);
    EXPECT_EQ(chip.TvState, kTvStateTableMode);
    EXPECT_EQ(chip.CurrentMode[0].Width, 720u);
    // The head runs the table's line: 720 + 24 + 64 + 80 pixels.
    EXPECT_EQ((board().Crtc(kCrtcHTotal) + 5u) * 8, 888u);
    EXPECT_EQ(chip.CurrentMode[0].Flags & 0x3600000, 0x3600000u);

    ModeRecord vga = Mode(640, 480, 16);
    EXPECT_EQ(ChipCheckModeMemory(&chip, &vga), kChipOk);
    EXPECT_EQ(ChipCheckModeClock(&chip, &vga), kChipOk);
    encoder().ClearWrites();
    EXPECT_EQ(ChipSetMode(&chip, &vga), kChipOk);
    EXPECT_EQ(chip.TvState, kTvStateOff);
    ASSERT_FALSE(encoder().Writes().empty());
    EXPECT_EQ(encoder().Writes().front().reg, kTvRegHold);
    EXPECT_EQ(encoder().Writes().front().value, 1);
    EXPECT_NE(Reg(0x82) & 0x80, 0);
    EXPECT_EQ(Reg(0x8C), 0);
    EXPECT_EQ(Reg(0x94) >> 4, 0xA);
    EXPECT_EQ(chip.CurrentMode[0].Width, 640u);
}

}  // namespace
}  // namespace chiptest
