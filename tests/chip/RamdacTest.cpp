// The external RAMDAC on the simulated board: the pixel PLL search, the pixel and loop PLLs
// as the RAMDAC's registers receive them and the clock they give, the pixel path, the return
// to VGA mode, and the DDC lines on its pins.

#include <vector>

#include "ChipTestBoard.h"
#include "chip/monitor/MonitorServices.h"
#include "chip/ramdac/RamdacRegs.h"
#include "chip/ramdac/RamdacServices.h"
#include "standins/boards/SimRamdac.h"

namespace chiptest {
namespace {

using standin::boards::DacWrite;
using standin::boards::SimRamdac;

// Runs the external RAMDAC services against a simulated RAMDAC and checks the registers, clocks
// and status codes that result. A test binds a chip and a fresh model, calls the mode, clock or
// DDC entry points with a small mode record, then reads the model's registers and its ordered
// write log. The board supplies what lies outside the RAMDAC: the miscellaneous output register
// and the palette. Services reach the model only after it is attached to the board, so binding
// comes first, and tests that loop over cases bind again for each one.
class Ramdac : public ChipBoardTest {
protected:
    ChipContext& BindRamdac(uint8_t id = 0x26) {
        ChipContext& chip = Bind(Identity(0x0518));
        chip.DacType = kDacExternalRamdac;
        chip.PllReference = 14318;
        chip.PixelPllLimit = 220000;
        // The fixture owns the model and the board gets only a raw pointer. Rebinding destroys the
        // previous model, so a pointer or reference into it must not be kept across calls.
        ramdac_ = std::make_unique<SimRamdac>(id, 0x01, VirtualNow);
        board().AttachRegisterModel(ramdac_.get());
        return chip;
    }
    // Fields not set here are zero, including the timing flags, which a test sets itself if it
    // needs them. The size stays 640 x 480 whatever the clock.
    static ModeRecord Mode(uint32_t bits, uint32_t khz, uint32_t packing = 0) {
        ModeRecord mode{};
        mode.Width = 640;
        mode.Height = 480;
        mode.BitsPerPixel = bits;
        mode.PixelClockKhz = khz;
        mode.Flags = packing << kModePackingShift;
        return mode;
    }
    // The values written to one data register, in order.
    std::vector<uint8_t> WritesTo(uint8_t index) const {
        // The log keeps repeated writes to one index, which a register read would hide, so
        // multi-byte PLL loads can be checked in sequence.
        std::vector<uint8_t> values;
        for (const DacWrite& write : ramdac_->Writes()) {
            if (write.index == index) {
                values.push_back(write.value);
            }
        }
        return values;
    }
    std::unique_ptr<SimRamdac> ramdac_;
};

TEST_F(Ramdac, PixelPllSearchAndTheClockItsRegistersGive) {
    ChipContext& chip = BindRamdac();
    uint8_t n = 0, m = 0, p = 0;
    // The dividers count down from 65: 65 - 58 = 7 multiplies, 65 - 61 = 4 divides, and p = 3
    // divides by 2^3 = 8. The result is 119 kHz below the request, within half a percent.
    EXPECT_EQ(ExtDacSearchPixelPll(&chip, 25175, &n, &m, &p), kChipOk);
    EXPECT_EQ(n, 61);
    EXPECT_EQ(m, 58);
    EXPECT_EQ(p, 3);
    ModeRecord mode = Mode(8, 25175);
    // Starting from all ones shows which bits survive: 0xFF keeps only 0x18, and the new 0x21
    // makes 0x39.
    ramdac_->SetRegister(kRamdacLoopControl, 0xFF);
    EXPECT_EQ(ExtDacProgramClocks(&chip, &mode), kChipOk);
    using P = SimRamdac::Pll;
    // The low six bits carry n: 0xFD is 0xC0 | 61. In the third byte, 0xB3, the low bits carry p =
    // 3.
    EXPECT_EQ(ramdac_->PllRegister(P::kPixel, 0), 0xFD);
    EXPECT_EQ(ramdac_->PllRegister(P::kPixel, 1), 0x3A);
    EXPECT_EQ(ramdac_->PllRegister(P::kPixel, 2), 0xB3);
    EXPECT_EQ(ramdac_->PixelPllKhz(), 25056u);  // 8 x 14318 x 7 / 4 / 8
    // A zero goes to the data register before the three PLL bytes, so a complete load logs four
    // writes.
    EXPECT_EQ(WritesTo(kRamdacPixelPllData), (std::vector<uint8_t>{0, 0xFD, 0x3A, 0xB3}));
    EXPECT_EQ(WritesTo(kRamdacLoopPllData), (std::vector<uint8_t>{0, 0xF1, 0x3D, 0xF3}));
    // Q / q = 44000 / 25 = 1760: the extra divider 1; bits 3-4 kept.
    EXPECT_EQ(ramdac_->Register(kRamdacLoopControl), 0x18 | 0x21);
    // Bits 2 and 3 are the VGA clock select; both must be set once the PLLs are programmed.
    EXPECT_EQ(board().MiscOutput() & 0x0C, 0x0C);
}

TEST_F(Ramdac, LoopPllByDepthPackingAndRevision) {
    struct Case {
        uint32_t bits;
        uint32_t khz;
        uint32_t packing;
        uint32_t revisionFlag;
        uint8_t latch;
        // The three loop PLL bytes without the leading zero write. With the same 65 - n rule, 0xF1
        // holds 49 and divides by 16, while 0xB9 holds 57 and divides by 8.
        std::vector<uint8_t> loop;
    };
    const Case cases[] = {
        {8, 25175, 0, 0, 6, {0xF1, 0x3D, 0xF3}},
        {24, 25175, 0, 1, 8, {0xFD, 0x3E, 0xFA}},
        {24, 25175, 0, 0, 7, {0xFD, 0xBE, 0xFA}},
        {16, 135000, 0, 0, 7, {0xB9, 0x3D, 0xF0}},  // n' without 0x40 above 130000 kHz
        {32, 108000, 1, 0, 7, {0xF9, 0x3D, 0xF1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.khz << " kHz");
        ChipContext& chip = BindRamdac();
        // Set before either call, because at 24 bits the flag changes both the latch value, 8
        // against 7, and bit 7 of the second loop byte, 0x3E against 0xBE.
        chip.DacRevisionFlag = c.revisionFlag;
        ModeRecord mode = Mode(c.bits, c.khz, c.packing);
        EXPECT_EQ(ExtDacSetupMode(&chip, &mode), kChipOk);
        EXPECT_EQ(ramdac_->Register(kRamdacLatchControl), c.latch);
        EXPECT_EQ(ExtDacProgramClocks(&chip, &mode), kChipOk);
        std::vector<uint8_t> loop = WritesTo(kRamdacLoopPllData);
        // A fatal check, since the erase below needs at least one element.
        ASSERT_EQ(loop.size(), 4u);
        loop.erase(loop.begin());
        EXPECT_EQ(loop, c.loop);
    }
}

TEST_F(Ramdac, ClocksThatThePllCannotMakeProgramNothing) {
    struct Case {
        uint32_t khz;
        ChipStatus status;
    };
    // 300000 is above the 220000 limit set at binding; the others fail at the low end, including
    // zero.
    const Case cases[] = {
        {300000, kRamdacClockAboveLimit},
        {1718, kRamdacClockTooLow},  // x 8 = 13744
        {999, kRamdacClockTooLow},
        {0, kRamdacClockTooLow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.khz);
        ChipContext& chip = BindRamdac();
        // The 0xEE fill makes a stray write visible. Only the too-low case is held to leaving n
        // untouched.
        uint8_t n = 0xEE, m = 0xEE, p = 0xEE;
        EXPECT_EQ(ExtDacSearchPixelPll(&chip, c.khz, &n, &m, &p), c.status);
        if (c.status == kRamdacClockTooLow) {
            EXPECT_EQ(n, 0xEE);
        }
        // Clears what the direct search recorded, so the next call starts from a good status.
        chip.Status = kChipOk;
        ModeRecord mode = Mode(8, c.khz);
        EXPECT_EQ(ExtDacProgramClocks(&chip, &mode), c.status);
        // A refused clock must fail before the first register write, leaving the RAMDAC and the
        // clock select as they were.
        EXPECT_TRUE(ramdac_->Writes().empty());
        EXPECT_EQ(board().MiscOutput(), 0);
    }
}

TEST_F(Ramdac, APllThatNeverLocksIsRecordedAfterABoundedPoll) {
    ChipContext& chip = BindRamdac();
    ramdac_->SetLockAfter(SimRamdac::kPixel, SimRamdac::kNever);
    ModeRecord mode = Mode(8, 25175);
    EXPECT_EQ(ExtDacProgramClocks(&chip, &mode), kRamdacPllNoLock);
    // The poll must use exactly its read budget and then give up, so a dead PLL cannot hang a mode
    // set.
    EXPECT_EQ(ramdac_->StatusReads(SimRamdac::kPixel), kRegisterPollReads);
    // The single write is the leading zero, which therefore goes out before the pixel PLL is
    // polled.
    EXPECT_TRUE(WritesTo(kRamdacLoopPllData).size() == 1);  // the loop PLL not reached
}

TEST_F(Ramdac, PixelPathAndVgaModeByKind) {
    struct Case {
        uint8_t id;
        uint32_t bits;
        uint8_t trueColour, multiplex;
        // 768 is 256 entries of three components. The 16 and 24 bit cases load a ramp where entry
        // i is (i, i, i); the 8 bit cases leave the palette alone.
        uint32_t paletteWrites;
    };
    const Case cases[] = {
        {0x26, 8, 0x80, 0x4B, 0},
        {0x30, 8, 0x07, 0x5D, 0},
        {0x26, 16, 0x45, 0x53, 768},
        {0x33, 24, 0x08, 0x81, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.id} << ", " << std::dec << c.bits);
        ChipContext& chip = BindRamdac(c.id);
        ModeRecord mode = Mode(c.bits, 25175);
        mode.TimingFlags = kTimingInterlaced | kTimingPositiveVSync;
        EXPECT_EQ(ExtDacSetupMode(&chip, &mode), kChipOk);
        EXPECT_EQ(ramdac_->Register(kRamdacTrueColour), c.trueColour);
        EXPECT_EQ(ramdac_->Register(kRamdacMultiplex), c.multiplex);
        EXPECT_EQ(ramdac_->Register(kRamdacCursorControl), 0x30);
        EXPECT_EQ(ramdac_->Register(kRamdacGeneralControl), 0x22);
        EXPECT_EQ(board().PaletteWrites(), c.paletteWrites);
        if (c.paletteWrites != 0) {
            EXPECT_EQ(board().Palette(200), (std::array<uint8_t, 3>{200, 200, 200}));
        }
        // Both VGA sync polarity bits are expected set although the mode asks for positive
        // vertical sync.
        EXPECT_EQ(board().MiscOutput() & 0xC0, 0xC0);
        // Id 0x33 goes back to VGA through its own routine and registers. Either way the cursor
        // control, 0x30 after setup, must return to zero.
        if (c.id == 0x33) {
            EXPECT_EQ(ExtDacRestoreVgaModeAlt(&chip), kChipOk);
            EXPECT_EQ(ramdac_->Register(kRamdacAltControl) & 0x80, 0x80);
            EXPECT_EQ(ramdac_->Register(kRamdacAltTrueColour), 0);
        } else {
            EXPECT_EQ(ExtDacRestoreVgaMode(&chip), kChipOk);
            EXPECT_EQ(ramdac_->Register(kRamdacTrueColour), 0x80);
            EXPECT_EQ(ramdac_->Register(kRamdacMultiplex), 0x98);
            EXPECT_EQ(ramdac_->Register(kRamdacClockSelect), 0x70);
        }
        EXPECT_EQ(ramdac_->Register(kRamdacCursorControl), 0);
    }
    ChipContext& chip = BindRamdac();
    ModeRecord mode = Mode(12, 25175);
    EXPECT_EQ(ExtDacSetupMode(&chip, &mode), kRamdacDepthUnsupported);
}

TEST_F(Ramdac, AltKindPathAndClocks) {
    ChipContext& chip = BindRamdac(0x33);
    ModeRecord mode = Mode(16, 25175, 1);
    EXPECT_EQ(ExtDacSetupModeAlt(&chip, &mode), kChipOk);
    EXPECT_EQ(ramdac_->ApertureIndexed(0x0E) & 1, 0);
    EXPECT_EQ(ramdac_->ApertureIndexed(0x0F), 1);
    EXPECT_EQ(ramdac_->Register(kRamdacAltControl), 0x41);
    EXPECT_EQ(ramdac_->Register(kRamdacAltTrueColour), 0x05);
    EXPECT_EQ(ramdac_->Register(kRamdacAltMultiplex), 0x63);
    EXPECT_EQ(ExtDacProgramClocksAlt(&chip, &mode), kChipOk);
    // 25175 kHz doubled three times into the VCO range, and back.
    const uint32_t khz = ramdac_->PixelPllKhz();
    // The tolerance is integer division, 125 kHz, or about half a percent.
    EXPECT_NEAR(khz, 25175, 25175 / 200);
    EXPECT_EQ(ramdac_->PllRegister(SimRamdac::kPixel, 2), 0xDB);
}

TEST_F(Ramdac, AltClocksThatNeverReachTheVcoRangeAreRefused) {
    // Zero stays zero however often it is doubled, so the search needs a bound. 6874 reaches only
    // 54992 after three doublings.
    for (uint32_t khz : {0u, 1u, 6874u}) {
        SCOPED_TRACE(khz);
        ChipContext& chip = BindRamdac(0x33);
        ModeRecord mode = Mode(8, khz);
        EXPECT_EQ(ExtDacProgramClocksAlt(&chip, &mode), kRamdacAltPllFailed);
        EXPECT_TRUE(WritesTo(kRamdacPixelPllData).empty());
        EXPECT_TRUE(WritesTo(kRamdacLoopPllData).empty());
    }
    ChipContext& chip = BindRamdac(0x33);
    // The function returns just a bool, so the reason for the failure is read from the chip's
    // status.
    EXPECT_FALSE(ExtDacAltSetupLoopPll(&chip, nullptr, 0));
    EXPECT_EQ(chip.Status, kRamdacAltPllFailed);
}

TEST_F(Ramdac, DdcLinesOnTheRamdacPinsCarryAnEeprom) {
    ChipContext& chip = BindRamdac();
    // The DDC transfer drives the bus through these hooks, so they must be set before it runs.
    chip.Ops.SetI2cClockLine = ExtDacSetI2cClockLine;
    chip.Ops.GetI2cClockLine = ExtDacGetI2cClockLine;
    chip.Ops.SetI2cDataLine = ExtDacSetI2cDataLine;
    chip.Ops.GetI2cDataLine = ExtDacGetI2cDataLine;
    chip.Ops.GetI2cBusSpeed = ExtDacGetI2cBusSpeed;
    standin::boards::Eeprom24C02 eeprom(0x50);
    for (int i = 0; i < 8; ++i) {
        eeprom.Memory()[i] = static_cast<uint8_t>(0xA0 + i);
    }
    ramdac_->DdcBus().Attach(&eeprom);
    uint8_t bytes[8] = {};
    // 0xA0 is the EEPROM's seven-bit address 0x50 shifted left by one.
    EXPECT_EQ(DdcReadTransfer(&chip, 0, 0xA0, 0, bytes, 8), kChipOk);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(bytes[i], 0xA0 + i);
    }
    EXPECT_EQ(board().PinBus(0).Transcript(), "");  // the board's own pins untouched
    // Starts at a value neither call should give. An unknown bus must also overwrite the output,
    // with zero.
    uint32_t speed = 7;
    EXPECT_EQ(ExtDacGetI2cBusSpeed(&chip, 0, &speed), kChipOk);
    EXPECT_EQ(speed, 100000u);
    EXPECT_EQ(ExtDacGetI2cBusSpeed(&chip, 1, &speed), kRamdacSpeedUnknownBus);
    EXPECT_EQ(speed, 0u);
    // The EEPROM is local to the test and dies before the fixture's model, so it is taken off the
    // bus first.
    ramdac_->DdcBus().Detach(&eeprom);
}

TEST_F(Ramdac, AltKindDdcLinesOnTheChipBytes) {
    ChipContext& chip = BindRamdac(0x33);
    // This kind uses the memory-mapped line routines, yet the same transfer code must reach the
    // same simulated bus.
    chip.Ops.SetI2cClockLine = MmioSetI2cClockLine;
    chip.Ops.GetI2cClockLine = MmioGetI2cClockLine;
    chip.Ops.SetI2cDataLine = MmioSetI2cDataLine;
    chip.Ops.GetI2cDataLine = MmioGetI2cDataLine;
    standin::boards::Eeprom24C02 eeprom(0x50);
    eeprom.Memory()[3] = 0x5C;
    ramdac_->DdcBus().Attach(&eeprom);
    uint8_t byte = 0;
    EXPECT_EQ(DdcReadTransfer(&chip, 0, 0xA0, 3, &byte, 1), kChipOk);
    EXPECT_EQ(byte, 0x5C);
    uint32_t level = 0;
    EXPECT_EQ(MmioGetI2cDataLine(&chip, 2, &level), kRamdacGetDataUnknownBus);
    ramdac_->DdcBus().Detach(&eeprom);
}

TEST_F(Ramdac, TheVariantsEmptySteps) {
    ChipContext& chip = BindRamdac();
    // Starts at zero, so the expected 1 must come from the call.
    uint8_t present = 0;
    EXPECT_EQ(ReportMonitorPresent(&chip, &present), kChipOk);
    EXPECT_EQ(present, 1);
    EXPECT_EQ(SystemClockHook(&chip, 40000), kChipOk);
    EXPECT_TRUE(ramdac_->Writes().empty());
}

}  // namespace
}  // namespace chiptest
