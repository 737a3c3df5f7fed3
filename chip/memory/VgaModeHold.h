// What the memory routines change to reach all of memory from a chip in VGA mode, and put
// back afterwards.
#pragma once

#include <cstdint>

struct ChipContext;

struct VgaModeHold {
    bool entered;  // the chip was in VGA mode and was taken out of it
    uint8_t sequencerIndex;
    uint8_t sequencer1;
    uint8_t ext1;
    uint8_t ext3;
};

// Out of VGA mode with the screen off, when the chip is in it.
VgaModeHold EnterNativeForMemory(ChipContext* context);
// Back as it was, when it was entered.
void LeaveNativeForMemory(ChipContext* context, const VgaModeHold& hold);
