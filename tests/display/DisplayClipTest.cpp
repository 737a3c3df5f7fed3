// The visible clip list of an uncovered own window: its bounding box and the region data of
// inquiries 3156/3157 hold the one rectangle of the image on the screen, with and without a
// DirectDraw clipper (the _win7 run has none).
#include "display/DisplayFixture.h"

namespace {

using test::DisplayFixture;

TEST_F(DisplayFixture, AnUncoveredWindowHasTheImageRectangleAsItsOneClipRectangle) {
    const long buffer = Buffer(1, 320, 240, test::kImage);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(window);
    const long image[4] = {Inquire(display, 3111), Inquire(display, 3112), Inquire(display, 3113),
                           Inquire(display, 3114)};
    EXPECT_EQ(320, image[2]);
    EXPECT_EQ(240, image[3]);
    EXPECT_EQ(image[0], Inquire(display, 3141));
    EXPECT_EQ(image[1], Inquire(display, 3142));
    EXPECT_EQ(image[2], Inquire(display, 3145));
    EXPECT_EQ(image[3], Inquire(display, 3146));
    EXPECT_EQ(48, Inquire(display, 3156));
    const auto* data = reinterpret_cast<const RGNDATA*>(
        static_cast<uintptr_t>(static_cast<uint32_t>(Inquire(display, 3157))));
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(1u, data->rdh.nCount);
    const RECT* rect = reinterpret_cast<const RECT*>(data->Buffer);
    EXPECT_EQ(image[0], rect->left);
    EXPECT_EQ(image[1], rect->top);
    EXPECT_EQ(image[0] + image[2], rect->right);
    EXPECT_EQ(image[1] + image[3], rect->bottom);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

}  // namespace
