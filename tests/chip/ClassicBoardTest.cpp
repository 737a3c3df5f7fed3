// PvkB, PvkD and PvkH on the simulated board: the apertures and probe values from the BARs and
// the BIOS bytes, power-up, suspend and resume, the monitor reads and the board peripherals,
// and the second output device's switching.

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "ChipTestBoard.h"
#include "chip/core/ServiceTables.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/dac/DacRegs.h"
#include "chip/detect/DetectServices.h"
#include "chip/detect/DeviceServices.h"
#include "chip/edid/EdidBlock.h"
#include "chip/monitor/MonitorServices.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/modeset/ClassicMode.h"
#include "chip/variants/pvkbdh/PvkBdhOps.h"
#include "standins/boards/Peripherals.h"
#include "standins/boards/SimMemory.h"
#include "standins/core/app/QorTestApi.h"

namespace chiptest {
namespace {

using standin::boards::ExternalTvEncoder;
using standin::boards::PortDevice;
using standin::boards::RegisterWrite;
using standin::boards::SecondOutputChip;
using standin::boards::SimMemory;

constexpr uint32_t kMB = 1u << 20;
constexpr uint32_t kPvkB = 0x0518;
constexpr uint32_t kPvkD = 0x0530;
constexpr uint32_t kPvkH = 0x0550;
constexpr uint32_t kSubsystemWrite = 0x4C;  // where resume writes the subsystem id back

using ByteList = std::initializer_list<std::pair<int, uint8_t>>;

// The BIOS parameter block that the recorder hands over in place of the board's ROM.
uint8_t g_bios[128];
// Takes the place of ReadBiosParameterBlock in the Board table. The bytes come from g_bios, which
// keeps its contents between cases, so a test must zero it and set its own bytes before it runs a
// probe.
ChipStatus ReadTestBios(ChipContext* context, uint32_t* version) {
    std::copy(std::begin(g_bios), std::end(g_bios), context->BiosParams);
    *version = 2;
    return context->Status;
}

// Two ways to get a chip: Ready for register work, and WithMemory when the probe has to size the
// frame buffer. Both replace the board and the context, so references from an earlier call are
// dead afterwards.
class ClassicBoard : public ChipBoardTest {
protected:
    ChipContext& Ready(uint32_t device) { return Ready(Identity(device)); }
    ChipContext& Ready(const BoardIdentity& identity) {
        ChipContext& chip = Bind(identity);
        board().RegWrite32(kRegStatus, 0x20000);  // the engine idle
        // Drops the idle write just made. Without this, WritesOf(kRegStatus) would count set-up as
        // something the tested code did.
        board().ClearLogs();
        return chip;
    }
    // A board with its installed memory behind a 16 MB aperture, as the probes size it.
    ChipContext& WithMemory(BoardIdentity identity, uint32_t installed) {
        // The aperture is larger than the memory behind it, so the probe must find the installed
        // size by trying and cannot take it from the size of the aperture.
        identity.frameBufferSize = 16 * kMB;
        ChipContext& chip = InitOnly(identity);
        // The error left by initialisation is cleared, because it would otherwise be held through
        // the mapping and the probe.
        chip.Status = kChipOk;
        BoardIdentity mapped = identity;
        mapped.frameBufferSize = 4 * kMB;  // the accessors reach the rest by offset
        EXPECT_TRUE(MapBoard(&chip, mapped));
        InstallSimulatedAccessors(&chip);
        InstallDacLines(&chip);
        // The board receives only a raw pointer, and this member keeps the ownership. Replacing
        // the old memory is harmless here because InitOnly has already destroyed the board that
        // used it. The lambda reads register 0x1E44 at each call, so the model follows what the
        // probe writes there.
        memory_ = std::make_unique<SimMemory>(installed, SimMemory::Above::kRepeats,
                                              [this] { return board().Dword(0x1E44); });
        board().AttachFrameBufferModel(memory_.get());
        board().RegWrite32(kRegStatus, 0x20000);
        board().ClearLogs();
        return chip;
    }
    uint32_t Config(uint32_t offset) {
        unsigned long value = 0;
        QorTestPciGetConfig(kMaker, board().Identity().device, 0, offset / 4, &value);
        return static_cast<uint32_t>(value);
    }
    void SetConfig(uint32_t offset, uint32_t value) {
        // Sets a full dword, so a value meant for one byte also replaces its three neighbours.
        QorTestPciSetConfig(kMaker, board().Identity().device, 0, offset / 4, value);
    }
    // Collects the values in the order written since the last ClearLogs. Tests compare the whole
    // vector, which checks the number of writes as well as their values.
    std::vector<uint32_t> WritesOf(uint32_t offset) {
        std::vector<uint32_t> values;
        for (const RegisterWrite& write : board().RegisterWrites()) {
            if (write.offset == offset) {
                values.push_back(write.value);
            }
        }
        return values;
    }
    standin::boards::I2cBus& Bus1() { return board().PinBus(1); }

    std::unique_ptr<SimMemory> memory_;
};

// ---- Apertures and probe

struct BarRead {
    uint32_t offset;
    uint8_t command;  // the decode bits at the time
};
// The recorders sit in service slots as plain functions and cannot capture anything, so they share
// these globals with the test. Each case has to clear them.
std::vector<BarRead> g_barReads;
std::vector<std::pair<uint32_t, uint32_t>> g_registerMaps;
std::vector<std::pair<uint32_t, uint32_t>> g_frameMaps;
ChipStatus (*g_realReadDword)(ChipContext*, uint32_t, uint32_t*);
ChipStatus (*g_realReadByte)(ChipContext*, uint32_t, uint8_t*);

ChipStatus RecordConfigRead(ChipContext* context, uint32_t offset, uint32_t* value) {
    if (offset == kPciBar0 || offset == kPciBar1) {
        uint8_t command = 0;
        // The command byte is sampled through the saved original function at the moment of the BAR
        // read, which is the only time that shows whether decoding was off. Masking with 3 keeps
        // the two low bits.
        g_realReadByte(context, kPciCommand, &command);
        g_barReads.push_back({offset, static_cast<uint8_t>(command & 3)});
    }
    return g_realReadDword(context, offset, value);
}
ChipStatus RecordRegisterMap(ChipContext* context, uint32_t physical, uint32_t size) {
    // Notes the request and maps nothing, so the test sees the address and size the variant asked
    // for.
    g_registerMaps.push_back({physical, size});
    return context->Status;
}
ChipStatus RecordFrameMap(ChipContext* context, uint32_t physical, uint32_t size) {
    g_frameMaps.push_back({physical, size});
    return context->Status;
}

// Covers where each chip finds its registers: BAR 0 for PvkB revision 2, BAR 1 for revision 3 and
// for PvkD and PvkH. It also covers the frame-buffer size and the state of decoding during the BAR
// reads.
TEST_F(ClassicBoard, AperturesComeFromEachChipsBarsWithDecodingOffOnPvkB) {
    const struct {
        const char* name;
        uint32_t device;
        uint8_t revision;
        uint8_t registerBar;
        ChipStatus (*map)(ChipContext*);
        uint32_t frameSize;
        uint8_t commandDuringReads;
    } cases[] = {
        {"PvkB revision 2", kPvkB, 2, 0, PvkBMapApertures, 8 * kMB, 0},
        {"PvkB revision 3", kPvkB, 3, 1, PvkBMapApertures, 8 * kMB, 0},
        {"PvkD", kPvkD, 0, 1, PvkDMapApertures, 16 * kMB, 3},
        {"PvkH", kPvkH, 0, 1, PvkHMapApertures, 16 * kMB, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoardIdentity identity = Identity(c.device, c.revision);
        identity.registerBar = c.registerBar;
        ChipContext& chip = Ready(identity);
        // Both decode bits start set. PvkB has to clear them for its BAR reads, giving 0 in the
        // records, and put them back to end at 0x7 again; the other two chips leave them at 3.
        SetConfig(kPciCommand, 0x7);
        PlatformServiceTable* platform = chip.Services.Platform;
        g_realReadDword = platform->PciConfigReadDword;
        g_realReadByte = platform->PciConfigReadByte;
        platform->PciConfigReadDword = RecordConfigRead;
        platform->MapRegisterAperture = RecordRegisterMap;
        platform->MapFrameBuffer = RecordFrameMap;
        // The lists are cleared after Ready, so anything recorded during set-up does not count.
        g_barReads.clear();
        g_registerMaps.clear();
        g_frameMaps.clear();
        EXPECT_EQ(c.map(&chip), kChipOk);
        // The table is shared by the process, so the real function has to go back before the next
        // case saves it. Otherwise g_realReadDword would point at RecordConfigRead, which would
        // then call itself without end.
        platform->PciConfigReadDword = g_realReadDword;
        EXPECT_EQ(chip.RegisterAperturePhys, identity.registerPhysical);
        EXPECT_EQ(chip.FrameBufferPhys, identity.frameBufferPhysical);
        ASSERT_EQ(g_registerMaps.size(), 1u);
        EXPECT_EQ(g_registerMaps[0], std::make_pair(identity.registerPhysical, 0x4000u));
        ASSERT_EQ(g_frameMaps.size(), 1u);
        EXPECT_EQ(g_frameMaps[0], std::make_pair(identity.frameBufferPhysical, c.frameSize));
        // Exactly one read of each of the two BARs is allowed for; a second look at either would
        // fail here.
        EXPECT_EQ(g_barReads.size(), 2u);
        for (const BarRead& read : g_barReads) {
            EXPECT_EQ(read.command, c.commandDuringReads) << std::hex << read.offset;
        }
        EXPECT_EQ(Config(kPciCommand) & 0xFF, 0x7u);  // given back
    }
}

TEST_F(ClassicBoard, PvkBLimitsFollowTheRevision) {
    for (uint8_t revision : {uint8_t{2}, uint8_t{3}}) {
        SCOPED_TRACE(int{revision});
        // Revision 2 runs first, and its bytes would still be there for revision 3.
        std::fill(std::begin(g_bios), std::end(g_bios), uint8_t{0});
        g_bios[43] = 40;
        g_bios[45] = g_bios[46] = 255;
        ChipContext& chip = WithMemory(Identity(kPvkB, revision), 4 * kMB);
        chip.Services.Board->ReadBiosParameterBlock = ReadTestBios;
        EXPECT_EQ(PvkBProbeBoard(&chip), kChipOk);
        const uint32_t limit24 = revision == 3 ? 192000 : 158000;
        const uint32_t limit32 = revision == 3 ? 144000 : 136000;
        EXPECT_EQ(chip.DepthClockLimit[2], limit24);
        EXPECT_EQ(chip.DepthClockLimit[3], limit32);
        // The published list is shifted by one against the depth list: index 2 there appears as
        // index 3 here, and index 3 as index 4. For revision 3 these are 192000 and 144000.
        EXPECT_EQ(chip.PublishedClockLimits[3], limit24);
        EXPECT_EQ(chip.PublishedClockLimits[4], limit32);
        EXPECT_EQ(chip.DacType, 0x8001u);
        EXPECT_EQ(chip.FeatureMask, 0x101783Bu);
        EXPECT_EQ(chip.MemoryType, 1u);
        // The result is the installed 4 MB and not the 16 MB of the aperture, so it shows that the
        // sizing works.
        EXPECT_EQ(chip.MemorySize, 4 * kMB);
        EXPECT_EQ(chip.MemorySizeExtra, 0u);
        EXPECT_EQ(chip.BiosClocks[1].Words[0], 120000u);
        // One word holds two values, 0x13 in the low half and 0x12 in the high half.
        EXPECT_EQ(chip.BiosClocks[1].Words[3], 0x00120013u);
    }
}

TEST_F(ClassicBoard, PvkDAndPvkHProbeMemoryAndClocksFromTheBiosBytes) {
    struct Case {
        const char* name;
        uint32_t device;
        uint32_t installed;
        ByteList bytes;
        uint32_t memoryType, featureMask, size, extra;
        uint32_t boot;
        // Expected parts of the boot clock record: c12 is the low half of word 3, c14 its high
        // half, and c16 is word 4.
        uint8_t c12, c14, c16;
        uint32_t third;
    };
    // The byte lists are positions and values in g_bios; positions left out are 0. In the first
    // PvkD row with extra memory, 50 MHz plus 4 from the steps less 30 gives 24000. In the
    // sizing-skipped row 4 MB are installed, but 2 MB must be reported, so that size cannot come
    // from a measurement.
    const Case cases[] = {
        {"PvkH type 2, 4 + 4 MB", kPvkH, 8 * kMB, {{52, 0}, {54, 4}, {55, 0x40}, {46, 50}},
         2, 0x1057ABB, 4 * kMB, 4 * kMB, 100000, 0x12, 0x12, 0x11, 100000},
        {"PvkH byte 52 = 7", kPvkH, 8 * kMB, {{52, 7}, {54, 4}, {55, 0x40}, {46, 50}},
         2, 0x1057ABB, 4 * kMB, 4 * kMB, 150000, 0x13, 0x11, 0x12, 150000},
        {"PvkH type 5", kPvkH, 8 * kMB, {{52, 0x10}, {55, 0x40}, {46, 50}},
         5, 0x10572BB, 4 * kMB, 4 * kMB, 100000, 0x12, 0x12, 0x11, 100000},
        {"PvkH byte 54 = 5", kPvkH, 2 * kMB, {{54, 5}, {44, 50}},
         4, 0x1057ABB, 2 * kMB, 0, 100000, 0x12, 0x12, 0x11, 100000},
        {"PvkD no extra, byte 52 = 1", kPvkD, 2 * kMB, {{44, 50}, {52, 1}, {60, 255}},
         1, 0x16F779FB, 2 * kMB, 0, 75000, 0x23, 0x12, 0x12, 75000},
        {"PvkD byte 58 = 0x1C", kPvkD, 2 * kMB, {{44, 50}, {52, 1}, {58, 0x1C}, {60, 255}},
         1, 0x16F779FB, 2 * kMB, 0, 50000, 0x11, 0x11, 0x11, 50000},
        {"PvkD type 6", kPvkD, 2 * kMB, {{44, 50}, {52, 0x50}, {60, 255}},
         6, 0x16F771FB, 2 * kMB, 0, 100000, 0x12, 0x12, 0x12, 100000},
        {"PvkD type 5", kPvkD, 2 * kMB, {{44, 50}, {52, 0x10}, {60, 255}},
         5, 0x16F771FB, 2 * kMB, 0, 100000, 0x12, 0x12, 0x12, 100000},
        {"PvkD type 2", kPvkD, 2 * kMB, {{44, 50}, {54, 2}, {60, 255}},
         2, 0x16F779FB, 2 * kMB, 0, 100000, 0x12, 0x12, 0x12, 100000},
        {"PvkD sizing skipped", kPvkD, 4 * kMB, {{10, 0xA0}, {44, 50}, {58, 0x1C}, {60, 255}},
         1, 0x16F779FB, 2 * kMB, 0, 50000, 0x11, 0x11, 0x11, 50000},
        // With 2 MB extra the third clock is byte 60 in MHz plus the steps of byte 62, less 30.
        {"PvkD third record", kPvkD, 4 * kMB,
         {{45, 50}, {58, 0x1C}, {60, 50}, {61, 0x1C}, {62, 0x20}},
         1, 0x16F779FB, 2 * kMB, 2 * kMB, 50000, 0x11, 0x11, 0x11, 24000},
        // A third clock below the 30 MHz taken off stays at 0 instead of wrapping.
        {"PvkD third record below 30 MHz", kPvkD, 4 * kMB,
         {{45, 50}, {58, 0x1C}, {60, 20}, {61, 0x1C}, {62, 0}},
         1, 0x16F779FB, 2 * kMB, 2 * kMB, 50000, 0x11, 0x11, 0x11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(std::begin(g_bios), std::end(g_bios), uint8_t{0});
        for (const auto& byte : c.bytes) {
            g_bios[byte.first] = byte.second;
        }
        ChipContext& chip = WithMemory(Identity(c.device), c.installed);
        // The hook goes in after WithMemory because the table is reached through the new context.
        // The probe is run directly below, not as part of initialisation.
        chip.Services.Board->ReadBiosParameterBlock = ReadTestBios;
        const ChipStatus status =
            c.device == kPvkD ? PvkDProbeBoard(&chip) : PvkHProbeBoard(&chip);
        EXPECT_EQ(status, kChipOk);
        EXPECT_EQ(chip.DacType, 0x8001u);
        EXPECT_EQ(chip.DacRevisionFlag, 0u);
        EXPECT_EQ(chip.MemoryType, c.memoryType);
        EXPECT_EQ(chip.FeatureMask, c.featureMask);
        EXPECT_EQ(chip.MemorySize, c.size);
        EXPECT_EQ(chip.MemorySizeExtra, c.extra);
        const SystemClockRecord& boot = chip.BiosClocks[1];
        EXPECT_EQ(boot.Words[0], c.boot);
        // Compared with the context's own option word and not with a constant, as the rule is that
        // the clock record carries the same word.
        EXPECT_EQ(boot.Words[2], chip.OptionWord0);
        EXPECT_EQ(boot.Words[3], uint32_t{c.c12} | uint32_t{c.c14} << 16);
        EXPECT_EQ(boot.Words[4], c.c16);
        EXPECT_EQ(chip.BiosClocks[2].Words[0], c.third);
        // Sizing tries addresses beyond the installed memory, and neither that nor the rest of the
        // probe may raise a fault in the board model.
        EXPECT_EQ(board().Faults(), 0u);
    }
}

// ---- Power

TEST_F(ClassicBoard, PvkHPowerUpSetsTheMemoryControllerUpOnlyWhenStatusBit31IsClear) {
    // The same set-up runs with bit 31 of the status register clear and then set. The clock and
    // the latency must be set both times, the memory controller only the first time.
    for (bool ready : {false, true}) {
        SCOPED_TRACE(ready);
        ChipContext& chip = Ready(kPvkH);
        // Both option words are easily recognised patterns, so finding them in registers 0x1C08
        // and 0x1E44 shows where each one went.
        chip.OptionWord0 = 0x12345678;
        chip.OptionWord5 = 0x01ABCDEF;
        chip.BiosClocks[1] = {};
        chip.BiosClocks[1].Words[0] = 100000;
        chip.BiosClocks[1].Words[3] = 0x00120012;
        chip.BiosClocks[1].Words[4] = 0x11;
        // The latency is the second byte of this dword: 0x2000 shifted right by 8 is 32. Power-up
        // has to raise it to 248.
        SetConfig(0x0C, 0x00002000);  // latency 32
        board().RegWrite32(kRegStatus, 0x20000 | (ready ? 0x80000000u : 0));
        board().ClearLogs();
        EXPECT_EQ(PvkHPowerUpChip(&chip), kChipOk);
        EXPECT_EQ(Config(0x0C) >> 8 & 0xFF, 248u);
        EXPECT_EQ(chip.SystemClock.Words[0], 100000u);
        const std::vector<uint32_t> timing = WritesOf(0x1C08);
        const std::vector<uint32_t> delay = WritesOf(0x1E44);
        const std::vector<uint32_t> access = WritesOf(0x1C04);
        const std::vector<uint32_t> status = WritesOf(kRegStatus);
        // A controller already set up must not be touched, so even a write of the right value
        // counts as a failure here.
        if (ready) {
            EXPECT_TRUE(timing.empty());
            EXPECT_TRUE(delay.empty());
            EXPECT_TRUE(access.empty());
            EXPECT_TRUE(status.empty());
            continue;
        }
        EXPECT_EQ(timing, std::vector<uint32_t>{0x12345678});
        // Register 0x1E44 may be written several times on the way and only its last value is
        // fixed. The check for an empty list comes first because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(delay.empty());
        EXPECT_EQ(delay.back(), 0x01ABCDEFu);
        EXPECT_EQ(access, std::vector<uint32_t>{0x8000});
        ASSERT_EQ(status.size(), 1u);
        // Set-up ends by raising bit 31, the same bit that makes a later power-up skip it.
        EXPECT_NE(status[0] & 0x80000000u, 0u);
    }
}

TEST_F(ClassicBoard, SuspendAndResumeKeepThePixelPllAndTheImages) {
    BoardIdentity identity = Identity(kPvkD);
    identity.subsystemVendor = 0x1E3D;
    identity.subsystemDevice = 0x4321;
    ChipContext& chip = Ready(identity);
    chip.Capabilities |= kCapNativeMode;
    // The clock records are all given the same valid contents, so the 60000 expected after resume
    // does not depend on which one is used.
    for (SystemClockRecord& record : chip.BiosClocks) {
        record = {};
        record.Words[0] = 60000;
        record.Words[3] = 0x00120012;
        record.Words[4] = 0x12;
    }
    // The pixel PLL registers get three different values, so that a swapped save or restore would
    // show.
    board().SetDac(0x44, 1);
    board().SetDac(0x45, 2);
    board().SetDac(0x46, 3);
    board().RegWrite32(0x1E70, 0x31);
    const std::pair<uint32_t, uint32_t> images[] = {{0x1E1C, 0x11}, {0x1E58, 0x22}, {0x1E50, 0x33}};
    for (const auto& image : images) {
        board().RegWrite32(image.first, image.second);
    }
    SetConfig(0xF8, 0x5A5A0001);
    // Read back from the bus instead of repeating the constant, so that the later comparison is
    // with what the configuration space really held.
    const uint32_t stateF8 = Config(0xF8);
    const uint32_t subsystem = Config(kPciSubsystemIds);
    EXPECT_EQ(subsystem, 0x43211E3Du);
    EXPECT_EQ(PvkDPowerControl(&chip, kClassicSuspend), kChipOk);
    EXPECT_EQ(chip.SystemClock.Words[0], 0u);
    EXPECT_NE(chip.Capabilities & kCapNativeMode, 0u);

    // Everything suspend should have saved is now wiped from the board, as a loss of power would
    // do. What reappears after resume can only come from the saved state.
    for (uint8_t index : {0x44, 0x45, 0x46}) {
        board().SetDac(index, 0);
    }
    board().RegWrite32(0x1E70, 0);
    for (const auto& image : images) {
        board().RegWrite32(image.first, 0);
    }
    SetConfig(0xF8, 0);
    SetConfig(kSubsystemWrite, 0);
    // Suspend and the wiping also wrote registers; from here the log holds the writes of resume
    // alone.
    board().ClearLogs();
    EXPECT_EQ(PvkDPowerControl(&chip, kClassicResume), kChipOk);
    EXPECT_EQ(board().Dac(0x44), 1);
    EXPECT_EQ(board().Dac(0x45), 2);
    EXPECT_EQ(board().Dac(0x46), 3);
    EXPECT_EQ(board().Dac(kDacPixelClockControl) & 4, 0);
    // The saved 0x31 comes back as 0x39, which is the old value with bit 3 set, and it is written
    // once.
    EXPECT_EQ(WritesOf(0x1E70), std::vector<uint32_t>{0x39});
    EXPECT_EQ(Config(kSubsystemWrite), subsystem);
    EXPECT_EQ(Config(0xF8), stateF8);
    for (const auto& image : images) {
        // A single write with the saved value is expected for each image, so a register that is
        // first cleared and then restored would fail.
        EXPECT_EQ(WritesOf(image.first), std::vector<uint32_t>{image.second})
            << std::hex << image.first;
    }
    EXPECT_EQ(chip.SystemClock.Words[0], 60000u);

    // PvkB's suspend gives native mode up; PvkH keeps it like PvkD.
    for (uint32_t device : {kPvkB, kPvkH}) {
        // Ready destroys the board and context used above, so chip is no longer valid. The clock
        // is set to 50000 below so that the 0 after suspend means something.
        ChipContext& other = Ready(device);
        other.Capabilities |= kCapNativeMode;
        other.SystemClock.Words[0] = 50000;
        const ChipStatus status = device == kPvkB ? PvkBPowerControl(&other, kClassicSuspend)
                                                  : PvkHPowerControl(&other, kClassicSuspend);
        EXPECT_EQ(status, kChipOk);
        EXPECT_EQ(other.SystemClock.Words[0], 0u);
        EXPECT_EQ((other.Capabilities & kCapNativeMode) != 0, device == kPvkH) << device;
    }
}

// ---- Monitors

struct EdidRead {
    uint32_t head, bus;
    uint8_t address;
    uint32_t tries, delay;
    // Lets whole lists of reads be compared with one EXPECT_EQ, which checks the order and number
    // of reads together with their arguments.
    bool operator==(const EdidRead& other) const {
        return head == other.head && bus == other.bus && address == other.address &&
               tries == other.tries && delay == other.delay;
    }
};
std::vector<EdidRead> g_edidReads;
uint8_t g_answeringAddress = 0;  // the monitor that gives a block; 0: none
// Selects how the recorder behaves: when set, the call is passed on to the real read; when null,
// the recorder answers by itself. Tests put it back to null because the pointer outlives them.
ChipStatus (*g_realReadEdid)(ChipContext*, uint32_t, uint32_t, uint8_t, uint32_t, uint32_t);

ChipStatus RecordEdidRead(ChipContext* context, uint32_t head, uint32_t bus, uint8_t address,
                          uint32_t tries, uint32_t delay) {
    g_edidReads.push_back({head, bus, address, tries, delay});
    if (g_realReadEdid != nullptr) {
        return g_realReadEdid(context, head, bus, address, tries, delay);
    }
    if (address == g_answeringAddress) {
        // Imitates a successful read by setting the flag by which the caller knows that a block
        // arrived. With g_answeringAddress at 0 none of the tried addresses matches, and the flag
        // stays clear.
        context->Monitor[head].Words[0] |= kMonHasEdid;
    }
    return context->Status;
}

uint8_t g_timingRunning = 0;
uint8_t g_loadSensed = 0;
ChipStatus RecordTimingRunning(ChipContext* context, uint8_t* running) {
    *running = g_timingRunning;
    return context->Status;
}
ChipStatus RecordLoadSense(ChipContext* context, uint8_t* present) {
    *present = g_loadSensed;
    return context->Status;
}
SlotCalls g_setMode;
ChipStatus RecordSetMode(ChipContext* context, ModeRecord* mode) {
    ++g_setMode.count;
    // The record is copied because the pointer belongs to the caller and may refer to a local
    // variable that is gone when the test looks.
    g_setMode.mode = *mode;
    return context->Status;
}

TEST_F(ClassicBoard, PvkBWakesAMonitorThatDoesNotAnswer) {
    const struct {
        const char* name;
        uint8_t running, loaded;
        // The delay expected between the tries of the second read, in microseconds. It is long
        // only if timing was off and a load was sensed, so a display may need time to wake.
        uint32_t between;
    } cases[] = {
        {"no timing, a load", 0, 1, 200000},
        {"no timing, no load", 0, 0, 1},
        {"timing running", 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = Ready(kPvkB);
        chip.Ops.SetMode = RecordSetMode;
        chip.Services.Crtc1->IsTimingRunning = RecordTimingRunning;
        chip.Services.Dac->SenseMonitorLoad = RecordLoadSense;
        // This is the function itself and not the contents of the slot, which still holds the
        // recorder from the case before.
        g_realReadEdid = ReadEdidBlock;  // the bus model's own tries, on virtual time
        chip.Services.Edid->ReadEdidBlock = RecordEdidRead;
        g_edidReads.clear();
        g_setMode = {};
        g_timingRunning = c.running;
        g_loadSensed = c.loaded;
        board().SetCrtcExt(kCrtcExt1, 0);
        const uint64_t before = QorTestVirtualMicroseconds();
        EXPECT_EQ(PvkBReadMonitorEdid(&chip, 2), kChipOk);  // any code: the primary monitor
        const uint64_t elapsed = QorTestVirtualMicroseconds() - before;
        g_realReadEdid = nullptr;
        // A quick round of 3 tries without delay comes first, then one of 16 tries. Both are for
        // head 0 although the call passed code 2.
        const std::vector<EdidRead> expected = {{0, 0, 0xA0, 3, 0}, {0, 0, 0xA0, 16, c.between}};
        EXPECT_EQ(g_edidReads, expected);
        EXPECT_EQ(chip.Monitor[0].Words[0] & kMonHasEdid, 0u);
        // A mode is set only when no timing was running, because otherwise the monitor already has
        // a signal and the current picture must not be disturbed.
        EXPECT_EQ(g_setMode.count, c.running == 0 ? 1 : 0);
        if (c.running == 0) {
            EXPECT_EQ(g_setMode.mode.Width, 640u);
            EXPECT_EQ(g_setMode.mode.Height, 480u);
            EXPECT_EQ(g_setMode.mode.BitsPerPixel, 8u);
            EXPECT_EQ(g_setMode.mode.Flags, 0x1200000u);
        }
        EXPECT_EQ(board().CrtcExt(kCrtcExt1) & 0x30, c.running == 0 ? 0x30 : 0);
        if (c.loaded != 0) {
            // Sixteen tries have 15 gaps, so the least time is 35000 + 15 * 200000 = 3035000
            // microseconds. It is virtual time, so the test itself does not wait.
            EXPECT_GE(elapsed, 35000u + 15u * 200000u);
        } else {
            // Without a load the 35000 microsecond wait must be left out as well, even in the case
            // where a mode was set.
            EXPECT_LT(elapsed, 35000u);
        }
    }
}

TEST_F(ClassicBoard, SecondMonitorReadTakesThePortByteAndTriesThreeAddresses) {
    const struct {
        const char* name;
        uint32_t device;
        uint8_t answering;
        std::vector<uint8_t> addresses;
    } cases[] = {
        {"PvkD, nobody answers", kPvkD, 0, {0xA6, 0xA2, 0xA0}},
        {"PvkD, 0xA2 answers", kPvkD, 0xA2, {0xA6, 0xA2}},
        {"PvkH, nobody answers", kPvkH, 0, {0xA6, 0xA2, 0xA0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = Ready(c.device);
        // The bus model takes the 7-bit address 0x3A, while the context below holds the 8-bit form
        // 0x74.
        board().AddDevice<PortDevice>(Bus1(), uint8_t{0x74 >> 1}, VirtualNow);
        chip.SecondDeviceAddress = 0x74;
        chip.SecondMonitorBus = 2;
        // Puts a known byte into the port, so that the value found in PortShadow after the read
        // can be traced to the device.
        EXPECT_EQ(SecondDeviceWriteByte(&chip, 0x5C), kChipOk);
        g_realReadEdid = nullptr;
        chip.Services.Edid->ReadEdidBlock = RecordEdidRead;
        g_edidReads.clear();
        g_answeringAddress = c.answering;
        const ChipStatus status = c.device == kPvkD ? PvkDReadMonitorEdid(&chip, 2)
                                                    : PvkHReadMonitorEdid(&chip, 2);
        EXPECT_EQ(status, kChipOk);
        EXPECT_EQ(chip.PortShadow, 0x5C);
        std::vector<EdidRead> expected;
        for (uint8_t address : c.addresses) {
            // The reads go to head 1 on bus 2, the bus set in SecondMonitorBus above, with 3 tries
            // each. The list ends at the address that answers, so 0xA2 answering leaves 0xA0
            // untried.
            expected.push_back({1, 2, address, 3, 1});
        }
        EXPECT_EQ(g_edidReads, expected);
    }
    g_answeringAddress = 0;
    ChipContext& chip = Ready(kPvkH);
    // A monitor code that PvkH does not know is refused with an error of its own.
    EXPECT_EQ(PvkHReadMonitorEdid(&chip, 5), 0xB0A16130u);
}

TEST_F(ClassicBoard, OutputCapabilitiesFromTheDevicesFound) {
    enum Device { kNone, kEncoder, kPort44 };
    const struct {
        const char* name;
        uint32_t device;
        Device found;
        uint32_t outputs;
        uint8_t bus;
        // A default, so that just the rows about the sub-class need to name a class code.
        uint32_t classCode = 0x030000;
    } cases[] = {
        {"PvkD, TV encoder", kPvkD, kEncoder, 0x190009, 0xFF},
        {"PvkH, TV encoder", kPvkH, kEncoder, 0x10009, 0xFF},
        {"PvkD, port at 0x44", kPvkD, kPort44, 0x10005, 0},
        {"PvkH, port at 0x44", kPvkH, kPort44, 0x10005, 3},
        {"PvkD, nothing", kPvkD, kNone, 1, 0xFF},
        // The top bit of the sub-class: PvkH looks for nothing, PvkD still does.
        {"PvkH, sub-class bit 7", kPvkH, kPort44, 0, 0xFF, 0x038000},
        {"PvkD, sub-class bit 7", kPvkD, kPort44, 0x10005, 0, 0x038000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = Ready(Identity(c.device, 0, c.classCode));
        if (c.found == kEncoder) {
            board().AddDevice<ExternalTvEncoder>(Bus1(), uint8_t{0x34 >> 1}, uint8_t{0x27});
        } else if (c.found == kPort44) {
            board().AddDevice<PortDevice>(Bus1(), uint8_t{0x44 >> 1}, VirtualNow);
        }
        // 0xFF is set beforehand, so it remains in the rows where no port was found. With the port
        // at 0x44, PvkD turns it into 0 and PvkH into 3.
        chip.SecondMonitorBus = 0xFF;
        const ChipStatus status = c.device == kPvkD ? PvkDInitBoardPeripherals(&chip)
                                                    : PvkHInitBoardPeripherals(&chip);
        EXPECT_EQ(status, kChipOk);
        // In the PvkH row with class code 0x038000 a port is present on the bus, and still the
        // result is 0. That shows the search was skipped, not that it found nothing.
        EXPECT_EQ(chip.OutputCapabilities, c.outputs);
        EXPECT_EQ(chip.SecondMonitorBus, c.bus);
    }
}

// ---- Board control

uint32_t g_toggled = 0;
int g_toggles = 0;
ChipStatus RecordToggle(ChipContext* context, uint32_t value) {
    ++g_toggles;
    g_toggled = value;
    return context->Status;
}

TEST_F(ClassicBoard, PvkDBoardControlTogglesOnlyForCodeTwo) {
    ChipContext& chip = Ready(kPvkD);
    chip.Services.Tv->TvToggleControlB9 = RecordToggle;
    // Both found bits and a zero id-device address are needed before code 2 does anything, so this
    // set-up isolates the effect of the code.
    chip.FoundDevices = kFoundEncoder | (1u << 15);
    chip.IdDeviceAddress = 0;
    uint32_t argument = 7;
    const struct {
        uint32_t code;
        ChipStatus status;
        int toggles;
    } cases[] = {{0, 0xB0C15065, 0}, {1, 0xB0C15065, 0}, {3, 0xB0C15065, 0}, {2, kChipOk, 1}};
    for (const auto& c : cases) {
        // The function is called directly and would keep a held error, so 0xB0C15065 from one row
        // would otherwise spoil the next, above all the last one, which expects success.
        chip.Status = kChipOk;
        g_toggles = 0;
        EXPECT_EQ(PvkDBoardControl(&chip, c.code, &argument), c.status) << c.code;
        EXPECT_EQ(g_toggles, c.toggles) << c.code;
    }
    // The argument is passed by address, and the value 7 behind it must reach the toggle.
    EXPECT_EQ(g_toggled, 7u);
    // Without the encoder and the C0 device together, or with an id device, code 2 does nothing.
    const struct {
        uint32_t found;
        uint8_t idDevice;
    } quiet[] = {{kFoundEncoder, 0}, {1u << 15, 0}, {kFoundEncoder | (1u << 16), 0x80}};
    for (const auto& q : quiet) {
        chip.FoundDevices = q.found;
        chip.IdDeviceAddress = q.idDevice;
        g_toggles = 0;
        // A missing device is not an error for code 2: the call reports success and simply leaves
        // the toggle alone.
        EXPECT_EQ(PvkDBoardControl(&chip, 2, &argument), kChipOk);
        EXPECT_EQ(g_toggles, 0) << std::hex << q.found;
    }
}

// ---- Mode setting

TEST_F(ClassicBoard, TheModeSlotsReachTheClassicModeSetting) {
    const struct {
        uint32_t device;
        ChipStatus (*install)(ChipContext*);
        ChipStatus (*setMode)(ChipContext*, ModeRecord*);
        ChipStatus (*checkMemory)(ChipContext*, ModeRecord*);
        ChipStatus (*checkClock)(ChipContext*, ModeRecord*);
        ChipStatus flagsZero;  // a record that asks for nothing
    } cases[] = {
        {kPvkB, PvkBInstallOpTable, PvkBSetMode, PvkBCheckModeMemory, PvkBCheckModeClock, 0},
        {kPvkD, PvkDInstallOpTable, PvkDSetMode, PvkDCheckModeMemory, PvkDCheckModeClock,
         0xB12011D0},
        {kPvkH, PvkHInstallOpTable, PvkHSetMode, PvkHCheckModeMemory, PvkHCheckModeClock,
         0xB13011D0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::hex);
        ChipContext& chip = Ready(c.device);
        // Initialisation left its own status behind, and the installer would hand it back instead
        // of kChipOk.
        chip.Status = kChipOk;
        ASSERT_EQ(c.install(&chip), kChipOk) << std::hex << c.device;
        EXPECT_EQ(chip.Ops.SetMode, c.setMode) << std::hex << c.device;
        EXPECT_EQ(chip.Ops.CheckModeMemory, c.checkMemory) << std::hex << c.device;
        EXPECT_EQ(chip.Ops.CheckModeClock, c.checkClock) << std::hex << c.device;
        // PvkB has 0 in this column, which means that the call below is left out for it, not that
        // success is expected.
        if (c.flagsZero != 0) {
            ModeRecord mode{};
            // A plain 640 by 480 mode whose virtual size equals the visible one; at 8 bits per
            // pixel the pitch is 640 bytes. Flags stay 0 from the initialiser, and the differing
            // codes show which variant's function was reached.
            mode.Width = mode.VirtualWidth = 640;
            mode.Height = mode.VirtualHeight = 480;
            mode.BitsPerPixel = 8;
            mode.Pitch = 640;
            EXPECT_EQ(chip.Ops.SetMode(&chip, &mode), c.flagsZero) << std::hex << c.device;
        }
    }
}

// ---- Second output device

TEST_F(ClassicBoard, SecondDeviceEnableOnTheRegisterChip) {
    const struct {
        uint32_t id;
        uint8_t on;
        // Register and value pairs expected after the call. Switching off changes just bit 0 of
        // register 8, 0xF9 to 0xF8, while id 0x40001 differs from 0x60001 by bit 2 of register 12.
        std::vector<std::pair<uint8_t, uint8_t>> registers;
        uint8_t untouched;  // a register that must keep its 0x55
    } cases[] = {
        {0x60001, 1, {{8, 0xF9}, {9, 0x9F}, {10, 0x81}, {12, 0x89}}, 11},
        {0x40001, 1, {{8, 0xF9}, {9, 0x9F}, {10, 0x81}, {12, 0x8D}}, 11},
        {0x60001, 0, {{8, 0xF8}, {9, 0x9F}, {10, 0x81}, {12, 0x89}}, 11},
        {0x50001, 1, {{8, 0xF9}, {9, 0x9F}, {10, 0x81}}, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ChipContext& chip = Ready(kPvkD);
        auto& device = board().AddDevice<SecondOutputChip>(Bus1(), c.id);
        // Filled with a pattern beforehand, so that a register the code should leave alone can be
        // told from one written with 0. For id 0x50001 that is register 12.
        device.Registers()[11] = device.Registers()[12] = 0x55;
        chip.SecondDeviceAddress = SecondOutputChip::kAddress;
        chip.SecondDeviceId = c.id;
        EXPECT_EQ(chip.Services.SecondOutput->SecondDeviceEnable(&chip, c.on), kChipOk);
        for (const auto& reg : c.registers) {
            EXPECT_EQ(device.Registers()[reg.first], reg.second) << int{reg.first};
        }
        EXPECT_EQ(device.Registers()[c.untouched], 0x55);
    }

    // A fresh board without the device, though the context still names its address. The transcript
    // shows the address byte unacknowledged and then a stop, so the register number and value are
    // not sent.
    ChipContext& chip = Ready(kPvkD);
    chip.SecondDeviceAddress = SecondOutputChip::kAddress;
    EXPECT_EQ(chip.Services.SecondOutput->SecondDeviceWriteReg(&chip, 8, 0xF9),
              kSecondDeviceWriteFailed);
    EXPECT_EQ(Bus1().Transcript(), "S 70- P");
}

TEST_F(ClassicBoard, SecondDeviceEnableOnThePortAndDacRouting) {
    ChipContext& chip = Ready(kPvkH);
    auto& port = board().AddDevice<PortDevice>(Bus1(), uint8_t{0x74 >> 1}, VirtualNow);
    chip.SecondDeviceAddress = 0x74;
    chip.SecondDeviceId = 0;
    // Called by name, as the second output table pointer is null for this chip. Id 0 selects the
    // port instead of the register chip.
    EXPECT_EQ(SecondDeviceEnable(&chip, 1), kChipOk);
    // Enabling takes two writes: from 0xFB, clearing bit 6 gives 0xBB. Disabling later has to
    // bring both cleared bits back, which makes 0xFF.
    EXPECT_EQ(port.Latch(), 0xBB);  // 0xFB reads back with bit 5
    EXPECT_EQ(port.Writes(), 2u);
    EXPECT_EQ(SecondDeviceEnable(&chip, 0), kChipOk);
    EXPECT_EQ(port.Latch(), 0xFF);

    // Switching on clears bit 1 and leaves the rest, 0xFF to 0xFD. Switching off sets bits 1 and
    // 2, 0x19 to 0x1F. The two are not exact opposites, since bit 2 stays set after the output is
    // switched on again.
    const struct {
        uint8_t on;
        uint8_t before, after;
    } routes[] = {{1, 0xFF, 0xFD}, {1, 0x02, 0x00}, {0, 0x00, 0x06}, {0, 0x19, 0x1F}};
    for (const auto& r : routes) {
        board().SetDac(kDacMiscControl, r.before);
        EXPECT_EQ(SecondDeviceRouteDac(&chip, r.on), kChipOk);  // PvkH has no table
        EXPECT_EQ(board().Dac(kDacMiscControl), r.after) << int{r.on} << " " << int{r.before};
    }
}

}  // namespace
}  // namespace chiptest
