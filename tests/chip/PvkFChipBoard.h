// A PvkF board, initialised as the layer's owner does it: configuration space on the stand-in
// core's bus with the board's side effects (SimPvkF) behind the layer's configuration writes,
// both apertures in the core's physical map, the simulated accessors in place before
// ChipInitContext runs PvkF's own bind steps with a layout-3 BIOS block of the test's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ChipTestBoard.h"
#include "chip/variants/pvkf/PvkFOps.h"
#include "standins/boards/SimCrtc2.h"
#include "standins/boards/SimEngineStatus.h"
#include "standins/boards/SimPvkF.h"

namespace chiptest {

constexpr uint32_t kPvkFDevice = 0x0540;

// A layout-3 block: 14318 kHz reference, 8 MB of memory type 2, PLL limits 220000 kHz, the
// depth limits 200000, 180000, 160000, 140000 kHz and three clock records.
std::array<uint8_t, 128> PvkFBios();
// A clock record's option dword in a layout-3 block: the clock-selection value itself.
void SetBiosClock(std::array<uint8_t, 128>* block, int record, uint8_t mhz, uint32_t options,
                  uint32_t word2);

struct PvkFSpec {
    uint8_t revision = 1;
    std::array<uint8_t, 128> bios = PvkFBios();
    uint32_t straps = 0x1B000006;  // dword 0xF4
    uint32_t option = 0x20;
    uint8_t memoryAnswer = 0x5A;   // the memory reset's answer at the first pulse
};

class PvkFTest : public ChipBoardTest {
protected:
    void TearDown() override;

    // The board, the context bound on it; the status is expected clean.
    ChipContext& Init(const PvkFSpec& spec = PvkFSpec{});
    uint32_t Config(uint32_t offset) const;
    void SetConfig(uint32_t offset, uint32_t value) const;
    std::vector<uint32_t> WritesTo(uint32_t offset) const;
    std::vector<uint32_t> ConfigWritesTo(uint32_t offset) const;
    void ClearLogs();

    standin::boards::SimPvkF& pvkF() { return *pvkF_; }
    standin::boards::SimEngineStatus& engine() { return *engine_; }
    standin::boards::SimCrtc2& crtc2() { return *crtc2_; }

    std::unique_ptr<standin::boards::SimEngineStatus> engine_;
    std::unique_ptr<standin::boards::SimPvkF> pvkF_;
    std::unique_ptr<standin::boards::SimCrtc2> crtc2_;
};

// A head-1 mode on the chip's DAC: 1024 x 768 at 65000 kHz (24/136/160, 3/6/29, negative
// syncs).
ModeRecord Mode1024(uint32_t bits);

}  // namespace chiptest
