// The two packet formats as the driver's streams read and write them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "command/CommandContext.h"
#include "command/ParamStream610.h"
#include "command/ParamStream700.h"
#include "standins/core/app/CommandPacket.h"

namespace {

TEST(ParamStream700, BuildsTheLayoutOfTheFormat) {
    ParamStream700 stream(0x405, 2);
    stream.PutId(0, 7);
    stream.PutDouble(1, 1.5, 0);
    const uint8_t* bytes = static_cast<const uint8_t*>(stream.GetHeader());
    ASSERT_EQ(40u, stream.GetPacketSize());
    EXPECT_EQ(700, qor::LoadU16(bytes));
    EXPECT_EQ(2, qor::LoadU16(bytes + 2));
    EXPECT_EQ(0x405u, qor::LoadU32(bytes + 12));
    EXPECT_EQ(0x0202, qor::LoadU16(bytes + 24));
    EXPECT_EQ(7u, qor::LoadU32(bytes + 26));
    EXPECT_EQ(0x0A01, qor::LoadU16(bytes + 30));
    EXPECT_EQ(1.5, qor::LoadDouble(bytes + 32));

    // Rewriting parameter 0 changes its payload only.
    stream.PutId(0, 9);
    EXPECT_EQ(40u, stream.GetPacketSize());
    EXPECT_EQ(9, stream.GetIdAny(0));
    EXPECT_EQ(1.5, stream.GetDouble(1));

    // A new count restarts the packet empty.
    stream.SetParamCount(3);
    EXPECT_EQ(24u, stream.GetPacketSize());
    EXPECT_EQ(3, stream.GetParamCount());
}

TEST(ParamStream700, AppendsOnlyInOrderAndWithinItsArea) {
    ParamStream700 stream(1, 20);
    stream.PutInt(1, 5, 1);  // beyond the next index: refused
    EXPECT_EQ(24u, stream.GetPacketSize());
    for (int i = 0; i < 20; ++i) {
        stream.PutDouble(i, i, 0);
    }
    // 96 bytes of parameters hold 9 doubles of 10 bytes each.
    EXPECT_EQ(24u + 90u, stream.GetPacketSize());
}

TEST(ParamStream700, IndexesAttachedPacketsByPosition) {
    qor::Packet700 packet(0x204, 3);
    packet.PutInt(0, 11);
    packet.PutRaw(1, 12, 0, nullptr);  // a type without payload: 2 bytes
    packet.PutInt(2, 33);
    ParamStream700 stream(0, 0);
    stream.AttachPacket(packet.Data());
    EXPECT_FALSE(stream.IsMalformed());
    EXPECT_EQ(11, stream.GetInt(0));
    EXPECT_EQ(12, stream.GetParamType(1));
    EXPECT_EQ(33, stream.GetInt(2));
    EXPECT_EQ(packet.Payload(2), stream.GetIntRef(2));
    EXPECT_FALSE(stream.HasReadFault());

    // Reading a parameter the packet does not have answers 0 and marks the stream; its
    // reference is a scratch slot outside the packet.
    EXPECT_EQ(0, stream.GetInt(3));
    EXPECT_TRUE(stream.HasReadFault());
    void* ref = stream.GetIdAnyRef(7);
    EXPECT_NE(nullptr, ref);
    EXPECT_TRUE(ref < packet.Data() || ref >= packet.Data() + packet.Size());
}

struct PayloadReadCase {
    const char* what;
    int type;
    int (*read)(ParamStream700& stream);  // 1 when the read gave the payload's value
    bool readable;
};

// The payload of parameter 0 is 0x11223344 (then 0x55667788 when it has 8 bytes), and an
// integer parameter follows, so that only the parameter's own size can refuse the read.
const PayloadReadCase kPayloadReads[] = {
    {"integer of type 0", 0, [](ParamStream700& s) { return int(s.GetInt(0) == 0x11223344); }, true},
    {"integer of an 8-byte type", 1, [](ParamStream700& s) { return int(s.GetInt(0) == 0x11223344); }, true},
    {"integer of a type without payload", 12, [](ParamStream700& s) { return int(s.GetInt(0) != 0); }, false},
    {"id of a type without payload", 300, [](ParamStream700& s) { return int(s.GetIdAny(0) != 0); }, false},
    {"address of type 4", 4, [](ParamStream700& s) { return int(s.GetAddress(0) == 0x11223344u); }, true},
    {"address of type 10", 10, [](ParamStream700& s) { return int(s.GetAddress(0) == 0x11223344u); }, true},
    {"address of a 4-byte type", 9, [](ParamStream700& s) { return int(s.GetAddress(0) != 0); }, false},
    {"double of type 1", 1, [](ParamStream700& s) { return int(s.GetDouble(0) != 0.0); }, true},
    {"double of a 4-byte type", 0, [](ParamStream700& s) { return int(s.GetDouble(0) != 0.0); }, false},
};

TEST(ParamStream700, ReadsAValueOnlyFromAPayloadThatHoldsIt) {
    const uint8_t payload[8] = {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55};
    for (const PayloadReadCase& c : kPayloadReads) {
        SCOPED_TRACE(c.what);
        qor::Packet700 packet(0x0003, 2);
        packet.PutRaw(0, c.type, 1, payload);
        packet.PutInt(1, 0x0BADF00D);
        ParamStream700 stream(0, 0);
        stream.AttachPacket(packet.Data());
        ASSERT_FALSE(stream.IsMalformed());
        EXPECT_EQ(c.readable ? 1 : 0, c.read(stream));
        EXPECT_EQ(!c.readable, stream.HasReadFault());
    }
}

TEST(ParamStream700, HandsOutNoReferenceIntoTheNextParameter) {
    qor::Packet700 packet(0x0001, 3);
    packet.PutInt(0, 0);
    packet.PutRaw(1, 12, 0, nullptr);
    packet.PutInt(2, 0x0BADF00D);
    const std::vector<uint8_t> before = packet.Bytes();
    ParamStream700 stream(0, 0);
    stream.AttachPacket(packet.Data());
    void* refs[] = {stream.GetIdAnyRef(1), stream.GetIntRef(1), stream.GetAddressRef(2)};
    for (void* ref : refs) {
        ASSERT_NE(nullptr, ref);
        EXPECT_TRUE(static_cast<uint8_t*>(ref) < packet.Data() ||
                    static_cast<uint8_t*>(ref) >= packet.Data() + packet.Size());
        std::memset(ref, 0xFF, 4);
    }
    EXPECT_TRUE(stream.HasReadFault());
    // Rewriting through the stream keeps to the parameter's own payload too.
    stream.PutInt(1, 5, 1);
    EXPECT_EQ(before, packet.Bytes());
}

TEST(ParamStream700, ThirteenParametersTakeAHeapIndex) {
    qor::Packet700 packet(0x1209, 13);
    for (int i = 0; i < 13; ++i) {
        packet.PutInt(i, 100 + i);
    }
    ParamStream700 stream(0, 0);
    stream.AttachPacket(packet.Data());
    EXPECT_EQ(112, stream.GetInt(12));
    EXPECT_EQ(100, stream.GetInt(0));
}

struct MalformedCase {
    const char* what;
    int16_t paramCount;
    int cutBytes;  // taken off the declared packet size
};

TEST(ParamStream700, RefusesPacketsWhoseLayoutItCannotTrust) {
    const MalformedCase cases[] = {
        {"negative parameter count", -1, 0},
        {"last payload past the packet size", 2, 2},
        {"descriptor past the packet size", 3, 0},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.what);
        qor::Packet700 packet(0x204, 2);
        packet.PutInt(0, 1);
        packet.PutInt(1, 2);
        packet.SetParamCount(c.paramCount);
        packet.SetPacketSize(packet.PacketSize() - c.cutBytes);
        ParamStream700 stream(0, 0);
        stream.AttachPacket(packet.Data());
        EXPECT_TRUE(stream.IsMalformed());
        EXPECT_EQ(0, stream.GetInt(0));
        EXPECT_TRUE(stream.HasReadFault());
    }
}

TEST(ParamStream610, MapsSlotsOverBothArrays) {
    qor::Packet610 packet(0x1803);
    packet.SetInt(0, 2159);
    packet.SetInt(12, 77);
    ParamStream610 stream;
    stream.AttachPacket(packet.Data());
    EXPECT_EQ(2159, stream.GetInt(0));
    EXPECT_EQ(77, stream.GetInt(12));
    EXPECT_EQ(packet.Slot(12), stream.GetIdAnyRef(0));
    EXPECT_EQ(packet.Slot(12), stream.GetIdAnyRef(5));
    EXPECT_EQ(packet.Slot(3), stream.GetParamAddress(3));
    stream.PutType9(2, 0x1234, 0);
    EXPECT_EQ(0x1234, packet.GetInt(2));
    EXPECT_EQ(0, stream.GetParamType(0));
    EXPECT_FALSE(stream.TestCodeBit16());
    EXPECT_FALSE(stream.HasReadFault());
    EXPECT_EQ(0, stream.GetInt(13));
    EXPECT_TRUE(stream.HasReadFault());
}

TEST(ParamStream610, MissingSlotArraysAreReadFaults) {
    qor::Packet610 packet(0x1803);
    std::memset(packet.Data() + qor::Packet610::kParamArrayAt, 0, 8);
    ParamStream610 stream;
    stream.AttachPacket(packet.Data());
    EXPECT_EQ(0, stream.GetInt(0));
    EXPECT_TRUE(stream.HasReadFault());
}

TEST(CommandContext, DecodesBothFormatsAndDropsOthers) {
    qor::Packet700 typed(0x10405, 0);
    CommandContext context700(typed.Data(), 700);
    ASSERT_NE(nullptr, context700.Stream());
    EXPECT_TRUE(context700.Stream()->TestCodeBit16());
    EXPECT_STREQ("Remote Function", context700.Name1());
    EXPECT_STREQ("", context700.Name2());

    qor::Packet610 fixed(0x10405);
    CommandContext context610(fixed.Data(), 610);
    ASSERT_NE(nullptr, context610.Stream());
    EXPECT_EQ(610, context610.Stream()->GetFormat());
    EXPECT_EQ(13, context610.Stream()->GetSlotCount());

    uint8_t other[24] = {0x63, 0x02};  // 611
    CommandContext context611(other, 611);
    EXPECT_EQ(nullptr, context611.Stream());

    qor::Packet700 shortPacket(1, 0);
    shortPacket.SetPacketSize(20);
    CommandContext contextShort(shortPacket.Data(), 700);
    EXPECT_EQ(nullptr, contextShort.Stream());
}

TEST(CommandContext, BuilderKeepsNamesInlineUpTo32Bytes) {
    CommandContext context(0x6001, 2, 1, 700);
    const std::string name31(31, 'a');
    const std::string name32(32, 'b');
    context.BeginCall(0x6001, 2, 5, name31.c_str(), name32.c_str(), nullptr);
    EXPECT_EQ(name31, context.Name1());
    EXPECT_EQ(name32, context.Name2());
    context.PutId(0, 3);
    context.PutIdOut(1, 0);
    EXPECT_EQ(3, context.Stream()->GetIdAny(0));
    EXPECT_EQ(2, context.Stream()->GetParamAttribute(1));

    CommandContext copy(context);
    EXPECT_EQ(name32, copy.Name2());
    EXPECT_EQ(3, copy.Stream()->GetIdAny(0));
}

}  // namespace
