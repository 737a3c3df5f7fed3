// Monitor identification: the record of a head with and without a monitor or EDID, the limits
// and image size from a block, the exchange of the two heads, unlinked DDC lines, a bad head.

#include "ChipTestBoard.h"
#include "EdidBlocks.h"
#include "chip/core/ServiceTables.h"
#include "chip/monitor/MonitorApi.h"
#include "chip/monitor/MonitorServices.h"

namespace chiptest {
namespace {

// As a chip's slot would: every code reads the monitor on bus 0.
ChipStatus ReadOnBus0(ChipContext* context, uint32_t code) {
    const uint32_t head = code == kEdidCodeFirstAnalog || code == kEdidCodeFirstDigital ? 0 : 1;
    // 0xA0 is the slave address with room for the read bit, the same device that AddEeprom places
    // at 0x50.
    return context->Services.Edid->ReadEdidBlock(context, head, 0, 0xA0, 2, 0);
}

// A monitor that answers the load test but has no EDID.
ChipStatus SensedOnly(ChipContext* context, uint32_t) {
    context->Monitor[0].Words[kMonFlags] |= kMonitorPresent;
    return context->Status;
}

class MonitorIdentify : public ChipBoardTest {
protected:
    // The chip gets its EDID reader and TV sense through the Ops table, so a test swaps the
    // hardware's answers without touching the identification code. By default no TV is sensed, and
    // linked lines are looked for on bus 5.
    ChipContext& Chip(uint32_t outputs, ChipStatus (*read)(ChipContext*, uint32_t) = ReadOnBus0) {
        ChipContext& chip = Bind(Identity(0x0530));
        chip.OutputCapabilities = outputs;
        chip.Ops.ReadMonitorEdid = read;
        chip.Ops.TvSenseConnection = TvSenseConnectionNone;
        chip.LinkedLinesBus = 5;
        return chip;
    }
};

TEST_F(MonitorIdentify, WithoutMonitorOrEdid) {
    ChipContext& chip = Chip(kOutputFirstAnalog);
    EXPECT_EQ(ChipIdentifyMonitor(&chip, 0), kChipOk);
    const uint32_t* words = chip.Monitor[0].Words;
    EXPECT_EQ(words[kMonFlags], 0u);
    EXPECT_EQ(words[kMonSmallestWidth], 0u);
    EXPECT_EQ(words[kMonLargestHeight], 0u);
    // The first aspect class is set even when no monitor was found, so this word cannot serve as a
    // sign of presence.
    EXPECT_EQ(words[kMonAspectClasses], 1u);

    ChipContext& sensed = Chip(kOutputFirstAnalog, SensedOnly);
    EXPECT_EQ(ChipIdentifyMonitor(&sensed, 0), kChipOk);
    const uint32_t* present = sensed.Monitor[0].Words;
    // A monitor known only by its load gets a narrow default range, from 640 x 400 to 640 x 480.
    EXPECT_EQ(present[kMonSmallestWidth], 640u);
    EXPECT_EQ(present[kMonSmallestHeight], 400u);
    EXPECT_EQ(present[kMonLargestWidth], 640u);
    EXPECT_EQ(present[kMonLargestHeight], 480u);

    EXPECT_EQ(ChipIdentifyMonitor(&sensed, 2), kIdentifyBadHead);
}

TEST_F(MonitorIdentify, ADigitalMonitorsRecord) {
    ChipContext& chip = Chip(kOutputDigital | kOutputFirstAnalog);
    EdidBytes b = Edid1Block();
    b[20] = 0x80;  // digital
    b[21] = 52;
    b[22] = 29;
    b[24] = 0x00;  // no preferred timing: the largest listed mode
    b[35] = 0x21;
    SetDescriptor(b, 0, k1080pTiming);
    // A range descriptor: 50 to 160 Hz vertical, 30 to 96 kHz horizontal, and a pixel clock of 23
    // times 10 MHz.
    uint8_t range[18] = {0, 0, 0, 0xFD, 0, 50, 160, 30, 96, 23, 0x0A};
    SetDescriptor(b, 1, range);
    // The checksum covers the whole block, so it has to be set after the last change to a byte.
    SetChecksum(b);
    auto& eeprom = board().AddEeprom(board().PinBus(0), 0x50);
    std::memcpy(eeprom.Memory().data(), b.data(), 128);

    EXPECT_EQ(ChipIdentifyMonitor(&chip, 0), kChipOk);
    const uint32_t* w = chip.Monitor[0].Words;
    EXPECT_EQ(w[kMonFlags], kMonPresentAndEdid | kMonDigital);
    EXPECT_EQ(w[kMonVendor], 0x10AC3412u);
    EXPECT_EQ(w[kMonPreferredWidth], 1920u);
    EXPECT_EQ(w[kMonPreferredHeight], 1080u);
    // The upper limits match the block's values less 1.5 percent, rounded: 160 gives 157.6 and so
    // 158, 96 gives 94.56 and so 95, and 230000 kHz gives 226550. The lower limits are kept as
    // they are. The image size turns from 52 x 29 cm into millimetres.
    const uint32_t limits[] = {50, 158, 30, 95, 226550, 520, 290};
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(w[kMonMinRefresh + i], limits[i]) << kMonMinRefresh + i;
    }
    EXPECT_EQ(w[kMonSmallestWidth], 640u);
    EXPECT_EQ(w[kMonSmallestHeight], 480u);
    EXPECT_EQ(w[kMonLargestWidth], 1920u);
    EXPECT_EQ(w[kMonAspectClasses], 1u | 2u);

    // Identifying both heads moves the digital monitor's record to head 1.
    chip.Capabilities |= kCapIdentifyBoth;
    EXPECT_EQ(ChipIdentifyMonitor(&chip, 0), kChipOk);
    EXPECT_EQ(chip.Capabilities & kCapHeadsExchanged, kCapHeadsExchanged);
    EXPECT_EQ(chip.Monitor[1].Words[kMonVendor], 0x10AC3412u);
    const MonitorRecord before = chip.Monitor[1];
    // Asking for head 1 afterwards must neither rebuild its record nor swap the heads back, so the
    // bytes and the exchange flag are compared with those from before.
    EXPECT_EQ(ChipIdentifyMonitor(&chip, 1), kChipOk);
    EXPECT_EQ(std::memcmp(&before, &chip.Monitor[1], sizeof before), 0);
    EXPECT_EQ(chip.Capabilities & kCapHeadsExchanged, kCapHeadsExchanged);
}

TEST_F(MonitorIdentify, UnlinkedLinesReportZeroAndReleaseData) {
    ChipContext& chip = Chip(kOutputSecondAnalog);
    uint8_t linked = 9;
    EXPECT_EQ(DetectLinkedI2cLines(&chip, &linked), kChipOk);
    EXPECT_EQ(linked, 0);
    EXPECT_EQ(chip.PortShadow, 0x7Fu);
    // The probe must let the data line go at the end, or bus 5 would stay blocked for later
    // transfers.
    EXPECT_TRUE(board().PinBus(5).Data());
}

TEST_F(MonitorIdentify, LinkedLinesReportOne) {
    ChipContext& chip = Chip(kOutputSecondAnalog);
    board().PinBus(5).LinkLines(true);
    uint8_t linked = 0;
    EXPECT_EQ(DetectLinkedI2cLines(&chip, &linked), kChipOk);
    EXPECT_EQ(linked, 1);
    EXPECT_TRUE(board().PinBus(5).Data());
}

// A TV encoder's connection sense, as the TV output service would answer it.
bool g_tvConnected = false;
// The chip's hooks are plain function pointers and carry no state of their own, so answers and
// counters live in globals. Each test sets them before it identifies a monitor.
int g_edidReads = 0;
ChipStatus SenseTv(ChipContext* context, uint8_t* connected) {
    // The answer goes out twice, into the context and through the pointer.
    context->TvSense = g_tvConnected ? 1 : 0;
    *connected = g_tvConnected ? 1 : 0;
    return context->Status;
}
ChipStatus CountedRead(ChipContext* context, uint32_t code) {
    ++g_edidReads;
    return ReadOnBus0(context, code);
}

TEST_F(MonitorIdentify, SecondHeadsTvAndLinkedLines) {
    const struct {
        const char* name;
        uint32_t outputs;
        bool linked;
        bool tv;
        int reads;
        uint32_t flags;
    } cases[] = {
        {.name = "sensed on the analog output", .outputs = kOutputSecondAnalog | kOutputTv,
         .linked = false, .tv = true, .reads = 1, .flags = kMonitorPresent},
        {.name = "linked lines", .outputs = kOutputSecondAnalog | kOutputTv, .linked = true,
         .tv = true, .reads = 0, .flags = kMonitorPresent | kMonTv | kMonLinkedLines},
        {.name = "linked lines, no TV", .outputs = kOutputSecondAnalog | kOutputTv,
         .linked = true, .tv = false, .reads = 0, .flags = kMonLinkedLines},
        {.name = "TV only", .outputs = kOutputTv, .linked = false, .tv = true, .reads = 0,
         .flags = kMonitorPresent | kMonTv},
        {.name = "nothing", .outputs = kOutputSecondAnalog | kOutputTv, .linked = false,
         .tv = false, .reads = 1, .flags = 0},
    };
    // The EDID is read only when the second analog output exists and its lines are not linked.
    // Then a positive sense counts as a plain monitor, without the TV flag. With linked lines, or
    // with the TV output alone, the same answer is recorded as a TV.
    for (const auto& c : cases) {
        ChipContext& chip = Chip(c.outputs, CountedRead);
        chip.Ops.TvSenseConnection = SenseTv;
        board().PinBus(5).LinkLines(c.linked);
        g_tvConnected = c.tv;
        g_edidReads = 0;
        EXPECT_EQ(ChipIdentifyMonitor(&chip, 1), kChipOk) << c.name;
        EXPECT_EQ(chip.Monitor[1].Words[kMonFlags], c.flags) << c.name;
        EXPECT_EQ(g_edidReads, c.reads) << c.name;
    }

    // Identified together, a TV on the second output moves to head 0.
    ChipContext& chip = Chip(kOutputFirstAnalog | kOutputTv);
    chip.Ops.TvSenseConnection = SenseTv;
    chip.Capabilities |= kCapIdentifyBoth;
    g_tvConnected = true;
    EXPECT_EQ(ChipIdentifyMonitor(&chip, 0), kChipOk);
    EXPECT_EQ(chip.Monitor[0].Words[kMonFlags], kMonitorPresent | kMonTv);
    // Head 0 had nothing of its own, so after the exchange head 1 is left with an empty record.
    EXPECT_EQ(chip.Monitor[1].Words[kMonFlags], 0u);
    EXPECT_EQ(chip.Capabilities & kCapHeadsExchanged, kCapHeadsExchanged);
}

// 1280 x 1024 at 60 Hz, 108 MHz.
constexpr uint8_t kSxgaTiming[18] = {0x30, 0x2A, 0x00, 0x98, 0x51, 0x00, 0x2A, 0x40, 0x30,
                                     0x70, 0x13, 0x00, 0,    0,    0,    0,    0,    0x1E};

ChipStatus DigitalOnTwoBuses(ChipContext* context, uint32_t code) {
    const uint32_t head = code == kEdidCodeFirstDigital ? 0 : 1;
    // Both EEPROMs answer at the same address, so the two monitors have to sit on different buses,
    // 0 and 5.
    return context->Services.Edid->ReadEdidBlock(context, head, head == 0 ? 0 : 5, 0xA0, 2, 0);
}

bool g_clockAccepted = false;
int g_clockChecks = 0;
ChipStatus CheckClock(ChipContext* context, ModeRecord*) {
    ++g_clockChecks;
    // A refusal is recorded in the context's status. Identification is still expected to end with
    // kChipOk, so the search must clear it again.
    return g_clockAccepted ? context->Status : SetStatus(context, 0xB0303030);
}

TEST_F(MonitorIdentify, TwoDigitalMonitorsShareASizeTheChipCanClock) {
    for (const bool accepted : {true, false}) {
        ChipContext& chip = Chip(kOutputDigital | kOutputFirstAnalog, DigitalOnTwoBuses);
        chip.Ops.CheckModeClock = CheckClock;
        chip.Capabilities |= kCapIdentifyBoth | kCapCommonMode;
        const uint8_t* timings[2] = {k1080pTiming, kSxgaTiming};
        for (int monitor = 0; monitor < 2; ++monitor) {
            EdidBytes b = Edid1Block();
            // This byte of the product code is the one difference in identity between the
            // monitors. It appears as 34 or 35 in the vendor word and shows which record ended up
            // on which head.
            b[10] = static_cast<uint8_t>(0x34 + monitor);
            b[20] = 0x80;  // digital
            b[24] = 0x02;  // the first detailed timing is preferred
            // Both monitors list this mode, which gives them a common size although their
            // preferred timings differ.
            b[36] = 0x01;  // 1280 x 1024 at 75 Hz
            SetDescriptor(b, 0, timings[monitor]);
            SetChecksum(b);
            auto& eeprom = board().AddEeprom(board().PinBus(monitor == 0 ? 0 : 5), 0x50);
            std::memcpy(eeprom.Memory().data(), b.data(), 128);
        }
        g_clockAccepted = accepted;
        g_clockChecks = 0;
        EXPECT_EQ(ChipIdentifyMonitor(&chip, 0), kChipOk);
        // Head 0 was digital: the records changed places.
        const uint32_t* head0 = chip.Monitor[0].Words;
        const uint32_t* head1 = chip.Monitor[1].Words;
        EXPECT_EQ(head0[kMonVendor], 0x10AC3512u);
        EXPECT_EQ(head1[kMonVendor], 0x10AC3412u);
        if (accepted) {
            // The first common mode is accepted, so the search ends after one check. Head 1 then
            // gives up its preferred 1920 x 1080 for the shared 1280 x 1024.
            EXPECT_EQ(g_clockChecks, 1);
            EXPECT_NE(chip.Capabilities & kCapCommonMode, 0u);
            EXPECT_EQ(head1[kMonPreferredWidth], 1280u);
            EXPECT_EQ(head1[kMonPreferredHeight], 1024u);
            EXPECT_NE(head1[kMonFlags] & kMonDigital, 0u);
        } else {
            // Both listed 1280 x 1024 modes of head 0 were tried, then the search gave up.
            EXPECT_EQ(g_clockChecks, 2);
            EXPECT_EQ(chip.Capabilities & kCapCommonMode, 0u);
            EXPECT_EQ(head1[kMonPreferredWidth], 1920u);
            // Without a common size, head 1 keeps its own preferred size but loses its digital
            // flag, and the common-mode capability is withdrawn.
            EXPECT_EQ(head1[kMonFlags] & kMonDigital, 0u);
        }
        // Head 0 keeps its preferred size and its digital flag in both outcomes; only head 1 is
        // adapted.
        EXPECT_EQ(head0[kMonPreferredWidth], 1280u);
        EXPECT_NE(head0[kMonFlags] & kMonDigital, 0u);
    }
}

}  // namespace
}  // namespace chiptest
