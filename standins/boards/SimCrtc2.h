// The second CRTC of the PvkG and PvkJ boards, behind the board's hooks: its write-only
// registers (0x3C14-0x3C40 but 0x3C44, 0x3C50-0x3C58) keep what was written (Dword) but read
// back a value of their own, and the vertical counter 0x3C48 counts the lines and fields of
// the programmed timing (0x3C1C: vertical total - 1 per field) while bit 0 of the control
// register 0x3C10 is set: line in bits 0-11, field in bit 24.
#pragma once

#include <cstdint>

#include "standins/boards/SimBoard.h"

namespace standin::boards {

class SimCrtc2 {
public:
    // What a write-only register answers when read.
    static constexpr uint32_t kWriteOnlyReadBack = 0xFFFFFFFFu;

    // Installs its hooks on the board; the board must outlive nothing of it (the hooks hold
    // this object).
    explicit SimCrtc2(SimBoard& board);
    SimCrtc2(const SimCrtc2&) = delete;
    SimCrtc2& operator=(const SimCrtc2&) = delete;

    // The counter advances one line per read of 0x3C48 (the default).
    void CountPerRead() { frozen_ = false; }
    // The counter stays at this line and field, whatever is read.
    void Freeze(uint32_t line, uint32_t field);
    uint32_t CounterReads() const { return counterReads_; }

private:
    uint32_t ReadCounter();

    SimBoard& board_;
    bool frozen_ = false;
    uint32_t line_ = 0;
    uint32_t field_ = 0;
    uint32_t counterReads_ = 0;
};

}  // namespace standin::boards
