// The DAC and VGA services (kind 2) of the chips with their own DAC: indexed DAC access,
// retrace, blanking, pixel depth, zoom and the monitor load test. The I2C line functions of
// the same table are in chip/i2c/I2cLines.h, the PLL functions with the PLL work.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct ModeRecord;

ChipStatus DacReadIndexed(ChipContext* context, uint8_t index, uint8_t* value);
ChipStatus DacWriteIndexed(ChipContext* context, uint8_t index, uint8_t value);

ChipStatus DacPowerUp(ChipContext* context);
// Waits for the next vertical retrace when a timing runs; a retrace that never comes ends
// the wait after kRegisterPollReads reads, with no error.
ChipStatus WaitVerticalRetrace(ChipContext* context);
ChipStatus IsScreenOn(ChipContext* context, uint8_t* on);
ChipStatus ScreenOff(ChipContext* context);
ChipStatus ScreenOn(ChipContext* context);
ChipStatus DacSetPixelDepth(ChipContext* context, const ModeRecord* mode);
ChipStatus SetDisplayZoom(ChipContext* context, uint32_t factor);
ChipStatus DacOutputOff(ChipContext* context);
// Part of the DAC interface without a slot.
ChipStatus DacOutputOn(ChipContext* context);

// Sets the built-in 640 x 480 mode through the SetMode slot, lights every output with one grey
// and reads the comparators: present 1 when a monitor loads an output, 0 when none does.
ChipStatus SenseMonitorLoad(ChipContext* context, uint8_t* present);

// Read, keep the bits of keep, OR in set, write; nothing once an error is held.
ChipStatus DacUpdateIndexed(ChipContext* context, uint8_t index, uint8_t keep, uint8_t set);
