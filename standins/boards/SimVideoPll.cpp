/*
 * Works through hooks on the board's DAC: a divider write clears the read count, and a status read
 * raises it and computes the lock bit from it. OutputHz uses the dividers as the board holds them.
 */
#include "standins/boards/SimVideoPll.h"

namespace standin::boards {
namespace {

constexpr uint8_t kStatus = 0x8C;
constexpr uint8_t kPostDivider = 0x8D;
constexpr uint8_t kM = 0x8E;
constexpr uint8_t kN = 0x8F;
constexpr uint8_t kLocked = 1u << 6;
constexpr uint8_t kBypass = 1u << 6;
constexpr uint64_t kReferenceHz = 54000000;

}  // namespace

SimVideoPll::SimVideoPll(SimBoard& board) : board_(board) {
    for (uint8_t index : {kPostDivider, kM, kN}) {
        board_.OnDacWrite(index, [this](uint8_t) {
            // The value is ignored, so rewriting the same divider also restarts locking.
            readsSinceProgram_ = 0;
            ++programmings_;
        });
    }
    board_.OnDacRead(kStatus, [this](uint8_t stored) {
        ++readsSinceProgram_;
        // At the initial 3, three reads show unlocked and the fourth locked.
        const bool locked = lockAfter_ != SimBoard::kNever && readsSinceProgram_ > lockAfter_;
        return static_cast<uint8_t>((stored & ~kLocked) | (locked ? kLocked : 0));
    });
}

uint64_t SimVideoPll::OutputHz() const {
    const uint64_t m = (board_.Dac(kM) & 31u) + 1;
    const uint64_t n = (board_.Dac(kN) & 127u) + 2;
    const uint8_t p = board_.Dac(kPostDivider);
    // M = 1 and N = 48 give 1350 MHz; P = 0 halves it to 675 MHz.
    const uint64_t vco = n * kReferenceHz / m;
    return (p & kBypass) != 0 ? vco : vco >> ((p & 3u) + 1);
}

}  // namespace standin::boards
