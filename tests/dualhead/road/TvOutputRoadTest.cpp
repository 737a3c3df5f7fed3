// A TV output end to end (black-box): an application's VGA system on a PvkJ that the stand-in
// core hosts beside a desktop on another adapter, its TV display allocated, shown, controlled
// and freed through the core and DIVEDU.DLL, and what reached the board's registers, DAC and
// TV encoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "HostedTvBoard.h"
#include "standins/core/app/ObjectIds.h"
#include "standins/core/app/QorApp.h"
#include "vga/CoreBufferCalls.h"

namespace {

using roadtest::kBoardMemory;

constexpr long kImage = 0x4;
constexpr long kTv = 0x200;
constexpr long kVideoMemory = 0x80000;
constexpr long kBgr32 = 0x1100;
constexpr long kEnable = -9997;
constexpr long kItemPhysical = 0x40000000;

class TvOutputRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        QorTestReset();
        ASSERT_TRUE(board_.Host()) << board_.Why();
        buffersBefore_ = QorTestBufferCount();
        ASSERT_NE(0, CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", 1, 0, &system_))
            << test::FetchPendingError();
        local_ = qor::LocalNumberOf(system_);
        // Base mode: the displays' own operations, as the core's nested requests reach them.
        ASSERT_EQ(1, commands_.ControlSystem(local_, 2017, -9999));
    }
    void TearDown() override {
        for (long buffer : buffers_) {
            CoreBufFree(buffer);
        }
        if (system_ != 0) {
            CoreSysFree(system_);
        }
        EXPECT_EQ(buffersBefore_, QorTestBufferCount()) << "a core buffer was left";
        char failures[256] = "";
        EXPECT_EQ(0, QorTestTrapFailures(failures, sizeof failures)) << failures;
    }

    long SystemItem(long item) {
        int32_t words[2] = {0x5A5A, 0};
        CoreSysInquire(system_, item, words);
        return words[0];
    }
    long DisplayItem(long display, long item) {
        int32_t words[2] = {0x5A5A, 0};
        commands_.InquireDisplay(local_, display, item, words);
        return words[0];
    }
    // A TV display on head 0; 0 with the driver's error recorded.
    long TvDisplay(const char* standard) {
        return commands_.AllocDisplay(local_, standard, 0, kTv).id;
    }
    // The driver's error of the last command as code * 10 + first sub-code, 0 when none.
    long ErrorOf(int32_t status) {
        if ((status & 2) == 0) {
            return 0;
        }
        const qor::app::DriverError error = commands_.FetchDriverError();
        return error.code * 10 + error.subCodes[0];
    }
    long Error() { return ErrorOf(2); }
    long HeapBuffer(long sizeX, long sizeY) {
        const long buffer =
            test::AllocBands(system_, 3, sizeX, sizeY, kImage | kVideoMemory | kBgr32);
        if (buffer > 0) {
            buffers_.push_back(buffer);
        }
        return buffer;
    }

    roadtest::HostedTvBoard board_;
    qor::app::Commands commands_;
    long system_ = 0;
    long local_ = 0;
    long buffersBefore_ = 0;
    std::vector<long> buffers_;
};

TEST_F(TvOutputRoadTest, TheDriversTableHoldsTheBoardAsAnExtraDevice) {
    EXPECT_EQ(kEnable, SystemItem(2018)) << "an extra device";
    EXPECT_EQ(long(roadtest::kBoardBytes), SystemItem(2288));
    EXPECT_EQ(2, SystemItem(2002)) << "heads";
    EXPECT_EQ(1, SystemItem(2019)) << "capability flags";
    EXPECT_EQ(2u, board_.PciConfig(4) & 2) << "memory space enabled";

    // Output type 2 has no PAL; the refusal leaves the board free for the next output.
    EXPECT_EQ(0, TvDisplay("Q_PAL"));
    EXPECT_EQ(2590, Error());
    const long display = TvDisplay("Q_NTSC_YC");
    ASSERT_NE(0, display) << Error();
    EXPECT_EQ(0, ErrorOf(commands_.FreeDisplay(local_, display)));
}

TEST_F(TvOutputRoadTest, NtscIsAllocatedShownControlledAndFreed) {
    const uint32_t clockBefore = board_.PciConfig(0x54);
    const long display = TvDisplay("Q_NTSC");
    ASSERT_NE(0, display) << Error();
    EXPECT_EQ(0x90A409u, board_.PciConfig(0x54));
    EXPECT_EQ(0x02780310u, board_.Register(0x3C14));
    EXPECT_EQ(0x00EF0105u, board_.Register(0x3C1C));
    EXPECT_EQ(120, board_.Encoder(8));
    EXPECT_EQ(0, board_.Encoder(62));
    EXPECT_EQ(640, DisplayItem(display, 1002));
    EXPECT_EQ(480, DisplayItem(display, 1003));
    EXPECT_EQ(178, DisplayItem(display, 1039));

    // The heap's second buffer, behind the first's 3 MB.
    ASSERT_GT(HeapBuffer(1024, 768), 0) << test::FetchPendingError();
    const long second = HeapBuffer(1024, 768);
    ASSERT_GT(second, 0) << test::FetchPendingError();
    ASSERT_EQ(long(kBoardMemory + 0x300000), test::InquireBuffer(second, kItemPhysical));
    board_.ClearLog();
    ASSERT_EQ(0, ErrorOf(commands_.SelectDisplay(local_, display, qor::LocalNumberOf(second))));
    EXPECT_EQ(8192u, board_.Register(0x3C40));
    EXPECT_EQ(0x300000u, board_.Register(0x3C2C));
    EXPECT_EQ(0x301000u, board_.Register(0x3C28));
    EXPECT_EQ(12, board_.Dac(0x8E));
    EXPECT_EQ(94, board_.Dac(0x8F));
    EXPECT_EQ(0x03, board_.Dac(0x8D));
    EXPECT_EQ(1u, board_.Register(0x3C10) & 1) << "the second CRTC on";
    EXPECT_EQ(5, board_.Encoder(128));
    EXPECT_EQ(kEnable, DisplayItem(display, 1047));

    ASSERT_EQ(0, ErrorOf(commands_.ControlDisplay(local_, display, 1039, 128)));
    EXPECT_EQ(163, board_.Encoder(30));
    EXPECT_EQ(127, DisplayItem(display, 1039));

    const long small = HeapBuffer(320, 240);
    ASSERT_GT(small, 0) << test::FetchPendingError();
    EXPECT_EQ(2970, ErrorOf(commands_.SelectDisplay(local_, display, qor::LocalNumberOf(small))))
        << "smaller than the TV picture";

    EXPECT_EQ(0, ErrorOf(commands_.FreeDisplay(local_, display)));
    EXPECT_EQ(clockBefore, board_.PciConfig(0x54));
    EXPECT_EQ(0u, board_.Register(0x3C10) & 1) << "the second CRTC off";
}

}  // namespace
