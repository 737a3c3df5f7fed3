// The layer's entry points. Each takes the context first and returns its status word; the
// entries below ChipInitContext clear the status before they work, so they never refuse on
// an older error. The monitor-mode entries are with the EDID side.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct ModeRecord;
struct SystemClockRecord;

constexpr uint32_t kPowerSuspend = 0x80000008;
constexpr uint32_t kPowerResume = 0x80000000;

uint32_t ChipGetLayerVersion();
uint32_t ChipGetContextSize();

// The maker's vendor id with one of the eleven device ids: 0; else kChipProbeUnknownDevice.
ChipStatus ChipProbeDevice(ChipContext* context);
ChipStatus ChipInitContext(ChipContext* context);

ChipStatus ChipCheckModeMemory(ChipContext* context, ModeRecord* mode);
ChipStatus ChipCheckModeClock(ChipContext* context, ModeRecord* mode);
ChipStatus ChipSetMode(ChipContext* context, ModeRecord* mode);
ChipStatus ChipSetHeadStartOffset(ChipContext* context, uint32_t offset, uint32_t head);
ChipStatus ChipSetDisplayStart(ChipContext* context, uint32_t x, uint32_t y, uint32_t head);
ChipStatus ChipRestoreVga(ChipContext* context);
ChipStatus ChipSetSystemClock(ChipContext* context, const SystemClockRecord* clock);
ChipStatus ChipSetDefaultSystemClock(ChipContext* context);
// Suspend only when not suspended, resume only when suspended; the suspended mark follows
// only a slot that left no error. Other codes go to the slot as they are.
ChipStatus ChipPowerControl(ChipContext* context, uint32_t code);
ChipStatus ChipEnterNativeMode(ChipContext* context);
ChipStatus ChipRemapApertures(ChipContext* context);
ChipStatus ChipSetControlFields(ChipContext* context, uint32_t value, uint32_t mask);
ChipStatus ChipEnableFeatureBit(ChipContext* context);
// Both only on boards whose OutputCapabilities enable the dual-head bandwidth operations.
ChipStatus ChipCheckDualHeadBandwidth(ChipContext* context, ModeRecord* mode1,
                                      ModeRecord* mode2);
ChipStatus ChipGetModeByteRate(ChipContext* context, ModeRecord* mode, uint32_t* rate);
