// The precise timer on the real time-stamp counter: waits measured by the performance counter,
// the process pinned while a timer runs, the shared frequency, and the inert timer of a
// processor without a counter or of a calibration that cannot measure.

#include <gtest/gtest.h>
#include <windows.h>

#include "dualhead/hardware/PreciseTimer.h"
#include "support/ImportPatch.h"

namespace {

int64_t PerformanceNow() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

double PerformanceMicroseconds(int64_t from, int64_t to) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return double(to - from) * 1e6 / double(frequency.QuadPart);
}

DWORD_PTR ProcessMask() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
    return process;
}

// Counts the calls that reach a Windows function through the program's imports.
int g_setAffinityCalls = 0;
int g_frequencyQueries = 0;
BOOL WINAPI CountingSetAffinity(HANDLE, DWORD_PTR) {
    ++g_setAffinityCalls;
    return TRUE;
}
BOOL WINAPI MaskOfOne(HANDLE, PDWORD_PTR process, PDWORD_PTR system) {
    *process = 1;
    *system = 1;
    return TRUE;
}
BOOL WINAPI CountingFrequency(LARGE_INTEGER* frequency) {
    ++g_frequencyQueries;
    frequency->QuadPart = 10000000;
    return TRUE;
}
BOOL WINAPI StoppedCounter(LARGE_INTEGER* counter) {
    counter->QuadPart = 12345;
    return TRUE;
}

class PreciseTimerTest : public ::testing::Test {
protected:
    void TearDown() override {
        PreciseTimer::ReportCounterAbsentForTests(false);
        // The next test calibrates with the real performance counter again.
        PreciseTimer::ForgetFrequencyForTests();
    }
};

TEST_F(PreciseTimerTest, AWaitLastsAtLeastItsDurationWithTheProcessPinned) {
    const DWORD_PTR before = ProcessMask();
    PreciseTimer timer;
    ASSERT_NE(0u, PreciseTimer::GetFrequency()) << "this processor has a counter";
    const int64_t start = PerformanceNow();
    timer.Start();
    EXPECT_EQ(1u, ProcessMask());
    timer.Wait(100000);
    const int64_t end = PerformanceNow();
    EXPECT_GE(PerformanceMicroseconds(start, end), 100.0);
    EXPECT_EQ(before, ProcessMask()) << "the affinity is given back";
    EXPECT_EQ(0u, timer.GetElapsed()) << "a wait stops the timer";
}

// The frequency agrees with the performance counter: with a calibration loop that did not
// run, the interval would be one tick or none and the measurement far off.
TEST_F(PreciseTimerTest, ElapsedTimeAgreesWithThePerformanceCounter) {
    PreciseTimer timer;
    const int64_t start = PerformanceNow();
    timer.Start();
    Sleep(30);
    const uint64_t elapsed = timer.GetElapsed();
    const double measured = PerformanceMicroseconds(start, PerformanceNow()) * 1000.0;
    timer.Unpin();
    EXPECT_GT(double(elapsed), measured * 0.5);
    EXPECT_LT(double(elapsed), measured * 2.0);
}

TEST_F(PreciseTimerTest, AWaitWithoutAStartReturnsAtOnce) {
    PreciseTimer timer;
    const DWORD_PTR before = ProcessMask();
    const int64_t start = PerformanceNow();
    timer.Wait(2000000000ull);  // 2 s: far longer than the test allows
    timer.Start();
    timer.Wait(1000);
    timer.Wait(2000000000ull);  // already waited
    EXPECT_LT(PerformanceMicroseconds(start, PerformanceNow()), 1000000.0);
    EXPECT_EQ(before, ProcessMask());
}

TEST_F(PreciseTimerTest, AProcessOnTheFirstProcessorIsNeverRepinned) {
    g_setAffinityCalls = 0;
    test::ImportPatch masks(nullptr, "KERNEL32.DLL", "GetProcessAffinityMask",
                            reinterpret_cast<void*>(MaskOfOne));
    test::ImportPatch sets(nullptr, "KERNEL32.DLL", "SetProcessAffinityMask",
                           reinterpret_cast<void*>(CountingSetAffinity));
    ASSERT_TRUE(masks.Installed() && sets.Installed());
    PreciseTimer::ForgetFrequencyForTests();
    {
        PreciseTimer timer;  // calibrates, pinned
        timer.Start();
        timer.Wait(1000);
        timer.Start();
    }  // destroyed while started
    EXPECT_EQ(0, g_setAffinityCalls);
}

TEST_F(PreciseTimerTest, TheFrequencyIsCalibratedOnceForEveryTimer) {
    g_frequencyQueries = 0;
    test::ImportPatch queries(nullptr, "KERNEL32.DLL", "QueryPerformanceFrequency",
                              reinterpret_cast<void*>(CountingFrequency));
    ASSERT_TRUE(queries.Installed());
    PreciseTimer::ForgetFrequencyForTests();
    PreciseTimer first;
    const uint64_t frequency = PreciseTimer::GetFrequency();
    EXPECT_EQ(1, g_frequencyQueries);
    EXPECT_EQ(0u, PreciseTimer::ReadCounterIfUncalibrated());
    PreciseTimer second;
    EXPECT_EQ(1, g_frequencyQueries);
    EXPECT_EQ(frequency, PreciseTimer::GetFrequency());
}

// A processor without a counter, and a performance counter that does not move during the
// calibration (no interval to divide by): the timer is inert, nothing is pinned.
TEST_F(PreciseTimerTest, AnInertTimerMeasuresNothingAndWaitsForNothing) {
    for (const bool absent : {true, false}) {
        SCOPED_TRACE(absent ? "no counter" : "no performance-counter interval");
        PreciseTimer::ForgetFrequencyForTests();
        PreciseTimer::ReportCounterAbsentForTests(absent);
        test::ImportPatch stopped(nullptr, "KERNEL32.DLL", "QueryPerformanceCounter",
                                  reinterpret_cast<void*>(StoppedCounter));
        ASSERT_TRUE(stopped.Installed());
        PreciseTimer timer;
        EXPECT_EQ(0u, PreciseTimer::GetFrequency());
        const DWORD start = GetTickCount();
        timer.Start();
        EXPECT_EQ(0u, timer.GetElapsed());
        timer.Wait(2000000000ull);
        EXPECT_LT(GetTickCount() - start, 1000u);
        EXPECT_EQ(0u, timer.SetTarget(1000000));
        if (absent) {
            EXPECT_EQ(0u, PreciseTimer::ReadCounterIfUncalibrated());
        }
        PreciseTimer::ReportCounterAbsentForTests(false);
    }
}

}  // namespace
