// The TV output service on the simulated board: a context bound to a board of the chip, with
// the external encoder on bus 1 at 0x36 and found by detection, and the variant's DAC output
// mode and pixel clock source slots recorded.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "ChipTestBoard.h"
#include "chip/core/ModeRecord.h"
#include "chip/tv/TvEncoderRegs.h"
#include "chip/tv/TvRegisterSets.h"
#include "chip/tv/TvServices.h"
#include "standins/boards/I2cSlaves.h"

namespace chiptest {

using standin::boards::ExternalTvEncoder;
using standin::boards::RegisterWrite;

constexpr uint32_t kPvkD = 0x0530;
constexpr uint32_t kPvkH = 0x0550;
constexpr uint32_t kPvkFG = 0x0540;
constexpr uint32_t kPvkJ = 0x0560;

class TvBoardTest : public ChipBoardTest {
protected:
    void SetUp() override;

    // The board with the encoder of that version found at 0x36.
    ChipContext& WithEncoder(uint32_t device = kPvkD, uint8_t version = 20, uint8_t revision = 0);
    // The board without an external encoder.
    ChipContext& WithoutEncoder(uint32_t device = kPvkD, uint8_t revision = 0);

    ExternalTvEncoder& encoder() { return *encoder_; }
    uint8_t Reg(uint8_t reg) { return encoder_->Registers()[reg]; }
    uint32_t Reg16(uint8_t reg) { return Reg(reg) | uint32_t{Reg(static_cast<uint8_t>(reg + 1))} << 8; }
    // The DAC output mode and clock source codes the slots were given: "dac 2", "clock 2".
    std::vector<std::string>& outputs();

private:
    ExternalTvEncoder* encoder_ = nullptr;
};

// A TV mode of that size at 16 bits with the flags of a TV head, its timing from the tables.
ModeRecord TvMode(ChipContext& chip, uint32_t width, uint32_t height, uint8_t standard);

}  // namespace chiptest
