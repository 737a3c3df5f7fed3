// The remote display functions through the stand-in core's senders and the real DLL: a buffer
// handed out without a window (0x6001) and then selected for display, its refusals, and the
// control and inquiry functions that stand for 0x040A and 0x0407.
#include "display/DisplayFixture.h"

#include "command/CoreApi.h"

namespace {

constexpr long kSizeX = 64;
constexpr long kSizeY = 48;

class DisplayRemoteTest : public test::DisplayFixture {
protected:
    // The buffer's host memory as the core reports it.
    static uintptr_t Host(long library) {
        return static_cast<uint32_t>(test::InquireBuffer(library, static_cast<long>(0x80000000u)));
    }
    int32_t External(long display, long buffer, int32_t* block) {
        return commands_.SelectWithoutWindow(local_, display, buffer, block);
    }
    long RemoteValue(long display, long item) {
        int32_t words[2] = {0, 0};
        commands_.RemoteInquire(local_, display, item, words);
        return words[0];
    }
};

TEST_F(DisplayRemoteTest, ABufferHandedOutWithoutAWindowIsThenSelectedWithoutOne) {
    long library = 0;
    const long buffer = Buffer(1, kSizeX, kSizeY, test::kImage | test::kBottomUp, &library);
    const long display = Display();
    int32_t block = -1;
    ASSERT_EQ(1, External(display, buffer, &block));
    ASSERT_NE(0, block);
    const auto* words = reinterpret_cast<const int32_t*>(static_cast<uintptr_t>(block));
    EXPECT_NE(0, words[0]) << "the buffer's BITMAPINFO";
    EXPECT_EQ(Host(library), static_cast<uint32_t>(words[2])) << "the pixels";
    EXPECT_EQ(Host(library), static_cast<uint32_t>(words[8])) << "the displayed pixels";
    EXPECT_EQ(1, Inquire(display, 3174));

    // Selected for display as well: still no window and no window thread.
    const long threads = test::ProcessThreads();
    ASSERT_EQ(1, Select(display, buffer));
    EXPECT_EQ(2, Inquire(display, 3174));
    EXPECT_EQ(nullptr, Window(display));
    EXPECT_EQ(0, Inquire(display, 3152));
    EXPECT_EQ(threads, test::ProcessThreads());
    EXPECT_EQ(buffer, Inquire(display, 3006));
    // Selected for display already: a repeat is refused.
    EXPECT_EQ(3, Select(display, buffer));
    EXPECT_EQ(2630, Error());

    // The display deselect ends the external use first.
    ASSERT_EQ(1, Select(display, 0));
    EXPECT_EQ(0, Inquire(display, 3174));
    EXPECT_EQ(0, Inquire(display, 3006));
    // Shown in the own window afterwards as usual.
    ASSERT_EQ(1, Select(display, buffer));
    EXPECT_EQ(3, Inquire(display, 3174));
    EXPECT_NE(nullptr, Window(display));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayRemoteTest, EndingTheExternalUseWritesTheBlockAndForgetsTheBuffer) {
    long first = 0, second = 0;
    const long one = Buffer(1, kSizeX, kSizeY, test::kImage | test::kBottomUp, &first);
    const long other = Buffer(1, 32, 16, test::kImage | test::kBottomUp, &second);
    const long display = Display();
    int32_t block = 0;
    ASSERT_EQ(1, External(display, one, &block));
    int32_t ended = 0;
    ASSERT_EQ(1, External(display, 0, &ended));
    EXPECT_EQ(block, ended);
    EXPECT_EQ(0, Inquire(display, 3174));
    // The first buffer is gone before the next selection releases what was described.
    EXPECT_EQ(1, CoreBufFree(first));
    ASSERT_EQ(1, External(display, other, &block));
    const auto* words = reinterpret_cast<const int32_t*>(static_cast<uintptr_t>(block));
    EXPECT_EQ(Host(second), static_cast<uint32_t>(words[2]));
    ASSERT_EQ(1, External(display, 0, &block));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(second));
}

TEST_F(DisplayRemoteTest, RefusedExternalSelections) {
    long mono = 0;
    const long buffer = Buffer(1, kSizeX, kSizeY, test::kImage | test::kBottomUp, &mono);
    // A band child: the stand-in core gives the driver's packed colour buffers no band
    // children, so the band is the first of a one-band buffer.
    long band = 0;
    CoreBufChildBand(mono, 0x1000, 0, 0, kSizeX, kSizeY, &band);
    ASSERT_NE(0, band) << qor::app::CoreLog();
    const long display = Display();
    struct Case {
        const char* what;
        long buffer;
    } cases[] = {{"a band child", qor::LocalNumberOf(band)},
                 {"an unknown buffer", 999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t block = -1;
        EXPECT_EQ(3, External(display, c.buffer, &block));
        EXPECT_EQ(2630, Error());
        EXPECT_EQ(0, block);
        EXPECT_EQ(0, Inquire(display, 3174));
    }
    // Shown in the own window: the buffer is the window's.
    ASSERT_EQ(1, Select(display, buffer));
    int32_t block = -1;
    EXPECT_EQ(3, External(display, buffer, &block));
    EXPECT_EQ(2630, Error());
    EXPECT_EQ(0, block);
    EXPECT_EQ(3, External(display, 0, &block));
    EXPECT_EQ(2660, Error());
    EXPECT_EQ(3, Inquire(display, 3174));
    // No display of that number.
    EXPECT_EQ(3, External(display + 7, buffer, &block));
    EXPECT_EQ(2180, Error());
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(band));
    EXPECT_EQ(1, CoreBufFree(mono));
}

TEST_F(DisplayRemoteTest, ControlAndInquiryFunctionsAreTheDisplayOperations) {
    const long display = Display();
    ASSERT_EQ(1, commands_.RemoteControl(local_, display, 3190, 8));
    EXPECT_EQ(8, Inquire(display, 3190));
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3192, 4));
    EXPECT_EQ(4, RemoteValue(display, 3192));
    EXPECT_EQ(3, commands_.RemoteControl(local_, display, 3190, 20));
    EXPECT_EQ(2243, Error());
    EXPECT_EQ(3, commands_.RemoteControl(local_, display, 4999, 0));
    EXPECT_EQ(2243, Error());
    int32_t word = -1;
    EXPECT_EQ(3, commands_.RemoteInquire(local_, display, 4999, &word));
    EXPECT_EQ(2201, Error());
    EXPECT_EQ(0, word);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

}  // namespace
