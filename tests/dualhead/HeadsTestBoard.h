// The unit tier of the TV output's hardware objects: a PvkG board with its second CRTC and
// video PLL models, a context bound to it, and readers of what reached the board.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "BoardTiers.h"
#include "chip/ChipTestBoard.h"
#include "standins/boards/SimCrtc2.h"
#include "standins/boards/SimVideoPll.h"

namespace chiptest {

class HeadsBoardTest : public ChipBoardTest {
protected:
    void SetUp() override;
    void TearDown() override;

    ChipContext& chip() { return *chip_; }
    standin::boards::SimCrtc2& crtc2() { return *crtc2_; }
    standin::boards::SimVideoPll& videoPll() { return *videoPll_; }

    // The values written to an aperture offset since the logs were last cleared.
    std::vector<uint32_t> WritesTo(uint32_t offset) const;
    uint32_t LastWrite(uint32_t offset) const;
    std::vector<uint8_t> DacWritesTo(uint8_t index) const;
    // Values written to an integrated-encoder register (DAC 0x88 after 0x87).
    std::vector<uint8_t> EncoderWritesTo(uint8_t reg) const;
    uint32_t PciConfig(uint32_t offset) const;
    void SetPciConfig(uint32_t offset, uint32_t value);

private:
    ChipContext* chip_ = nullptr;
    std::unique_ptr<standin::boards::SimCrtc2> crtc2_;
    std::unique_ptr<standin::boards::SimVideoPll> videoPll_;
};

}  // namespace chiptest
