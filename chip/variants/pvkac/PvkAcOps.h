// The operation sets of PvkA and PvkC (PvkC2 binds as PvkC): one design around the external
// RAMDAC, whose differences the chip's traits hold. Bind steps, the operations of their
// tables, and the internal steps that mode setting uses.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct ModeRecord;
struct SystemClockRecord;

struct PvkAcTraits {
    bool pvkC;
    uint32_t registerBar;
    uint32_t frameBufferBar;
    uint32_t frameBufferSize;  // the aperture; its address is aligned to it
    uint32_t featureMask;
    ChipStatus splitWrongDepth;
    ChipStatus splitMisaligned;
};
extern const PvkAcTraits kPvkATraits;
extern const PvkAcTraits kPvkCTraits;

#define PVKAC_OPERATIONS(Chip)                                                            \
    ChipStatus Chip##MapApertures(ChipContext* context);                                  \
    ChipStatus Chip##RemapApertures(ChipContext* context);                                \
    ChipStatus Chip##ProbeBoard(ChipContext* context);                                    \
    ChipStatus Chip##ProbeBoardDetails(ChipContext* context);                             \
    ChipStatus Chip##InstallOpTable(ChipContext* context);                                \
    ChipStatus Chip##PowerControl(ChipContext* context, uint32_t code);                   \
    ChipStatus Chip##PowerUpChip(ChipContext* context);                                   \
    ChipStatus Chip##ResumeChip(ChipContext* context);                                    \
    ChipStatus Chip##SetSystemClock(ChipContext* context, const SystemClockRecord* clock); \
    ChipStatus Chip##RestoreVga(ChipContext* context);                                    \
    ChipStatus Chip##EnterNativeMode(ChipContext* context);                               \
    ChipStatus Chip##WaitEngineIdle(ChipContext* context);                                \
    ChipStatus Chip##SetDisplayStart(ChipContext* context, uint32_t x, uint32_t y,        \
                                     uint32_t head);                                      \
    ChipStatus Chip##ReadMonitorEdid(ChipContext* context, uint32_t code);                \
    ChipStatus Chip##InitBoardPeripherals(ChipContext* context);                          \
    ChipStatus Chip##SetModeAlignment(ChipContext* context, ModeRecord* mode);            \
    ChipStatus Chip##ComputePitch(ChipContext* context, ModeRecord* mode);                \
    ChipStatus Chip##ComputeSplitOffset(ChipContext* context, ModeRecord* mode);
PVKAC_OPERATIONS(PvkA)
PVKAC_OPERATIONS(PvkC)
#undef PVKAC_OPERATIONS

ChipStatus PvkCSizeMemory(ChipContext* context, uint32_t* bytes);

// Shared by both sets.
ChipStatus PvkAcPowerUpChip(ChipContext* context, const PvkAcTraits& chip);
ChipStatus PvkAcBootClockStep(ChipContext* context, const SystemClockRecord* clock);
ChipStatus PvkAcWaitEngineIdle(ChipContext* context, const PvkAcTraits& chip);
// The saved images of PvkC's registers 0x1E58 and 0x1E50.
constexpr uint32_t kPvkCSaved1E58 = 0;
constexpr uint32_t kPvkCSaved1E50 = 1;
