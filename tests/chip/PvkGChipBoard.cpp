/*
 * Builds a fresh simulated PvkG or PvkJ for each call of Init and hands the test its initialised
 * context. The old context and device models go before the board they were built on, the core is
 * reset, and then the PCI identity, the board, its models, the BIOS block and the accessors are
 * set up before ChipInitContext runs. The returned reference therefore lasts only until the next
 * Init. The small accessors then work on that same device's configuration space and the board's
 * write logs.
 */
#include "PvkGChipBoard.h"

#include <cstring>

#include "chip/core/ServiceTables.h"
#include "standins/core/app/QorTestApi.h"

namespace chiptest {
namespace {

constexpr uint32_t kMB = 1u << 20;

}  // namespace

void PutDword(std::array<uint8_t, 128>& block, uint32_t at, uint32_t value) {
    for (uint32_t i = 0; i < 4; ++i) {
        block[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Each call returns its own copy, so a test may patch bytes before passing the block on; bytes not
// set here are 0.
std::array<uint8_t, 128> PvkGBios() {
    std::array<uint8_t, 128> block{};
    block[0] = 0x2E;
    block[1] = 0x41;
    block[2] = 128;
    block[4] = 0x01;
    block[5] = 0x05;
    block[36] = block[38] = 150;
    block[39] = 60;
    block[40] = 55;
    block[41] = 50;
    block[42] = 45;
    block[43] = 40;
    block[44] = 35;
    block[47] = 40;
    block[118] = 70;
    block[119] = 65;
    block[121] = block[122] = block[123] = 32;
    block[124] = block[125] = 7;
    block[114] = 0x20 | 3;  // memory type 1, 32 MB
    for (uint32_t at : {56u, 57u, 74u, 75u, 92u}) {
        // Integer division gives 33 here, as the byte counts whole steps of 4000.
        block[at] = 135000 / 4000;
    }
    return block;
}

void PvkGChipTest::TearDown() {
    ChipBoardTest::TearDown();
    crtc2_.reset();
    engine_.reset();
    dac_.reset();
}

ChipContext& PvkGChipTest::Init(const PvkGBoardSpec& spec, ChipStatus* initStatus) {
    SetCurrentBoard(nullptr);
    context_.reset();
    crtc2_.reset();
    engine_.reset();
    dac_.reset();
    board_.reset();
    qor::app::ResetCore();
    QorTestSetVirtualTime(1);

    BoardIdentity identity = Identity(spec.device, spec.revision);
    identity.frameBufferSize = 32 * kMB;
    device_ = identity.device;
    EXPECT_TRUE(AddToPciBus(identity));
    EXPECT_TRUE(MapPhysicalRanges(identity));
    board_ = std::make_unique<SimBoard>(identity, VirtualNow);
    SetCurrentBoard(board_.get());
    dac_ = std::make_unique<standin::boards::SimPvkGDac>(*board_);
    engine_ = std::make_unique<standin::boards::SimEngineStatus>(*board_);
    crtc2_ = std::make_unique<standin::boards::SimCrtc2>(*board_);
    board_->SetRetrace(4, 1);

    UseBiosBlock(spec.bios);
    // A throwaway context for the install call alone; the one under test is created after it.
    ChipContext tables{};
    InstallSimulatedAccessors(&tables);

    context_ = std::make_unique<ChipContext>();
    context_->PciLocation = {identity.vendor, identity.device, 0};
    const ChipStatus status = ChipInitContext(context_.get());
    if (initStatus != nullptr) {
        *initStatus = status;
    }
    return *context_;
}

uint32_t PvkGChipTest::Config(uint32_t offset) const { return PciConfigDword(device_, offset); }

void PvkGChipTest::SetConfig(uint32_t offset, uint32_t value) const {
    SetPciConfigDword(device_, offset, value);
}

std::vector<uint32_t> PvkGChipTest::WritesTo(uint32_t offset) const {
    return board_->ValuesWrittenTo(offset);
}

std::vector<uint8_t> PvkGChipTest::DacWritesTo(uint8_t index) const {
    return board_->DacValuesWrittenTo(index);
}

// Sync positions and clock stay those of the built-in mode whatever the size, so a test that needs
// another clock sets PixelClockKhz itself.
ModeRecord PvkGMode(uint32_t width, uint32_t height, uint32_t bits, uint32_t flags) {
    ModeRecord mode = BuiltInStartUpMode();
    mode.Width = mode.VirtualWidth = width;
    mode.Height = mode.VirtualHeight = height;
    mode.BitsPerPixel = bits;
    mode.Flags = flags;
    return mode;
}

}  // namespace chiptest
