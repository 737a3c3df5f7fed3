/*
 * Computes both PLL clocks from three consecutive DAC registers M, N and P, in 64 bits so the
 * product cannot overflow. M = 1, N = 49, P = 1 at 27000 kHz give 337500 kHz.
 */
#include "standins/boards/SimPll.h"

namespace standin::boards {
namespace {

uint32_t PllKhz(const SimBoard& board, uint8_t first, uint32_t referenceKhz) {
    const uint64_t m = board.Dac(first);
    const uint64_t n = board.Dac(static_cast<uint8_t>(first + 1));
    const uint64_t p = board.Dac(static_cast<uint8_t>(first + 2)) & 7;
    return static_cast<uint32_t>((n + 1) * referenceKhz / ((m + 1) * (p + 1)));
}

}  // namespace

uint32_t PixelPllKhz(const SimBoard& board, uint32_t referenceKhz) {
    return PllKhz(board, 0x4C, referenceKhz);
}

uint32_t SystemPllKhz(const SimBoard& board, uint32_t referenceKhz) {
    return PllKhz(board, 0x2C, referenceKhz);
}

}  // namespace standin::boards
