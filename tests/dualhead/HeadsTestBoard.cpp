#include "HeadsTestBoard.h"

#include "command/CoreApi.h"

namespace chiptest {

void HeadsBoardTest::SetUp() {
    ChipBoardTest::SetUp();
    chip_ = &Bind(Identity(kPvkG, kPvkGRevision));
    // PvkG's own map step ran before the fixture made the board's physical ranges known to the
    // core, and left the core's refusal pending; the heads' tests start from a clean slate.
    CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
    crtc2_ = std::make_unique<standin::boards::SimCrtc2>(board());
    videoPll_ = std::make_unique<standin::boards::SimVideoPll>(board());
}

void HeadsBoardTest::TearDown() {
    ChipBoardTest::TearDown();
}

std::vector<uint32_t> HeadsBoardTest::WritesTo(uint32_t offset) const {
    return board_->ValuesWrittenTo(offset);
}

uint32_t HeadsBoardTest::LastWrite(uint32_t offset) const {
    const auto values = WritesTo(offset);
    return values.empty() ? 0xBAD0BAD0u : values.back();
}

std::vector<uint8_t> HeadsBoardTest::DacWritesTo(uint8_t index) const {
    return board_->DacValuesWrittenTo(index);
}

std::vector<uint8_t> HeadsBoardTest::EncoderWritesTo(uint8_t reg) const {
    std::vector<uint8_t> values;
    uint8_t selected = 0;
    for (const auto& write : board_->DacWrites()) {
        if (write.index == 0x87) {
            selected = write.value;
        } else if (write.index == 0x88 && selected == reg) {
            values.push_back(write.value);
        }
    }
    return values;
}

uint32_t HeadsBoardTest::PciConfig(uint32_t offset) const { return PciConfigDword(kPvkG, offset); }

void HeadsBoardTest::SetPciConfig(uint32_t offset, uint32_t value) {
    SetPciConfigDword(kPvkG, offset, value);
}

}  // namespace chiptest
