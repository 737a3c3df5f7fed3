// A TV output through the stand-in core and DIVEDU.DLL on the PvkJ that the core hosts beside a
// desktop on another adapter (every register access through the core's trap, on real time):
// the wall time of allocating an NTSC display (the encoder's standard and the second CRTC's
// clock switch, with its video PLL search), of its first selection (programming the second
// CRTC and the first enable's settling) and, beside them, of selecting the same buffer again.
// Each repeat frees the display, so each allocation and first selection starts from a board
// without a TV output. Prints figures only.
#include <windows.h>

#include <cstdio>

#include "HostedTvBoard.h"
#include "standins/core/app/ObjectIds.h"
#include "standins/core/app/QorApp.h"

namespace {

constexpr long kImage = 0x4;
constexpr long kTv = 0x200;
constexpr long kVideoMemory = 0x80000;
constexpr long kBgr32 = 0x1100;
constexpr int kRepeats = 5;

double NowMs() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Figures {
    double best = 1e300;
    double total = 0.0;
    void Add(double ms) {
        best = ms < best ? ms : best;
        total += ms;
    }
};

void Print(const char* what, const Figures& figures) {
    std::printf("%-28s best %9.3f ms, mean %9.3f ms (%d runs)\n", what, figures.best,
                figures.total / kRepeats, kRepeats);
}

bool Failed(int32_t status) { return status != 1; }

}  // namespace

int main() {
    QorTestReset();
    roadtest::HostedTvBoard board;
    if (!board.Host()) {
        std::fprintf(stderr, "%s\n", board.Why().c_str());
        return 1;
    }
    long system = 0;
    if (CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", 1, 0, &system) == 0) {
        std::fprintf(stderr, "no VGA system on the board\n");
        return 1;
    }
    const long local = qor::LocalNumberOf(system);
    qor::app::Commands commands;
    long buffer = 0;
    if (Failed(commands.ControlSystem(local, 2017, -9999)) ||
        CoreBufAllocBands(system, 3, 1024, 768, 8, kImage | kVideoMemory | kBgr32, &buffer) ==
            0) {
        std::fprintf(stderr, "the system or its heap buffer could not be set up\n");
        CoreSysFree(system);
        return 1;
    }
    Figures allocation, first, again;
    bool ok = true;
    for (int i = 0; i < kRepeats && ok; ++i) {
        double start = NowMs();
        const qor::app::DisplayAllocation made = commands.AllocDisplay(local, "Q_NTSC", 0, kTv);
        allocation.Add(NowMs() - start);
        if (made.id == 0) {
            ok = false;
            break;
        }
        start = NowMs();
        ok = !Failed(commands.SelectDisplay(local, made.id, qor::LocalNumberOf(buffer)));
        first.Add(NowMs() - start);
        start = NowMs();
        ok = ok && !Failed(commands.SelectDisplay(local, made.id, qor::LocalNumberOf(buffer)));
        again.Add(NowMs() - start);
        ok = !Failed(commands.FreeDisplay(local, made.id)) && ok;
    }
    if (ok) {
        Print("NTSC display allocation", allocation);
        Print("first selection", first);
        Print("selection again", again);
    } else {
        std::fprintf(stderr, "a TV display command failed\n");
    }
    CoreBufFree(buffer);
    CoreSysFree(system);
    return ok ? 0 : 1;
}
