// The drawing engine's bits of status dword 0x1E14: bit 16 reads busy, and the first idle
// condition (bit 17 set with bits 0 and 30 clear) reads unmet, for a number of reads or for
// ever; bit 31 and the other bits read as stored. Installed as the board's status model.
#pragma once

#include <cstdint>

#include "standins/boards/SimBoard.h"

namespace standin::boards {

class SimEngineStatus {
public:
    static constexpr uint64_t kForever = ~uint64_t{0};

    // Engine idle until told otherwise; the model stays with the board.
    explicit SimEngineStatus(SimBoard& board);

    // The next `reads` status reads show the engine busy (bit 16), and the next
    // `conditionReads` show the first condition unmet.
    void SetBusy(uint64_t reads, uint64_t conditionReads = 0);
    uint64_t BusyReadsLeft() const { return busy_; }
    uint64_t ConditionReadsLeft() const { return condition_; }

private:
    uint32_t Read(uint32_t status);

    uint64_t busy_ = 0;
    uint64_t condition_ = 0;
};

}  // namespace standin::boards
