#include "dualhead/hardware/PreciseTimer.h"

#include <windows.h>

#include <cpuid.h>
#include <x86intrin.h>

namespace {

constexpr uint32_t kEflagsIdBit = 0x200000;
constexpr unsigned kCpuidFeatures = 1;
constexpr uint32_t kFeatureTsc = 0x10;
constexpr DWORD_PTR kFirstProcessor = 1;
constexpr uint32_t kCalibrationCount = 1000000;

// A spinning wait gives up this long after its own length, in case the counter stops
// (a processor put to sleep, a virtual machine that stops the counter): no wait is unbounded.
constexpr DWORD kSpinGraceMs = 1000;
constexpr uint32_t kSpinReadsPerClockCheck = 4096;

volatile LONG g_reportAbsent = 0;

// Published once: 0 none, 1 being written, 2 set.
volatile LONG g_frequencyState = 0;
uint64_t g_frequency = 0;

uint64_t PublishedFrequency() {
    return InterlockedCompareExchange(&g_frequencyState, 2, 2) == 2 ? g_frequency : 0;
}

// The first calibration that finishes becomes everyone's; a later one uses it.
uint64_t Publish(uint64_t frequency) {
    if (frequency == 0) {
        return 0;
    }
    if (InterlockedCompareExchange(&g_frequencyState, 1, 0) == 0) {
        g_frequency = frequency;
        InterlockedExchange(&g_frequencyState, 2);
        return frequency;
    }
    const uint64_t shared = PublishedFrequency();
    return shared != 0 ? shared : frequency;
}

// EFLAGS bit 21 can be toggled exactly when the processor has CPUID.
bool HasCpuid() {
    uint32_t before = 0;
    uint32_t after = 0;
    asm volatile(
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl %2, %1\n\t"
        "pushl %1\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %1\n\t"
        "pushl %0\n\t"
        "popfl\n\t"
        : "=&r"(before), "=&r"(after)
        : "i"(kEflagsIdBit)
        : "cc", "memory");
    return ((before ^ after) & kEflagsIdBit) != 0;
}

// EDX bit 4 of leaf 1 (0 when there is no counter).
uint32_t DetectCounter() {
    if (g_reportAbsent != 0 || !HasCpuid()) {
        return 0;
    }
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(kCpuidFeatures, eax, ebx, ecx, edx);
    return edx & kFeatureTsc;
}

uint64_t ReadCounter() { return __rdtsc(); }

uint32_t ProcessMask(uint32_t* systemMask) {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        process = 0;
        system = 0;
    }
    if (systemMask != nullptr) {
        *systemMask = static_cast<uint32_t>(system);
    }
    return static_cast<uint32_t>(process);
}

void PinProcess(uint32_t savedMask) {
    if (savedMask != kFirstProcessor) {
        SetProcessAffinityMask(GetCurrentProcess(), kFirstProcessor);
    }
}

void RestoreProcess(uint32_t savedMask) {
    // A mask that could not be read (0) is no mask to give back.
    if (savedMask != kFirstProcessor && savedMask != 0) {
        SetProcessAffinityMask(GetCurrentProcess(), savedMask);
    }
}

// Counter ticks over a known number of performance-counter ticks. The countdown is volatile:
// an optimising compiler removes a plain empty loop, and the interval then shrinks to nothing.
// A failed or empty performance-counter interval gives 0, which leaves the timer inert rather
// than dividing by zero or keeping a wild frequency.
uint64_t Calibrate() {
    LARGE_INTEGER performanceFrequency{};
    LARGE_INTEGER first{};
    LARGE_INTEGER second{};
    if (!QueryPerformanceFrequency(&performanceFrequency) || performanceFrequency.QuadPart <= 0 ||
        !QueryPerformanceCounter(&first)) {
        return 0;
    }
    const uint64_t firstTick = ReadCounter();
    volatile uint32_t countdown = kCalibrationCount;
    while (countdown != 0) {
        countdown = countdown - 1;
    }
    const uint64_t secondTick = ReadCounter();
    if (!QueryPerformanceCounter(&second) || second.QuadPart <= first.QuadPart) {
        return 0;
    }
    const uint64_t interval = static_cast<uint64_t>(second.QuadPart - first.QuadPart);
    const uint64_t ticks = secondTick - firstTick;
    const uint64_t perSecond = static_cast<uint64_t>(performanceFrequency.QuadPart);
    // ticks x perSecond / interval, split so that the product cannot overflow.
    return ticks / interval * perSecond + ticks % interval * perSecond / interval;
}

// The shared frequency, calibrated with the process pinned when it is still unknown.
uint64_t CalibrateShared(uint32_t savedMask) {
    const uint64_t known = PublishedFrequency();
    if (known != 0) {
        return known;
    }
    PinProcess(savedMask);
    const uint64_t frequency = Calibrate();
    RestoreProcess(savedMask);
    return Publish(frequency);
}

}  // namespace

PreciseTimer::PreciseTimer() {
    processMask_ = ProcessMask(&systemMask_);
    tscUsable_ = DetectCounter();
    if (tscUsable_ != 0) {
        frequency_ = CalibrateShared(processMask_);
    }
    unitsPerSecond_ = 1000000000ull;
}

PreciseTimer::~PreciseTimer() { Unpin(); }

void PreciseTimer::Reset() { startTick_ = 0; }

void PreciseTimer::Start() {
    startTick_ = 0;
    if (tscUsable_ == 0) {
        return;
    }
    if (pinned_ == 0) {
        Pin();
    }
    startTick_ = ReadCounter();
}

uint64_t PreciseTimer::GetElapsed() {
    if (tscUsable_ == 0 || startTick_ == 0 || frequency_ == 0) {
        return 0;
    }
    nowTick_ = ReadCounter();
    const uint64_t ticks = nowTick_ - startTick_;
    return ticks / frequency_ * unitsPerSecond_ +
           ticks % frequency_ * unitsPerSecond_ / frequency_;
}

uint64_t PreciseTimer::TicksOf(uint64_t duration) const {
    return duration / unitsPerSecond_ * frequency_ +
           duration % unitsPerSecond_ * frequency_ / unitsPerSecond_;
}

void PreciseTimer::SpinUntil(uint64_t target) {
    const DWORD began = GetTickCount();
    const DWORD limitMs =
        static_cast<DWORD>(target / (frequency_ / 1000 + 1)) + kSpinGraceMs;
    for (uint32_t reads = 1;; ++reads) {
        nowTick_ = ReadCounter();
        if (nowTick_ - startTick_ >= target) {
            return;
        }
        if (reads % kSpinReadsPerClockCheck == 0 && GetTickCount() - began > limitMs) {
            return;
        }
    }
}

void PreciseTimer::Wait(uint64_t duration) {
    if (tscUsable_ == 0 || startTick_ == 0) {
        return;
    }
    targetTicks_ = TicksOf(duration);
    SpinUntil(targetTicks_);
    startTick_ = 0;
    Unpin();
}

void PreciseTimer::StartAndWait(uint64_t duration) {
    Start();
    Wait(duration);
}

uint32_t PreciseTimer::SetTarget(uint64_t duration) {
    targetTicks_ = 0;
    if (tscUsable_ != 0) {
        targetTicks_ = TicksOf(duration);
    }
    return static_cast<uint32_t>(targetTicks_);
}

void PreciseTimer::WaitForTarget() {
    if (tscUsable_ == 0 || startTick_ == 0) {
        return;
    }
    SpinUntil(targetTicks_);
    startTick_ = 0;
    Unpin();
}

uint64_t PreciseTimer::GetFrequency() {
    const uint64_t known = PublishedFrequency();
    if (known != 0 || DetectCounter() == 0) {
        return known;
    }
    return CalibrateShared(ProcessMask(nullptr));
}

uint64_t PreciseTimer::ReadCounterIfUncalibrated() {
    if (PublishedFrequency() != 0 || DetectCounter() == 0) {
        return 0;
    }
    return ReadCounter();
}

void PreciseTimer::Pin() {
    pinned_ = 1;
    PinProcess(processMask_);
}

void PreciseTimer::RestoreAffinity() {
    pinned_ = 0;
    RestoreProcess(processMask_);
}

void PreciseTimer::Unpin() {
    if (pinned_ != 0) {
        RestoreAffinity();
    }
}

void PreciseTimer::ReportCounterAbsentForTests(bool absent) {
    InterlockedExchange(&g_reportAbsent, absent ? 1 : 0);
}

void PreciseTimer::ForgetFrequencyForTests() {
    g_frequency = 0;
    InterlockedExchange(&g_frequencyState, 0);
}
