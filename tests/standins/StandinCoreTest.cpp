// The stand-in core where a fault of its own would mislead the driver's tests: the bytes of
// the packets it builds, its id scheme, its version and its per-thread pending error.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "command/CoreApi.h"
#include "standins/core/app/CommandPacket.h"
#include "standins/core/app/ObjectIds.h"
#include "standins/core/app/QorApp.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Append32(Bytes& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void Append16(Bytes& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

Bytes Header700(int paramCount, uint32_t size, uint32_t system, uint32_t code) {
    Bytes bytes;
    Append16(bytes, 700);
    Append16(bytes, static_cast<uint16_t>(paramCount));
    Append32(bytes, size);
    Append32(bytes, system);
    Append32(bytes, code);
    Append32(bytes, 1);  // status
    Append32(bytes, 0);  // binding key
    return bytes;
}

Bytes Cat(Bytes bytes, std::initializer_list<uint8_t> more) {
    bytes.insert(bytes.end(), more);
    return bytes;
}

class StandinCore : public ::testing::Test {
protected:
    void SetUp() override { qor::app::ResetCore(); }
    void TearDown() override { qor::app::ResetCore(); }
};

struct LayoutCase {
    const char* name;
    std::function<void(qor::Packet700&)> build;
    int paramCount;
    Bytes expected;
};

TEST(CommandPacket, Format700Layout) {
    int32_t word = 0;
    const uint32_t at = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&word));
    const uint8_t a0 = static_cast<uint8_t>(at), a1 = static_cast<uint8_t>(at >> 8),
                  a2 = static_cast<uint8_t>(at >> 16), a3 = static_cast<uint8_t>(at >> 24);
    const LayoutCase cases[] = {
        {"no parameters", [](qor::Packet700&) {}, 0, Header700(0, 24, 9, 0x1803)},
        // 1.5 is 0x3FF8000000000000.
        {"id and double",
         [](qor::Packet700& p) {
             p.PutId(0, 7);
             p.PutDouble(1, 1.5);
         },
         2,
         Cat(Header700(2, 40, 9, 0x1803),
             {0x02, 0x02, 7, 0, 0, 0, 0x01, 0x0A, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F})},
        {"int, out id, address",
         [&](qor::Packet700& p) {
             p.PutInt(0, -2);
             p.PutIdOut(1, 0);
             p.PutAddress(2, &word, qor::kAttributeOut, 0x01020304);
         },
         3,
         Cat(Header700(3, 24 + 6 + 6 + 10, 9, 0x1803),
             {0x00, 0x02, 0xFE, 0xFF, 0xFF, 0xFF, 0x02, 0x0C, 0, 0, 0, 0, 0x04, 0x14, a0, a1, a2,
              a3, 0x04, 0x03, 0x02, 0x01})},
        {"int64, array, a type without payload",
         [&](qor::Packet700& p) {
             p.PutInt64(0, 0x0102030405060708LL);
             p.PutArray(1, &word, 3);
             p.PutRaw(2, 12, 0, nullptr);
         },
         3,
         Cat(Header700(3, 24 + 10 + 10 + 2, 9, 0x1803),
             {0x03, 0x02, 8, 7, 6, 5, 4, 3, 2, 1, 0x0A, 0x0A, a0, a1, a2, a3, 12, 0, 0, 0, 0x0C,
              0x10})},
        {"rewriting parameter 0 keeps size and neighbours",
         [](qor::Packet700& p) {
             p.PutInt(0, 5);
             p.PutId(1, 6);
             p.PutInt(2, 7);
             p.PutInt(0, 9, 3);
         },
         3,
         Cat(Header700(3, 24 + 18, 9, 0x1803),
             {0x00, 0x06, 9, 0, 0, 0, 0x02, 0x0A, 6, 0, 0, 0, 0x00, 0x12, 7, 0, 0, 0})},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        qor::Packet700 packet(0x1803, c.paramCount, 9);
        c.build(packet);
        ASSERT_EQ(Bytes(packet.Data(), packet.Data() + packet.Size()), c.expected);
        EXPECT_EQ(packet.PacketSize(), c.expected.size());
    }
}

TEST(CommandPacket, Format700RefusesGapsAndReadsBackInPlace) {
    qor::Packet700 packet(qor::kOpSysAlloc, 3);
    EXPECT_FALSE(packet.PutInt(1, 4));  // parameter 0 comes first
    EXPECT_TRUE(packet.PutInt(0, 4));
    EXPECT_FALSE(packet.PutDouble(0, 1.0));  // a rewrite cannot change the payload's size
    ASSERT_TRUE(packet.PutIdOut(1, 0));
    // What a driver writes through the payload address is what the reader sees.
    qor::StoreU32(packet.Payload(1), 0x1D020002);
    EXPECT_EQ(packet.GetInt(1), 0x1D020002);
    EXPECT_EQ(packet.Size(), 24u + 12u);
}

TEST(CommandPacket, Format610Slots) {
    qor::Packet610 packet(qor::kOpSysAlloc);
    packet.SetInt(0, 3);
    packet.SetDouble(5, -9997.0);
    packet.SetInt(12, 0x55);  // the first return slot

    const uint8_t* header = packet.Data();
    EXPECT_EQ(qor::LoadU16(header), 610);
    EXPECT_EQ(qor::LoadU32(header + 4), qor::kOpSysAlloc);
    EXPECT_EQ(qor::LoadU32(header + 8), 1u);
    EXPECT_EQ(qor::LoadU32(header + 20), 0u);
    const auto* params = reinterpret_cast<const uint8_t*>(uintptr_t{qor::LoadU32(header + 12)});
    const auto* returns = reinterpret_cast<const uint8_t*>(uintptr_t{qor::LoadU32(header + 16)});
    EXPECT_EQ(params, packet.Slot(0));
    EXPECT_EQ(params + 8 * 5, packet.Slot(5));
    EXPECT_EQ(returns, packet.Slot(12));
    EXPECT_EQ(packet.Slot(13), nullptr);
    EXPECT_EQ(qor::LoadU32(params), 3u);
    EXPECT_EQ(qor::LoadDouble(params + 40), -9997.0);
    EXPECT_EQ(qor::LoadU32(returns), 0x55u);
}

TEST_F(StandinCore, LibraryIdsRoundTrip) {
    struct Case {
        long type, system, kind, number, id;
    };
    const Case cases[] = {
        {13, 1, CORE_KIND_SYSTEM, 1, 0x1D010001},
        {13, 16, CORE_KIND_SYSTEM, 16, 0x1D100010},
        {13, 2, CORE_KIND_DISPLAY, 65, 0x2D020041},
        {13, 2, CORE_KIND_BUFFER, 65535, 0x3D02FFFF},
        {0, 0, CORE_KIND_SYSTEM, 1, DEFAULT_HOST_SYSTEM_ID},
        {0, 0, CORE_KIND_BUFFER, 7, 0x30000007},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const long id = CoreObjLibraryId(c.type, c.system, c.kind, c.number);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(CoreObjLocalId(id), c.number);
        EXPECT_EQ(CoreObjInquireKind(0, id), c.kind);
        EXPECT_EQ(qor::LocalSystemOf(id), c.system);
        EXPECT_EQ(qor::SystemTypeOf(id), c.type);
    }
    EXPECT_EQ(CoreErrGetCode(13, 0), 0);

    // Fields the scheme cannot hold give no id, and words that are no id have no kind; a walk
    // over the objects from 0 ends at once.
    const long refused[][4] = {{13, 1, 8, 1}, {16, 1, CORE_KIND_SYSTEM, 1},
                               {13, 256, CORE_KIND_BUFFER, 1}, {13, 1, CORE_KIND_BUFFER, 0},
                               {13, 1, CORE_KIND_BUFFER, 65536}};
    for (const auto& r : refused) {
        EXPECT_EQ(CoreObjLibraryId(r[0], r[1], r[2], r[3]), 0);
    }
    EXPECT_EQ(CoreErrGetCode(13, 0), QOR_STANDIN_ERROR_ARGUMENT);
    for (long word : {0L, 1L, 49L, 0x40000001L, 0x1D010000L}) {
        EXPECT_EQ(CoreObjInquireKind(0, word), -1) << word;
        EXPECT_EQ(CoreObjLocalId(word), 0) << word;
    }
}

TEST_F(StandinCore, VersionIsSettableToTheKnownOnesOnly) {
    double version = 0.0;
    EXPECT_EQ(CoreAppInquire(1, &version), 7);
    EXPECT_EQ(version, 7.0);
    for (double v : {4.0, 4.9, 5.0, 6.1, 6.12, 7.0}) {
        ASSERT_TRUE(qor::app::SetCoreVersion(v)) << v;
        CoreAppInquire(1, &version);
        EXPECT_EQ(version, v);
    }
    qor::app::SetCoreVersion(6.12);
    EXPECT_FALSE(qor::app::SetCoreVersion(6.0));
    EXPECT_FALSE(qor::app::SetCoreVersion(6.11999));
    CoreAppInquire(1, &version);
    EXPECT_EQ(version, 6.12);
}

TEST_F(StandinCore, PendingErrorIsPerThread) {
    CoreErrReport(0, 237, "first", "sub", 0, 0);
    long other = -1;
    long otherAfterOwn = -1;
    std::thread([&] {
        other = CoreErrGetCode(13, 0);
        CoreErrReport(0, 204, "second", nullptr, 0, 0);
        otherAfterOwn = CoreErrGetCode(13, 0);
    }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(otherAfterOwn, 204);

    const QorTestError error = qor::app::PendingCoreError();
    EXPECT_EQ(error.code, 237);
    EXPECT_EQ(error.source, QOR_ERROR_FROM_REPORT);
    EXPECT_STREQ(error.text, "first");
    EXPECT_STREQ(error.subTexts[0], "sub");

    // A later report replaces the pending one; six zeros clear it.
    CoreErrReport(0, 205, "third", nullptr, 0, 0);
    EXPECT_EQ(CoreErrGetCode(13, 0), 205);
    CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
    EXPECT_EQ(CoreErrGetCode(13, 0), 0);
}

TEST_F(StandinCore, HostSystemIsAnsweredByTheCoreAndFailuresInjectOnce) {
    long type = 0;
    EXPECT_EQ(CoreSysInquire(DEFAULT_HOST_SYSTEM_ID, 2000, &type), CORE_SYSTEM_TYPE_HOST);
    EXPECT_EQ(type, CORE_SYSTEM_TYPE_HOST);
    EXPECT_EQ(CoreSysInquire(DEFAULT_HOST_SYSTEM_ID, 2058, nullptr), 0);
    EXPECT_EQ(CoreSysControl(DEFAULT_HOST_SYSTEM_ID, 2099, -9997), 1);
    EXPECT_EQ(qor::app::CoreState().driverLoaded, 0);

    ASSERT_TRUE(qor::app::InjectCoreFailure("CoreSysInquire", 1, 9100));
    EXPECT_FALSE(qor::app::InjectCoreFailure("CoreNoSuchCall", 1, 9100));
    type = 5;
    EXPECT_EQ(CoreSysInquire(DEFAULT_HOST_SYSTEM_ID, 2000, &type), 0);
    EXPECT_EQ(type, 5);
    EXPECT_EQ(CoreErrGetCode(13, 0), 9100);
    EXPECT_EQ(CoreSysInquire(DEFAULT_HOST_SYSTEM_ID, 2000, &type), CORE_SYSTEM_TYPE_HOST);

    const std::string log = qor::app::CoreLog();
    EXPECT_NE(log.find("CoreSysInquire(0x10000001, 2058, 0)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("CoreSysControl(0x10000001, 2099, -9997)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("injected failure: CoreSysInquire\nerror: 9100 "), std::string::npos)
        << log;
}

}  // namespace
