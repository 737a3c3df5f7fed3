// The board-output functions over a table of boards on the stand-in core's PCI bus: a PvkA
// (no scaler), a PvkD (one head, the scaler, plain memory), and boards hosted by the core (a
// PvkJ and a PvkG of the type-5 group) with their second CRTC, plus an unmapped PvkG of no
// group (type 1). The head contexts' check and set slots record, as the chips' install steps
// will fill them.
#include "BoardTableFixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "dualhead/VcfTestFiles.h"
#include "chip/core/ChipContext.h"
#include "chip/platform/PlatformAccess.h"
#include "dualhead/head/VgaHeadContext.h"
#include "dualhead/outputs/BoardOutputFunctions.h"
#include "dualhead/tv/AuxiliaryDisplay.h"
#include "standins/core/app/QorApp.h"
#include "vga/adapters/ChipIds.h"

namespace boardtable {
namespace {

using chip_ids::kMakerVendor;
using chip_ids::kPvkA;
using chip_ids::kPvkD;
using chip_ids::kPvkG;
using chip_ids::kPvkJ;

// Output selectors passed as flags to the allocate, select, inquire and control calls. Tests also
// combine them with modifier bits, such as 0x10 on a VCF allocation or 0x80000 on a scaler
// selection.
constexpr uint32_t kTv = 0x200;
constexpr uint32_t kVcf = 0x40000;
constexpr uint32_t kScaler = 0x40040000;
constexpr uint32_t kDefault = 0x10000000;
constexpr uint32_t kHostedBytes = 32u << 20;
// The two bases are 64 MB apart, so two apertures of 32 MB cannot overlap. The register bases
// below are 0x4000 apart, exactly the length that MapHosted maps for each.
constexpr unsigned long kHostedMemory[2] = {0xC0000000, 0xC4000000};
constexpr unsigned long kHostedRegisters[2] = {0xEF000000, 0xEF004000};

// State shared with the two slot functions, which are plain function pointers and cannot capture
// the fixture. SetUp clears it, so counts and a forced status never carry over from one test to
// the next.
struct Slots {
    int checks = 0;
    int sets = 0;
    ChipStatus setStatus = 0;
};
Slots g_slots;

// Fills both the memory check and the clock check, so `checks` counts the two together. Returning
// 0 accepts each mode.
ChipStatus CheckSlot(ChipContext*, ModeRecord*) {
    ++g_slots.checks;
    return 0;
}
// Counts the mode set and then returns whatever status the test has chosen, which lets a test make
// a selection fail on a mode that loaded properly.
ChipStatus SetSlot(ChipContext*, ModeRecord*) {
    ++g_slots.sets;
    return g_slots.setStatus;
}

// Only size, depth and interlacing vary. At 1024x768 the totals are 1024+24+136+160 = 1344 by
// 768+3+6+29 = 806, the usual 60 Hz timing for 65 MHz; smaller sizes keep the same blanking and
// clock.
std::string Mode(int width, int height, int bits, bool interlaced = false) {
    return "Pixel_clk 65000\nH_Disp " + std::to_string(width) +
           "\nH_Front_Porch 24\nH_Sync 136\nH_Back_Porch 160\nV_Disp " + std::to_string(height) +
           "\nV_Front_Porch 3\nV_Sync 6\nV_Back_Porch 29\nBPP " + std::to_string(bits) +
           "\nInterlace_Enable " + (interlaced ? "1" : "0") + "\n";
}

class BoardOutputFunctionsTest : public BoardTableTest {
protected:
    // The order matters: the table enumerates the bus, so every board is added before MakeTable,
    // and heads can take the recording slots only once the table has made them. MapHosted comes
    // last because it needs the record numbers from Find and keeps the slots already placed on
    // head 1.
    void SetUp() override {
        BoardTableTest::SetUp();
        g_slots = Slots{};
        folder_ = vcftest::MakeFolder("outputs");
        vcftest::SetVgaVcf(folder_.c_str());
        Write("1024X768X32@60HZ.VCF", Mode(1024, 768, 32));
        Write("SMALL.VCF", Mode(640, 480, 8));
        Write("LACED.VCF", Mode(640, 480, 32, true));

        // AddBoard hands out aperture slots in order, so the PvkA has slot 0, the PvkD slot 1 and
        // the PvkG slot 2. Registers(1) in a later test depends on this.
        AddBoard({kPvkA, 0, true});
        AddBoard({kPvkD, 0, true});
        AddBoard({kPvkG, 0x1234});  // no group: type 1
        Host(kPvkJ, 0, 0);
        Host(kPvkG, 0x2100, 1);
        DualScreen& table = MakeTable();
        ASSERT_EQ(5, table.BoardCount());
        // Record numbers are looked up by device and instance because the table need not follow
        // the order of adding. The two PvkG boards differ only by instance: 0 is the one added
        // without a group, 1 the hosted one.
        pvkA_ = Find(kPvkA, 0);
        pvkD_ = Find(kPvkD, 0);
        typeOne_ = Find(kPvkG, 0);
        pvkJ_ = Find(kPvkJ, 0);
        typeFive_ = Find(kPvkG, 1);
        ASSERT_EQ(1u, table.Board(typeOne_)->outputType);
        ASSERT_EQ(5u, table.Board(typeFive_)->outputType);
        for (long b = 0; b < 5; ++b) {
            DualScreen::BoardRecord& record = *table.Board(b);
            for (long h = 0; h < record.headCount; ++h) {
                ChipContext& chip = record.heads[h]->Chip();
                chip.Ops.CheckModeMemory = CheckSlot;
                chip.Ops.CheckModeClock = CheckSlot;
                chip.Ops.SetMode = SetSlot;
            }
        }
        MapHosted(pvkJ_, 0);
        MapHosted(typeFive_, 1);
    }
    // TV outputs and scalers are released while the table still exists, since the base TearDown
    // destroys it. Both flags are tried on both heads of each board, whatever the test allocated;
    // freeing an absent output does nothing.
    void TearDown() override {
        if (table() != nullptr) {
            for (long b = 0; b < table()->BoardCount(); ++b) {
                for (uint32_t flags : {kTv, kScaler}) {
                    FreeBoardOutput(table(), b, 0, flags);
                    FreeBoardOutput(table(), b, 1, flags);
                }
            }
        }
        for (const std::string& file : files_) {
            vcftest::RemoveFile(file);
        }
        vcftest::SetVgaVcf(nullptr);
        vcftest::RemoveFolder(folder_);
        BoardTableTest::TearDown();
    }

    void Write(const std::string& name, const std::string& text) {
        files_.push_back(vcftest::WriteFile(folder_, name, text));
    }
    // A board hosted by the core with its second CRTC; `model` its PCI subsystem device.
    void Host(uint32_t device, uint16_t model, int n) {
        const QorTestHostedBoard board{static_cast<long>(kMakerVendor), static_cast<long>(device),
                                       0x80, kHostedRegisters[n], kHostedMemory[n], kHostedBytes};
        // The core numbers hosted boards from 0 and that number must equal n, which also picks the
        // addresses. Host calls therefore have to run in the order 0, 1.
        ASSERT_EQ(n, QorTestHostBoard(&board));
        ASSERT_EQ(1, QorTestBoardAddSecondCrtc(n));
        // AddBoard has already put a PvkG on the bus as instance 0, so the hosted one is instance
        // 1. The PvkJ has no earlier twin.
        const long instance = device == kPvkG ? 1 : 0;
        // Configuration dword 11 is byte offset 0x2C: subsystem vendor in the low half, subsystem
        // device in the high half. Model 0x2100 thus lands as 0x2100 in the upper 16 bits, where
        // the table's classification finds it.
        ASSERT_EQ(1, QorTestPciSetConfig(static_cast<long>(kMakerVendor), static_cast<long>(device),
                                         instance, 11, uint32_t{model} << 16 | kMakerVendor));
    }
    // Until these chips' map steps are there, their apertures are mapped here as the steps
    // will, and head 1 takes head 0's copy.
    void MapHosted(long board, int n) {
        DualScreen::BoardRecord& record = *table()->Board(board);
        ChipContext& head0 = record.heads[0]->Chip();
        // Does nothing if the frame buffer is already mapped, so a second mapping is never made
        // over an existing one.
        if (head0.FrameBufferHandle == 0) {
            ASSERT_EQ(kChipOk, MapRegisterAperture(&head0, kHostedRegisters[n], 0x4000));
            ASSERT_EQ(kChipOk, MapFrameBuffer(&head0, kHostedMemory[n], kHostedBytes));
            head0.MemorySize = kHostedBytes;
            ChipContext& head1 = record.heads[1]->Chip();
            // Assigning the whole context would also overwrite head 1's function slots, so they
            // are saved before the copy and put back after it.
            const auto ops = head1.Ops;
            head1 = head0;
            head1.Ops = ops;
        }
    }
    long Find(uint32_t device, uint32_t instance) {
        for (long b = 0; b < table()->BoardCount(); ++b) {
            const ChipPciLocation& at = table()->Board(b)->heads[0]->Chip().PciLocation;
            if (at.Device == device && at.Instance == instance) {
                return b;
            }
        }
        // A fatal assertion needs a function returning void, so a missing board is recorded as a
        // failure and reported as -1.
        ADD_FAILURE() << "no board " << device;
        return -1;
    }
    DualScreen::BoardRecord& Record(long board) { return *table()->Board(board); }
    long Allocate(long board, long head, const char* name, uint32_t flags) {
        return AllocateBoardOutput(table(), board, head, name, flags, 0);
    }
    long Inquire(long board, long head, uint32_t flags, long type, long* code = nullptr) {
        // The seed tells "0 written" from "nothing written": when a test expects 0 together with
        // code 218, an untouched value would show up as 0x5A5A.
        int32_t value = 0x5A5A;
        const long result = table()->InquireBoardOutput(board, head, flags, type, &value);
        if (code != nullptr) {
            *code = result;
        }
        return value;
    }
    // A buffer at that offset of a board's memory (the core's own, over physical memory).
    long BufferAt(uint32_t physical, long width, long height) {
        long id = 0;
        EXPECT_NE(0, CoreBufCreateOnPhysical(0x10000001, width, height, 8, 0, 0x48000000, width,
                                             physical, &id));
        buffers_.push_back(id);
        return id;
    }

    std::string folder_;
    std::vector<std::string> files_;
    std::vector<long> buffers_;
    long pvkA_ = -1, pvkD_ = -1, typeOne_ = -1, pvkJ_ = -1, typeFive_ = -1;
};

TEST_F(BoardOutputFunctionsTest, VcfModesLoadOnlyWhereTheHeadCanTakeThem) {
    EXPECT_EQ(265, Allocate(pvkD_, 1, "Q_DEFAULT", kVcf)) << "one head";
    // A head number outside 0 and 1 is refused with 279 whichever output is asked for. Head 1 of a
    // one-head board is a different case and gives 265, as just above.
    for (uint32_t flags : {kVcf, kTv, kScaler, kVcf | 0x10}) {
        EXPECT_EQ(279, Allocate(pvkJ_, 2, "Q_DEFAULT", flags)) << flags;
        EXPECT_EQ(279, Allocate(pvkJ_, -1, "Q_DEFAULT", flags)) << flags;
    }
    EXPECT_EQ(265, Allocate(pvkD_, 0, "Q_DEFAULT", 0x10)) << "no output named";

    // Marked only: no file read.
    EXPECT_EQ(0, Allocate(pvkD_, 0, "no such file", kVcf | 0x10));
    // With 0x10 the head counts as holding a mode although the name matches no file: the state bit
    // is set, no check has run and the width is still 0.
    EXPECT_EQ(DualScreen::kVcfLoaded, Record(pvkD_).state[0]);
    EXPECT_EQ(0, g_slots.checks);
    EXPECT_EQ(0u, Record(pvkD_).heads[0]->Mode().Width);

    // The lower-case name must work like the upper-case one, and the mark left by the previous
    // step must not block a real load on this board.
    EXPECT_EQ(0, Allocate(pvkD_, 0, "q_default", kVcf)) << "a board with a scaler loads again";
    EXPECT_EQ(1024u, Record(pvkD_).heads[0]->Mode().Width);
    // Types 1002, 1003 and 3032 answer width, height and bits per pixel of the loaded mode. The
    // kDefault flag reaches the same mode without naming the VCF output.
    EXPECT_EQ(1024, Inquire(pvkD_, 0, kVcf, 1002));
    EXPECT_EQ(768, Inquire(pvkD_, 0, kDefault, 1003));
    EXPECT_EQ(32, Inquire(pvkD_, 0, kVcf, 3032));
    EXPECT_EQ(0, Allocate(pvkA_, 0, "Q_DEFAULT", kVcf));
    EXPECT_EQ(265, Allocate(pvkA_, 0, "Q_DEFAULT", kVcf)) << "a second mode without a scaler";

    const std::string longName(300, 'a');
    // None of these names has a file in the folder. The 8-bit name still gives 261 on head 1 but
    // 268 on head 0, so depth is judged from the name before the missing file is noticed.
    const struct {
        long head;
        const char* name;
        long code;
    } failed[] = {
        {0, "640x480x8@60hz.vcf", 268},
        {1, "640x480x8@60hz.vcf", 261},  // an 8-bit mode on head 1
        {1, "640x480x16@60hz.vcf", 268},
        {1, longName.c_str(), 268},
        {1, nullptr, 268},
    };
    for (const auto& c : failed) {
        // The 300-character name is cut to 20 for the trace, and null is handled apart because a
        // std::string cannot be built from it.
        SCOPED_TRACE(c.name != nullptr ? std::string(c.name).substr(0, 20) : "null");
        EXPECT_EQ(c.code, Allocate(pvkJ_, c.head, c.name, kVcf));
        // A failed load must leave the head unmarked; otherwise the next row for the same head
        // would meet 265 instead of its own code.
        EXPECT_EQ(0u, Record(pvkJ_).state[c.head]);
    }
    // This file also holds an 8-bit mode, yet head 1 takes it: the name does not state a depth, so
    // the 261 refusal seen above does not apply.
    EXPECT_EQ(0, Allocate(pvkJ_, 1, "small", kVcf));
    EXPECT_EQ(265, Allocate(pvkJ_, 1, "small", kVcf)) << "a second mode on head 1";
    EXPECT_EQ(265, Allocate(pvkJ_, 1, "Q_NTSC", kTv)) << "the TV output on a head with a mode";

    // Freeing clears only the claim on the head. The mode record stays filled, so its width cannot
    // be used to tell whether a mode is allocated.
    FreeBoardOutput(table(), pvkJ_, 1, kVcf);
    EXPECT_EQ(0u, Record(pvkJ_).state[1]);
    EXPECT_EQ(640u, Record(pvkJ_).heads[1]->Mode().Width) << "the head keeps its mode";
}

TEST_F(BoardOutputFunctionsTest, TheScalerNeedsALoadableProgressiveModeAndIsMadeOnce) {
    EXPECT_EQ(265, Allocate(pvkA_, 0, "Q_DEFAULT", kScaler)) << "capability 0";
    // A scaler allocation on a free head first loads the named mode. Failure of that inner load is
    // reported with the scaler's own 265, and the head stays unmarked.
    EXPECT_EQ(265, Allocate(pvkD_, 0, "no such file", kScaler)) << "265, not 268";
    EXPECT_EQ(0u, Record(pvkD_).state[0]);
    EXPECT_EQ(265, Allocate(pvkD_, 0, "laced", kScaler)) << "interlaced";
    EXPECT_EQ(0u, Record(pvkD_).state[0]) << "the head loaded for it is given back";
    EXPECT_EQ(nullptr, Record(pvkD_).scaler);

    // One call leaves two claims on the head, the mode loaded for the scaler and the scaler
    // itself; the free at the end removes just the second.
    EXPECT_EQ(0, Allocate(pvkD_, 0, "Q_DEFAULT", kScaler));
    EXPECT_EQ(DualScreen::kVcfLoaded | DualScreen::kScalerAllocated, Record(pvkD_).state[0]);
    ASSERT_NE(nullptr, Record(pvkD_).scaler);
    EXPECT_EQ(265, Allocate(pvkD_, 0, "Q_DEFAULT", kScaler)) << "one scaler a board";

    long code = 0;
    // Type 1010 answers the PvkD's capability word, the same 0x18000002 its table record holds.
    EXPECT_EQ(0x18000002, Inquire(pvkD_, 0, kScaler, 1010, &code));
    EXPECT_EQ(0, code);
    // Type 1050 is the horizontal position and 1049 the vertical one, each bounded by the head's
    // 1024x768 mode: 1024 and 768 are refused with 219, while 767 and the negative -5 are
    // accepted.
    EXPECT_EQ(219, table()->ControlBoardOutput(pvkD_, 0, kScaler, 1050, 1024));
    EXPECT_EQ(219, table()->ControlBoardOutput(pvkD_, 0, kDefault, 1049, 768));
    EXPECT_EQ(0, table()->ControlBoardOutput(pvkD_, 0, kScaler, 1050, -5));
    EXPECT_EQ(-5, Inquire(pvkD_, 0, kScaler, 1050));
    // An inquiry with kDefault stops at the head's mode, which does not know type 1050, so the -5
    // held by the scaler is not returned. Control with kDefault did reach the scaler, as the 219
    // above shows.
    EXPECT_EQ(0, Inquire(pvkD_, 0, kDefault, 1050, &code)) << "the head's mode answers first";
    EXPECT_EQ(218, code);
    EXPECT_EQ(0, table()->ControlBoardOutput(pvkD_, 0, kScaler, 1049, 767));
    EXPECT_EQ(767, Inquire(pvkD_, 0, kScaler, 1049));
    EXPECT_EQ(218, table()->ControlBoardOutput(pvkD_, 0, kScaler, 1051, 0));
    EXPECT_EQ(218, table()->ControlBoardOutput(pvkD_, 0, kVcf, 1050, 0)) << "not the scaler's";
    EXPECT_EQ(218, table()->ControlBoardOutput(pvkD_, 2, kScaler, 1050, 0));
    EXPECT_EQ(0, Inquire(pvkD_, 0, 0x4, 1010, &code)) << "0 written";
    EXPECT_EQ(218, code);
    EXPECT_EQ(0, Inquire(pvkD_, 2, kScaler, 1010, &code));
    EXPECT_EQ(218, code);

    // The mode was loaded on the scaler's behalf, but freeing the scaler does not give it back:
    // the head stays marked as loaded.
    FreeBoardOutput(table(), pvkD_, 0, kScaler);
    EXPECT_EQ(nullptr, Record(pvkD_).scaler);
    EXPECT_EQ(DualScreen::kVcfLoaded, Record(pvkD_).state[0]);
}

TEST_F(BoardOutputFunctionsTest, SelectionShowsOnTheHeadAndTheScaler) {
    uint8_t* registers = Registers(1);  // the PvkD's
    ASSERT_NE(nullptr, registers);
    const uint32_t memory = table()->GetFrameBufferAddress(pvkD_);
    ASSERT_NE(0u, memory);
    ASSERT_EQ(0, Allocate(pvkD_, 0, "small", kVcf));
    // The buffer lies 64 KB into the PvkD's own frame buffer, so its physical address belongs to
    // the board that is asked to show it.
    const long buffer = BufferAt(memory + 0x10000, 64, 32);

    // A failing mode set must surface as 212 and leave type 3006, the "showing" flag, at 0. The
    // same selection then succeeds once the status is back to 0.
    g_slots.setStatus = 0xB0001234;
    EXPECT_EQ(212, SelectBoardOutputBuffer(table(), pvkD_, 0, kVcf, buffer));
    EXPECT_EQ(0, Inquire(pvkD_, 0, kVcf, 3006));
    g_slots.setStatus = 0;
    EXPECT_EQ(0, SelectBoardOutputBuffer(table(), pvkD_, 0, kVcf, buffer));
    EXPECT_EQ(1, Inquire(pvkD_, 0, kVcf, 3006));
    // Leaves the head showing nothing, which is the starting state the scaler steps below need.
    DeselectBoardOutputBuffer(table(), pvkD_, 0, kVcf, buffer);
    EXPECT_EQ(0, Inquire(pvkD_, 0, kDefault, 3006));

    // The scaler on a head showing nothing shows the buffer there first, at the scaler's
    // position; with 0x80000 the head is left as it is.
    ASSERT_EQ(0, Allocate(pvkD_, 0, "small", kScaler));
    ASSERT_EQ(0, table()->ControlBoardOutput(pvkD_, 0, kScaler, 1050, 16));
    ASSERT_EQ(0, table()->ControlBoardOutput(pvkD_, 0, kScaler, 1049, 8));
    // Reads a 32-bit register out of the byte-addressed aperture with memcpy, which avoids
    // alignment and aliasing trouble. The aperture is plain memory here, so it gives back the last
    // value written.
    const auto reg = [registers](uint32_t offset) {
        uint32_t value = 0;
        std::memcpy(&value, registers + offset, 4);
        return value;
    };
    // The mode-set count is compared before and after: unchanged with 0x80000, one higher without
    // it, which proves that the head itself was set.
    const int sets = g_slots.sets;
    EXPECT_EQ(0, SelectBoardOutputBuffer(table(), pvkD_, 0, kScaler | 0x80000, buffer));
    EXPECT_EQ(sets, g_slots.sets);
    EXPECT_EQ(0, Inquire(pvkD_, 0, kVcf, 3006));
    EXPECT_EQ(0, SelectBoardOutputBuffer(table(), pvkD_, 0, kScaler, buffer));
    EXPECT_EQ(sets + 1, g_slots.sets);
    EXPECT_EQ(1, Inquire(pvkD_, 0, kVcf, 3006));
    // Each register packs the first position in the high half and the last, inclusive, in the low
    // half. A 64x32 buffer at (16, 8) spans 16 to 79 and 8 to 39, giving 0x0010004F and
    // 0x00080027.
    EXPECT_EQ(16u << 16 | (16 + 64 - 1), reg(0x3D28));
    EXPECT_EQ(8u << 16 | (8 + 32 - 1), reg(0x3D2C));
    // Bit 0 of this register is set while the scaler is shown and cleared when it is deselected.
    EXPECT_EQ(1u, reg(0x3D20) & 1);
    DeselectBoardOutputBuffer(table(), pvkD_, 1, kScaler, buffer);
    EXPECT_EQ(1u, reg(0x3D20) & 1) << "only head 0 stops the scaler";
    DeselectBoardOutputBuffer(table(), pvkD_, 0, kScaler, buffer);
    EXPECT_EQ(0u, reg(0x3D20) & 1);
}

TEST_F(BoardOutputFunctionsTest, AVcfSelectionOnHeadOneTakesTheDualClockSetUp) {
    DualScreen::BoardRecord& record = Record(pvkJ_);
    for (long h = 0; h < 2; ++h) {
        ChipContext& chip = record.heads[h]->Chip();
        // The two set-ups share no value, so a copy from dual to current shows in any word. Both
        // heads start alike, leaving the head number as the only cause of a difference.
        chip.ClockSetupCurrent = PvkGClockSetup{{1, 2, 3, 4, 5, 6}};
        chip.ClockSetupDual = PvkGClockSetup{{7, 8, 9, 10, 11, 12}};
        ASSERT_EQ(0, Allocate(pvkJ_, h, "small", kVcf));
        const uint32_t memory = table()->GetFrameBufferAddress(pvkJ_);
        ASSERT_EQ(0, SelectBoardOutputBuffer(table(), pvkJ_, h, kVcf,
                                             BufferAt(memory + 0x100000, 640, 480)));
    }
    EXPECT_EQ(1u, record.heads[0]->Chip().ClockSetupCurrent.Words[0]) << "not on head 0";
    // Head 1's current set-up must now equal its dual one, 7 to 12, in every word, while head 0
    // still starts with 1.
    EXPECT_EQ(0, std::memcmp(&record.heads[1]->Chip().ClockSetupDual,
                             &record.heads[1]->Chip().ClockSetupCurrent, sizeof(PvkGClockSetup)));
}

TEST_F(BoardOutputFunctionsTest, TvOutputsTakeTheirStandardOrLeaveTheBoardFree) {
    EXPECT_EQ(218, Allocate(pvkD_, 0, "Q_NTSC", kTv)) << "no second output";
    EXPECT_EQ(292, Allocate(typeOne_, 0, "Q_NTSC", kTv)) << "no TV hardware";
    // The PvkJ refuses both standards with different codes, whereas the type-5 board further down
    // accepts PAL. Each refusal must leave no TV object and no state bit, or the later NTSC
    // allocation would fail with 265.
    const struct {
        const char* name;
        long code;
    } refused[] = {{"Q_PAL", 259}, {"Q_SECAM", 292}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.code, Allocate(pvkJ_, 0, c.name, kTv));
        EXPECT_EQ(nullptr, Record(pvkJ_).tv);
        EXPECT_EQ(0u, Record(pvkJ_).state[0]);
    }
    for (long b : {typeOne_, pvkJ_}) {
        EXPECT_EQ(nullptr, Record(b).tv) << b;
        EXPECT_EQ(0u, Record(b).state[0]) << b;
    }
    ASSERT_EQ(0, Allocate(pvkJ_, 0, "Q_NTSC_YC", kTv)) << "the board was left free";
    EXPECT_EQ(DualScreen::kTvAllocated, Record(pvkJ_).state[0]);
    // The TV output answers with its standard's size, not a VCF mode's: 640x480 for NTSC here and
    // 768x576 for PAL below.
    EXPECT_EQ(640, Inquire(pvkJ_, 0, kTv, 1002));
    EXPECT_EQ(480, Inquire(pvkJ_, 0, kDefault, 1003));
    EXPECT_EQ(640, Inquire(pvkJ_, 0, kTv, 0x20000000));
    EXPECT_EQ(-9999, Inquire(pvkJ_, 0, kTv, 1025)) << "off before the first selection";
    long code = 0;
    // Type 1010 is answered by the scaler but not by the TV output, which writes 0 and returns
    // 218.
    EXPECT_EQ(0, Inquire(pvkJ_, 0, kTv, 1010, &code));
    EXPECT_EQ(218, code);
    // The limit is for the whole board: a second TV output is refused on head 1 too, although that
    // head holds nothing.
    EXPECT_EQ(265, Allocate(pvkJ_, 0, "Q_NTSC", kTv)) << "one TV output a board";
    EXPECT_EQ(265, Allocate(pvkJ_, 1, "Q_NTSC", kTv));
    EXPECT_EQ(0, table()->ControlBoardOutput(pvkJ_, 0, kTv, 1039, 128));

    ASSERT_EQ(0, Allocate(typeFive_, 0, "Q_PAL_YC", kTv));
    EXPECT_EQ(768, Inquire(typeFive_, 0, kTv, 1002));
    EXPECT_EQ(576, Inquire(typeFive_, 0, kDefault, 1003));

    // A head beyond the two: nothing happens, and nothing is answered.
    FreeBoardOutput(table(), pvkJ_, 2, kTv);
    EXPECT_NE(nullptr, Record(pvkJ_).tv);
    EXPECT_EQ(218, SelectBoardOutputBuffer(table(), pvkJ_, 2, kTv, 0));
    EXPECT_EQ(218, table()->ControlBoardOutput(pvkJ_, 2, kTv, 1039, 1));
    EXPECT_EQ(0, Inquire(pvkJ_, 2, kTv, 1002, &code));
    EXPECT_EQ(218, code);

    // Freeing a TV output where there is none does nothing; the board's output is freed
    // through either head, and the head that held it is free again.
    FreeBoardOutput(table(), pvkD_, 0, kTv);
    EXPECT_EQ(0u, Record(pvkD_).state[0]);
    FreeBoardOutput(table(), pvkJ_, 1, kTv);
    EXPECT_EQ(nullptr, Record(pvkJ_).tv);
    EXPECT_EQ(0u, Record(pvkJ_).state[0]);
    EXPECT_EQ(0, Inquire(pvkJ_, 0, kDefault, 1002, &code));
    EXPECT_EQ(218, code) << "nothing left on the head";
    EXPECT_EQ(0, Allocate(pvkJ_, 0, "Q_NTSC", kTv)) << "made again after the free";
}

}  // namespace
}  // namespace boardtable
