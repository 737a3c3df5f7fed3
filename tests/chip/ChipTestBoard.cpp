/*
 * Builds and tears down a simulated board with its context, giving each test a fresh core. Bind
 * adds mappings, accessors and I2C lines to what InitOnly prepares, and both invalidate references
 * from earlier calls.
 */
#include "ChipTestBoard.h"

namespace chiptest {

void ChipBoardTest::SetUp() {
    qor::app::ResetCore();
    QorTestSetVirtualTime(1);
    tables_ = std::make_unique<ServiceTableGuard>();
}

void ChipBoardTest::TearDown() {
    tables_.reset();
    // The global link is cut before the board is destroyed, so it is not left pointing at freed
    // memory.
    SetCurrentBoard(nullptr);
    context_.reset();
    board_.reset();
    qor::app::ResetCore();
}

ChipContext& ChipBoardTest::InitOnly(const BoardIdentity& identity, ChipStatus* initStatus) {
    // Each board starts on a fresh core: its own bus, physical map and clock.
    SetCurrentBoard(nullptr);
    context_.reset();
    board_.reset();
    qor::app::ResetCore();
    QorTestSetVirtualTime(1);
    EXPECT_TRUE(AddToPciBus(identity));
    board_ = std::make_unique<SimBoard>(identity, VirtualNow);
    SetCurrentBoard(board_.get());
    context_ = std::make_unique<ChipContext>();
    context_->PciLocation = {identity.vendor, identity.device, 0};
    const ChipStatus status = ChipInitContext(context_.get());
    if (initStatus != nullptr) {
        *initStatus = status;
    }
    return *context_;
}

ChipContext& ChipBoardTest::Bind(const BoardIdentity& identity) {
    ChipContext& chip = InitOnly(identity);
    // Initialisation may leave an error, and operations refuse to run while one is held.
    chip.Status = kChipOk;
    EXPECT_TRUE(MapBoard(&chip, identity));
    InstallSimulatedAccessors(&chip);
    InstallDacLines(&chip);
    board_->ClearLogs();
    return chip;
}

}  // namespace chiptest
