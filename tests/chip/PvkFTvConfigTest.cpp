// PvkF's output configurations that drive the external encoder or the second output device,
// with the TV output service and the second device's synthesizer search as they are: a TV mode
// on either head, the native picture of the second CRTC with the pulse at its first line, and
// the digital outputs.
#include <cstring>
#include <string>
#include <vector>

#include "PvkFChipBoard.h"
#include "chip/core/ServiceTables.h"
#include "chip/dac/DacRegs.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/tv/TvEncoderRegs.h"
#include "chip/tv/TvServices.h"
#include "standins/boards/I2cSlaves.h"
#include "standins/boards/Peripherals.h"

namespace chiptest {
namespace {

using standin::boards::ExternalTvEncoder;
using standin::boards::PortDevice;
using standin::boards::SerialSynthesizer;
using U = std::vector<uint32_t>;

constexpr uint8_t kEncoderVersion = 20;

class PvkFTv : public PvkFTest {
protected:
    // The board with the encoder at 0x36 as detection leaves it.
    ChipContext& WithEncoder(uint8_t revision, uint8_t standard) {
        PvkFSpec spec;
        spec.revision = revision;
        ChipContext& chip = Init(spec);
        encoder_ = &board().AddExternalTvEncoder(0x36, kEncoderVersion);
        chip.EncoderAddress = 0x36;
        chip.EncoderVersion = kEncoderVersion;
        chip.FoundDevices = 0x80;
        chip.TvStandard = standard;
        return chip;
    }
    ExternalTvEncoder& encoder() { return *encoder_; }
    uint8_t Reg(uint8_t reg) { return encoder_->Registers()[reg]; }

private:
    ExternalTvEncoder* encoder_ = nullptr;
};

ModeRecord TvModeOf(ChipContext& chip, uint32_t width, uint32_t height, uint32_t flags) {
    ModeRecord mode{};
    mode.Width = mode.VirtualWidth = width;
    mode.Height = mode.VirtualHeight = height;
    mode.BitsPerPixel = 16;
    mode.Flags = flags;
    mode.Zoom = 1;
    EXPECT_EQ(TvGetModeTiming(&chip, &mode, chip.TvStandard), kChipOk);
    return mode;
}

TEST_F(PvkFTv, ATvModeOnHead1ProgramsTheEncoderAndAnAnalogModeTurnsItOff) {
    ChipContext& chip = WithEncoder(1, 1);
    ModeRecord tv = TvModeOf(chip, 720, 480, 0x3600000);
    EXPECT_EQ(chip.Ops.CheckModeMemory(&chip, &tv), kChipOk);
    EXPECT_EQ(chip.Ops.CheckModeClock(&chip, &tv), kChipOk);
    EXPECT_EQ(chip.Ops.SetMode(&chip, &tv), kChipOk);
    EXPECT_EQ((std::vector<uint8_t>{Reg(0x80), Reg(0x81), Reg(0x82)}),
              (std::vector<uint8_t>{0x0A, 0x2D, 0x8B}));
    EXPECT_EQ(Reg(0xBE), 112);
    EXPECT_EQ(Reg(kTvRegHold), 0);
    EXPECT_EQ(chip.TvState, kTvStateTableMode);
    EXPECT_EQ(chip.CurrentMode[0].Flags & 0x3600000, 0x3600000u);

    encoder().ClearWrites();
    ModeRecord analog = Mode1024(16);
    EXPECT_EQ(chip.Ops.SetMode(&chip, &analog), kChipOk);
    EXPECT_EQ(chip.TvState, kTvStateOff);
    EXPECT_NE(Reg(0x82) & 0x80, 0) << "the encoder's outputs off";
    EXPECT_FALSE(encoder().WritesTo(kTvRegHold).empty());
}

TEST_F(PvkFTv, ATvModeOnHead2TakesTheAlternativeOutputs) {
    ChipContext& chip = WithEncoder(1, 1);
    ModeRecord tv = TvModeOf(chip, 720, 480, 0x2480000);
    EXPECT_EQ(chip.Ops.CheckModeMemory(&chip, &tv), kChipOk);
    EXPECT_EQ(chip.Ops.SetMode(&chip, &tv), kChipOk);
    EXPECT_EQ((std::vector<uint8_t>{Reg(0x80), Reg(0x81), Reg(0x82)}),
              (std::vector<uint8_t>{0x0A, 0x2D, 0x8B}));
    EXPECT_EQ(Reg(kTvRegHold), 0);
    EXPECT_EQ(chip.TvState, kTvStateTableMode);
    EXPECT_EQ(chip.CurrentMode[1].Flags & 0x2480000, 0x2480000u);
}

// The configuration as it is, then a counter that stops where the routine left it.
standin::boards::SimCrtc2* g_stopAfter = nullptr;
ChipStatus NativeThenCounterStops(ChipContext* context, ModeRecord* mode) {
    PvkFConfigHead2NativeTv(context, mode);
    g_stopAfter->Freeze(7, 0);
    return context->Status;
}

TEST_F(PvkFTv, TheNativePictureIsPulsedOnAtTheSecondCrtcsFirstLine) {
    ChipContext& chip = WithEncoder(2, 0);
    ModeRecord native = TvModeOf(chip, 720, 576, 0x4C80000);
    encoder().ClearWrites();
    EXPECT_EQ(chip.Ops.SetMode(&chip, &native), kChipOk);
    EXPECT_EQ(chip.TvState, kTvStateNative);
    EXPECT_EQ(board().Dword(0x3C14), 712u << 16 | 856);
    EXPECT_EQ(Reg(kTvRegHold), 0);
    EXPECT_EQ(encoder().WritesTo(0xD4), (std::vector<uint8_t>{1, 0}));
}

TEST_F(PvkFTv, ALineCounterThatNeverGetsThereEndsTheModeWithACode) {
    // Stopped once the picture is programmed: the pulse's own wait gives up.
    ChipContext& chip = WithEncoder(2, 0);
    ModeRecord native = TvModeOf(chip, 720, 576, 0x4C80000);
    g_stopAfter = &crtc2();
    g_pvkFServices.PvkFConfigRoutines[kPvkFSlotHead2NativeTv] = NativeThenCounterStops;
    encoder().ClearWrites();
    EXPECT_EQ(chip.Ops.SetMode(&chip, &native), kPvkFModeLineCounterStuck);
    EXPECT_EQ(chip.TvState, kTvStateNative);
    EXPECT_TRUE(encoder().WritesTo(0xD4).empty());

    // Stopped from the start: the clock source's wait reports first, the pulse's wait still
    // runs and ends.
    ChipContext& stuck = WithEncoder(2, 0);
    native = TvModeOf(stuck, 720, 576, 0x4C80000);
    crtc2().Freeze(7, 0);
    encoder().ClearWrites();
    EXPECT_EQ(stuck.Ops.SetMode(&stuck, &native), kPvkFLineCounterStuck);
    EXPECT_EQ(crtc2().CounterReads(), 2 * kRegisterPollReads);
    EXPECT_EQ(stuck.TvState, kTvStateOff);
    EXPECT_TRUE(encoder().WritesTo(0xD4).empty());
}

TEST_F(PvkFTv, TheNativePictureOnRevision0ProgramsTheStandardAlone) {
    ChipContext& chip = WithEncoder(0, 0);
    ModeRecord native{};
    native.Width = native.VirtualWidth = 720;
    native.Height = native.VirtualHeight = 576;
    native.BitsPerPixel = 16;
    native.Flags = 0x4C80000;
    native.Zoom = 1;
    native.PixelClockKhz = 27000;
    EXPECT_EQ(chip.Ops.SetMode(&chip, &native), kChipOk);
    EXPECT_EQ(chip.TvState, kTvStateNative);
    EXPECT_EQ(Reg(kTvRegHold), 0);
    EXPECT_EQ(chip.CurrentMode[1].Width, 720u);
}

TEST_F(PvkFTv, DigitalOutputsTakeTheirClockFromTheEncoderOrTheSynthesizer) {
    // With the encoder: its pixel-clock programming from the mode.
    ChipContext& chip = WithEncoder(1, 1);
    ModeRecord digital = Mode1024(16);
    digital.Flags = 0x10400000;
    board().SetDac(0x1E, 0xFF);
    EXPECT_EQ(chip.Ops.SetMode(&chip, &digital), kChipOk);
    EXPECT_EQ(chip.TvState, kTvStateFromModeB);
    EXPECT_EQ(board().Dac(0x1F), 0xC1) << "negative syncs";
    // Head 1's outputs off cleared the DAC's output bit before the mode's bits went in.
    EXPECT_EQ(board().Dac(0x1E), (0xFE & 0x19) | 4);

    // Without it: the second device's synthesizer behind the port at 0x74.
    PvkFSpec spec;
    ChipContext& plain = Init(spec);
    PortDevice& port = board().AddPortDevice(0x74, 0, 1);
    plain.SecondDeviceAddress = 0x74;
    plain.FoundDevices = 0x2000;
    SerialSynthesizer synthesizer(port);
    digital.PixelClockKhz = 25175;
    EXPECT_EQ(plain.Ops.SetMode(&plain, &digital), kChipOk);
    EXPECT_EQ(synthesizer.Loaded(), std::vector<uint32_t>{0xBED0BA});
    EXPECT_EQ(board().Dac(0x1F), 0xC1);
}

}  // namespace
}  // namespace chiptest
