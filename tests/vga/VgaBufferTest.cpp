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

// Drives a VGA system through the core's calls and judges it by the ids, inquired items, pending
// errors and buffer counts that come back. Each test gets a reset core and a newly opened system
// from the fixture; Alloc, OnMemory and Child make buffers in it and answer an id, or 0 on
// refusal. Error() then tells why a call was refused. A refused request has to leave the records,
// the caller's memory and the buffer count as they were. Buffers a test does not free itself go
// when the system is freed in TearDown.
constexpr long kHostBytes = static_cast<long>(0x88000000u);
// With this location the pitch argument counts pixels, with kHostBytes it counts bytes: 12 pixels
// of three bands make a row of 36 bytes.
constexpr long kHostPixels = static_cast<long>(0xA0000000u);
constexpr long kMono8 = 0x200;
constexpr long kBgr24 = 0x1000;
constexpr long kImage = 0x4;

// Cuts an address to the 32 bits that the core's memory words hold. The tests also turn inquired
// answers back into pointers and handles, so they depend on addresses that fit 32 bits.
uint32_t Word(const void* at) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)); }

// Counts the GDI objects of the whole process, so a test reads it before its first buffer: a DIB
// section is itself such an object.
DWORD GdiObjects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

// The process's GDI objects are back at `before`. Wine does not count them (the call answers 0):
// there the check is skipped, so that it bites where Windows counts.
void ExpectGdiObjectsBackAt(DWORD before) {
    if (before == 0) {
        return;  // Wine limit: GR_GDIOBJECTS is not counted
    }
    // The match is exact and covers the process, so nothing unrelated may create or delete a GDI
    // object between the two readings.
    EXPECT_EQ(before, GdiObjects()) << "GDI objects leaked";
}

class VgaBufferTest : public ::testing::Test {
protected:
    // The order matters: the reset drops what an earlier test left, and the count is taken only
    // after the system is open, so whatever the system itself allocates belongs to the baseline.
    void SetUp() override {
        QorTestReset();
        ASSERT_NE(0, CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", 0, 0, &system_));
        buffersBefore_ = QorTestBufferCount();
    }
    void TearDown() override {
        // A test that frees the system itself sets system_ to 0, which keeps it from being freed a
        // second time here.
        if (system_ != 0) {
            CoreSysFree(system_);
        }
        QorTestReset();
    }

    long Alloc(long bands, long sizeX, long sizeY, long attribute, long type = 8) {
        return test::AllocBands(system_, bands, sizeX, sizeY, test::DibRequest(attribute), type);
    }
    // Makes a buffer over the caller's memory. The core is given the address of a 32-bit word that
    // holds the memory's address, so a null memory arrives as a word of 0 and not as a null
    // pointer. The memory must outlive the buffer.
    long OnMemory(long bands, long sizeX, long sizeY, long attribute, long location, long pitch,
                  const void* memory) {
        const uint32_t word = Word(memory);
        // Starts at -1 because a refusal is expected to answer 0: a call that never wrote the id
        // would then fail the check.
        long id = -1;
        CoreBufCreateOnMemory(system_, bands, sizeX, sizeY, 8, test::DibRequest(attribute),
                              location, pitch, &word, &id);
        return id;
    }
    // Offsets count from the parent's top left pixel, also when the parent's rows lie bottom-up in
    // memory.
    long Child(long parent, long offsetX, long offsetY, long sizeX, long sizeY) {
        return test::Child2d(parent, offsetX, offsetY, sizeX, sizeY);
    }
    static long Inquire(long buffer, long item) { return test::InquireBuffer(buffer, item); }
    static long Error() { return test::FetchPendingError(); }
    // Gives the whole error record with its texts, where Error() gives only the number.
    static QorTestError Pending() {
        QorTestError error{};
        QorTestGetError(&error);
        return error;
    }

    // Asks twice: a null buffer of size 0 gives the length, then the text is fetched into a string
    // one byte longer for the terminator, which the resize cuts off again.
    static std::string CoreLogText() {
        const long length = QorTestGetLog(nullptr, 0);
        std::string log(static_cast<size_t>(length) + 1, '\0');
        QorTestGetLog(&log[0], length + 1);
        log.resize(static_cast<size_t>(length));
        return log;
    }

    // 0 while no system is open, which TearDown relies on.
    long system_ = 0;
    // The buffer count with the system open and no buffer made by the test; the tests compare
    // against this and not against 0.
    long buffersBefore_ = 0;
};

TEST_F(VgaBufferTest, OneBandOnWineIsABottomUpDib) {
    const long id = Alloc(1, 64, 48, kImage);
    ASSERT_NE(0, id);
    // The answer carries the kMono8 bit although the test named no format: 0x02550200 & 0x200 is
    // 0x200.
    EXPECT_EQ(0x02550200, Inquire(id, 1010));
    // For item 5040 this answer goes with bottom-up rows; the geometry test uses it to find where
    // its last row lies.
    EXPECT_EQ(-9997, Inquire(id, 5040));
    EXPECT_EQ(-9997, Inquire(id, 5039));
    // This item is the pitch in bytes and the next one the pitch in pixels. They agree here
    // because a pixel of one 8-bit band is one byte; with three bands they differ, 300 against 100
    // in the pixel pitch test.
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

// Each row breaks one rule: no kImage, two bands, a type other than 8, attribute bits that do not
// go together, or kMono8 with three bands. The error number tells which kind of rule it was: 2221
// for bands, 2223 for the type, 2222 for the attribute.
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
    // The first refusal is raised once more so that its texts can be read through Pending.
    Alloc(1, 32, 32, 0);
    const QorTestError error = Pending();
    EXPECT_STREQ("Allocation error.", error.text);
    EXPECT_STREQ("The buffer attributes are not supported.", error.subTexts[0]);
    // Eight refusals have run by now, and none may leave a partly made buffer behind.
    EXPECT_EQ(buffersBefore_, QorTestBufferCount());
}

// A DIB row fills whole groups of four bytes and must hold its pixels. For 100 one-byte pixels 104
// passes, 102 fails as no multiple of 4, and 96 is a multiple but too short. For three bands the
// pitch is multiplied first: 10 pixels give 30 bytes and fail, 12 give 36 and pass.
TEST_F(VgaBufferTest, CallerMemoryPitchMustBeTheDibsOwn) {
    // Large enough for the largest accepted case, 104 bytes times 40 rows, which is 4160 of these
    // 8000 bytes.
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
            // A refused case has no buffer to inquire or to free.
            continue;
        }
        ASSERT_NE(0, id);
        // The buffer works directly in the caller's memory: the host address it answers is the
        // vector's own.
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
    // In a bottom-up parent the lowest address is the bottom row. The child's last row is 100 - 10
    // - 20 = 70 rows above that, each 64 bytes long, and it starts 4 one-byte pixels in, so it
    // begins 4484 bytes after the parent's address.
    EXPECT_EQ(host + 70 * 64 + 4, Inquire(child, 0x80000000));
    EXPECT_EQ(Inquire(parent, 1016), Inquire(child, 5001));
    // The vertical offset is answered as it was given, counted from the top, and not as the 70
    // rows used for the address.
    EXPECT_EQ(10, Inquire(child, 5006));
    // The child's core buffer is a child of the parent's.
    QorTestBufferInfo info{};
    ASSERT_EQ(1, QorTestGetBufferInfo(Inquire(child, 5020), &info));
    EXPECT_NE(0, info.parent);

    // 60 + 16 is 76, more than the parent's 64 columns.
    EXPECT_EQ(0, Child(parent, 60, 0, 16, 20));  // past the parent's right edge
    EXPECT_EQ(2222, Error());
    CoreBufControl(child, 5041, 0.0);
    // A child may not take a DC of its own, and its error differs from the 9091 of a buffer over
    // caller memory.
    EXPECT_EQ(9093, Error());
    // Freeing the parent first takes the child with it.
    EXPECT_EQ(1, CoreBufFree(parent));
    EXPECT_EQ(buffersBefore_, QorTestBufferCount());
}

// Item 5041 takes the DC, 5042 gives it back and 5043 answers it, or 0 when none is out. Taking
// twice and giving back twice have separate errors, 9101 and 9102.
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
    // The DC is still out here, so this free has to release both the DC and the section for the
    // GDI count to match again.
    EXPECT_EQ(1, CoreBufFree(id));
    ExpectGdiObjectsBackAt(gdi);
}

TEST_F(VgaBufferTest, ControlsRefuseValuesThatWouldBreakLaterDivisions) {
    const long id = Alloc(1, 32, 32, kImage);
    ASSERT_NE(0, id);
    for (long item : {1007L, 0x08000000L, 0x20000000L}) {
        // 1e300 is far outside any integer type, and in C++ converting such a double to an integer
        // is undefined, so the range has to be checked on the double itself.
        for (double value : {0.0, -8.0, 1e300}) {
            SCOPED_TRACE(item);
            CoreBufControl(id, item, value);
            EXPECT_EQ(2242, Error()) << value;
        }
    }
    // Nine refused controls later the pitch and the type still answer what the allocation gave
    // them.
    EXPECT_EQ(32, Inquire(id, 0x08000000));
    EXPECT_EQ(8, Inquire(id, 1007));

    CoreBufControl(id, 5079, 2.0);
    EXPECT_EQ(2, Inquire(id, 5079));
    CoreBufControl(id, 5079, 4.0);
    EXPECT_EQ(2242, Error());
    // The refused 4 must not replace the 2 accepted just before it.
    EXPECT_EQ(2, Inquire(id, 5079));
    CoreBufControl(id, 5017, -9999.0);
    EXPECT_EQ(0, Inquire(id, 5020)) << "the core buffer is not offered while unused";
}

// A pitch or size is accepted only if each row holds its pixels and the last row ends inside the
// memory. For 32 x 32 at a pitch of 33 that end is 31 * 33 + 32 = 1055, past the 1024 bytes there
// are.
TEST_F(VgaBufferTest, GeometryControlsKeepEveryRowInTheBuffersMemory) {
    // 32 x 32 Q_MONO8 rows of the caller's, then a guard the driver must never reach.
    std::vector<uint8_t> memory(1024 + 256, 0xEE);
    const long own = Alloc(1, 32, 32, kImage);  // a DIB section of 1024 bytes
    const long caller = OnMemory(1, 32, 32, kImage, kHostBytes, 32, memory.data());
    const long wide = Alloc(1, 64, 48, kImage);
    ASSERT_NE(0, own);
    ASSERT_NE(0, caller);
    ASSERT_NE(0, wide);
    // The rows run in order on the same three buffers, so an accepted change shows in the rows
    // after it: once the height of wide is 24, the last row expects 24 together with its new width
    // 32. Shrinking leaves the pitch at 64.
    struct Case {
        long id, item;
        double value;
        long error, pitch, sizeX, sizeY;  // what the buffer holds afterwards
    } cases[] = {
        {own, 0x08000000, 1024.0, 2242, 32, 32, 32},
        {own, 0x08000000, 65536.0, 2242, 32, 32, 32},
        {own, 0x20000000, 33.0, 2242, 32, 32, 32},  // the last row ends 31 bytes past
        {own, 0x08000000, 16.0, 2242, 32, 32, 32},  // rows narrower than the pixels
        {own, 0x08000000, 32.0, 0, 32, 32, 32},
        {caller, 0x08000000, 1024.0, 2242, 32, 32, 32},
        {caller, 0x20000000, 33.0, 2242, 32, 32, 32},
        {wide, 1002, 100000.0, 2242, 64, 64, 48},
        {wide, 1002, 65.0, 2242, 64, 64, 48},
        {wide, 1003, 49.0, 2242, 64, 64, 48},
        {wide, 1002, 0.0, 2242, 64, 64, 48},
        {wide, 1003, -1.0, 2242, 64, 64, 48},
        {wide, 1003, 24.0, 0, 64, 64, 24},
        {wide, 1002, 32.0, 0, 64, 32, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " item " << c.item << " = " << c.value);
        CoreBufControl(c.id, c.item, c.value);
        EXPECT_EQ(c.error, Error());
        EXPECT_EQ(c.pitch, Inquire(c.id, 0x08000000));
        EXPECT_EQ(c.sizeX, Inquire(c.id, 1002));
        EXPECT_EQ(c.sizeY, Inquire(c.id, 1003));
        // The core buffer holds what the record holds.
        QorTestBufferInfo info{};
        // Checked after refused controls as well, so that the driver's record and the core buffer
        // cannot drift apart.
        ASSERT_EQ(1, QorTestGetBufferInfo(Inquire(c.id, 5020), &info));
        EXPECT_EQ(c.pitch, info.pitchBytes);
        EXPECT_EQ(c.sizeX, info.sizeX);
        EXPECT_EQ(c.sizeY, info.sizeY);
    }
    // A write of the caller's last row stays in their rows: the last memory row, or the first
    // one of a bottom-up buffer.
    std::vector<uint8_t> row(32, 0x11);
    CoreBufTransferRectB(caller, 0, 31, 32, 1, row.data());
    EXPECT_EQ(0, Error());
    // Row 31 of the picture lies at byte 0 in bottom-up memory and at byte 992 otherwise.
    const long lastRow = Inquire(caller, 5040) == -9997 ? 0 : 31;
    EXPECT_EQ(0x11, memory[lastRow * 32]);
    EXPECT_EQ(std::vector<uint8_t>(256, 0xEE), std::vector<uint8_t>(memory.begin() + 1024, memory.end()));
    EXPECT_EQ(0, Child(wide, 90000, 0, 8, 8));
    EXPECT_EQ(2222, Error());
    for (long id : {own, caller, wide}) {
        EXPECT_EQ(1, CoreBufFree(id));
    }
}

TEST_F(VgaBufferTest, PixelPitchesCountPixelsNotElements) {
    const long id = Alloc(3, 100, 10, kImage | kBgr24);
    ASSERT_NE(0, id);
    ASSERT_EQ(300, Inquire(id, 0x08000000));
    CoreBufControl(id, 0x20000000, 100.0);
    EXPECT_EQ(0, Error());
    EXPECT_EQ(300, Inquire(id, 0x08000000));
    EXPECT_EQ(100, Inquire(id, 0x20000000));
    // Setting either pitch keeps the other in step: 100 pixels of 3 bytes are 300 bytes, and 300
    // bytes are 100 pixels.
    CoreBufControl(id, 0x08000000, 300.0);
    EXPECT_EQ(0, Error());
    EXPECT_EQ(100, Inquire(id, 0x20000000));
    // A child starts 3 bytes a pixel and 300 bytes a row into its bottom-up parent.
    const long child = Child(id, 2, 5, 10, 4);
    ASSERT_NE(0, child);
    // Below the child's last row lie 10 - 4 - 5 = 1 row of 300 bytes, and 2 pixels of 3 bytes come
    // before it: 306 bytes in all.
    EXPECT_EQ(Inquire(id, 0x80000000) + (10 - 4 - 5) * 300 + 2 * 3, Inquire(child, 0x80000000));
    EXPECT_EQ(1, CoreBufFree(id));
}

// A control value is a double, so a 32-bit word may come signed or unsigned: 2147483656 and
// -2147483640 both give 0x80000008. Accepted values run from -2147483648 to 4294967295; the first
// one beyond either end is refused, and its row expects the word that an earlier row stored.
TEST_F(VgaBufferTest, TypeAndAttributeControlsTakeAnyThirtyTwoBitWord) {
    const long id = Alloc(1, 16, 16, kImage);
    ASSERT_NE(0, id);
    struct Case {
        long item;
        double value;
        long error, answer;
    } cases[] = {
        {1008, 2147483656.0, 0, static_cast<long>(0x80000008u)},  // the sign, given unsigned
        {1008, 8.0, 0, 8},
        {1008, -2147483640.0, 0, static_cast<long>(0x80000008u)},
        {1013, 4294967295.0, 0, -1},
        {1013, -2147483648.0, 0, static_cast<long>(0x80000000u)},
        {1013, 4294967296.0, 2242, static_cast<long>(0x80000000u)},
        {1008, -2147483649.0, 2242, static_cast<long>(0x80000008u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " = " << c.value);
        CoreBufControl(id, c.item, c.value);
        EXPECT_EQ(c.error, Error());
        EXPECT_EQ(c.answer, Inquire(id, c.item));
    }
    EXPECT_EQ(1, CoreBufFree(id));
}

TEST_F(VgaBufferTest, AControlTheCoreRefusesLeavesTheRecordAsItWas) {
    const long parent = Alloc(1, 64, 48, kImage);
    ASSERT_NE(0, parent);
    // The child lies within the first 8 columns and would still fit a parent 32 wide, so the
    // refusal comes from there being a child, not from where it lies.
    const long child = Child(parent, 0, 0, 8, 8);
    ASSERT_NE(0, child);
    // The driver would take it; the core keeps the geometry of a buffer with children.
    CoreBufControl(parent, 1002, 32.0);
    EXPECT_EQ(QOR_STANDIN_ERROR_ARGUMENT * 10, Error());
    EXPECT_EQ(64, Inquire(parent, 1002));
    EXPECT_EQ(1, CoreBufFree(child));
    // The same control passes once the child is gone.
    CoreBufControl(parent, 1002, 32.0);
    EXPECT_EQ(0, Error());
    EXPECT_EQ(32, Inquire(parent, 1002));
    EXPECT_EQ(1, CoreBufFree(parent));
}

TEST_F(VgaBufferTest, CallerRowsWiderThanTheBufferAreDescribedByTheirPitch) {
    // Exactly the largest case: 256 bytes times 48 rows.
    std::vector<uint8_t> memory(256 * 48);
    struct Case {
        long bands, sizeX, attribute, location, pitch, described;
    } cases[] = {
        {1, 64, kImage, kHostBytes, 256, 256},
        {3, 12, kImage | kBgr24, kHostPixels, 16, 16},
        {1, 64, kImage, kHostBytes, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        const long id = OnMemory(c.bands, c.sizeX, 48, c.attribute, c.location, c.pitch,
                                 memory.data());
        ASSERT_NE(0, id) << Error();
        const BITMAPINFO* info =
            reinterpret_cast<const BITMAPINFO*>(static_cast<uintptr_t>(Inquire(id, 3154)));
        ASSERT_NE(nullptr, info);
        // The header's width is the pitch in pixels, because a DIB's row length follows from its
        // width: with 64 here, rows 256 bytes apart would be read as 64 apart.
        EXPECT_EQ(c.described, info->bmiHeader.biWidth);
        EXPECT_EQ(c.sizeX, Inquire(id, 1002)) << "the buffer itself keeps its width";
        // A child of those rows is described by them too.
        const long child = Child(id, 4, 4, 8, 8);
        ASSERT_NE(0, child);
        const BITMAPINFO* childInfo =
            reinterpret_cast<const BITMAPINFO*>(static_cast<uintptr_t>(Inquire(child, 3154)));
        ASSERT_NE(nullptr, childInfo);
        EXPECT_EQ(c.described, childInfo->bmiHeader.biWidth);
        EXPECT_EQ(1, CoreBufFree(id));
    }
}

// The products pass 32 bits on different paths: 0x10000 * 0x10000 is 0x100000000, which is 0 when
// cut to 32 bits and would look like an empty buffer, and three bytes times 0x40000000 are
// 0xC0000000, negative as a signed 32-bit number.
TEST_F(VgaBufferTest, SizesWhoseBytesOverflowAreRefusedOnEveryPath) {
    // Only 64 bytes, as the refusal has to come before any row is touched.
    std::vector<uint8_t> memory(64);
    struct Case {
        const char* what;
        long bands, sizeX, sizeY, attribute, location, pitch;
        const void* memory;
    } cases[] = {
        {"DirectDraw surface", 1, 17, 0x7FFFFFFF, kImage | 0x800000, 0, 0, nullptr},
        {"DIB section", 1, 0x10000, 0x10000, kImage, 0, 0, nullptr},
        {"row bytes", 3, 0x40000000, 2, kImage | kBgr24, 0, 0, nullptr},
        {"caller rows", 1, 64, 0x10000, kImage, kHostBytes, 0x10000, memory.data()},
        {"caller pixel pitch", 3, 8, 2, kImage | kBgr24, kHostPixels, 0x40000000, memory.data()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long id = c.memory != nullptr
                            ? OnMemory(c.bands, c.sizeX, c.sizeY, c.attribute, c.location,
                                       c.pitch, c.memory)
                            : Alloc(c.bands, c.sizeX, c.sizeY, c.attribute);
        EXPECT_EQ(0, id);
        EXPECT_EQ(2222, Error());
    }
    EXPECT_EQ(buffersBefore_, QorTestBufferCount());
}

TEST_F(VgaBufferTest, AMemoryWordOfZeroGivesTheDriversOwnSectionWhichGoesWithTheBuffer) {
    const long id = OnMemory(1, 64, 48, kImage, kHostBytes, 64, nullptr);
    ASSERT_NE(0, id) << Error();
    HBITMAP section = reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(Inquire(id, 3147)));
    ASSERT_NE(nullptr, section);
    BITMAP bitmap{};
    EXPECT_NE(0, GetObjectA(section, sizeof(bitmap), &bitmap));
    EXPECT_EQ(1, CoreBufFree(id));
    // The local handle value is still there, but GetObjectA answers 0 for it because the object is
    // deleted. No GDI object may be made between the two calls, since it could be given the same
    // handle value.
    EXPECT_EQ(0, GetObjectA(section, sizeof(bitmap), &bitmap)) << "the section was left behind";
}

TEST_F(VgaBufferTest, AFlipChainWordThatNamesNoLiveChainIsRefused) {
    std::vector<uint8_t> zeros(256);
    // The word is the address of 256 readable zero bytes, so the refusal has to come from finding
    // no chain there and not from a bad address.
    const long id = OnMemory(3, 64, 48, 0x54AA1104, kHostBytes, 256, zeros.data());
    EXPECT_EQ(0, id);
    EXPECT_EQ(2230, Error());
    EXPECT_EQ(std::vector<uint8_t>(256), zeros) << "nothing behind the word was touched";
    EXPECT_EQ(buffersBefore_, QorTestBufferCount());
}

// Making a buffer also makes a core buffer, and that step is made to fail here. The core's own
// error is passed on, ten times its number; when the core gives no reason the driver reports 2231.
TEST_F(VgaBufferTest, ACoreBufferTheCoreRefusesFailsTheAllocation) {
    const long parent = Alloc(1, 32, 32, kImage);
    ASSERT_NE(0, parent);
    // Counted with the parent in place, because the parent has to survive all three failures.
    const long before = QorTestBufferCount();
    struct Case {
        const char* function;
        long injected, error;
        bool child;
    } cases[] = {
        {"CoreBufCreateOnMemory", QOR_STANDIN_ERROR_INJECTED, QOR_STANDIN_ERROR_INJECTED * 10, false},
        {"CoreBufCreateOnMemory", 0, 2231, false},  // a refusal without a reason
        {"CoreBufChildBand", QOR_STANDIN_ERROR_INJECTED, QOR_STANDIN_ERROR_INJECTED * 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        QorTestInjectFailure(c.function, 1, c.injected);
        const long id = c.child ? Child(parent, 0, 0, 8, 8) : Alloc(1, 32, 32, kImage);
        EXPECT_EQ(0, id);
        EXPECT_EQ(c.error, Error());
        EXPECT_EQ(before, QorTestBufferCount()) << "what was made is freed";
    }
    uint8_t data[4] = {};
    // The parent can still be written after a child of it failed.
    CoreBufTransferRectB(parent, 0, 0, 2, 2, data);
    EXPECT_EQ(0, Error());
    EXPECT_EQ(1, CoreBufFree(parent));
}

// Leaves one of each kind open at once: a plain parent, a colour buffer with its DC out, a child,
// a child of a child and a buffer over caller memory. Freeing the system must release them in an
// order that works for all.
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
    // Makes sure there is something to release, as the later comparison would otherwise pass with
    // no buffers at all.
    EXPECT_GT(QorTestBufferCount(), buffersBefore_);

    EXPECT_EQ(1, CoreSysFree(system_));
    system_ = 0;
    EXPECT_EQ(buffersBefore_, QorTestBufferCount());
    ExpectGdiObjectsBackAt(gdi);
}

}  // namespace
