// The displays' road to the board outputs through the linked driver, with a recording double
// in place of the board-output functions and a video-memory map whose only entry is a board
// that drives no desktop (an extra device).
#include "display/DisplayFixture.h"
#include "display/RecordingBoardOutputs.h"

#include "command/CoreApi.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"
#include "live/VgaSystem.h"
#include "support/LinkedDriver.h"
#include "vga/buffers/VideoMemoryMap.h"
#include "vga/driver/VgaDriver.h"

namespace {

constexpr uint32_t kBoardMemory = 0xC0000000u;
constexpr uint32_t kBoardBytes = 4u << 20;
constexpr long kTv = 0x200;
constexpr long kVideoMemory = 0x80000;
constexpr long kBgr32 = 0x1100;
constexpr long kMono8 = 0x200;
constexpr long kScaler = 0x40040000;
constexpr uint32_t kHead = 0x40000;

class BoardOutputRoadTest : public test::DisplayFixture {
protected:
    BoardOutputRoadTest() : DisplayFixture(&QDVgaCommandDecoder) {}

    void SetUp() override {
        DisplayFixture::SetUp();
        ASSERT_NE(nullptr, DriverSingleton);
        // The desktop's adapter, and the board as the extra device after it: a system of
        // device number 1 is on the board.
        VideoMemoryMap::Layout layout;
        layout.adapterCount = 1;
        layout.adapterFrameBuffers[0] = 0xE0000000u;
        layout.boardCount = 1;
        layout.boards[0].frameBuffer = kBoardMemory;
        layout.boards[0].videoMemory = kBoardBytes;
        layout.boards[0].headCount = 2;
        DriverSingleton->ReplaceVideoMemoryMap(new VideoMemoryMap(layout));
        ASSERT_NE(nullptr, QorTestMapPhysical(kBoardMemory, kBoardBytes, nullptr));
        outputs_ = new test::RecordingBoardOutputs();
        DriverSingleton->ReplaceBoardOutputs(outputs_);
        ASSERT_NE(0, CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", 1, 0, &boardSystem_));
        desktopLocal_ = local_;
        local_ = qor::LocalNumberOf(boardSystem_);
        ASSERT_EQ(1, commands_.ControlSystem(local_, 2017, -9999));
    }
    void TearDown() override {
        if (boardSystem_ != 0) {
            CoreSysFree(boardSystem_);
        }
        DisplayFixture::TearDown();
    }

    // The error of the last command as code * 10 + sub-code, 0 when none.
    long ErrorOf(int32_t status) { return (status & 2) != 0 ? Error() : 0; }

    // A monochrome buffer in the board's memory, by its library id.
    long BoardMono(long sizeX, long sizeY) {
        return test::AllocBands(boardSystem_, 1, sizeX, sizeY,
                                test::kImage | kVideoMemory | 0x800000 | kMono8);
    }
    // A scaler display on head 1, keyed by the display with mode 2 and a colour (white-box).
    long ScalerDisplay() {
        const long display = Display(1, kScaler, "Q_DEFAULT");
        VgaSystem* system = DriverSingleton->FindSystem(local_);
        VgaDisplay* record = system != nullptr ? system->DisplayRecord(display) : nullptr;
        if (record != nullptr) {
            record->keyMode_ = 2;
            record->keyColor_ = 0x123456;
        }
        return display;
    }
    VgaDisplay* Record(long display) {
        VgaSystem* system = DriverSingleton->FindSystem(local_);
        return system != nullptr ? system->DisplayRecord(display) : nullptr;
    }

    test::RecordingBoardOutputs* outputs_ = nullptr;
    long boardSystem_ = 0;
    long desktopLocal_ = 0;
};

TEST_F(BoardOutputRoadTest, AllocationTakesTheOutputFlagsAndFreeGivesThemBack) {
    const long flags = kTv | 0x40C00000 | 0x100 | 0x10;
    const qor::app::DisplayAllocation made = commands_.AllocDisplay(local_, "Q_NTSC", 1, flags);
    ASSERT_EQ(0, ErrorOf(made.status));
    ASSERT_NE(0, made.id);
    const auto allocs = outputs_->Named("Allocate");
    ASSERT_EQ(1u, allocs.size());
    EXPECT_EQ(0, allocs[0].board);
    EXPECT_EQ(1, allocs[0].head);
    EXPECT_EQ(static_cast<uint32_t>(flags) & 0x40C40200u, allocs[0].flags);
    EXPECT_EQ("Q_NTSC", allocs[0].format);
    EXPECT_EQ(0, allocs[0].a);
    EXPECT_TRUE(outputs_->Named("Free").empty());

    ASSERT_EQ(0, ErrorOf(commands_.FreeDisplay(local_, made.id)));
    const auto frees = outputs_->Named("Free");
    ASSERT_EQ(1u, frees.size());
    EXPECT_EQ(1, frees[0].head);
    EXPECT_EQ(static_cast<uint32_t>(flags) & 0x40040200u, frees[0].flags);
}

TEST_F(BoardOutputRoadTest, RefusedAllocationsRecordTheirCodeAndMakeNoDisplay) {
    struct Case {
        long result;
        long error;
    } cases[] = {{1, 2651}, {279, 2790}, {292, 2920}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        outputs_->allocateResult = c.result;
        const qor::app::DisplayAllocation made = commands_.AllocDisplay(local_, "Q_PAL", 0, kTv);
        EXPECT_EQ(c.error, ErrorOf(made.status));
        EXPECT_EQ(0, made.id);
    }
    EXPECT_TRUE(outputs_->Named("Free").empty()) << "nothing was made";
}

TEST_F(BoardOutputRoadTest, ALaterFailureOfTheAllocationFreesTheOutput) {
    // The display table is full: every later step of the allocation fails after the output
    // was made, and the output is freed again.
    std::vector<long> displays;
    for (int i = 0; i < 80; ++i) {
        const qor::app::DisplayAllocation made = commands_.AllocDisplay(local_, "Q_NTSC", 0, kTv);
        if (made.id == 0) {
            EXPECT_EQ(2080, Error());
            break;
        }
        displays.push_back(made.id);
    }
    ASSERT_LT(displays.size(), 80u);
    EXPECT_EQ(displays.size() + 1, outputs_->Named("Allocate").size());
    EXPECT_EQ(1u, outputs_->Named("Free").size());
    for (long id : displays) {
        commands_.FreeDisplay(local_, id);
    }
    EXPECT_EQ(displays.size() + 1, outputs_->Named("Free").size());
}

TEST_F(BoardOutputRoadTest, SelectShowsBuffersOfTheFrameBufferOnly) {
    const long display = Display(0, kTv, "Q_NTSC");
    ASSERT_EQ(1, commands_.ControlSystem(local_, 2053, -9997));
    const long library = test::AllocBands(boardSystem_, 3, 1024, 768,
                                          test::kImage | kVideoMemory | 0x800000 | kBgr32);
    ASSERT_NE(0, library) << Error();
    const long inBoard = qor::LocalNumberOf(library);
    ASSERT_EQ(0, ErrorOf(Select(display, inBoard)));
    auto selects = outputs_->Named("Select");
    ASSERT_EQ(1u, selects.size());
    EXPECT_EQ(static_cast<uint32_t>(kTv), selects[0].flags);
    EXPECT_EQ(library, selects[0].a) << "the buffer by its library id";
    EXPECT_EQ(inBoard, Inquire(display, 3006));

    const long hostLibrary = test::AllocBands(boardSystem_, 1, 64, 64, test::DibRequest(test::kImage));
    const long host = qor::LocalNumberOf(hostLibrary);
    EXPECT_EQ(2811, ErrorOf(Select(display, host)));
    EXPECT_EQ(1u, outputs_->Named("Select").size());

    outputs_->selectResult = 297;
    EXPECT_EQ(2970, ErrorOf(Select(display, inBoard)));
    outputs_->selectResult = 0;

    // A deselect reaches the board only with bit 0 of the extra value.
    outputs_->shown = 1;
    EXPECT_EQ(0, ErrorOf(commands_.SelectDisplay(local_, display, 0, 1)));
    const auto deselects = outputs_->Named("Deselect");
    ASSERT_EQ(2u, deselects.size());
    EXPECT_EQ(static_cast<uint32_t>(kTv), deselects[0].flags);
    EXPECT_EQ(0, Inquire(display, 3006));
    ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
    CoreBufFree(library);
    CoreBufFree(hostLibrary);
}

TEST_F(BoardOutputRoadTest, BoardItemsGoToTheBoardOutput) {
    const long display = Display(1, kTv, "Q_NTSC");
    for (long item : {1026L, 1039L, 1099L}) {
        SCOPED_TRACE(item);
        outputs_->calls.clear();
        EXPECT_EQ(0, ErrorOf(commands_.ControlDisplay(local_, display, item, 128)));
        const auto controls = outputs_->Named("Control");
        ASSERT_EQ(1u, controls.size());
        EXPECT_EQ(item, controls[0].a);
        EXPECT_EQ(128, controls[0].b);
        EXPECT_EQ(1, controls[0].head);
        outputs_->inquireAnswer = 178;
        EXPECT_EQ(178, Inquire(display, item));
    }
    outputs_->controlResult = 295;
    EXPECT_EQ(2950, ErrorOf(commands_.ControlDisplay(local_, display, 1027, 0)));
    // 1025 and 1100 lie outside the display's board items.
    outputs_->calls.clear();
    commands_.ControlDisplay(local_, display, 1025, -9997);
    Error();
    EXPECT_TRUE(outputs_->Named("Control").empty());

    // The board's size when it knows one, the screen's otherwise.
    outputs_->inquireAnswer = 640;
    EXPECT_EQ(640, Inquire(display, 1002));
    outputs_->inquireAnswer = 0;
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), Inquire(display, 1002));
    ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(BoardOutputRoadTest, TheWindowsKeyChoiceKeysTheScaler) {
    const long display = Display(1, 0x40040000, "Q_DEFAULT");
    VgaSystem* system = DriverSingleton->FindSystem(local_);
    ASSERT_NE(nullptr, system);
    VgaDisplay* record = system->DisplayRecord(display);
    ASSERT_NE(nullptr, record);
    record->keyMode_ = 2;
    record->keyColor_ = 0x123456;
    for (const long choice : {-9997L, -9999L}) {
        SCOPED_TRACE(choice);
        outputs_->calls.clear();
        ASSERT_EQ(0, ErrorOf(commands_.ControlDisplay(local_, display, 3023, choice)));
        EXPECT_EQ(choice, Inquire(display, 3023));
        const auto keys = outputs_->Named("Key");
        ASSERT_EQ(1u, keys.size());
        EXPECT_EQ(1, keys[0].head);
        EXPECT_EQ(0x40040000u, keys[0].flags);
        EXPECT_EQ(choice == -9997 ? 2 : 3, keys[0].a) << "the display's key mode, or 3";
        EXPECT_EQ(0x123456, keys[0].b);
    }
    // A TV output has no scaler to key.
    const long tv = Display(0, kTv, "Q_NTSC");
    outputs_->calls.clear();
    ASSERT_EQ(0, ErrorOf(commands_.ControlDisplay(local_, tv, 3023, -9997)));
    EXPECT_TRUE(outputs_->Named("Key").empty());
    ASSERT_EQ(1, commands_.FreeDisplay(local_, tv));
    ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(BoardOutputRoadTest, TheConversionBufferIsShownOnTheBoardHeadInItsFormat) {
    ASSERT_EQ(1, commands_.ControlSystem(local_, 2053, -9997));
    const long image = BoardMono(640, 480);
    ASSERT_NE(0, image) << Error();
    struct Case {
        long depth;
        long bands;
        long format;
    } cases[] = {{32, 3, kBgr32}, {16, 3, kBgr32}, {8, 1, kMono8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        outputs_->answers[3032] = c.depth;
        const long display = ScalerDisplay();
        ASSERT_NE(nullptr, Record(display));
        outputs_->shown = 1;  // the head shows the desktop: no colour buffer is made for it
        ASSERT_EQ(0, ErrorOf(Select(display, qor::LocalNumberOf(image))));
        outputs_->calls.clear();
        ASSERT_EQ(0, ErrorOf(commands_.ControlDisplay(local_, display, 3016, -9997)));
        const long conversion = Inquire(display, 3015);
        ASSERT_NE(0, conversion);
        EXPECT_EQ(c.bands, CoreBufInquire(conversion, 1005, nullptr));
        EXPECT_EQ(c.format, CoreBufInquire(conversion, 1010, nullptr) & 0x3F00);
        EXPECT_EQ(640, CoreBufInquire(conversion, 1002, nullptr));
        EXPECT_EQ(1, Record(display)->window_->boardHeadConversion_);

        const auto selects = outputs_->Named("Select");
        ASSERT_EQ(1u, selects.size());
        EXPECT_EQ(kHead, selects[0].flags) << "on the head, under the scaler";
        EXPECT_EQ(1, selects[0].head);
        EXPECT_EQ(conversion, selects[0].a);
        const auto keys = outputs_->Named("Key");
        ASSERT_EQ(1u, keys.size());
        EXPECT_EQ(static_cast<uint32_t>(kScaler), keys[0].flags);
        EXPECT_EQ(2, keys[0].a) << "the window keys with the display's key";
        EXPECT_EQ(0x123456, keys[0].b);
        // The head merges the two: no underlay buffer as a window display would make.
        EXPECT_EQ(0, Inquire(display, 3201));
        EXPECT_EQ(-9997, Inquire(display, 3031));

        outputs_->calls.clear();
        ASSERT_EQ(0, ErrorOf(commands_.ControlDisplay(local_, display, 3016, -9999)));
        EXPECT_EQ(0, Inquire(display, 3015));
        const auto deselects = outputs_->Named("Deselect");
        ASSERT_EQ(1u, deselects.size()) << "the head does not go on with a freed buffer";
        EXPECT_EQ(kHead, deselects[0].flags);
        EXPECT_EQ(conversion, deselects[0].a);
        EXPECT_EQ(-9997, Inquire(display, 3031));
        ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
    }
    CoreBufFree(image);
}

TEST_F(BoardOutputRoadTest, ConversionOnlyOnAScalerHeadOfABoardOfItsOwn) {
    // A TV output has no head under a scaler: its conversion buffer is the window's.
    const long tv = Display(0, kTv, "Q_NTSC");
    outputs_->calls.clear();
    ASSERT_EQ(0, ErrorOf(commands_.ControlDisplay(local_, tv, 3016, -9997)));
    EXPECT_EQ(0, Record(tv)->window_->boardHeadConversion_);
    EXPECT_TRUE(outputs_->calls.empty());
    ASSERT_EQ(1, commands_.FreeDisplay(local_, tv));
}

TEST_F(BoardOutputRoadTest, SelectionsKeepTheConversionBufferOnTheBoardHead) {
    ASSERT_EQ(1, commands_.ControlSystem(local_, 2053, -9997));
    const long large = BoardMono(640, 480);
    const long small = BoardMono(320, 240);
    ASSERT_NE(0, large) << Error();
    ASSERT_NE(0, small) << Error();
    outputs_->answers[3032] = 32;
    const long display = ScalerDisplay();
    ASSERT_EQ(0, ErrorOf(commands_.ControlDisplay(local_, display, 3016, -9997)));
    EXPECT_EQ(0, Inquire(display, 3015)) << "only the mode without a selection";
    EXPECT_TRUE(outputs_->Named("Select").empty());

    // The conversion buffer goes onto the empty head first, so that no colour buffer is made
    // for it, and the image through the scaler after it.
    outputs_->calls.clear();
    ASSERT_EQ(0, ErrorOf(Select(display, qor::LocalNumberOf(large))));
    const long first = Inquire(display, 3015);
    ASSERT_NE(0, first);
    auto selects = outputs_->Named("Select");
    ASSERT_EQ(2u, selects.size());
    EXPECT_EQ(kHead, selects[0].flags);
    EXPECT_EQ(first, selects[0].a);
    EXPECT_EQ(static_cast<uint32_t>(kScaler), selects[1].flags);
    EXPECT_EQ(large, selects[1].a);
    EXPECT_EQ(1u, outputs_->Named("Key").size());

    // Another size: a new conversion buffer replaces the old on the head.
    outputs_->calls.clear();
    ASSERT_EQ(0, ErrorOf(Select(display, qor::LocalNumberOf(small))));
    const long second = Inquire(display, 3015);
    ASSERT_NE(0, second);
    EXPECT_EQ(320, CoreBufInquire(second, 1002, nullptr));
    selects = outputs_->Named("Select");
    ASSERT_EQ(2u, selects.size());
    EXPECT_EQ(kHead, selects[0].flags);
    EXPECT_EQ(second, selects[0].a);
    EXPECT_TRUE(outputs_->Named("Deselect").empty());

    // A colour image through the scaler (capability bit 0): a buffer of its layout is kept
    // from one selection to the next, and shown again after a deselect that cleared the head.
    outputs_->answers[1010] = 1;
    const long colour = test::AllocBands(boardSystem_, 3, 320, 240,
                                         test::kImage | kVideoMemory | 0x800000 | kBgr32);
    ASSERT_NE(0, colour) << Error();
    ASSERT_EQ(0, ErrorOf(Select(display, qor::LocalNumberOf(colour))));
    const long kept = Inquire(display, 3015);
    ASSERT_EQ(0, ErrorOf(commands_.SelectDisplay(local_, display, 0, 1)));
    EXPECT_EQ(0, outputs_->shown);
    outputs_->calls.clear();
    ASSERT_EQ(0, ErrorOf(Select(display, qor::LocalNumberOf(colour))));
    EXPECT_EQ(kept, Inquire(display, 3015));
    selects = outputs_->Named("Select");
    ASSERT_EQ(2u, selects.size());
    EXPECT_EQ(kHead, selects[0].flags);
    EXPECT_EQ(kept, selects[0].a);
    EXPECT_EQ(colour, selects[1].a);
    // Already on the head: not shown again.
    outputs_->calls.clear();
    ASSERT_EQ(0, ErrorOf(Select(display, qor::LocalNumberOf(colour))));
    EXPECT_EQ(1u, outputs_->Named("Select").size());
    outputs_->answers.erase(1010);

    // A head that refuses the buffer: the error is recorded.
    outputs_->calls.clear();
    outputs_->selectResult = 212;
    EXPECT_EQ(2120, ErrorOf(Select(display, qor::LocalNumberOf(large))));
    outputs_->selectResult = 0;

    // Freeing the display takes the conversion buffer off the head before it goes.
    outputs_->calls.clear();
    ASSERT_EQ(0, ErrorOf(Select(display, qor::LocalNumberOf(large))));
    const long last = Inquire(display, 3015);
    outputs_->calls.clear();
    ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
    const auto deselects = outputs_->Named("Deselect");
    ASSERT_EQ(1u, deselects.size());
    EXPECT_EQ(kHead, deselects[0].flags);
    EXPECT_EQ(last, deselects[0].a);
    ASSERT_FALSE(outputs_->calls.empty());
    EXPECT_EQ("Free", outputs_->calls.back().name);
    CoreBufFree(large);
    CoreBufFree(small);
    CoreBufFree(colour);
}

// Without a board device of its own, a desktop adapter takes a TV display only with a display
// number and a 32-bit desktop.
class DesktopBoardOutputTest : public test::DisplayFixture {
protected:
    DesktopBoardOutputTest() : DisplayFixture(&QDVgaCommandDecoder) {}
};

TEST_F(DesktopBoardOutputTest, ADesktopAdapterRefusesTvDisplays) {
    const qor::app::DisplayAllocation zero = commands_.AllocDisplay(local_, "Q_NTSC", 0, kTv);
    EXPECT_EQ(0, zero.id);
    EXPECT_EQ(2651, Error());
    const qor::app::DisplayAllocation one = commands_.AllocDisplay(local_, "Q_NTSC", 1, kTv);
    EXPECT_EQ(0, one.id);
    // No board of the maker pairs with the adapter: not present; on a 16-bit desktop the
    // depth is refused first.
    HDC screen = GetDC(nullptr);
    const long depth = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(depth == 32 ? 2651 : 2490, Error());
}

}  // namespace
