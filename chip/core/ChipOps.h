// The operation table of a context: 38 slots that the API entries reach by position and that
// a variant's install step fills. ChipBindOperations starts every slot at the default, which
// records kChipNotSupported.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct ModeRecord;

struct SystemClockRecord {
    uint32_t Words[5];  // word 0 kHz; byte 2 of word 3 the memory-clock ratio
};

using ChipBindStep = ChipStatus (*)(ChipContext* context);

struct ChipOpTable {
    ChipStatus (*PowerControl)(ChipContext*, uint32_t code);                         // 0
    ChipStatus (*CheckModeMemory)(ChipContext*, ModeRecord* mode);                   // 1
    ChipStatus (*CheckModeClock)(ChipContext*, ModeRecord* mode);                    // 2
    ChipStatus (*RestoreVga)(ChipContext*);                                          // 3
    ChipStatus (*SetMode)(ChipContext*, ModeRecord* mode);                           // 4
    ChipStatus (*SetSystemClock)(ChipContext*, const SystemClockRecord* clock);      // 5
    ChipStatus (*SetHeadStartOffset)(ChipContext*, uint32_t offset, uint32_t head);  // 6
    ChipStatus (*SetDisplayStart)(ChipContext*, uint32_t x, uint32_t y, uint32_t head);
    ChipStatus (*TvGetModeTiming)(ChipContext*, ModeRecord* mode, uint8_t standard);  // 8
    ChipStatus (*TvAdjustOutput)(ChipContext*, ModeRecord* mode, uint32_t command);
    ChipStatus (*TvGetPictureSettings)(ChipContext*, uint32_t* settings, uint8_t standard,
                                       uint8_t which);
    ChipStatus (*TvSetPictureSettings)(ChipContext*, uint32_t* settings, uint32_t mask);
    ChipStatus (*TvSetStandard)(ChipContext*, uint8_t standard);
    ChipStatus (*TvSelectConnector)(ChipContext*, uint8_t connector);
    ChipStatus (*TvSenseConnection)(ChipContext*, uint8_t* connected);
    ChipStatus (*TvProgramMode)(ChipContext*, ModeRecord* mode);
    ChipStatus (*TvProgramCurrentMode)(ChipContext*);
    ChipStatus (*TvProgramStandardOnly)(ChipContext*, uint32_t variant);
    ChipStatus (*TvDisableOutput)(ChipContext*);                                    // 18
    ChipStatus (*SetI2cClockLine)(ChipContext*, uint32_t bus, uint32_t level);      // 19
    ChipStatus (*GetI2cClockLine)(ChipContext*, uint32_t bus, uint32_t* level);
    ChipStatus (*SetI2cDataLine)(ChipContext*, uint32_t bus, uint32_t level);
    ChipStatus (*GetI2cDataLine)(ChipContext*, uint32_t bus, uint32_t* level);
    ChipStatus (*GetI2cBusSpeed)(ChipContext*, uint32_t bus, uint32_t* speed);      // 23
    ChipBindStep MapApertures;                                                      // 24
    ChipBindStep ProbeBoard;                                                        // 25
    ChipStatus (*ReadMonitorEdid)(ChipContext*, uint32_t code);
    ChipStatus (*InitBoardPeripherals)(ChipContext*);
    ChipStatus (*SenseMonitor)(ChipContext*, uint8_t* present);
    ChipBindStep InstallOpTable;                                                    // 29
    ChipStatus (*SetDacOutputMode)(ChipContext*, uint32_t mode);
    ChipStatus (*SetPixelClockSource)(ChipContext*, uint32_t source);
    ChipStatus (*EnterNativeMode)(ChipContext*);
    ChipStatus (*RemapApertures)(ChipContext*);
    ChipStatus (*SetControlFields)(ChipContext*, uint32_t value, uint32_t mask);
    ChipStatus (*BoardControl)(ChipContext*, uint32_t code, uint32_t* argument);
    ChipStatus (*CheckDualHeadBandwidth)(ChipContext*, ModeRecord* mode1, ModeRecord* mode2);
    ChipStatus (*GetModeByteRate)(ChipContext*, ModeRecord* mode, uint32_t* rate);  // 37
};

constexpr int kChipOpSlots = 38;
static_assert(sizeof(ChipOpTable) == kChipOpSlots * sizeof(void (*)()),
              "the operation table is 38 pointer slots");

// The slot names in slot order, for code that treats every slot alike.
#define CHIP_OP_SLOTS(X)                                                                      \
    X(PowerControl) X(CheckModeMemory) X(CheckModeClock) X(RestoreVga) X(SetMode)             \
    X(SetSystemClock) X(SetHeadStartOffset) X(SetDisplayStart) X(TvGetModeTiming)             \
    X(TvAdjustOutput) X(TvGetPictureSettings) X(TvSetPictureSettings) X(TvSetStandard)        \
    X(TvSelectConnector) X(TvSenseConnection) X(TvProgramMode) X(TvProgramCurrentMode)        \
    X(TvProgramStandardOnly) X(TvDisableOutput) X(SetI2cClockLine) X(GetI2cClockLine)         \
    X(SetI2cDataLine) X(GetI2cDataLine) X(GetI2cBusSpeed) X(MapApertures) X(ProbeBoard)       \
    X(ReadMonitorEdid) X(InitBoardPeripherals) X(SenseMonitor) X(InstallOpTable)              \
    X(SetDacOutputMode) X(SetPixelClockSource) X(EnterNativeMode) X(RemapApertures)           \
    X(SetControlFields) X(BoardControl) X(CheckDualHeadBandwidth) X(GetModeByteRate)

// The default of every slot that a variant leaves: records kChipNotSupported unless an error
// is held, and returns the status.
ChipStatus ChipNotSupported(ChipContext* context);

// ChipNotSupported in the shape of each slot, so that a slot's caller passes its arguments
// to a function of the slot's own type.
template <typename Slot>
struct ChipNotSupportedIn;
template <typename... Args>
struct ChipNotSupportedIn<ChipStatus (*)(ChipContext*, Args...)> {
    static ChipStatus Call(ChipContext* context, Args...) { return ChipNotSupported(context); }
};

// A table with ChipNotSupported in every slot.
void FillNotSupported(ChipOpTable* ops);
// True when the slot (0 to 37) holds the default.
bool IsNotSupportedSlot(const ChipOpTable& ops, int slot);
