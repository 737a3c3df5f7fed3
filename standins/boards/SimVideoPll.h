// The video PLL of the PvkG and PvkJ boards, behind the board's hooks: its dividers at DAC
// 0x8D (P, S, bypass), 0x8E (M) and 0x8F (N), its lock bit 6 of DAC 0x8C set from a number of
// status reads after the dividers were last written, or never. Its frequency is
// (N + 2) x 54 MHz / (M + 1), divided by 2^(P + 1) unless bit 6 of DAC 0x8D bypasses it.
#pragma once

#include <cstdint>

#include "standins/boards/SimBoard.h"

namespace standin::boards {

class SimVideoPll {
public:
    explicit SimVideoPll(SimBoard& board);
    SimVideoPll(const SimVideoPll&) = delete;
    SimVideoPll& operator=(const SimVideoPll&) = delete;

    // Locks from this many reads of DAC 0x8C after programming; SimBoard::kNever: never.
    void SetLockAfter(uint32_t reads) { lockAfter_ = reads; }
    // Divider writes since construction (each of 0x8D-0x8F counts).
    uint32_t Programmings() const { return programmings_; }
    uint64_t OutputHz() const;

private:
    SimBoard& board_;
    uint32_t lockAfter_ = 3;
    uint64_t readsSinceProgram_ = 0;
    uint32_t programmings_ = 0;
};

}  // namespace standin::boards
