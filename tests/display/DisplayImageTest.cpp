// The DIB maker and the small geometry services as tables, and the bounds of the shown image's
// LUT pass and of the palette storage, on a display window of the linked driver.
#include "display/DisplayFixture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "command/DriverGlobals.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"
#include "display/window/geometry/StepGrid.h"
#include "display/window/image/DibSection.h"
#include "live/VgaSystem.h"
#include "support/ScriptedDisplayDriver.h"
#include "display/blitter/DdBlitter.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/driver/VgaDriver.h"

// Checks the DIB maker, the step and zoom arithmetic, the display window's image paths and the
// overlay merge against tables of worked cases. The geometry and DIB tests call plain functions,
// while the fixture tests open a display and reach its window object through the driver's system
// and display record. Several tests write straight into that window's fields or its buffers'
// records, so what they lend must be taken back before the display or buffer is freed. Bounds are
// proved with fence bytes or snapshots around the storage, which must be unchanged after each
// call.
extern "C" void __stdcall QDVgaCommandDecoder(void* packet);

namespace {

// The pitch is the row's bits rounded up to whole 4-byte units: 33 one-bit pixels need 5 bytes and
// get 8, 5 pixels of 24 bits need 15 and get 16. A depth of 15 is stored as 16 bits, so 3 pixels
// take 6 bytes and get 8; only the masks tell it from a real 16.
TEST(DibSectionTest, PitchesHeadersAndTablesByBitsPerPixel) {
    struct Case {
        long bits, width, pitch;
        WORD bitCount;
        // Goes against biClrUsed. For BI_BITFIELDS the 3 entries are the red, green and blue
        // masks, not colours.
        DWORD compression, entries;
    } cases[] = {
        {1, 33, 8, 1, BI_RGB, 2},
        {8, 5, 8, 8, BI_RGB, 256},
        {15, 3, 8, 16, BI_BITFIELDS, 3},
        {16, 3, 8, 16, BI_BITFIELDS, 3},
        {24, 5, 16, 24, BI_RGB, 0},
        {32, 3, 12, 32, BI_RGB, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        BITMAPINFO* header = nullptr;
        void* bits = nullptr;
        long pitch = 0;
        // A first argument of 1 makes a section and returns the pitch; the negative height asks
        // for rows from the top down.
        HBITMAP section = BuildDibSection(1, c.width, -4, c.bits, &header, &bits, &pitch, 0, 0);
        ASSERT_NE(nullptr, section);
        ASSERT_NE(nullptr, header);
        EXPECT_NE(nullptr, bits);
        EXPECT_EQ(c.pitch, pitch);
        EXPECT_EQ(c.bitCount, header->bmiHeader.biBitCount);
        EXPECT_EQ(c.compression, header->bmiHeader.biCompression);
        EXPECT_EQ(c.entries, header->bmiHeader.biClrUsed);
        EXPECT_EQ(-4, header->bmiHeader.biHeight);
        // The image size uses the height without its sign, so -4 rows at a pitch of 8 give 32
        // bytes.
        EXPECT_EQ(static_cast<DWORD>(4 * c.pitch), header->bmiHeader.biSizeImage);
        // With BI_BITFIELDS the masks stand where the colour table would, one DWORD each.
        const auto* masks = reinterpret_cast<const DWORD*>(header->bmiColors);
        if (c.bits == 15) {
            EXPECT_EQ(0x7C00u, masks[0]);
            EXPECT_EQ(0x03E0u, masks[1]);
            EXPECT_EQ(0x001Fu, masks[2]);
        } else if (c.bits == 16) {
            EXPECT_EQ(0xF800u, masks[0]);
            EXPECT_EQ(0x07E0u, masks[1]);
        } else if (c.bits == 1) {
            // Black and white, not two shades of black.
            EXPECT_EQ(0, header->bmiColors[0].rgbRed);
            EXPECT_EQ(255, header->bmiColors[1].rgbRed);
        } else if (c.bits == 8) {
            // The identity grey on a screen that is not a palette screen.
            EXPECT_EQ(100, header->bmiColors[100].rgbGreen);
        }
        FreeDibSection(1, section, header);
    }
    // A description of the caller's memory keeps the caller's pitch and makes no section.
    BITMAPINFO* header = nullptr;
    // Five 24-bit pixels would need only 16 bytes, so a pitch that was worked out again would
    // show. Three rows of 40 bytes make the 120 expected below.
    long pitch = 40;
    EXPECT_EQ(nullptr, BuildDibSection(0, 5, 3, 24, &header, nullptr, &pitch, 0, 0));
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(40, pitch);
    EXPECT_EQ(120u, header->bmiHeader.biSizeImage);
    FreeDibSection(0, nullptr, header);
}

// The last two sizes are refused for overflow. 0x100000 pixels of 4 bytes give a row of 0x400000
// bytes, which still fits, but 0x1000 such rows come to 2^34 bytes, more than 32 bits hold.
TEST(DibSectionTest, UnknownBitsAndImpossibleSizesGiveNoHeader) {
    struct Case {
        long bits, width, height;
    } cases[] = {{12, 4, 4}, {0, 4, 4}, {33, 4, 4}, {8, 0, 4}, {8, -3, 4},
                 {8, 4, 0}, {32, 0x7FFFFFFF, 4}, {32, 0x100000, 0x1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits * 100 + c.width);
        // Starts as a non-null marker, so the null expected below proves that the failing call
        // wrote the pointer itself.
        BITMAPINFO* header = reinterpret_cast<BITMAPINFO*>(1);
        long pitch = 0;
        EXPECT_EQ(nullptr, BuildDibSection(1, c.width, c.height, c.bits, &header, nullptr, &pitch,
                                           0, 0));
        EXPECT_EQ(nullptr, header);
    }
}

TEST(DibSectionTest, ColourTablesGiveCubeColoursAndPaletteIndices) {
    std::vector<uint8_t> storage(sizeof(BITMAPINFOHEADER) + 256 * 4);
    auto* header = reinterpret_cast<BITMAPINFO*>(storage.data());
    FillDibColorTable(header, 8, 0, 256, 1);
    // The cube index holds blue in the top 2 bits, green in the next 3 and red in the low 3. 0x67
    // is 01 100 111: red 7 of 7 is 255, green 4 of 7 is 146 (0x92), blue 1 of 3 is 85 (0x55).
    EXPECT_EQ(0xFF, header->bmiColors[0x67].rgbRed);
    EXPECT_EQ(0x92, header->bmiColors[0x67].rgbGreen);
    EXPECT_EQ(0x55, header->bmiColors[0x67].rgbBlue);
    // With the fourth argument at 1 the table holds 16-bit palette indices instead of 4-byte
    // colours, and entry i is i.
    FillDibColorTable(header, 8, 1, 256, 0);
    EXPECT_EQ(200, reinterpret_cast<const WORD*>(header->bmiColors)[200]);
    // No more than 256 entries, whatever the count.
    storage.assign(storage.size(), 0xAB);
    // The buffer has room for all 300 entries, so an overrun would change the byte after entry 255
    // and be seen, not run off the allocation.
    std::vector<uint8_t> larger(sizeof(BITMAPINFOHEADER) + 300 * 4, 0xAB);
    FillDibColorTable(reinterpret_cast<BITMAPINFO*>(larger.data()), 8, 0, 300, 1);
    EXPECT_EQ(0xAB, larger[sizeof(BITMAPINFOHEADER) + 256 * 4]);
}

// A positive step moves up to the next multiple and a negative one down: 13 becomes 16 (+3) or 12
// (-1), and -13 becomes -12 (+1). With the tight margins +3 exceeds the 2 allowed on the right, so
// the value goes down by 1 instead, within the 5 on the left.
TEST(StepGridTest, AlignsToTheStepWithinTheMargins) {
    const RECT tight = {5, 0, 2, 0};  // left 5, right 2
    struct Case {
        long value, step;
        const RECT* margins;
        long adjustment;
    } cases[] = {
        {13, 4, nullptr, 3}, {13, -4, nullptr, -1}, {13, 4, &tight, -1}, {12, 4, nullptr, 0},
        {-13, 4, nullptr, 1}, {13, 1, nullptr, 99}, {13, 0, nullptr, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value * 100 + c.step);
        long coordinate = 100;
        // 99 marks an adjustment that was never written: steps of 0 and 1 leave both it and the
        // coordinate alone.
        long adjustment = 99;
        AlignToStepGrid(&coordinate, 1, c.value, c.step, &adjustment, c.margins);
        EXPECT_EQ(c.adjustment, adjustment);
        EXPECT_EQ(100 + (c.adjustment == 99 ? 0 : c.adjustment), coordinate);
    }
}

// The result is a change to add, not a size. At zoom 3 a view of 100 loses 1 to become 99, but a
// view of 2 grows to 3, since rounding down would leave nothing.
TEST(StepGridTest, AViewKeepsWholeZoomedPixels) {
    EXPECT_EQ(99, 100 + WholeZoomedPixelChange(100, 3));
    EXPECT_EQ(3, 2 + WholeZoomedPixelChange(2, 3));
    EXPECT_EQ(0, WholeZoomedPixelChange(302, 2));
    EXPECT_EQ(0, WholeZoomedPixelChange(301, 1));
}

class DisplayImageTest : public test::DisplayFixture {
protected:
    DisplayImageTest() : DisplayFixture(&QDVgaCommandDecoder) {}

    // Gives null when the system or the display record is not found, so callers assert on the
    // result before touching its fields.
    DisplayWindow* Object(long display) {
        VgaSystem* system = DriverSingleton->FindSystem(local_);
        VgaDisplay* record = system != nullptr ? system->DisplayRecord(display) : nullptr;
        return record != nullptr ? record->window_ : nullptr;
    }
};

TEST_F(DisplayImageTest, TheLutPassConvertsOnlyThePartOfTheRectangleInsideTheImage) {
    const long display = Display();
    DisplayWindow* w = Object(display);
    ASSERT_NE(nullptr, w);
    // A 4 x 4 16-bit image on a palette screen, its LUT rows fenced by a row on each side.
    uint16_t pixels[16];
    for (uint16_t& p : pixels) {
        p = 0xF800;
    }
    // Six rows of 4 bytes: row 0 and row 5 are the fences, rows 1 to 4 take the converted image.
    std::vector<uint8_t> lut(6 * 4, 0xEE);
    BITMAPINFO* header = nullptr;
    long pitch = 4;
    BuildDibSection(0, 4, -4, 8, &header, nullptr, &pitch, 0, 0);
    ASSERT_NE(nullptr, header);
    // The image is described to the window by hand, with no buffer selected, so these fields must
    // agree with each other: 4 pixels of 2 bytes make the pitch of 8.
    w->imageWidth_ = 4;
    w->imageHeight_ = 4;
    w->imageBits_ = 16;
    w->imageBitsOrig_ = 16;
    w->imagePitch_ = 8;
    w->imageDataPtr_ = reinterpret_cast<uint8_t*>(pixels);
    w->screenBitsPixel_ = 8;
    w->lutDibHeader_ = header;
    // Skips the upper fence row, so a write to row -1 or row 4 of the image lands in a fence.
    w->lutDibBits_ = lut.data() + 4;
    w->lutDibPitch_ = 4;
    // The first rectangle covers the whole image from outside it and is what fills all 16 bytes.
    // The others put starts outside the image and values at the limits of a long, where careless
    // sums overflow.
    for (const RECT r : {RECT{-2, -2, 100, 100}, RECT{2, 3, 0x7FFFFFFF, 0x7FFFFFFF},
                         RECT{-0x7FFFFFFF, 1, 5, 1}, RECT{5, 5, 4, 4}}) {
        w->ReduceToColorCube(r.left, r.top, r.right, r.bottom);
    }
    for (long i = 0; i < 4; ++i) {
        EXPECT_EQ(0xEE, lut[i]) << "above the image";
        EXPECT_EQ(0xEE, lut[20 + i]) << "below the image";
    }
    for (long i = 4; i < 20; ++i) {
        // 0xF800 is full red with no green or blue, which in the cube's layout is the low three
        // bits, 0x07.
        EXPECT_EQ(0x07, lut[i]) << i;
    }
    // These pointers lead to the test's own memory, so the window must let go of them before the
    // header is released and the display freed.
    w->lutDibHeader_ = nullptr;
    w->lutDibBits_ = nullptr;
    w->imageDataPtr_ = nullptr;
    w->imageBits_ = 0;
    FreeDibSection(0, nullptr, header);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayImageTest, PaletteUpdatesWriteOnlyInsideThePaletteStorage) {
    const long display = Display();
    DisplayWindow* w = Object(display);
    ASSERT_NE(nullptr, w);
    const long n = w->paletteEntries_;
    ASSERT_GT(n, 0);
    // Takes one byte more than the n colour triples, so a write just past the last entry would
    // show as well.
    std::vector<uint8_t> before(w->paletteRgb_, w->paletteRgb_ + 3 * n + 1);
    const uint8_t colours[3 * 512] = {};
    struct Case {
        // {n - 1, 2} runs one entry past the end. 0x7FFFFFFF + 1 overflows a long, and the last
        // pair sums to 0, so a test of the sum alone would let its negative start through.
        long first, count;
    } cases[] = {{-1, 2}, {n - 1, 2}, {0, 257}, {0x7FFFFFFF, 1}, {-0x7FFFFFFF, 0x7FFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(0, w->UpdatePalette(3, c.first, c.count, colours));
        EXPECT_EQ(before, std::vector<uint8_t>(w->paletteRgb_, w->paletteRgb_ + 3 * n + 1));
    }
    EXPECT_EQ(1, w->UpdatePalette(3, n - 1, 1, colours));
    // Entry n - 1 takes bytes 3n - 3 to 3n - 1; this is its last byte, and the last one an update
    // may write.
    EXPECT_EQ(0, w->paletteRgb_[3 * n - 1]);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayImageTest, AnUnderlayThatNoBlitterCanCopyIsCopiedByTheCore) {
    long shownLibrary = 0, underlayLibrary = 0;
    const long shown = Buffer(3, 64, 32, test::kImage | test::kBgr24, &shownLibrary);
    const long underlay = Buffer(3, 64, 32, test::kImage | test::kBgr24, &underlayLibrary);
    VgaSystem* system = DriverSingleton->FindSystem(local_);
    auto* shownRecord = static_cast<VgaBufferRecord*>(system->GetBuffer(shown));
    auto* underlayRecord = static_cast<VgaBufferRecord*>(system->GetBuffer(underlay));
    ASSERT_NE(nullptr, shownRecord);
    ASSERT_NE(nullptr, underlayRecord);
    const long bytes = shownRecord->pitchBytes_ * 32;
    std::memset(underlayRecord->hostAddress_, 0, bytes);
    for (long i = 0; i < bytes; ++i) {
        const uint8_t v = static_cast<uint8_t>(i * 7 + 1);
        // Keeps 0x5A out of the first pattern, so that each 0x5A found in the underlay later must
        // come from the second composition.
        shownRecord->hostAddress_[i] = v == 0x5A ? 0x5B : v;
    }
    const long display = Display();
    ASSERT_EQ(1, Select(display, shown));
    DisplayWindow* w = Object(display);
    // The control value carries the address of the underlay's record, not its buffer number.
    ASSERT_EQ(1, w->Control(3095, static_cast<long>(reinterpret_cast<uintptr_t>(underlayRecord)),
                            0, nullptr));
    // The first composition goes through a blitter: Wine makes no command surface for it.
    shownRecord->modeValue_ = 1;
    w->UpdateShownImage(0, 0, 64, 32, 2);
    ASSERT_NE(nullptr, w->blitters_.b);
    // The blitter exists but is not usable, yet the bytes compared below are equal, so the copy
    // was made without it.
    EXPECT_FALSE(w->blitters_.b->Ok());
    EXPECT_EQ(3, shownRecord->modeValue_);
    EXPECT_EQ(0, std::memcmp(shownRecord->hostAddress_, underlayRecord->hostAddress_, bytes));
    EXPECT_EQ(0, w->ctl3098_);

    // Later compositions of a rectangle copy that rectangle only.
    std::memset(shownRecord->hostAddress_, 0x5A, bytes);
    w->UpdateShownImage(8, 4, 16, 8, 2);
    // Eight whole memory rows hold the rectangle's 16 pixels from column 8, and nothing else
    // changed.
    const long pitch = underlayRecord->pitchBytes_;
    long rows = 0;
    long count = 0;
    for (long r = 0; r < 32; ++r) {
        const uint8_t* line = underlayRecord->hostAddress_ + r * pitch;
        long inRow = 0;
        for (long b = 0; b < 64 * 3; ++b) {
            if (line[b] == 0x5A) {
                ++inRow;
                // Columns 8 to 23 at 3 bytes a pixel are bytes 24 to 71 of a row.
                EXPECT_TRUE(b >= 8 * 3 && b < 24 * 3) << r << " " << b;
            }
        }
        count += inRow;
        // Only a row holding all 48 bytes of the rectangle counts. Together with the total of 384
        // this rules out partial rows, while leaving open which memory rows they are.
        rows += inRow == 16 * 3 ? 1 : 0;
    }
    EXPECT_EQ(8, rows);
    EXPECT_EQ(16 * 8 * 3, count);
    // Takes the underlay off the window while its record still exists; the buffers are freed only
    // after the display.
    ASSERT_EQ(1, w->Control(3095, 0, 0, nullptr));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(shownLibrary));
    EXPECT_EQ(1, CoreBufFree(underlayLibrary));
}

TEST_F(DisplayImageTest, AnOverlayIsMergedWhereverItDiffersFromTheKey) {
    struct Case {
        const char* what;
        long bands, format, bytes;
        // Bit 0x40000000 marks a colour with red in the low byte; without it the value is a grey
        // level. Red 0xF8 keeps its upper 5 bits and becomes 0xF800, and 0x302010 is stored blue
        // first as 30 20 10.
        uint32_t key;
        uint8_t keyed[4];  // an overlay pixel equal to the key, little-endian
    } cases[] = {
        // A grey key repeats its level in each field of a 5-6-5 pixel: 0x80 is 0x8410.
        {"16-bit, grey key", 3, 0x700, 2, 0x80, {0x10, 0x84}},
        {"16-bit, colour key", 3, 0x700, 2, 0x40000000u | 0x0000F8u, {0x00, 0xF8}},
        {"24-bit, colour key", 3, 0x1000, 3, 0x40000000u | 0x302010u, {0x30, 0x20, 0x10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        long overlay = 0, target = 0;
        Buffer(c.bands, 8, 2, test::kImage | c.format, &overlay);
        Buffer(c.bands, 8, 2, test::kImage | c.format, &target);
        ASSERT_NE(0, overlay);
        ASSERT_NE(0, target);
        auto* over = reinterpret_cast<uint8_t*>(
            static_cast<uintptr_t>(test::InquireBuffer(overlay, static_cast<long>(0x80000000u))));
        auto* into = reinterpret_cast<uint8_t*>(
            static_cast<uintptr_t>(test::InquireBuffer(target, static_cast<long>(0x80000000u))));
        const long pitch = test::InquireBuffer(overlay, 0x08000000);
        ASSERT_NE(nullptr, over);
        std::memset(into, 0xEE, pitch * 2);
        // 0x11 in each byte equals none of the three keys, so only the pixel written next is
        // keyed.
        std::memset(over, 0x11, pitch * 2);
        std::memcpy(over, c.keyed, c.bytes);  // pixel (0, 0) is the key
        MergeOverlayByKey(overlay, target, overlay, 4, c.key);
        EXPECT_EQ(0xEE, into[0]) << "the keyed pixel keeps the target's";
        // The first and last bytes together show that the whole pixel was left alone, not just
        // part of it.
        EXPECT_EQ(0xEE, into[c.bytes - 1]);
        EXPECT_EQ(0x11, into[c.bytes]) << "the others show the overlay";
        // The last pixel of the second row, so the merge is seen to reach the far corner.
        EXPECT_EQ(0x11, into[pitch + 7 * c.bytes]);
        EXPECT_EQ(1, CoreBufFree(overlay));
        EXPECT_EQ(1, CoreBufFree(target));
    }
}

// A display driver that draws top-down DIBs, as QUERYDIBSUPPORT tells the system when it is
// made: caller memory with rows top-down is shown and updated at 2:1 like bottom-up rows.
class TopDownDisplayTest : public DisplayImageTest {
protected:
    // The scripted driver has to be in place with its answer before the base SetUp, because the
    // system asks for DIB support when it is made.
    void SetUp() override {
        display_.reset(new test::ScriptedDisplayDriver());
        const test::ScriptedDisplayDriver::Handler handler = [](const void*, int, void* output,
                                                                int) {
            const DWORD flags = QDI_STRETCHDIB | QDI_SETDIBITS;
            std::memcpy(output, &flags, sizeof(flags));
            return 1;
        };
        display_->Answer(QUERYDIBSUPPORT, handler);
        DisplayImageTest::SetUp();
    }
    // Reverse order of SetUp: the base fixture is torn down while the scripted driver still
    // stands.
    void TearDown() override {
        DisplayImageTest::TearDown();
        display_.reset();
    }
    std::unique_ptr<test::ScriptedDisplayDriver> display_;
};

TEST_F(TopDownDisplayTest, AnUpdateAtTwoToOneRepaintsOnlyItsRowsOfTopDownCallerMemory) {
    std::vector<uint8_t> memory(320 * 240, 0x20);
    // The buffer is made on the vector's memory, which it does not copy: later fills of the vector
    // reach the window without a buffer call. The vector must therefore stay as it is until the
    // buffer is freed.
    const uint32_t word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(memory.data()));
    long id = 0;
    CoreBufCreateOnMemory(system_, 1, 320, 240, 8, test::DibRequest(test::kImage | test::kTopDown),
                          test::kHostBytes, 320, &word, &id);
    ASSERT_NE(0, id) << test::FetchPendingError();
    const long display = Display();
    ASSERT_EQ(1, Select(display, qor::LocalNumberOf(id)));
    DisplayWindow* w = Object(display);
    ASSERT_EQ(1, w->Zoom(2, 2));
    HWND window = Window(display);
    // All of the window on the screen, where its pixels can be read.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(window);
    ASSERT_EQ(RGB(0x20, 0x20, 0x20),
              test::PaintedPixelAt(window, 20, 150, RGB(0x20, 0x20, 0x20)));
    // Only image row 0 differs at first: it shows at the top.
    std::fill(memory.begin(), memory.begin() + 320, 0x60);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    // At 2:1 image row 0 covers client rows 0 and 1, and client row 2 already belongs to image row
    // 1.
    EXPECT_EQ(RGB(0x60, 0x60, 0x60), test::PaintedPixelAt(window, 20, 1, RGB(0x60, 0x60, 0x60)));
    EXPECT_EQ(RGB(0x20, 0x20, 0x20), test::PixelAt(window, 20, 2));
    // All of the memory changes but only ten rows are announced, so any other row that were
    // repainted would turn 0xC0.
    std::fill(memory.begin(), memory.end(), 0xC0);
    // Image rows 90-99: client rows 180-199, inside the view whatever the menu bar takes.
    ASSERT_EQ(1, commands_.UpdateDisplay(local_, display, 0, 90, 320, 10));
    // Client rows 180 and 199 are the two ends of the updated band. Taken as bottom-up, image rows
    // 90-99 would land on client rows 280-299 instead.
    EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), test::PixelAt(window, 20, 180));
    EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), test::PixelAt(window, 21, 199));
    // Client row 177 shows image row 88, which is 0xC0 in memory by now; the old colour proves it
    // was not repainted. Row 0 below keeps its 0x60 for the same reason.
    EXPECT_EQ(RGB(0x20, 0x20, 0x20), test::PixelAt(window, 20, 177));
    EXPECT_EQ(RGB(0x60, 0x60, 0x60), test::PixelAt(window, 20, 0));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(id));
}

}  // namespace
