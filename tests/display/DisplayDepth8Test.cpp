// A display on an 8-bit palette desktop: deep buffers are drawn by DrawDib through the
// display's palette. Wine paints through its own colour table there, so the test checks the
// order of what is shown, not exact colours.
#include "display/DisplayFixture.h"

#include <algorithm>
#include <vector>

#include "standins/core/app/CommandPacket.h"

namespace {

using test::DisplayFixture;

// Column x of the buffer holds x in its three bytes, so one screen row shows the whole ramp from 0
// to 255. The test finds where the image lies in the window, then walks along one row and lets the
// level stay equal or rise, but not fall.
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
    // A row is 256 * 3 = 768 bytes, already a multiple of four, so DIB row padding adds nothing.
    const long pitch = 256 * 3;
    // The rows are identical, so the bottom-up order does not matter when filling.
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
    // Neither bit may be set by default; the deep image test below asks for 0x1000 itself.
    EXPECT_EQ(0, modes & 0x1000);
    EXPECT_EQ(0, modes & 0x2000);
    HWND window = Window(display);
    UpdateWindow(window);
    const long left = Inquire(display, 3111);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    // The display reports the image position in screen coordinates, while GetPixel wants client
    // ones: an image at 112 with the client origin at 104 gives x0 = 8.
    const long x0 = left - origin.x;
    const long top = Inquire(display, 3112) - origin.y;
    // On a freshly started palette desktop the window can be read before X has shown the paint
    // (it then reads black everywhere): wait, bounded, for the white end of the ramp.
    for (int tries = 0; tries < 100 && GetRValue(test::PixelAt(window, x0 + 255, top + 10)) < 192;
         ++tries) {
        // At most 100 waits of 20 ms. If the white end never shows, the loop just ends: an
        // all-black row would still pass the order check, and the last check on the white end
        // catches it.
        Sleep(20);
    }
    // Starts below the lowest level, so a black first sample passes.
    int previous = -1;
    for (long x = 0; x < 256; x += 5) {
        const COLORREF colour = test::PixelAt(window, x0 + x, top + 10);
        // A failed read would otherwise count as 255 in each channel and pass for white.
        ASSERT_NE(0xFFFFFFFFu, colour);
        const int level = GetRValue(colour) + GetGValue(colour) + GetBValue(colour);
        EXPECT_LE(previous, level) << "at " << x;
        previous = level;
    }
    // Dividing by 64 keeps the quarter of the range: 0 means below 64, and 3 means 192 or more,
    // the same limit the wait uses.
    EXPECT_EQ(0, static_cast<int>(GetRValue(test::PixelAt(window, x0, top + 10))) / 64);
    EXPECT_EQ(3, static_cast<int>(GetRValue(test::PixelAt(window, x0 + 255, top + 10))) / 64);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

// The display's palette and LUT DIB section, read back as GDI holds them rather than as Wine
// paints them.
class DisplayPaletteTest : public DisplayFixture {
protected:
    // Gives either 256 entries or an empty vector, so callers check the size before indexing. The
    // result is a copy and must be fetched again after a control or LUT change.
    std::vector<PALETTEENTRY> Entries(long display) {
        HPALETTE palette = reinterpret_cast<HPALETTE>(
            static_cast<uintptr_t>(static_cast<uint32_t>(Inquire(display, 3151))));
        std::vector<PALETTEENTRY> entries(256);
        if (palette == nullptr || GetPaletteEntries(palette, 0, 256, entries.data()) != 256) {
            entries.clear();
        }
        return entries;
    }
    // Returns the status of the command itself, or kStatusFailed when the packet could not be
    // sent.
    int32_t Lut(long display, long bands, long first, long count, const void* colours) {
        qor::Packet700 packet(0x0406, 5, static_cast<uint32_t>(local_));
        packet.PutId(0, display);
        packet.PutInt(1, bands);
        packet.PutInt(2, first);
        packet.PutInt(3, count);
        packet.PutAddress(4, colours);
        return commands_.Send(packet) ? packet.Status() : qor::kStatusFailed;
    }
    static bool Is(const PALETTEENTRY& e, int r, int g, int b, int flags) {
        return e.peRed == r && e.peGreen == g && e.peBlue == b && e.peFlags == flags;
    }
};

TEST_F(DisplayPaletteTest, AnEightBitImageGetsTheGreyRampBetweenTheReservedColours) {
    const long buffer = Buffer(1, 64, 48, test::kImage);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    std::vector<PALETTEENTRY> e = Entries(display);
    ASSERT_EQ(256u, e.size());
    // Ten black entries at the bottom and ten white at the top leave 236 places, 10 to 245, for
    // the ramp.
    for (int k = 0; k < 10; ++k) {
        EXPECT_TRUE(Is(e[k], 0, 0, 0, 0)) << k;
        EXPECT_TRUE(Is(e[246 + k], 255, 255, 255, 0)) << 246 + k;
    }
    EXPECT_TRUE(Is(e[10], 0, 0, 0, 0));
    // 236 entries span 256 levels, a step of 255 / 235 or about 1.09, so the second one is 1 and
    // the last reaches 255.
    EXPECT_TRUE(Is(e[11], 1, 1, 1, 0));
    EXPECT_TRUE(Is(e[245], 255, 255, 255, 0));

    // The rotated layout: colours 10-245 first, with PC_NOCOLLAPSE.
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3069, -9997));
    e = Entries(display);
    ASSERT_EQ(256u, e.size());
    EXPECT_TRUE(Is(e[0], 0, 0, 0, PC_NOCOLLAPSE));
    EXPECT_TRUE(Is(e[1], 1, 1, 1, PC_NOCOLLAPSE));
    EXPECT_TRUE(Is(e[235], 255, 255, 255, PC_NOCOLLAPSE));
    for (int k = 236; k < 246; ++k) {
        EXPECT_TRUE(Is(e[k], 255, 255, 255, 0)) << k;
        EXPECT_TRUE(Is(e[k + 10], 0, 0, 0, 0)) << k + 10;
    }
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));

    uint8_t inverted[256];
    for (int v = 0; v < 256; ++v) {
        inverted[v] = static_cast<uint8_t>(255 - v);
    }
    const long second = Display();
    ASSERT_EQ(1, Select(second, buffer));
    ASSERT_EQ(1, Lut(second, 1, 0, 256, inverted));
    e = Entries(second);
    ASSERT_EQ(256u, e.size());
    // A full LUT is stored index for index, without reserved ends: entry 0 becomes 255 and entry
    // 255 becomes 0.
    for (int v : {0, 1, 100, 254, 255}) {
        EXPECT_TRUE(Is(e[v], 255 - v, 255 - v, 255 - v, 0)) << v;
    }
    // A range past the palette's entries changes none of them.
    EXPECT_EQ(3, Lut(second, 1, 250, 20, inverted));
    EXPECT_EQ(2670, Error());
    // Had the range 250 to 269 been written in part, this entry would hold inverted[0], 255. It
    // still holds 255 - 250 = 5.
    EXPECT_TRUE(Is(Entries(second)[250], 5, 5, 5, 0));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, second));
}

TEST_F(DisplayPaletteTest, DeepImagesGetTheColourCubeAndTheirLutDibHoldsCubeValues) {
    long library = 0;
    const long bgr = Buffer(3, 8, 4, test::kImage | test::kBgr24 | test::kBottomUp, &library);
    auto* host = reinterpret_cast<uint8_t*>(
        static_cast<uintptr_t>(test::InquireBuffer(library, static_cast<long>(0x80000000u))));
    ASSERT_NE(nullptr, host);
    for (long i = 0; i < 8 * 4; ++i) {
        host[i * 3] = 0x40;
        host[i * 3 + 1] = 0x80;
        host[i * 3 + 2] = 0xFF;
    }
    const long display = Display();
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3024, 0x1000));
    ASSERT_EQ(1, Select(display, bgr));
    std::vector<PALETTEENTRY> e = Entries(display);
    ASSERT_EQ(256u, e.size());
    // The index packs red in bits 0-2, green in 3-5 and blue in 6-7. 0x67 is red 7, green 4, blue
    // 1, which scale to 255, 4 * 255 / 7 = 146 and 255 / 3 = 85.
    EXPECT_TRUE(Is(e[0x67], 0xFF, 0x92, 0x55, 0));
    // GetObject fills a whole DIBSECTION only for a DIB section, so another bitmap gives null. The
    // pointer refers to the section's own memory, so it is read before the display is freed.
    const auto lutBits = [&](long d) -> const uint8_t* {
        HBITMAP section = reinterpret_cast<HBITMAP>(
            static_cast<uintptr_t>(static_cast<uint32_t>(Inquire(d, 3148))));
        DIBSECTION info = {};
        if (section == nullptr || GetObjectA(section, sizeof(info), &info) != sizeof(info)) {
            return nullptr;
        }
        return static_cast<const uint8_t*>(info.dsBm.bmBits);
    };
    const uint8_t* bits = lutBits(display);
    ASSERT_NE(nullptr, bits);
    // Blue 0x40 keeps its top two bits (1), green 0x80 and red 0xFF their top three (4 and 7): 7 +
    // 4 * 8 + 1 * 64 = 0x67.
    EXPECT_EQ(0x67, bits[0]);
    EXPECT_EQ(0x67, bits[31]);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));

    long rgb16 = 0;
    const long sixteen = Buffer(3, 4, 1, test::kImage | 0x700, &rgb16);
    ASSERT_NE(0, sixteen);
    auto* words = reinterpret_cast<uint16_t*>(
        static_cast<uintptr_t>(test::InquireBuffer(rgb16, static_cast<long>(0x80000000u))));
    ASSERT_NE(nullptr, words);
    const uint16_t in[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::copy(std::begin(in), std::end(in), words);
    const long second = Display();
    ASSERT_EQ(1, commands_.ControlDisplay(local_, second, 3024, 0x1000));
    ASSERT_EQ(1, Select(second, sixteen));
    const uint8_t* reduced = lutBits(second);
    ASSERT_NE(nullptr, reduced);
    // Pure red, green, blue and white in 5-6-5 form fill exactly their own bit fields of the
    // index.
    EXPECT_EQ(0x07, reduced[0]);
    EXPECT_EQ(0x38, reduced[1]);
    EXPECT_EQ(0xC0, reduced[2]);
    EXPECT_EQ(0xFF, reduced[3]);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, second));
    EXPECT_EQ(1, CoreBufFree(rgb16));
    EXPECT_EQ(1, CoreBufFree(library));
}

}  // namespace
