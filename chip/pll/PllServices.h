// The PLL functions of the DAC service table (kind 2): the divider search, programming of the
// pixel and system PLLs, and the rule that keeps their VCOs apart.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct ModeRecord;

// Slot 8: M, N, P and S for the frequency under the selector's VCO limit (0 pixel, 1 system,
// 2 a fixed 220000 kHz, others pixel). A frequency whose VCO is 50000 kHz or less has no
// dividers: kPllClockTooLow is recorded and the outputs are left as they were.
ChipStatus ComputePllParams(ChipContext* context, uint32_t khz, uint32_t selector, uint8_t* m,
                            uint8_t* n, uint8_t* p, uint8_t* s);
// Slot 5: the pixel PLL for the mode's pixel clock, as the pixel clock's source unless the
// mode keeps it.
ChipStatus ProgramPixelPll(ChipContext* context, ModeRecord* mode);
// Slot 6: the system PLL, switched over from the PCI clock while it locks.
ChipStatus ProgramSystemPll(ChipContext* context, uint32_t khz);
// Slot 21: reprograms the system clock (operation slot SetSystemClock) when the two VCOs run
// within 600 kHz of each other.
ChipStatus CheckClockSeparation(ChipContext* context);
