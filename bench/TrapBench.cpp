// Plain accesses into a board's register range hosted by the stand-in core, each served by the
// core's register trap: trapped dword reads, byte writes and index/data pairs per second, on
// one thread and on two at once, beside plain reads of its frame buffer. The program asserts
// nothing.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "standins/core/app/QorApp.h"

namespace {

using Clock = std::chrono::steady_clock;

// Both are physical addresses: they go into the board's description and must pass through
// QorTestPhysicalToHost before the program can touch them.
constexpr unsigned long kRegisters = 0xEF000000;
constexpr unsigned long kMemory = 0xE0000000;
constexpr int kAccesses = 200000;

// Set once in main before any thread starts, so both readers can use it without a lock.
uintptr_t g_registers = 0;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void Report(const char* what, double accesses, double seconds) {
    std::printf("%-44s %10.0f per second  %6.2f us each\n", what, accesses / seconds,
                seconds * 1e6 / accesses);
}

// The volatile pointer forces one real load per pass, so the count of traps equals count even
// where the caller drops the sum.
uint32_t DwordReads(uint32_t offset, int count) {
    auto* reg = reinterpret_cast<volatile uint32_t*>(g_registers + offset);
    uint32_t sum = 0;
    for (int k = 0; k < count; ++k) {
        sum += *reg;
    }
    return sum;
}

// The register offset travels in the thread parameter itself, so nothing has to outlive
// CreateThread.
DWORD WINAPI Reader(void* offset) {
    DwordReads(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(offset)), kAccesses);
    return 0;
}

}  // namespace

int main() {
    qor::app::ResetCore();
    const QorTestHostedBoard board{0x1E3D, 0x0540, 0x80, kRegisters, kMemory, 32u << 20};
    if (QorTestHostBoard(&board) != 0) {
        std::printf("the board could not be hosted\n");
        return 1;
    }
    g_registers = reinterpret_cast<uintptr_t>(QorTestPhysicalToHost(kRegisters));

    Clock::time_point start = Clock::now();
    DwordReads(0x3D00, kAccesses);
    Report("trapped dword reads", kAccesses, Seconds(start));

    auto* byte = reinterpret_cast<volatile uint8_t*>(g_registers + 0x3D10);
    start = Clock::now();
    for (int k = 0; k < kAccesses; ++k) {
        *byte = static_cast<uint8_t>(k);
    }
    Report("trapped byte writes", kAccesses, Seconds(start));

    auto* index = reinterpret_cast<volatile uint8_t*>(g_registers + 0x3C00);
    auto* data = reinterpret_cast<volatile uint8_t*>(g_registers + 0x3C0A);
    uint32_t sum = 0;
    start = Clock::now();
    // Each pass makes two accesses, so 100000 passes give the 200000 that Report divides by. The
    // index write must come before the data read, since it selects what the data register returns.
    for (int k = 0; k < kAccesses / 2; ++k) {
        *index = 0x8E;
        sum += *data;
    }
    Report("trapped DAC index/data pairs (2 accesses)", kAccesses, Seconds(start));

    HANDLE threads[2];
    start = Clock::now();
    for (int t = 0; t < 2; ++t) {
        // The threads read neighbouring dwords, 0x3D20 and 0x3D24.
        threads[t] = CreateThread(nullptr, 0, Reader,
                                  reinterpret_cast<void*>(uintptr_t(0x3D20 + 4 * t)), 0, nullptr);
    }
    WaitForMultipleObjects(2, threads, TRUE, 600000);
    // Both threads' 400000 reads are divided by one shared wall time, so the figure is combined
    // throughput, not the delay one thread sees.
    Report("trapped dword reads, two threads together", 2.0 * kAccesses, Seconds(start));
    for (HANDLE thread : threads) {
        CloseHandle(thread);
    }

    auto* memory = static_cast<volatile uint32_t*>(QorTestPhysicalToHost(kMemory));
    start = Clock::now();
    for (int k = 0; k < 100 * kAccesses; ++k) {
        // The mask keeps the 20 million reads cycling through the first 65536 dwords, 256 KB.
        sum += memory[k & 0xFFFF];
    }
    Report("plain frame-buffer dword reads", 100.0 * kAccesses, Seconds(start));
    std::printf("(checksum %u)\n", static_cast<unsigned>(sum));
    qor::app::ResetCore();
    return 0;
}
