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
    return context->Services.Edid->ReadEdidBlock(context, head, 0, 0xA0, 2, 0);
}

// A monitor that answers the load test but has no EDID.
ChipStatus SensedOnly(ChipContext* context, uint32_t) {
    context->Monitor[0].Words[kMonFlags] |= kMonitorPresent;
    return context->Status;
}

class MonitorIdentify : public ChipBoardTest {
protected:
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
    EXPECT_EQ(words[kMonAspectClasses], 1u);

    ChipContext& sensed = Chip(kOutputFirstAnalog, SensedOnly);
    EXPECT_EQ(ChipIdentifyMonitor(&sensed, 0), kChipOk);
    const uint32_t* present = sensed.Monitor[0].Words;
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
    uint8_t range[18] = {0, 0, 0, 0xFD, 0, 50, 160, 30, 96, 23, 0x0A};
    SetDescriptor(b, 1, range);
    SetChecksum(b);
    auto& eeprom = board().AddEeprom(board().PinBus(0), 0x50);
    std::memcpy(eeprom.Memory().data(), b.data(), 128);

    EXPECT_EQ(ChipIdentifyMonitor(&chip, 0), kChipOk);
    const uint32_t* w = chip.Monitor[0].Words;
    EXPECT_EQ(w[kMonFlags], kMonPresentAndEdid | kMonDigital);
    EXPECT_EQ(w[kMonVendor], 0x10AC3412u);
    EXPECT_EQ(w[kMonPreferredWidth], 1920u);
    EXPECT_EQ(w[kMonPreferredHeight], 1080u);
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
    EXPECT_TRUE(board().PinBus(5).Data());
}

}  // namespace
}  // namespace chiptest
