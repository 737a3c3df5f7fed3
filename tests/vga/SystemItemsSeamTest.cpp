// System items on adapters that Wine does not have: a display driver that stretches top-down
// DIBs, and DirectDraw with overlays, the maker's PCI ids and a known video memory.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "command/DriverFixture.h"
#include "command/FunctionCodes.h"
#include "standins/core/app/QorTestApi.h"
#include "live/VgaSystem.h"
#include "support/DDrawInterposer.h"
#include "support/ScriptedDisplayDriver.h"
#include "vga/adapters/AdapterList.h"
#include "vga/adapters/ChipIds.h"

namespace {

class SystemItemsSeamTest : public test::LinkedDriverTest {
protected:
    // Uses EXPECT because a fatal ASSERT returns without a value and so cannot stand in a function
    // that returns one.
    long Alloc() {
        const qor::app::SystemAllocation allocation = driver.AllocVgaSystem();
        EXPECT_EQ(1, allocation.status);
        return allocation.id;
    }
    // A refused inquiry fails the test with the item number but lets it go on, with 0 as the value
    // if nothing was written.
    int32_t Value(long sys, long item) {
        int32_t value = 0;
        EXPECT_EQ(1, driver.InquireSystem(sys, item, &value)) << item;
        return value;
    }
};

// Answers QUERYDIBSUPPORT with the flags, the escape itself with `result`.
void AnswerDibSupport(test::ScriptedDisplayDriver& display, DWORD flags, int result) {
    // A Handler, not the lambda itself, which the output-copying overload would take.
    const test::ScriptedDisplayDriver::Handler handler = [flags, result](const void*, int,
                                                                        void* output, int) {
        // The flags are written whatever the result, so a case with a failing result differs from
        // a good one in the result alone.
        std::memcpy(output, &flags, sizeof(flags));
        return result;
    };
    display.Answer(QUERYDIBSUPPORT, handler);
}

// The answer is scripted before the system is allocated, because the question has already been
// asked once by the time Alloc returns.
TEST_F(SystemItemsSeamTest, ADriverThatStretchesTopDownDibsGetsThemByDefault) {
    test::ScriptedDisplayDriver display;
    AnswerDibSupport(display, QDI_STRETCHDIB | QDI_SETDIBITS, 1);
    const long sys = Alloc();
    ASSERT_EQ(1, display.Calls(QUERYDIBSUPPORT));
    const std::vector<unsigned char> query = display.LastInput(QUERYDIBSUPPORT);
    // The 40 bytes of BITMAPINFOHEADER and 4 more.
    ASSERT_EQ(44u, query.size());
    BITMAPINFOHEADER header;
    std::memcpy(&header, query.data(), sizeof(header));
    EXPECT_EQ(40u, header.biSize);
    EXPECT_EQ(100, header.biWidth);
    EXPECT_EQ(-100, header.biHeight) << "the question is about top-down DIBs";
    EXPECT_EQ(8, header.biBitCount);
    // 100 rows of 100 one-byte pixels; 100 is already a multiple of 4, so the rows need no
    // padding.
    EXPECT_EQ(10000u, header.biSizeImage);
    EXPECT_EQ(11803, header.biXPelsPerMeter);

    EXPECT_EQ(VALUE_DISABLE, Value(sys, 2055));
    EXPECT_EQ(1, driver.ControlSystem(sys, 2055, VALUE_ENABLE));
    // Disabling is accepted here because the escape reported the stretch flag; item 2055 then
    // reads as it did by default.
    EXPECT_EQ(1, driver.ControlSystem(sys, 2055, VALUE_DISABLE)) << "top-down DIBs work here";
    EXPECT_EQ(VALUE_DISABLE, Value(sys, 2055));
}

TEST_F(SystemItemsSeamTest, OnlyAnAnsweredEscapeWithTheStretchFlagCounts) {
    struct Case {
        DWORD flags;
        int result;
    };
    // A result whose low 16 bits are 0 is a failed escape, whatever it wrote.
    const Case cases[] = {{QDI_SETDIBITS | QDI_GETDIBITS, 1}, {QDI_STRETCHDIB, 0x10000},
                          {QDI_STRETCHDIB, 0}};
    // Each round has its own display and system, so the call count of 1 belongs to that round's
    // allocation.
    for (const Case& c : cases) {
        test::ScriptedDisplayDriver display;
        AnswerDibSupport(display, c.flags, c.result);
        const long sys = Alloc();
        EXPECT_EQ(1, display.Calls(QUERYDIBSUPPORT));
        EXPECT_EQ(VALUE_ENABLE, Value(sys, 2055)) << c.flags << " " << c.result;
        // The two values are opposites: item 2055 is enabled just when the system has no top-down
        // support.
        EXPECT_EQ(VALUE_DISABLE, DriverSingleton->FindSystem(sys)->TopDownDibSupport());
        driver.FreeVgaSystem(sys);
    }
}

TEST_F(SystemItemsSeamTest, OverlayItemsFollowTheDevicesCapabilities) {
    test::DDrawInterposer ddraw;
    ASSERT_TRUE(ddraw.Installed());
    ddraw.AddOverlayCaps(1, 250, 8000);
    long sys = Alloc();
    EXPECT_EQ(1, Value(sys, 2065));
    EXPECT_EQ(1, Value(sys, 2136));
    EXPECT_EQ(8000, Value(sys, 3195));
    EXPECT_EQ(250, Value(sys, 3196));
    driver.FreeVgaSystem(sys);

    // Overlay hardware that shows none.
    ddraw.AddOverlayCaps(0, 250, 8000);
    // A new system is allocated after the capabilities change, so nothing read for the first one
    // can carry over.
    sys = Alloc();
    EXPECT_EQ(0, Value(sys, 2136));
    driver.FreeVgaSystem(sys);
}

TEST_F(SystemItemsSeamTest, TheMakersAdapterGetsTheUnderlayAndItsVideoMemoryIsKnown) {
    test::DDrawInterposer ddraw;
    ASSERT_TRUE(ddraw.Installed());
    // The ids and memory sizes must be in place before Alloc, which is when the system on this
    // adapter is set up.
    ddraw.ReportDeviceIds(chip_ids::kMakerVendor, chip_ids::kPvkF);
    ddraw.ReportVideoMemory(32 << 20, 24 << 20);
    const long sys = Alloc();
    EXPECT_EQ(VALUE_ENABLE, Value(sys, 2135));
    // The record counts the primary surface in.
    const AdapterRecord* record = GetAdapterList()->GetRecord(0);
    ASSERT_NE(nullptr, record);
    // 32 << 20 is 32 MB in bytes. The record may hold more than the reported figure, so this is a
    // lower bound, and the item is then compared with the record itself.
    EXPECT_GE(record->VideoMemorySize, 32u << 20);
    EXPECT_EQ(static_cast<int32_t>(record->VideoMemorySize), Value(sys, 2288));
}

TEST_F(SystemItemsSeamTest, ASecondAdapterShowsInTheAdapterItems) {
    test::DDrawInterposer ddraw;
    ASSERT_TRUE(ddraw.Installed());
    const POINT origin = {0, 0};
    // The point (0, 0) lies on the primary monitor, so the added device has a real monitor handle
    // although the desktop need not have a second one.
    ddraw.AddDevice("\\\\.\\DISPLAY2", MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY));
    const long first = Alloc();
    ASSERT_EQ(2, GetAdapterList()->RecordCount());
    const qor::app::SystemAllocation second = driver.AllocVgaSystem(1);
    ASSERT_EQ(1, second.status);
    for (long sys : {first, second.id}) {
        EXPECT_EQ(VALUE_ENABLE, Value(sys, 3198));
        EXPECT_EQ(1, Value(sys, 2065));
        EXPECT_EQ(0, Value(sys, 3201));
    }
    EXPECT_EQ(1, Value(second.id, 2171));
    EXPECT_NE(Value(first, 2103), Value(second.id, 2103)) << "a DirectDraw object per adapter";
}

// The frame-buffer item locks the primary surface; a lost one that IsLost confirms is
// restored and locked once more, any other failed lock answers 0.
TEST_F(SystemItemsSeamTest, TheFrameBufferOfALostPrimaryIsFoundAfterItsRestore) {
    test::DDrawInterposer ddraw;
    ASSERT_TRUE(ddraw.Installed());
    const long sys = Alloc();
    // Sets the address that item 2030 is expected to give whenever the lock succeeds.
    QorTestSetHostSystemItem(1018, 0x12340000);
    // The item carries the interface pointer as a 32-bit integer, hence the cast through
    // uintptr_t.
    IDirectDrawSurface* primary =
        reinterpret_cast<IDirectDrawSurface*>(static_cast<uintptr_t>(Value(sys, 1022)));
    ASSERT_NE(nullptr, primary);
    ASSERT_EQ(0x12340000, Value(sys, 2030));
    struct Case {
        const char* what;
        bool lost;  // else only the next lock answers "lost"
        int32_t address;
        int restores;
    } cases[] = {
        {"lost", true, 0x12340000, 1},
        {"a lock that only says lost", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counters run on through the whole test, so each case compares against the values
        // taken just before its inquiry.
        const int restores = ddraw.RestoreCalls();
        const int locks = ddraw.SurfaceCalls(test::DDrawInterposer::kLock);
        if (c.lost) {
            ASSERT_TRUE(test::DDrawInterposer::LoseSurface(primary));
        } else {
            ddraw.FailSurfaceCall(test::DDrawInterposer::kLock, DDERR_SURFACELOST,
                                  DDSCAPS_PRIMARYSURFACE, 1);
        }
        EXPECT_EQ(c.address, Value(sys, 2030));
        EXPECT_EQ(restores + c.restores, ddraw.RestoreCalls());
        // A restore brings exactly one more lock: the lost surface takes two locks and one
        // restore, the other case one lock and none.
        EXPECT_EQ(locks + 1 + c.restores, ddraw.SurfaceCalls(test::DDrawInterposer::kLock));
    }
    EXPECT_EQ(0x12340000, Value(sys, 2030)) << "the primary is usable again";
}

TEST_F(SystemItemsSeamTest, WithoutDirectDrawNoAdapterHasADevice) {
    test::DDrawInterposer ddraw;
    ASSERT_TRUE(ddraw.Installed());
    // Comes before Alloc so that the system is set up with no DirectDraw to find.
    ddraw.SimulateMissingDdraw();
    const long sys = Alloc();
    EXPECT_EQ(0, Value(sys, 2065));
    EXPECT_EQ(0, Value(sys, 2057));
    // The control call answers 3 here, not the 1 that the accepted calls in these tests give.
    EXPECT_EQ(3, driver.ControlSystem(sys, 2053, VALUE_DISABLE));
    HDC screen = GetDC(nullptr);
    // The colour depth is still known without DirectDraw, and GDI's figure for the screen serves
    // as the yardstick.
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), Value(sys, 3167));
    ReleaseDC(nullptr, screen);
}

}  // namespace
