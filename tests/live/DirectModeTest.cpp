// Direct mode of a keying display: entering it (the board's surface set and slot display, the
// key colour), the direct path into the overlay's memory with the rectangle pairs that the slot
// display shows, leaving it, and on an 8-bit desktop the key colour through the palette.
//
// The display's state is given its selection by hand, as the selection path records it (the
// buffer, its properties, the grab buffers of SelectForLiveGrab, the display buffer selected
// into L's window), so that the direct-mode decision and the drawing run on their own; the
// keying display and the decoder that records the rectangle pairs and answers chosen items of L
// (its window zoom codes, window and image rectangles) are KeyingDisplayFixture's.
#include <gtest/gtest.h>

#include <windows.h>

#include <ddraw.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "command/ErrorRecord.h"
#include "command/WindowEventRecord.h"
#include "live/KeyingDisplayFixture.h"
#include "live/grab/GrabBuffers.h"
#include "live/state/DisplayState.h"
#include "standins/core/app/CommandPacket.h"

namespace {

using test::Answer;
using test::g_pairScript;
using test::SentPair;
using test::TakePairs;

constexpr long kEnable = -9997;
constexpr long kDirectPath = 0x80000;
constexpr long kBufferPath = 0x100000;
constexpr long kSizeX = 64;
constexpr long kSizeY = 48;

class DirectModeTest : public test::KeyingDisplayFixture {
protected:
    void TearDown() override {
        Hide();
        test::KeyingDisplayFixture::TearDown();
    }

    void OpenKeyingDisplay(test::QorIniFile::Keys keys = {}) {
        ASSERT_NO_FATAL_FAILURE(test::KeyingDisplayFixture::OpenKeyingDisplay(keys));
        rec_ = DriverSingleton->GetThreadErrorRecord(0, 0);
        ASSERT_NE(nullptr, rec_);
        state_ = System()->GetDisplayState(rec_, display_, 1);
        ASSERT_NE(nullptr, state_);
        ASSERT_EQ(library_, state_->libraryDisplay_);
    }

    // A host buffer of values (x + 3 y) & 0xFF + `base`, recorded as the selection of a surface
    // display records it, its display buffer shown in L's window.
    void Show(long base = 0) {
        ASSERT_NE(0, CoreBufAllocBands(DEFAULT_HOST_SYSTEM_ID, 1, kSizeX, kSizeY, 8, 0x204, &buffer_));
        Fill(base);
        state_->selectedBuffer_ = buffer_;
        state_->libraryBuffer_ = buffer_;
        state_->bufferSizeX_ = kSizeX;
        state_->bufferSizeY_ = kSizeY;
        state_->bufferBits_ = 8;
        state_->bufferBands_ = 1;
        state_->bufferType_ = 8;
        state_->bufferAttribute_ = CoreBufInquire(buffer_, 1010, nullptr);
        System()->LoadImageModules(state_, *rec_);
        System()->SelectForLiveGrab(state_, *rec_);
        ASSERT_NE(0, state_->grabBuffer_);
        ASSERT_NE(0, CoreDispSelectWindow(library_, state_->grabBuffer_, nullptr));
        state_->bufferShown_ = 1;
    }
    void Fill(long base) {
        std::vector<uint8_t> pixels(kSizeX * kSizeY);
        for (long y = 0; y < kSizeY; ++y) {
            for (long x = 0; x < kSizeX; ++x) {
                pixels[y * kSizeX + x] = static_cast<uint8_t>(((x + 3 * y) & 0xFF) + base);
            }
        }
        ASSERT_EQ(1, CoreBufPut(buffer_, pixels.data()));
    }
    void Hide() {
        if (state_ == nullptr || buffer_ == 0) {
            return;
        }
        if (state_->directDrawing_ != 0) {
            System()->LeaveDirectMode(display_, *rec_);
        }
        state_->bufferShown_ = 0;
        CoreDispDeselect(library_, state_->grabBuffer_);
        FreeGrabBuffers(state_, *rec_);
        state_->selectedBuffer_ = 0;
        state_->libraryBuffer_ = 0;
        EXPECT_EQ(1, CoreBufFree(buffer_));
        buffer_ = 0;
    }

    // Into direct mode, and the whole buffer drawn there. The display update draws on the
    // direct path through the region update; where that draws nothing yet, the test redraws.
    void Enter() {
        System()->UpdateAfterWindowEvent(display_, nullptr, 0, *rec_);
        ASSERT_EQ(kDirectPath, Inquire(1021));
        bool drawn = false;
        {
            std::lock_guard<std::mutex> hold(g_pairScript.lock);
            drawn = !g_pairScript.pairs.empty();
        }
        if (!drawn) {
            System()->RedrawDisplay(display_, nullptr, *rec_);
        }
    }

    static uint8_t Pixel(long x, long y, long base) {
        return static_cast<uint8_t>(((x + 3 * y) & 0xFF) + base);
    }

    long buffer_ = 0;
    DisplayState* state_ = nullptr;
    ErrorRecord* rec_ = nullptr;
};

#ifndef DIVEDU_FAMILY_DEPTH8

TEST_F(DirectModeTest, EnteringMakesTheSurfaceSetAndShowsTheBufferInTheOverlay) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay());
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(kBufferPath, Inquire(1021));
    QorTestClearLog();
    ASSERT_NO_FATAL_FAILURE(Enter());
    const std::string log = CoreLog();
    const std::string expected[] = {
        "CoreDispControl(" + Hex(library_) + ", 3091, -9997)",
        "CoreBufAllocBands(" + AdapterSystem() + ", 1, 64, 48, 8, 0x40880234, ",
        "CoreDispAlloc(" + AdapterSystem() + ", 65, \"Q_DEFAULT\", 0x02000000, ",
    };
    size_t at = 0;
    for (const std::string& line : expected) {
        const size_t found = log.find(line, at);
        EXPECT_NE(std::string::npos, found) << line << "\n" << log;
        at = found != std::string::npos ? found : at;
    }
    const long slot = SlotDisplay();
    ASSERT_NE(0, slot);
    const std::vector<SentPair> pairs = TakePairs();
    ASSERT_EQ(2u, pairs.size()) << log;
    const std::vector<int32_t> image = ImageEdges();
    EXPECT_EQ(slot, pairs[0].display);
    ExpectPair(pairs[0], {0, 0, 63, 48}, {image[0], image[1], image[2] - 1, image[3]});
    ExpectPair(pairs[1], {0, 0, 64, 48}, image);
    EXPECT_EQ(DD_OK, pairs[1].answer) << "the overlay was shown";
    for (long y : {0L, 1L, 47L}) {
        const std::vector<uint8_t> row = OverlayRow(y);
        ASSERT_EQ(static_cast<size_t>(kSizeX), row.size());
        for (long x = 0; x < kSizeX; ++x) {
            ASSERT_EQ(Pixel(x, y, 0), row[x]) << x << ", " << y;
        }
    }
    EXPECT_EQ(0, Error()) << CoreLog();
}

// On a colour desktop L is given the key as it is, and no LUT is made for it, in direct mode
// or not.
TEST_F(DirectModeTest, OnAColourDesktopTheKeyGoesToLUnchanged) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay());
    ASSERT_NO_FATAL_FAILURE(Show());
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct);
        if (direct) {
            ASSERT_NO_FATAL_FAILURE(Enter());
        }
        QorTestClearLog();
        System()->SetupKeyColor(display_, 1, *rec_);
        const std::string log = CoreLog();
        EXPECT_NE(std::string::npos,
                  log.find("CoreDispControl(" + Hex(library_) + ", 3066, 0x40000010)"))
            << log;
        EXPECT_EQ(std::string::npos, log.find("CoreDispSelectLut(")) << log;
    }
}

// A region update writes whole groups of 4 pixels into the overlay's memory and sends no pair:
// the overlay already shows the whole buffer.
TEST_F(DirectModeTest, ARegionUpdateRewritesAlignedColumnsAndSendsNoPair) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay());
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_NO_FATAL_FAILURE(Enter());
    TakePairs();
    Fill(100);
    System()->DrawRegionDirect(display_, 5, 0, 3, 2, nullptr, *rec_);
    EXPECT_TRUE(TakePairs().empty());
    for (long y = 0; y < 3; ++y) {
        const std::vector<uint8_t> row = OverlayRow(y);
        ASSERT_EQ(static_cast<size_t>(kSizeX), row.size());
        for (long x = 2; x < 10; ++x) {
            const bool rewritten = y < 2 && x >= 4 && x < 8;
            EXPECT_EQ(Pixel(x, y, rewritten ? 100 : 0), row[x]) << x << ", " << y;
        }
    }
    // A region reaching past the buffer's right edge is cut there; regions outside it draw
    // nothing.
    System()->DrawRegionDirect(display_, 62, 10, 9, 1, nullptr, *rec_);
    EXPECT_EQ(Pixel(63, 10, 100), OverlayRow(10)[63]);
    EXPECT_EQ(Pixel(59, 10, 0), OverlayRow(10)[59]);
    const struct {
        long x, y, width, height;
    } outside[] = {{100, 100, 4, 4}, {-7, 20, 5, 1}, {64, 0, 8, 8}, {0, -9, 8, 8}};
    for (const auto& c : outside) {
        System()->DrawRegionDirect(display_, c.x, c.y, c.width, c.height, nullptr, *rec_);
    }
    EXPECT_TRUE(TakePairs().empty());
    EXPECT_EQ(Pixel(0, 20, 0), OverlayRow(20)[0]);
    EXPECT_EQ(Pixel(0, 0, 0), OverlayRow(0)[0]);
    EXPECT_EQ(0, Error()) << CoreLog();
}

// A board zoom below the board's minimum (1.0 here) takes the display out of direct mode; the
// slot display hides the overlay. A LUT refused for the 1-band buffer on the 3-band display
// buffer changes nothing of that.
TEST_F(DirectModeTest, AZoomBelowTheBoardsLimitLeavesDirectMode) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay());
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_NO_FATAL_FAILURE(Enter());
    const long slot = SlotDisplay();
    TakePairs();
    ASSERT_EQ(3, state_->grabBands_);
    qor::Packet700 zoom(0x403, 3, local_);
    zoom.PutId(0, display_);
    zoom.PutInt(1, -2);
    zoom.PutInt(2, -2);
    driver.Send(zoom);
    QorTestClearLog();
    WindowEventRecord event = {};
    event.libraryDisplay = static_cast<int32_t>(library_);
    event.hookType = 0x10000002;
    event.event = 9;
    System()->UpdateAfterWindowEvent(display_, &event, 0, *rec_);
    EXPECT_EQ(kBufferPath, Inquire(1021));
    const std::string log = CoreLog();
    const size_t keyFill = log.find("CoreDispControl(" + Hex(library_) + ", 3065, -9999)");
    const size_t direct = log.find("CoreDispControl(" + Hex(library_) + ", 3091, -9999)", keyFill);
    const size_t hidden = log.find("CoreDispControl(" + Hex(slot) + ", 3185, 0)", direct);
    EXPECT_TRUE(keyFill != std::string::npos && direct != std::string::npos &&
                hidden != std::string::npos)
        << log;
    EXPECT_EQ(1, state_->redrawAfterDirect_);

    uint8_t lut[256] = {};
    qor::Packet700 packet(0x406, 5, local_);
    packet.PutId(0, display_);
    packet.PutInt(1, 1);
    packet.PutInt(2, 0);
    packet.PutInt(3, 256);
    packet.PutAddress(4, lut);
    driver.Send(packet);
    const std::vector<long> error = DriverError();
    EXPECT_EQ(247, error[0]);
    EXPECT_EQ(1, error[1]);
    EXPECT_EQ(kBufferPath, Inquire(1021));
    EXPECT_EQ(0, state_->lutSet_);
}

// A surface set that cannot be mapped keeps the display on its display buffer for this
// selection, and the failed attempt leaves no error behind.
TEST_F(DirectModeTest, ASurfaceSetThatCannotBeMadeIsNotTriedAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay());
    ASSERT_NO_FATAL_FAILURE(Show());
    QorTestClearLog();
    ASSERT_EQ(1, QorTestInjectFailure("CoreBufCreateOnMemory", 2, 9005));
    System()->UpdateAfterWindowEvent(display_, nullptr, 0, *rec_);
    std::string log = CoreLog();
    EXPECT_NE(std::string::npos, log.find("CoreBufAllocBands(" + AdapterSystem() + ", 1, 64, 48, ")) << log;
    EXPECT_EQ(kBufferPath, Inquire(1021)) << log;
    EXPECT_EQ(1, state_->surfaceFailure_);
    EXPECT_EQ(0, Inquire(3014)) << "no mapped view";
    EXPECT_EQ(0, Error()) << log;
    EXPECT_EQ(0, rec_->GetErrorCode());
    EXPECT_TRUE(TakePairs().empty());
    QorTestClearLog();
    System()->UpdateAfterWindowEvent(display_, nullptr, 0, *rec_);
    EXPECT_EQ(kBufferPath, Inquire(1021));
    EXPECT_EQ(std::string::npos, CoreLog().find("CoreBufAllocBands(" + AdapterSystem())) << CoreLog();
}

// A display whose LUT was set leaves direct mode at its next update and is not let in again.
TEST_F(DirectModeTest, ADisplayWithALutDrawsThroughItsDisplayBuffer) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay());
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_NO_FATAL_FAILURE(Enter());
    state_->lutSet_ = 1;
    System()->UpdateAfterWindowEvent(display_, nullptr, 1, *rec_);
    EXPECT_EQ(kBufferPath, Inquire(1021));
    System()->UpdateAfterWindowEvent(display_, nullptr, 1, *rec_);
    EXPECT_EQ(kBufferPath, Inquire(1021));
    state_->lutSet_ = 0;
}

TEST_F(DirectModeTest, ALostOverlayIsMadeAgainAndShownWithTheSamePair) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay());
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_NO_FATAL_FAILURE(Enter());
    TakePairs();
    const long first = SlotDisplay();
    int32_t word[2] = {0, 0};
    CoreBufInquire(System()->Surfaces().GetSlotGrabBuffer(library_), 1022, word);
    auto* surface = reinterpret_cast<IDirectDrawSurface*>(static_cast<uintptr_t>(word[0]));
    ASSERT_TRUE(test::DDrawInterposer::LoseSurface(surface));
    QorTestClearLog();
    System()->RedrawDisplay(display_, nullptr, *rec_);
    const std::string log = CoreLog();
    EXPECT_NE(std::string::npos, log.find("CoreDispFree(" + Hex(first) + ")")) << log;
    EXPECT_EQ(1, Count(log, "CoreDispAlloc(" + AdapterSystem() + ", 65, ")) << log;
    const long second = SlotDisplay();
    ASSERT_NE(0, second);
    const std::vector<SentPair> pairs = TakePairs();
    ASSERT_EQ(3u, pairs.size());
    EXPECT_EQ(static_cast<int32_t>(DDERR_SURFACELOST), pairs[0].answer)
        << "the slot display gives DirectDraw's answer back";
    const std::vector<int32_t> image = ImageEdges();
    EXPECT_EQ(second, pairs[1].display);
    ExpectPair(pairs[1], {0, 0, 63, 48}, {image[0], image[1], image[2] - 1, image[3]});
    ExpectPair(pairs[2], {0, 0, 64, 48}, image);
    EXPECT_EQ(DD_OK, pairs[2].answer);
    EXPECT_EQ(Pixel(10, 5, 0), OverlayRow(5)[10]) << "copied into the new overlay";
    Error();
}

// With L's window zoomed 2:1 the overlay's destination is twice the buffer, not four times.
TEST_F(DirectModeTest, TheWindowZoomScalesTheDestinationOnce) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay());
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_NO_FATAL_FAILURE(Enter());
    TakePairs();
    const std::vector<int32_t> image = ImageEdges();
    Answer(3117, 2);
    Answer(3118, 2);
    System()->RedrawDisplay(display_, nullptr, *rec_);
    const std::vector<SentPair> pairs = TakePairs();
    ASSERT_EQ(1u, pairs.size());
    ExpectPair(pairs[0], {0, 0, 64, 48}, {image[0], image[1], image[0] + 128, image[1] + 96});
}

// A destination cut away at the board's edge draws nothing for a region at the origin; one
// elsewhere draws the whole buffer instead, clipped to the window.
TEST_F(DirectModeTest, ARegionClippedAwayAtTheBoardsEdge) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay());
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_NO_FATAL_FAILURE(Enter());
    TakePairs();
    Answer(3141, 0);
    Answer(3142, 0);
    Answer(3145, 200);
    Answer(3146, 200);
    Answer(3111, -40);
    Answer(3112, 0);
    Fill(50);
    System()->DrawRegionDirect(display_, 0, 0, 10, 10, nullptr, *rec_);
    EXPECT_TRUE(TakePairs().empty());
    EXPECT_EQ(Pixel(2, 2, 0), OverlayRow(2)[2]) << "nothing copied";
    System()->DrawRegionDirect(display_, 8, 0, 10, 10, nullptr, *rec_);
    const std::vector<SentPair> pairs = TakePairs();
    ASSERT_EQ(1u, pairs.size());
    ExpectPair(pairs[0], {40, 0, 64, 48}, {0, 0, 24, 48});
    EXPECT_EQ(Pixel(2, 40, 50), OverlayRow(40)[2]) << "the whole buffer copied";
}

// A paint event with L's window moved redraws the overlay with a new pair; the board copy is
// still current, so the overlay's memory is not written again.
TEST_F(DirectModeTest, APaintAfterAMoveSendsThePairAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay());
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_NO_FATAL_FAILURE(Enter());
    TakePairs();
    const long moved = Item(library_, 3141) + 7;
    Answer(3141, moved);
    Fill(20);
    WindowEventRecord event = {};
    event.libraryDisplay = static_cast<int32_t>(library_);
    event.hookType = 0x10000002;
    event.event = 16;
    System()->UpdateAfterWindowEvent(display_, &event, 0, *rec_);
    EXPECT_EQ(kDirectPath, Inquire(1021));
    EXPECT_EQ(1u, TakePairs().size());
    EXPECT_EQ(moved, state_->windowRect_[0]);
    EXPECT_EQ(Pixel(3, 3, 0), OverlayRow(3)[3]);
    // Without an event the surface is written.
    System()->DrawRegionDirect(display_, 0, 0, 4, 4, nullptr, *rec_);
    EXPECT_EQ(Pixel(3, 3, 20), OverlayRow(3)[3]);
}

// Alternative drawing reads as many rectangles of a clip list as the list holds, whatever its
// header says.
TEST_F(DirectModeTest, TheAlternativePathBoundsAClipListByItsSize) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay());
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_NO_FATAL_FAILURE(Enter());
    EXPECT_EQ(1, driver.ControlSystem(local_, 2075, kEnable) & ~2);
    Answer(3111, 0);
    Answer(3112, 0);
    Answer(3115, 0);
    Answer(3116, 0);
    struct Region {
        RGNDATAHEADER header;
        RECT rects[2];
    };
    static_assert(sizeof(RGNDATAHEADER) == 32, "a 32-byte header");
    // The list ends where a page no one may read begins: a rectangle read past it faults.
    uint8_t* pages = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, 2 * 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(nullptr, pages);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + 4096, 4096, PAGE_NOACCESS, &old));
    Region& region = *reinterpret_cast<Region*>(pages + 4096 - sizeof(Region));
    region.header.dwSize = sizeof(RGNDATAHEADER);
    region.header.iType = RDH_RECTANGLES;
    region.header.nCount = 0x10000000;
    region.header.nRgnSize = sizeof(region.rects);
    region.rects[0] = RECT{0, 0, 16, kSizeY};
    region.rects[1] = RECT{32, 0, kSizeX, kSizeY};
    for (bool fromEvent : {true, false}) {
        SCOPED_TRACE(fromEvent ? "the event's region" : "L's clip list");
        Fill(fromEvent ? 30 : 60);
        WindowEventRecord event = {};
        event.libraryDisplay = static_cast<int32_t>(library_);
        event.event = 16;
        event.region = &region;
        if (!fromEvent) {
            Answer(3156, sizeof(region));
            Answer(3157, static_cast<long>(reinterpret_cast<uintptr_t>(&region)));
        }
        System()->DrawRegionDirect(display_, 0, 0, kSizeX, kSizeY, fromEvent ? &event : nullptr,
                                   *rec_);
        const std::vector<uint8_t> row = OverlayRow(4);
        const long base = fromEvent ? 30 : 60;
        EXPECT_EQ(Pixel(3, 4, base), row[3]);
        EXPECT_EQ(Pixel(40, 4, base), row[40]);
        EXPECT_NE(Pixel(20, 4, base), row[20]) << "between the two rectangles";
    }
    EXPECT_EQ(1, driver.ControlSystem(local_, 2075, -9999) & ~2);
    VirtualFree(pages, 0, MEM_RELEASE);
    Error();
}

// The free of a display in direct mode leaves it, and hides and frees the slot display, while
// another thread changes its key and LUT: each finds the display whole or not at all.
TEST_F(DirectModeTest, AFreeRacingWithKeyAndLutChanges) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay());
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_NO_FATAL_FAILURE(Enter());
    ASSERT_NE(0, SlotDisplay());
    std::atomic<bool> go{false};
    std::thread changer([&] {
        while (!go) {
            Sleep(0);
        }
        uint8_t lut[3 * 256] = {};
        for (int i = 0; i < 40; ++i) {
            driver.SetDisplayKey(local_, display_, 1, 3, 255, 0x40000010 + i);
            qor::Packet700 packet(0x406, 5, local_);
            packet.PutId(0, display_);
            packet.PutInt(1, 3);
            packet.PutInt(2, 0);
            packet.PutInt(3, 256);
            packet.PutAddress(4, lut);
            driver.Send(packet);
        }
    });
    go = true;
    Sleep(2);
    QorTestClearLog();
    const long slot = SlotDisplay();
    {
        std::lock_guard<std::mutex> hold(g_pairScript.lock);
        g_pairScript.display = 0;
    }
    EXPECT_EQ(1, driver.FreeDisplay(local_, display_));
    const long freed = display_;
    display_ = 0;
    changer.join();
    const std::string log = CoreLog();
    const size_t hidden = log.find("CoreDispControl(" + Hex(slot) + ", 3185, 0)");
    EXPECT_NE(std::string::npos, hidden) << "direct mode left: " << log;
    EXPECT_NE(std::string::npos, log.find("CoreDispFree(" + Hex(slot) + ")", hidden)) << log;
    EXPECT_EQ(nullptr, System()->GetDisplayState(nullptr, freed, 1));
    // The free deselects, which frees the display buffers; the fixture counts what is left.
    state_ = nullptr;
    if (buffer_ != 0) {
        EXPECT_EQ(1, CoreBufFree(buffer_));
        buffer_ = 0;
    }
    Error();
}

// On the vision system's boards the overlay cannot show a destination one line high: it is
// hidden, and the draw stops without keeping the grab-hook lock.
TEST_F(DirectModeTest, OnTheVisionBoardsAOneLineDestinationHidesTheOverlay) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay({{"EmulateOmbrix", "1"}}));
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_NO_FATAL_FAILURE(Enter());
    TakePairs();
    const long slot = SlotDisplay();
    QorTestClearLog();
    System()->DrawRegionDirect(display_, 0, 7, kSizeX, 1, nullptr, *rec_);
    EXPECT_NE(std::string::npos, CoreLog().find("CoreDispControl(" + Hex(slot) + ", 3185, 0)"))
        << CoreLog();
    EXPECT_EQ(1, state_->redrawAfterDirect_);
    EXPECT_TRUE(TakePairs().empty());
    std::atomic<bool> taken{false};
    std::thread other([&] {
        if (TryEnterCriticalSection(&state_->grabHookLock_)) {
            taken = true;
            LeaveCriticalSection(&state_->grabHookLock_);
        }
    });
    other.join();
    EXPECT_TRUE(taken) << "the grab-hook lock was kept";
    // The next whole draw sends its pair afresh.
    System()->RedrawDisplay(display_, nullptr, *rec_);
    EXPECT_EQ(2u, TakePairs().size());
}

// With no-tearing a whole redraw that would repeat the pair last sent sends none.
TEST_F(DirectModeTest, WithNoTearingARepeatedPairIsNotSentAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay({{"LiveGrabNoTearingEnabled", "1"}}));
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_NO_FATAL_FAILURE(Enter());
    TakePairs();
    System()->RedrawDisplay(display_, nullptr, *rec_);
    EXPECT_TRUE(TakePairs().empty());
    Answer(3117, 2);
    System()->RedrawDisplay(display_, nullptr, *rec_);
    System()->RedrawDisplay(display_, nullptr, *rec_);
    EXPECT_EQ(1u, TakePairs().size()) << "a new pair once";
}

#else

TEST_F(DirectModeTest, OnAPaletteDesktopTheKeyIndexShowsItsSystemColour) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyingDisplay({{"KeyingByFillWithConstantColorEnabled", "0"}}));
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_EQ(1, state_->grabBands_) << "a 1-band display buffer";
    ASSERT_NO_FATAL_FAILURE(Enter());
    uint8_t lut[3 * 256] = {};
    const long entered = Inquire(3010) & 0xFF;
    ASSERT_EQ(3, QorTestGetDisplayLut(library_, lut)) << CoreLog();
    {
        SCOPED_TRACE("entering direct mode");
        test::ExpectKeyLut(lut, entered, test::SystemColour(entered));
    }

    QorTestClearLog();
    const long key = 253;
    driver.SetDisplayKey(local_, display_, 1, 3, 255, key);
    const COLORREF colour = test::SystemColour(key);
    HDC screen = GetDC(nullptr);
    const COLORREF nearest = GetNearestColor(screen, colour);
    ReleaseDC(nullptr, screen);
    EXPECT_NE(std::string::npos,
              CoreLog().find("CoreDispControl(" + Hex(library_) + ", 3066, " +
                             (nearest < 100000 ? std::to_string(nearest) : Hex(nearest)) + ")"))
        << CoreLog();
    ASSERT_EQ(3, QorTestGetDisplayLut(library_, lut));
    {
        SCOPED_TRACE("the key set again");
        test::ExpectKeyLut(lut, key, colour);
    }
    // The display buffer holds the key index, through which the overlay shows.
    QorTestBufferInfo info = {};
    ASSERT_EQ(1, QorTestGetBufferInfo(state_->grabHostView_, &info));
    ASSERT_NE(nullptr, info.band[0]);
    EXPECT_EQ(key, static_cast<const uint8_t*>(info.band[0])[0]);
    EXPECT_EQ(0, Error()) << CoreLog();
}

#endif

}  // namespace
