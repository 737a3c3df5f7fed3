// The decoder and the dispatcher: function codes, status words, error records, bindings and
// the driver's lifetime, with the driver linked into the test.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "command/DriverGlobals.h"
#include "command/FunctionCodes.h"
#include "command/DriverFixture.h"
#include "command/NestingDriver.h"
#include "live/VgaSystem.h"

namespace {

using test::LinkedDriverTest;
using test::NestingTest;

// A packet of `count` integer parameters, each 0 unless given.
qor::Packet700 IntPacket(uint32_t code, int count, uint32_t system = 0) {
    // The constructor's count and the number of appended parameters agree, so a packet from here
    // is well formed and a refusal comes from its code or its system, not its layout.
    qor::Packet700 packet(code, count, system);
    for (int i = 0; i < count; ++i) {
        packet.PutInt(i, 0);
    }
    return packet;
}

using DriverInquireTest = LinkedDriverTest;

// The 12-byte buffer is longer than either answer and filled with 0xAB, so the first byte past an
// answer shows an overrun: byte 4 after the 4-byte format, byte 8 after the 8-byte version.
TEST_F(DriverInquireTest, AnswersVersionAndFormatOverBothFormats) {
    uint8_t result[12];
    std::memset(result, 0xAB, sizeof(result));
    EXPECT_EQ(1, driver.InquireDriver(2159, result));
    EXPECT_EQ(700u, qor::LoadU32(result));
    EXPECT_EQ(0xAB, result[4]) << "format is 4 bytes";

    std::memset(result, 0xAB, sizeof(result));
    EXPECT_EQ(1, driver.InquireDriver(1, result));
    EXPECT_EQ(7.0, qor::LoadDouble(result));
    EXPECT_EQ(0xAB, result[8]) << "version is 8 bytes";

    // Item 5 is answered with 1 although nothing is stored, as byte 0 still holds 0xAB. A status
    // of 1 therefore does not prove that the result was filled.
    std::memset(result, 0xAB, sizeof(result));
    EXPECT_EQ(1, driver.InquireDriver(5, result));
    EXPECT_EQ(0xAB, result[0]);
    EXPECT_EQ(1, driver.InquireDriver(1, nullptr));

    // The same opcode goes through the 610 layout, with the item in slot 0 and the result address
    // in slot 2, the same indices that a 700 packet uses for its parameters.
    qor::Packet610 fixed(0x1803);
    uint32_t format = 0;
    fixed.SetInt(0, 2159);
    fixed.SetAddress(2, &format);
    driver.Send(fixed);
    EXPECT_EQ(1, fixed.Status());
    EXPECT_EQ(700u, format);
}

using DispatchTest = LinkedDriverTest;

// Each status is preset to 0x55, which is neither expected value, so a command that left the
// status word alone would fail here instead of passing by luck.
TEST_F(DispatchTest, UnsupportedCodesAnswerMinusOneAndServicesAnswerOne) {
    struct Case {
        uint32_t code;
        int32_t status;
    };
    const Case cases[] = {
        {0x0215, -1}, {0x1003, -1}, {0x1C02, -1}, {0x3000, -1}, {0x0C01, -1}, {0x0801, -1},
        {0x2417, -1}, {0x1801, -1}, {0x0005, -1}, {0x0601, -1},
        {0x1E01, 1}, {0x1E02, 1}, {0x1805, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        qor::Packet700 packet = IntPacket(c.code, 12, 1);
        packet.SetStatus(0x55);
        driver.Send(packet);
        EXPECT_EQ(c.status, packet.Status());
    }
}

// Bit 31 of the function code marks a raw packet. 0x80003000 and 0x00003000 differ in that bit
// alone: the first leaves the caller's 0x50 in place, the second is answered with -1 like other
// unsupported codes.
TEST_F(DispatchTest, RawPacketsKeepTheCallersStatus) {
    qor::Packet700 packet = IntPacket(0x80003000u, 2, 1);
    packet.SetStatus(0x50);
    driver.Send(packet);
    EXPECT_EQ(0x50, packet.Status());

    qor::Packet700 plain = IntPacket(0x00003000u, 2, 1);
    plain.SetStatus(0x50);
    driver.Send(plain);
    EXPECT_EQ(-1, plain.Status());
}

// The whole packet is compared, status word included, so not even a refusal may be written. That
// no driver gets built matters beyond this test: the fixture's SetUp sends format 611 as well
// (bytes 0x63, 0x02) and then requires a null DriverSingleton.
TEST_F(DispatchTest, UnknownFormatsAreLeftUntouchedAndReachNoCore) {
    qor::Packet700 packet = IntPacket(0x1803, 3);
    packet.SetFormat(611);
    const std::vector<uint8_t> before = packet.Bytes();
    QorTestClearLog();
    driver.Send(packet);
    EXPECT_EQ(before, packet.Bytes());
    EXPECT_EQ("", CoreLog());
    EXPECT_EQ(nullptr, DriverSingleton);
}

// A status of 3 is the 1 of an answered command plus the error bit 2. The id starts at -1 to show
// that a refused allocation still writes 0 to it.
TEST_F(DispatchTest, OldCoreRefusesSystemsAndTheErrorIsFetchable) {
    ASSERT_EQ(1, QorTestSetCoreVersion(4.0));
    int32_t id = -1;
    EXPECT_EQ(3, test::Alloc(driver, &id));
    EXPECT_EQ(0, id);

    // The fetch itself carries the error bit while the record holds the error.
    qor::app::DriverError codes;
    // Two fetches in a row both find error 237, so fetching neither clears the record nor counts
    // as the kind of command that does. Code and message can be read one after the other.
    EXPECT_EQ(3, (codes = driver.FetchDriverError()).status);
    EXPECT_EQ(237, codes.code);
    qor::app::DriverError texts;
    EXPECT_EQ(3, (texts = driver.FetchDriverError()).status);
    EXPECT_EQ("Cannot allocate system: QOR and driver dlls not compatible.", texts.message);

    // Any other top-level command starts by clearing the record.
    uint32_t format = 0;
    EXPECT_EQ(1, driver.InquireDriver(2159, &format));
    EXPECT_EQ(1, (codes = driver.FetchDriverError()).status);
    EXPECT_EQ(0, codes.code);
    // This fetch has to come last, because it deletes the driver and the error record with it.
    EXPECT_EQ("VGA", driver.FetchErrorModule());
    EXPECT_EQ(nullptr, DriverSingleton) << "a kind-3 fetch without systems ends the driver";
}

// Ids run from 1 to 16 and a new system takes a free one in that range. The seventeenth allocation
// fails with status 3 and id 0, and leaves the sixteen existing systems in place.
TEST_F(DispatchTest, SixteenSystemsThenTableFullAndIdsReused) {
    std::vector<int32_t> ids;
    for (int i = 0; i < 16; ++i) {
        int32_t id = 0;
        ASSERT_EQ(1, test::Alloc(driver, &id));
        ids.push_back(id);
        EXPECT_EQ(i + 1, id);
    }
    int32_t id = -1;
    EXPECT_EQ(3, test::Alloc(driver, &id));
    EXPECT_EQ(0, id);
    qor::app::DriverError texts;
    (texts = driver.FetchDriverError()).status;
    EXPECT_EQ("Too many systems of that type allocated.", texts.message);
    EXPECT_EQ(16, DriverSingleton->CountSystems());

    // The free answers 1, not 3: as a new top-level command it first clears the table-full error.
    // Fifteen systems remain and the gap at 3 is filled again, so a caller must not keep using an
    // id after freeing it.
    EXPECT_EQ(1, driver.FreeVgaSystem(3));
    EXPECT_EQ(1, test::Alloc(driver, &id));
    EXPECT_EQ(3, id);
}

// Format 610 has a fixed return slot, 12, for the new id. Its -1 is replaced by 1, the first id of
// an empty table.
TEST_F(DispatchTest, Format610AllocationWritesTheIdIntoTheReturnSlot) {
    qor::Packet610 packet(0x0001);
    packet.SetInt(0, 0);
    packet.SetInt(1, 0);
    packet.SetInt(12, -1);
    driver.Send(packet);
    EXPECT_EQ(1, packet.Status());
    EXPECT_EQ(1, packet.GetInt(12));
}

using LifetimeTest = LinkedDriverTest;

// The driver lives as long as one system does. Freeing a leaves b, and the ids 0 and 17 lie just
// outside the range 1 to 16, so they are refused with -1 and change nothing. Only the free of b
// deletes the driver.
TEST_F(LifetimeTest, LastFreeEndsTheDriverAndTheNextCommandBuildsItAgain) {
    int32_t a = 0, b = 0;
    ASSERT_EQ(1, test::Alloc(driver, &a));
    ASSERT_EQ(1, test::Alloc(driver, &b));
    EXPECT_EQ(1, driver.FreeVgaSystem(a));
    EXPECT_NE(nullptr, DriverSingleton);
    EXPECT_EQ(-1, driver.FreeVgaSystem(0));
    EXPECT_EQ(-1, driver.FreeVgaSystem(17));
    EXPECT_NE(nullptr, DriverSingleton);
    // Clearing the log here limits the count below to what follows, so the one version inquiry
    // found must belong to the rebuilt driver and not to the first one.
    QorTestClearLog();
    EXPECT_EQ(1, driver.FreeVgaSystem(b));
    EXPECT_EQ(nullptr, DriverSingleton);

    // The new driver asks the core's version again.
    ASSERT_EQ(1, test::Alloc(driver, &a));
    EXPECT_EQ(1, Count(CoreLog(), "CoreAppInquire(1,"));
}

// The third argument is the status placed in the packet beforehand, and it comes back unchanged,
// 0x55 and then 0x77. A caller cannot learn from the status whether a release did anything. The
// first call still builds the driver.
TEST_F(LifetimeTest, ReleaseIsNeverAnsweredAndMayBeTheFirstCommand) {
    EXPECT_EQ(0x55, driver.ReleaseCaller(0, 0, 0x55));
    EXPECT_NE(nullptr, DriverSingleton);
    EXPECT_EQ(0x77, driver.ReleaseCaller(0, 6, 0x77));
    driver.FetchErrorModule();
}

TEST_F(LifetimeTest, ErrorRecordAddressAndClearAreAnsweredByTheDispatcher) {
    // The driver's construction may already ask the core's version (to place the adapters'
    // frame buffers), so the old core is in place before the first command.
    ASSERT_EQ(1, QorTestSetCoreVersion(4.0));
    uint32_t address = 0;
    // System 9 was never allocated, yet item 2068 succeeds, so it is answered before any system is
    // looked up. The result is the address of the record itself, narrowed to 32 bits, and it is
    // good only while that record exists.
    EXPECT_EQ(1, driver.InquireSystem(9, 2068, &address));
    ASSERT_NE(nullptr, DriverSingleton);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(DriverSingleton->FirstErrorRecord()), address);
    EXPECT_EQ(1, driver.InquireSystem(9, 2068, nullptr));

    int32_t id = 0;
    EXPECT_EQ(3, test::Alloc(driver, &id));
    EXPECT_EQ(1, driver.ControlSystem(0, 2099, 0));
    qor::app::DriverError codes;
    (codes = driver.FetchDriverError()).status;
    EXPECT_EQ(0, codes.code);
}

// Release kind 2 drops the calling thread's record together with its error 237, but leaves the
// driver standing although it has no systems. The list stays empty until the next command needs a
// record, and the fetch then reads code 0 from a new one.
TEST_F(LifetimeTest, ReleasingTheThreadRecordGivesAFreshOne) {
    ASSERT_EQ(1, QorTestSetCoreVersion(4.0));
    int32_t id = 0;
    EXPECT_EQ(3, test::Alloc(driver, &id));
    driver.ReleaseCaller(0, 2);
    EXPECT_EQ(nullptr, DriverSingleton->FirstErrorRecord());
    qor::app::DriverError codes;
    (codes = driver.FetchDriverError()).status;
    EXPECT_EQ(0, codes.code);
    EXPECT_NE(nullptr, DriverSingleton->FirstErrorRecord());
}

// Parameter 1 selects the kind, here 1 for the codes, and parameters 2 to 5 are the four result
// addresses. Null is a valid way to decline a result, so the status is 1 and not -1.
TEST_F(LifetimeTest, NullResultAddressesReceiveNothing) {
    qor::Packet700 fetch(0x1802, 6);
    fetch.PutInt(0, 0);
    fetch.PutInt(1, 1);
    for (int k = 2; k < 6; ++k) {
        fetch.PutAddress(k, nullptr);
    }
    driver.Send(fetch);
    EXPECT_EQ(1, fetch.Status());
}

// The action runs inside a command, at depth 1, and shares one record with the commands it sends.
// Error 205 goes in first, so the nested command reports 3 and the later 217 is dropped. Clearing
// at every depth would lose the outer command's error.
TEST_F(NestingTest, OnlyTheOutermostCommandClearsAndNestedErrorsKeepTheFirst) {
    int32_t id = 0;
    ASSERT_EQ(1, test::Alloc(driver, &id));
    int32_t nestedStatus = 0;
    const int32_t status = RunNested([&](ErrorRecord& rec) {
        rec.SetError(205, 1);
        EXPECT_EQ(1, rec.GetDepth());
        // A nested command does not clear; its own error loses to the first.
        qor::app::DriverError codes;
        nestedStatus = driver.ControlSystem(id, 2017, 0);
        (codes = driver.FetchDriverError()).status;
        EXPECT_EQ(205, codes.code);
        rec.SetError(217);
        return 1L;
    });
    EXPECT_EQ(3, status);
    EXPECT_EQ(3, nestedStatus) << "a nested command reports the shared error";
    qor::app::DriverError codes;
    (codes = driver.FetchDriverError()).status;
    EXPECT_EQ(205, codes.code);
    EXPECT_EQ(1, codes.subCodes[0]);
}

// Deleting the driver inside the nested free would pull the record from under the outer command,
// which still writes 206 to it. Thus the free only removes the system, and the driver stays with
// none.
TEST_F(NestingTest, ANestedFreeOfTheLastSystemLeavesTheDriverToTheNextModuleFetch) {
    int32_t id = 0;
    ASSERT_EQ(1, test::Alloc(driver, &id));
    // Comparing with this pointer later tells a driver that stayed from one that was deleted and
    // built again, which a check against null could not.
    VgaDriver* const self = DriverSingleton;
    bool aliveInside = false;
    const int32_t status = RunNested([&](ErrorRecord& rec) {
        EXPECT_EQ(1, driver.FreeVgaSystem(id));
        aliveInside = DriverSingleton == self && self->CountSystems() == 0;
        rec.SetError(206);  // after the free: it must stay fetchable
        return 1L;
    });
    EXPECT_TRUE(aliveInside);
    EXPECT_EQ(3, status);
    // The outer command is no free and no module fetch: it does not end the driver.
    ASSERT_EQ(self, DriverSingleton);
    qor::app::DriverError codes;
    (codes = driver.FetchDriverError()).status;
    EXPECT_EQ(206, codes.code);
    EXPECT_EQ("VGA", driver.FetchErrorModule());
    EXPECT_EQ(nullptr, DriverSingleton);
}

// The release takes effect when the outer command leaves. Until then the record accepts 206 and
// supplies the error bit for status 3; the fetch afterwards meets a new record, so the error has
// gone with the old one.
TEST_F(NestingTest, ANestedReleaseOfTheThreadRecordWaitsForTheOuterCommand) {
    int32_t id = 0;
    ASSERT_EQ(1, test::Alloc(driver, &id));
    const int32_t status = RunNested([&](ErrorRecord& rec) {
        driver.ReleaseCaller(0, 2);
        rec.SetError(206);  // the record still exists
        return 1L;
    });
    EXPECT_EQ(3, status);
    qor::app::DriverError codes;
    (codes = driver.FetchDriverError()).status;
    EXPECT_EQ(0, codes.code) << "the released record was replaced by a fresh one";
}

// Status 3 does not mean that the free failed. The system is gone, as the count of 0 shows, and
// the error bit stems from 201 in the shared record. The driver is kept so that the error can
// still be fetched.
TEST_F(NestingTest, AFreeThatRecordsAnErrorKeepsTheDriverUntilAModuleFetch) {
    int32_t id = 0;
    ASSERT_EQ(1, test::Alloc(driver, &id));
    RunNested([&](ErrorRecord& rec) {
        rec.SetError(201);
        EXPECT_EQ(3, driver.FreeVgaSystem(id));
        return 1L;
    });
    EXPECT_NE(nullptr, DriverSingleton);
    EXPECT_EQ(0, DriverSingleton->CountSystems());
    EXPECT_EQ("VGA", driver.FetchErrorModule());
    EXPECT_EQ(nullptr, DriverSingleton);
}

using BadInputTest = LinkedDriverTest;

// Item 2068 needs no existing system, so the unspoiled packet would be answered with 1 although
// system 1 was never allocated. Each -1 is thus owed to the one change that spoil makes, and the
// pattern in result shows that no address was used before the refusal.
TEST_F(BadInputTest, MalformedPacketsAnswerMinusOneWithoutWritingOutside) {
    struct Case {
        const char* what;
        std::function<void(qor::Packet700&)> spoil;
    };
    const Case cases[] = {
        {"negative parameter count", [](qor::Packet700& p) { p.SetParamCount(-3); }},
        {"parameter past the packet size", [](qor::Packet700& p) { p.SetPacketSize(p.PacketSize() - 3); }},
        {"more parameters than bytes", [](qor::Packet700& p) { p.SetParamCount(9); }},
        {"fewer parameters than the opcode reads", [](qor::Packet700& p) { p.SetParamCount(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t result = 0xCCCCCCCC;
        qor::Packet700 packet(0x0003, 2, 1);
        packet.PutInt(0, 2068);
        packet.PutAddress(1, &result);
        c.spoil(packet);
        driver.Send(packet);
        EXPECT_EQ(-1, packet.Status());
        EXPECT_EQ(0xCCCCCCCCu, result);
    }
}

// A kind-3 fetch on a driver without systems normally ends it, so its survival shows that the
// parameters are checked before the fetch has any effect. The well-formed fetch at the end then
// deletes the driver.
TEST_F(BadInputTest, AModuleFetchRefusedForItsPacketDoesNothingElse) {
    EXPECT_EQ(0x55, driver.ReleaseCaller(0, 0, 0x55));  // a driver without systems
    ASSERT_NE(nullptr, DriverSingleton);
    uint32_t module = 0xCCCCCCCC;
    qor::Packet700 fetch(0x1802, 3);  // kind 3 reads four addresses; the packet has one
    fetch.PutInt(0, 0);
    fetch.PutInt(1, 3);
    fetch.PutAddress(2, &module);
    driver.Send(fetch);
    EXPECT_EQ(-1, fetch.Status());
    EXPECT_EQ(0xCCCCCCCCu, module);
    EXPECT_NE(nullptr, DriverSingleton) << "a refused fetch must not end the driver";
    EXPECT_EQ("VGA", driver.FetchErrorModule());
    EXPECT_EQ(nullptr, DriverSingleton);
}

TEST_F(BadInputTest, AValueIsReadOnlyFromAPayloadThatHoldsIt) {
    int32_t id = 0;
    ASSERT_EQ(1, test::Alloc(driver, &id));
    // A 64 KB block: its address has a zero low half, so the bytes after a parameter without
    // payload (the next descriptor, then the low half of the next integer) can be made to
    // read as an address inside it.
    uint8_t* block = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, 0x10000, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(nullptr, block);
    std::memset(block, 0xCC, 0x10000);
    // With a block at 0x01230000, high is 0x0123. If a parameter without payload were read as 4
    // bytes, the next descriptor would give the low half and this value the high half: 0x0123
    // followed by the descriptor, an address inside the block. A wrong read therefore marks the
    // block instead of crashing.
    const uint32_t high = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block)) >> 16;

    struct Case {
        const char* what;
        std::function<void(qor::Packet700&)> build;
    };
    const Case cases[] = {
        {"address of a type without payload",
         [&](qor::Packet700& p) {
             p.PutInt(0, 2000);
             p.PutRaw(1, 12, 0, nullptr);
             p.PutInt(2, static_cast<int32_t>(high));
         }},
        {"address of a 4-byte type",
         [&](qor::Packet700& p) {
             // The integer holds the true address of the block, so its bits alone would work as a
             // result address. It has to be refused for its type.
             p.PutInt(0, 2000);
             p.PutInt(1, static_cast<int32_t>(reinterpret_cast<uintptr_t>(block)));
         }},
        {"item of a type without payload",
         [&](qor::Packet700& p) {
             p.PutRaw(0, 12, 0, nullptr);
             p.PutAddress(1, block);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qor::Packet700 packet(0x0003, 3, static_cast<uint32_t>(id));
        c.build(packet);
        // The cases append three, two and two parameters, but the constructor was told three.
        // Matching the count to what was appended leaves the parameter types as the reason for the
        // refusal.
        packet.SetParamCount(static_cast<int16_t>(packet.Appended()));
        const std::vector<uint8_t> before = packet.Bytes();
        driver.Send(packet);
        EXPECT_EQ(-1, packet.Status());
        // The status word, at byte 16, is the one part a refusal may change. Restoring it lets the
        // comparison cover every other byte of the packet.
        packet.SetStatus(qor::LoadU32(before.data() + 16));
        EXPECT_EQ(before, packet.Bytes()) << "the packet was written";
        size_t touched = 0;
        while (touched < 0x10000 && block[touched] == 0xCC) {
            ++touched;
        }
        EXPECT_EQ(0x10000u, touched) << "written at block + " << touched;
    }
    // The same inquiry with an address parameter answers.
    int32_t type = 0;
    EXPECT_EQ(1, driver.InquireSystem(id, 2000, &type));
    EXPECT_EQ(13, type);
    VirtualFree(block, 0, MEM_RELEASE);
}

TEST_F(BadInputTest, RandomPacketsNeverCrashOrWritePastThePacket) {
    // Structure is random (counts, sizes, types, opcodes, systems); payloads are zeros, so that
    // every value the driver reads as a caller address is null: a real caller's addresses are
    // its own business, the packet's layout is the decoder's.
    std::mt19937 random(20261226);
    constexpr size_t kMemory = 320;
    int32_t kept = 0;
    ASSERT_EQ(1, test::Alloc(driver, &kept));  // keeps the driver between packets
    const uint16_t opcodes[] = {0x0001, 0x0003, 0x0004, 0x0201, 0x0202, 0x0203, 0x0213,
                                0x0401, 0x040B, 0x1802, 0x1803, 0x1805, 0x0807, 0x1009,
                                0x2801, 0x6001, 0x3000, 0x0215, 0x2005, 0x1E01};
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> memory(kMemory, 0xEE);
        const int count = static_cast<int>(random() % 14);
        size_t at = 24;
        std::memset(memory.data(), 0, 24);
        // The bound sets aside 10 bytes for a parameter, 2 for its descriptor and 8 for payload,
        // and keeps 40 bytes at the end of the memory free for the overrun check.
        for (int i = 0; i < count && at + 10 <= kMemory - 40; ++i) {
            // Types 0 to 10 are used throughout; only the last parameter may, one time in four,
            // take a type from 11 to 511.
            const bool last = i == count - 1;
            const int type = last && random() % 4 == 0 ? 11 + static_cast<int>(random() % 501)
                                                       : static_cast<int>(random() % 11);
            qor::StoreU16(memory.data() + at, qor::ParamDescriptor(i, random() % 4, type));
            at += 2;
            for (int b = 0; b < qor::PayloadBytes(type); ++b) {
                memory[at++] = 0;
            }
        }
        // The header is 24 bytes: format at 0, parameter count at 2, packet size at 4, system at
        // 8, function code at 12 and status at 16.
        qor::StoreU16(memory.data(), 700);
        int16_t declared = static_cast<int16_t>(count);
        uint32_t size = static_cast<uint32_t>(at);
        // Three of five rounds on average spoil the header: a count that is 1 to 3 too high, a
        // count from -1 to -40, or a size cut short. A size of 60 loses 1 to 36 bytes and so stays
        // between 24 and 59, never less than the header. A size of 24 is left alone, which also
        // avoids a modulo by zero.
        switch (random() % 5) {
        case 0: declared = static_cast<int16_t>(count + 1 + random() % 3); break;
        case 1: declared = static_cast<int16_t>(-1 - static_cast<int>(random() % 40)); break;
        case 2: size = size > 24 ? size - 1 - random() % (size - 24) : size; break;
        default: break;
        }
        qor::StoreU16(memory.data() + 2, static_cast<uint16_t>(declared));
        qor::StoreU32(memory.data() + 4, size);
        // Systems that exist or not; never the one kept, which a random free would take.
        qor::StoreU32(memory.data() + 8, static_cast<uint32_t>(kept + 1 + random() % 4));
        qor::StoreU32(memory.data() + 12, opcodes[random() % (sizeof(opcodes) / sizeof(opcodes[0]))]);
        const std::vector<uint8_t> before = memory;
        QDVgaCommandDecoder(memory.data());
        // The check starts at the declared size, so in a shortened packet the bytes that were cut
        // off count as foreign too. The header is left out because the status is written there.
        for (size_t i = std::max<size_t>(size, 24); i < kMemory; ++i) {
            ASSERT_EQ(before[i], memory[i]) << "round " << round << " wrote past the packet at " << i;
        }
    }
    EXPECT_NE(nullptr, DriverSingleton);
}

using BindingTest = NestingTest;

// The command must stop before its operation: no buffer is made, and the id slot keeps 0x7777. The
// error, 202, is read from the core and not through a fetch from the driver.
TEST_F(BindingTest, ACommandWithoutItsBindingAnswersMinusOneAndDoesNothing) {
    int32_t id = 0;
    ASSERT_EQ(1, test::Alloc(driver, &id));
    nesting->bindingsFail = true;  // the binding of (system, key 0) is not made yet
    qor::Packet700 alloc(0x0213, 9, static_cast<uint32_t>(id));
    const int32_t values[] = {1, 64, 48, 8, 0x200, 0, 64};
    for (int i = 0; i < 7; ++i) {
        alloc.PutInt(i, values[i]);
    }
    alloc.PutAddress(7, nullptr);
    alloc.PutIdOut(8, 0x7777);
    driver.Send(alloc);
    EXPECT_EQ(-1, alloc.Status());
    EXPECT_EQ(0x7777, alloc.GetInt(8));
    EXPECT_EQ(0, nesting->FindSystem(id)->BufferCount());
    QorTestError pending{};
    EXPECT_EQ(202, QorTestGetError(&pending));
    EXPECT_STREQ("Not enough host memory.", pending.text);

    // The same system and key work as soon as bindings can be made again, so a failed attempt
    // leaves nothing behind that would block the next command.
    nesting->bindingsFail = false;
    uint8_t list[168];
    EXPECT_EQ(1, driver.InquireSystem(id, 2063, list));
}

}  // namespace

namespace {

// All threads run the one action stored in the nesting driver, so it cannot capture a code for
// each. It runs on the thread that sent the command and finds that thread's code here.
thread_local long ThreadErrorCode = 0;

using ConcurrencyTest = NestingTest;

TEST_F(ConcurrencyTest, EightThreadsKeepTheirOwnErrors) {
    int32_t held = 0;
    ASSERT_EQ(1, test::Alloc(driver, &held));  // keeps the driver alive throughout
    // The action is set before the first thread starts, since all of them read it without a lock.
    nesting->action = [](ErrorRecord& rec) {
        rec.SetError(ThreadErrorCode, 1);
        return 1L;
    };
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // The codes run from 230 to 237, one for each thread, so an error that strayed from
            // another thread's record is recognised by its number.
            ThreadErrorCode = 230 + t;
            qor::app::Commands commands = test::LinkedDriver();
            for (int round = 0; round < 200; ++round) {
                int32_t id = 0;
                // At most nine systems exist at once, the held one and one per thread, so the
                // table of 16 never fills and each allocation has to succeed despite the error
                // left by the round before.
                if (test::Alloc(commands, &id) != 1 || id == 0) {
                    ++failures;
                }
                uint32_t format = 0;
                commands.InquireDriver(2159, &format);
                failures += format != 700;
                failures += commands.FreeVgaSystem(id) != 1;

                qor::Packet700 packet = IntPacket(0x2801, 2, static_cast<uint32_t>(held));
                commands.Send(packet);
                failures += packet.Status() != 3;
                qor::app::DriverError codes;
                (codes = commands.FetchDriverError()).status;
                failures += codes.code != ThreadErrorCode;
            }
        });
    }
    for (std::thread& thread : threads) {
        // Joining first makes the failure count final and leaves the held system as the only one.
        thread.join();
    }
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(1, DriverSingleton->CountSystems());
}

}  // namespace
