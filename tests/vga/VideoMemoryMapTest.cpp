// The video-memory heaps (first fit in 64 KB blocks, frees that touch only the run they name,
// the sizing of a buffer's block) and the map that pairs the maker's boards with the adapters
// and decides which boards' memory is handed out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "command/DriverFixture.h"
#include "command/FunctionCodes.h"
#include "vga/buffers/LinearHeap.h"
#include "vga/driver/VgaSystemDriver.h"
#include "vga/buffers/VideoMemoryMap.h"

namespace {

constexpr uint32_t kBase = 0xD0000000u;
// 64 KB, so the 4 MB heap below has 64 blocks.
constexpr uint32_t kBlock = 0x10000;
constexpr uint32_t kFourMb = 4u << 20;

// Writes one digit per block: 0 is free, 8 the last block of a used run and 1 the block before it
// in a two-block run. A run of a single block is therefore just 8. The caller must not ask for
// more blocks than the heap has.
std::string MapOf(const LinearHeap& heap, uint32_t blocks) {
    std::string map;
    for (uint32_t b = 0; b < blocks; ++b) {
        map += char('0' + heap.BlockState(b));
    }
    return map;
}

TEST(LinearHeapTest, FirstFitTakesWholeBlocksAndReusesAFreedRun) {
    LinearHeap heap(kBase, kFourMb, kBlock);
    EXPECT_EQ(64u, heap.BlockCount());
    // 100000 bytes are more than one block of 65536 and are rounded up to two, which the map shows
    // as 18.
    const uint32_t first = heap.Alloc(100000);
    EXPECT_EQ(kBase, first);
    EXPECT_EQ("1800", MapOf(heap, 4));
    EXPECT_EQ(kBase + 2 * kBlock, heap.Alloc(65536));
    EXPECT_EQ("1880", MapOf(heap, 4));
    EXPECT_TRUE(heap.Free(first));
    EXPECT_EQ("0080", MapOf(heap, 4));
    // Exactly two blocks, the size of the freed run. First fit must return to it instead of going
    // on behind the block still in use.
    EXPECT_EQ(first, heap.Alloc(131072));
}

TEST(LinearHeapTest, AUsedBlockEndsAFreeRun) {
    LinearHeap heap(kBase, 8 * kBlock, kBlock);
    const uint32_t a = heap.Alloc(kBlock);
    heap.Alloc(kBlock);
    const uint32_t c = heap.Alloc(kBlock);
    ASSERT_TRUE(heap.Free(a));
    // Block 1 stays in use between the two freed blocks, so the free space is one block at 0 and
    // six from block 2. Adding up free blocks across the used one would wrongly accept block 0.
    ASSERT_TRUE(heap.Free(c));
    // Block 0 is free but too small; the run from block 2 holds the request.
    EXPECT_EQ(c, heap.Alloc(2 * kBlock));
    EXPECT_EQ("08180000", MapOf(heap, 8));
}

TEST(LinearHeapTest, AnExhaustedHeapAnswersZero) {
    LinearHeap heap(kBase, kFourMb, kBlock);
    EXPECT_EQ(0u, heap.Alloc(kFourMb + 1)) << "larger than the heap";
    EXPECT_EQ(0u, heap.Alloc(0));
    // The whole heap still fits after the two refusals, which shows that they marked nothing as
    // used. Zero is the failure answer, and the last byte asked for finds no block left.
    EXPECT_EQ(kBase, heap.Alloc(kFourMb));
    EXPECT_EQ(0u, heap.Alloc(1));
}

TEST(LinearHeapTest, OnlyTheFirstBlockOfAUsedRunFreesIt) {
    LinearHeap heap(kBase, 8 * kBlock, kBlock);
    const uint32_t a = heap.Alloc(2 * kBlock);
    heap.Alloc(2 * kBlock);
    const std::string both = "18180000";
    ASSERT_EQ(both, MapOf(heap, 8));
    // Each address must be refused without changing the map. Block 3 is the subtle one: its 8
    // looks just like a run of one block, and only the 1 before it tells that it ends a longer
    // run.
    const struct {
        uint32_t address;
        const char* what;
    } refused[] = {
        {a + kBlock, "the middle of a run"},
        {a + 3 * kBlock, "the last block of the next run"},
        {a + 0x100, "inside the first block"},
        {a + 6 * kBlock, "a free block"},
        {kBase - kBlock, "below the heap"},
        {kBase + 8 * kBlock, "past the heap"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(heap.Free(c.address)) << c.what;
        EXPECT_EQ(both, MapOf(heap, 8)) << c.what;
    }
    EXPECT_TRUE(heap.Free(a));
    // Block 0 is already free, so the call must stop there. Walking on to the next 8 would release
    // the neighbour's run in blocks 2 and 3.
    EXPECT_FALSE(heap.Free(a)) << "a second free";
    EXPECT_EQ("00180000", MapOf(heap, 8)) << "the next run survives a second free";
}

TEST(LinearHeapTest, AHeapThatCannotBeManagedHandsOutNothing) {
    // A block size of zero would otherwise be a divisor when the blocks are counted.
    LinearHeap noBlocks(kBase, kFourMb, 0);
    // Only 1 MB lies between this base and 4 GB, so a 4 MB heap would wrap around the 32-bit
    // addresses.
    LinearHeap pastFourGb(0xFFF00000u, kFourMb, kBlock);
    for (LinearHeap* heap : {&noBlocks, &pastFourGb}) {
        EXPECT_EQ(0u, heap->Alloc(1));
        EXPECT_FALSE(heap->Free(heap->Base()));
    }
}

TEST(HeapBlockBytesTest, SizesBlocksThatHoldEveryRowAndRefusesTheRest) {
    const struct {
        // The pitch is in pixels and the block covers the whole head, not the buffer's own size:
        // 16 bits with pitch 800 and height 600 give 2 x 800 x 600 = 960000 bytes, although the
        // buffer is only 100 x 50. A single 1-bit pixel is rounded up to one byte, and 65536 x
        // 65536 x 4 no longer fits 32 bits.
        long bits, sizeX, sizeY, width, height, pitch;
        bool ok;
        uint32_t bytes;
        const char* what;
    } cases[] = {
        {8, 640, 480, 640, 480, 0, true, 640 * 480, "pitch 0 is the width"},
        {32, 640, 480, 640, 480, 1024, true, 4 * 1024 * 480, "a wider pitch"},
        {16, 100, 50, 800, 600, 800, true, 2 * 800 * 600, "the head's area"},
        {8, 1, 1, 1, 1, 1, true, 1, "one pixel"},
        {1, 1, 1, 1, 1, 1, true, 1, "at least one byte"},
        {8, 640, 480, 640, 480, 600, false, 0, "pitch below the width"},
        {8, 641, 480, 640, 480, 640, false, 0, "wider than the head"},
        {8, 640, 481, 640, 480, 640, false, 0, "higher than the head"},
        {8, 0, 480, 640, 480, 640, false, 0, "no width"},
        {8, 640, -1, 640, 480, 640, false, 0, "negative height"},
        {32, 65536, 65536, 65536, 65536, 65536, false, 0, "beyond 4 GB"},
    };
    for (const auto& c : cases) {
        // A value no accepted case produces, so the check below can also prove that a refusal
        // leaves the output untouched.
        uint32_t bytes = 0xFFFFFFFFu;
        EXPECT_EQ(c.ok, HeapBlockBytes(c.bits, c.sizeX, c.sizeY, c.width, c.height, c.pitch,
                                       &bytes))
            << c.what;
        EXPECT_EQ(c.ok ? c.bytes : 0xFFFFFFFFu, bytes) << c.what;
    }
}

// Builds a layout that has adapters only. It relies on a new Layout starting with both counts at
// zero; the order of the list becomes the adapter index.
VideoMemoryMap::Layout Adapters(std::initializer_list<uint32_t> frameBuffers) {
    VideoMemoryMap::Layout layout;
    for (uint32_t address : frameBuffers) {
        layout.adapterFrameBuffers[layout.adapterCount++] = address;
    }
    return layout;
}

// Appends a board. Its position in the array is the device number that GetDevice and
// GetExtraDevice report.
void AddBoard(VideoMemoryMap::Layout& layout, uint32_t frameBuffer, uint32_t memory,
              long heads = 1) {
    VideoMemoryMap::Layout::Board& board = layout.boards[layout.boardCount++];
    board.frameBuffer = frameBuffer;
    board.videoMemory = memory;
    board.headCount = heads;
}

// Entries list the adapters first and then the boards that belong to none. The board's address
// matches no adapter, so entry 0 has no device (-1) and entry 1 is board 0, with all of its 32 MB
// in the heap.
TEST(VideoMemoryMapTest, AnExtraBoardGetsAHeapOfItsWholeMemory) {
    VideoMemoryMap::Layout layout = Adapters({0xE0000000u});
    AddBoard(layout, 0xC0000000u, 32u << 20);
    const VideoMemoryMap map(layout);
    EXPECT_EQ(2, map.EntryCount());
    EXPECT_EQ(1, map.ExtraCount());
    EXPECT_EQ(-1, map.GetDevice(0));
    EXPECT_EQ(nullptr, map.GetHeap(0));
    EXPECT_EQ(0, map.GetDevice(1));
    EXPECT_EQ(0, map.GetExtraDevice(1));
    const LinearHeap* heap = map.GetHeap(1);
    ASSERT_NE(nullptr, heap);
    EXPECT_EQ(0xC0000000u, heap->Base());
    EXPECT_EQ(32u << 20, heap->Size());
    EXPECT_EQ(VideoMemoryMap::kHeapBlockSize, heap->BlockSize());
}

TEST(VideoMemoryMapTest, ADesktopBoardIsPairedByItsUpperAddressBitsAndKeepsItsMemory) {
    VideoMemoryMap::Layout layout = Adapters({0xE0000000u, 0xE8000000u});
    // 0xE800F000 and 0xE8000000 share the upper half 0xE800, whereas 0xE0010000 has 0xE001 and
    // misses adapter 0 at 0xE000. The second board with 0xE800 gets no entry of its own and does
    // not replace the first, which leaves 2 adapters + 1 extra = 3 entries.
    AddBoard(layout, 0xE800F000u, 32u << 20);   // adapter 1 by its upper 16 bits
    AddBoard(layout, 0xE8001000u, 32u << 20);   // a second view of the same board
    AddBoard(layout, 0xE0010000u, 32u << 20);   // differs in bit 16: no adapter's
    const VideoMemoryMap map(layout);
    EXPECT_EQ(3, map.EntryCount());
    EXPECT_EQ(-1, map.GetDevice(0));
    EXPECT_EQ(0, map.GetDevice(1));
    EXPECT_EQ(-1, map.GetExtraDevice(1));
    EXPECT_EQ(2, map.GetDevice(2));
    EXPECT_EQ(nullptr, map.GetHeap(1)) << "a desktop board's memory is the desktop's";
    EXPECT_NE(nullptr, map.GetHeap(2));
    for (long outside : {-1L, 3L, 100L}) {
        EXPECT_EQ(-1, map.GetDevice(outside));
        EXPECT_EQ(nullptr, map.GetHeap(outside));
    }
}

// The first 10 MB stay with the desktop. From 32 MB that leaves 22 MB, starting 0xA00000 above the
// frame buffer; a board of 8 MB has nothing beyond the limit and gets no heap.
TEST(VideoMemoryMapTest, OnNt4WithSeveralAdaptersDesktopBoardsShareMemoryAboveTenMb) {
    VideoMemoryMap::Layout layout = Adapters({0xE0000000u, 0xE8000000u});
    AddBoard(layout, 0xE0000000u, 8u << 20);
    AddBoard(layout, 0xE8000000u, 32u << 20);
    layout.ntBelow5 = true;
    const VideoMemoryMap map(layout);
    EXPECT_EQ(nullptr, map.GetHeap(0)) << "8 MB leave nothing to share";
    const LinearHeap* heap = map.GetHeap(1);
    ASSERT_NE(nullptr, heap);
    EXPECT_EQ(0xE8000000u + 0xA00000u, heap->Base());
    EXPECT_EQ(22u << 20, heap->Size());

    // The layout is cut down to one adapter with a 32 MB board, so the missing heap is due to the
    // number of adapters and not to a lack of memory.
    layout.adapterCount = 1;
    layout.boardCount = 1;
    layout.boards[0].videoMemory = 32u << 20;
    EXPECT_EQ(nullptr, VideoMemoryMap(layout).GetHeap(0)) << "one adapter keeps its board";
}

TEST(VideoMemoryMapTest, WithoutAdaptersOrBoardsTheMapIsEmpty) {
    // Both ways to an empty map: null sources, and a layout whose counts are zero. Index 0 is then
    // already out of range.
    const VideoMemoryMap none(nullptr, nullptr);
    const VideoMemoryMap noBoards(Adapters({}));
    for (const VideoMemoryMap* map : {&none, &noBoards}) {
        EXPECT_EQ(0, map->EntryCount());
        EXPECT_EQ(-1, map->GetDevice(0));
        EXPECT_EQ(nullptr, map->GetHeap(0));
    }
}

class DriverVideoMemoryMapTest : public test::LinkedDriverTest {};

TEST_F(DriverVideoMemoryMapTest, TheDriverMakesTheMapOverItsAdaptersAndCanBeGivenAnother) {
    int32_t id = 0;
    ASSERT_EQ(1, test::Alloc(driver, &id));
    ASSERT_NE(nullptr, DriverSingleton);
    const VideoMemoryMap* map = DriverSingleton->GetVideoMemoryMap();
    ASSERT_NE(nullptr, map);
    // No board of the maker is present: every entry is an adapter without a heap.
    EXPECT_EQ(map->AdapterCount(), map->EntryCount());
    EXPECT_EQ(nullptr, map->GetHeap(0));

    VideoMemoryMap::Layout layout = Adapters({0xE0000000u});
    AddBoard(layout, 0xC0000000u, kFourMb);
    // The driver takes over the new map, so the pointer fetched earlier must not be used after
    // this call.
    DriverSingleton->ReplaceVideoMemoryMap(new VideoMemoryMap(layout));
    ASSERT_NE(nullptr, DriverSingleton->GetVideoMemoryMap()->GetHeap(1));
    // The system items answer from the map the driver holds: two entries, and the system's
    // adapter 0 is an adapter entry, not an extra device.
    int32_t value = -1;
    // Item 2169 follows the number of entries, 2 here and 1 after the next replacement. Item 2018
    // tells whether the system's entry is an extra device.
    EXPECT_EQ(1, driver.InquireSystem(id, 2169, &value));
    EXPECT_EQ(2, value);
    EXPECT_EQ(1, driver.InquireSystem(id, 2018, &value));
    EXPECT_EQ(VALUE_DISABLE, value);

    // A map without adapters: entry 0 is the board, an extra device.
    VideoMemoryMap::Layout boardOnly = Adapters({});
    AddBoard(boardOnly, 0xC0000000u, kFourMb);
    DriverSingleton->ReplaceVideoMemoryMap(new VideoMemoryMap(boardOnly));
    EXPECT_EQ(1, driver.InquireSystem(id, 2169, &value));
    EXPECT_EQ(1, value);
    EXPECT_EQ(1, driver.InquireSystem(id, 2018, &value));
    EXPECT_EQ(VALUE_ENABLE, value);
    // Frees the only system, and with it the driver and the map it was last given.
    driver.FreeVgaSystem(id);
    EXPECT_EQ(nullptr, DriverSingleton) << "the map goes with the driver";
}

}  // namespace
