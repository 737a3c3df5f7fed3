// The board table's enumeration over the stand-in core's PCI bus: which boards take records,
// how each is classified, the memory-space bit, the mappings of boards left out and of
// two-head boards, the table's bound, and the video-memory map's marking of desktop heads.
#include "BoardTableFixture.h"

#include "chip/core/ChipContext.h"
#include "chip/platform/PlatformAccess.h"
#include "dualhead/head/VgaHeadContext.h"
#include "dualhead/outputs/BoardOutputs.h"
#include "vga/adapters/AdapterList.h"
#include "vga/adapters/ChipIds.h"
#include "vga/buffers/VideoMemoryMap.h"

namespace boardtable {
namespace {

using chip_ids::kPvkA;
using chip_ids::kPvkC;
using chip_ids::kPvkD;
using chip_ids::kPvkE;
using chip_ids::kPvkG;
using chip_ids::kPvkJ;

// Valid only for a filled record, since it reads through head 0. Both heads of a board share the
// location, so head 0 speaks for the board.
const ChipPciLocation& Location(const DualScreen::BoardRecord& record) {
    return record.heads[0]->Chip().PciLocation;
}

TEST_F(BoardTableTest, WithoutBoardsTheTableIsEmpty) {
    DualScreen& table = MakeTable();
    EXPECT_EQ(0, table.BoardCount());
    // Asking about an empty record is allowed: it gives null and address 0.
    for (long b = 0; b < DualScreen::kMaxBoards; ++b) {
        EXPECT_EQ(nullptr, table.Board(b));
        EXPECT_EQ(0u, table.GetFrameBufferAddress(b));
    }
}

TEST_F(BoardTableTest, BoardsOfOneDeviceTakeConsecutiveRecordsWithMemorySpaceOn) {
    AddBoard({kPvkD, 0, true});
    AddBoard({kPvkD, 0, true});
    // Bit 1 of the command register is memory space. It must start clear, or finding it set
    // afterwards would not show that building the table switched it on.
    ASSERT_EQ(0u, Command(kPvkD, 0) & 2);
    DualScreen& table = MakeTable();
    ASSERT_EQ(2, table.BoardCount());
    for (long b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        const DualScreen::BoardRecord& record = *table.Board(b);
        EXPECT_EQ(1u, record.present);
        EXPECT_EQ(kPvkD, Location(record).Device);
        EXPECT_EQ(static_cast<uint32_t>(b), Location(record).Instance);
        EXPECT_EQ(1, record.headCount);
        EXPECT_EQ(0x18000002u, record.capabilities);
        EXPECT_EQ(0u, record.outputType);
        EXPECT_EQ(nullptr, record.heads[1]);
        EXPECT_EQ(2u, Command(kPvkD, b) & 2) << "memory space enabled";
        EXPECT_EQ(FrameBuffer(static_cast<int>(b)), table.GetFrameBufferAddress(b));
    }
    EXPECT_EQ(nullptr, table.Board(2));
    // Each board maps its frame buffer and its registers, so two boards add 2 x 2 = 4 buffers, and
    // destroying the table must give back all four.
    EXPECT_EQ(baselineBuffers_ + 4, BufferCount()) << "two mappings a board";
    DestroyTable();
    EXPECT_EQ(baselineBuffers_, BufferCount());
}

TEST_F(BoardTableTest, BoardsOfTheListedBiosCodesAreLeftOutWithTheirMappingsFreed) {
    // The refusal depends on device and code together: 0x5A0 keeps a PvkA out, while a PvkC with
    // the same code is entered.
    const struct {
        uint32_t device;
        uint32_t code;
        bool entered;
    } cases[] = {
        {kPvkA, 0x5A0, false}, {kPvkA, 0x494, false}, {kPvkC, 0x561, false},
        {kPvkC, 0x560, false}, {kPvkA, 0x5A1, true},  {kPvkC, 0x5A0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.device) + " " + std::to_string(c.code));
        // Run by hand so that each case starts with an empty bus and a new baseline. The last
        // SetUp is paired with the TearDown that the test framework calls.
        TearDown();
        SetUp();
        // Only the first board carries the ROM under test. The second has none and is entered in
        // each case, so it shows whether a refused board leaves a gap in the table.
        AddBoard({c.device, 0, true, c.code});
        AddBoard({c.device, 0, true});
        DualScreen& table = MakeTable();
        EXPECT_EQ(2u, Command(c.device, 0) & 2) << "found, so switched on";
        ASSERT_EQ(c.entered ? 2 : 1, table.BoardCount());
        const DualScreen::BoardRecord& first = *table.Board(0);
        // The version code sits in the upper 16 bits of BiosVersion. If the board was left out,
        // this compares the code with itself, because record 0 then belongs to the second board.
        EXPECT_EQ(c.code, c.entered ? first.heads[0]->Chip().BiosVersion >> 16 : c.code);
        EXPECT_EQ(c.entered ? 0u : 1u, Location(first).Instance)
            << "the next instance takes the record";
        EXPECT_EQ(0u, first.capabilities);
        // A refused board must already have released its two mappings while the table lives: 2
        // buffers remain instead of 4.
        EXPECT_EQ(baselineBuffers_ + (c.entered ? 4 : 2), BufferCount());
        DestroyTable();
        EXPECT_EQ(baselineBuffers_, BufferCount());
    }
}

TEST_F(BoardTableTest, TwoHeadBoardsAreClassifiedByDeviceAndModel) {
    const struct {
        uint32_t device;
        uint16_t model;
        uint32_t capabilities;
        uint32_t type;
        uint32_t head1State;
    } cases[] = {
        {kPvkJ, 0, 0x18010000, 2, 0},
        {kPvkG, 0x2100, 0x18010002, 5, 0},  // the four with the type-5 output
        {kPvkG, 0x2103, 0x18010002, 5, 0},
        {kPvkG, 0x2110, 0x18010002, 2, 0},
        {kPvkG, 0x2132, 0x18010002, 2, 0},
        {kPvkG, 0x2200, 0x18000002, 3, 0x1},  // head 1 taken
        {kPvkG, 0x2201, 0x18000002, 3, 0x1},
        {kPvkG, 0x2300, 0x18000002, 4, 0x1},
        {kPvkG, 0x2133, 0x18000002, 1, 0},
        {kPvkG, 0, 0x18000002, 1, 0},
    };
    for (const auto& c : cases) {
        AddBoard({c.device, c.model});
    }
    DualScreen& table = MakeTable();
    ASSERT_EQ(10, table.BoardCount());
    // The list tries PvkG's id before PvkJ's: PvkJ takes the last record.
    for (long b = 0; b < 10; ++b) {
        // The cases start with the PvkJ but the table ends with it, so the index is turned by one:
        // record 0 is cases[1], record 8 is cases[9] and record 9 wraps round to cases[0].
        const auto& c = cases[(b + 1) % 10];
        SCOPED_TRACE(std::to_string(c.device) + " model " + std::to_string(c.model));
        const DualScreen::BoardRecord& record = *table.Board(b);
        EXPECT_EQ(c.device, Location(record).Device);
        EXPECT_EQ(2, record.headCount);
        EXPECT_EQ(c.capabilities, record.capabilities);
        EXPECT_EQ(c.type, record.outputType);
        EXPECT_EQ(0u, record.state[0]);
        EXPECT_EQ(c.head1State, record.state[1]);
        ASSERT_NE(nullptr, record.heads[1]);
        ASSERT_NE(record.heads[0], record.heads[1]);
        const ChipContext& head0 = record.heads[0]->Chip();
        const ChipContext& head1 = record.heads[1]->Chip();
        // Both heads are one physical board, so location, subsystem ids and mapping handles must
        // match even though the contexts are separate objects.
        EXPECT_EQ(head0.PciLocation.Instance, head1.PciLocation.Instance);
        EXPECT_EQ(head0.SubsystemIds, head1.SubsystemIds);
        EXPECT_EQ(head0.FrameBufferHandle, head1.FrameBufferHandle);
        EXPECT_EQ(head0.RegisterHandle, head1.RegisterHandle);
    }
}

TEST_F(BoardTableTest, HeadOneHoldsHeadZerosMappingsWhichAreFreedOnce) {
    AddBoard({kPvkJ, 0, true});
    DualScreen& table = MakeTable();
    ASSERT_EQ(1, table.BoardCount());
    DualScreen::BoardRecord& record = *table.Board(0);
    // The map step of this chip maps the frame buffer; until it does, the test maps it as the
    // step will, before the head's copy is taken.
    ChipContext& head0 = record.heads[0]->Chip();
    // Copying the context gives both heads the same handles. The count after DestroyTable then
    // shows whether the shared mapping was released properly.
    if (head0.FrameBufferHandle == 0) {
        ASSERT_EQ(kChipOk, MapFrameBuffer(&head0, FrameBuffer(0), 16u << 20));
        record.heads[1]->Chip() = head0;
    }
    EXPECT_EQ(head0.FrameBufferHandle, record.heads[1]->Chip().FrameBufferHandle);
    EXPECT_EQ(FrameBuffer(0), table.GetFrameBufferAddress(0));
    EXPECT_GT(BufferCount(), baselineBuffers_);
    DestroyTable();
    EXPECT_EQ(baselineBuffers_, BufferCount()) << "each mapping freed, and once";

    MakeTable();
    EXPECT_EQ(0, table.FreeBoard(1)) << "no such record";
    EXPECT_EQ(1, table.FreeBoard(0));
    EXPECT_EQ(nullptr, table.Board(0));
    EXPECT_EQ(0, table.FreeBoard(0));
    EXPECT_EQ(baselineBuffers_, BufferCount());
}

TEST_F(BoardTableTest, TheTableStopsAtSixteenBoards) {
    // Seventeen PvkE boards exceed the bound by one, and the PvkJ adds a device of another kind.
    // Sixteen consecutive PvkE instances must fill the table, leaving no record for either
    // leftover.
    for (int i = 0; i < 17; ++i) {
        AddBoard({kPvkE});
    }
    AddBoard({kPvkJ});
    DualScreen& table = MakeTable();
    ASSERT_EQ(16, table.BoardCount());
    for (long b = 0; b < 16; ++b) {
        EXPECT_EQ(kPvkE, Location(*table.Board(b)).Device);
        EXPECT_EQ(static_cast<uint32_t>(b), Location(*table.Board(b)).Instance);
    }
    EXPECT_EQ(nullptr, table.Board(16));
}

// The video-memory map marks head 0 of a two-head board that drives a desktop as holding a
// mode, without reading a file; no other board is asked.
TEST_F(BoardTableTest, TheMapMarksTheDesktopHeadOfTwoHeadBoardsOnly) {
    // Adding order and record order differ here: the PvkD is added last but takes record 0, and
    // the two PvkJ boards take records 1 and 2. FrameBuffer() goes by adding order, hence the b -
    // 1 in the mapping loop.
    AddBoard({kPvkJ, 0, true});  // the desktop's board
    AddBoard({kPvkJ, 0, true});  // an extra device
    AddBoard({kPvkD, 0, true});  // one head, on a desktop too
    DualScreen& table = MakeTable();
    ASSERT_EQ(3, table.BoardCount());
    // Until the two-head chips' map step is there, their frame buffers are mapped here.
    for (long b = 1; b < 3; ++b) {
        ChipContext& head0 = table.Board(b)->heads[0]->Chip();
        if (head0.FrameBufferHandle == 0) {
            ASSERT_EQ(kChipOk, MapFrameBuffer(&head0, FrameBuffer(static_cast<int>(b) - 1),
                                              16u << 20));
        }
    }
    AdapterList* adapters = GetAdapterList();
    ASSERT_NE(nullptr, adapters);
    ASSERT_GE(adapters->RecordCount(), 1);
    AdapterRecord* adapter = adapters->GetRecord(0);
    // The adapter list is reached through a global accessor, so its first record is borrowed to
    // play the desktop and gets its own address back at the end.
    const uint32_t saved = adapter->FrameBufferAddress;
    // In the first case the desktop address is 0x80001234; without its low 16 bits it is
    // 0x80000000, the frame buffer of the first PvkJ, so only record 1 is marked. The second case
    // matches the PvkD, whose single head must stay unmarked.
    const struct {
        uint32_t desktop;
        uint32_t head0State[3];
    } cases[] = {
        {FrameBuffer(0) + 0x1234, {0, 0x1, 0}},  // low 16 bits aside, the first PvkJ's
        {FrameBuffer(2), {0, 0, 0}},             // the PvkD's
    };
    std::unique_ptr<BoardOutputs> outputs(CreateBoardOutputs());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop);
        for (long b = 0; b < 3; ++b) {
            // Clears the mark left by the previous case; without this, record 1 would still read
            // 0x1 when the PvkD's turn comes.
            table.Board(b)->state[0] = 0;
        }
        adapter->FrameBufferAddress = c.desktop;
        // Constructing the map is what does the marking, so the states are checked straight
        // afterwards with no further call.
        VideoMemoryMap map(adapters, &table, outputs.get());
        for (long b = 0; b < 3; ++b) {
            EXPECT_EQ(c.head0State[b], table.Board(b)->state[0]) << b;
            EXPECT_EQ(0u, table.Board(b)->heads[0]->Mode().Width) << "no file read";
        }
    }
    adapter->FrameBufferAddress = saved;
    DestroyAdapterList();
}

}  // namespace
}  // namespace boardtable
