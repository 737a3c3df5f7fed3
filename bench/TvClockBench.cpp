// The TV output's pixel-clock switch on the unit tier: the wall time of the video PLL search
// for NTSC and PAL on a simulated board whose PLL locks a few status reads after programming
// (the least that a switch costs: its lock tests each wait 100 us), and of a search that never
// locks (every candidate's lock tests run to their last read). The program asserts nothing.
#include <chrono>
#include <cstdio>
#include <memory>

#include "chip/core/ChipApi.h"
#include "chip/SimulatedBoardLink.h"
#include "dualhead/crtc2/Crtc2Controller.h"
#include "standins/boards/SimCrtc2.h"
#include "standins/boards/SimVideoPll.h"
#include "standins/core/app/QorApp.h"

namespace {

using Clock = std::chrono::steady_clock;
using standin::boards::SimBoard;

struct Figure {
    double ms;
    uint32_t status;
    uint64_t lockReads;
};

Figure Switch(Crtc2Controller& controller, SimBoard& board, uint32_t code) {
    const uint64_t reads = board.DacReads(0x8C);
    const Clock::time_point start = Clock::now();
    const uint32_t status = controller.SetTvPixelPll(code);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return {ms, status, board.DacReads(0x8C) - reads};
}

}  // namespace

int main() {
    using namespace chiptest;
    qor::app::ResetCore();
    QorTestSetVirtualTime(1);
    ServiceTableGuard tables;
    const BoardIdentity identity = Identity(0x0540, 0x80);
    if (!AddToPciBus(identity)) {
        std::printf("the board could not be put on the PCI bus\n");
        return 1;
    }
    SimBoard board(identity, VirtualNow);
    standin::boards::SimCrtc2 crtc2(board);
    standin::boards::SimVideoPll pll(board);
    SetCurrentBoard(&board);
    auto chip = std::make_unique<ChipContext>();
    chip->PciLocation = {identity.vendor, identity.device, 0};
    ChipInitContext(chip.get());
    chip->Status = kChipOk;
    if (!MapBoard(chip.get(), identity)) {
        std::printf("the apertures could not be mapped\n");
        return 1;
    }
    InstallSimulatedAccessors(chip.get());

    auto controller = std::make_unique<Crtc2Controller>(chip.get(), 3);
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
    constexpr int kRepeats = 5;
    for (const auto& run : runs) {
        pll.SetLockAfter(run.lockAfter);
        double best = 1e300, total = 0;
        Figure last{};
        for (int i = 0; i < kRepeats; ++i) {
            last = Switch(*controller, board, run.code);
            best = last.ms < best ? last.ms : best;
            total += last.ms;
        }
        std::printf("%-20s status %3u, %6llu lock-bit reads, best %.3f ms, mean %.3f ms\n",
                    run.what, last.status, static_cast<unsigned long long>(last.lockReads), best,
                    total / kRepeats);
    }
    controller.reset();  // its deletion gives the board its clock configuration back
    SetCurrentBoard(nullptr);
    return 0;
}
