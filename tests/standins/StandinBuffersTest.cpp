// The stand-in core's buffers where a fault of its own would mislead the driver's tests: the
// layout it answers, the children rules, the physical map and item 1018, the element
// operations and transfers, the hooks, the live count, and the routing of buffer calls on VGA
// systems into the driver.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "command/CoreApi.h"
#include "command/PacketFormat.h"
#include "standins/core/app/CommandPacket.h"
#include "standins/core/app/QorApp.h"

namespace {

constexpr long kHost = DEFAULT_HOST_SYSTEM_ID;
// The location says which kind of address is given and in which unit the pitch counts. With
// kOnHostPixels a pitch of 4 over 4-byte pixels reads back as 16 bytes, with kOnHostBytes a pitch
// of 8 stays 8. Values with the top bit set need the cast because long is signed and 32 bits wide
// on Windows.
constexpr long kOnHostBytes = static_cast<long>(0x88000000u);
constexpr long kOnHostPixels = static_cast<long>(0xA0000000u);
constexpr long kOnPhysicalBytes = 0x48000000;
constexpr long kOnPhysicalPixels = 0x60000000;
constexpr long kPlanar = 0x40000;
constexpr long kBgr32 = 0x21100;
constexpr long kBgr24 = 0x21000;
constexpr long kRgb16 = 0x20700;
constexpr long kYuy2 = 0x21C00;

long PendingCode() { return CoreErrGetCode(13, 0); }
// Reports an error of code 0, after which PendingCode() has nothing left from earlier calls.
void ClearPending() { CoreErrReport(0, 0, nullptr, nullptr, 0, 0); }

uintptr_t Address(const void* at) { return reinterpret_cast<uintptr_t>(at); }
// Address lists and address items are 32-bit, so this cast keeps the whole pointer only in a
// 32-bit process.
uint32_t Word(const void* at) { return static_cast<uint32_t>(Address(at)); }

// The macro holds id by reference, so it is compared after the call has filled it. Starting at -1
// catches a call that returns 0 without storing 0. A failed allocation gives back 0, which callers
// that depend on the buffer check for.
long Alloc(long bands, long sizeX, long sizeY, long type, long attribute) {
    long id = -1;
    EXPECT_EQ(CoreBufAllocBands(kHost, bands, sizeX, sizeY, type, attribute, &id), id);
    return id;
}

// words holds one 32-bit address per band for planar buffers. A packed buffer uses one address for
// all its bands, so a pointer to a single word is enough there.
long OverMemory(long bands, long sizeX, long sizeY, long type, long attribute, long location,
                long pitch, const uint32_t* words) {
    long id = -1;
    EXPECT_EQ(CoreBufCreateOnMemory(kHost, bands, sizeX, sizeY, type, attribute, location, pitch,
                                    words, &id),
              id);
    return id;
}

// For items that answer one long: the value returned and the value stored must agree. Item 5028
// fills a whole block and must not be asked through here, since only one long is provided.
long Inquire(long buffer, long item) {
    long value = -1;
    EXPECT_EQ(CoreBufInquire(buffer, item, &value), value);
    return value;
}

// An unknown id fails the test and gives a zeroed description, so Band() then returns null.
QorTestBufferInfo Info(long buffer) {
    QorTestBufferInfo info{};
    EXPECT_EQ(QorTestGetBufferInfo(buffer, &info), 1) << buffer;
    return info;
}

uint8_t* Band(long buffer, int band) { return static_cast<uint8_t*>(Info(buffer).band[band]); }

class Buffers : public ::testing::Test {
protected:
    void SetUp() override { qor::app::ResetCore(); }
    void TearDown() override {
        // Every test frees what it made: the count is what proves the driver leaks nothing.
        EXPECT_EQ(QorTestBufferCount(), 0);
        qor::app::ResetCore();
    }
};

TEST_F(Buffers, AllocationsAnswerTheirLayout) {
    struct Case {
        const char* name;
        long bands, sizeX, sizeY, type, attribute;
        long pixelBytes, pitchBytes;
        bool packed;
    };
    // Rows are padded to a multiple of 4 bytes: five 1-byte pixels take 8, five BGR24 pixels take
    // 15 and are padded to 16, three 16-bit elements take 6 and are padded to 8.
    const Case cases[] = {
        {"one band, rows padded to 4 bytes", 1, 5, 3, 8, 0x14, 1, 8, false},
        {"planar 16-bit bands, one plane after the other", 3, 3, 2, 16, kPlanar | 0x14, 2, 8, false},
        {"packed BGR32", 3, 5, 2, 8, kBgr32 | 0x14, 4, 20, true},
        {"packed BGR24", 3, 5, 1, 8, kBgr24 | 0x14, 3, 16, true},
        {"packed YUY2", 3, 4, 2, 8, kYuy2 | 0x14, 2, 8, true},
        {"packed without a format: three elements", 3, 2, 1, 16, 0x20014, 6, 12, true},
        {"signed 32-bit", 1, 2, 2, static_cast<long>(0x80000020u), 0x14, 4, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long id = Alloc(c.bands, c.sizeX, c.sizeY, c.type, c.attribute);
        ASSERT_NE(id, 0);
        const QorTestBufferInfo info = Info(id);
        EXPECT_EQ(info.packed, c.packed ? 1 : 0);
        EXPECT_EQ(info.pixelBytes, c.pixelBytes);
        EXPECT_EQ(Inquire(id, 0x08000000), c.pitchBytes);
        // Integer division: the BGR24 row of 16 bytes with 3-byte pixels gives a pitch of 5
        // pixels, the padding byte being lost.
        EXPECT_EQ(Inquire(id, 0x20000000), c.pitchBytes / c.pixelBytes);
        EXPECT_EQ(Inquire(id, 1001), kHost);
        EXPECT_EQ(Inquire(id, 1002), c.sizeX);
        EXPECT_EQ(Inquire(id, 1003), c.sizeY);
        EXPECT_EQ(Inquire(id, 1005), c.bands);
        // The low byte of the type is the element size in bits, and item 1008 keeps the flags too:
        // 0x80000020 answers 32 here and the full value there.
        EXPECT_EQ(Inquire(id, 1007), c.type & 0xFF);
        EXPECT_EQ(Inquire(id, 1008), c.type);
        // Rows counted from the top carry the library's top-down mark.
        EXPECT_EQ(Inquire(id, 1010),
                  (c.attribute & 0x10000) != 0 ? c.attribute : c.attribute | 0x4000000);
        EXPECT_EQ(Inquire(id, 0x40000000), 0);  // host memory has no physical address here
        const long host = Inquire(id, static_cast<long>(0x80000000u));
        EXPECT_EQ(static_cast<uintptr_t>(host), Address(info.band[0]));
        const long bandItems[3] = {static_cast<long>(0x80001000u), static_cast<long>(0x80002000u),
                                   static_cast<long>(0x80004000u)};
        // Bands of a packed buffer share one start address, so the distance is 0. The planar case
        // has a pitch of 8 and two rows, so its bands start at 0, 16 and 32 bytes from the first;
        // a band the buffer does not have answers 0.
        const uintptr_t plane = c.packed ? 0 : uintptr_t(c.pitchBytes) * uintptr_t(c.sizeY);
        for (int k = 0; k < 3; ++k) {
            const uintptr_t expected = k < c.bands ? uintptr_t(host) + k * plane : 0;
            EXPECT_EQ(static_cast<uintptr_t>(Inquire(id, bandItems[k])), expected) << k;
        }
        // The core's memory starts cleared.
        EXPECT_EQ(std::vector<uint8_t>(Band(id, 0), Band(id, 0) + c.pitchBytes * c.sizeY),
                  std::vector<uint8_t>(size_t(c.pitchBytes * c.sizeY), 0));
        EXPECT_EQ(CoreBufFree(id), 1);
    }
    EXPECT_EQ(PendingCode(), 0);
}

TEST_F(Buffers, TheDescriptionBlockGivesSizesElementsKindFormatPitchAndAddress) {
    // The range has to be mapped before a buffer can be laid over a physical address inside it.
    ASSERT_NE(nullptr, QorTestMapPhysical(0xD0000000u, 0x100000, nullptr));
    long image = 0;
    ASSERT_NE(0, CoreBufCreateOnPhysical(kHost, 64, 32, 8, kBgr32, kOnPhysicalBytes, 512,
                                         0xD0001000u, &image));
    const long lut = Alloc(1, 16, 1, 32, 0x100);
    // The caller puts the block's size in bytes into the first element: 25 values of 4 bytes are
    // 100. The size 99 further down makes the inquiry leave the block as it was.
    int32_t block[25] = {100};
    EXPECT_EQ(1, CoreBufInquire(image, 5028, block));
    EXPECT_EQ(64, block[1]);
    EXPECT_EQ(32, block[2]);
    EXPECT_EQ(8, block[4]);
    EXPECT_EQ(0, block[6]);
    EXPECT_EQ(kBgr32, block[7]);
    EXPECT_EQ(512, block[16]);
    EXPECT_EQ(static_cast<int32_t>(0xD0001000u), block[21]);
    // The mark for a second field appears as the top bit of block[6], which was 0 for the same
    // buffer just before.
    ASSERT_EQ(1, QorTestSetSecondField(image, 1));
    EXPECT_EQ(1, CoreBufInquire(image, 5028, block));
    EXPECT_EQ(static_cast<int32_t>(0x80000000u), block[6]);
    EXPECT_EQ(1, CoreBufInquire(lut, 5028, block));
    EXPECT_EQ(32, block[4]);
    EXPECT_EQ(0x100, block[6]) << "a LUT";
    int32_t unsized[25] = {99, 7};
    CoreBufInquire(lut, 5028, unsized);
    EXPECT_EQ(7, unsized[1]) << "a block of another size is left alone";
    EXPECT_EQ(0, QorTestSetSecondField(12345, 1));
    CoreBufFree(lut);
    CoreBufFree(image);
}

// 0x10000000 stands for whichever system is the default at the time of the call. Pointing the
// default at an id that does not exist makes the same allocation fail, and ResetCore() brings the
// host system back.
TEST_F(Buffers, TheLibraryDefaultSystemIsTheApplicationsDefaultSystem) {
    long id = 0;
    ASSERT_NE(0, CoreBufAlloc2d(0x10000000, 8, 8, 8, 0, &id)) << "the host system at first";
    EXPECT_EQ(kHost, Inquire(id, 1001));
    CoreBufFree(id);
    QorTestSetDefaultSystem(0x12345);
    EXPECT_EQ(0, CoreBufAlloc2d(0x10000000, 8, 8, 8, 0, &id)) << "a system that is not there";
    ClearPending();
    qor::app::ResetCore();
    ASSERT_NE(0, CoreBufAlloc2d(0x10000000, 8, 8, 8, 0, &id)) << "a reset sets it back";
    CoreBufFree(id);
}

TEST_F(Buffers, BadRequestsReportAndMakeNothing) {
    // A physical address with nothing behind it, since the fixture has just reset the core and
    // this test maps no range.
    uint32_t word = 0x1000;
    uint8_t memory[64];
    const uint32_t mine = Word(memory);
    struct Case {
        const char* name;
        // A std::function rather than a plain pointer, because some of the calls capture the
        // address words declared above.
        std::function<long(long*)> call;
        long code;
    };
    // The very large case guards the size calculation: 2^22 by 2^22 elements of 4 bytes are 2^46
    // bytes per band, which would wrap to 0 in 32 bits and look like a small request. The pitch
    // case asks for rows of 8 bytes at a distance of 7.
    const Case cases[] = {
        {"two bands", [](long* id) { return CoreBufAllocBands(kHost, 2, 4, 4, 8, 4, id); },
         QOR_STANDIN_ERROR_ARGUMENT},
        {"size 0", [](long* id) { return CoreBufAlloc2d(kHost, 0, 4, 8, 4, id); },
         QOR_STANDIN_ERROR_ARGUMENT},
        {"negative size", [](long* id) { return CoreBufAlloc1d(kHost, -3, 8, 4, id); },
         QOR_STANDIN_ERROR_ARGUMENT},
        {"12-bit elements", [](long* id) { return CoreBufAlloc2d(kHost, 4, 4, 12, 4, id); },
         QOR_STANDIN_ERROR_ARGUMENT},
        {"16-bit float elements",
         [](long* id) { return CoreBufAlloc2d(kHost, 4, 4, static_cast<long>(0xC0000010u), 4, id); },
         QOR_STANDIN_ERROR_ARGUMENT},
        {"signed 1-bit elements",
         [](long* id) { return CoreBufAlloc2d(kHost, 4, 4, static_cast<long>(0x80000001u), 4, id); },
         QOR_STANDIN_ERROR_ARGUMENT},
        {"absurdly large",
         [](long* id) { return CoreBufAllocBands(kHost, 3, 1 << 22, 1 << 22, 32, 4, id); },
         QOR_STANDIN_ERROR_ARGUMENT},
        {"packed and planar",
         [](long* id) { return CoreBufAllocBands(kHost, 3, 4, 4, 8, 0x60004, id); },
         QOR_STANDIN_ERROR_ARGUMENT},
        {"no such system",
         [](long* id) { return CoreBufAlloc2d(0x12340001, 4, 4, 8, 4, id); },
         QOR_STANDIN_ERROR_INVALID_ID},
        {"location names no memory",
         [&](long* id) { return CoreBufCreateOnMemory(kHost, 1, 4, 4, 8, 4, 0x08000000, 4, &mine, id); },
         QOR_STANDIN_ERROR_ARGUMENT},
        {"location names both memories",
         [&](long* id) {
             return CoreBufCreateOnMemory(kHost, 1, 4, 4, 8, 4, static_cast<long>(0xC0000000u), 4,
                                          &mine, id);
         },
         QOR_STANDIN_ERROR_ARGUMENT},
        {"pitch shorter than a row",
         [&](long* id) { return CoreBufCreateOnMemory(kHost, 1, 8, 4, 8, 4, kOnHostBytes, 7, &mine, id); },
         QOR_STANDIN_ERROR_ARGUMENT},
        {"unmapped physical memory",
         [&](long* id) {
             return CoreBufCreateOnMemory(kHost, 1, 4, 4, 8, 4, kOnPhysicalBytes, 4, &word, id);
         },
         QOR_STANDIN_ERROR_ARGUMENT},
        {"a child of no buffer", [](long* id) { return CoreBufChild2d(0x30000999, 0, 0, 1, 1, id); },
         QOR_STANDIN_ERROR_INVALID_ID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPending();
        // Starting from -1 shows that a refused call stores 0 itself, so a caller never keeps an
        // old id.
        long id = -1;
        EXPECT_EQ(c.call(&id), 0);
        EXPECT_EQ(id, 0);
        EXPECT_EQ(PendingCode(), c.code);
    }
    EXPECT_EQ(QorTestBufferCount(), 0);
    ClearPending();
    // Freeing signals failure with -1, unlike the creating calls, which answer 0.
    EXPECT_EQ(CoreBufFree(0x30000999), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_INVALID_ID);
}

// Without an address list the core makes the memory; the buffer layer's own items and controls
// answer for the core's buffers and their children.
TEST_F(Buffers, BuffersWithoutAddressesAreAllocatedAndAnswerTheLayersItems) {
    long id = 0;
    // Location, pitch and address list are all empty, so the core picks the memory and the pitch
    // itself.
    ASSERT_NE(0, CoreBufCreateOnMemory(kHost, 1, 20, 10, 8, 4, 0, 0, nullptr, &id));
    // With a null destination the answer comes back only as the return value.
    EXPECT_EQ(20, CoreBufInquire(id, 1002, nullptr));
    EXPECT_NE(0, CoreBufInquire(id, static_cast<long>(0x80000000u), nullptr));
    long child = 0;
    ASSERT_NE(0, CoreBufChild2d(id, 3, 4, 5, 5, &child));
    struct Item {
        long buffer, item, value;
    };
    // Items 5001 to 5003 lead from the child to id, while 5003 asked of id itself answers 0. Items
    // 5005 and 5006 give back the offsets 3 and 4 that the child was created with.
    const Item items[] = {
        {id, 5001, id},      {child, 5001, id},     {child, 5002, id}, {child, 5003, id},
        {id, 5003, 0},       {child, 5004, 0},      {child, 5005, 3},  {child, 5006, 4},
        {child, 5020, child}, {id, 5039, -9999},    {id, 5078, 0},     {id, 5079, 3},
        {id, 5080, -9999},   {id, 1022, 0},         {id, 5014, 0},
    };
    for (const Item& i : items) {
        SCOPED_TRACE(i.item);
        EXPECT_EQ(i.value, CoreBufInquire(i.buffer, i.item, nullptr));
    }
    EXPECT_EQ(0, PendingCode());
    EXPECT_EQ(1, CoreBufControl(id, 5080, -9997.0));
    // The control changes what the same item answered in the table above, from -9999 to -9997.
    EXPECT_EQ(-9997, CoreBufInquire(id, 5080, nullptr));
    EXPECT_EQ(1, CoreBufControl(id, 5044, 7.0));
    EXPECT_EQ(1, CoreBufControl(id, 1013, 0x24));
    EXPECT_EQ(0x24, CoreBufInquire(id, 1013, nullptr));
    // Only the address of this variable matters: item 1022 hands it back as a number, and it
    // answered 0 before one was set.
    int surface = 0;
    EXPECT_EQ(1, QorTestSetBufferSurface(id, &surface));
    EXPECT_EQ(static_cast<long>(reinterpret_cast<uintptr_t>(&surface)),
              CoreBufInquire(id, 1022, nullptr));
    EXPECT_EQ(0, QorTestSetBufferSurface(0x30000999, &surface));
    EXPECT_EQ(1, CoreBufFree(child));
    EXPECT_EQ(1, CoreBufFree(id));
    EXPECT_EQ(0, QorTestBufferCount());
}

TEST_F(Buffers, ChildrenLieInsideTheirParentAndOutliveNoParent) {
    const long parent = Alloc(3, 10, 8, 8, kPlanar | 0x14);
    const QorTestBufferInfo p = Info(parent);
    long child = 0;
    ASSERT_NE(CoreBufChild2d(parent, 2, 3, 4, 5, &child), 0);
    const QorTestBufferInfo c = Info(child);
    EXPECT_EQ(c.parent, parent);
    EXPECT_EQ(c.bands, 3);
    EXPECT_EQ(c.pitchBytes, p.pitchBytes);
    for (int k = 0; k < 3; ++k) {
        // The parent's rows are 10 bytes padded to 12, so the child at column 2, row 3 starts 3 *
        // 12 + 2 = 38 bytes into each of the three planes. A child takes over the parent's pitch
        // and does not compute its own.
        EXPECT_EQ(Address(c.band[k]), Address(p.band[k]) + 3 * p.pitchBytes + 2) << k;
    }
    long grandchild = 0;
    // 0x2000 selects the second band. Offsets are relative to the child and add up: column 2 + 1 =
    // 3 and row 3 + 1 = 4, which rootX and rootY report relative to the topmost parent.
    ASSERT_NE(CoreBufChildBand(child, 0x2000, 1, 1, 2, 2, &grandchild), 0);
    const QorTestBufferInfo g = Info(grandchild);
    EXPECT_EQ(g.bands, 1);
    EXPECT_EQ(Address(g.band[0]), Address(p.band[1]) + 4 * p.pitchBytes + 3);
    EXPECT_EQ(g.rootX, 3);
    EXPECT_EQ(g.rootY, 4);
    long row = 0;
    ASSERT_NE(CoreBufChild1d(parent, 6, 4, &row), 0);
    EXPECT_EQ(Inquire(row, 1003), 1);
    // Only direct children count: child and row, but not the grandchild.
    EXPECT_EQ(Info(parent).children, 2);

    struct Refused {
        long band, offsetX, offsetY, sizeX, sizeY;
    };
    // Each rectangle or band breaks one rule against the 10 by 8 parent: column 7 with width 4
    // ends at 11, row 4 with height 5 ends at 9, and 0x3000 is no single band.
    const Refused outside[] = {{-1, -1, 0, 2, 2}, {-1, 7, 0, 4, 1},  {-1, 0, 4, 1, 5},
                               {-1, 0, 0, 0, 1},  {-1, 0, 0, 11, 1}, {0x8000, 0, 0, 1, 1},
                               {0x3000, 0, 0, 1, 1}};
    for (const Refused& r : outside) {
        ClearPending();
        long id = -1;
        EXPECT_EQ(CoreBufChildBand(parent, r.band, r.offsetX, r.offsetY, r.sizeX, r.sizeY, &id), 0);
        EXPECT_EQ(id, 0);
        EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_ARGUMENT) << r.band << " " << r.offsetX;
    }
    // One band of a one-band child, or of a packed buffer, has no memory of its own.
    const long packed = Alloc(3, 4, 4, 8, kBgr32 | 4);
    // grandchild already has a single band, and the bands of packed are interleaved in one plane,
    // so neither can give out its second band as a plane.
    for (long owner : {grandchild, packed}) {
        long id = -1;
        ClearPending();
        EXPECT_EQ(CoreBufChildBand(owner, 0x2000, 0, 0, 1, 1, &id), 0);
        EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_ARGUMENT);
    }

    // A parent goes only after its children: it is refused and everything stays usable.
    const long before = QorTestBufferCount();
    ClearPending();
    EXPECT_EQ(CoreBufFree(parent), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_ARGUMENT);
    EXPECT_EQ(CoreBufFree(child), -1);
    EXPECT_EQ(QorTestBufferCount(), before);
    EXPECT_EQ(CoreBufClear(grandchild, 7.0), 1);
    // The order matters: the grandchild goes before its parent, and both child and row before
    // theirs. Any other order would meet the refusal just tested.
    for (long id : {grandchild, child, row, parent, packed}) {
        EXPECT_EQ(CoreBufFree(id), 1) << id;
    }
    ClearPending();
    EXPECT_EQ(CoreBufFree(child), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_INVALID_ID);
}

TEST_F(Buffers, BuffersOverHostMemoryTakeTheCallersAddressesAndPitch) {
    alignas(4) uint8_t planes[3][64] = {};
    const uint32_t words[3] = {Word(planes[0]), Word(planes[1]), Word(planes[2])};
    // Pitch in bytes, in pixels of a packed format, and 0 for one row.
    const long bytes = OverMemory(1, 6, 4, 8, 4, kOnHostBytes, 8, words);
    // 4 pixels of 4 bytes make a pitch of 16 bytes. The buffer made next has pitch 0, which means
    // rows without a gap: 6 elements of 2 bytes are 12.
    const long pixels = OverMemory(3, 3, 2, 8, kBgr32 | 4, kOnHostPixels, 4, words);
    const long tight = OverMemory(1, 6, 4, 16, 4, kOnHostPixels, 0, words);
    const long planar = OverMemory(3, 4, 4, 8, kPlanar | 4, kOnHostBytes, 4, words);
    EXPECT_EQ(Inquire(bytes, 0x08000000), 8);
    EXPECT_EQ(Inquire(pixels, 0x08000000), 16);
    EXPECT_EQ(Inquire(tight, 0x08000000), 12);
    const long bandItems[3] = {static_cast<long>(0x80001000u), static_cast<long>(0x80002000u),
                               static_cast<long>(0x80004000u)};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Inquire(planar, bandItems[k]), long(words[k]));
    }
    EXPECT_EQ(Inquire(bytes, static_cast<long>(0x80000000u)), long(words[0]));
    EXPECT_EQ(Info(bytes).ownsMemory, 0);
    EXPECT_EQ(CoreBufClear(bytes, 9.0), 1);
    // Row 3, column 5 is the last pixel of the buffer. The byte after it lies within the pitch of
    // 8 but outside the width of 6, and clearing must not touch it.
    EXPECT_EQ(planes[0][8 * 3 + 5], 9);
    EXPECT_EQ(planes[0][8 * 3 + 6], 0);  // the pitch's padding is the caller's
    for (long id : {bytes, pixels, tight, planar}) {
        EXPECT_EQ(CoreBufFree(id), 1);
    }
    EXPECT_EQ(planes[0][5], 9);  // the caller's memory outlives the buffer
}

TEST_F(Buffers, PhysicalMemoryIsReachedThroughTheMapBothWays) {
    constexpr uint32_t kBase = 0xE0000000u;
    // A null third argument leaves it to the core to provide the 0x10000 bytes that stand for the
    // range.
    auto* host = static_cast<uint8_t*>(QorTestMapPhysical(kBase, 0x10000, nullptr));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(QorTestPhysicalToHost(kBase + 0x123), host + 0x123);
    EXPECT_EQ(QorTestMapPhysical(kBase + 0xF000, 0x2000, nullptr), nullptr);  // overlaps
    EXPECT_EQ(QorTestMapPhysical(0, 0x1000, nullptr), nullptr);
    // 0xFFFFF000 + 0x2000 runs over the end of the 32-bit address space, so an end computed
    // without care would come out below the start.
    EXPECT_EQ(QorTestMapPhysical(0xFFFFF000u, 0x2000, nullptr), nullptr);  // wraps

    // The heap path's call: a block at a physical address, the pitch in pixels.
    const uint32_t block = kBase + 0x1000;
    const long heap = OverMemory(3, 16, 4, 8, kBgr32 | 4, kOnPhysicalPixels, 32, &block);
    ASSERT_NE(heap, 0);
    EXPECT_EQ(Inquire(heap, static_cast<long>(0x80000000u)), long(Address(host + 0x1000)));
    // 32 pixels of 4 bytes are 128. The child at column 2, row 1 therefore lies 128 + 8 bytes
    // further on, for its physical address as well.
    EXPECT_EQ(Inquire(heap, 0x08000000), 128);
    EXPECT_EQ(static_cast<uint32_t>(Inquire(heap, 0x40000000)), block);
    long child = 0;
    ASSERT_NE(CoreBufChildBand(heap, -1, 2, 1, 4, 2, &child), 0);
    EXPECT_EQ(static_cast<uint32_t>(Inquire(child, 0x40000000)), block + 128 + 8);

    // The hardware layer's mapping of an aperture: the size in bytes, one row.
    long aperture = 0;
    ASSERT_NE(CoreBufCreateOnPhysical(kHost, 0x4000, 1, 8, 0x8004, kOnPhysicalBytes, 0x4000,
                                      kBase + 0x8000, &aperture),
              0);
    EXPECT_EQ(Inquire(aperture, static_cast<long>(0x80000000u)), long(Address(host + 0x8000)));

    // Item 1018: a host address in the map gives its physical one, written back too.
    uint32_t address = Word(host + 0x8010);
    // The word is both input and output: it goes in as a host address and is overwritten with the
    // physical one. An address outside the map turns both the word and the return value into 0, so
    // callers can tell from either.
    EXPECT_EQ(static_cast<uint32_t>(CoreSysInquire(kHost, 1018, &address)), kBase + 0x8010);
    EXPECT_EQ(address, kBase + 0x8010);
    uint8_t elsewhere = 0;
    address = Word(&elsewhere);
    EXPECT_EQ(CoreSysInquire(kHost, 1018, &address), 0);
    EXPECT_EQ(address, 0u);

    // A range reaching past the map's end, and a range still in use, are refused.
    const uint32_t nearEnd = kBase + 0xFF00;
    long id = -1;
    ClearPending();
    EXPECT_EQ(CoreBufCreateOnMemory(kHost, 1, 0x100, 2, 8, 4, kOnPhysicalBytes, 0x100, &nearEnd, &id), 0);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_ARGUMENT);
    // Unmapping would leave the three living buffers with addresses into memory that is gone. The
    // same call succeeds once they are freed.
    EXPECT_EQ(QorTestUnmapPhysical(kBase), 0);
    for (long buffer : {child, heap, aperture}) {
        EXPECT_EQ(CoreBufFree(buffer), 1);
    }
    EXPECT_EQ(QorTestUnmapPhysical(kBase + 0x1000), 0);  // no range starts there
    EXPECT_EQ(QorTestUnmapPhysical(kBase), 1);
    EXPECT_EQ(QorTestPhysicalToHost(kBase), nullptr);
    // The request that worked at the start of the test now fails, because the address no longer
    // leads anywhere.
    EXPECT_EQ(CoreBufCreateOnMemory(kHost, 3, 16, 4, 8, kBgr32 | 4, kOnPhysicalPixels, 32, &block, &id), 0);

    // The caller's own memory can stand for the physical range.
    alignas(4) uint8_t board[256] = {};
    // With memory supplied by the caller the map uses it directly, so it must live as long as the
    // mapping. 16 rows of 16 bytes fill it to the last byte, which is checked after the clear.
    ASSERT_EQ(QorTestMapPhysical(0xD0000000u, sizeof board, board), board);
    const uint32_t start = 0xD0000000u;
    const long over = OverMemory(1, 16, 16, 8, 4, kOnPhysicalPixels, 16, &start);
    EXPECT_EQ(CoreBufClear(over, 3.0), 1);
    EXPECT_EQ(board[255], 3);
    EXPECT_EQ(CoreBufFree(over), 1);
}

TEST_F(Buffers, ControlsKeepTheBufferInsideItsMemory) {
    const long id = Alloc(1, 8, 4, 8, 4);  // 32 bytes
    EXPECT_EQ(CoreBufControl(id, 5103, -9997.0), 1);
    EXPECT_EQ(Info(id).writeCombining, 1);
    EXPECT_EQ(CoreBufControl(id, 5103, -9999.0), 1);
    EXPECT_EQ(Info(id).writeCombining, 0);
    EXPECT_EQ(CoreBufControl(id, 1013, 0x10014), 1);
    EXPECT_EQ(Inquire(id, 1013), 0x10014);
    // Item 1013 took the new value, but 1010 still answers the attribute given at allocation, with
    // the top-down mark added.
    EXPECT_EQ(Inquire(id, 1010), 0x4000000 | 4);
    // Width and pitch go down before the height goes up. With the pitch still at 8, eight rows
    // would need 64 bytes and be refused.
    EXPECT_EQ(CoreBufControl(id, 1002, 4.0), 1);
    EXPECT_EQ(CoreBufControl(id, 0x20000000, 4.0), 1);
    EXPECT_EQ(CoreBufControl(id, 1003, 8.0), 1);  // 4 x 8 still fits the 32 bytes
    EXPECT_EQ(Inquire(id, 0x08000000), 4);
    ClearPending();
    EXPECT_EQ(CoreBufControl(id, 1007, 16.0), -1);  // rows of 8 bytes over a pitch of 4
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_ARGUMENT);
    // Two elements of 16 bits need 4 bytes, which fits the pitch, so the change refused two lines
    // earlier now succeeds. The pitch in pixels becomes 4 / 2 = 2.
    EXPECT_EQ(CoreBufControl(id, 1002, 2.0), 1);
    EXPECT_EQ(CoreBufControl(id, 1007, 16.0), 1);
    EXPECT_EQ(Inquire(id, 0x20000000), 2);
    EXPECT_EQ(Inquire(id, 1008), 16);

    struct Refused {
        long item;
        double value;
        long code;
    };
    // By now the buffer is 2 by 8 elements of 16 bits with a pitch of 4. Nine rows would need 36
    // of the 32 bytes, and 1e300 cannot be turned into a long at all, so the range must be checked
    // before the conversion.
    const Refused refused[] = {
        {1003, 9.0, QOR_STANDIN_ERROR_ARGUMENT},        // past the allocation
        {1002, 0.0, QOR_STANDIN_ERROR_ARGUMENT},
        {0x08000000, -4.0, QOR_STANDIN_ERROR_ARGUMENT},
        {0x08000000, 2.0, QOR_STANDIN_ERROR_ARGUMENT},  // shorter than a row of 16-bit elements
        {1007, 12.0, QOR_STANDIN_ERROR_ARGUMENT},
        {1002, 1e300, QOR_STANDIN_ERROR_ARGUMENT},
        {5103, 3.0, QOR_STANDIN_ERROR_ARGUMENT},
        {4242, 1.0, QOR_STANDIN_ERROR_NOT_SUPPORTED},
    };
    for (const Refused& r : refused) {
        ClearPending();
        EXPECT_EQ(CoreBufControl(id, r.item, r.value), -1) << r.item;
        EXPECT_EQ(PendingCode(), r.code) << r.item;
    }
    // A refused control leaves the geometry as it was; the height is still the 8 set earlier.
    EXPECT_EQ(Inquire(id, 1003), 8);
    ClearPending();
    EXPECT_EQ(CoreBufInquire(id, 4242, nullptr), 0);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_NOT_SUPPORTED);

    long child = 0;
    ASSERT_NE(CoreBufChild2d(id, 0, 0, 1, 1, &child), 0);
    ClearPending();
    // The width is already 2, so the request would change nothing. It is refused only because a
    // child exists whose place depends on the geometry.
    EXPECT_EQ(CoreBufControl(id, 1002, 2.0), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_ARGUMENT);
    EXPECT_EQ(CoreBufFree(child), 1);
    EXPECT_EQ(CoreBufFree(id), 1);
}

TEST_F(Buffers, ElementValuesConvertByRoundingAndSaturating) {
    const long bytes = Alloc(1, 3, 1, 8, 4);
    const long words = Alloc(1, 3, 1, static_cast<long>(0x80000010u), 4);
    const long colour = Alloc(3, 3, 1, 8, kPlanar | 4);
    const uint8_t* b = Band(bytes, 0);
    const auto* w = reinterpret_cast<const int16_t*>(Band(words, 0));

    EXPECT_EQ(CoreBufClear(bytes, 300.0), 1);
    EXPECT_EQ(b[2], 255);
    EXPECT_EQ(CoreBufClear(bytes, -5.0), 1);
    EXPECT_EQ(b[0], 0);
    // -2.6 goes to the nearest integer, -3, rather than being cut to -2. The two clears before it
    // show the limits of unsigned bytes: 300 becomes 255 and -5 becomes 0.
    EXPECT_EQ(CoreBufClear(words, -2.6), 1);
    EXPECT_EQ(w[1], -3);
    const int16_t values[3] = {-7, 100, 30000};
    EXPECT_EQ(CoreBufPut(words, values), 1);
    // Signed 16-bit values are limited to the range of the destination, not cut to their low byte:
    // -7 becomes 0 and 30000 becomes 255.
    EXPECT_EQ(CoreBufCopy(words, bytes), 1);
    EXPECT_EQ(std::vector<int>(b, b + 3), (std::vector<int>{0, 100, 255}));
    // One band into every band; three bands do not go into one.
    EXPECT_EQ(CoreBufCopy(bytes, colour), 1);
    EXPECT_EQ(Band(colour, 2)[1], 100);
    ClearPending();
    EXPECT_EQ(CoreBufCopy(colour, bytes), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_NOT_SUPPORTED);

    // A packed buffer's value is its raw pixel word: the 5-6-5 key of RGB(10, 20, 30).
    const long rgb16 = Alloc(3, 2, 2, 8, kRgb16 | 4);
    // 10 >> 3 is 1, 20 >> 2 is 5 and 30 >> 3 is 3, so the word is 1 << 11 | 5 << 5 | 3 = 0x08A3.
    // The value is stored as it is, not spread over three colours.
    EXPECT_EQ(CoreBufClear(rgb16, double(0x08A3)), 1);
    const uint8_t* pixel = Band(rgb16, 0);
    // Bytes 6 and 7 are the last pixel of the 2 by 2 buffer, with the low byte first.
    EXPECT_EQ(pixel[6], 0xA3);
    EXPECT_EQ(pixel[7], 0x08);
    ClearPending();
    EXPECT_EQ(CoreBufCopy(rgb16, colour), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_NOT_SUPPORTED);
    for (long id : {bytes, words, colour, rgb16}) {
        EXPECT_EQ(CoreBufFree(id), 1);
    }
}

// The display LUT the way the base display builds it, and the operations that use LUTs.
TEST_F(Buffers, LutsRampMapClipAndTakePackedColours) {
    long lut = 0;
    ASSERT_NE(CoreBufAlloc1d(kHost, 256, 8, 0x100, &lut), 0);
    EXPECT_EQ(CoreBufLutRamp(lut, 0, 0.0, 255, 255.0), 1);
    // Later ramps overwrite entries of earlier ones, so the full ramp must come first. Both ends
    // are inclusive: entry 9 becomes 0 and entry 10 keeps its 10.
    EXPECT_EQ(CoreBufLutRamp(lut, 0, 0.0, 9, 0.0), 1);
    EXPECT_EQ(CoreBufLutRamp(lut, 246, 255.0, 255, 255.0), 1);
    uint8_t entries[256];
    EXPECT_EQ(CoreBufGet(lut, entries), 1);
    EXPECT_EQ(entries[9], 0);
    EXPECT_EQ(entries[10], 10);
    EXPECT_EQ(entries[128], 128);
    EXPECT_EQ(entries[245], 245);
    EXPECT_EQ(entries[246], 255);
    ClearPending();
    // The table has entries 0 to 255, so a ramp ending at 256 is one too long and is refused.
    EXPECT_EQ(CoreBufLutRamp(lut, 10, 0.0, 256, 1.0), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_ARGUMENT);

    const long image = Alloc(1, 4, 1, 8, 4);
    const long shown = Alloc(1, 4, 1, 8, 4);
    const uint8_t pixels[4] = {3, 10, 200, 250};
    EXPECT_EQ(CoreBufPut(image, pixels), 1);
    EXPECT_EQ(CoreBufLutMap(image, shown, lut), 1);
    EXPECT_EQ(std::vector<int>(Band(shown, 0), Band(shown, 0) + 4),
              (std::vector<int>{0, 10, 200, 255}));
    // Condition 2 replaces what lies outside 10 to 245: 3 becomes 0 and 250 becomes 255, while 10
    // and 200 stay. The limits were chosen to match the LUT, so the result equals the mapping
    // above.
    EXPECT_EQ(CoreBufClip(image, shown, 2, 10.0, 245.0, 0.0, 255.0), 1);
    EXPECT_EQ(std::vector<int>(Band(shown, 0), Band(shown, 0) + 4),
              (std::vector<int>{0, 10, 200, 255}));
    ClearPending();
    EXPECT_EQ(CoreBufClip(image, shown, 3, 10.0, 245.0, 0.0, 255.0), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_NOT_SUPPORTED);

    // Entry k of a colour LUT through a one-entry child, from an R G B pixel.
    long colours = 0;
    ASSERT_NE(CoreBufAllocBands(kHost, 3, 256, 1, 8, 0x100, &colours), 0);
    long entry = 0;
    // A child one entry wide at position 7 lets a single colour be written without touching its
    // neighbours; entry 6 is checked to be still 0.
    ASSERT_NE(CoreBufChild1d(colours, 7, 1, &entry), 0);
    const uint8_t rgb[3] = {0x11, 0x22, 0x33};
    EXPECT_EQ(CoreBufPutPacked(entry, 0x20800, -1, rgb), 1);
    const uint8_t bgrx[4] = {0x44, 0x55, 0x66, 0};
    // This pixel has blue in its first byte, so 0x44 goes to band 2. Bands 0 and 1 must keep 0x11
    // and 0x22 from the call before.
    EXPECT_EQ(CoreBufPutPacked(entry, 0x21100, 0x4000, bgrx), 1);  // blue only
    EXPECT_EQ(Band(colours, 0)[7], 0x11);
    EXPECT_EQ(Band(colours, 1)[7], 0x22);
    EXPECT_EQ(Band(colours, 2)[7], 0x44);
    EXPECT_EQ(Band(colours, 2)[6], 0);
    for (long id : {entry, colours, image, shown, lut}) {
        EXPECT_EQ(CoreBufFree(id), 1);
    }
}

TEST_F(Buffers, RectanglesBandsShiftsMergesAndResizes) {
    const long mono = Alloc(1, 4, 4, 8, 4);
    const long colour = Alloc(3, 4, 4, 8, kPlanar | 4);
    uint8_t square[16];
    for (int i = 0; i < 16; ++i) {
        // The value at column x, row y is 4 * y + x + 1, from which the numbers below can be
        // worked out.
        square[i] = static_cast<uint8_t>(i + 1);
    }
    EXPECT_EQ(CoreBufPut(mono, square), 1);
    // One band's rectangle into every band, then into band 1 only.
    EXPECT_EQ(CoreBufCopyBandRect(mono, colour, 0x1000, 1, 1, -1, 0, 0, 2, 2), 1);
    EXPECT_EQ(Band(colour, 2)[0], 6);
    EXPECT_EQ(Band(colour, 2)[4 + 1], 11);
    // The pixel at the source's origin, value 1, goes to the last place of the second band. The
    // first band stays 0 there, which shows that the band selection holds.
    EXPECT_EQ(CoreBufCopyBandRect(mono, colour, 0x1000, 0, 0, 0x2000, 3, 3, 1, 1), 1);
    EXPECT_EQ(Band(colour, 1)[15], 1);
    EXPECT_EQ(Band(colour, 0)[15], 0);
    ClearPending();
    // Two columns from column 3 reach past the width of 4. The call is refused as a whole and does
    // not copy the part that would fit.
    EXPECT_EQ(CoreBufCopyBandRect(mono, colour, 0x1000, 3, 3, -1, 0, 0, 2, 2), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_ARGUMENT);

    // Transfers: A reads a rectangle out, B writes one in; Ex with a band and a caller pitch.
    uint8_t out[4] = {};
    EXPECT_EQ(CoreBufTransferRectA(mono, 2, 1, 2, 2, out), 1);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{7, 8, 11, 12}));
    const uint8_t in[2] = {90, 91};
    EXPECT_EQ(CoreBufTransferRectB(mono, 0, 3, 2, 1, const_cast<uint8_t*>(in)), 1);
    EXPECT_EQ(Band(mono, 0)[12 + 1], 91);
    uint8_t padded[2][8] = {};
    EXPECT_EQ(CoreBufTransferRectExA(colour, 0, 0, 2, 2, 0x2000, 8, padded), 1);
    // This is mono's column 1, row 2, so 4 * 2 + 1 + 1 = 10. The caller's rows are 8 bytes apart,
    // which puts the second row into padded[1].
    EXPECT_EQ(padded[1][0], 10);  // band 1 row 1 (from the first band rectangle)
    ClearPending();
    // A pitch of 1 is shorter than the row of 2 bytes, so the rows would overlap in the caller's
    // memory.
    EXPECT_EQ(CoreBufTransferRectExA(colour, 0, 0, 2, 2, 0x2000, 1, padded), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_ARGUMENT);

    // A right shift into 8 bits; a key merge; a fit into a larger buffer.
    const long deep = Alloc(1, 2, 1, 16, 4);
    const uint16_t tenBits[2] = {1023, 4};
    EXPECT_EQ(CoreBufPut(deep, tenBits), 1);
    const long shifted = Alloc(1, 2, 1, 8, 4);
    // A negative count shifts right: 1023 >> 2 is 255 and 4 >> 2 is 1, which brings 10-bit data
    // into 8 bits.
    EXPECT_EQ(CoreBufShift(deep, shifted, -2), 1);
    EXPECT_EQ(std::vector<int>(Band(shifted, 0), Band(shifted, 0) + 2), (std::vector<int>{255, 1}));
    const long key = Alloc(1, 2, 1, 16, 4);
    const uint16_t keyed[2] = {0x08A3, 0x1234};
    EXPECT_EQ(CoreBufPut(key, keyed), 1);
    const long target = Alloc(1, 2, 1, 16, 4);
    // Pixels equal to the key are not written, so target keeps its initial 0 in the first place
    // and takes 0x1234 in the second.
    EXPECT_EQ(CoreBufCombine(key, target, key, 4, double(0x08A3)), 1);
    const auto* merged = reinterpret_cast<const uint16_t*>(Band(target, 0));
    EXPECT_EQ(merged[0], 0);
    EXPECT_EQ(merged[1], 0x1234);
    const long big = Alloc(1, 8, 8, 8, 4);
    // The factor -1.0 fits the source to the destination, here a doubling. Each source pixel
    // covers 2 by 2 pixels, so the first two are both 1 and the last one is 16.
    EXPECT_EQ(CoreBufResize(mono, big, -1.0, -1.0, 8), 1);
    EXPECT_EQ(Band(big, 0)[0], 1);
    EXPECT_EQ(Band(big, 0)[1], 1);
    EXPECT_EQ(Band(big, 0)[7 * 8 + 7], 16);
    for (long id : {mono, colour, deep, shifted, key, target, big}) {
        EXPECT_EQ(CoreBufFree(id), 1);
    }
}

// Float and 1-bit elements, as the display's view conversion takes them.
TEST_F(Buffers, FloatAndOneBitElementsConvertLikeTheLibrarys) {
    const long kFloat = static_cast<long>(0xC0000020u);
    const long floats = Alloc(1, 4, 1, kFloat, 4);
    ASSERT_NE(floats, 0);
    EXPECT_EQ(Info(floats).pixelBytes, 4);
    EXPECT_EQ(Inquire(floats, 1007), 32);
    EXPECT_EQ(Inquire(floats, 1008), kFloat);
    EXPECT_EQ(CoreBufClear(floats, 1.25), 1);
    float read[4] = {};
    EXPECT_EQ(CoreBufGet(floats, read), 1);
    EXPECT_EQ(read[3], 1.25f) << "a float buffer keeps fractions";
    const float values[4] = {2.7f, -3.5f, 300.0f, 3.0e30f};
    EXPECT_EQ(CoreBufPut(floats, values), 1);
    // Float to integers toward zero, then saturated.
    const long bytes = Alloc(1, 4, 1, 8, 4);
    // Unlike the clear with -2.6 in the integer test, a float source loses its fraction: 2.7
    // becomes 2. The values -3.5, 300 and 3e30 then end at the limits 0 and 255.
    EXPECT_EQ(CoreBufCopy(floats, bytes), 1);
    EXPECT_EQ(std::vector<int>(Band(bytes, 0), Band(bytes, 0) + 4),
              (std::vector<int>{2, 0, 255, 255}));
    // The view conversion's clip into unsigned 32 bits; a shift scales floats.
    const long words = Alloc(1, 4, 1, 32, 4);
    // Only 3e30 lies outside the clip range and is replaced by the largest 32-bit value. -3.5 is
    // inside it and becomes 0 through the conversion to unsigned.
    EXPECT_EQ(CoreBufClip(floats, words, 2, -1e20, 1e20, 4294967295.0, 4294967295.0), 1);
    const auto* w = reinterpret_cast<const uint32_t*>(Band(words, 0));
    EXPECT_EQ(std::vector<uint32_t>(w, w + 4), (std::vector<uint32_t>{2, 0, 300, 4294967295u}));
    const long halves = Alloc(1, 4, 1, kFloat, 4);
    EXPECT_EQ(CoreBufShift(floats, halves, -1), 1);
    // An exact comparison is fine here, since halving a float changes only its exponent and 2.7f /
    // 2 is exactly 1.35f.
    EXPECT_EQ(reinterpret_cast<const float*>(Band(halves, 0))[0], 1.35f);
    const long wide = Alloc(1, 8, 2, kFloat, 4);
    EXPECT_EQ(CoreBufResize(floats, wide, -1.0, -1.0, 0x1040), 1);
    // Row 1, column 5 of the 8 by 2 buffer comes from column 5 / 2 = 2 of the single source row,
    // which holds 300.
    EXPECT_EQ(reinterpret_cast<const float*>(Band(wide, 0))[8 + 5], 300.0f);

    // A 1-bit buffer holds 0 or 1; the converting transform shows its 1 as 255.
    const long bits = Alloc(1, 4, 1, 1, 4);
    ASSERT_NE(bits, 0);
    EXPECT_EQ(Inquire(bits, 1007), 1);
    // Data for a 1-bit buffer is given as one byte per pixel, not as packed bits.
    const uint8_t pattern[4] = {0, 1, 1, 0};
    EXPECT_EQ(CoreBufPut(bits, pattern), 1);
    EXPECT_EQ(CoreBufTransform(bits, bytes, 5, 0, 0, 0, 0), 1);
    EXPECT_EQ(std::vector<int>(Band(bytes, 0), Band(bytes, 0) + 4),
              (std::vector<int>{0, 255, 255, 0}));
    // bytes now holds 0, 255, 255, 0 from the transform. A copy back saturates 255 to 1, the
    // largest value of one bit.
    EXPECT_EQ(CoreBufCopy(bytes, bits), 1);
    EXPECT_EQ(Band(bits, 0)[1], 1) << "saturated into one bit";
    ClearPending();
    EXPECT_EQ(CoreBufTransform(bits, bytes, 4, 0, 0, 0, 0), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_NOT_SUPPORTED);
    for (long id : {floats, bytes, words, halves, wide, bits}) {
        EXPECT_EQ(CoreBufFree(id), 1);
    }
}

// Signed values index a LUT modulo its size, so that the negative ones lie at its top.
TEST_F(Buffers, SignedSourcesIndexLutsModuloTheirSize) {
    long lut = 0;
    ASSERT_NE(CoreBufAlloc1d(kHost, 256, 8, 0x100, &lut), 0);
    EXPECT_EQ(CoreBufLutRamp(lut, 0, 0.0, 255, 255.0), 1);
    // With 256 entries and a ramp that maps each index to itself, the result is the index used: -1
    // gives 255, 300 gives 300 - 256 = 44 and -300 gives -300 + 512 = 212. Unsigned values do not
    // wrap: 256 and 65535 stop at the last entry.
    const struct {
        long type;
        std::vector<int32_t> values;
        std::vector<int> entries;
    } cases[] = {
        {static_cast<long>(0x80000008u), {-128, -1, 0, 127}, {128, 255, 0, 127}},
        {static_cast<long>(0x80000010u), {-1, 300, -300, 5}, {255, 44, 212, 5}},
        {16, {0, 255, 256, 65535}, {0, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const long image = Alloc(1, 4, 1, c.type, 4);
        const long shown = Alloc(1, 4, 1, 8, 4);
        std::vector<uint8_t> raw;
        for (int32_t v : c.values) {
            for (int k = 0; k < int(c.type & 0xFF) / 8; ++k) {
                // Writes each value low byte first, with as many bytes as the element has. Going
                // through uint32_t makes the shift of a negative value well defined.
                raw.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
            }
        }
        EXPECT_EQ(CoreBufPut(image, raw.data()), 1);
        EXPECT_EQ(CoreBufLutMap(image, shown, lut), 1);
        EXPECT_EQ(std::vector<int>(Band(shown, 0), Band(shown, 0) + 4), c.entries);
        EXPECT_EQ(CoreBufFree(image), 1);
        EXPECT_EQ(CoreBufFree(shown), 1);
    }
    EXPECT_EQ(CoreBufFree(lut), 1);
}

// A mono image into a colour display buffer: every pixel grey.
TEST_F(Buffers, OneBandSourcesMakeGreyPixelsOfPackedColourBuffers) {
    const long mono = Alloc(1, 2, 1, 8, 4);
    const uint8_t levels[2] = {10, 255};
    EXPECT_EQ(CoreBufPut(mono, levels), 1);
    // Bytes in memory order, low byte first. For 0x20600 the level 10 becomes 1 in each 5-bit
    // field, 1 << 10 | 1 << 5 | 1 = 0x0421, and white is 0x7FFF because the top bit stays clear.
    // The fourth byte of BGR32 stays 0 as well.
    const struct {
        long attribute;
        std::vector<int> firstPixel;
        std::vector<int> lastPixel;
    } cases[] = {
        {kBgr32, {10, 10, 10, 0}, {255, 255, 255, 0}},
        {kBgr24, {10, 10, 10}, {255, 255, 255}},
        {kRgb16, {0x41, 0x08}, {0xFF, 0xFF}},  // 5-6-5 of (10, 10, 10): 1, 2, 1
        {0x20600, {0x21, 0x04}, {0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        const long colour = Alloc(3, 2, 1, 8, c.attribute | 4);
        const long zoomed = Alloc(3, 4, 2, 8, c.attribute | 4);
        // The length of the expected pixel serves as the pixel size, so both lists of a row must
        // have exactly as many bytes as the format.
        const size_t bytes = c.firstPixel.size();
        EXPECT_EQ(CoreBufCopy(mono, colour), 1);
        const uint8_t* pixel = Band(colour, 0);
        EXPECT_EQ(std::vector<int>(pixel, pixel + bytes), c.firstPixel);
        EXPECT_EQ(std::vector<int>(pixel + bytes, pixel + 2 * bytes), c.lastPixel);
        // Cleared so that the next comparison cannot pass on grey left by the copy before. The
        // rectangle then brings the second source pixel to the first place.
        EXPECT_EQ(CoreBufClear(colour, 0.0), 1);
        EXPECT_EQ(CoreBufCopyBandRect(mono, colour, 0x1000, 1, 0, -1, 0, 0, 1, 1), 1);
        EXPECT_EQ(std::vector<int>(pixel, pixel + bytes), c.lastPixel);
        EXPECT_EQ(CoreBufResize(mono, zoomed, -1.0, -1.0, 0x10000000), 1);
        // The bottom right pixel of the 4 by 2 buffer: one pitch down and three pixels in. The
        // pitch is asked for because BGR24 rows could be padded.
        const uint8_t* last = Band(zoomed, 0) + Info(zoomed).pitchBytes + 3 * bytes;
        EXPECT_EQ(std::vector<int>(last, last + bytes), c.lastPixel);
        EXPECT_EQ(CoreBufFree(colour), 1);
        EXPECT_EQ(CoreBufFree(zoomed), 1);
    }
    // Packed YUV has no grey of that kind; planar colour is fed band by band as before.
    const long yuv = Alloc(3, 2, 1, 8, kYuy2 | 4);
    ClearPending();
    EXPECT_EQ(CoreBufCopy(mono, yuv), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(CoreBufFree(yuv), 1);
    EXPECT_EQ(CoreBufFree(mono), 1);
}

// Copies and resizes between the packed formats of 8-bit colours keep each colour.
TEST_F(Buffers, PackedColoursCopyAcrossFormats) {
    const long rgb = Alloc(3, 2, 1, 8, 0x20800 | 4);
    const uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};  // R G B, R G B
    EXPECT_EQ(CoreBufPut(rgb, pixels), 1);
    const long bgr24 = Alloc(3, 2, 1, 8, kBgr24 | 4);
    const long bgr32 = Alloc(3, 4, 1, 8, kBgr32 | 4);
    // The bytes are reordered by colour, R G B becoming B G R, and not copied as they lie.
    EXPECT_EQ(CoreBufCopy(rgb, bgr24), 1);
    EXPECT_EQ(std::vector<int>(Band(bgr24, 0), Band(bgr24, 0) + 6),
              (std::vector<int>{3, 2, 1, 6, 5, 4}));
    // Twice the width, so each pixel appears twice, and the extra byte of the wider format is
    // filled with 0.
    EXPECT_EQ(CoreBufResize(bgr24, bgr32, -1.0, -1.0, 0x1040), 1);
    EXPECT_EQ(std::vector<int>(Band(bgr32, 0), Band(bgr32, 0) + 16),
              (std::vector<int>{3, 2, 1, 0, 3, 2, 1, 0, 6, 5, 4, 0, 6, 5, 4, 0}));
    // Only copies: a shift of pixels of two formats is refused as before.
    ClearPending();
    EXPECT_EQ(CoreBufShift(rgb, bgr24, -1), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_NOT_SUPPORTED);
    for (long id : {rgb, bgr24, bgr32}) {
        EXPECT_EQ(CoreBufFree(id), 1);
    }
}

TEST_F(Buffers, ExchangeSwapsContentsAndGeometryButNotIds) {
    const long old = Alloc(1, 2, 2, 8, 4);
    const long fresh = Alloc(3, 5, 3, 8, kBgr32 | 4);
    EXPECT_EQ(CoreBufClear(old, 1.0), 1);
    EXPECT_EQ(CoreBufClear(fresh, 2.0), 1);
    // The ids stay with the caller while size, format and memory change places: old now describes
    // the 5 by 3 packed image filled with 2, and fresh the single band.
    EXPECT_EQ(CoreBufExchange(old, fresh), 1);
    EXPECT_EQ(Inquire(old, 1002), 5);
    EXPECT_EQ(Inquire(old, 1010), 0x4000000 | kBgr32 | 4);
    EXPECT_EQ(Band(old, 0)[0], 2);
    EXPECT_EQ(Inquire(fresh, 1005), 1);
    long child = 0;
    ASSERT_NE(CoreBufChild2d(old, 0, 0, 1, 1, &child), 0);
    ClearPending();
    // A child of either buffer would be left pointing into memory that now belongs to the other,
    // so the exchange is refused while one exists.
    EXPECT_EQ(CoreBufExchange(old, fresh), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_ARGUMENT);
    for (long id : {child, old, fresh}) {
        EXPECT_EQ(CoreBufFree(id), 1);
    }
}

// ---- Hooks

struct HookCalls {
    // The event type and the changed rectangle of one hook call, in the order in which
    // RecordModified reads its items.
    struct Call {
        long eventType, x, y, sizeX, sizeY;
    };
    std::vector<Call> calls;
};

// Event details can be asked for only while the hook runs, so the four values are copied at once.
// They are consecutive items from 0x200002A on: column, row, width and height. userData names the
// record, which lets one function serve several buffers.
long QOR_CALL RecordModified(long eventType, long eventId, void* userData) {
    auto* record = static_cast<HookCalls*>(userData);
    long item[4] = {};
    for (int i = 0; i < 4; ++i) {
        CoreBufGetHookInfo(eventId, 0x200002A + i, &item[i]);
    }
    record->calls.push_back({eventType, item[0], item[1], item[2], item[3]});
    return 0;
}

TEST_F(Buffers, HooksHearEveryWriteUpTheParentChainInTopLevelCoordinates) {
    const long parent = Alloc(1, 16, 16, 8, 4);
    long child = 0;
    ASSERT_NE(CoreBufChild2d(parent, 4, 5, 6, 7, &child), 0);
    HookCalls onParent;
    HookCalls onChild;
    ASSERT_EQ(CoreBufHookFunction(parent, 0x2000000, RecordModified, &onParent), 1);
    ASSERT_EQ(CoreBufHookFunction(child, 0x2000000, RecordModified, &onChild), 1);
    EXPECT_EQ(Info(parent).hooks, 1);

    // Both hooks hear this. The rectangle is the child's place in the parent, 4, 5 with size 6 by
    // 7, even for the hook on the child itself.
    EXPECT_EQ(CoreBufClear(child, 1.0), 1);
    const uint8_t two[2] = {1, 2};
    // Element 3 of the child's first row is column 4 + 3 = 7 and row 5 of the parent, hence 7, 5,
    // 2, 1.
    EXPECT_EQ(CoreBufPut1d(child, 3, 2, two), 1);
    // The driver's own writes: the rectangle reaches every hook as the driver gives it.
    EXPECT_EQ(CoreBufNotifyModified(child, 4, 5, 2, 2), 1);
    // Writes are announced upwards only: the parent's hook gets its fourth call, while the child's
    // stays at three.
    EXPECT_EQ(CoreBufClear(parent, 0.0), 1);

    ASSERT_EQ(onParent.calls.size(), 4u);
    ASSERT_EQ(onChild.calls.size(), 3u);
    const long expected[4][4] = {{4, 5, 6, 7}, {7, 5, 2, 1}, {4, 5, 2, 2}, {0, 0, 16, 16}};
    for (int i = 0; i < 4; ++i) {
        const auto& call = onParent.calls[size_t(i)];
        EXPECT_EQ(call.eventType, 0x2000000);
        EXPECT_EQ((std::vector<long>{call.x, call.y, call.sizeX, call.sizeY}),
                  (std::vector<long>(expected[i], expected[i] + 4)))
            << i;
    }

    // Outside a hook no event exists; a hook goes when removed and with its buffer.
    long value = -1;
    ClearPending();
    EXPECT_EQ(CoreBufGetHookInfo(1, 0x200002A, &value), 0);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_INVALID_ID);
    // The same event with the bit 0x4000000 added removes the hook. Function and user data are
    // given again, and a second removal finds nothing and is refused.
    EXPECT_EQ(CoreBufHookFunction(parent, 0x6000000, RecordModified, &onParent), 1);
    ClearPending();
    EXPECT_EQ(CoreBufHookFunction(parent, 0x6000000, RecordModified, &onParent), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_ARGUMENT);
    EXPECT_EQ(CoreBufHookFunction(parent, 0x1000000, RecordModified, &onParent), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(CoreBufClear(child, 3.0), 1);
    // After the removal the clear of the child reaches only the child's own hook, which goes from
    // three calls to four.
    EXPECT_EQ(onParent.calls.size(), 4u);
    EXPECT_EQ(onChild.calls.size(), 4u);
    EXPECT_EQ(CoreBufFree(child), 1);
    EXPECT_EQ(CoreBufFree(parent), 1);
    ClearPending();
    EXPECT_EQ(CoreBufNotifyModified(child, 0, 0, 1, 1), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_INVALID_ID);
}

// ---- Buffers on VGA systems, through a decoder of the test's in place of the driver

struct Param {
    // payload points into the packet itself, so storing through it is how FakeDriver returns a
    // result.
    int type;
    int attribute;
    uint8_t* payload;
};

struct Command {
    uint32_t code;
    uint32_t system;
    std::vector<uint32_t> values;  // integers and ids; addresses and doubles as their first word
    double real;
};

// Globals, because the decoder receives nothing but the packet. The tests have to clear or set
// them before use, as ResetCore() cannot know them.
std::vector<Command> g_commands;
long g_nextBuffer = 7;
long g_coreBufferOfVga = 0;

// Walks the parameters from byte 24, taking their count from byte 2. Each begins with a 2-byte
// descriptor, the type in the low 9 bits and the attribute in the next 2: 0x0605 splits into type
// 5 and attribute 3. The payload's length follows from the type, so a wrong type would shift every
// parameter after it.
std::vector<Param> Params(uint8_t* packet) {
    std::vector<Param> params;
    const int count = qor::LoadU16(packet + 2);
    uint8_t* at = packet + 24;
    for (int i = 0; i < count; ++i) {
        const uint16_t descriptor = qor::LoadU16(at);
        const int type = descriptor & 0x1FF;
        params.push_back(Param{type, (descriptor >> 9) & 3, at + 2});
        at += 2 + ParamTypeSize(type);
    }
    return params;
}

// Answers as a driver whose system is 2, whose new buffers are 7, 8, ... and whose buffer
// inquiries answer the item plus one (5020: the test's core buffer).
void __stdcall FakeDriver(void* data) {
    auto* packet = static_cast<uint8_t*>(data);
    Command command{qor::LoadU32(packet + 12) & 0xFFFF, qor::LoadU32(packet + 8), {}, 0.0};
    const std::vector<Param> params = Params(packet);
    // Values are recorded before any answer is stored, which is why output parameters appear as 0
    // in the expected commands.
    for (const Param& p : params) {
        if (p.type == qor::kTypeDouble) {
            command.real = qor::LoadDouble(p.payload);
        }
        command.values.push_back(qor::LoadU32(p.payload));
    }
    switch (command.code) {
    case qor::kOpSysAlloc:
        qor::StoreU32(params[2].payload, 2);
        break;
    case qor::kOpBufAlloc: case qor::kOpBufChild: case qor::kOpBufChildBand:
        qor::StoreU32(params.back().payload, static_cast<uint32_t>(g_nextBuffer++));
        break;
    case qor::kOpBufInquire: {
        const long item = qor::LoadU32(params[1].payload);
        const long answer = item == 5020 ? g_coreBufferOfVga : item + 1;
        // An inquiry's answer does not go into the packet: the parameter holds the caller's
        // address, and the value is written there. The other commands here store their result in
        // the payload.
        std::memcpy(reinterpret_cast<void*>(uintptr_t{qor::LoadU32(params[2].payload)}), &answer,
                    sizeof answer);
        break;
    }
    default:
        break;
    }
    // Sets the packet's result to 1 for every command, also for those the switch does not handle,
    // such as control and free.
    qor::StoreU32(packet + 16, 1);
    g_commands.push_back(command);
}

TEST_F(Buffers, CallsOnVgaSystemsAndBuffersGoToTheDriverAsCommands) {
    g_commands.clear();
    g_nextBuffer = 7;
    QorTestSetDecoder(FakeDriver);
    long system = 0;
    // The driver's own number, 2, comes back wrapped in an id. Buffers follow the same pattern: 7
    // from the driver becomes 0x3D020007, with the system's number in the middle.
    ASSERT_EQ(CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", 0, 0, &system), 0x1D020002);

    uint32_t memory = 0x12345678;
    long buffer = 0;
    EXPECT_EQ(CoreBufCreateOnMemory(system, 3, 640, 480, 8, kBgr32 | 4, kOnHostBytes, 2560,
                                    &memory, &buffer),
              0x3D020007);
    EXPECT_EQ(buffer, 0x3D020007);
    long child = 0;
    EXPECT_EQ(CoreBufChildBand(buffer, 0x2000, 10, 20, 30, 40, &child), 0x3D020008);
    long child2d = 0;
    EXPECT_EQ(CoreBufChild2d(buffer, 1, 2, 3, 4, &child2d), 0x3D020009);
    long alloc = 0;
    EXPECT_EQ(CoreBufAllocBands(system, 1, 16, 8, 8, 4, &alloc), 0x3D02000A);
    long size = 0;
    // FakeDriver answers the item plus one, so 1003 proves that the value came from the driver and
    // not from the core.
    EXPECT_EQ(CoreBufInquire(buffer, 1002, &size), 1003);
    EXPECT_EQ(size, 1003);
    EXPECT_EQ(CoreBufControl(buffer, 0x08000000, 1024.0), 1);
    uint8_t data[16];
    EXPECT_EQ(CoreBufTransferRectB(buffer, 1, 2, 3, 4, data), 1);
    EXPECT_EQ(CoreBufTransferRectExA(buffer, 11, 12, 13, 14, 15, 16, data), 1);
    EXPECT_EQ(CoreBufFree(child), 1);

    const uint32_t mem = Word(&memory);
    const uint32_t out = Word(&size);
    const uint32_t in = Word(data);
    struct Expected {
        uint32_t code;
        std::vector<uint32_t> values;
    };
    const Expected expected[] = {
        {qor::kOpSysAlloc, {0, 0, 0}},
        {qor::kOpBufAlloc, {3, 640, 480, 8, kBgr32 | 4, uint32_t(kOnHostBytes), 2560, mem, 0}},
        // The driver's children take size before offset.
        {qor::kOpBufChildBand, {7, 0x2000, 30, 40, 10, 20, 0}},
        {qor::kOpBufChild, {7, 3, 4, 1, 2, 0}},
        {qor::kOpBufAlloc, {1, 16, 8, 8, 4, 0, 0, 0, 0}},
        {qor::kOpBufInquire, {7, 1002, out}},
        {qor::kOpBufControl, {7, 0x08000000, 0}},
        {qor::kOpBufTransferB, {7, 1, 2, 3, 4, in}},
        // The driver moves the fourth integer back to second place for its core buffer.
        {qor::kOpBufTransferExA, {7, 11, 13, 14, 12, 15, 16, in}},
        {qor::kOpBufFree, {8}},
    };
    // Stops on a different number of commands, since the loop indexes both lists with the same
    // counter.
    ASSERT_EQ(g_commands.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < g_commands.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_commands[i].code, expected[i].code);
        // The first command creates the system, so it cannot name one yet and carries 0. The
        // others carry the driver's plain number, 2, without the id's upper part.
        EXPECT_EQ(g_commands[i].system, i == 0 ? 0u : 2u);
        EXPECT_EQ(g_commands[i].values, expected[i].values);
    }
    // The seventh command is the control. Its list shows 0 for the value because the low word of
    // the double 1024.0 is 0, so the full number is checked separately.
    EXPECT_EQ(g_commands[6].real, 1024.0);
    EXPECT_EQ(CoreSysFree(system), 1);
}

TEST_F(Buffers, ElementOperationsOnAVgaBufferUseItsCoreBufferAndHooks) {
    g_commands.clear();
    QorTestSetDecoder(FakeDriver);
    long system = 0;
    ASSERT_NE(CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", 0, 0, &system), 0);
    long vga = 0;
    ASSERT_NE(CoreBufAlloc2d(system, 4, 4, 8, 4, &vga), 0);
    long child = 0;
    ASSERT_NE(CoreBufChild2d(vga, 1, 1, 2, 2, &child), 0);
    // Has to be set before the first element operation, because FakeDriver gives this id as its
    // answer to item 5020.
    g_coreBufferOfVga = Alloc(1, 4, 4, 8, 4);
    HookCalls onVga;
    HookCalls onCore;
    ASSERT_EQ(CoreBufHookFunction(vga, 0x2000000, RecordModified, &onVga), 1);
    ASSERT_EQ(CoreBufHookFunction(g_coreBufferOfVga, 0x2000000, RecordModified, &onCore), 1);

    // The clear works on the core buffer's memory, yet both hooks hear it. It is the single call
    // that onCore has at the end; the two announcements that follow reach only the hook on the
    // driver's buffer.
    EXPECT_EQ(CoreBufClear(vga, 5.0), 1);
    EXPECT_EQ(Band(g_coreBufferOfVga, 0)[15], 5);
    EXPECT_EQ(CoreBufNotifyModified(child, 1, 1, 2, 2), 1);  // reaches the parent's hook
    // A write transfer that the driver does is announced at the child's place in its parent.
    uint8_t one = 9;
    EXPECT_EQ(CoreBufTransferRectB(child, 1, 0, 1, 1, &one), 1);
    ASSERT_EQ(onVga.calls.size(), 3u);
    EXPECT_EQ((std::vector<long>{onVga.calls[1].x, onVga.calls[1].y}), (std::vector<long>{1, 1}));
    // Column 1, row 0 of the child, which itself lies at 1, 1, is column 2, row 1 of the parent.
    EXPECT_EQ((std::vector<long>{onVga.calls[2].x, onVga.calls[2].y, onVga.calls[2].sizeX}),
              (std::vector<long>{2, 1, 1}));
    EXPECT_EQ(onCore.calls.size(), 1u);

    // Without a core buffer over it there is nothing to work on.
    const long core = g_coreBufferOfVga;
    g_coreBufferOfVga = 0;
    ClearPending();
    EXPECT_EQ(CoreBufClear(vga, 1.0), -1);
    EXPECT_EQ(PendingCode(), QOR_STANDIN_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(CoreBufFree(core), 1);

    // Freeing the system takes its buffers' hooks with it.
    EXPECT_EQ(CoreSysFree(system), 1);
    // The call still answers 1 for a buffer of the freed system, but no hook runs any more, so the
    // count stays at three.
    EXPECT_EQ(CoreBufNotifyModified(vga, 0, 0, 1, 1), 1);
    EXPECT_EQ(onVga.calls.size(), 3u);
}

}  // namespace
