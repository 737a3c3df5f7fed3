// Buffers of a system in extended mode: image buffers the VGA cannot or should not hold go to
// the default host system and every operation on their ids reaches the host buffer; buffers
// with an explicit pixel format get a library buffer of that format over their memory. In base
// mode the host buffers' ids are unknown to the base operations.
#include <gtest/gtest.h>

#include "command/ErrorRecord.h"
#include "live/LiveFixture.h"
#include "live/state/DisplayState.h"

namespace {

constexpr long kHostSystem = 0x10000001;
constexpr long kImage = 0x4;
constexpr long kDibImage = 0x00400004;

class ExtendedBuffersTest : public test::LiveFixture {
protected:
    static long Inquire(long buffer, long item) { return test::InquireBuffer(buffer, item); }
};

TEST_F(ExtendedBuffersTest, APlainImageBufferIsDelegatedToTheHostSystem) {
    OpenSystem();
    QorTestClearLog();
    const long id = test::AllocBands(system_, 1, 320, 240, kImage);
    ASSERT_NE(0, id);
    EXPECT_EQ(0, Error());
    std::string log = CoreLog();
    EXPECT_NE(std::string::npos,
              log.find("CoreBufCreateOnMemory(0x10000001, 1, 320, 240, 8, 4, 0, 0, 0, "))
        << log;
    EXPECT_EQ(320, Inquire(id, 1002));
    EXPECT_EQ(240, Inquire(id, 1003));
    // The host buffer answers for itself: it is the buffer that the core holds.
    const long host = Inquire(id, 5020);
    QorTestBufferInfo info{};
    ASSERT_EQ(1, QorTestGetBufferInfo(host, &info));
    EXPECT_EQ(320, info.sizeX);

    QorTestClearLog();
    uint8_t pixels[4] = {1, 2, 3, 4};
    EXPECT_EQ(1, CoreBufTransferRectA(id, 0, 0, 2, 2, pixels));
    const long child = test::Child2d(id, 10, 20, 30, 40);
    ASSERT_NE(0, child);
    EXPECT_EQ(30, Inquire(child, 1002));
    log = CoreLog();
    EXPECT_NE(std::string::npos, log.find("CoreBufTransferRectA(" + Hex(host) + ", 0, 0, 2, 2"))
        << log;
    EXPECT_NE(std::string::npos, log.find("CoreBufChildBand(" + Hex(host) + ", -1, 10, 20, 30, 40"))
        << log;

    QorTestClearLog();
    EXPECT_EQ(1, CoreBufFree(child));
    EXPECT_EQ(1, CoreBufFree(id));
    log = CoreLog();
    EXPECT_NE(std::string::npos, log.find("CoreBufFree(" + Hex(host) + ")")) << log;
    EXPECT_EQ(0, QorTestGetBufferInfo(host, &info));
    EXPECT_EQ(0, Error());

    // A DIB is asked for: the VGA system holds it itself.
    QorTestClearLog();
    const long dib = test::AllocBands(system_, 1, 320, 240, kDibImage);
    ASSERT_NE(0, dib);
    EXPECT_EQ(std::string::npos,
              CoreLog().find("CoreBufCreateOnMemory(0x10000001, 1, 320, 240, 8, 0x00400004"));
    EXPECT_NE(0, Inquire(dib, 1010) & 0x400000);
    EXPECT_EQ(1, CoreBufFree(dib));
}

TEST_F(ExtendedBuffersTest, BaseModeTakesAHostBuffersIdAsUnknown) {
    OpenSystem();
    const long id = test::AllocBands(system_, 1, 64, 32, kImage);
    ASSERT_NE(0, id);
    ASSERT_EQ(1, CoreSysControl(system_, 2017, -9999));
    Inquire(id, 1002);
    EXPECT_EQ(2200, Error() / 10 * 10);
    const qor::app::DisplayAllocation display =
        driver.AllocDisplay(local_, "M_DEFAULT", 0x10000000, 0);
    ASSERT_NE(0, display.id);
    driver.SelectDisplay(local_, display.id, qor::LocalNumberOf(id), 0);
    const qor::app::DriverError error = driver.FetchDriverError();
    EXPECT_EQ(263, error.code);
    EXPECT_EQ(1, error.subCodes[0]);
    EXPECT_EQ(2, error.subCodes[1]);
    EXPECT_EQ(1, driver.FreeDisplay(local_, display.id));
    // Back in extended mode the id is the host buffer's again.
    ASSERT_EQ(1, CoreSysControl(system_, 2017, -9997));
    EXPECT_EQ(64, Inquire(id, 1002));
    EXPECT_EQ(1, CoreBufFree(id));
}

TEST_F(ExtendedBuffersTest, AnExplicitFormatGetsAViewOfThatFormatOverTheBuffer) {
    OpenSystem();
    QorTestClearLog();
    long id = 0;
    CoreBufCreateOnMemory(system_, 1, 10, 5, 8, 0x00600204, 0, 10, nullptr, &id);
    ASSERT_NE(0, id) << CoreLog();
    EXPECT_EQ(0, Error());
    // 10 pixels of 1 byte rounded up to whole words.
    EXPECT_EQ(12, Inquire(id, 1002));
    std::string log = CoreLog();
    const std::string view = "CoreBufCreateOnMemory(" + Hex(system_) +
                             ", 1, 10, 5, 8, 0x00400204, 0x88000000, 12, ";
    EXPECT_NE(std::string::npos, log.find(view)) << log;
    // The view is the buffer's library copy; the memory under both is the host buffer's (the VGA
    // takes no 0x200000 image without DirectDraw) or the VGA buffer's.
    const long formatView = Inquire(id, 5078);
    const long memory = Inquire(id, 5020);
    ASSERT_NE(0, formatView);
    EXPECT_EQ(10, Inquire(formatView, 1002));
    EXPECT_EQ(12, Inquire(formatView, 0x08000000));
    QorTestClearLog();
    EXPECT_EQ(1, CoreBufFree(id));
    log = CoreLog();
    const size_t viewFreed = log.find("CoreBufFree(" + Hex(formatView) + ")");
    const size_t memoryFreed = log.rfind("CoreBufFree(" + Hex(memory) + ")");
    EXPECT_NE(std::string::npos, viewFreed) << log;
    EXPECT_NE(std::string::npos, memoryFreed) << log;
    EXPECT_LT(viewFreed, memoryFreed) << log;
    EXPECT_EQ(0, Error());

    // Three bytes a pixel: 32 / 3 keeps 10.
    long colour = 0;
    CoreBufCreateOnMemory(system_, 3, 10, 5, 8, 0x00600004, 0, 10, nullptr, &colour);
    ASSERT_NE(0, colour);
    EXPECT_EQ(10, Inquire(colour, 1002));
    EXPECT_EQ(1, CoreBufFree(colour));
}

// A path-B buffer asked its own library buffer as a path-B buffer again, without end; a code
// without a pixel size divided by zero.
TEST_F(ExtendedBuffersTest, FormattedRequestsThatCannotBeMadeEndWithAnError) {
    OpenSystem();
    QorTestClearLog();
    long id = -1;
    CoreBufCreateOnMemory(system_, 1, 16, 16, 8, 0x00E00204, 0, 16, nullptr, &id);
    EXPECT_EQ(0, id);
    EXPECT_NE(0, Error());
    const std::string log = CoreLog();
    // The caller's, and the one of the library buffer, which the base allocation serves.
    EXPECT_EQ(2, Count(log, "CoreBufCreateOnMemory(" + Hex(system_))) << log;

    id = -1;
    QorTestClearLog();
    CoreBufCreateOnMemory(system_, 1, 10, 5, 8, 0x00600504, 0, 10, nullptr, &id);
    EXPECT_EQ(0, id);
    EXPECT_EQ(2222, Error()) << CoreLog();
}

TEST_F(ExtendedBuffersTest, TheBufferBeingGrabbedIsTheBufferItselfWithoutLiveGrab) {
    OpenSystem();
    const long host = test::AllocBands(system_, 1, 8, 8, kImage);
    const long dib = test::AllocBands(system_, 1, 8, 8, kDibImage);
    EXPECT_EQ(host, Inquire(host, 5015));
    EXPECT_EQ(dib, Inquire(dib, 5015));
    EXPECT_EQ(1, CoreBufFree(host));
    EXPECT_EQ(1, CoreBufFree(dib));
}

// The properties recorded at a selection against those the buffer has now, for a host buffer
// and for the VGA's own.
TEST_F(ExtendedBuffersTest, TheSameBufferIsShownWhileItKeepsItsShape) {
    OpenSystem();
    VgaSystem* system = System();
    ASSERT_NE(nullptr, system);
    ErrorRecord rec(nullptr);
    for (long attribute : {kImage, kDibImage}) {
        SCOPED_TRACE(attribute);
        const long id = test::AllocBands(system_, 1, 32, 16, attribute);
        ASSERT_NE(0, id);
        DisplayState state(nullptr);
        state.bufferSizeX_ = 32;
        state.bufferSizeY_ = 16;
        EXPECT_TRUE(system->IsSameBufferShown(qor::LocalNumberOf(id), &state, rec));
        state.bufferBands_ = 3;
        EXPECT_FALSE(system->IsSameBufferShown(qor::LocalNumberOf(id), &state, rec));
        EXPECT_EQ(1, CoreBufFree(id));
    }
}

}  // namespace
