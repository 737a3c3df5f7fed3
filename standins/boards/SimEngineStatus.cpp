/*
 * Rewrites status reads from two countdowns. The unmet condition is spent first, and busy reads
 * count down only once it is met: SetBusy(2, 1) gives one unmet read, two busy ones, then idle.
 */
#include "standins/boards/SimEngineStatus.h"

namespace standin::boards {
namespace {

constexpr uint32_t kBusy = 1u << 16;
constexpr uint32_t kConditionMet = 1u << 17;
constexpr uint32_t kConditionUnmet = (1u << 0) | (1u << 30);

uint64_t Spend(uint64_t& left) {
    // A count of kForever is left as it is, so it never runs out.
    if (left != 0 && left != SimEngineStatus::kForever) {
        --left;
        return 1;
    }
    return left == SimEngineStatus::kForever ? 1 : 0;
}

}  // namespace

SimEngineStatus::SimEngineStatus(SimBoard& board) {
    // The lambda keeps this pointer, so the object must outlive the board's use of the model.
    board.SetStatusModel([this](uint32_t status) { return Read(status); });
}

void SimEngineStatus::SetBusy(uint64_t reads, uint64_t conditionReads) {
    busy_ = reads;
    condition_ = conditionReads;
}

uint32_t SimEngineStatus::Read(uint32_t status) {
    status &= ~(kBusy | kConditionMet | kConditionUnmet);
    const bool unmet = Spend(condition_) != 0;
    status |= unmet ? kConditionUnmet : kConditionMet;
    // The engine reports busy while a previous condition still holds it.
    if (!unmet && Spend(busy_) != 0) {
        status |= kBusy;
    }
    return status;
}

}  // namespace standin::boards
