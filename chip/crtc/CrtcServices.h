// The CRTC services: CRTC 1 (kind 3) and CRTC 2 (kind 4), in slot order.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct ModeRecord;

// Slot 0: whether the mode's timing at its pixel clock gives its refresh rate only when the
// lines are scanned twice; sets or clears the mode's double-scan flag. Runs whatever the
// status holds.
ChipStatus CheckDoubleScan(ChipContext* context, ModeRecord* mode, uint8_t* doubled);
// Slots 1-3: the mode's timing in the VGA registers and their extension bits; the write
// protection of CRTC registers 0-7.
ChipStatus CrtcSetTiming(ChipContext* context, ModeRecord* mode);
ChipStatus CrtcLockTimingRegs(ChipContext* context);
ChipStatus CrtcUnlockTimingRegs(ChipContext* context);
// Slots 4 and 5, on head 1's current mode.
ChipStatus CrtcSetDisplayStart(ChipContext* context, uint32_t x, uint32_t y);
ChipStatus CrtcSetPitch(ChipContext* context, ModeRecord* mode);
// Slot 6: out of VGA mode, once.
ChipStatus CrtcEnterNativeMode(ChipContext* context);
// Slot 7: the memory request priority for head 1's pixel clock against the memory clock;
// nothing without a memory clock. Runs whatever the status holds.
ChipStatus CrtcSetMemoryPriority(ChipContext* context);
// Slots 8 and 9.
ChipStatus DisplayOff(ChipContext* context);
ChipStatus DisplayOn(ChipContext* context);
// Slot 10: widens the back porch (and the clock with it) of a line whose total would end one
// unit short of the display FIFO's granule.
ChipStatus AdjustHTotalForFifo(ChipContext* context, ModeRecord* mode);
// Slot 11: whether the CRTC holds a timing that runs (totals beyond the displayed ends).
ChipStatus IsTimingRunning(ChipContext* context, uint8_t* running);
// Slot 12: whether the CRTC already shows this mode as head 1's current one.
ChipStatus IsModeAlreadySet(ChipContext* context, ModeRecord* mode, uint8_t* set);

// CRTC 2. Word 4 of the mode is bits per pixel or an output configuration's format code;
// anything else writes format 0 and no start address.
ChipStatus Crtc2SetTiming(ChipContext* context, ModeRecord* mode);
ChipStatus Crtc2SetStartAddress(ChipContext* context, uint32_t x, uint32_t y);
ChipStatus Crtc2SetPitch(ChipContext* context, ModeRecord* mode);
ChipStatus Crtc2SetPreload(ChipContext* context, uint32_t horizontal, uint32_t vertical);
ChipStatus Crtc2Stop(ChipContext* context);
