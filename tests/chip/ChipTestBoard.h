// The unit tier of the graphics-chip layer: a context bound to a simulated board. The board's
// device sits on the stand-in core's PCI bus, its apertures in the core's physical map; the
// layer maps them through its own functions and the core, and simulated accessors in platform
// slots 6-9 and 12-15 take every register and frame-buffer access to the board model. Time is
// the core's virtual time. The service tables are process-wide: the fixture restores them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "chip/core/ChipApi.h"
#include "chip/core/ChipContext.h"
#include "chip/dac/DacServices.h"
#include "chip/i2c/I2cEngine.h"
#include "chip/i2c/I2cLines.h"
#include "chip/i2c/I2cStep.h"
#include "chip/platform/PlatformAccess.h"
#include "SimulatedBoardLink.h"
#include "standins/boards/SimBoard.h"
#include "standins/core/app/QorApp.h"

namespace chiptest {

class ChipBoardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A board and a context initialised on it (the bind steps report the chip unsupported; the
    // status is then cleared), both apertures mapped, accessors simulated, the DAC's I2C lines
    // in the operation slots.
    ChipContext& Bind(const BoardIdentity& identity);
    // Only a context initialised on the board, nothing mapped or installed.
    ChipContext& InitOnly(const BoardIdentity& identity, ChipStatus* initStatus = nullptr);

    SimBoard& board() { return *board_; }
    ChipContext& context() { return *context_; }

    std::unique_ptr<SimBoard> board_;
    std::unique_ptr<ChipContext> context_;

private:
    std::unique_ptr<ServiceTableGuard> tables_;
};

// Records of every call through a slot that the tests fill.
struct SlotCalls {
    int count = 0;
    ModeRecord mode{};
};

}  // namespace chiptest
