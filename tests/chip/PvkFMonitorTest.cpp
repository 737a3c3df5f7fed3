// PvkF's EDID readers by their codes: the buses and addresses each reads with its tries and
// waits, the built-in modes that wake a monitor, and the registers each gives back.
#include <vector>

#include "PvkFChipBoard.h"
#include "chip/core/ServiceTables.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/edid/EdidBlock.h"
#include "standins/boards/I2cSlaves.h"

namespace chiptest {
namespace {

using standin::boards::PortDevice;

// One recorded call of the EDID reader, with its arguments as passed. Equality takes in all five
// fields, so comparing two vectors of these checks the number and order of the reads as well as
// their contents.
struct EdidRead {
    uint32_t head, bus;
    uint8_t address;
    uint32_t tries, delay;
    bool operator==(const EdidRead& o) const {
        return head == o.head && bus == o.bus && address == o.address && tries == o.tries &&
               delay == o.delay;
    }
};

std::vector<EdidRead> g_reads;
uint8_t g_answering = 0;          // the address that gives a block; 0: none
uint8_t g_running = 0;
uint8_t g_loaded = 0;
uint8_t g_tvSense = 0;
std::vector<uint32_t> g_modeFlags;

// Stands in for the EDID reader and touches no bus. Both paths return the same status, so the
// caller can learn of a block only from kMonHasEdid in the head's flags.
ChipStatus RecordRead(ChipContext* context, uint32_t head, uint32_t bus, uint8_t address,
                      uint32_t tries, uint32_t delay) {
    g_reads.push_back({head, bus, address, tries, delay});
    if (address == g_answering) {
        context->Monitor[head].Words[kMonFlags] |= kMonHasEdid;
        return context->Status;
    }
    return context->Status;  // the real read never leaves an error behind
}
ChipStatus Running(ChipContext* context, uint8_t* running) {
    *running = g_running;
    return context->Status;
}
ChipStatus Loaded(ChipContext* context, uint8_t* loaded) {
    *loaded = g_loaded;
    return context->Status;
}
ChipStatus Sense(ChipContext* context, uint8_t* connected) {
    context->TvSense = g_tvSense;
    *connected = g_tvSense != 0;
    return context->Status;
}
ChipStatus RecordMode(ChipContext* context, ModeRecord* mode) {
    g_modeFlags.push_back(mode->Flags);
    return context->Status;
}

class PvkFMonitor : public PvkFTest {
protected:
    // Puts the recorders into the tables after Init, so the chip under test calls them, and resets
    // their file-level state, which would otherwise carry over from the case before. The expected
    // reads name the buses set here: 5 for code 1 and 6 for code 2.
    ChipContext& Ready() {
        ChipContext& chip = Init();
        g_edidServices.ReadEdidBlock = RecordRead;
        g_crtc1Services.IsTimingRunning = Running;
        g_dacServices.SenseMonitorLoad = Loaded;
        g_pvkFServices.PvkFSetMode = RecordMode;
        chip.Ops.TvSenseConnection = Sense;
        chip.LinkedLinesBus = 5;
        chip.SecondMonitorBus = 6;
        g_reads.clear();
        g_modeFlags.clear();
        g_answering = 0;
        g_running = g_loaded = g_tvSense = 0;
        return chip;
    }
};

// With nothing answering, code 0 sets mode 0x1200000 before it senses a load: "no load" still
// shows that mode but no second read. Code 1 senses first, so "nothing sensed" sets no mode at
// all. A load brings a second read with 16 tries at 200000; running timing needs no mode and waits
// 1 instead.
TEST_F(PvkFMonitor, EachCodeReadsItsMonitor) {
    const struct {
        const char* name;
        uint32_t code;
        uint8_t answering, running, loaded, tvSense;
        std::vector<EdidRead> reads;
        std::vector<uint32_t> modes;
    } cases[] = {
        {"analog, answers", 0, 0xA0, 0, 0, 0, {{0, 0, 0xA0, 3, 0}}, {}},
        {"analog, woken with a load", 0, 0, 0, 1, 0,
         {{0, 0, 0xA0, 3, 0}, {0, 0, 0xA0, 16, 200000}}, {0x1200000}},
        {"analog, no load", 0, 0, 0, 0, 0, {{0, 0, 0xA0, 3, 0}}, {0x1200000}},
        {"analog, timing running", 0, 0, 1, 0, 0,
         {{0, 0, 0xA0, 3, 0}, {0, 0, 0xA0, 16, 1}}, {}},
        {"second, nothing sensed", 1, 0, 0, 0, 0, {{1, 5, 0xA0, 3, 0}}, {}},
        {"second, woken on head 2", 1, 0, 0, 0, 1,
         {{1, 5, 0xA0, 3, 0}, {1, 5, 0xA0, 16, 200000}}, {0x8480000, 0x180000}},
        {"digital, 0xA2 answers", 2, 0xA2, 0, 0, 0,
         {{1, 6, 0xA6, 3, 1}, {1, 6, 0xA2, 3, 1}}, {}},
        {"digital, nobody", 2, 0, 0, 0, 0,
         {{1, 6, 0xA6, 3, 1}, {1, 6, 0xA2, 3, 1}, {1, 6, 0xA0, 3, 1}}, {}},
        {"unknown code", 3, 0, 0, 0, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = Ready();
        PortDevice& port = board().AddPortDevice(0x74, 0, 1);
        port.SetPulledLow(0);
        chip.SecondDeviceAddress = 0x74;
        board().SetDword(0x3C10, 0);
        board().SetDac(0x1E, 0);
        board().SetDword(0x1E1C, 0xFF);
        board().SetCrtcExt(kCrtcExt1, 0);
        g_answering = c.answering;
        g_running = c.running;
        g_loaded = c.loaded;
        g_tvSense = c.tvSense;
        // Cleared after the presets, so the writes to 0x1E1C checked below are those of the read
        // alone.
        ClearLogs();
        EXPECT_EQ(chip.Ops.ReadMonitorEdid(&chip, c.code), kChipOk);
        EXPECT_EQ(g_reads, c.reads);
        EXPECT_EQ(g_modeFlags, c.modes);
        // Without an answer, bits 4 and 5 of the extension register end up set if the built-in
        // mode was used, and stay 0 if timing was already running.
        if (c.code == 0 && c.answering == 0) {
            EXPECT_EQ(board().CrtcExt(kCrtcExt1) & 0x30, c.running == 0 ? 0x30 : 0);
        }
        if (c.code == 1) {
            EXPECT_EQ(chip.PortShadow, 0x7Fu);
        }
        // 0xBF is the preset 0xFF with bit 6 cleared for the time of the reads.
        if (c.code == 2) {
            // 0x1E1C goes back whatever the reads reported.
            EXPECT_EQ(WritesTo(0x1E1C), (std::vector<uint32_t>{0xBF, 0xFF}));
            EXPECT_EQ(chip.PortShadow & 0x20, 0x20u);
        }
    }
}

}  // namespace
}  // namespace chiptest
