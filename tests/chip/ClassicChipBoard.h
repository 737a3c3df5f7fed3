// A classic chip's board, initialised as the layer's owner does it: the chip's configuration
// space on the stand-in core's bus, both apertures in its physical map, the simulated accessors
// in place before ChipInitContext runs the chip's own bind steps. The external RAMDAC, the
// memory installed and the BIOS block's bytes are the test's; the block reaches the layer
// through T0's block read. The mode steps table is restored with the service tables.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "ChipTestBoard.h"
#include "chip/modeset/ClassicMode.h"
#include "chip/platform/ApertureRegs.h"
#include "standins/boards/SimChipConfig.h"
#include "standins/boards/SimEngineStatus.h"
#include "standins/boards/SimMemory.h"
#include "standins/boards/SimRamdac.h"

namespace chiptest {

using standin::boards::ClassicChipKind;

constexpr uint32_t kMB = 1u << 20;

// A BIOS block whose clock limits are unset (the parser's defaults) with a boot clock byte.
std::array<uint8_t, 128> DefaultBios();

struct ClassicBoard {
    ClassicChipKind chip = ClassicChipKind::kPvkA;
    uint8_t ramdacId = 0x26;
    uint8_t ramdacRevision = 0x20;
    uint32_t installed = 2 * kMB;
    std::array<uint8_t, 128> bios = DefaultBios();
    uint32_t option = standin::boards::kOptionStarted;
    bool externalRamdac = true;  // else the board's own DAC answers its ports
};

class ClassicChipTest : public ChipBoardTest {
protected:
    void SetUp() override;
    void TearDown() override;

    ChipContext& Init(const ClassicBoard& board, ChipStatus* initStatus = nullptr);
    uint32_t Config(uint32_t offset) const;
    void SetConfig(uint32_t offset, uint32_t value) const;
    // The values written to one aperture register, in order.
    std::vector<uint32_t> WritesTo(uint32_t offset) const;

    standin::boards::SimRamdac& ramdac() { return *ramdac_; }
    standin::boards::SimEngineStatus& engine() { return *engine_; }

    std::unique_ptr<standin::boards::SimRamdac> ramdac_;
    std::unique_ptr<standin::boards::SimMemory> memory_;
    std::unique_ptr<standin::boards::SimEngineStatus> engine_;
    uint16_t device_ = 0;

private:
    ClassicModeSteps steps_[kClassicChips] = {};
};

// A 640 x 480 mode at 60 Hz with the flags of a programmed head.
ModeRecord Mode(uint32_t width, uint32_t height, uint32_t bits, uint32_t zoom = 1);

}  // namespace chiptest
