// Operation slots that several variants fill from the same service tables: the DAC's I2C lines
// and load test, and the TV output's operations.
#pragma once

#include "chip/core/ChipContext.h"

// The DAC's I2C lines, bus speed and monitor load test; `altLines` reads the lines through the
// alternative pins.
void InstallDacLineSlots(ChipContext* context, bool altLines);

// The TV output service's entries into their operation slots; an empty entry leaves its slot at
// the default. `adjustOutput` includes the position and size adjustment.
void InstallTvSlots(ChipContext* context, bool adjustOutput);
