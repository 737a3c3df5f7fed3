// Windows NT 4: the heads of the maker's boards as its display driver describes them through
// private escapes (answered here by a scripted display driver), and the DirectDraw fall-back
// when the escapes cannot be trusted.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "standins/core/app/QorApp.h"
#include "support/DDrawInterposer.h"
#include "support/ScriptedDisplayDriver.h"
#include "vga/adapters/AdapterList.h"
#include "vga/adapters/ChipIds.h"
#include "vga/adapters/DisplayEscapes.h"

namespace {

using namespace display_escapes;
using test::ScriptedDisplayDriver;

// What the scripted driver says about its board; every escape answered unless switched off.
struct Board {
    int32_t across = 2;
    int32_t down = 1;
    uint32_t headWidth = 640;
    uint32_t headHeight = 480;
    uint32_t desktopWidth = 1280;
    uint32_t desktopHeight = 480;
    // GDI's screen size; 0 takes the desktop's.
    int screenWidth = 0;
    int screenHeight = 0;
    bool displayMode = true;
    bool pitch = true;
    bool pciIds = true;
    bool vgaInfo = true;
};

constexpr uint32_t kHeadMemory = 32u << 20;

uint32_t HeadOf(const void* input) {
    uint32_t head = 0;
    std::memcpy(&head, input, sizeof(head));
    return head;
}

void Script(ScriptedDisplayDriver& display, const Board& board) {
    const int32_t grid[2] = {board.across, board.down};
    display.Answer(kQueryHeadGrid, grid);
    if (board.displayMode) {
        const uint32_t mode[10] = {board.headWidth, board.headHeight, board.desktopWidth,
                                   board.desktopHeight, 16, 0, 0, 0, 0, 75};
        display.Answer(kQueryDisplayMode, mode);
    }
    if (board.pitch) {
        display.Answer(kQueryPitch, [](const void* in, int, void* out, int) {
            const uint32_t pitch = 1024 + HeadOf(in);
            std::memcpy(out, &pitch, sizeof(pitch));
            return 1;
        });
    }
    if (board.pciIds) {
        display.Answer(kQueryPciIds, [](const void* in, int, void* out, int) {
            const uint16_t ids[3] = {static_cast<uint16_t>(chip_ids::kMakerVendor),
                                     static_cast<uint16_t>(chip_ids::kPvkF + HeadOf(in)), 0};
            std::memcpy(out, ids, sizeof(ids));
            return 1;
        });
    }
    if (board.vgaInfo) {
        const int32_t across = board.across;
        display.Answer(kQueryVgaInfo, [across](const void* in, int, void* out, int size) {
            uint32_t info[15] = {};
            const uint32_t head = HeadOf(in);
            info[1] = kHeadMemory;
            info[10] = head % static_cast<uint32_t>(across);
            info[11] = head / static_cast<uint32_t>(across);
            info[14] = 0xD0000000u + (head << 24) + 0xB;  // low bits: flags of the driver
            std::memcpy(out, info, static_cast<size_t>(size) < sizeof(info) ? size : sizeof(info));
            return 1;
        });
    }
    display.SetDeviceCaps(HORZRES, board.screenWidth != 0 ? board.screenWidth
                                                           : static_cast<int>(board.desktopWidth));
    display.SetDeviceCaps(VERTRES, board.screenHeight != 0
                                       ? board.screenHeight
                                       : static_cast<int>(board.desktopHeight));
}

class AdapterListNt4Test : public ::testing::Test {
protected:
    void SetUp() override {
        QorTestReset();
        DestroyAdapterList();
    }
    void TearDown() override {
        DestroyAdapterList();
        EXPECT_EQ(0, display.OpenDisplayDcs()) << "the \"DISPLAY\" DC is deleted on every path";
        EXPECT_EQ(0, test::DDrawInterposer::LiveObjects());
        QorTestReset();
    }

    AdapterListNt4* Build() {
        AdapterListNt4* list = dynamic_cast<AdapterListNt4*>(GetAdapterList());
        EXPECT_NE(nullptr, list) << "this executable runs as Windows NT 4";
        return list;
    }

    ScriptedDisplayDriver display;
    test::DDrawInterposer ddraw;
};

TEST_F(AdapterListNt4Test, TheDriversHeadsBecomeTheAdapters) {
    Script(display, Board{});
    AdapterListNt4* list = Build();
    ASSERT_NE(nullptr, list);
    EXPECT_FALSE(list->UsedDirectDraw());
    ASSERT_EQ(2, list->RecordCount());
    EXPECT_TRUE(list->SeveralAdapters());
    EXPECT_FALSE(list->SecondHeadAddsNoDesktop());
    for (long head = 0; head < 2; ++head) {
        SCOPED_TRACE(head);
        const AdapterRecord* record = list->GetRecord(head);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(640, record->Width);
        EXPECT_EQ(480, record->Height);
        EXPECT_EQ(16, record->BitsPerPixel);
        EXPECT_EQ(75, record->RefreshRate);
        EXPECT_EQ(1024 + head, record->Pitch);
        EXPECT_EQ(chip_ids::kMakerVendor, record->VendorId);
        EXPECT_EQ(chip_ids::kPvkF + head, record->DeviceId);
        EXPECT_EQ(640 * head, record->DesktopRect.left);
        EXPECT_EQ(640 * head + 640, record->DesktopRect.right);
        EXPECT_EQ(0, record->DesktopRect.top);
        EXPECT_EQ(480, record->DesktopRect.bottom);
        EXPECT_EQ(0xD0000000u + (static_cast<uint32_t>(head) << 24), record->FrameBufferAddress);
        EXPECT_EQ(kHeadMemory, record->VideoMemorySize);
        EXPECT_EQ(0, record->EnumeratedByDirectDraw);
    }
    EXPECT_EQ(1, list->FindAdapterForRect(700, 10, 100, 100));
    EXPECT_EQ(0, ddraw.DirectDrawCreateCalls(test::DDrawInterposer::kAnywhere));
}

TEST_F(AdapterListNt4Test, ASecondHeadShowingTheSameDesktopAddsNoAdapter) {
    Board board;
    board.headWidth = 1280;
    board.headHeight = 1024;
    board.desktopWidth = 1280;
    board.desktopHeight = 1024;
    Script(display, board);
    AdapterListNt4* list = Build();
    ASSERT_NE(nullptr, list);
    EXPECT_FALSE(list->UsedDirectDraw());
    EXPECT_EQ(1, list->RecordCount());
    EXPECT_FALSE(list->SeveralAdapters());
    EXPECT_TRUE(list->SecondHeadAddsNoDesktop());
    EXPECT_EQ(1, display.Calls(kQueryVgaInfo)) << "only the head that is an adapter";
}

TEST_F(AdapterListNt4Test, AGridOfMoreHeadsThanTheTableKeepsSixteen) {
    Board board;
    board.across = 8;
    board.down = 4;
    board.headWidth = 160;
    board.headHeight = 120;
    board.desktopWidth = 1280;
    board.desktopHeight = 480;
    Script(display, board);
    AdapterListNt4* list = Build();
    ASSERT_NE(nullptr, list);
    EXPECT_FALSE(list->UsedDirectDraw());
    ASSERT_EQ(AdapterList::kMaxRecords, list->RecordCount());
    const AdapterRecord* last = list->GetRecord(15);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(7 * 160, last->DesktopRect.left);
    EXPECT_EQ(120, last->DesktopRect.top);
    EXPECT_EQ(nullptr, list->GetRecord(16));
    EXPECT_EQ(16, display.Calls(kQueryVgaInfo));
}

// Each of these makes the escapes untrustworthy; the list then comes from Wine's DirectDraw,
// and nothing the escapes described stays behind.
TEST_F(AdapterListNt4Test, UntrustworthyEscapesFallBackToDirectDrawAndLeaveNothingBehind) {
    struct Case {
        const char* what;
        void (*change)(Board&);
    };
    const Case cases[] = {
        {"the desktop of the escapes is not GDI's",
         [](Board& b) { b.screenWidth = 1024; b.screenHeight = 768; }},
        {"no VGA information", [](Board& b) { b.vgaInfo = false; }},
        {"no display mode", [](Board& b) { b.displayMode = false; }},
        {"no pitch", [](Board& b) { b.pitch = false; }},
        {"no PCI ids", [](Board& b) { b.pciIds = false; }},
        {"an empty grid", [](Board& b) { b.across = 0; }},
        {"a negative grid", [](Board& b) { b.across = -2; b.down = -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            ScriptedDisplayDriver scripted;
            Board board;
            c.change(board);
            Script(scripted, board);
            AdapterListNt4* list = Build();
            ASSERT_NE(nullptr, list);
            EXPECT_TRUE(list->UsedDirectDraw());
            ASSERT_EQ(1, list->RecordCount()) << "Wine's one monitor";
            EXPECT_FALSE(list->SeveralAdapters());
            EXPECT_FALSE(list->SecondHeadAddsNoDesktop());
            ASSERT_NE(nullptr, list->GetRecord(0));
            EXPECT_EQ(1, list->GetRecord(0)->EnumeratedByDirectDraw);
            EXPECT_EQ(0u, list->GetRecord(0)->FrameBufferAddress) << "no escape's address";
            EXPECT_EQ(0, list->FindAdapterForRect(5000, 5000, 10, 10));
            EXPECT_EQ(0, scripted.OpenDisplayDcs());
            DestroyAdapterList();
        }
    }
}

TEST_F(AdapterListNt4Test, TheVisionSystemsGraphicsIsFoundOnPci) {
    QorTestPciDevice device{};
    device.vendor = static_cast<long>(chip_ids::kOmbrixVendor);
    device.device = static_cast<long>(chip_ids::kOmbrixGraphicsDevice);
    device.classCode = 0x030000;
    ASSERT_EQ(0, QorTestPciAddDevice(&device));
    AdapterListNt4* list = Build();
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->UsedDirectDraw()) << "Wine's driver answers no escape";
    const AdapterRecord* record = list->GetRecord(0);
    ASSERT_NE(nullptr, record);
    EXPECT_TRUE(record->IsOmbrixGraphics());
    EXPECT_EQ(0x200u, record->GetFormat()) << "its 32-bit desktop shows as 8 bits";
}

}  // namespace
