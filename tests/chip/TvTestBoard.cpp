/*
 * Binds a simulated board for the TV tests and records what the service asks of the DAC and the
 * pixel clock. WithEncoder builds on WithoutEncoder, which binds the chip, puts the two recorders
 * in its slots and empties the log. The log is shared by the whole file because the recorders are
 * plain functions without access to the fixture; SetUp empties it for each test.
 */
#include "TvTestBoard.h"

namespace chiptest {
namespace {

std::vector<std::string> g_outputs;

ChipStatus RecordDacMode(ChipContext* context, uint32_t mode) {
    g_outputs.push_back("dac " + std::to_string(mode));
    return context->Status;
}

ChipStatus RecordClockSource(ChipContext* context, uint32_t source) {
    g_outputs.push_back("clock " + std::to_string(source));
    return context->Status;
}

}  // namespace

void TvBoardTest::SetUp() {
    ChipBoardTest::SetUp();
    g_outputs.clear();
}

std::vector<std::string>& TvBoardTest::outputs() { return g_outputs; }

ChipContext& TvBoardTest::WithoutEncoder(uint32_t device, uint8_t revision) {
    ChipContext& chip = Bind(Identity(device, revision));
    chip.Ops.SetDacOutputMode = RecordDacMode;
    chip.Ops.SetPixelClockSource = RecordClockSource;
    g_outputs.clear();
    // Until WithEncoder sets this pointer again, encoder() and Reg() must not be used.
    encoder_ = nullptr;
    return chip;
}

ChipContext& TvBoardTest::WithEncoder(uint32_t device, uint8_t version, uint8_t revision) {
    ChipContext& chip = WithoutEncoder(device, revision);
    chip.EncoderAddress = 0x36;
    chip.EncoderVersion = version;
    chip.FoundDevices = 0x80;
    encoder_ = &board().AddExternalTvEncoder(0x36, version);
    return chip;
}

ModeRecord TvMode(ChipContext& chip, uint32_t width, uint32_t height, uint8_t standard) {
    ModeRecord mode{};
    mode.Width = mode.VirtualWidth = width;
    mode.Height = mode.VirtualHeight = height;
    mode.BitsPerPixel = 16;
    mode.Flags = 0x3600000;
    mode.Zoom = 1;
    EXPECT_EQ(TvGetModeTiming(&chip, &mode, standard), kChipOk);
    return mode;
}

}  // namespace chiptest
