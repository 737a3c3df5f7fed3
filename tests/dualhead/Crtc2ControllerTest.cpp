// The second CRTC on the simulated board: what construction programs, the TV timings, pitch,
// LUT, start and plane addresses, data control, half values, the scan-line wait and what
// deletion gives back.

#include <chrono>

#include "HeadsTestBoard.h"
#include "dualhead/crtc2/Crtc2Controller.h"
#include "dualhead/hardware/PreciseTimer.h"

namespace chiptest {
namespace {

// The on and off values the controller takes and returns. It also accepts 0x10000000 as a default,
// whose meaning depends on the call: on for the enable state, clear for data control bit 3.
constexpr int32_t kEnable = -9997;
constexpr int32_t kDisable = -9999;

// Make binds a controller to the fixture's board. Construction already programs registers, so a
// test that needs a known state beforehand sets it before calling Make.
class Crtc2ControllerTest : public HeadsBoardTest {
protected:
    std::unique_ptr<Crtc2Controller> Make(uint32_t clockMode = 3) {
        return std::make_unique<Crtc2Controller>(&chip(), clockMode);
    }
};

// Unusual values are planted in PCI configuration and the DAC first, so that their return after
// deletion can only be the saved state and not a default.
TEST_F(Crtc2ControllerTest, ConstructionSwitchesTheClockConfigurationAndStartsFromItsState) {
    SetPciConfig(84, 0x12345678);
    board().SetDac(0xA0, 0x5C);
    board().ClearLogs();
    auto controller = Make();
    EXPECT_EQ(0x90A409u, PciConfig(84));
    ASSERT_FALSE(WritesTo(0x3C10).empty());
    EXPECT_EQ(0x1C805002u, WritesTo(0x3C10).front());
    EXPECT_EQ(0x02780310u, board().Dword(0x3C14)) << "NTSC by default";
    EXPECT_EQ(5120u, board().Dword(0x3C40)) << "640 pixels of 4 bytes, doubled for the fields";
    EXPECT_EQ(4u, (board().Dword(0x3C10) >> 21) & 7) << "32-bit pixels";
    EXPECT_EQ(1u, (board().Dword(0x3C4C) >> 24) & 0x1F);

    // Changed behind the controller's back: deletion must write back the 0x5C found at
    // construction, not leave what is there now.
    board().SetDac(0xA0, 0xFF);
    controller.reset();
    EXPECT_EQ(0x12345678u, PciConfig(84));
    EXPECT_EQ(0x5C, board().Dac(0xA0));
    EXPECT_EQ(0u, board().Dword(0x3C10) & 1);
    EXPECT_NE(0u, board().Dword(0x3C10) & 8) << "held";
}

// Codes 1, 2 and the default 0x10000000 give one timing, and 4 and 6 another. 0x80000002 keeps the
// vertical timing of code 2 and changes the two horizontal registers.
TEST_F(Crtc2ControllerTest, StandardsProgramTheirInterlacedTiming) {
    const struct {
        uint32_t code;
        uint32_t h, hSync, v, vSync, field;
    } cases[] = {
        {2, 0x02780310, 0x02C80288, 0x00EF0105, 0x00F500F2, 0x33},
        {1, 0x02780310, 0x02C80288, 0x00EF0105, 0x00F500F2, 0x33},
        {0x10000000, 0x02780310, 0x02C80288, 0x00EF0105, 0x00F500F2, 0x33},
        {4, 0x02F803A8, 0x03580310, 0x011F0137, 0x012E012A, 0x22},
        {6, 0x02F803A8, 0x03580310, 0x011F0137, 0x012E012A, 0x22},
        {0x80000002, 0x02780308, 0x02C00288, 0x00EF0105, 0x00F500F2, 0x33},
    };
    auto controller = Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        EXPECT_EQ(0u, controller->SetStandard(c.code));
        EXPECT_EQ(c.h, board().Dword(0x3C14));
        EXPECT_EQ(c.hSync, board().Dword(0x3C18));
        EXPECT_EQ(c.v, board().Dword(0x3C1C));
        EXPECT_EQ(c.vSync, board().Dword(0x3C20));
        EXPECT_EQ(c.field, board().Dword(0x3C44) & 0x77);
    }
    board().ClearLogs();
    // 0x80000000 is the high bit without a standard beside it. Such codes are refused before the
    // first register write, so the running timing is not left half changed.
    for (uint32_t code : {0u, 7u, 0x80000000u}) {
        EXPECT_EQ(294u, controller->SetStandard(code)) << code;
    }
    EXPECT_TRUE(board().RegisterWrites().empty());
}

// These registers read as all ones, so changing a few bits of what the hardware answers would set
// all the others. The controller keeps the values it wrote, and ReadMmioField answers from those.
TEST_F(Crtc2ControllerTest, WriteOnlyRegistersAreReadBackFromTheDriversOwnRecord) {
    auto controller = Make();
    uint32_t value = 0;
    EXPECT_EQ(0xFFFFFFFFu, board().RegRead32(0x3C14)) << "what the hardware answers";
    EXPECT_EQ(0, controller->ReadMmioField(0x3C14, 0x20000400, &value));
    EXPECT_EQ(0x02780310u, value);
}

TEST_F(Crtc2ControllerTest, PitchLutAndAddresses) {
    auto controller = Make();
    EXPECT_EQ(0u, controller->SetPitch(2560));
    EXPECT_EQ(5120u, board().Dword(0x3C40));
    board().ClearLogs();
    EXPECT_EQ(294u, controller->SetPitch(20000)) << "40000 would not fit";
    EXPECT_TRUE(WritesTo(0x3C40).empty());

    EXPECT_EQ(0u, controller->SetLutEntry(3, 0xFFFFFF));
    // The low byte is the index, 3, the next is Y, 0xEB = 235 for white, and both chroma bytes are
    // the neutral 0x80.
    EXPECT_EQ(0x8080EB03u, board().Dword(0x3C50));
    EXPECT_EQ(0u, controller->SetLutEntry(0, 0x000000));
    EXPECT_EQ(0x80801000u, board().Dword(0x3C50)) << "Y clamped to 16";
    EXPECT_EQ(0x40000000u, controller->SetLutEntry(16, 0));

    board().ClearLogs();
    // 0x2000000 is the first address refused by the four setters; 0x1FFFFFF, used further down, is
    // still accepted.
    EXPECT_EQ(294u, controller->SetStartAddress(0x2000000, 1));
    EXPECT_EQ(294u, controller->SetPlane1Address(0x2000000));
    EXPECT_EQ(294u, controller->SetPlane2Address(0x2000000));
    EXPECT_EQ(294u, controller->SetSecondFieldStart(0x2000000));
    EXPECT_TRUE(board().RegisterWrites().empty());

    // Switched off first, because a running controller may wait for a scan line before it changes
    // the start. The unchanged count of counter reads shows that no wait took place.
    EXPECT_EQ(0u, controller->SetEnableState(kDisable));
    const uint64_t counterReads = crtc2().CounterReads();
    EXPECT_EQ(0u, controller->SetStartAddress(0x100000, 1));
    EXPECT_EQ(counterReads, crtc2().CounterReads()) << "written at once";
    // Field 1 starts one line further down, so the pitch of 2560 set above is added: 0x100000 +
    // 0xA00 = 0x100A00. Field 2 gets its address as given.
    EXPECT_EQ(2560u + 0x100000u, board().Dword(0x3C28));
    EXPECT_EQ(0u, controller->SetStartAddress(0x200000, 2));
    EXPECT_EQ(0x200000u, board().Dword(0x3C2C));
    EXPECT_EQ(2560u + 0x100000u, board().Dword(0x3C28)) << "field 1 kept";

    EXPECT_EQ(0u, controller->SetPlane2Address(0x1FFFFFF));
    // One call fills two registers with the same address.
    EXPECT_EQ(0x1FFFFFFu, board().Dword(0x3C38));
    EXPECT_EQ(0x1FFFFFFu, board().Dword(0x3C3C));
    EXPECT_EQ(0u, controller->SetSecondFieldStart(0x1000));
    // The same one-line step as for the start addresses: 0x1000 + 0xA00 = 0x1A00 in one register
    // and the plain 0x1000 in the other.
    EXPECT_EQ(2560u + 0x1000u, board().Dword(0x3C54));
    EXPECT_EQ(0x1000u, board().Dword(0x3C58));
}

// A new controller already reports itself as on. An unknown state gives 0x40000000 here, whereas
// the data control and half value calls answer 294.
TEST_F(Crtc2ControllerTest, EnableStateValues) {
    auto controller = Make();
    EXPECT_EQ(kEnable, controller->GetEnableState());
    EXPECT_EQ(0x40000000u, controller->SetEnableState(5));
    EXPECT_EQ(0u, controller->SetEnableState(kDisable));
    EXPECT_EQ(kDisable, controller->GetEnableState());
    EXPECT_EQ(0u, controller->SetEnableState(0x10000000));
    EXPECT_EQ(kEnable, controller->GetEnableState());
}

TEST_F(Crtc2ControllerTest, DataControlAndHalfValues) {
    auto controller = Make();
    EXPECT_EQ(0u, controller->SetDataControlMode(0x6000));
    EXPECT_EQ(5u, board().Dword(0x3C4C) & 7);
    board().ClearLogs();
    EXPECT_EQ(294u, controller->SetDataControlMode(0x100));
    EXPECT_TRUE(board().RegisterWrites().empty());
    EXPECT_EQ(0u, controller->SetDataControlMode(0x10000000));
    EXPECT_EQ(0u, board().Dword(0x3C4C) & 7);
    EXPECT_EQ(0u, controller->SetDataControlBit3(kEnable));
    EXPECT_EQ(8u, board().Dword(0x3C4C) & 8);
    EXPECT_EQ(0u, controller->SetDataControlBit3(0x10000000));
    EXPECT_EQ(0u, board().Dword(0x3C4C) & 8);
    EXPECT_EQ(294u, controller->SetDataControlBit3(1));

    // The value is cut to 12 bits, so 0x1ABC is stored as 0xABC. Bit 30 of the control register
    // switches the low half and bit 31 the high one.
    EXPECT_EQ(0u, controller->SetLowHalfValue(kEnable, 0x1ABC));
    EXPECT_NE(0u, board().Dword(0x3C10) & (1u << 30));
    EXPECT_EQ(0xABCu, board().Dword(0x3C24) & 0xFFF);
    EXPECT_EQ(0u, controller->SetHighHalfValue(kEnable, 0x123));
    // The high half goes into the upper 16 bits and must leave the 0xABC below it alone.
    EXPECT_EQ(0x01230ABCu, board().Dword(0x3C24));
    EXPECT_NE(0u, board().Dword(0x3C10) & (1u << 31));
    EXPECT_EQ(0u, controller->SetLowHalfValue(kDisable, 0));
    EXPECT_EQ(0u, board().Dword(0x3C10) & (1u << 30));
    EXPECT_EQ(294u, controller->SetHighHalfValue(0, 0));
}

TEST_F(Crtc2ControllerTest, EnableRunsTheVideoPllAndTheInterlaceAfterTheFirstLine) {
    // Set before the controller exists, so 0x3A is the value it finds and has to put back on
    // Disable.
    board().SetCrtcExt(6, 0x3A);
    auto controller = Make();
    EXPECT_EQ(0u, controller->Enable());
    const uint32_t control = board().Dword(0x3C10);
    EXPECT_EQ(1u, control & 1);
    EXPECT_EQ(0u, control & 8) << "released";
    EXPECT_NE(0u, control & (1u << 25));
    EXPECT_EQ(3u << 1, control & 6) << "clock mode 3";
    EXPECT_NE(0u, board().Dac(0xA0) & 2);

    EXPECT_NE(0x3A, board().CrtcExt(6)) << "the priorities";
    EXPECT_EQ(0u, controller->Disable());
    EXPECT_EQ(0x3A, board().CrtcExt(6)) << "as it was found";
    EXPECT_EQ(0u, board().Dword(0x3C10) & (1u | 8u | (1u << 25) | 0x770u));
    // The clock field in bits 1 and 2 falls from 3 to 1 when the controller is disabled; it is not
    // cleared with the others.
    EXPECT_EQ(2u, board().Dword(0x3C10) & 6);
    EXPECT_NE(0u, board().Dword(0x3C10) & (1u << 14));
}

TEST_F(Crtc2ControllerTest, AScanLineWaitOnAFrozenCounterEndsWithinItsTime) {
    auto controller = Make();
    crtc2().Freeze(100, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(294u, controller->WaitForScanLine(5, 0));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 0.15);
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(0u, controller->WaitForScanLine(100, 0x11000000));
    EXPECT_EQ(294u, controller->WaitForScanLine(100, 1)) << "the other field";
}

TEST_F(Crtc2ControllerTest, AScanLineWaitWithAnInertTimerStopsAfterItsReads) {
    PreciseTimer::ReportCounterAbsentForTests(true);
    // The frequency is forgotten after each change of the switch so that PreciseTimer does not go
    // on with one it learned before. The same pair at the end keeps later tests from inheriting
    // the inert timer.
    PreciseTimer::ForgetFrequencyForTests();
    {
        auto controller = Make();
        crtc2().Freeze(100, 0);
        const uint64_t before = crtc2().CounterReads();
        EXPECT_EQ(294u, controller->WaitForScanLine(5, 0));
        // With no time to go by, the number of counter reads is the limit that ends the wait.
        EXPECT_EQ(10000000u, crtc2().CounterReads() - before);
    }
    PreciseTimer::ReportCounterAbsentForTests(false);
    PreciseTimer::ForgetFrequencyForTests();
}

TEST_F(Crtc2ControllerTest, StartAddressesLockToTheDisplayEndAfterFifteenArrivalsOfEachField) {
    auto controller = Make();
    // Both fields must collect their fifteen arrivals, so the loop sets each in turn with the
    // counter held five lines before the display end.
    crtc2().Freeze(235, 0);  // near the display end (240)
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(0u, controller->SetStartAddress(0x1000, 1));
        EXPECT_EQ(0u, controller->SetStartAddress(0x1000, 2));
    }
    // Locked: the next start waits 240 - 235 + 10 lines of 63.56 us.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0u, controller->SetStartAddress(0x2000, 2));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 15 lines of 63.56 us are about 953 us, so the bound of 900 us lies just under the expected
    // wait.
    EXPECT_GE(seconds, 0.0009);
    EXPECT_EQ(0x2000u, board().Dword(0x3C2C));
}

}  // namespace
}  // namespace chiptest
