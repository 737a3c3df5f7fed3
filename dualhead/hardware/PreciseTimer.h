// Short intervals measured and waited for on the processor's time-stamp counter, in
// nanoseconds: the hardware settling times of the dual-head outputs (100 us to a few hundred
// ms). While a timer runs the process is held on processor mask 1, so that every reading comes
// from one counter. Where the processor has no counter, or its frequency cannot be calibrated,
// the timer is inert: every measurement is 0 and every wait returns at once.
//
// One thread uses a timer at a time; the calibrated frequency is shared by every timer of the
// process.
#pragma once

#include <cstdint>

class PreciseTimer {
public:
    // PreciseTimer::Initialize: reads the affinity masks, detects the counter and calibrates
    // the shared frequency when it is still unknown.
    PreciseTimer();
    // Gives the affinity back when the timer still holds it.
    ~PreciseTimer();
    PreciseTimer(const PreciseTimer&) = delete;
    PreciseTimer& operator=(const PreciseTimer&) = delete;

    void Reset();
    // Pins the process and notes the counter.
    void Start();
    // Nanoseconds since Start; 0 when the timer is inert or not started.
    uint64_t GetElapsed();
    // Busy-waits until `duration` nanoseconds have passed since Start, then stops and unpins;
    // at once when the timer is inert or not started.
    void Wait(uint64_t duration);
    void StartAndWait(uint64_t duration);
    // The wait's length in counter ticks for WaitForTarget; its low 32 bits are returned.
    uint32_t SetTarget(uint64_t duration);
    void WaitForTarget();

    // Ticks per second, calibrated on first use; 0 when there is no usable counter.
    static uint64_t GetFrequency();
    // The counter while the frequency is unknown and a counter is present, else 0.
    static uint64_t ReadCounterIfUncalibrated();

    void Pin();
    void RestoreAffinity();
    void Unpin();

    // Test switches: the detection reports no counter from now on (until switched back), and
    // the shared frequency is forgotten, so that the next timer calibrates again.
    static void ReportCounterAbsentForTests(bool absent);
    static void ForgetFrequencyForTests();

private:
    // Ticks of `duration` nanoseconds at `frequency`, without overflowing the 64-bit product.
    uint64_t TicksOf(uint64_t duration) const;
    // Reads the counter until `target` ticks have passed since the start.
    void SpinUntil(uint64_t target);

    uint32_t tscUsable_ = 0;
    uint32_t pinned_ = 0;
    uint64_t unitsPerSecond_ = 1000000000ull;
    uint64_t startTick_ = 0;
    uint64_t nowTick_ = 0;
    uint64_t targetTicks_ = 0;
    uint32_t processMask_ = 0;
    uint32_t systemMask_ = 0;
    // The shared frequency as this timer found it (the shared word may still be being set by
    // another thread's calibration).
    uint64_t frequency_ = 0;
};
