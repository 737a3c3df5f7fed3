// Mode checking and setting of the five classic chips on head 1: the memory and clock checks,
// the mode action that a record's flags ask for, SetMode and, for the two chips with the
// external RAMDAC, the zoomed programming of the head. One design; the chip's codes and its
// own steps (geometry, alignment, power-up) differ.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct ModeRecord;
struct SystemClockRecord;

enum class ClassicChip { kPvkA, kPvkB, kPvkC, kPvkD, kPvkH };
constexpr int kClassicChips = 5;

// Mode actions.
constexpr uint32_t kModeActionNone = 0;
constexpr uint32_t kModeActionBlank = 1;
constexpr uint32_t kModeActionProgram = 2;
constexpr uint32_t kModeActionProgramSecond = 3;
constexpr uint32_t kModeActionTv = 4;
constexpr uint32_t kModeActionSecondOnly = 5;
constexpr uint32_t kModeActionTvRefused = 6;

// Flags (word 5) as the mode operations read them.
constexpr uint32_t kModeBlankHead = 1u << 20;
constexpr uint32_t kModeProgramRequest = 1u << 21;
constexpr uint32_t kModeSecondOutput = 1u << 22;
constexpr uint32_t kModeProgramHead = 1u << 24;
constexpr uint32_t kModeSecondDevice = 1u << 28;
constexpr uint32_t kModePacked = 1u << 17;

// The steps of a chip's own operation set that the mode operations call. The operation sets
// fill their chip's entry; a step left null is skipped.
struct ClassicModeSteps {
    ChipStatus (*ComputePitch)(ChipContext*, ModeRecord* mode);
    // Words 24 and 25: the split offset (PvkA, PvkC) or the start offset (the others).
    ChipStatus (*ComputeOffsets)(ChipContext*, ModeRecord* mode);
    ChipStatus (*SetModeAlignment)(ChipContext*, ModeRecord* mode);
    // The power-up of a chip found cold (PvkB, PvkD, PvkH).
    ChipStatus (*PowerUpChip)(ChipContext*);
    // The head's programming for action 2 (PvkA, PvkC).
    ChipStatus (*ProgramModeTiming)(ChipContext*, ModeRecord* mode);
    // The chip's own EnterNativeMode and SetSystemClock, which SetMode also needs while the
    // chip's probe powers it up, before its operation table is installed; null: the slots.
    ChipStatus (*EnterNativeMode)(ChipContext*);
    ChipStatus (*SetSystemClock)(ChipContext*, const SystemClockRecord* clock);
};
// Process-wide, by ClassicChip, like the service tables.
extern ClassicModeSteps g_classicModeSteps[kClassicChips];

// The codes a chip records.
struct ClassicModeCodes {
    ChipStatus desktopWidth;
    ChipStatus zoom;
    ChipStatus tvWithoutEncoder;
    ChipStatus memoryDepth;
    ChipStatus memory;
    ChipStatus clockTooLow;
    ChipStatus clockTooHigh;
    ChipStatus clockDepth;
    ChipStatus verticalBorder;
    ChipStatus noAction;
    ChipStatus unknownAction;
    ChipStatus tvRefused;
};
const ClassicModeCodes& ClassicCodesOf(ClassicChip chip);

// Bytes per pixel of the memory budget: 1, 2, 2, 3, 4 for 8, 15, 16, 24, 32 bits; 0 for any
// other depth.
uint32_t ModeBytesPerPixel(uint32_t bitsPerPixel);

ChipStatus ClassicCheckModeMemory(ChipContext* context, ModeRecord* mode, ClassicChip chip);
ChipStatus ClassicCheckModeClock(ChipContext* context, ModeRecord* mode, ClassicChip chip);
ChipStatus ClassicSetMode(ChipContext* context, ModeRecord* mode, ClassicChip chip);
// The action by the chip's table; no action records the chip's code and gives 0.
ChipStatus ClassicGetModeAction(ChipContext* context, ModeRecord* mode, ClassicChip chip,
                                uint32_t* action);
ChipStatus ClassicDisableOutputs(ChipContext* context, ClassicChip chip);
// PvkA and PvkC: the head programmed at the mode's zoom through the external RAMDAC.
ChipStatus ClassicProgramModeTiming(ChipContext* context, ModeRecord* mode, ClassicChip chip);

// The slots and steps by chip name.
#define CLASSIC_MODE_OPERATIONS(Chip)                                                      \
    ChipStatus Chip##CheckModeMemory(ChipContext* context, ModeRecord* mode);             \
    ChipStatus Chip##CheckModeClock(ChipContext* context, ModeRecord* mode);              \
    ChipStatus Chip##SetMode(ChipContext* context, ModeRecord* mode);                     \
    ChipStatus Chip##GetModeAction(ChipContext* context, ModeRecord* mode, uint32_t* action); \
    ChipStatus Chip##DisableOutputs(ChipContext* context);
CLASSIC_MODE_OPERATIONS(PvkA)
CLASSIC_MODE_OPERATIONS(PvkB)
CLASSIC_MODE_OPERATIONS(PvkC)
CLASSIC_MODE_OPERATIONS(PvkD)
CLASSIC_MODE_OPERATIONS(PvkH)
#undef CLASSIC_MODE_OPERATIONS
ChipStatus PvkAProgramModeTiming(ChipContext* context, ModeRecord* mode);
ChipStatus PvkCProgramModeTiming(ChipContext* context, ModeRecord* mode);
