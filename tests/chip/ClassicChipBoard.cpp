/*
 * Builds a simulated classic board to a test's specification and runs ChipInitContext on it. SetUp
 * copies the shared g_classicModeSteps into steps_ and TearDown writes the copy back, so a test
 * may change the table. Init first drops the previous context and board, which lets one test call
 * it for row after row of a table. Config, SetConfig and WritesTo then look at the board that the
 * latest Init made.
 */
#include "ClassicChipBoard.h"

#include <algorithm>
#include <cstring>

#include "chip/core/ServiceTables.h"
#include "chip/platform/ApertureRegs.h"
#include "standins/core/app/QorTestApi.h"

namespace chiptest {
namespace {

}  // namespace

void ClassicChipTest::SetUp() {
    ChipBoardTest::SetUp();
    std::copy(std::begin(g_classicModeSteps), std::end(g_classicModeSteps), steps_);
}

void ClassicChipTest::TearDown() {
    std::copy(std::begin(steps_), std::end(steps_), g_classicModeSteps);
    ChipBoardTest::TearDown();
    engine_.reset();
    memory_.reset();
    ramdac_.reset();
}

ChipContext& ClassicChipTest::Init(const ClassicBoard& spec, ChipStatus* initStatus) {
    // Unhook the current-board pointer before the board it names is destroyed.
    SetCurrentBoard(nullptr);
    context_.reset();
    board_.reset();
    qor::app::ResetCore();
    QorTestSetVirtualTime(1);

    standin::boards::ClassicChipConfig config = standin::boards::ClassicChipBoard(spec.chip);
    const BoardIdentity& identity = config.identity;
    // SetConfig addresses the bus by device_, so this must come before the configuration writes.
    device_ = identity.device;
    EXPECT_TRUE(AddToPciBus(identity));
    for (const standin::boards::ConfigDword& dword : config.dwords) {
        SetConfig(dword.offset, dword.value);
    }
    // Written after the chip's own dwords, so the test's value is the one that stays.
    SetConfig(kPciOption, spec.option);
    EXPECT_TRUE(MapPhysicalRanges(identity));

    board_ = std::make_unique<SimBoard>(identity, VirtualNow);
    SetCurrentBoard(board_.get());
    ramdac_ = std::make_unique<standin::boards::SimRamdac>(spec.ramdacId, spec.ramdacRevision,
                                                           VirtualNow);
    // ramdac_ exists either way, so ramdac() can be called even when the board's own DAC answers.
    if (spec.externalRamdac) {
        board_->AttachRegisterModel(ramdac_.get());
    }
    SimBoard* board = board_.get();
    // The callback reads the option register on demand; its raw pointer is good only while board_
    // lives.
    memory_ = std::make_unique<standin::boards::SimMemory>(
        spec.installed, standin::boards::SimMemory::Above::kAbsent,
        [board] { return board->Dword(kRegMemoryOption); });
    board_->AttachFrameBufferModel(memory_.get());
    engine_ = std::make_unique<standin::boards::SimEngineStatus>(*board_);
    board_->SetRetrace(4, 1);

    UseBiosBlock(spec.bios);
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

uint32_t ClassicChipTest::Config(uint32_t offset) const { return PciConfigDword(device_, offset); }

void ClassicChipTest::SetConfig(uint32_t offset, uint32_t value) const {
    SetPciConfigDword(device_, offset, value);
}

std::vector<uint32_t> ClassicChipTest::WritesTo(uint32_t offset) const {
    return board_->ValuesWrittenTo(offset);
}

std::array<uint8_t, 128> DefaultBios() {
    std::array<uint8_t, 128> block{};
    block[41] = block[42] = 255;
    block[43] = 20;
    block[45] = block[46] = 255;
    return block;
}

// The blanking is fixed: 640 x 480 gives 800 x 525 in total, and 25175 kHz over that is 59.9 Hz.
// Other sizes keep the same porches and clock, so their RefreshHz is nominal.
ModeRecord Mode(uint32_t width, uint32_t height, uint32_t bits, uint32_t zoom) {
    ModeRecord mode{};
    mode.Width = mode.VirtualWidth = width;
    mode.Height = mode.VirtualHeight = height;
    mode.BitsPerPixel = bits;
    mode.Flags = 0x1200000;
    mode.Zoom = zoom;
    mode.RefreshHz = 60;
    mode.PixelClockKhz = 25175;
    mode.HFrontPorch = 16;
    mode.HSync = 96;
    mode.HBackPorch = 48;
    mode.VFrontPorch = 10;
    mode.VSync = 2;
    mode.VBackPorch = 33;
    return mode;
}

}  // namespace chiptest
