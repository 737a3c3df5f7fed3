// Commands of several threads on one driver: a system freed while another thread's operation
// runs on it, a binding released while another thread's command was just given it, and the
// last system freed while another thread's command still holds an error.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "command/NestingDriver.h"
#include "command/SystemCall.h"
#include "support/ThreadStep.h"
#include "vga/system/InstanceTables.h"

namespace {

using test::Step;

using test::LinkedDriverTest;
using test::NestingTest;

// How long each race runs: many thousand rounds of the window it aims at, and bounded.
constexpr auto kRaceTime = std::chrono::seconds(3);

// The buffer-type list of system item 2063.
constexpr size_t kTypeListBytes = 168;

class RaceClock {
public:
    bool Running() const { return std::chrono::steady_clock::now() - start_ < kRaceTime; }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

using SystemLifetimeTest = LinkedDriverTest;

TEST_F(SystemLifetimeTest, InquiriesOfASystemFreedMeanwhileAnswerTheListOrMinusOne) {
    int32_t kept = 0, target = 0;
    ASSERT_EQ(1, test::Alloc(driver, &kept));  // keeps the driver
    ASSERT_EQ(1, test::Alloc(driver, &target));
    uint8_t expected[kTypeListBytes];
    ASSERT_EQ(1, driver.InquireSystem(target, 2063, expected));
    ASSERT_EQ(1, driver.FreeVgaSystem(target));

    std::atomic<bool> stop{false};
    std::atomic<long> freerFailures{0};
    std::thread freer([&] {
        const qor::app::Commands commands = test::LinkedDriver();
        while (!stop) {
            int32_t id = 0;
            freerFailures += test::Alloc(commands, &id) != 1 || id != target;
            freerFailures += commands.FreeVgaSystem(id) != 1;
        }
    });
    // Two inquiring threads, so that the free meets an inquiry in flight often.
    std::atomic<long> answered{0}, wrong{0};
    auto inquire = [&] {
        const qor::app::Commands commands = test::LinkedDriver();
        for (RaceClock clock; clock.Running();) {
            uint8_t list[kTypeListBytes + 8];
            std::memset(list, 0xEE, sizeof(list));
            const int32_t status = commands.InquireSystem(target, 2063, list);
            bool untouchedTail = true;
            for (size_t i = kTypeListBytes; i < sizeof(list); ++i) {
                untouchedTail = untouchedTail && list[i] == 0xEE;
            }
            if (status == 1) {
                ++answered;
                wrong += std::memcmp(list, expected, kTypeListBytes) != 0 || !untouchedTail;
            } else {
                bool untouched = untouchedTail;
                for (size_t i = 0; i < kTypeListBytes; ++i) {
                    untouched = untouched && list[i] == 0xEE;
                }
                wrong += status != -1 || !untouched;
            }
        }
    };
    std::thread second(inquire);
    inquire();
    second.join();
    stop = true;
    freer.join();
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(0, freerFailures.load());
    EXPECT_GT(answered.load(), 0);
    EXPECT_EQ(1, DriverSingleton->CountSystems());
}

// A display record of the test's own in a system's table, so that the system's deletion shows.
std::atomic<int> g_displaysDeleted{0};
struct CountedDisplay : DisplayTableEntry {
    ~CountedDisplay() override { ++g_displaysDeleted; }
};

using HeldSystemTest = NestingTest;

TEST_F(HeldSystemTest, AFreedSystemLosesItsIdAtOnceAndGoesWithItsLastCall) {
    int32_t kept = 0, target = 0;
    ASSERT_EQ(1, test::Alloc(driver, &kept));
    ASSERT_EQ(1, test::Alloc(driver, &target));
    g_displaysDeleted = 0;
    Step inside, freed;
    bool aliveWhileHeld = false;
    nesting->action = [&](ErrorRecord&) {
        // What a routed operation does: hold the system it looked up for as long as it runs.
        SystemCall held(*DriverSingleton, target);
        if (held.Get() == nullptr) {
            return -1L;
        }
        held.Get()->AddDisplay(new CountedDisplay);
        inside.Signal();
        if (!freed.Wait()) {
            return -1L;
        }
        aliveWhileHeld = held.Get()->SystemId() == target && held.Get()->DisplayCount() == 1 &&
                         g_displaysDeleted == 0;
        return 1L;
    };
    int32_t holderStatus = 0;
    std::thread holder([&] {
        qor::Packet700 packet = NestedPacket(static_cast<uint32_t>(kept));
        test::LinkedDriver().Send(packet);
        holderStatus = packet.Status();
    });
    ASSERT_TRUE(inside.Wait());
    EXPECT_EQ(1, driver.FreeVgaSystem(target));
    int32_t type = 0x5A5A;
    EXPECT_EQ(-1, driver.InquireSystem(target, 2000, &type)) << "the id must go at once";
    EXPECT_EQ(0x5A5A, type);
    EXPECT_EQ(1, DriverSingleton->CountSystems());
    EXPECT_EQ(0, g_displaysDeleted.load());
    // The freed id is free for a new system while the old one still lives.
    int32_t again = 0;
    EXPECT_EQ(1, test::Alloc(driver, &again));
    EXPECT_EQ(target, again);
    EXPECT_EQ(1, driver.FreeVgaSystem(again));
    freed.Signal();
    holder.join();
    EXPECT_EQ(1, holderStatus);
    EXPECT_TRUE(aliveWhileHeld);
    EXPECT_EQ(1, g_displaysDeleted.load()) << "the last call deletes the freed system";
}

using BindingRaceTest = LinkedDriverTest;

TEST_F(BindingRaceTest, AReleaseOnAnotherThreadNeverSkipsACommandGivenItsBinding) {
    constexpr uint32_t kKey = 77;
    std::atomic<bool> stop{false};
    std::thread releaser([&] {
        const qor::app::Commands commands = test::LinkedDriver();
        while (!stop) {
            commands.ReleaseCaller(kKey, 4);
        }
    });
    long rounds = 0, skipped = 0;
    for (RaceClock clock; clock.Running(); ++rounds) {
        uint32_t format = 0;
        qor::Packet700 packet(0x1803, 3);
        packet.SetBindingKey(kKey);
        packet.PutInt(0, 2159);
        packet.PutInt(1, 0);
        packet.PutAddress(2, &format, qor::kAttributeOut);
        driver.Send(packet);
        skipped += packet.Status() != 1 || format != 700;
    }
    stop = true;
    releaser.join();
    EXPECT_EQ(0, skipped) << "of " << rounds;
}

using DriverEndTest = NestingTest;

TEST_F(DriverEndTest, TheLastFreeKeepsTheErrorOfACommandStillRunning) {
    int32_t id = 0;
    ASSERT_EQ(1, test::Alloc(driver, &id));
    Step inside, freed;
    nesting->action = [&](ErrorRecord& rec) {
        inside.Signal();
        if (!freed.Wait()) {
            return -1L;
        }
        rec.SetError(222, 1);
        return 1L;
    };
    int32_t status = 0;
    qor::app::DriverError fetched{};
    std::thread other([&] {
        const qor::app::Commands commands = test::LinkedDriver();
        qor::Packet700 packet = NestedPacket(static_cast<uint32_t>(id));
        commands.Send(packet);
        status = packet.Status();
        fetched = commands.FetchDriverError();
    });
    ASSERT_TRUE(inside.Wait());
    EXPECT_EQ(1, driver.FreeVgaSystem(id));
    freed.Signal();
    other.join();
    EXPECT_EQ(3, status);
    EXPECT_EQ(222, fetched.code);
    EXPECT_EQ(1, fetched.subCodes[0]);
    // Neither command ends the driver: the free left a command running, and the command that
    // left last was no free. The next module fetch does.
    ASSERT_NE(nullptr, DriverSingleton);
    EXPECT_EQ(0, DriverSingleton->CountSystems());
    EXPECT_EQ("VGA", driver.FetchErrorModule());
    EXPECT_EQ(nullptr, DriverSingleton);
}

}  // namespace
