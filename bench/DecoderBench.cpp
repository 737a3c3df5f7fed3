// Commands per second through the decoder, for a driver inquiry on 1 and on 8 threads,
// beside a direct call of the same operation in the same run. Prints figures only.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "command/DriverGlobals.h"
#include "standins/core/app/CommandPacket.h"
#include "vga/driver/VgaDriver.h"

extern "C" void __stdcall QDVgaCommandDecoder(void* packet);

namespace {

// The counter's frequency is fixed at boot, so one query serves, and a static local is initialised
// once even when threads race. Only the difference of two results means anything.
double Seconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// One packet serves the whole loop, which keeps its construction out of the cost per command.
// Packet and result word are locals, so each worker has its own; the address in the packet is
// valid only until this returns.
long InquireThroughDecoder(long count) {
    uint32_t format = 0;
    qor::Packet700 packet(0x1803, 3);
    packet.PutInt(0, 2159);
    packet.PutInt(1, 0);
    packet.PutAddress(2, &format);
    for (long i = 0; i < count; ++i) {
        QDVgaCommandDecoder(packet.Data());
    }
    return static_cast<long>(format);
}

// The time includes starting and joining the threads, so perThread must be large enough to drown
// that cost. The result is the aggregate: 8 threads of 100,000 calls in 2 s give 400,000 a second.
double Rate(int threads, long perThread) {
    std::vector<std::thread> workers;
    const double start = Seconds();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([perThread] { InquireThroughDecoder(perThread); });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    return threads * perThread / (Seconds() - start);
}

}  // namespace

int main() {
    // One system keeps the driver alive between the commands measured.
    qor::Packet700 alloc(0x0001, 3);
    alloc.PutInt(0, 0);
    alloc.PutInt(1, 0);
    alloc.PutIdOut(2, 0);
    QDVgaCommandDecoder(alloc.Data());
    // The direct loop below calls through DriverSingleton, so a null one must end the run here.
    if (DriverSingleton == nullptr || alloc.GetInt(2) == 0) {
        std::printf("no system could be allocated\n");
        return 1;
    }

    constexpr long kCalls = 400000;
    InquireThroughDecoder(10000);  // warm-up

    uint32_t format = 0;
    const double start = Seconds();
    for (long i = 0; i < kCalls; ++i) {
        DriverSingleton->InquireDriver(2159, 0, &format);
    }
    const double direct = kCalls / (Seconds() - start);
    const double one = Rate(1, kCalls);
    const double eight = Rate(8, kCalls / 4);

    std::printf("driver inquiry 2159, commands per second\n");
    std::printf("  direct call of InquireDriver     %12.0f\n", direct);
    std::printf("  decoder, 1 thread                %12.0f  (%.3f of direct)\n", one, one / direct);
    // This sets eight threads' sum against one thread's direct rate, so the ratio can exceed 1.
    std::printf("  decoder, 8 threads (aggregate)   %12.0f  (%.3f of direct)\n", eight, eight / direct);

    qor::Packet700 release(0x0002, 0, static_cast<uint32_t>(alloc.GetInt(2)));
    QDVgaCommandDecoder(release.Data());
    return 0;
}
