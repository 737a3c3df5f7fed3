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
#include "standins/boards/SimBoard.h"
#include "standins/core/app/QorApp.h"

namespace chiptest {

using standin::boards::BoardIdentity;
using standin::boards::SimBoard;

constexpr uint32_t kMaker = 0x1E3D;

BoardIdentity Identity(uint32_t device, uint8_t revision = 0, uint32_t classCode = 0x030000);

// Puts the identity's device on the stand-in core's PCI bus; false when it would not go.
bool AddToPciBus(const BoardIdentity& identity);

// Every service table as it was.
class ServiceTableGuard {
public:
    ServiceTableGuard();
    ~ServiceTableGuard();
    ServiceTableGuard(const ServiceTableGuard&) = delete;
    ServiceTableGuard& operator=(const ServiceTableGuard&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// The board the simulated accessors reach.
void SetCurrentBoard(SimBoard* board);
// Slots 6-9 and 12-15 to the current board.
void InstallSimulatedAccessors(ChipContext* context);
// The DAC's line functions into the context's I2C operation slots, as a variant installs them.
void InstallDacLines(ChipContext* context);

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
