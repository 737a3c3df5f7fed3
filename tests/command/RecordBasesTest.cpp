// The shared bases of display and buffer records, and the development-host probe.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "command/FunctionCodes.h"
#include "command/RecordBases.h"
#include "vga/buffers/TileHeap.h"

namespace {

TEST(DisplayRecordBase, StartsWithTheLibrarysInitialAttributes) {
    long status = -1;
    DisplayRecordBase record("Q_DEFAULT", 2, 0x1000000, &status);
    EXPECT_EQ(0, status);
    EXPECT_STREQ("Q_DEFAULT", record.Name());
    EXPECT_EQ(9u, std::strlen(record.Name()));
    EXPECT_EQ(2, record.displayNumber_);
    EXPECT_EQ(0x1000000, record.initFlags_);
    EXPECT_EQ(3, record.value1006_);
    EXPECT_EQ(1, record.zoomX_);
    EXPECT_EQ(1.0, record.zoomFactorY_);
    EXPECT_EQ(VALUE_DEFAULT, record.keyColor_);
    record.SetName("Q_NTSC");
    EXPECT_STREQ("Q_NTSC", record.Name());
}

class RecordingHeap : public TileHeap {
public:
    void ReleaseTiles(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint8_t mask) override {
        calls.push_back({x, y, w, h, mask});
    }
    struct Call {
        uint32_t x, y, w, h;
        uint8_t mask;
    };
    std::vector<Call> calls;
};

TEST(PendingReleaseList, ReleasesPendingTilesNewestFirstWhenItGoes) {
    RecordingHeap heap;
    {
        long status = -1;
        PendingReleaseList list(&status);
        EXPECT_EQ(0, status);
        list.Push(new PendingReleaseRecord(1, 2, 3, 4, 0x01, &heap));
        list.Push(new PendingReleaseRecord(5, 6, 7, 8, 0x80, &heap));
    }
    ASSERT_EQ(2u, heap.calls.size());
    EXPECT_EQ(5u, heap.calls[0].x);
    EXPECT_EQ(0x80, heap.calls[0].mask);
    EXPECT_EQ(4u, heap.calls[1].h);

    long status = -1;
    { PendingReleaseList empty(&status); }
    EXPECT_EQ(2u, heap.calls.size());
}

TEST(IsDebugHost, KnowsDevelopmentHostsByName) {
    struct Case {
        const char* file;
        bool host;
    };
    const Case cases[] = {
        {"vb6.exe", true}, {"VBA.EXE", true}, {"Vb5.ExE", true}, {"vb6.exe.manifest", true},
        {"VB6X.EXE", false}, {"MYVB6.EXE", false}, {"vb6.ex", false}, {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.host, IsDevelopmentHostName(c.file)) << c.file;
    }
    // The test itself runs without a debugger under a name of its own.
    EXPECT_FALSE(IsDebugHost());
}

}  // namespace
