// The DirectDraw surface wrapper on Wine's DirectDraw behind the interposer: creation and its
// failures, the YV12 chroma fill, child rectangles, flip chains, blits (lost surfaces, keys,
// clipping), the counted DC, the DIB description, and the overlay key's pixel values.
//
// Built twice: on the 32-bit desktop, and with DIVEDU_DEPTH16 on a 16-bit (565) one.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "support/DDrawInterposer.h"
#include "vga/ddraw/DDrawClipper.h"
#include "vga/ddraw/DDrawDevice.h"
#include "vga/ddraw/DDrawSurface.h"
#include "vga/ddraw/OverlayKey.h"

namespace {

using test::DDrawInterposer;

// The surfaces under test are made from these two sets of caps, and every test runs between SetUp
// and TearDown of one fixture. The interposer stands between the wrapper and DirectDraw: a test
// arms a result for a coming call, makes the wrapper act, then compares its answer, the number of
// calls and the pixels. Surfaces are locals of the test bodies, so they are gone before TearDown
// compares the count of live surfaces with the one taken at the start.
constexpr DWORD kOffscreen = DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN;
constexpr DWORD kVideoOverlay = DDSCAPS_VIDEOMEMORY | DDSCAPS_OVERLAY;
// The format word with red mask 0xFF0000, green 0xFF00 and blue 0xFF, so a pixel written as
// 0x00ABCDEF has red 0xAB and blue 0xEF.
constexpr uint32_t kBgr32 = 0x21100;

class DDrawSurfaceTest : public testing::Test {
protected:
    // The order matters: the interposer has to be in place before the device makes its first
    // DirectDraw call, and the surface count is taken before the device exists, so surfaces that
    // the device makes must be gone again at the end as well. A failed ASSERT here skips the test
    // body.
    void SetUp() override {
        interposer_.reset(new DDrawInterposer());
        ASSERT_TRUE(interposer_->Installed());
        interposer_->MakeVideoMemoryInSystemMemory();
        surfacesBefore_ = DDrawInterposer::LiveSurfaces();
        device_.reset(new DDrawDevice(nullptr));
        ASSERT_TRUE(device_->Ok()) << device_->ErrorCode() << "/" << device_->ErrorSubCode();
    }

    // The device goes before the count is compared, since surfaces it still held would look like
    // leaks, and the interposer goes last because releasing the device still runs through it.
    void TearDown() override {
        device_.reset();
        EXPECT_EQ(surfacesBefore_, DDrawInterposer::LiveSurfaces()) << "a surface was leaked";
        interposer_.reset();
    }

    // The result may be a surface whose creation failed. The constructor reports that through Ok()
    // and the error codes and not through a null pointer, so callers check Ok() before they touch
    // pixels.
    std::unique_ptr<DDrawSurface> Make(DWORD caps, long width, long height, long bits,
                                       uint32_t attribute, bool chromaFill = true) {
        return std::unique_ptr<DDrawSurface>(new DDrawSurface(
            device_.get(), caps, width, height, bits, attribute, false, nullptr, chromaFill));
    }

    // Works for 32-bit surfaces alone, as x counts 4 bytes. The row step is the pitch and not the
    // width times 4: with a pitch of 64, pixel (7, 7) lies at byte 7 * 64 + 28 = 476.
    static uint32_t* Pixel(DDrawSurface& surface, long x, long y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface.HostAddress()) +
                                           y * surface.Pitch() + x * 4);
    }

    // Goes pixel by pixel, so padding bytes between the width and the pitch stay as they were.
    static void Fill(DDrawSurface& surface, uint32_t value) {
        for (long y = 0; y < surface.Height(); ++y) {
            for (long x = 0; x < surface.Width(); ++x) {
                *Pixel(surface, x, y) = value;
            }
        }
    }

    std::unique_ptr<DDrawInterposer> interposer_;
    std::unique_ptr<DDrawDevice> device_;
    // The baseline that TearDown compares with; a difference, not an absolute zero, shows the
    // leak.
    int surfacesBefore_ = 0;
};

// Each row breaks one stage of the construction, and the pair of codes tells which stage it was.
// TearDown adds a check: in the "first lock" row DirectDraw has already made the surface when the
// wrapper fails, so the wrapper must still release it.
TEST_F(DDrawSurfaceTest, CreationFailuresKeepTheirCodes) {
    struct Case {
        const char* what;
        HRESULT createResult;  // DD_OK: CreateSurface is not made to fail
        HRESULT lockResult;
        uint32_t attribute;
        long code, subCode;
    };
    const Case cases[] = {
        {"out of memory", E_OUTOFMEMORY, DD_OK, kBgr32, 904, 3},
        {"out of video memory", DDERR_OUTOFVIDEOMEMORY, DD_OK, kBgr32, 904, 3},
        {"no overlay hardware", DDERR_NOOVERLAYHW, DD_OK, kBgr32, 908, 3},
        {"other refusal", DDERR_INVALIDPIXELFORMAT, DD_OK, kBgr32, 908, 2},
        {"first lock", DD_OK, DDERR_GENERIC, kBgr32, 908, 1},
        // Q_RGB32 has no DirectDraw pixel format of this driver.
        {"unmappable format", DD_OK, DD_OK, 0x20900, 907, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // DD_OK arms nothing. In the last row neither call is armed, so the failure comes from the
        // format word alone.
        if (c.createResult != DD_OK) {
            interposer_->FailCreateSurface(c.createResult, 0, 1);
        }
        if (c.lockResult != DD_OK) {
            interposer_->FailSurfaceCall(DDrawInterposer::kLock, c.lockResult, 0, 1);
        }
        auto surface = Make(kOffscreen, 32, 16, 32, c.attribute);
        EXPECT_FALSE(surface->Ok());
        EXPECT_EQ(c.code, surface->ErrorCode());
        EXPECT_EQ(c.subCode, surface->ErrorSubCode());
    }
    // Without a device the code is 904 as for lack of memory; the sub-code 1 instead of 3 tells
    // the two apart.
    DDrawSurface noDevice(nullptr, kOffscreen, 32, 16, 32, kBgr32, false, nullptr, true);
    EXPECT_EQ(904, noDevice.ErrorCode());
    EXPECT_EQ(1, noDevice.ErrorSubCode());
}

TEST_F(DDrawSurfaceTest, SurfacesTakeTheirWordFromDirectDrawExceptFourCc) {
    auto rgb = Make(kOffscreen, 32, 16, 32, kBgr32);
    ASSERT_TRUE(rgb->Ok());
    // The request 0x21100 comes back with the placement bits DirectDraw reported: 0x0692 in the
    // upper half is what the description map gives for system memory.
    EXPECT_EQ(0x06921100u, rgb->Attribute());
    EXPECT_NE(nullptr, rgb->WindowClipper());
    EXPECT_NE(nullptr, rgb->ClipListClipper());

    auto yuy2 = Make(kVideoOverlay, 64, 16, 16, 0x44AA1C00);
    ASSERT_TRUE(yuy2->Ok());
    // The description map answers 0 for a FOURCC format, so taking the word from DirectDraw would
    // lose it. The requested word has to survive unchanged.
    EXPECT_EQ(0x44AA1C00u, yuy2->Attribute());
    // 64 pixels of 2 bytes need 128 bytes; a larger pitch is allowed.
    EXPECT_GE(yuy2->Pitch(), 128);
}

TEST_F(DDrawSurfaceTest, Yv12OverlayOfOddHeightGetsNeutralChromaRows) {
    auto overlay = Make(kVideoOverlay, 640, 481, 8, 0x40000200);
    ASSERT_TRUE(overlay->Ok()) << overlay->ErrorCode() << "/" << overlay->ErrorSubCode();
    // The chroma follows the 481 luma rows. Each of its two planes has (481 + 1) / 2 = 241 rows of
    // half the pitch, together 241 * pitch bytes. Rounding down to 240 would leave the last pitch
    // bytes unfilled, which is what the odd height brings out.
    const uint8_t* chroma = static_cast<uint8_t*>(overlay->HostAddress()) + 481 * overlay->Pitch();
    long wrong = 0;
    for (long i = 0; i < 241 * overlay->Pitch(); ++i) {
        // Adds 1 for each byte that differs, so a bad fill gives one message with a count.
        wrong += chroma[i] != 128;
    }
    EXPECT_EQ(0, wrong) << "bytes after the luma plane that are not 128";

}

TEST_F(DDrawSurfaceTest, ChildrenAreRectanglesOfTheirRoot) {
    auto root = Make(kOffscreen, 64, 64, 32, kBgr32);
    ASSERT_TRUE(root->Ok());
    DDrawSurface child(root.get(), 5, 5, 40, 40);
    ASSERT_TRUE(child.Ok());
    // The offsets add up along the parents: left is 5 + 10 = 15, top is 5 + 20 = 25 and right is
    // 15 + 8 = 23. The rectangle and the root pointer refer to the topmost surface, not to the
    // child in between.
    DDrawSurface grandChild(&child, 10, 20, 8, 8);
    ASSERT_TRUE(grandChild.Ok());
    EXPECT_EQ(root.get(), grandChild.Root());
    EXPECT_EQ(15, grandChild.Rect().left);
    EXPECT_EQ(25, grandChild.Rect().top);
    EXPECT_EQ(23, grandChild.Rect().right);
    EXPECT_EQ(Pixel(*root, 15, 25), static_cast<uint32_t*>(grandChild.HostAddress()));
    EXPECT_EQ(root->Pitch(), grandChild.Pitch());

    // A FOURCC format reports no RGB bit count: the offset goes by its 16 bits per pixel.
    auto yuy2 = Make(kVideoOverlay, 64, 16, 16, 0x44AA1C00);
    ASSERT_TRUE(yuy2->Ok());
    DDrawSurface yuvChild(yuy2.get(), 10, 2, 8, 8);
    ASSERT_TRUE(yuvChild.Ok());
    // x = 10 at 2 bytes per pixel gives the 20 bytes.
    EXPECT_EQ(static_cast<uint8_t*>(yuy2->HostAddress()) + 2 * yuy2->Pitch() + 20,
              yuvChild.HostAddress());

    // The cast gives the null the type of a parent surface, the first argument of the child
    // constructor.
    DDrawSurface orphan(static_cast<DDrawSurface*>(nullptr), 0, 0, 8, 8);
    EXPECT_EQ(907, orphan.ErrorCode());
    EXPECT_EQ(2, orphan.ErrorSubCode());
    // Columns 60 to 67 pass the root's width of 64. Such a rectangle is refused and not cut down
    // to fit.
    DDrawSurface outside(root.get(), 60, 0, 8, 8);
    EXPECT_FALSE(outside.Ok());
}

TEST_F(DDrawSurfaceTest, FlipChainHasTwoBackBuffersAndFlipsThroughStillDrawing) {
    auto chain = Make(kVideoOverlay | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 64, 32, 32, 0x40021100);
    ASSERT_TRUE(chain->Ok()) << chain->ErrorCode() << "/" << chain->ErrorSubCode();
    ASSERT_NE(nullptr, chain->BackBuffer(0));
    ASSERT_NE(nullptr, chain->BackBuffer(1));
    EXPECT_EQ(nullptr, chain->BackBuffer(2));
    // Three different addresses show that the front and both back buffers have memory of their
    // own.
    void* addresses[] = {chain->HostAddress(), chain->BackBuffer(0)->HostAddress(),
                         chain->BackBuffer(1)->HostAddress()};
    EXPECT_NE(addresses[0], addresses[1]);
    EXPECT_NE(addresses[0], addresses[2]);
    EXPECT_NE(addresses[1], addresses[2]);

    // Three refused calls and the one that succeeds make the 4 counted below.
    interposer_->FailSurfaceCall(DDrawInterposer::kFlip, DDERR_WASSTILLDRAWING, 0, 3);
    const int before = interposer_->SurfaceCalls(DDrawInterposer::kFlip);
    EXPECT_TRUE(chain->Flip(0));
    EXPECT_EQ(4, interposer_->SurfaceCalls(DDrawInterposer::kFlip) - before);
    // Armed for one call: if Flip also retried on this error, the second call would go through and
    // the answer would be true.
    interposer_->FailSurfaceCall(DDrawInterposer::kFlip, DDERR_GENERIC, 0, 1);
    EXPECT_FALSE(chain->Flip(-1));
}

TEST_F(DDrawSurfaceTest, LostDestinationIsRestoredAndTheBlitRepeatedOnce) {
    auto source = Make(kOffscreen, 16, 16, 32, kBgr32);
    auto destination = Make(kOffscreen, 16, 16, 32, kBgr32);
    ASSERT_TRUE(source->Ok() && destination->Ok());
    struct Case {
        int relosses;
        bool answer;
        int restores;
    };
    // With 0 relosses the first blit finds the surface lost, one restore follows and the second
    // blit lands. With 1 the surface is lost again after the restore, so the second blit fails too
    // and the wrapper gives up. Both rows count 2 blits and 1 restore, which rules out an endless
    // loop.
    const Case cases[] = {{0, true, 1}, {1, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relosses);
        Fill(*source, 0x00123456);
        Fill(*destination, 0);
        ASSERT_TRUE(DDrawInterposer::LoseSurface(destination->Interface(), c.relosses));
        const int blits = interposer_->SurfaceCalls(DDrawInterposer::kBlt);
        const int restores = interposer_->RestoreCalls();
        EXPECT_EQ(c.answer, source->BlitTo(destination.get(), nullptr, nullptr, nullptr, false,
                                           nullptr));
        EXPECT_EQ(2, interposer_->SurfaceCalls(DDrawInterposer::kBlt) - blits);
        EXPECT_EQ(c.restores, interposer_->RestoreCalls() - restores);
        EXPECT_EQ(c.answer ? 0x00123456u : 0u, *Pixel(*destination, 7, 7));
        // Brings back the surface that the second row leaves lost. It comes after the restore
        // count is checked, and the next row takes a new baseline, so it disturbs neither.
        destination->Restore();
    }
}

TEST_F(DDrawSurfaceTest, ChildBlitsLandInTheirRootsRectangles) {
    auto source = Make(kOffscreen, 16, 16, 32, kBgr32);
    auto destination = Make(kOffscreen, 32, 32, 32, kBgr32);
    ASSERT_TRUE(source->Ok() && destination->Ok());
    // The one different pixel sits at the child's origin. A blit that began at the root's (0, 0)
    // would bring 0x000000FF to (20, 10) instead.
    Fill(*source, 0x000000FF);
    *Pixel(*source, 4, 4) = 0x00ABCDEF;
    Fill(*destination, 0);
    DDrawSurface from(source.get(), 4, 4, 2, 2);
    DDrawSurface to(destination.get(), 20, 10, 2, 2);
    EXPECT_TRUE(from.BlitTo(&to, nullptr, nullptr, nullptr, false, nullptr));
    EXPECT_EQ(0x00ABCDEFu, *Pixel(*destination, 20, 10));
    // (21, 11) is the last pixel inside the 2 by 2 target; the two checks after it look just past
    // its right and left edges.
    EXPECT_EQ(0x000000FFu, *Pixel(*destination, 21, 11));
    EXPECT_EQ(0u, *Pixel(*destination, 22, 10));
    EXPECT_EQ(0u, *Pixel(*destination, 19, 10));
}

TEST_F(DDrawSurfaceTest, KeyModesChooseTheBlit) {
    auto source = Make(kOffscreen, 4, 1, 32, kBgr32);
    auto destination = Make(kOffscreen, 4, 1, 32, kBgr32);
    ASSERT_TRUE(source->Ok() && destination->Ok());
    OverlayKey key;
    // On a 32-bit primary the key's pixel value is the colour with red and blue exchanged.
    ASSERT_EQ(1, key.SetKey(1, 3, 255, OverlayKey::kRgbColour | 0x0000FF, device_.get()));
    // Read before the loop changes the mode, so each row plants the same pixel value in the
    // source.
    const uint32_t transparent = key.PixelKey().dwColorSpaceLowValue;
    struct Case {
        long mode;  // 0: no key record
        uint32_t second;
    };
    // Pixel 1 of the source carries the key's value. No key record and mode 2 copy it like the
    // rest, mode 1 leaves the destination's 0x00777777 showing through there, and mode 3 draws
    // nothing at all but still answers true.
    const Case cases[] = {{0, transparent}, {1, 0x00777777}, {2, transparent}, {3, 0x00777777}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Row 0 passes no key and row 1 uses the key as set above, so the mode is changed for 2
        // and 3 alone.
        if (c.mode == 2 || c.mode == 3) {
            ASSERT_EQ(1, key.SetKey(c.mode, 0, 0, 0, device_.get()));
        }
        Fill(*source, 0x00111111);
        *Pixel(*source, 1, 0) = transparent;
        Fill(*destination, 0x00777777);
        EXPECT_TRUE(source->BlitTo(destination.get(), nullptr, nullptr,
                                   c.mode == 0 ? nullptr : &key, false, nullptr));
        EXPECT_EQ(c.mode == 3 ? 0x00777777u : 0x00111111u, *Pixel(*destination, 0, 0));
        EXPECT_EQ(c.second, *Pixel(*destination, 1, 0));
    }
}

// Narrows the clip list to one rectangle, or to nothing.
class IntersectOps : public ClipRegionOps {
public:
    explicit IntersectOps(RECT rect) : rect_(rect) {}
    // Narrows the caller's region in place and keeps no hold on it; the temporary region is made
    // and deleted here. An empty rectangle leaves the region empty.
    void Apply(HRGN region) const override {
        HRGN keep = CreateRectRgnIndirect(&rect_);
        CombineRgn(region, region, keep, RGN_AND);
        DeleteObject(keep);
    }

private:
    RECT rect_;
};

TEST_F(DDrawSurfaceTest, ClippedBlitsFollowTheNarrowedClipList) {
    // A popup without a border at the screen's origin: its client, window and screen coordinates
    // agree, and its 64 by 64 area covers the 32 by 32 surfaces. What remains of the clip list is
    // therefore decided by the narrowing.
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    auto source = Make(kOffscreen, 32, 32, 32, kBgr32);
    auto destination = Make(kOffscreen, 32, 32, 32, kBgr32);
    ASSERT_TRUE(source->Ok() && destination->Ok());
    // The window is set on the source, the surface whose BlitTo is called, and not on the
    // destination.
    ASSERT_TRUE(source->SetClipWindow(window));
    Fill(*source, 0x00ABCDEF);

    Fill(*destination, 0);
    const int blits = interposer_->SurfaceCalls(DDrawInterposer::kBlt);
    // An empty clip list counts as success with nothing to draw: the answer is true and Blt is not
    // called even once.
    const IntersectOps nothing({0, 0, 0, 0});
    EXPECT_TRUE(source->BlitTo(destination.get(), nullptr, nullptr, nullptr, true, &nothing));
    EXPECT_EQ(0, interposer_->SurfaceCalls(DDrawInterposer::kBlt) - blits);
    EXPECT_EQ(0u, *Pixel(*destination, 0, 0));

    const IntersectOps corner({0, 0, 8, 8});
    EXPECT_TRUE(source->BlitTo(destination.get(), nullptr, nullptr, nullptr, true, &corner));
    // Right and bottom edges are exclusive, so 7 is the last column and row drawn and 8 the first
    // left alone.
    EXPECT_EQ(0x00ABCDEFu, *Pixel(*destination, 7, 7));
    EXPECT_EQ(0u, *Pixel(*destination, 8, 7));
    EXPECT_EQ(0u, *Pixel(*destination, 7, 8));
    // The surfaces go first, as the source was tied to this window and must not outlive it.
    source.reset();
    destination.reset();
    DestroyWindow(window);
}

TEST_F(DDrawSurfaceTest, DcIsCountedAndEveryReleaseThatCountsAnswersTrue) {
    auto surface = Make(kOffscreen, 16, 16, 32, kBgr32);
    ASSERT_TRUE(surface->Ok());
    HDC dc = surface->GetDc();
    ASSERT_NE(nullptr, dc);
    // The child has no count of its own: its GetDc raises the root's count to 2, and its release
    // lowers the same count.
    DDrawSurface child(surface.get(), 2, 2, 4, 4);
    EXPECT_EQ(dc, child.GetDc()) << "a child shares its root's DC";
    EXPECT_EQ(2, surface->DcCount());
    // A foreign handle is refused and must not lower the count, or the DC would be given back
    // while someone still draws with it.
    EXPECT_FALSE(surface->ReleaseDc(reinterpret_cast<HDC>(0x1234))) << "a DC it never gave";
    EXPECT_TRUE(child.ReleaseDc(dc));
    EXPECT_EQ(1, surface->DcCount());
    EXPECT_NE(CLR_INVALID, SetPixel(dc, 0, 0, RGB(1, 2, 3))) << "the DC is still held";
    EXPECT_TRUE(surface->ReleaseDc(dc));
    EXPECT_EQ(0, surface->DcCount());
    // The count stops at 0: one release too many answers false.
    EXPECT_FALSE(surface->ReleaseDc(dc));
    // Given back: the surface can be locked again, and a new DC taken.
    EXPECT_TRUE(surface->Restore());
    HDC again = surface->GetDc();
    EXPECT_NE(nullptr, again);
    EXPECT_TRUE(surface->ReleaseDc(again));
}

TEST_F(DDrawSurfaceTest, BitmapInfoDescribesTheSurfaceTopDown) {
    auto rgb16 = Make(kOffscreen, 10, 6, 16, 0x20700);
    ASSERT_TRUE(rgb16->Ok());
    const BITMAPINFO* info = rgb16->BitmapInfo();
    ASSERT_NE(nullptr, info);
    // The width is the pitch in pixels, not the 10 asked for, since GDI works out the row step of
    // a DIB from biWidth. With a pitch of 24 bytes it would be 12. The negative height below marks
    // the first row in memory as the top one.
    EXPECT_EQ(rgb16->Pitch() / 2, info->bmiHeader.biWidth);
    EXPECT_EQ(-6, info->bmiHeader.biHeight);
    EXPECT_EQ(static_cast<DWORD>(BI_BITFIELDS), info->bmiHeader.biCompression);
    // With BI_BITFIELDS the place of the colour table holds three DWORD masks in the order red,
    // green, blue.
    const DWORD* masks = reinterpret_cast<const DWORD*>(info->bmiColors);
    EXPECT_EQ(0xF800u, masks[0]);
    EXPECT_EQ(0x07E0u, masks[1]);
    EXPECT_EQ(0x001Fu, masks[2]);
}

TEST_F(DDrawSurfaceTest, PaletteEntriesStayInsideTheColourTable) {
    auto mono = Make(kOffscreen, 16, 4, 8, 0x200);
    ASSERT_TRUE(mono->Ok());
    ASSERT_EQ(256u, mono->BitmapInfo()->bmiHeader.biClrUsed);
    // LOGPALETTE declares a single entry, so the storage adds room behind it for the rest, and the
    // byte array needs the structure's alignment to be used as one.
    alignas(LOGPALETTE) uint8_t storage[sizeof(LOGPALETTE) + 16 * sizeof(PALETTEENTRY)] = {};
    LOGPALETTE* palette = reinterpret_cast<LOGPALETTE*>(storage);
    palette->palVersion = 0x300;
    palette->palNumEntries = 10;
    for (int i = 0; i < 10; ++i) {
        // The red values 100 to 109 name the entries, so a slot of the table shows which entry
        // landed there.
        palette->palPalEntry[i] = {static_cast<BYTE>(100 + i), 0, 0, 0};
    }
    struct Case {
        long mode, start, shift;
        int firstAt;  // where entry 0 lands
        int wrappedAt;  // where entry 6 lands
    };
    // Ten entries meet a table of 256. Mode 0 puts them at 0 to 9 despite the start of 250. Mode 1
    // fills 250 to 255 and drops entries 6 to 9, hence the -1. Mode 4 wraps: entry 6 would land at
    // 250 + 6 = 256 and goes to 0.
    const Case cases[] = {{0, 250, 0, 0, 6}, {1, 250, 0, 250, -1}, {4, 250, 250, 250, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new surface per row, so colours left by an earlier mode can't satisfy a check.
        auto fresh = Make(kOffscreen, 16, 4, 8, 0x200);
        ASSERT_TRUE(fresh->SetPaletteEntries(palette, c.mode, c.start, c.shift));
        const RGBQUAD* table = fresh->BitmapInfo()->bmiColors;
        EXPECT_EQ(100, table[c.firstAt].rgbRed);
        if (c.wrappedAt >= 0) {
            EXPECT_EQ(106, table[c.wrappedAt].rgbRed);
        }
    }
    // A start past the table writes nothing.
    EXPECT_TRUE(mono->SetPaletteEntries(palette, 1, 300, 0));
    // No palette was set on this surface before, so slot 255 still has the red value it was
    // created with.
    EXPECT_EQ(255, mono->BitmapInfo()->bmiColors[255].rgbRed);
}

TEST_F(DDrawSurfaceTest, FailedOverlayUpdateHidesAndMarksTheOverlay) {
    auto overlay = Make(kVideoOverlay, 64, 16, 16, 0x44AA1C00);
    ASSERT_TRUE(overlay->Ok());
    // The mark is static and shared by all surfaces, so a value left by another test has to be
    // cleared first.
    DDrawSurface::SetOverlayHiddenMark(false);
    const RECT source = {0, 0, 64, 16};
    const RECT destination = {10, 10, 74, 26};
    // Just one call is refused, so the hide that follows it goes through.
    interposer_->FailSurfaceCall(DDrawInterposer::kUpdateOverlay, DDERR_GENERIC, 0, 1);
    const int before = interposer_->SurfaceCalls(DDrawInterposer::kUpdateOverlay);
    // Refused: nothing is shown, and the caller hears so.
    EXPECT_EQ(0, overlay->UpdateOverlay(&source, &destination, true, nullptr));
    EXPECT_TRUE(DDrawSurface::OverlayHiddenMark());
    EXPECT_EQ(2, interposer_->SurfaceCalls(DDrawInterposer::kUpdateOverlay) - before)
        << "the update and the hide";
    // The next shown update nudges first with narrower rectangles.
    interposer_->FailSurfaceCall(DDrawInterposer::kUpdateOverlay, DD_OK, 0, 2);
    EXPECT_EQ(1, overlay->UpdateOverlay(&source, &destination, true, nullptr));
    EXPECT_FALSE(DDrawSurface::OverlayHiddenMark());
    // The count started before the refused update: 2 calls then, and 2 now for the nudge and the
    // update itself.
    EXPECT_EQ(4, interposer_->SurfaceCalls(DDrawInterposer::kUpdateOverlay) - before);
}

#ifndef DIVEDU_DEPTH16

TEST_F(DDrawSurfaceTest, KeyPixelValuesOnA32BitDesktop) {
    ASSERT_EQ(32, device_->GetPrimaryBitCount());
    struct Case {
        uint32_t colour;
        uint32_t pixel;
    };
    // Colours carry red in the low byte, while the desktop's pixels carry blue there, so the outer
    // bytes change places. A colour without the flag is a level repeated in all three: 200 is 0xC8
    // and gives 0xC8C8C8.
    const Case cases[] = {
        {OverlayKey::kRgbColour | 0xFF0000, 0xFF},  // blue moves to the low byte
        {200, 0xC8C8C8},                            // a grey level
        {OverlayKey::kRgbColour | 0x123456, 0x563412},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        OverlayKey key;
        ASSERT_EQ(1, key.SetKey(1, 3, 255, c.colour, device_.get()));
        EXPECT_EQ(1, key.KeyMode());
        EXPECT_EQ(c.pixel, key.PixelKey().dwColorSpaceLowValue);
        EXPECT_EQ(c.pixel, key.PixelKey().dwColorSpaceHighValue);
        // The colour key holds the colour without the flag and in its own byte order, whereas
        // KeyColor returns it as it was passed in.
        EXPECT_EQ(c.colour & ~OverlayKey::kRgbColour, key.ColourKey().dwColorSpaceLowValue);
        EXPECT_EQ(c.colour, key.KeyColor());
    }
}

TEST_F(DDrawSurfaceTest, KeysThatAreNotServedChangeNothing) {
    OverlayKey key;
    // A new key starts in mode 3, the mode in which a blit draws nothing.
    EXPECT_EQ(3, key.KeyMode());
    ASSERT_EQ(1, key.SetKey(1, 3, 255, 200, device_.get()));
    // The refused calls bring the colour 100, so a refusal that had already stored something would
    // show in the checks below.
    EXPECT_EQ(0, key.SetKey(1, 2, 255, 100, device_.get()));
    EXPECT_EQ(0, key.SetKey(7, 3, 255, 100, device_.get()));
    EXPECT_EQ(1, key.KeyMode());
    EXPECT_EQ(200u, key.KeyColor());
    EXPECT_EQ(0xC8C8C8u, key.PixelKey().dwColorSpaceLowValue);
    // Without a device the colour is kept but no pixel value is found.
    ASSERT_EQ(1, key.SetKey(1, 3, 255, 50, nullptr));
    EXPECT_EQ(50u, key.KeyColor());
    // The call answers 1, yet the pixel value is still that of colour 200: colour and pixel value
    // need not belong together after a call without a device.
    EXPECT_EQ(0xC8C8C8u, key.PixelKey().dwColorSpaceLowValue);
}

#else

TEST_F(DDrawSurfaceTest, KeyPixelValueIsThePrimarysColourMatch) {
    ASSERT_EQ(16, device_->GetPrimaryDepth()) << "needs a 565 desktop";
    DDrawSurface* primary = device_->Primary();
    // The value serves as a reading of pixel (0, 0), to be compared once the key has been matched
    // on the primary.
    const uint32_t before = primary->MatchColor(0xFFFFFFFF);
    OverlayKey key;
    ASSERT_EQ(1, key.SetKey(1, 3, 255, OverlayKey::kRgbColour | RGB(10, 20, 30), device_.get()));
    // In 565 the colour becomes 10 / 8 = 1, 20 / 4 = 5 and 30 / 8 = 3, packed as 0x0800 + 0x00A0 +
    // 0x0003 = 0x08A3.
    EXPECT_EQ(0x08A3u, key.PixelKey().dwColorSpaceLowValue);
    EXPECT_EQ(before, primary->MatchColor(0xFFFFFFFF)) << "pixel (0, 0) is put back";

    // A grey level is matched as the grey colour; a busy surface is waited for.
    interposer_->FailSurfaceCall(DDrawInterposer::kLock, DDERR_WASSTILLDRAWING, 0, 2);
    ASSERT_EQ(1, key.SetKey(1, 3, 255, 0xFF, device_.get()));
    // Level 255 is white, 0xFFFF. Read as a colour, 0xFF would be pure red, 0xF800.
    EXPECT_EQ(0xFFFFu, key.PixelKey().dwColorSpaceLowValue);
    interposer_->FailSurfaceCall(DDrawInterposer::kLock, DDERR_GENERIC, 0, 1);
    // Any other lock error ends the match with 0xFFFFFFFF, which no 16-bit pixel value can equal.
    EXPECT_EQ(0xFFFFFFFFu, primary->MatchColor(RGB(1, 2, 3)));
}

#endif

}  // namespace
