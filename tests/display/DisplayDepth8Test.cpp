// A display on an 8-bit palette desktop: deep buffers are drawn by DrawDib through the
// display's palette. Wine paints through its own colour table there, so the test checks the
// order of what is shown, not exact colours.
#include "display/DisplayFixture.h"

namespace {

using test::DisplayFixture;

TEST_F(DisplayFixture, ABottomUpGreyRampIsDrawnByDrawDibAndReadsBackInOrder) {
    HDC screen = GetDC(nullptr);
    ASSERT_EQ(8, GetDeviceCaps(screen, BITSPIXEL));
    ASSERT_NE(0, GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE);
    ReleaseDC(nullptr, screen);

    long library = 0;
    const long buffer = Buffer(3, 256, 64, test::kImage | test::kBgr24 | test::kBottomUp, &library);
    ASSERT_NE(0, buffer);
    auto* host = reinterpret_cast<uint8_t*>(
        static_cast<uintptr_t>(test::InquireBuffer(library, static_cast<long>(0x80000000u))));
    ASSERT_NE(nullptr, host);
    const long pitch = 256 * 3;
    for (long y = 0; y < 64; ++y) {
        for (long x = 0; x < 256; ++x) {
            for (long b = 0; b < 3; ++b) {
                host[y * pitch + x * 3 + b] = static_cast<uint8_t>(x);
            }
        }
    }
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    const long modes = Inquire(display, 3024);
    EXPECT_EQ(0, modes & 0x1000);
    EXPECT_EQ(0, modes & 0x2000);
    HWND window = Window(display);
    UpdateWindow(window);
    const long left = Inquire(display, 3111);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    const long x0 = left - origin.x;
    const long top = Inquire(display, 3112) - origin.y;
    // On a freshly started palette desktop the window can be read before X has shown the paint
    // (it then reads black everywhere): wait, bounded, for the white end of the ramp.
    for (int tries = 0; tries < 100 && GetRValue(test::PixelAt(window, x0 + 255, top + 10)) < 192;
         ++tries) {
        Sleep(20);
    }
    int previous = -1;
    for (long x = 0; x < 256; x += 5) {
        const COLORREF colour = test::PixelAt(window, x0 + x, top + 10);
        ASSERT_NE(0xFFFFFFFFu, colour);
        const int level = GetRValue(colour) + GetGValue(colour) + GetBValue(colour);
        EXPECT_LE(previous, level) << "at " << x;
        previous = level;
    }
    EXPECT_EQ(0, static_cast<int>(GetRValue(test::PixelAt(window, x0, top + 10))) / 64);
    EXPECT_EQ(3, static_cast<int>(GetRValue(test::PixelAt(window, x0 + 255, top + 10))) / 64);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

}  // namespace
