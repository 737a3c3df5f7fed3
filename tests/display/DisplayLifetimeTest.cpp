// Display windows of the linked driver: buffers refused before a window exists, a window
// thread that cannot make its window, a display freed while its window thread paints or from
// inside its own window procedure, and the DirectDraw painting that falls back to GDI.
#include "display/DisplayFixture.h"

#include <atomic>
#include <memory>
#include <thread>

#include "command/DriverFixture.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"
#include "live/VgaSystem.h"
#include "support/DDrawInterposer.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/ddraw/OverlayKey.h"
#include "vga/driver/VgaDriver.h"

extern "C" void __stdcall QDVgaCommandDecoder(void* packet);

namespace {

constexpr long kVideoMemory = 0x80000;
constexpr long kBgr32 = 0x1100;

// Polls `done` every 5 ms for at most `ms`.
template <typename F>
bool WaitFor(F done, DWORD ms = 2000) {
    for (DWORD waited = 0; waited < ms; waited += 5) {
        if (done()) {
            return true;
        }
        Sleep(5);
    }
    return done();
}

class DisplayLifetimeTest : public test::DisplayFixture {
protected:
    DisplayLifetimeTest() : DisplayFixture(&QDVgaCommandDecoder) {}

    void SetUp() override {
        QorTestReset();
        uint8_t unknown[24] = {0x63, 0x02};
        QDVgaCommandDecoder(unknown);
        liveBefore_ = DisplayWindowLiveCount();
        DisplayFixture::SetUp();
    }
    void TearDown() override {
        DisplayFixture::TearDown();
        EXPECT_EQ(nullptr, DriverSingleton) << "the test left a driver behind";
        EXPECT_TRUE(liveBefore_ <= 0 ? DisplayWindowLiveCount() <= 0
                                     : DisplayWindowLiveCount() == liveBefore_);
    }

    DisplayWindow* Object(long display) {
        VgaSystem* system = DriverSingleton->FindSystem(local_);
        VgaDisplay* record = system != nullptr ? system->DisplayRecord(display) : nullptr;
        return record != nullptr ? record->window_ : nullptr;
    }
    VgaBufferRecord* Record(long buffer) {
        return static_cast<VgaBufferRecord*>(DriverSingleton->FindSystem(local_)->GetBuffer(buffer));
    }

    long liveBefore_ = 0;
};

TEST_F(DisplayLifetimeTest, BuffersThatCannotBePaintedAreRefusedBeforeAnyWindow) {
    const long display = Display();
    DisplayWindow* window = Object(display);
    ASSERT_NE(nullptr, window);
    struct Case {
        long bits, pitch;
    } cases[] = {{12, 640}, {8, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits * 1000 + c.pitch);
        long status = 0;
        VgaBufferRecord record(&status);
        record.sizeX_ = 4;
        record.sizeY_ = 4;
        record.bitsPerPixel_ = c.bits;
        record.pitchBytes_ = c.pitch;
        static uint8_t pixels[4096];
        record.hostAddress_ = pixels;
        EXPECT_EQ(0, window->SelectBufferInWindow(&record, -9997, nullptr));
        EXPECT_EQ(nullptr, window->window_);
        EXPECT_EQ(nullptr, window->shownBuffer_);
        EXPECT_EQ(nullptr, window->windowThread_);
    }
}

TEST_F(DisplayLifetimeTest, AThreadThatCannotMakeItsWindowFailsTheSelectionAndEnds) {
    const long display = Display();
    DisplayWindow* window = Object(display);
    const long buffer = Buffer(1, 64, 48, test::kImage);
    // Without its class the thread cannot make the window.
    ASSERT_TRUE(UnregisterClassA(window->className_, window->classInstance_));
    EXPECT_EQ(3, Select(display, buffer));
    EXPECT_EQ(2630, Error());
    EXPECT_EQ(nullptr, window->windowThread_);
    EXPECT_EQ(0u, window->windowThreadId_);
    EXPECT_EQ(0, Inquire(display, 3006));
    EXPECT_EQ(-9997, Inquire(display, 3055));
    EXPECT_TRUE(WaitFor([&] { return test::ProcessThreads() == threadsBefore_; }));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayLifetimeTest, AFreeWhileTheWindowThreadPaintsWaitsForThePaintToLeave) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        long library = 0;
        const long buffer = Buffer(1, 320, 240, test::kImage, &library);
        const long display = Display();
        ASSERT_EQ(1, Select(display, buffer));
        DisplayWindow* window = Object(display);
        HWND hwnd = window->window_;
        const DWORD thread = window->windowThreadId_;
        const std::string name = test::ClassOf(hwnd);
        UpdateWindow(hwnd);

        // The window thread is held inside a paint: the paint lock is taken here.
        EnterCriticalSection(&window->paintLock_);
        InvalidateRect(hwnd, nullptr, FALSE);
        ASSERT_TRUE(WaitFor([&] { return window->useCountShowMain_ == 1; }));
        Sleep(20);
        std::atomic<bool> freed{false};
        std::thread freeing([&] {
            qor::app::Commands(&QDVgaCommandDecoder).FreeDisplay(local_, display);
            freed = true;
        });
        // The free marks the busy object and returns; round 1 lets the paint go first.
        if (round == 1) {
            LeaveCriticalSection(&window->paintLock_);
            freeing.join();
        } else {
            Sleep(50);
            LeaveCriticalSection(&window->paintLock_);
            freeing.join();
        }
        EXPECT_TRUE(freed);
        // The buffer can go at once: the window no longer reads it.
        EXPECT_EQ(1, CoreBufFree(library));
        EXPECT_TRUE(WaitFor([&] { return !test::ThreadAlive(thread); }));
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_FALSE(test::ClassRegistered(GetModuleHandleA(nullptr), name));
    }
}

// Frees the display from inside the driver's window procedure, on the window thread.
struct OwnThreadFree {
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_SYSCOMMAND && wParam == 2 && armed) {
            armed = false;
            qor::app::Commands(&QDVgaCommandDecoder).FreeDisplay(system, display);
            freedOn = GetCurrentThreadId();
            return 0;
        }
        return CallWindowProcA(original, window, message, wParam, lParam);
    }
    static inline WNDPROC original = nullptr;
    static inline bool armed = false;
    static inline long system = 0;
    static inline long display = 0;
    static inline DWORD freedOn = 0;
};

TEST_F(DisplayLifetimeTest, ADisplayFreedOnItsOwnWindowThreadEndsThatThreadCleanly) {
    const long buffer = Buffer(1, 320, 240, test::kImage);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    DisplayWindow* window = Object(display);
    HWND hwnd = window->window_;
    const DWORD thread = window->windowThreadId_;
    const std::string name = test::ClassOf(hwnd);
    OwnThreadFree::original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OwnThreadFree::Proc)));
    OwnThreadFree::system = local_;
    OwnThreadFree::display = display;
    OwnThreadFree::armed = true;
    // A double click makes the procedure send itself the caption toggle: the free runs inside
    // the procedure's call, which deletes the object when it leaves.
    SendMessageA(hwnd, WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(thread, OwnThreadFree::freedOn);
    EXPECT_TRUE(WaitFor([&] { return !test::ThreadAlive(thread); }));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(test::ClassRegistered(GetModuleHandleA(nullptr), name));
    EXPECT_EQ(0, Inquire(display, 1009));
}

TEST_F(DisplayLifetimeTest, TheOverlayMaskPassChangesOnlyEntriesOfTheOverlaysColourTable) {
    const long buffer = Buffer(1, 320, 240, test::kImage);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    DisplayWindow* window = Object(display);
    // An 8-bit overlay whose colour table has 16 entries, followed by guard words, keyed on
    // pixel value 200: the key names no entry of the table.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[16];
        uint32_t guard[240];
    } info = {};
    info.header.biSize = sizeof(info.header);
    info.header.biWidth = 320;
    info.header.biHeight = 240;
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biClrUsed = 16;
    for (int i = 0; i < 16; ++i) {
        info.colours[i] = RGBQUAD{static_cast<BYTE>(i * 16), 0, 0, 0};
    }
    for (uint32_t& word : info.guard) {
        word = 0xA5A5A5A5u;
    }
    static uint8_t pixels[320 * 240];
    long status = 0;
    VgaBufferRecord overlay(&status);
    overlay.sizeX_ = 320;
    overlay.sizeY_ = 240;
    overlay.bitsPerPixel_ = 8;
    overlay.pitchBytes_ = 320;
    overlay.hostAddress_ = pixels;
    overlay.bitmapInfo_ = reinterpret_cast<BITMAPINFO*>(&info);
    OverlayKey key;
    // The transparent-colour mode keeps the colour of the key set before it.
    ASSERT_EQ(1, key.SetKey(OverlayKey::kKeyOnColour, 3, 255, 200, nullptr));
    ASSERT_EQ(1, key.SetKey(OverlayKey::kHidden, 3, 255, 200, nullptr));
    ASSERT_EQ(200u, key.KeyColor());
    window->overlayBuffer_ = &overlay;
    OverlayKey* keptKey = window->overlayKeyRecord_;
    window->overlayKeyRecord_ = &key;
    InvalidateRect(window->window_, nullptr, FALSE);
    UpdateWindow(window->window_);
    window->overlayBuffer_ = nullptr;
    window->overlayKeyRecord_ = keptKey;
    for (uint32_t word : info.guard) {
        ASSERT_EQ(0xA5A5A5A5u, word);
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(i * 16, info.colours[i].rgbBlue) << i;
    }
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

class DisplaySurfaceTest : public DisplayLifetimeTest {
protected:
    void SetUp() override {
        interposer_.reset(new test::DDrawInterposer());
        ASSERT_TRUE(interposer_->Installed());
        interposer_->MakeVideoMemoryInSystemMemory();
        DisplayLifetimeTest::SetUp();
    }
    void TearDown() override {
        DisplayLifetimeTest::TearDown();
        interposer_.reset();
    }
    std::unique_ptr<test::DDrawInterposer> interposer_;
};

TEST_F(DisplaySurfaceTest, ASurfaceIsBlittedAndAfterAFailedBlitPaintedByGdiUntilReselected) {
    long library = 0;
    const long buffer = Buffer(3, 320, 240, test::kImage | kVideoMemory | kBgr32, &library);
    ASSERT_NE(0, buffer) << Error();
    VgaBufferRecord* record = Record(buffer);
    ASSERT_NE(nullptr, record->surface_);
    for (long y = 0; y < 240; ++y) {
        uint8_t* row = record->hostAddress_ + y * record->pitchBytes_;
        for (long x = 0; x < 320; ++x) {
            row[4 * x] = 0x40;
            row[4 * x + 1] = 0x80;
            row[4 * x + 2] = static_cast<uint8_t>(y == 0 ? 0x10 : 0xFF);
        }
    }
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    DisplayWindow* window = Object(display);
    HWND hwnd = window->window_;
    UpdateWindow(hwnd);
    EXPECT_EQ(3, window->GetPaletteMode(0));
    const int bltsBefore = interposer_->SurfaceCalls(test::DDrawInterposer::kBlt);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    EXPECT_LT(bltsBefore, interposer_->SurfaceCalls(test::DDrawInterposer::kBlt));
    EXPECT_EQ(RGB(0x10, 0x80, 0x40), test::PixelAt(hwnd, 7, 0));
    EXPECT_EQ(RGB(0xFF, 0x80, 0x40), test::PixelAt(hwnd, 7, 1));

    interposer_->FailSurfaceCall(test::DDrawInterposer::kBlt, DDERR_GENERIC, 0, 1);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    EXPECT_EQ(-9997, window->ddrawFailed_);
    UpdateWindow(hwnd);
    const int bltsAfter = interposer_->SurfaceCalls(test::DDrawInterposer::kBlt);
    for (int paint = 0; paint < 2; ++paint) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        EXPECT_EQ(RGB(0x10, 0x80, 0x40), test::PixelAt(hwnd, 7, 0));
        EXPECT_EQ(RGB(0xFF, 0x80, 0x40), test::PixelAt(hwnd, 7, 1));
    }
    EXPECT_EQ(bltsAfter, interposer_->SurfaceCalls(test::DDrawInterposer::kBlt));
    ASSERT_EQ(1, Select(display, 0));
    ASSERT_EQ(1, Select(display, buffer));
    EXPECT_EQ(-9999, window->ddrawFailed_);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

}  // namespace
