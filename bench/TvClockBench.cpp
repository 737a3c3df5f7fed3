// The TV output's pixel-clock switch in both tiers: the wall time of the video PLL search for
// NTSC and PAL on a board whose PLL locks a few status reads after programming (the least that
// a switch costs: its lock tests each wait 100 us), and of a search that never locks (every
// candidate's lock tests run to their last read). The unit tier runs on the simulated board
// and virtual time; the hosted tier on the board hosted by the stand-in core, where every
// register access goes through the core's trap, and on real time. The program asserts nothing.
#include <chrono>
#include <cstdio>
#include <memory>

#include "BoardTiers.h"
#include "dualhead/crtc2/Crtc2Controller.h"

namespace {

using Clock = std::chrono::steady_clock;
using chiptest::BoardTier;
using chiptest::Tier;
using standin::boards::SimBoard;

struct Figure {
    double ms;
    uint32_t status;
    uint64_t lockReads;
};

Figure Switch(Crtc2Controller& controller, BoardTier& board, uint32_t code) {
    board.ClearLogs();
    const Clock::time_point start = Clock::now();
    const uint32_t status = controller.SetTvPixelPll(code);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return {ms, status, board.DacReads(0x8C)};
}

bool Run(Tier tier, int repeats) {
    std::unique_ptr<BoardTier> board = BoardTier::Make(tier);
    if (board == nullptr) {
        return false;
    }
    auto controller = std::make_unique<Crtc2Controller>(&board->Chip(), 3);
    const struct {
        const char* what;
        uint32_t code;
        uint32_t lockAfter;
    } runs[] = {
        {"NTSC, locking", 2, 3},
        {"PAL, locking", 4, 3},
        {"NTSC, never locking", 2, SimBoard::kNever},
        {"PAL, never locking", 4, SimBoard::kNever},
    };
    for (const auto& run : runs) {
        board->SetVideoPllLock(run.lockAfter);
        double best = 1e300, total = 0;
        Figure last{};
        for (int i = 0; i < repeats; ++i) {
            last = Switch(*controller, *board, run.code);
            best = last.ms < best ? last.ms : best;
            total += last.ms;
        }
        std::printf("%-6s %-20s status %3u, %6llu lock-bit reads, best %9.3f ms, mean %9.3f ms\n",
                    chiptest::TierName(tier), run.what, last.status,
                    static_cast<unsigned long long>(last.lockReads), best, total / repeats);
    }
    controller.reset();  // its deletion gives the board its clock configuration back
    return true;
}

}  // namespace

int main() {
    // The hosted tier's switches take tenths of a second each: fewer repeats.
    const bool unit = Run(Tier::kUnit, 5);
    const bool hosted = Run(Tier::kHosted, 3);
    return unit && hosted ? 0 : 1;
}
