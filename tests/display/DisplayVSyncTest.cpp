// The vertical-sync hook from the application through the stand-in core, over the emulated
// vertical blank and scan line of the system's DirectDraw device: the function's own thread,
// the named event's gate, a removal that ends the thread also while it waits at the gate or
// races with a call, and a second display whose calls go on. Without a DirectDraw device
// (Windows 7) the hook is refused.
#include "display/DisplayFixture.h"

#include "standins/core/app/CommandPacket.h"

namespace {

using qor::Packet700;
using test::DisplayFixture;

constexpr long kVSync = 9;
constexpr long kRemoveVSync = 0x4000009;

struct VSyncCalls {
    volatile LONG count = 0;
    volatile LONG firstArgument = 0;
    volatile LONG thread = 0;
    // Set once the removal has returned: a call after that is a fault.
    volatile LONG removed = 0;
    volatile LONG lateCalls = 0;
};

void WINAPI OnVSync(long event, long /*line*/, void* data) {
    auto* calls = static_cast<VSyncCalls*>(data);
    if (InterlockedIncrement(&calls->count) == 1) {
        InterlockedExchange(&calls->firstArgument, event);
        InterlockedExchange(&calls->thread, static_cast<LONG>(GetCurrentThreadId()));
    }
    if (calls->removed != 0) {
        InterlockedIncrement(&calls->lateCalls);
    }
}

bool HasDirectDraw() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    return version.dwMajorVersion < 6;
}

class DisplayVSyncTest : public DisplayFixture {
protected:
    int32_t Hook(long display, long type, VSyncCalls* calls) {
        Packet700 packet(0x040B, 5, static_cast<uint32_t>(local_));
        packet.PutId(0, display);
        packet.PutInt(1, type);
        packet.PutAddress(2, type == kVSync ? reinterpret_cast<const void*>(&OnVSync) : nullptr);
        packet.PutAddress(3, calls);
        packet.PutAddress(4, nullptr);
        return commands_.Send(packet) ? packet.Status() : qor::kStatusFailed;
    }
    // Waits at most about 2 s for the count to pass `above`.
    static bool CalledBeyond(const VSyncCalls& calls, LONG above) {
        for (int tries = 0; tries < 200 && calls.count <= above; ++tries) {
            Sleep(10);
        }
        return calls.count > above;
    }
    // The count once it has not changed for 100 ms (at most about 2 s).
    static LONG SettledCount(const VSyncCalls& calls) {
        LONG last = calls.count;
        for (int tries = 0; tries < 20; ++tries) {
            Sleep(100);
            if (calls.count == last) {
                return last;
            }
            last = calls.count;
        }
        return -1;
    }
};

TEST_F(DisplayVSyncTest, RefusedWithoutDirectDraw) {
    if (HasDirectDraw()) {
        GTEST_SKIP() << "the system has a DirectDraw device";
    }
    const long display = Display();
    VSyncCalls calls;
    EXPECT_EQ(3, Hook(display, kVSync, &calls));
    EXPECT_EQ(9041, Error());
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayVSyncTest, CalledOnItsOwnThreadUntilRemoved) {
    if (!HasDirectDraw()) {
        GTEST_SKIP() << "no DirectDraw device";
    }
    const long display = Display();
    VSyncCalls calls;
    ASSERT_EQ(1, Hook(display, kVSync, &calls));
    ASSERT_TRUE(CalledBeyond(calls, 2));
    EXPECT_EQ(kVSync, calls.firstArgument);
    const DWORD thread = static_cast<DWORD>(calls.thread);
    EXPECT_NE(GetCurrentThreadId(), thread);
    ASSERT_EQ(1, Hook(display, kRemoveVSync, &calls));
    InterlockedExchange(&calls.removed, 1);
    EXPECT_FALSE(test::ThreadAlive(thread)) << "the removal returned before its thread ended";
    Sleep(50);
    EXPECT_EQ(0, calls.lateCalls);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(threadsBefore_, test::ProcessThreads());
}

TEST_F(DisplayVSyncTest, NamedEventGatesEachCall) {
    if (!HasDirectDraw()) {
        GTEST_SKIP() << "no DirectDraw device";
    }
    const long display = Display();
    VSyncCalls calls;
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3159, -9997));
    ASSERT_EQ(1, Hook(display, kVSync, &calls));
    const LONG gated = SettledCount(calls);
    ASSERT_GE(gated, 0);
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3160, 0));
        ASSERT_TRUE(CalledBeyond(calls, gated + step - 1));
        EXPECT_EQ(gated + step, SettledCount(calls)) << "one call for each release";
    }
    // Removed while it waits at the gate.
    const DWORD thread = static_cast<DWORD>(calls.thread);
    ASSERT_NE(0u, thread);
    ASSERT_EQ(1, Hook(display, kRemoveVSync, &calls));
    EXPECT_FALSE(test::ThreadAlive(thread));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayVSyncTest, RemovalRacesWithCallsAndLeavesOtherDisplays) {
    if (!HasDirectDraw()) {
        GTEST_SKIP() << "no DirectDraw device";
    }
    const long other = Display();
    VSyncCalls goOn;
    ASSERT_EQ(1, Hook(other, kVSync, &goOn));
    const long display = Display();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        VSyncCalls calls;
        ASSERT_EQ(1, Hook(display, kVSync, &calls));
        ASSERT_TRUE(CalledBeyond(calls, round % 3));
        ASSERT_EQ(1, Hook(display, kRemoveVSync, &calls));
        InterlockedExchange(&calls.removed, 1);
        EXPECT_FALSE(test::ThreadAlive(static_cast<DWORD>(calls.thread)));
        Sleep(5);
        EXPECT_EQ(0, calls.lateCalls);
    }
    const LONG before = goOn.count;
    EXPECT_TRUE(CalledBeyond(goOn, before)) << "the other display's calls stopped";
    // Freed with the hook still set: the free ends the thread.
    const DWORD thread = static_cast<DWORD>(goOn.thread);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, other));
    EXPECT_FALSE(test::ThreadAlive(thread));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(threadsBefore_, test::ProcessThreads());
}

}  // namespace
