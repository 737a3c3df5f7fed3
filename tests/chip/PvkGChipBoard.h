// A PvkG or PvkJ board initialised as the layer's owner does it: its configuration space on the
// stand-in core's bus, both apertures in the core's physical map, the simulated accessors in
// place before ChipInitContext runs PvkG's own bind steps. The layout-4 BIOS block, the PLL
// lock rule, the comparators and the engine are the test's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ChipTestBoard.h"
#include "chip/variants/pvkg/PvkGOps.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"
#include "standins/boards/SimCrtc2.h"
#include "standins/boards/SimEngineStatus.h"
#include "standins/boards/SimPvkGDac.h"

namespace chiptest {

using standin::boards::PvkGPll;
using standin::boards::PvkGPllSetting;

// A layout-4 block: version 0x0501, VCO limits 150 x 8000 and minima 32 x 8000, 27 MHz
// reference, memory type 1 with 32 MB, set-ups at 135000 kHz with a selection value of 0.
std::array<uint8_t, 128> PvkGBios();
void PutDword(std::array<uint8_t, 128>& block, uint32_t at, uint32_t value);

struct PvkGBoardSpec {
    uint16_t device = 0x0540;
    uint8_t revision = 0x80;
    std::array<uint8_t, 128> bios = PvkGBios();
};

class PvkGChipTest : public ChipBoardTest {
protected:
    void TearDown() override;

    ChipContext& Init(const PvkGBoardSpec& spec = {}, ChipStatus* initStatus = nullptr);
    uint32_t Config(uint32_t offset) const;
    void SetConfig(uint32_t offset, uint32_t value) const;
    std::vector<uint32_t> WritesTo(uint32_t offset) const;
    // The values written to one DAC index, in order.
    std::vector<uint8_t> DacWritesTo(uint8_t index) const;

    standin::boards::SimPvkGDac& dac() { return *dac_; }
    standin::boards::SimEngineStatus& engine() { return *engine_; }
    standin::boards::SimCrtc2& crtc2() { return *crtc2_; }

    std::unique_ptr<standin::boards::SimPvkGDac> dac_;
    std::unique_ptr<standin::boards::SimEngineStatus> engine_;
    std::unique_ptr<standin::boards::SimCrtc2> crtc2_;
    uint16_t device_ = 0;
};

// A head's mode of the given size and depth at 25175 kHz with negative syncs.
ModeRecord PvkGMode(uint32_t width, uint32_t height, uint32_t bits, uint32_t flags);

}  // namespace chiptest
