// The CRTC 1 services (kind 3) that are built so far.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct ModeRecord;

// Slot 0: whether the mode's timing at its pixel clock gives its refresh rate only when the
// lines are scanned twice; sets or clears the mode's double-scan flag. Runs whatever the
// status holds.
ChipStatus CheckDoubleScan(ChipContext* context, ModeRecord* mode, uint8_t* doubled);
// Slot 11: whether the CRTC holds a timing that runs (totals beyond the displayed ends).
ChipStatus IsTimingRunning(ChipContext* context, uint8_t* running);
