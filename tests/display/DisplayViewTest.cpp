// What the own window shows of its buffer, from the application through the stand-in core:
// zoom (integer, floating and from the zoom menu) with its scroll bars, scrolling by messages
// and keys, pan, the region of interest kept in view and on the screen, the step grid of the
// window's moves, and the display LUT.
#include "display/DisplayFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "command/CoreApi.h"
#include "standins/core/app/CommandPacket.h"

namespace {

using qor::Packet700;
using test::DisplayFixture;

// Grey levels of the test images: distinct along both axes.
uint8_t Level(long x, long y) { return static_cast<uint8_t>((x * 3 + y * 5) & 0xFF); }

class DisplayViewTest : public DisplayFixture {
public:
    int32_t Send(Packet700& packet) {
        return commands_.Send(packet) ? packet.Status() : qor::kStatusFailed;
    }
    int32_t Zoom(long display, long x, long y) {
        Packet700 packet(0x0403, 3, static_cast<uint32_t>(local_));
        packet.PutId(0, display);
        packet.PutInt(1, x);
        packet.PutInt(2, y);
        return Send(packet);
    }
    int32_t Pan(long display, long x, long y) {
        Packet700 packet(0x0404, 3, static_cast<uint32_t>(local_));
        packet.PutId(0, display);
        packet.PutInt(1, x);
        packet.PutInt(2, y);
        return Send(packet);
    }
    int32_t Lut(long display, long bands, long first, long count, const void* colours) {
        Packet700 packet(0x0406, 5, static_cast<uint32_t>(local_));
        packet.PutId(0, display);
        packet.PutInt(1, bands);
        packet.PutInt(2, first);
        packet.PutInt(3, count);
        packet.PutAddress(4, colours);
        return Send(packet);
    }
    int32_t Roi(long display, long x, long y, long w, long h) {
        Packet700 packet(0x6007, 5, static_cast<uint32_t>(local_));
        packet.PutId(0, display);
        packet.PutInt(1, x);
        packet.PutInt(2, y);
        packet.PutInt(3, w);
        packet.PutInt(4, h);
        return Send(packet);
    }

protected:
    double InquireDouble(long display, long item) {
        double value = -1.0;
        commands_.InquireDisplay(local_, display, item, &value);
        return value;
    }
    // An 8-bit image filled with Level(x, y).
    long Image(long sizeX, long sizeY, long* library) {
        const long buffer = Buffer(1, sizeX, sizeY, test::kImage | test::kBottomUp, library);
        auto* host = reinterpret_cast<uint8_t*>(
            static_cast<uintptr_t>(test::InquireBuffer(*library, static_cast<long>(0x80000000u))));
        const long pitch = (sizeX + 3) / 4 * 4;
        for (long y = 0; y < sizeY; ++y) {
            for (long x = 0; x < sizeX; ++x) {
                host[(sizeY - 1 - y) * pitch + x] = Level(x, y);
            }
        }
        return buffer;
    }
    static COLORREF Grey(uint8_t v) { return RGB(v, v, v); }
    static SIZE Client(HWND window) {
        RECT r = {0, 0, 0, 0};
        GetClientRect(window, &r);
        return SIZE{r.right, r.bottom};
    }
    static bool HasBar(HWND window, LONG style) {
        return (GetWindowLongA(window, GWL_STYLE) & style) != 0;
    }
    static void Range(HWND window, int bar, int* low, int* high) {
        *low = -1;
        *high = -1;
        GetScrollRange(window, bar, low, high);
    }
};

TEST_F(DisplayViewTest, ZoomTwoToOneKeepsTheWindowAndShowsWholePixelsWithBothBars) {
    long library = 0;
    const long buffer = Image(320, 240, &library);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    EXPECT_EQ(320, Client(window).cx);
    EXPECT_EQ(240, Client(window).cy);

    ASSERT_EQ(1, Zoom(display, 2, 2));
    // 320 - 17 and 240 - 17, each made even.
    EXPECT_EQ(302, Client(window).cx);
    EXPECT_EQ(222, Client(window).cy);
    EXPECT_TRUE(HasBar(window, WS_HSCROLL));
    EXPECT_TRUE(HasBar(window, WS_VSCROLL));
    int low = 0, high = 0;
    Range(window, SB_HORZ, &low, &high);
    EXPECT_EQ(0, low);
    EXPECT_EQ(169, high);
    Range(window, SB_VERT, &low, &high);
    EXPECT_EQ(129, high);
    EXPECT_EQ(2.0, InquireDouble(display, 3203));
    EXPECT_EQ(2, Inquire(display, 3002));
    UpdateWindow(window);
    for (const POINT p : {POINT{0, 0}, POINT{10, 5}, POINT{150, 110}}) {
        SCOPED_TRACE(p.x * 1000 + p.y);
        EXPECT_EQ(Grey(Level(p.x, p.y)), test::PixelAt(window, 2 * p.x, 2 * p.y));
        EXPECT_EQ(Grey(Level(p.x, p.y)), test::PixelAt(window, 2 * p.x + 1, 2 * p.y + 1));
    }

    ASSERT_EQ(1, Zoom(display, -2, -2));
    EXPECT_EQ(160, Client(window).cx);
    EXPECT_EQ(120, Client(window).cy);
    EXPECT_FALSE(HasBar(window, WS_HSCROLL));
    EXPECT_FALSE(HasBar(window, WS_VSCROLL));
    EXPECT_EQ(0.5, InquireDouble(display, 3203));
    EXPECT_EQ(-2, Inquire(display, 3002));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayViewTest, AnUpdateAtTwoToOneRepaintsOnlyItsRowsOfCallerMemory) {
    // Top-down rows need the display driver's DIB support, which Wine does not report.
    for (const long rows : {test::kBottomUp}) {
        SCOPED_TRACE(rows);
        std::vector<uint8_t> memory(320 * 240, 0x20);
        const uint32_t word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(memory.data()));
        long id = 0;
        CoreBufCreateOnMemory(system_, 1, 320, 240, 8, test::DibRequest(test::kImage | rows),
                              test::kHostBytes, 320,
                              &word, &id);
        ASSERT_NE(0, id);
        const long display = Display();
        ASSERT_EQ(1, Select(display, qor::LocalNumberOf(id)));
        ASSERT_EQ(1, Zoom(display, 2, 2));
        HWND window = Window(display);
        UpdateWindow(window);
        ASSERT_EQ(Grey(0x20), test::PaintedPixelAt(window, 20, 150, Grey(0x20)));
        std::fill(memory.begin(), memory.end(), 0xC0);
        ASSERT_EQ(1, commands_.UpdateDisplay(local_, display, 0, 100, 320, 10));
        EXPECT_EQ(Grey(0xC0), test::PixelAt(window, 20, 200));
        EXPECT_EQ(Grey(0xC0), test::PixelAt(window, 21, 219));
        EXPECT_EQ(Grey(0x20), test::PixelAt(window, 20, 197));
        EXPECT_EQ(Grey(0x20), test::PixelAt(window, 20, 0));
        EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
        EXPECT_EQ(1, CoreBufFree(id));
    }
}

TEST_F(DisplayViewTest, ZoomFactorsOutsideTheLimitsOrAbsurdAreRefusedAndKeepTheOldOnes) {
    long library = 0;
    const long buffer = Image(320, 240, &library);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    ASSERT_EQ(1, Zoom(display, 2, 2));
    struct Case {
        long x, y, error;
    } cases[] = {
        {17, 1, 2172},
        {0, 1, 2170},  // inside the limits, but no ratio
        {std::numeric_limits<int32_t>::min(), 1, 2172},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(3, Zoom(display, c.x, c.y));
        EXPECT_EQ(c.error, Error());
        EXPECT_EQ(2, Inquire(display, 3002));
        EXPECT_EQ(2, Inquire(display, 3003));
        EXPECT_EQ(2.0, InquireDouble(display, 3203));
    }
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3193, -4));
    EXPECT_EQ(3, Zoom(display, 1, -8));
    EXPECT_EQ(2172, Error());
    ASSERT_EQ(1, Zoom(display, 1, -1));
    EXPECT_EQ(1, Inquire(display, 3002));
    EXPECT_EQ(-1, Inquire(display, 3003));
    EXPECT_EQ(1.0, InquireDouble(display, 3203));
    EXPECT_EQ(1.0, InquireDouble(display, 3204));
    EXPECT_EQ(320, Client(window).cx);
    EXPECT_EQ(240, Client(window).cy);

    ASSERT_EQ(1, commands_.ControlDisplayDouble(local_, display, 3204, 0.25));
    EXPECT_EQ(0.25, InquireDouble(display, 3204));
    EXPECT_EQ(-4, Inquire(display, 3003));
    EXPECT_EQ(1.0, InquireDouble(display, 3203));
    // Floating factors the window cannot show: below 1/16 once in thousandths, none at all.
    for (const double bad : {0.0625, 0.0, std::nan(""), HUGE_VAL, -1e300, 17.0}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(3, commands_.ControlDisplayDouble(local_, display, 3203, bad));
        EXPECT_EQ(2172, Error());
        EXPECT_EQ(1.0, InquireDouble(display, 3203));
        EXPECT_EQ(1, Inquire(display, 3002));
    }
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayViewTest, ALargeImageGetsTheScreenAndScrollsByMessagesAndKeys) {
    // More than two screens each way, so that a page fits inside the scroll range.
    long library = 0;
    const long buffer = Image(4000, 3000, &library);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), outer.right - outer.left);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), outer.bottom - outer.top);
    const long w = Client(window).cx;
    const long h = Client(window).cy;
    int low = 0, high = 0;
    Range(window, SB_HORZ, &low, &high);
    EXPECT_EQ(4000 - w, high);
    Range(window, SB_VERT, &low, &high);
    EXPECT_EQ(3000 - h, high);

    SendMessageA(window, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100), 0);
    EXPECT_EQ(100, Inquire(display, 3115));
    UpdateWindow(window);
    EXPECT_EQ(Grey(Level(100, 0)), test::PaintedPixelAt(window, 0, 0, Grey(Level(100, 0))));
    SendMessageA(window, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 100), 0);
    EXPECT_EQ(100, Inquire(display, 3115));
    SendMessageA(window, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(101, Inquire(display, 3115));
    SendMessageA(window, WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_EQ(101 + w, Inquire(display, 3115));
    SendMessageA(window, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(102 + w, Inquire(display, 3115));
    SendMessageA(window, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(h, Inquire(display, 3116));
    SendMessageA(window, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30000), 0);
    EXPECT_EQ(4000 - w, Inquire(display, 3115));

    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3054, -9999));
    EXPECT_FALSE(HasBar(window, WS_HSCROLL));
    EXPECT_FALSE(HasBar(window, WS_VSCROLL));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayViewTest, AnImageOfTwoThousandByFifteenHundredScrollsToItsLastColumns) {
    long library = 0;
    const long buffer = Image(2000, 1500, &library);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    const long w = Client(window).cx;
    const long h = Client(window).cy;
    int low = 0, high = 0;
    Range(window, SB_HORZ, &low, &high);
    EXPECT_EQ(2000 - w, high);
    Range(window, SB_VERT, &low, &high);
    EXPECT_EQ(1500 - h, high);
    SendMessageA(window, WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_EQ(2000 - w, Inquire(display, 3115));
    UpdateWindow(window);
    EXPECT_EQ(Grey(Level(1999, 0)), test::PaintedPixelAt(window, w - 1, 0, Grey(Level(1999, 0))));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayViewTest, ATinyImageIsCentredInTheSmallestWindowOnBlack) {
    long library = 0;
    const long buffer = Image(16, 16, &library);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    UpdateWindow(window);
    const SIZE client = Client(window);
    ASSERT_GT(client.cx, 16);
    const long x0 = (client.cx - 16) / 2;
    const long y0 = (client.cy - 16) / 2;
    EXPECT_EQ(Grey(Level(0, 0)), test::PixelAt(window, x0, y0));
    EXPECT_EQ(Grey(Level(15, 15)), test::PixelAt(window, x0 + 15, y0 + 15));
    EXPECT_EQ(RGB(0, 0, 0), test::PixelAt(window, x0 - 1, y0));
    EXPECT_EQ(RGB(0, 0, 0), test::PixelAt(window, x0 + 16, y0 + 15));
    EXPECT_EQ(RGB(0, 0, 0), test::PixelAt(window, x0, y0 + 16));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayViewTest, APanMovesTheImageAndIsRefusedWhereTheRegionOfInterestForbidsIt) {
    long library = 0;
    const long buffer = Image(320, 240, &library);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    ASSERT_EQ(1, Pan(display, 10, 20));
    EXPECT_EQ(10, Inquire(display, 3000));
    EXPECT_EQ(20, Inquire(display, 3001));
    UpdateWindow(window);
    EXPECT_EQ(Grey(Level(10, 20)), test::PaintedPixelAt(window, 0, 0, Grey(Level(10, 20))));
    EXPECT_EQ(RGB(0, 0, 0), test::PixelAt(window, 310, 5));
    EXPECT_EQ(RGB(0, 0, 0), test::PixelAt(window, 5, 220));
    EXPECT_EQ(Grey(Level(309, 239)), test::PixelAt(window, 299, 219));
    // Pans that no coordinate reaches.
    EXPECT_EQ(3, Pan(display, 0x7FFFFFFF, 0));
    EXPECT_EQ(2190, Error());
    EXPECT_EQ(10, Inquire(display, 3000));

    ASSERT_EQ(1, Pan(display, 0, 0));
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3056, -9997));
    EXPECT_EQ(3, Pan(display, 10, 20));
    EXPECT_EQ(2190, Error());
    EXPECT_EQ(0, Inquire(display, 3000));
    EXPECT_EQ(0, Inquire(display, 3001));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayViewTest, ARegionOfInterestIsScrolledIntoViewAndBadOnesAreRefused) {
    long library = 0;
    const long buffer = Image(2000, 1500, &library);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    for (const RECT bad : {RECT{0, 0, 0, 10}, RECT{-1, 0, 5, 5}, RECT{0, 0, 5, -5},
                           RECT{0x7FFFFFFF, 0, 0x7FFFFFFF, 5}}) {
        EXPECT_EQ(3, Roi(display, bad.left, bad.top, bad.right, bad.bottom));
        EXPECT_EQ(9021, Error());
    }
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3056, -9997));
    ASSERT_EQ(1, Roi(display, 1500, 1200, 200, 100));
    const long w = Client(window).cx;
    const long h = Client(window).cy;
    EXPECT_EQ(1700 - w, Inquire(display, 3115));
    EXPECT_EQ(1300 - h, Inquire(display, 3116));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

POINT ClientOrigin(HWND window) {
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    return origin;
}

constexpr UINT kMoveOnly = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

TEST_F(DisplayViewTest, TheWindowKeepsItsRegionOfInterestOnTheScreenAndItsStepGrid) {
    long library = 0;
    const long buffer = Image(320, 240, &library);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    ASSERT_NE(nullptr, window);
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3056, -9997));
    ASSERT_EQ(1, Roi(display, 0, 0, 64, 48));
    const long screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const long screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Where the window is asked to go, and where its client origin (the region's corner) ends;
    // -1: anywhere on that axis.
    struct Case {
        int x, y;
        long clientX, clientY;
    };
    const Case cases[] = {
        {-300, 40, 0, -1},
        {40, -300, -1, 0},
        {static_cast<int>(screenWidth) - 10, 40, screenWidth - 64, -1},
        {40, static_cast<int>(screenHeight) - 10, -1, screenHeight - 48},
        {-500, -500, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "asked " << c.x << "," << c.y);
        ASSERT_TRUE(SetWindowPos(window, nullptr, c.x, c.y, 0, 0, kMoveOnly));
        const POINT origin = ClientOrigin(window);
        if (c.clientX >= 0) {
            EXPECT_EQ(c.clientX, origin.x);
        }
        if (c.clientY >= 0) {
            EXPECT_EQ(c.clientY, origin.y);
        }
    }
    // A size change without a move leaves the window where it is (Windows passes the caller's
    // position words, here 0, with SWP_NOMOVE).
    ASSERT_TRUE(SetWindowPos(window, nullptr, 100, 100, 0, 0, kMoveOnly));
    const POINT placed = ClientOrigin(window);
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 300, 220,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(placed.x, ClientOrigin(window).x);
    EXPECT_EQ(placed.y, ClientOrigin(window).y);
    // Without the region kept visible, the window may leave the screen.
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3056, -9999));
    ASSERT_TRUE(SetWindowPos(window, nullptr, -300, 40, 0, 0, kMoveOnly));
    EXPECT_GT(0, ClientOrigin(window).x);

    // On a grid of 8 (and of 6 down for y) the client origin lands on the grid wherever the
    // window is asked to go, at most one step away.
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3075, 8));
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3076, -6));
    for (const POINT& to : {POINT{13, 17}, POINT{101, 58}, POINT{250, 3}, POINT{64, 60}}) {
        SCOPED_TRACE(testing::Message() << "asked " << to.x << "," << to.y);
        RECT outer = {0, 0, 0, 0};
        GetWindowRect(window, &outer);
        const POINT before = ClientOrigin(window);
        const long borderX = before.x - outer.left;
        const long borderY = before.y - outer.top;
        ASSERT_TRUE(SetWindowPos(window, nullptr, to.x, to.y, 0, 0, kMoveOnly));
        const POINT origin = ClientOrigin(window);
        EXPECT_EQ(0, origin.x % 8);
        EXPECT_EQ(0, origin.y % 6);
        // Up to the next multiple for a positive step, down for a negative one.
        EXPECT_LE(to.x + borderX, origin.x);
        EXPECT_GT(to.x + borderX + 8, origin.x);
        EXPECT_GE(to.y + borderY, origin.y);
        EXPECT_LT(to.y + borderY - 6, origin.y);
    }
    // Control 3061 = -9999 keeps the window where it is.
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3061, -9999));
    const POINT held = ClientOrigin(window);
    ASSERT_TRUE(SetWindowPos(window, nullptr, 300, 200, 0, 0, kMoveOnly));
    EXPECT_EQ(held.x, ClientOrigin(window).x);
    EXPECT_EQ(held.y, ClientOrigin(window).y);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayViewTest, TheZoomMenuStepsThroughTheInteractiveFactorsWithinTheLimits) {
    long library = 0;
    const long buffer = Image(320, 240, &library);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    SendMessageA(window, WM_COMMAND, 20, 0);
    EXPECT_EQ(-2, Inquire(display, 3117));
    SendMessageA(window, WM_COMMAND, 10, 0);
    EXPECT_EQ(1, Inquire(display, 3117));
    SendMessageA(window, WM_COMMAND, 10, 0);
    EXPECT_EQ(2, Inquire(display, 3117));
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3190, 2));
    SendMessageA(window, WM_COMMAND, 10, 0);
    EXPECT_EQ(2, Inquire(display, 3117));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayViewTest, TheDisplayLutRecoloursAnEightBitImageAndRefusesWhatDoesNotFit) {
    long library = 0;
    const long buffer = Image(320, 240, &library);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    uint8_t inverted[256];
    for (int v = 0; v < 256; ++v) {
        inverted[v] = static_cast<uint8_t>(255 - v);
    }
    ASSERT_EQ(1, Lut(display, 1, 0, 256, inverted));
    UpdateWindow(window);
    EXPECT_EQ(Grey(255 - Level(10, 20)),
              test::PaintedPixelAt(window, 10, 20, Grey(255 - Level(10, 20))));
    EXPECT_EQ(Grey(255 - Level(300, 3)), test::PixelAt(window, 300, 3));
    EXPECT_EQ(1, Lut(display, 1, 0, 0, inverted));
    EXPECT_EQ(0, Error());
    uint8_t ones[300];
    std::fill(std::begin(ones), std::end(ones), 1);
    struct Case {
        long first, count;
        const void* colours;
    } bad[] = {{250, 20, ones}, {-5, 10, ones}, {0, 300, ones}, {0x7FFFFFF0, 0x20, ones},
               {0, 256, nullptr}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(3, Lut(display, 1, c.first, c.count, c.colours));
        EXPECT_EQ(2670, Error());
    }
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    EXPECT_EQ(Grey(255 - Level(300, 3)),
              test::PaintedPixelAt(window, 300, 3, Grey(255 - Level(300, 3))));
    EXPECT_EQ(Grey(255 - Level(319, 239)), test::PixelAt(window, 319, 239));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));

    const long deep = Buffer(3, 64, 48, test::kImage | 0x700, &library);
    ASSERT_NE(0, deep);
    const long second = Display();
    ASSERT_EQ(1, Select(second, deep));
    EXPECT_EQ(3, Lut(second, 1, 0, 256, inverted));
    EXPECT_EQ(2730, Error());
    EXPECT_EQ(1, commands_.FreeDisplay(local_, second));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayViewTest, ZoomsOnACommandThreadRaceScrollsAndTheZoomMenuOnTheWindow) {
    long library = 0;
    const long buffer = Image(640, 480, &library);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    struct Zoomer {
        DisplayViewTest* test;
        long display;
        volatile LONG failures;
        static DWORD WINAPI Run(void* data) {
            auto* self = static_cast<Zoomer*>(data);
            for (int i = 0; i < 40; ++i) {
                const long f = i % 2 == 0 ? 2 : 1;
                if (self->test->Zoom(self->display, f, f) != 1) {
                    InterlockedIncrement(&self->failures);
                }
                if (self->test->Pan(self->display, i % 3, i % 5) != 1) {
                    InterlockedIncrement(&self->failures);
                }
            }
            return 0;
        }
    } zoomer{this, display, 0};
    HANDLE thread = CreateThread(nullptr, 0, &Zoomer::Run, &zoomer, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    for (int i = 0; i < 40; ++i) {
        SendMessageA(window, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, i * 7), 0);
        SendMessageA(window, WM_KEYDOWN, VK_NEXT, 0);
        SendMessageA(window, WM_COMMAND, i % 2 == 0 ? 10 : 20, 0);
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
    }
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 30000));
    CloseHandle(thread);
    EXPECT_EQ(0, zoomer.failures);
    EXPECT_EQ(1, Inquire(display, 3002));
    // The scroll positions stay inside their ranges, whatever the order things came in.
    int low = 0, high = 0;
    Range(window, SB_HORZ, &low, &high);
    EXPECT_LE(Inquire(display, 3115), std::max(high, 0));
    EXPECT_GE(Inquire(display, 3115), 0);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

}  // namespace
