// Buffers of a VGA system seen from the application through the stand-in core and the real
// DIVEDU.DLL: allocation and its refusals, caller memory, children, DCs, items and the core
// buffer over every buffer, and that nothing is left behind.
#include <gtest/gtest.h>

#include "vga/CoreBufferCalls.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "command/CoreApi.h"
#include "standins/core/app/QorApp.h"

namespace {

constexpr long kHostBytes = static_cast<long>(0x88000000u);
constexpr long kHostPixels = static_cast<long>(0xA0000000u);
constexpr long kMono8 = 0x200;
constexpr long kBgr24 = 0x1000;
constexpr long kImage = 0x4;

uint32_t Word(const void* at) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)); }

DWORD GdiObjects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

// The process's GDI objects are back at `before`. Wine does not count them (the call answers 0):
// there the check is skipped, so that it bites where Windows counts.
void ExpectGdiObjectsBackAt(DWORD before) {
    if (before == 0) {
        return;  // Wine limit: GR_GDIOBJECTS is not counted
    }
    EXPECT_EQ(before, GdiObjects()) << "GDI objects leaked";
}

class VgaBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        QorTestReset();
        ASSERT_NE(0, CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", 0, 0, &system_));
        buffersBefore_ = QorTestBufferCount();
    }
    void TearDown() override {
        if (system_ != 0) {
            CoreSysFree(system_);
        }
        QorTestReset();
    }

    long Alloc(long bands, long sizeX, long sizeY, long attribute, long type = 8) {
        return test::AllocBands(system_, bands, sizeX, sizeY, attribute, type);
    }
    long OnMemory(long bands, long sizeX, long sizeY, long attribute, long location, long pitch,
                  const void* memory) {
        const uint32_t word = Word(memory);
        long id = -1;
        CoreBufCreateOnMemory(system_, bands, sizeX, sizeY, 8, attribute, location, pitch, &word,
                              &id);
        return id;
    }
    long Child(long parent, long offsetX, long offsetY, long sizeX, long sizeY) {
        return test::Child2d(parent, offsetX, offsetY, sizeX, sizeY);
    }
    static long Inquire(long buffer, long item) { return test::InquireBuffer(buffer, item); }
    static long Error() { return test::FetchPendingError(); }
    static QorTestError Pending() {
        QorTestError error{};
        QorTestGetError(&error);
        return error;
    }

    static std::string CoreLogText() {
        const long length = QorTestGetLog(nullptr, 0);
        std::string log(static_cast<size_t>(length) + 1, '\0');
        QorTestGetLog(&log[0], length + 1);
        log.resize(static_cast<size_t>(length));
        return log;
    }

    long system_ = 0;
    long buffersBefore_ = 0;
};

TEST_F(VgaBufferTest, OneBandOnWineIsABottomUpDib) {
    const long id = Alloc(1, 64, 48, kImage);
    ASSERT_NE(0, id);
    EXPECT_EQ(0x02550200, Inquire(id, 1010));
    EXPECT_EQ(-9997, Inquire(id, 5040));
    EXPECT_EQ(-9997, Inquire(id, 5039));
    EXPECT_EQ(64, Inquire(id, 0x08000000));
    EXPECT_EQ(64, Inquire(id, 0x20000000));
    EXPECT_EQ(0, Error());

    // The core buffer lies over the same memory.
    const long core = Inquire(id, 5020);
    ASSERT_NE(0, core);
    QorTestBufferInfo info{};
    ASSERT_EQ(1, QorTestGetBufferInfo(core, &info));
    EXPECT_EQ(Inquire(id, 0x80000000), static_cast<long>(Word(info.band[0])));
    EXPECT_EQ(64, info.pitchBytes);
    EXPECT_EQ(1, CoreBufFree(id));
    EXPECT_EQ(buffersBefore_, QorTestBufferCount());
}

TEST_F(VgaBufferTest, RefusedRequestsGiveTheirAllocationErrors) {
    struct Case {
        long bands, type, attribute, error;
    } cases[] = {
        {1, 8, 0, 2222},
        {2, 8, kImage, 2221},
        {1, 16, kImage, 2223},
        {1, 8, kImage | 0x8, 2222},
        {3, 8, kImage | kMono8, 2221},
        {1, 8, kImage | 0x40000000, 2222},  // overlay without a memory location
        {1, 8, kImage | 0x1800, 2222},      // no format of a buffer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        EXPECT_EQ(0, Alloc(c.bands, 32, 32, c.attribute, c.type));
        EXPECT_EQ(c.error, Error());
    }
    Alloc(1, 32, 32, 0);
    const QorTestError error = Pending();
    EXPECT_STREQ("Allocation error.", error.text);
    EXPECT_STREQ("The buffer attributes are not supported.", error.subTexts[0]);
    EXPECT_EQ(buffersBefore_, QorTestBufferCount());
}

TEST_F(VgaBufferTest, CallerMemoryPitchMustBeTheDibsOwn) {
    std::vector<uint8_t> memory(200 * 40);
    struct Case {
        long bands, sizeX, attribute, location, pitch, error;
    } cases[] = {
        {1, 100, kImage, kHostBytes, 102, 9131},
        {1, 100, kImage, kHostBytes, 104, 0},
        {1, 100, kImage, kHostBytes, 96, 9131},        // rows narrower than the pixels
        {1, 100, kImage, kHostBytes, 0, 9131},
        {3, 10, kImage | kBgr24, kHostPixels, 10, 9131},  // 30 bytes: no DIB rows
        {3, 12, kImage | kBgr24, kHostPixels, 12, 0},     // 36 bytes
        {1, 100, kImage, 0x60000000, 104, 2451},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        const long id = OnMemory(c.bands, c.sizeX, 40, c.attribute, c.location, c.pitch,
                                 memory.data());
        EXPECT_EQ(c.error, Error());
        if (c.error != 0) {
            EXPECT_EQ(0, id);
            continue;
        }
        ASSERT_NE(0, id);
        EXPECT_EQ(static_cast<long>(Word(memory.data())), Inquire(id, 0x80000000));
        // A DIB over the caller's memory has no section to draw into.
        CoreBufControl(id, 5041, 0.0);
        EXPECT_EQ(9091, Error());
        EXPECT_EQ(1, CoreBufFree(id));
    }
    EXPECT_EQ(buffersBefore_, QorTestBufferCount());
}

TEST_F(VgaBufferTest, ChildOfABottomUpParentStartsFromTheBottom) {
    const long parent = Alloc(1, 64, 100, kImage);
    ASSERT_NE(0, parent);
    const long child = Child(parent, 4, 10, 16, 20);
    ASSERT_NE(0, child);
    const long host = Inquire(parent, 0x80000000);
    EXPECT_EQ(host + 70 * 64 + 4, Inquire(child, 0x80000000));
    EXPECT_EQ(Inquire(parent, 1016), Inquire(child, 5001));
    EXPECT_EQ(10, Inquire(child, 5006));
    // The child's core buffer is a child of the parent's.
    QorTestBufferInfo info{};
    ASSERT_EQ(1, QorTestGetBufferInfo(Inquire(child, 5020), &info));
    EXPECT_NE(0, info.parent);

    EXPECT_EQ(0, Child(parent, 60, 0, 16, 20));  // past the parent's right edge
    EXPECT_EQ(2222, Error());
    CoreBufControl(child, 5041, 0.0);
    EXPECT_EQ(9093, Error());
    // Freeing the parent first takes the child with it.
    EXPECT_EQ(1, CoreBufFree(parent));
    EXPECT_EQ(buffersBefore_, QorTestBufferCount());
}

TEST_F(VgaBufferTest, OneDcPerBuffer) {
    const DWORD gdi = GdiObjects();
    const long id = Alloc(1, 32, 32, kImage);
    ASSERT_NE(0, id);
    EXPECT_EQ(1, CoreBufControl(id, 5041, 0.0));
    EXPECT_EQ(0, Error()) << CoreLogText();
    EXPECT_NE(0, Inquire(id, 5043));
    CoreBufControl(id, 5041, 0.0);
    EXPECT_EQ(9101, Error());
    CoreBufControl(id, 5042, 0.0);
    EXPECT_EQ(0, Error());
    EXPECT_EQ(0, Inquire(id, 5043));
    CoreBufControl(id, 5042, 0.0);
    EXPECT_EQ(9102, Error());
    // A DC still out goes with its buffer.
    CoreBufControl(id, 5041, 0.0);
    EXPECT_EQ(1, CoreBufFree(id));
    ExpectGdiObjectsBackAt(gdi);
}

TEST_F(VgaBufferTest, ControlsRefuseValuesThatWouldBreakLaterDivisions) {
    const long id = Alloc(1, 32, 32, kImage);
    ASSERT_NE(0, id);
    for (long item : {1007L, 0x08000000L, 0x20000000L}) {
        for (double value : {0.0, -8.0, 1e300}) {
            SCOPED_TRACE(item);
            CoreBufControl(id, item, value);
            EXPECT_EQ(2242, Error()) << value;
        }
    }
    EXPECT_EQ(32, Inquire(id, 0x08000000));
    EXPECT_EQ(8, Inquire(id, 1007));

    CoreBufControl(id, 0x08000000, 1024.0);
    EXPECT_EQ(0, Error());
    EXPECT_EQ(1024, Inquire(id, 0x08000000));
    EXPECT_EQ(1024, Inquire(id, 0x20000000));
    QorTestBufferInfo info{};
    ASSERT_EQ(1, QorTestGetBufferInfo(Inquire(id, 5020), &info));
    EXPECT_EQ(1024, info.pitchBytes) << "passed on to the core buffer";

    CoreBufControl(id, 5079, 2.0);
    EXPECT_EQ(2, Inquire(id, 5079));
    CoreBufControl(id, 5079, 4.0);
    EXPECT_EQ(2242, Error());
    EXPECT_EQ(2, Inquire(id, 5079));
    CoreBufControl(id, 5017, -9999.0);
    EXPECT_EQ(0, Inquire(id, 5020)) << "the core buffer is not offered while unused";
}

TEST_F(VgaBufferTest, WithoutACoreBufferTransfersFailAndTheAllocationStillSucceeds) {
    QorTestInjectFailure("CoreBufCreateOnMemory", 1, QOR_STANDIN_ERROR_INJECTED);
    const long id = Alloc(1, 32, 32, kImage);
    ASSERT_NE(0, id);
    EXPECT_EQ(0, Error()) << "the mapping never fails a command";
    EXPECT_EQ(0, Inquire(id, 5020));
    uint8_t data[4] = {};
    CoreBufTransferRectA(id, 0, 0, 2, 2, data);
    EXPECT_EQ(2381, Error());
    Inquire(id, 123456);
    EXPECT_EQ(2201, Error());
    EXPECT_EQ(1, CoreBufFree(id));
}

TEST_F(VgaBufferTest, FreeingTheSystemReleasesEveryBuffer) {
    const DWORD gdi = GdiObjects();
    std::vector<uint8_t> memory(64 * 64);
    const long parent = Alloc(1, 64, 64, kImage);
    const long colour = Alloc(3, 64, 64, kImage | kBgr24);
    ASSERT_NE(0, parent);
    ASSERT_NE(0, colour);
    ASSERT_NE(0, Child(parent, 0, 0, 8, 8));
    ASSERT_NE(0, Child(Child(parent, 8, 8, 32, 32), 1, 1, 4, 4));
    ASSERT_NE(0, OnMemory(1, 64, 64, kImage, kHostBytes, 64, memory.data()));
    CoreBufControl(colour, 5041, 0.0);
    EXPECT_GT(QorTestBufferCount(), buffersBefore_);

    EXPECT_EQ(1, CoreSysFree(system_));
    system_ = 0;
    EXPECT_EQ(buffersBefore_, QorTestBufferCount());
    ExpectGdiObjectsBackAt(gdi);
}

}  // namespace
