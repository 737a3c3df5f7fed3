// PvkA and PvkC bound on their boards: the operation table, the probe's board details, the
// monitor's EDID and the outputs.
#include <vector>

#include "ClassicChipBoard.h"
#include "EdidBlocks.h"
#include "chip/core/ServiceTables.h"
#include "chip/edid/EdidBlock.h"
#include "chip/monitor/MonitorServices.h"
#include "chip/ramdac/RamdacServices.h"
#include "chip/variants/pvkac/PvkAcOps.h"
#include "standins/core/app/QorApp.h"

namespace chiptest {
namespace {

class PvkAcBind : public ClassicChipTest {};

// Runs the same checks on both chips: three operations have a version per chip, while the I2C line
// and bus speed functions are shared by the two for the RAMDAC that a default board carries.
TEST_F(PvkAcBind, BothChipsFillTheirSlotsAndLeaveTheRestUnsupported) {
    for (ClassicChipKind chip : {ClassicChipKind::kPvkA, ClassicChipKind::kPvkC}) {
        SCOPED_TRACE(chip == ClassicChipKind::kPvkA ? "PvkA" : "PvkC");
        ChipStatus init = 1;
        ChipContext& c = Init({.chip = chip}, &init);
        EXPECT_EQ(init, kChipOk);
        const bool pvkC = chip == ClassicChipKind::kPvkC;
        EXPECT_EQ(c.Ops.SetMode, pvkC ? PvkCSetMode : PvkASetMode);
        EXPECT_EQ(c.Ops.PowerControl, pvkC ? PvkCPowerControl : PvkAPowerControl);
        EXPECT_EQ(c.Ops.RemapApertures, pvkC ? PvkCRemapApertures : PvkARemapApertures);
        EXPECT_EQ(c.Ops.SetI2cClockLine, ExtDacSetI2cClockLine);
        EXPECT_EQ(c.Ops.GetI2cBusSpeed, ExtDacGetI2cBusSpeed);
        EXPECT_EQ(c.OutputCapabilities, 1u);
        uint8_t present = 0;
        EXPECT_EQ(c.Ops.SenseMonitor(&c, &present), kChipOk);
        EXPECT_EQ(present, 1);
        // Starts at 9 so that the 0 below must have been written by the call. Sensing a TV
        // succeeds and answers "not connected", whereas asking for a TV mode timing is refused
        // with kChipNotSupported.
        uint8_t connected = 9;
        EXPECT_EQ(c.Ops.TvSenseConnection(&c, &connected), kChipOk);
        EXPECT_EQ(connected, 0);
        // Slots are named by their position in the operation table, so inserting or moving an
        // operation there shifts the meaning of these numbers. 7 and 14 are left out of the run on
        // purpose of the list, not tested as unsupported.
        for (int slot : {6, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 30, 31, 34, 35, 36, 37}) {
            EXPECT_TRUE(IsNotSupportedSlot(c.Ops, slot)) << slot;
        }
        ModeRecord mode{};
        EXPECT_EQ(c.Ops.TvGetModeTiming(&c, &mode, 1), kChipNotSupported);
    }
}

// The RAMDAC id decides at Init who drives the I2C lines, hence a new Init per row. Of the three
// ids tried on PvkC, 0x33 alone selects the Mmio functions; 0x26 and 0x30 keep the ExtDac ones.
TEST_F(PvkAcBind, PvkCTakesTheChipsLinesForTheRamdacOfId33) {
    struct Case {
        uint8_t id;
        bool chipLines;
    };
    for (const Case& c : {Case{0x33, true}, Case{0x26, false}, Case{0x30, false}}) {
        SCOPED_TRACE(int{c.id});
        ChipContext& chip = Init({.chip = ClassicChipKind::kPvkC, .ramdacId = c.id});
        EXPECT_EQ(chip.Ops.SetI2cClockLine,
                  c.chipLines ? MmioSetI2cClockLine : ExtDacSetI2cClockLine);
        EXPECT_EQ(chip.Ops.GetI2cDataLine, c.chipLines ? MmioGetI2cDataLine : ExtDacGetI2cDataLine);
    }
}

// Revision 0x20 raises DacRevisionFlag and 0x1F, one below, does not; the two PvkA rows pin that
// boundary while the feature mask stays the same.
TEST_F(PvkAcBind, ProbeMapsTheChipsBarsAndReadsTheRamdac) {
    struct Case {
        ClassicChipKind chip;
        uint8_t revision;
        uint32_t featureMask;
        uint32_t flag;
    };
    const Case cases[] = {
        {ClassicChipKind::kPvkA, 0x20, 0x16806, 1},
        {ClassicChipKind::kPvkA, 0x1F, 0x16806, 0},
        {ClassicChipKind::kPvkC, 0x20, 0x101683B, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.featureMask);
        // Emptied before Init, so the text found further down comes from this row's probe and not
        // from the row before it.
        qor::app::ClearCoreLog();
        ChipContext& chip = Init({.chip = c.chip, .ramdacRevision = c.revision});
        const bool pvkC = c.chip == ClassicChipKind::kPvkC;
        // The two chips place their BARs the other way round: registers sit in BAR 0 on PvkA and
        // in BAR 1 on PvkC. A probe that mixed them up would map the frame buffer as registers.
        EXPECT_EQ(Config(pvkC ? kPciBar1 : kPciBar0), 0xE2004000u);
        // The low four bits of a PCI memory BAR are flags, 8 meaning prefetchable. They must be
        // masked off before mapping: 0xE1000008 becomes the physical address 0xE1000000 expected
        // below.
        EXPECT_EQ(Config(pvkC ? kPciBar0 : kPciBar1), 0xE1000008u);
        EXPECT_EQ(chip.RegisterAperturePhys, 0xE2004000u);
        EXPECT_EQ(chip.FrameBufferPhys, 0xE1000000u);
        const std::string log = qor::app::CoreLog();
        // Matched as a substring of the log, so the text around it may change, but the order and
        // the number format of these values may not.
        EXPECT_NE(log.find("16384, 1, 8, 32772, 0x48000000, 16384, 0xE2004000"), std::string::npos);
        const std::string frameBuffer = pvkC ? "0x01000000, 0xE1000000" : "0x00800000, 0xE1000000";
        EXPECT_NE(log.find(frameBuffer), std::string::npos);
        EXPECT_EQ(chip.DacType, 0x3026u);
        EXPECT_EQ(chip.FeatureMask, c.featureMask);
        EXPECT_EQ(chip.DepthClockLimit[2], 192000u);
        EXPECT_EQ(chip.DepthClockLimit[3], 144000u);
        // The published table holds the same limits one index later: 192000 is at 2 in
        // DepthClockLimit and at 3 here, 144000 at 3 and at 4.
        EXPECT_EQ(chip.PublishedClockLimits[3], 192000u);
        EXPECT_EQ(chip.PublishedClockLimits[4], 144000u);
        EXPECT_EQ(chip.DacRevisionFlag, c.flag);
        EXPECT_EQ(chip.CurrentMode[0].Flags, 0x100000u);
        EXPECT_EQ(chip.CurrentMode[1].Flags, 0x180000u);
    }
}

// The boot clock is a BIOS byte times 3000, and the memory size picks the byte. On PvkA, 2 MB
// takes byte 43 (20 gives 60000), 4 MB byte 45 (25 gives 75000) and 8 MB byte 46 (30 gives 90000).
// PvkC with 16 MB still takes byte 45. A byte 43 of 255 counts as unset and yields 120000.
TEST_F(PvkAcBind, MemoryAndBootClockByRamdacBoardAndBiosBytes) {
    struct Case {
        const char* name;
        ClassicChipKind chip;
        uint8_t id;
        uint32_t installed;
        uint8_t byte43;
        uint32_t memory;
        uint32_t bootKhz;
    };
    const Case cases[] = {
        {"PvkA, id 0x30: unsized", ClassicChipKind::kPvkA, 0x30, 8 * kMB, 20, 2 * kMB, 60000},
        {"PvkA, 2 MB", ClassicChipKind::kPvkA, 0x26, 2 * kMB, 20, 2 * kMB, 60000},
        {"PvkA, 4 MB", ClassicChipKind::kPvkA, 0x26, 4 * kMB, 20, 4 * kMB, 75000},
        {"PvkA, 8 MB", ClassicChipKind::kPvkA, 0x26, 8 * kMB, 20, 8 * kMB, 90000},
        {"PvkA, byte 43 unset", ClassicChipKind::kPvkA, 0x26, 2 * kMB, 255, 2 * kMB, 120000},
        {"PvkC, id 0x33, 8 MB: halved", ClassicChipKind::kPvkC, 0x33, 8 * kMB, 20, 4 * kMB, 75000},
        {"PvkC, 2 MB", ClassicChipKind::kPvkC, 0x26, 2 * kMB, 20, 2 * kMB, 60000},
        {"PvkC, 16 MB", ClassicChipKind::kPvkC, 0x26, 16 * kMB, 20, 16 * kMB, 75000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicBoard spec{.chip = c.chip, .ramdacId = c.id, .installed = c.installed};
        spec.bios[43] = c.byte43;
        spec.bios[45] = 25;
        spec.bios[46] = 30;
        spec.bios[51] = 0x0F;  // every memory timing bit
        ChipContext& chip = Init(spec);
        EXPECT_EQ(chip.MemorySize, c.memory);
        // Stays zero even where the size is halved: with 8 MB installed and 4 MB reported, the
        // other half is not listed here either.
        EXPECT_EQ(chip.MemorySizeExtra, 0u);
        for (const SystemClockRecord& record : chip.BiosClocks) {
            EXPECT_EQ(record.Words[0], c.bootKhz);
            EXPECT_EQ(record.Words[2], chip.OptionWord0);
            EXPECT_EQ(record.Words[3], 0x00120013u);
            EXPECT_EQ(record.Words[4], 0u);
        }
        // Without this, the comparison of Words[2] above would also pass for records and an option
        // word that were both left at zero.
        EXPECT_NE(chip.OptionWord0, 0u);
        EXPECT_EQ(board().Faults(), 0u);
    }
}

// The EDID side: the transfers counted on their way to the real reader.
int g_transfers = 0;
// Must keep the exact signature of DdcReadTransfer: it is installed through a reinterpret_cast, so
// the compiler would not notice a difference.
ChipStatus CountingTransfer(ChipContext* context, uint32_t bus, uint8_t address, uint8_t offset,
                            uint8_t* buffer, uint32_t count) {
    // Counted before the transfer runs, so failed attempts count as well; that is how a missing
    // monitor reaches 16.
    ++g_transfers;
    return DdcReadTransfer(context, bus, address, offset, buffer, count);
}

TEST_F(PvkAcBind, MonitorEdidOnlyForCodeZeroAndNeverAnErrorLeft) {
    struct Case {
        const char* name;
        ClassicChipKind chip;
        uint8_t id;
        uint32_t code;
        // Added to the block's last byte. EDID bytes must sum to 0 modulo 256, so 1 spoils the
        // checksum and 0 leaves the block valid.
        int sumFault;  // -1: no monitor at all
        int transfers;
        uint32_t version;
        uint32_t flags;
    };
    // Bits outside the two monitor flags, set beforehand and expected back in all rows: the reader
    // may change its own flags but must preserve the rest.
    constexpr uint32_t kUntouched = 0xAA0;
    const Case cases[] = {
        {"a 1.3 block", ClassicChipKind::kPvkA, 0x26, 0, 0, 1, 0x13,
         kMonPresentAndEdid | kUntouched},
        {"PvkC on the chip's lines", ClassicChipKind::kPvkC, 0x33, 0, 0, 1, 0x13,
         kMonPresentAndEdid | kUntouched},
        {"a wrong sum", ClassicChipKind::kPvkA, 0x26, 0, 1, 16, 0, kMonitorPresent | kUntouched},
        {"no monitor", ClassicChipKind::kPvkC, 0x26, 0, -1, 16, 0, kMonitorPresent | kUntouched},
        {"code 1", ClassicChipKind::kPvkA, 0x26, 1, 0, 0, 0, kMonitorPresent | kUntouched},
        {"PvkA, id 0x30", ClassicChipKind::kPvkA, 0x30, 0, 0, 0, 7, kMonHasEdid | kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = Init({.chip = c.chip, .ramdacId = c.id});
        if (c.sumFault >= 0) {
            EdidBytes block = Edid1Block();
            block[127] = static_cast<uint8_t>(block[127] + c.sumFault);
            auto& eeprom = board().AddEeprom(ramdac().DdcBus(), 0x50);
            eeprom.Memory() = block;
        }
        // Stale results from an earlier read. A failed read and code 1 must replace them with
        // version 0 and no EDID flag, while PvkA with id 0x30 must leave both words alone, so its
        // row expects 7 again.
        chip.Monitor[0].Words[kMonFlags] = kMonHasEdid | kUntouched;
        chip.Monitor[0].Words[kMonVersion] = 7;
        g_transfers = 0;
        SetServiceSlot(&chip, kServiceKindEdid, 35,
                       reinterpret_cast<ChipService>(CountingTransfer));
        EXPECT_EQ(chip.Ops.ReadMonitorEdid(&chip, c.code), kChipOk);
        // Checked apart from the return value, since a failed read must not leave its error behind
        // in the context either.
        EXPECT_EQ(chip.Status, kChipOk);
        EXPECT_EQ(g_transfers, c.transfers);
        EXPECT_EQ(chip.Monitor[0].Words[kMonVersion], c.version);
        EXPECT_EQ(chip.Monitor[0].Words[kMonFlags], c.flags);
        if (c.version == 0x13) {
            // Byte 8 is the first one after the fixed EDID header, so it shows that the block's
            // own contents were stored.
            EXPECT_EQ(MonitorBlock(&chip, 0)[8], 0x10);
        }
    }
}

TEST_F(PvkAcBind, DisplayStartIgnoresTheHead) {
    ChipContext& chip = Init({.chip = ClassicChipKind::kPvkC});
    chip.CurrentMode[0] = Mode(640, 480, 8);
    chip.CurrentMode[0].Pitch = 640;
    EXPECT_EQ(chip.Ops.SetDisplayStart(&chip, 0, 2, 1), kChipOk);
    const uint8_t start[2] = {board().Crtc(0x0C), board().Crtc(0x0D)};
    // Moves the start back to zero so that the next call has to write the registers again;
    // otherwise the values left by the first call would satisfy the comparison.
    EXPECT_EQ(chip.Ops.SetDisplayStart(&chip, 0, 0, 1), kChipOk);
    EXPECT_EQ(chip.Ops.SetDisplayStart(&chip, 0, 2, 7), kChipOk);
    EXPECT_EQ(board().Crtc(0x0C), start[0]);
    EXPECT_EQ(board().Crtc(0x0D), start[1]);
    // Rules out a start of zero, with which the checks above would pass even if the calls did
    // nothing.
    EXPECT_NE(start[0] | start[1], 0);
}

}  // namespace
}  // namespace chiptest
