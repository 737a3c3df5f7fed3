/*
 * Builds a simulated PvkF board for the tests and binds a chip context to it. Init fills
 * configuration space, maps the apertures, creates the board with its models and swaps in the two
 * configuration-write hooks before ChipInitContext runs. From then on a successful dword or byte
 * write goes to the configuration store first and then to the model. The hooks find the model
 * through one global pointer, cleared before the model is destroyed. Tests read the outcome back
 * through the logs of the board and the model.
 */
#include "PvkFChipBoard.h"

#include <algorithm>

#include "chip/core/ServiceTables.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/platform/PlatformAccess.h"
#include "standins/core/app/QorTestApi.h"

namespace chiptest {
namespace {

// Kept at file level because the write hooks receive no pointer to the fixture; null means that no
// model is listening.
standin::boards::SimPvkF* g_model = nullptr;

ChipStatus WriteDwordSeen(ChipContext* context, uint32_t offset, uint32_t value) {
    const ChipStatus status = PciConfigWriteDword(context, offset, value);
    // The store already holds the new value here, so a model that reads the register back sees it.
    // A failed write is not passed on.
    if (g_model != nullptr && !IsChipError(status)) {
        g_model->ConfigWritten(offset, value, 4);
    }
    return status;
}

ChipStatus WriteByteSeen(ChipContext* context, uint32_t offset, uint8_t value) {
    const ChipStatus status = PciConfigWriteByte(context, offset, value);
    if (g_model != nullptr && !IsChipError(status)) {
        g_model->ConfigWritten(offset, value, 1);
    }
    return status;
}

void PutDword(std::array<uint8_t, 128>* block, int at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        (*block)[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace

std::array<uint8_t, 128> PvkFBios() {
    std::array<uint8_t, 128> block{};
    // The limit bytes count in steps of 4000 kHz: 55 gives 220000 and 50 gives 200000.
    block[38] = 55;  // 220000 kHz
    block[39] = 55;
    block[40] = 50;
    block[41] = 45;
    block[42] = 40;
    block[43] = 35;
    block[92] = 0x05;  // 14318 kHz, 8 MB
    SetBiosClock(&block, 0, 80, 0x0E156AA9, 0x11111111);
    SetBiosClock(&block, 1, 90, 0x0E156AA9, 0x22222222);
    SetBiosClock(&block, 2, 100, 0x0E156AA9, 0x33333333);
    return block;
}

void SetBiosClock(std::array<uint8_t, 128>* block, int record, uint8_t mhz, uint32_t options,
                  uint32_t word2) {
    // Record 2 starts at 55 + 2 * 10 = 75 and ends at byte 84, clear of byte 92. The byte at + 1
    // is left as it was.
    const int at = 55 + record * 10;
    (*block)[at] = mhz;
    PutDword(block, at + 2, options);
    PutDword(block, at + 6, word2);
}

void PvkFTest::TearDown() {
    ChipBoardTest::TearDown();
    g_model = nullptr;
    crtc2_.reset();
    pvkF_.reset();
    engine_.reset();
}

ChipContext& PvkFTest::Init(const PvkFSpec& spec) {
    // A test may call Init several times, so the old state goes first: the hooks' pointer before
    // the model, and the models before the board they were built on. A context reference from an
    // earlier call is invalid afterwards.
    SetCurrentBoard(nullptr);
    g_model = nullptr;
    context_.reset();
    crtc2_.reset();
    pvkF_.reset();
    engine_.reset();
    board_.reset();
    qor::app::ResetCore();
    QorTestSetVirtualTime(1);

    BoardIdentity identity = Identity(kPvkFDevice, spec.revision);
    identity.registerBar = 1;
    identity.frameBufferSize = 32u << 20;
    EXPECT_TRUE(AddToPciBus(identity));
    SetConfig(0x0C, 0x20u << 8);  // the BIOS's latency
    SetConfig(kPciOption, spec.option);
    SetConfig(0xF4, spec.straps);
    EXPECT_TRUE(MapPhysicalRanges(identity));
    board_ = std::make_unique<SimBoard>(identity, VirtualNow);
    SetCurrentBoard(board_.get());
    engine_ = std::make_unique<standin::boards::SimEngineStatus>(*board_);
    board_->SetRetrace(4, 1);
    // Copied by value because the callbacks outlive identity, which is local to this function.
    const uint16_t device = identity.device;
    pvkF_ = std::make_unique<standin::boards::SimPvkF>(
        *board_,
        [device](uint32_t offset) { return PciConfigDword(device, offset); },
        [device](uint32_t offset, uint32_t value) { SetPciConfigDword(device, offset, value); });
    pvkF_->SetMemoryAnswer(spec.memoryAnswer, 1);
    crtc2_ = std::make_unique<standin::boards::SimCrtc2>(*board_);
    g_model = pvkF_.get();

    UseBiosBlock(spec.bios);
    ChipContext tables{};
    InstallSimulatedAccessors(&tables);
    // Set after InstallSimulatedAccessors so that it cannot overwrite them, and before
    // ChipInitContext so that the model sees the writes made while binding.
    g_platformServices.PciConfigWriteDword = WriteDwordSeen;
    g_platformServices.PciConfigWriteByte = WriteByteSeen;

    context_ = std::make_unique<ChipContext>();
    context_->PciLocation = {identity.vendor, identity.device, 0};
    EXPECT_EQ(ChipInitContext(context_.get()), kChipOk);
    // Drops the writes of the initialisation, so a test's logs start with its own.
    ClearLogs();
    return *context_;
}

uint32_t PvkFTest::Config(uint32_t offset) const { return PciConfigDword(kPvkFDevice, offset); }

void PvkFTest::SetConfig(uint32_t offset, uint32_t value) const {
    SetPciConfigDword(kPvkFDevice, offset, value);
}

std::vector<uint32_t> PvkFTest::WritesTo(uint32_t offset) const {
    return board_->ValuesWrittenTo(offset);
}

std::vector<uint32_t> PvkFTest::ConfigWritesTo(uint32_t offset) const {
    std::vector<uint32_t> values;
    for (const auto& write : pvkF_->ConfigWrites()) {
        // Matches the exact offset: a byte write at 0x41 is not listed under 0x40.
        if (write.offset == offset) {
            values.push_back(write.value);
        }
    }
    return values;
}

void PvkFTest::ClearLogs() {
    board_->ClearLogs();
    pvkF_->ClearLog();
}

ModeRecord Mode1024(uint32_t bits) {
    ModeRecord mode{};
    mode.Width = mode.VirtualWidth = 1024;
    mode.Height = mode.VirtualHeight = 768;
    mode.BitsPerPixel = bits;
    mode.Flags = 0x1200000;
    mode.Zoom = 1;
    // A line is 1344 clocks and a frame 806 lines: 65000 / 1344 is about 48 kHz, and 65000000 /
    // (1344 * 806) about 60 Hz.
    mode.RefreshHz = 60;
    mode.HorizontalRate = 48;
    mode.PixelClockKhz = 65000;
    mode.HFrontPorch = 24;
    mode.HSync = 136;
    mode.HBackPorch = 160;
    mode.VFrontPorch = 3;
    mode.VSync = 6;
    mode.VBackPorch = 29;
    return mode;
}

}  // namespace chiptest
