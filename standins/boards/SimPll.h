// The frequencies that the board's own PLLs run at, from their divider registers as the DAC
// holds them: (N + 1) x reference / ((M + 1) x (P + 1)) kHz.
#pragma once

#include <cstdint>

#include "standins/boards/SimBoard.h"

namespace standin::boards {

uint32_t PixelPllKhz(const SimBoard& board, uint32_t referenceKhz);
uint32_t SystemPllKhz(const SimBoard& board, uint32_t referenceKhz);

}  // namespace standin::boards
