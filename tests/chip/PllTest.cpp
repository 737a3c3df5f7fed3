// The PLL divider search and the programming of both PLLs on the simulated board: the lock
// polls and their bounds, the clock switches around them, and the separation of the VCOs.

#include "ChipTestBoard.h"
#include "chip/dac/DacRegs.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/pll/PllRegs.h"
#include "chip/pll/PllServices.h"
#include "standins/boards/SimPll.h"
#include "standins/core/app/QorTestApi.h"

namespace chiptest {
namespace {

constexpr uint32_t kPvkC = 0x0520;
constexpr uint32_t kPvkF = 0x0540;

class Pll : public ChipBoardTest {
protected:
    // The reference and both limits are in kHz and are set after Bind, so that each test computes
    // from known values.
    ChipContext& BindPll(uint32_t device = kPvkC, uint32_t reference = 14318) {
        ChipContext& chip = Bind(Identity(device));
        chip.PllReference = reference;
        chip.PixelPllLimit = 220000;
        chip.SystemPllLimit = 220000;
        return chip;
    }
    // Reads the option dword behind the chip code's back. The index counts dwords, hence the
    // division by 4. It looks up kPvkC, so it fits only a chip bound with the default device.
    uint32_t Option() {
        unsigned long option = 0;
        QorTestPciGetConfig(kMaker, kPvkC, 0, kPciOption / 4, &option);
        return static_cast<uint32_t>(option);
    }
};

TEST_F(Pll, SearchFindsTheFirstDividersWithinHalfAPercent) {
    struct Case {
        uint32_t device;
        uint32_t reference;
        uint32_t khz;
        uint32_t selector;
        // The clock is reference * (n + 1) / ((m + 1) * (p + 1)), and s goes with the VCO, the
        // clock before the division by p + 1. For 25175: 14318 * 28 / (2 * 8) = 25056, which is
        // 119 off and within the half percent of 125. An m of 0 in the table means that the
        // dividers are not fixed by the case.
        uint8_t m, n, p, s;
    };
    const Case cases[] = {
        {kPvkC, 14318, 25175, kPllSelectPixel, 1, 27, 7, 3},   // 25056 kHz, 119 off
        {kPvkF, 14318, 25175, kPllSelectPixel, 1, 27, 7, 2},
        {kPvkC, 14318, 65000, kPllSelectPixel, 6, 63, 1, 1},   // never within 325: the best
        {kPvkC, 14318, 250000, kPllSelectPixel, 0, 0, 0, 3},   // the limit is raised to it
        {kPvkC, 27000, 25175, kPllSelectPixel, 6, 51, 7, 3},   // 25071 kHz
        {kPvkC, 14318, 150000, kPllSelectFixed, 0, 0, 0, 2},   // VCO 150000
        {kPvkF, 14318, 150000, kPllSelectFixed, 0, 0, 0, 1},
        {kPvkC, 14318, 175000, kPllSelectFixed, 0, 0, 0, 2},
        {kPvkF, 14318, 175000, kPllSelectFixed, 0, 0, 0, 2},
        {kPvkC, 14318, 175000, kPllSelectSystem, 0, 0, 0, 2},  // the system limit, 150000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.khz << " kHz, reference " << c.reference
                                        << ", device " << std::hex << c.device);
        ChipContext& chip = BindPll(c.device, c.reference);
        // Lower than the 220000 from BindPll, so the last case asks the system PLL for 175000,
        // above its limit.
        chip.SystemPllLimit = 150000;
        uint8_t m = 0xEE, n = 0xEE, p = 0xEE, s = 0xEE;
        EXPECT_EQ(ComputePllParams(&chip, c.khz, c.selector, &m, &n, &p, &s), kChipOk);
        EXPECT_EQ(p, c.p);
        EXPECT_EQ(s, c.s);
        if (c.m != 0) {
            EXPECT_EQ(m, c.m);
            EXPECT_EQ(n, c.n);
        } else {
            // Whatever dividers were found, they come within the tolerance or are the best.
            const uint32_t found = (n + 1u) * c.reference / ((m + 1u) * (p + 1u));
            // The values are unsigned, so the smaller is taken from the larger to avoid wrapping.
            // One percent is twice the search tolerance and leaves room for a best match outside
            // it: 1500 at 150000 kHz.
            EXPECT_LE(found > c.khz ? found - c.khz : c.khz - found, c.khz / 100);
        }
    }
}

TEST_F(Pll, SearchRefusesAClockWithoutAVcoToSearch) {
    // With the largest post divider, p = 7, 6250 kHz needs a VCO of 8 * 6250 = 50000, which is
    // still refused. 6251 gives 50008 and is accepted at the end of the test.
    for (uint32_t khz : {0u, 1u, 6250u}) {
        SCOPED_TRACE(khz);
        ChipContext& chip = BindPll();
        uint8_t m = 0xEE, n = 0xEE, p = 0xEE, s = 0xEE;
        EXPECT_EQ(ComputePllParams(&chip, khz, kPllSelectPixel, &m, &n, &p, &s),
                  kPllClockTooLow);
        EXPECT_EQ(m, 0xEE);
        // Nothing that the caller's variables held reaches the PLL.
        ModeRecord mode{};
        mode.PixelClockKhz = khz;
        // Clears the error held from the search, so that the refusal below is ProgramPixelPll's
        // own.
        chip.Status = kChipOk;
        // A known divider value: it must survive, and the lock status must not be polled, because
        // the search fails before any programming.
        board().SetDac(kPixelPll.m, 0x11);
        EXPECT_EQ(ProgramPixelPll(&chip, &mode), kPllClockTooLow);
        EXPECT_EQ(board().Dac(kPixelPll.m), 0x11);
        EXPECT_EQ(board().DacReads(kPixelPll.status), 0u);
    }
    ChipContext& chip = BindPll();
    uint8_t m = 0, n = 0, p = 0, s = 0;
    EXPECT_EQ(ComputePllParams(&chip, 6251, kPllSelectPixel, &m, &n, &p, &s), kChipOk);
}

TEST_F(Pll, PixelPllIsProgrammedAndBecomesTheClockSource) {
    for (bool keepSource : {false, true}) {
        SCOPED_TRACE(keepSource);
        ChipContext& chip = BindPll();
        // Three reads without lock, so the fourth sees it, as the count of 4 below confirms.
        board().SetPixelPllLock(3);
        // The low two bits of 0x0A select source 2. That is the value kModeKeepClockSource
        // preserves; without the flag the source becomes 1.
        board().SetDac(kDacPixelClockControl, 0x0A);
        board().SetSequencer(kSeqClockingMode, 0x09);
        board().SetMiscOutput(0x01);
        ModeRecord mode{};
        mode.PixelClockKhz = 25175;
        mode.Flags = keepSource ? kModeKeepClockSource : 0;
        EXPECT_EQ(ProgramPixelPll(&chip, &mode), kChipOk);
        EXPECT_EQ(board().Dac(kPixelPll.m), 1);
        EXPECT_EQ(board().Dac(kPixelPll.n), 27);
        // p is in the low three bits and s above it: 3 << 3 | 7 is 0x1F.
        EXPECT_EQ(board().Dac(kPixelPll.pAndS), 0x1F);
        EXPECT_EQ(standin::boards::PixelPllKhz(board(), 14318), 25056u);
        // Bits 2 and 3 are added to the 0x01 set above, and bit 0 is kept.
        EXPECT_EQ(board().MiscOutput(), 0x0D);
        EXPECT_EQ(board().Dac(kDacPixelClockControl) & 3, keepSource ? 2 : 1);
        EXPECT_EQ(board().Dac(kDacPixelClockControl) & kPixelClockOff, 0);
        EXPECT_EQ(board().DacReads(kPixelPll.status), 4u);
        // Bit 3 of the earlier 0x09 is cleared and bit 0 kept.
        EXPECT_EQ(board().Sequencer(kSeqClockingMode), 0x01);
        // The clock was off while the dividers changed.
        const auto& writes = board().DacWrites();
        // Stops the test on an empty log, where front() would be undefined.
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.front().index, kDacPixelClockControl);
        EXPECT_NE(writes.front().value & kPixelClockOff, 0);
    }
}

TEST_F(Pll, PixelPllThatNeverLocksIsPowerCycledThenReported) {
    ChipContext& chip = BindPll();
    board().SetPixelPllLock(SimBoard::kNever);
    board().SetDac(kDacPixelClockControl, kPixelPllPower);
    board().SetSequencer(kSeqClockingMode, 0x08);
    ModeRecord mode{};
    mode.PixelClockKhz = 25175;
    const uint64_t before = QorTestVirtualMicroseconds();
    EXPECT_EQ(ProgramPixelPll(&chip, &mode), kPixelPllNoLock);
    // One status read more than the poll bound, unlike the system PLL, which stops at the bound.
    EXPECT_EQ(board().DacReads(kPixelPll.status), kRegisterPollReads + 1);
    EXPECT_GE(QorTestVirtualMicroseconds() - before, 20000u);
    // Collects just the power bit of every write to the clock control. The sequence on, on, off,
    // on shows one power cycle that ends with the PLL powered again.
    std::vector<uint8_t> controls;
    for (const auto& write : board().DacWrites()) {
        if (write.index == kDacPixelClockControl) {
            controls.push_back(write.value & kPixelPllPower);
        }
    }
    const std::vector<uint8_t> cycle = {kPixelPllPower, kPixelPllPower, 0, kPixelPllPower};
    EXPECT_EQ(controls, cycle);
    // Bit 3 is cleared even though the PLL never locked.
    EXPECT_EQ(board().Sequencer(kSeqClockingMode), 0x00);
}

struct OptionLog {
    std::vector<uint32_t> values;
    // Runs parallel to values: for each option write, how many DAC writes had come before. This
    // puts two separate logs into one order.
    std::vector<size_t> dacWritesBefore;
};
// At namespace scope because the recorder goes into a service slot as a plain function pointer and
// cannot carry state of its own.
OptionLog g_options;
SimBoard* g_optionBoard = nullptr;
ChipStatus RecordOptionWrite(ChipContext* context, uint32_t offset, uint32_t value) {
    // PciConfigWriteDword refuses writes while an error is held, so only those that take effect
    // are recorded. The call is forwarded in either case, so the result is the real one.
    if (offset == kPciOption && !IsChipError(context->Status)) {
        g_options.values.push_back(value);
        g_options.dacWritesBefore.push_back(g_optionBoard->DacWrites().size());
    }
    return PciConfigWriteDword(context, offset, value);
}

TEST_F(Pll, SystemPllRunsFromThePciClockWhileItLocks) {
    for (uint32_t lockAfter : {2u, SimBoard::kNever}) {
        SCOPED_TRACE(lockAfter);
        ChipContext& chip = BindPll();
        QorTestPciSetConfig(kMaker, kPvkC, 0, kPciOption / 4, 0x00000003);
        g_options = {};
        g_optionBoard = &board();
        // The cast hides the signature from the compiler, so the recorder must match the function
        // it replaces exactly. The board pointer has to be set before the slot is first called.
        SetServiceSlot(&chip, kServiceKindPlatform, 3,
                       reinterpret_cast<ChipService>(RecordOptionWrite));
        board().SetSystemPllLock(lockAfter);
        const bool locks = lockAfter != SimBoard::kNever;
        EXPECT_EQ(ProgramSystemPll(&chip, 100000), locks ? kChipOk : kSystemPllNoLock);
        EXPECT_EQ(board().DacReads(kSystemPll.status), locks ? 3u : kRegisterPollReads);
        // 7 * 14318 = 100226, which is 226 off and within the half percent of 500. The dividers
        // are written before the lock is polled, so they are in place even when it fails.
        EXPECT_EQ(standin::boards::SystemPllKhz(board(), 14318), 100226u);
        if (locks) {
            // Each change of the low two bits is enclosed by bit 2. From 0x03, bit 2 is set (07),
            // the source goes to 0 (04) and bit 2 is cleared (00); after the dividers, the same
            // three steps bring in source 1 (04, 05, 01).
            const std::vector<uint32_t> values = {0x07, 0x04, 0x00, 0x04, 0x05, 0x01};
            // The first three option writes come before any DAC write and the last three after all
            // three dividers, so the PLL is not the clock source while it changes.
            const std::vector<size_t> before = {0, 0, 0, 3, 3, 3};
            EXPECT_EQ(g_options.values, values);
            EXPECT_EQ(g_options.dacWritesBefore, before);
            EXPECT_EQ(Option(), 0x01u);
        } else {
            // The later steps hold back once the error is recorded: the PCI clock stays.
            const std::vector<uint32_t> values = {0x07, 0x04, 0x00};
            EXPECT_EQ(g_options.values, values);
            EXPECT_EQ(Option(), 0x00u);
        }
    }
}

SlotCalls g_systemClock;
SystemClockRecord g_systemClockRecord;
ChipStatus RecordSystemClock(ChipContext* context, const SystemClockRecord* clock) {
    ++g_systemClock.count;
    // Copied, because the record may be gone once the call returns.
    g_systemClockRecord = *clock;
    return context->Status;
}

TEST_F(Pll, SystemClockMovesAwayFromAPixelVcoTooClose) {
    struct Case {
        uint32_t reference;
        uint8_t pixelM, pixelN, systemM, systemN, systemPAndS;
        int calls;
        // The new clock is the pixel VCO less d, divided by the system p + 1, where d is 0.7
        // percent of the pixel VCO but at least 600. In the first case 100000 - 700 = 99300, and p
        // = 1 halves it to 49650. No call is made if the VCOs are far enough apart, as with 6000
        // between them, or if the pixel VCO is smaller than d.
        uint32_t word0;
    };
    const Case cases[] = {
        {27000, 26, 99, 34, 129, 0x01, 1, 49650},   // 100000 and 100285: d = 700
        {14318, 1, 27, 1, 27, 0x00, 1, 199049},     // 200452 twice: d = 1403
        {27000, 26, 49, 26, 49, 0x00, 1, 49400},    // 50000 twice: d = 350, so 600
        {27000, 26, 99, 26, 105, 0x00, 0, 0},       // 100000 and 106000
        {14318, 255, 0, 255, 0, 0x00, 0, 0},        // pixel VCO 55 kHz: nothing lower to go to
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.pixelM} << "/" << int{c.pixelN} << " "
                                        << int{c.systemM} << "/" << int{c.systemN});
        ChipContext& chip = BindPll(kPvkC, c.reference);
        chip.SystemClock = {{7, 1, 2, 0x00110000, 4}};
        // Replaces the operation that would reprogram the system PLL, so that the request can be
        // examined.
        chip.Ops.SetSystemClock = RecordSystemClock;
        g_systemClock = {};
        // The VCOs are worked out from the registers. The pixel PLL's pAndS is not set, because
        // its post divider does not affect the VCO.
        board().SetDac(kPixelPll.m, c.pixelM);
        board().SetDac(kPixelPll.n, c.pixelN);
        board().SetDac(kSystemPll.m, c.systemM);
        board().SetDac(kSystemPll.n, c.systemN);
        board().SetDac(kSystemPll.pAndS, c.systemPAndS);
        EXPECT_EQ(CheckClockSeparation(&chip), kChipOk);
        EXPECT_EQ(g_systemClock.count, c.calls);
        if (c.calls != 0) {
            EXPECT_EQ(g_systemClockRecord.Words[0], c.word0);
            EXPECT_EQ(g_systemClockRecord.Words[3], 0x00110000u);
            // Only word 0 of the record passed on is changed. The context's own record still holds
            // 7, so the check works on a copy.
            EXPECT_EQ(chip.SystemClock.Words[0], 7u);
        }
    }
}

}  // namespace
}  // namespace chiptest
