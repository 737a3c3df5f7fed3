// The classic chips' mode checks and PvkA's and PvkC's geometry. The checks of PvkB, PvkD and
// PvkH run here without their chips' geometry steps, on a context whose board is PvkA's.
#include <vector>

#include "ClassicChipBoard.h"
#include "chip/variants/pvkac/PvkAcOps.h"

namespace chiptest {
namespace {

// Adds nothing to the board fixture but a suite name. SetUp makes no board, so a test has to call
// Init before it touches a context, and the table tests call it anew for each row to keep one
// row's status and registers out of the next.
class ClassicModeCheck : public ClassicChipTest {};

TEST_F(ClassicModeCheck, PvkAcPitchAndPackingByMemoryAndRamdac) {
    struct Case {
        const char* name;
        ClassicChipKind chip;
        uint8_t id;
        uint32_t installed;
        uint32_t width;
        uint32_t bits;
        uint32_t pitch;
        uint32_t packing;  // word 5 bits 17-18
        ChipStatus status;
    };
    // The pitch depends on depth, memory and RAMDAC as well as width. Width 800 at 8 bits becomes
    // 832 unpacked but 1024 packed, and 700 at 16 bits becomes 768 rather than the next multiple
    // of 64, which is 704.
    const Case cases[] = {
        {"PvkC, id 0x33, 4 MB: packing dropped", ClassicChipKind::kPvkC, 0x33, 8 * kMB, 800, 8, 832,
         0, kChipOk},
        {"PvkC, 4 MB: packed", ClassicChipKind::kPvkC, 0x26, 4 * kMB, 800, 8, 1024, 1, kChipOk},
        {"PvkA, 4 MB, 16 bits", ClassicChipKind::kPvkA, 0x26, 4 * kMB, 1024, 16, 1024, 1, kChipOk},
        {"PvkA, 2 MB, 16 bits", ClassicChipKind::kPvkA, 0x26, 2 * kMB, 700, 16, 768, 0, kChipOk},
        {"PvkA, 2 MB, 32 bits", ClassicChipKind::kPvkA, 0x26, 2 * kMB, 790, 32, 800, 0, kChipOk},
        {"PvkA, width 2049", ClassicChipKind::kPvkA, 0x26, 2 * kMB, 2049, 8, 0x80000000, 0,
         0xB150D140},
        {"PvkC, 12 bits", ClassicChipKind::kPvkC, 0x26, 2 * kMB, 640, 12, 640, 0, 0xB150D100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = Init({.chip = c.chip, .ramdacId = c.id, .installed = c.installed});
        ModeRecord mode = Mode(c.width, 600, c.bits);
        // Both packing bits go in set, so a result of 1 or 0 proves that the pitch step rewrote
        // the field.
        mode.Flags |= 3u << 17;
        const auto pitch = c.chip == ClassicChipKind::kPvkA ? PvkAComputePitch : PvkCComputePitch;
        EXPECT_EQ(pitch(&chip, &mode), c.status);
        // Checked for the failing rows too: a width of 2049 leaves 0x80000000 as the pitch, while
        // 12 bits leaves 640.
        EXPECT_EQ(mode.Pitch, c.pitch);
        EXPECT_EQ((mode.Flags >> 17) & 3, c.packing);
    }
}

TEST_F(ClassicModeCheck, SplitOffsetWhereTheFrameCrossesFourMegabytes) {
    struct Case {
        ClassicChipKind chip;
        uint32_t height;
        uint32_t bits;
        uint32_t offset;
        ChipStatus status;
    };
    // The offset is what remains of 4 MB after whole lines, in pixels. At 32 bits a line is 1280 x
    // 4 = 5120 bytes; 819 lines fit and 1024 bytes remain, which is 256 pixels. At 24 bits a line
    // is 3840 bytes; 1092 lines fit and the same 1024 bytes remain, but that is 341 pixels and one
    // byte over, so the rounded offset comes with an error status.
    const Case cases[] = {
        {ClassicChipKind::kPvkA, 1024, 32, 256, kChipOk},
        {ClassicChipKind::kPvkA, 1024, 24, 0, kChipOk},  // 3.75 MB: no split
        {ClassicChipKind::kPvkA, 1200, 24, 341, 0xB170E200},
        {ClassicChipKind::kPvkC, 1200, 24, 341, 0xB150E200},
        {ClassicChipKind::kPvkA, 1200, 12, 0, 0xB170E100},
        {ClassicChipKind::kPvkC, 1200, 12, 0, 0xB150E100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        ChipContext& chip = Init({.chip = c.chip});
        ModeRecord mode = Mode(1280, c.height, c.bits);
        mode.Pitch = 1280;
        // A value that no row expects, so that an offset of 0 must have been written by the
        // function.
        mode.EffectiveStart = mode.StartOffset = 99;
        const auto split =
            c.chip == ClassicChipKind::kPvkA ? PvkAComputeSplitOffset : PvkCComputeSplitOffset;
        EXPECT_EQ(split(&chip, &mode), c.status);
        EXPECT_EQ(mode.EffectiveStart, c.offset);
        EXPECT_EQ(mode.StartOffset, c.offset);
    }
}

TEST_F(ClassicModeCheck, AlignmentByDepth) {
    ChipContext& chip = Init({.chip = ClassicChipKind::kPvkC});
    struct Case {
        uint32_t bits;
        uint32_t alignment;
        uint32_t pvkA31;
        uint32_t pvkC31;
    };
    // Depths 8, 16 and 32 all come to 128 bytes: 128 x 1, 64 x 2 and 32 x 4. At 24 bits the count
    // stays at 128, and PvkC's flag value drops from 31 to 28. An unknown depth of 12 is no error:
    // the preset 7 is kept and AlignmentSet still becomes 1.
    for (const Case& c : {Case{8, 128, 16, 31}, Case{16, 64, 16, 31}, Case{24, 128, 16, 28},
                          Case{32, 32, 16, 31}, Case{12, 7, 16, 31}}) {
        SCOPED_TRACE(c.bits);
        ModeRecord a = Mode(640, 480, c.bits);
        a.Alignment = 7;
        ModeRecord b = a;
        EXPECT_EQ(PvkASetModeAlignment(&chip, &a), kChipOk);
        EXPECT_EQ(PvkCSetModeAlignment(&chip, &b), kChipOk);
        EXPECT_EQ(a.Alignment, c.alignment);
        EXPECT_EQ(a.AlignmentSet, 1u);
        EXPECT_EQ(a.ChipFlags, c.pvkA31);
        EXPECT_EQ(b.ChipFlags, c.pvkC31);
    }
}

TEST_F(ClassicModeCheck, MemoryCheckOfPvkAAndPvkC) {
    struct Case {
        const char* name;
        ClassicChipKind chip;
        uint8_t id;
        uint32_t width;
        uint32_t desktopWidth;
        uint32_t height;
        uint32_t bits;
        uint32_t zoom;
        ChipStatus status;
    };
    // These run against the default 2 MB, which 1280 x 1024 at 16 bits exceeds with 2621440 bytes.
    // Zoom 4 on PvkA is refused at width 800 and accepted from 801, while PvkC takes it at 640.
    // PvkA at 12 bits reports 0xB150D100, the same code as PvkC's pitch step gives for that depth.
    // The last row breaks the desktop, zoom and memory rules at once and must report the desktop.
    const Case cases[] = {
        {"fits", ClassicChipKind::kPvkA, 0x26, 1024, 1024, 768, 8, 1, kChipOk},
        {"PvkA desktop 4096", ClassicChipKind::kPvkA, 0x26, 1024, 4096, 768, 8, 1, 0xB1702190},
        {"PvkC desktop 2049", ClassicChipKind::kPvkC, 0x26, 1024, 2049, 768, 8, 1, 0xB1502190},
        {"PvkA zoom 4 at 800", ClassicChipKind::kPvkA, 0x26, 800, 800, 600, 8, 4, 0xB17020F0},
        {"PvkA zoom 4 at 801", ClassicChipKind::kPvkA, 0x26, 801, 801, 600, 8, 4, kChipOk},
        {"PvkC zoom 4 at 640", ClassicChipKind::kPvkC, 0x26, 640, 640, 480, 8, 4, kChipOk},
        {"PvkC zoom 3", ClassicChipKind::kPvkC, 0x26, 640, 640, 480, 8, 3, 0xB15020F0},
        {"PvkA zoom 0", ClassicChipKind::kPvkA, 0x26, 640, 640, 480, 8, 0, 0xB17020F0},
        {"PvkA, id 0x30, 16 bits", ClassicChipKind::kPvkA, 0x30, 640, 640, 480, 16, 1, 0xB1702100},
        {"PvkA, id 0x30, 8 bits", ClassicChipKind::kPvkA, 0x30, 640, 640, 480, 8, 1, kChipOk},
        {"PvkA 12 bits", ClassicChipKind::kPvkA, 0x26, 640, 640, 480, 12, 1, 0xB150D100},
        {"too large", ClassicChipKind::kPvkC, 0x26, 1280, 1280, 1024, 16, 1, 0xB1502020},
        // 1024 x 4194304 bytes wraps a 32-bit need round to 0.
        {"a need past 4 GB", ClassicChipKind::kPvkA, 0x26, 1024, 1024, 4194304, 8, 1, 0xB1702020},
        {"the first error stays", ClassicChipKind::kPvkA, 0x26, 800, 4096, 4194304, 8, 4,
         0xB1702190},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = Init({.chip = c.chip, .ramdacId = c.id});
        ModeRecord mode = Mode(c.width, c.height, c.bits, c.zoom);
        // Mode makes the desktop as wide as the display, so the row's own width has to be set
        // afterwards.
        mode.VirtualWidth = c.desktopWidth;
        // Called through the table that the bind filled, so this also checks that each chip got
        // its own memory check.
        EXPECT_EQ(chip.Ops.CheckModeMemory(&chip, &mode), c.status);
    }
}

TEST_F(ClassicModeCheck, ClockCheckOfEveryChip) {
    struct Case {
        const char* name;
        ChipStatus (*check)(ChipContext*, ModeRecord*);
        uint32_t khz;
        uint32_t bits;
        uint32_t flags;
        uint32_t found;
        uint32_t vborder;
        ChipStatus status;
    };
    // Limits are inclusive: 192000 kHz passes at 24 bits and 192001 does not. PvkH has a floor
    // above 5000 kHz that PvkB lacks. For PvkD's second output a lower ceiling applies when a
    // device was found: 120000 kHz is refused with one and accepted without, and 112000 kHz passes
    // with one.
    const Case cases[] = {
        {"PvkA 0 kHz", PvkACheckModeClock, 0, 8, 0x1200000, 0, 0, 0xB1703031},
        {"PvkC above the 24-bit limit", PvkCCheckModeClock, 192001, 24, 0x1200000, 0, 0,
         0xB1503030},
        {"PvkC at the 24-bit limit", PvkCCheckModeClock, 192000, 24, 0x1200000, 0, 0, kChipOk},
        {"PvkA 12 bits", PvkACheckModeClock, 25175, 12, 0x1200000, 0, 0, 0xB1703100},
        {"PvkA vertical border", PvkACheckModeClock, 25175, 8, 0x1200000, 0, 2, 0xB1703070},
        {"PvkB 5000 kHz", PvkBCheckModeClock, 5000, 8, 0x1200000, 0, 0, kChipOk},
        {"PvkH 5000 kHz", PvkHCheckModeClock, 5000, 8, 0x1200000, 0, 0, 0xB0A03031},
        {"PvkB vertical border", PvkBCheckModeClock, 25175, 8, 0x1200000, 0, 2, 0xB1403070},
        {"PvkD second output, device", PvkDCheckModeClock, 120000, 8, 0x11600000, 0x2000, 0,
         0xB0904030},
        {"PvkD second output, none", PvkDCheckModeClock, 120000, 8, 0x11600000, 0, 0, kChipOk},
        {"PvkD 112000 kHz, device", PvkDCheckModeClock, 112000, 8, 0x11600000, 0x4000, 0, kChipOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = Init({.chip = ClassicChipKind::kPvkA});
        // Set after Init, so the limits do not depend on the BIOS block. The entries run by bytes
        // per pixel, with index 2 for 24 bits.
        chip.DepthClockLimit[0] = chip.DepthClockLimit[1] = 200000;
        chip.DepthClockLimit[2] = 192000;
        chip.DepthClockLimit[3] = 144000;
        chip.FoundDevices = c.found;
        ModeRecord mode = Mode(640, 480, c.bits);
        mode.PixelClockKhz = c.khz;
        mode.Flags = c.flags;
        mode.VBorder = c.vborder;
        EXPECT_EQ(c.check(&chip, &mode), c.status);
    }
}

TEST_F(ClassicModeCheck, MemoryCheckRowsOfTheOwnDacChips) {
    struct Case {
        const char* name;
        ChipStatus (*check)(ChipContext*, ModeRecord*);
        uint32_t width;
        uint32_t height;
        uint32_t desktopWidth;
        uint32_t bits;
        uint32_t zoom;
        uint32_t flags;
        uint32_t found;
        ChipStatus status;
    };
    // At 32 bits, 2048 x 1536 needs 12582912 bytes, more than the 8 MB set below. The last row
    // needs exactly 2 to the power 32 bytes, which would be 0 in 32 bits and seem to fit. Zoom 2
    // on PvkD requires a display no wider than the desktop.
    const Case cases[] = {
        {"PvkD zoom 2, display wider", PvkDCheckModeMemory, 1024, 768, 800, 8, 2, 0x1200000, 0,
         0xB09030F0},
        {"PvkD zoom 2, display within", PvkDCheckModeMemory, 800, 600, 1024, 8, 2, 0x1200000, 0,
         kChipOk},
        {"PvkD TV without encoder", PvkDCheckModeMemory, 640, 480, 640, 8, 1, 0x3600000, 0,
         0xB0903110},
        {"PvkB 2048 x 1536 at 32 bits", PvkBCheckModeMemory, 2048, 1536, 2048, 32, 1, 0x1200000,
         0, 0xB1402020},
        {"PvkH desktop 8192", PvkHCheckModeMemory, 640, 480, 8192, 8, 1, 0x1200000, 0, 0xB0A02190},
        {"PvkB 1024 x 4194304 at 8 bits", PvkBCheckModeMemory, 1024, 4194304, 1024, 8, 1,
         0x1200000, 0, 0xB1402020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = Init({.chip = ClassicChipKind::kPvkA});
        // Replaces the size found by Init, whose board has 2 MB installed.
        chip.MemorySize = 8 * kMB;
        chip.FoundDevices = c.found;
        ModeRecord mode = Mode(c.width, c.height, c.bits, c.zoom);
        mode.VirtualWidth = c.desktopWidth;
        mode.Flags = c.flags;
        // Mode leaves Pitch at 0, so the test supplies the wider of the two widths: 1024 for a
        // 1024 display on an 800 desktop.
        mode.Pitch = c.desktopWidth > c.width ? c.desktopWidth : c.width;  // no pitch step here
        EXPECT_EQ(c.check(&chip, &mode), c.status);
    }
}

}  // namespace
}  // namespace chiptest
