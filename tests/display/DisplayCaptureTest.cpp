// Desktop capture (remote function 0x6005) into the buffer a display shows, in every buffer
// format and row order, and the capture header's colour table built from palette indices.
#include "display/DisplayFixture.h"

#include <cstring>
#include <vector>

#include "display/window/capture/CaptureHeader.h"
#include "standins/core/app/QorTestApi.h"
#include "support/ScriptedDisplayDriver.h"

extern "C" void __stdcall QDVgaCommandDecoder(void* packet);

namespace {

constexpr long kBgr32 = 0x1100;
constexpr long kSizeX = 64;
constexpr long kSizeY = 48;

uint8_t Grey(long x, long y) { return static_cast<uint8_t>(x * 7 + y * 13 + 20); }

long MemoryBlocks() {
    QorTestState state = {};
    QorTestGetState(&state);
    return state.memoryBlocks;
}

class DisplayCaptureTest : public test::DisplayFixture {
protected:
    DisplayCaptureTest() : DisplayFixture(&QDVgaCommandDecoder) {}
    // Top-down buffers need a display driver that says it paints top-down DIBs, which Wine's
    // does not; the system reads that when it is made.
    void SetUp() override {
        const DWORD flags = QDI_STRETCHDIB | QDI_SETDIBITS;
        script_.Answer(QUERYDIBSUPPORT, [flags](const void*, int, void* output, int) {
            std::memcpy(output, &flags, sizeof(flags));
            return 1;
        });
        DisplayFixture::SetUp();
    }
    int32_t Capture(long display, long x, long y, long w, long h, long dx, long dy) {
        return commands_.CopyScreen(local_, display, x, y, w, h, dx, dy);
    }

    test::ScriptedDisplayDriver script_;
};

struct Shown {
    long library = 0;
    long display = 0;
    uint8_t* host = nullptr;
    long pitch = 0;
    long bytes = 0;
    bool topDown = false;
    POINT origin = {0, 0};

    // Image row y, the top row 0.
    uint8_t* Row(long y) const { return host + (topDown ? y : kSizeY - 1 - y) * pitch; }
};

struct Case {
    const char* name;
    long bands;
    long format;
    long bytes;
    long order;
    long x, y, width, height, destX, destY;
};

// Screen pixels as the buffer is to hold them: blue, green, red, or one grey byte.
void ExpectPixel(const Case& c, const Shown& s, long i, long j, COLORREF screen) {
    const uint8_t* pixel = s.Row(c.destY + j) + (c.destX + i) * s.bytes;
    if (s.bytes == 1) {
        ASSERT_EQ(GetRValue(screen), pixel[0]) << c.name << " at " << i << "," << j;
        return;
    }
    ASSERT_EQ(GetBValue(screen), pixel[0]) << c.name << " at " << i << "," << j;
    ASSERT_EQ(GetGValue(screen), pixel[1]) << c.name << " at " << i << "," << j;
    ASSERT_EQ(GetRValue(screen), pixel[2]) << c.name << " at " << i << "," << j;
}

TEST_F(DisplayCaptureTest, CopiesScreenPixelsIntoEveryBufferKind) {
    const Case cases[] = {
        {"32-bit bottom-up, full width", 3, kBgr32, 4, test::kBottomUp, 0, 0, kSizeX, 20, 0, 7},
        {"32-bit top-down, full width", 3, kBgr32, 4, test::kTopDown, 0, 3, kSizeX, 20, 0, 7},
        {"32-bit narrower", 3, kBgr32, 4, test::kBottomUp, 4, 2, 30, 16, 9, 11},
        {"24-bit bottom-up", 3, test::kBgr24, 3, test::kBottomUp, 5, 4, 30, 20, 13, 9},
        {"24-bit top-down", 3, test::kBgr24, 3, test::kTopDown, 5, 4, 30, 20, 13, 9},
        {"8-bit bottom-up", 1, test::kMono8, 1, test::kBottomUp, 2, 6, 40, 18, 5, 21},
        {"8-bit top-down", 1, test::kMono8, 1, test::kTopDown, 2, 6, 40, 18, 5, 21},
    };
    for (const Case& c : cases) {
        Shown s;
        const long buffer = Buffer(c.bands, kSizeX, kSizeY, test::kImage | c.format | c.order,
                                   &s.library);
        Fill(s.library, c.bytes, [](long x, long y, long) { return Grey(x, y); });
        s.host = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(
            test::InquireBuffer(s.library, static_cast<long>(0x80000000u))));
        s.bytes = c.bytes;
        s.pitch = (kSizeX * c.bytes + 3) / 4 * 4;
        s.topDown = c.order == test::kTopDown;
        s.display = Display();
        ASSERT_EQ(1, Select(s.display, buffer)) << c.name;
        HWND window = Window(s.display);
        ASSERT_NE(nullptr, window) << c.name;
        // The image lies where the window puts it: centred in a client area that the menu bar
        // keeps wider than a small image.
        s.origin = POINT{Inquire(s.display, 3111), Inquire(s.display, 3112)};
        POINT client = s.origin;
        ScreenToClient(window, &client);
        const COLORREF corner = RGB(Grey(1, 1), Grey(1, 1), Grey(1, 1));
        ASSERT_EQ(corner, test::PaintedPixelAt(window, client.x + 1, client.y + 1, corner))
            << c.name;
        const long sx = s.origin.x + c.x;
        const long sy = s.origin.y + c.y;
        std::vector<COLORREF> screen(static_cast<size_t>(c.width * c.height));
        HDC dc = GetDC(nullptr);
        for (long j = 0; j < c.height; ++j) {
            for (long i = 0; i < c.width; ++i) {
                screen[static_cast<size_t>(j * c.width + i)] = GetPixel(dc, sx + i, sy + j);
            }
        }
        ReleaseDC(nullptr, dc);
        // A capture leaves the pixels outside its rectangle as they were.
        const std::vector<uint8_t> before(s.host, s.host + s.pitch * kSizeY);
        const long blocks = MemoryBlocks();
        EXPECT_EQ(1, Capture(s.display, sx, sy, c.width, c.height, c.destX, c.destY)) << c.name;
        EXPECT_EQ(0, Error()) << c.name;
        EXPECT_EQ(blocks, MemoryBlocks()) << c.name << ": temporary memory left";
        for (long j = 0; j < c.height; ++j) {
            for (long i = 0; i < c.width; ++i) {
                ExpectPixel(c, s, i, j, screen[static_cast<size_t>(j * c.width + i)]);
            }
        }
        const long outsideRow = c.destY > 0 ? c.destY - 1 : c.destY + c.height;
        EXPECT_EQ(0, std::memcmp(s.Row(outsideRow), before.data() + (s.Row(outsideRow) - s.host),
                                 static_cast<size_t>(s.pitch)))
            << c.name;
        EXPECT_EQ(1, commands_.FreeDisplay(local_, s.display));
        EXPECT_EQ(1, CoreBufFree(s.library));
    }
}

// With no core memory to be had, the direct copy still succeeds and the converting one fails
// before it writes.
TEST_F(DisplayCaptureTest, OnlyTheConvertingCopyTakesCoreMemory) {
    long library = 0;
    const long buffer = Buffer(3, kSizeX, kSizeY, test::kImage | kBgr32 | test::kBottomUp,
                               &library);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    QorTestInjectFailure("CoreMemAlloc", 1, 0);
    EXPECT_EQ(1, Capture(display, 0, 0, kSizeX, 10, 0, 0));
    EXPECT_EQ(0, Error());
    EXPECT_EQ(3, Capture(display, 0, 0, kSizeX - 1, 10, 1, 0));
    EXPECT_EQ(9011, Error());
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayCaptureTest, AbsurdRectanglesAreRefusedWithTheBufferUntouched) {
    long library = 0;
    const long buffer = Buffer(3, kSizeX, kSizeY, test::kImage | test::kBgr24 | test::kBottomUp,
                               &library);
    Fill(library, 3, [](long x, long y, long) { return Grey(x, y); });
    const long display = Display();
    const long big = 0x7FFFFFFF;
    struct Refusal {
        long x, y, width, height, destX, destY;
    };
    const Refusal refusals[] = {
        {0, 0, 0, 10, 0, 0},          {0, 0, 10, 0, 0, 0},          {-1, 0, 10, 10, 0, 0},
        {0, -1, 10, 10, 0, 0},        {0, 0, 10, 10, -1, 0},        {0, 0, 10, 10, 0, -1},
        {0, 0, kSizeX + 1, 10, 0, 0}, {0, 0, 10, kSizeY + 1, 0, 0}, {0, 0, 10, 10, kSizeX - 9, 0},
        {0, 0, 10, 10, 0, kSizeY - 9}, {0, 0, big, 10, 0, 0},       {0, 0, 10, big, 0, 0},
        {big, 0, 10, 10, 0, 0},       {0, 0, 10, 10, big, 0},       {0, 0, 10, 10, 0, big},
        {100000, 0, 10, 10, 0, 0},
    };
    // No buffer shown yet.
    EXPECT_EQ(3, Capture(display, 0, 0, 10, 10, 0, 0));
    EXPECT_EQ(9011, Error());
    ASSERT_EQ(1, Select(display, buffer));
    auto* host = reinterpret_cast<uint8_t*>(
        static_cast<uintptr_t>(test::InquireBuffer(library, static_cast<long>(0x80000000u))));
    const long pitch = (kSizeX * 3 + 3) / 4 * 4;
    const std::vector<uint8_t> before(host, host + pitch * kSizeY);
    for (const Refusal& r : refusals) {
        EXPECT_EQ(3, Capture(display, r.x, r.y, r.width, r.height, r.destX, r.destY));
        EXPECT_EQ(9011, Error()) << r.x << " " << r.y << " " << r.width << " " << r.height << " "
                                 << r.destX << " " << r.destY;
    }
    EXPECT_EQ(0, std::memcmp(before.data(), host, before.size()));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

// The colour table of a palette-index header: slot p takes the palette's entry index[p], and
// the source's indices are read, never the slots being written.
TEST(CaptureHeader, PaletteIndicesBecomeTheEntriesTheyName) {
    struct {
        BITMAPINFOHEADER header;
        WORD indices[4];
    } source = {};
    source.header.biSize = sizeof(BITMAPINFOHEADER);
    source.header.biWidth = 4;
    source.header.biHeight = 4;
    source.header.biPlanes = 1;
    source.header.biBitCount = 8;
    source.header.biClrUsed = 4;
    const WORD indices[4] = {2, 0, 1, 9};
    std::memcpy(source.indices, indices, sizeof(indices));
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[3];
    } logical = {0x300, 3, {{10, 11, 12, 0}, {20, 21, 22, 0}, {30, 31, 32, 0}}};
    HPALETTE palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
    ASSERT_NE(nullptr, palette);
    BITMAPINFO* made = MakeCaptureHeader(reinterpret_cast<BITMAPINFO*>(&source), palette, 1);
    ASSERT_NE(nullptr, made);
    const RGBQUAD expected[4] = {{32, 31, 30, 0}, {12, 11, 10, 0}, {22, 21, 20, 0}, {0, 0, 0, 0}};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(expected[p].rgbRed, made->bmiColors[p].rgbRed) << p;
        EXPECT_EQ(expected[p].rgbGreen, made->bmiColors[p].rgbGreen) << p;
        EXPECT_EQ(expected[p].rgbBlue, made->bmiColors[p].rgbBlue) << p;
    }
    EXPECT_EQ(0, std::memcmp(indices, source.indices, sizeof(indices)));
    LocalFree(made);
    DeleteObject(palette);
}

}  // namespace
