// Display windows of the linked driver: buffers refused before a window exists, a window
// thread that cannot make its window, a display freed while its window thread paints or from
// inside its own window procedure, and the DirectDraw painting that falls back to GDI.
#include "display/DisplayFixture.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "command/DriverFixture.h"
#include "command/DriverGlobals.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"
#include "live/VgaSystem.h"
#include "support/DDrawInterposer.h"
#include "support/ImportPatch.h"
#include "support/ScriptedDisplayDriver.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/ddraw/OverlayKey.h"
#include "vga/driver/VgaDriver.h"
#include "vga/driver/VgaErrorRecord.h"

// The driver's command entry point, called here directly: the fixture sends its commands through
// it, and tests that free a display on another thread wrap it in a `Commands` object of their own.
extern "C" void __stdcall QDVgaCommandDecoder(void* packet);

namespace {

// Attribute bits for a buffer request. Only the DirectDraw test combines them, to get a three-band
// buffer that has a surface and four bytes per pixel.
constexpr long kVideoMemory = 0x80000;
constexpr long kBgr32 = 0x1100;

// Polls `done` every 5 ms for at most `ms`.
template <typename F>
bool WaitFor(F done, DWORD ms = 2000) {
    // `waited` counts the sleeps, not the clock: 2000 ms means 400 rounds of 5 ms, and since a
    // sleep can last longer than asked, the real wait may exceed `ms`.
    for (DWORD waited = 0; waited < ms; waited += 5) {
        if (done()) {
            return true;
        }
        Sleep(5);
    }
    // One more look, so that a condition that came true during the last sleep still counts.
    return done();
}

// Reaches the driver's own objects through `DriverSingleton`, which works because the driver is
// linked into the test program. The pointers handed out belong to the driver and must not be used
// once the display or buffer behind them is freed.
class DisplayLifetimeTest : public test::DisplayFixture {
protected:
    DisplayLifetimeTest() : DisplayFixture(&QDVgaCommandDecoder) {}

    void SetUp() override {
        QorTestReset();
        uint8_t unknown[24] = {0x63, 0x02};
        QDVgaCommandDecoder(unknown);
        // Read after the packet above and before the fixture starts, so that the baseline holds
        // none of the windows this test makes.
        liveBefore_ = DisplayWindowLiveCount();
        DisplayFixture::SetUp();
    }
    void TearDown() override {
        // The fixture goes first: only after its teardown may the driver be expected to be gone
        // and the window count to be back at the baseline.
        DisplayFixture::TearDown();
        EXPECT_EQ(nullptr, DriverSingleton) << "the test left a driver behind";
        // A baseline of zero or less accepts any later count that is not positive, while a
        // positive one must be met exactly: from 0 a count of -1 passes, from 2 only 2 does.
        EXPECT_TRUE(liveBefore_ <= 0 ? DisplayWindowLiveCount() <= 0
                                     : DisplayWindowLiveCount() == liveBefore_);
    }

    // Gives null at the first missing link, the system or the display, so that a test can assert
    // on the result before it touches the window object.
    DisplayWindow* Object(long display) {
        VgaSystem* system = DriverSingleton->FindSystem(local_);
        VgaDisplay* record = system != nullptr ? system->DisplayRecord(display) : nullptr;
        return record != nullptr ? record->window_ : nullptr;
    }
    // Does not check the system it looks up, so it may be called only while the driver and the
    // fixture's system exist.
    VgaDisplay* DisplayRecord(long display) {
        return DriverSingleton->FindSystem(local_)->DisplayRecord(display);
    }
    // Takes the system's local buffer number, not the library number that `Buffer` hands out
    // through its last argument. The downcast relies on the driver keeping `VgaBufferRecord`
    // objects behind its buffer numbers.
    VgaBufferRecord* Record(long buffer) {
        return static_cast<VgaBufferRecord*>(DriverSingleton->FindSystem(local_)->GetBuffer(buffer));
    }

    long liveBefore_ = 0;
};

TEST_F(DisplayLifetimeTest, BuffersThatCannotBePaintedAreRefusedBeforeAnyWindow) {
    const long display = Display();
    DisplayWindow* window = Object(display);
    ASSERT_NE(nullptr, window);
    // Each case has one thing wrong. With 12 bits the pitch of 640 is ample and a multiple of
    // four, so the depth is at fault. With 8 bits a row of 4 pixels fits into 6 bytes, but DIB
    // rows must be a multiple of four bytes long.
    struct Case {
        long bits, pitch;
    } cases[] = {{12, 640}, {8, 6}};
    for (const Case& c : cases) {
        // Both numbers in one trace value: 12640 for the first case, 8006 for the second.
        SCOPED_TRACE(c.bits * 1000 + c.pitch);
        long status = 0;
        VgaBufferRecord record(&status);
        record.sizeX_ = 4;
        record.sizeY_ = 4;
        record.bitsPerPixel_ = c.bits;
        record.pitchBytes_ = c.pitch;
        // Four rows at the larger pitch take 4 * 640 = 2560 bytes, so the array covers both cases.
        static uint8_t pixels[4096];
        record.hostAddress_ = pixels;
        // Called on the window object itself, past the command layer, with a record that lives
        // only for this round. The window must therefore not keep a pointer to it, which the check
        // of `shownBuffer_` shows.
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
    // Handle and id are both cleared after the failure, so the object does not go on naming a
    // thread that has ended.
    EXPECT_EQ(nullptr, window->windowThread_);
    EXPECT_EQ(0u, window->windowThreadId_);
    EXPECT_EQ(0, Inquire(display, 3006));
    EXPECT_EQ(-9997, Inquire(display, 3055));
    // Polled, because the thread's end need not show in the process's thread count at the moment
    // the selection returns.
    EXPECT_TRUE(WaitFor([&] { return test::ProcessThreads() == threadsBefore_; }));
    // A display whose window never came to be must still be freed like any other.
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayLifetimeTest, AStartThatTimesOutFailsEndsItsThreadAndALaterSelectionStartsAnother) {
    const long display = Display();
    DisplayWindow* window = Object(display);
    const long buffer = Buffer(1, 64, 48, test::kImage);
    // Far shorter than the 600 ms for which the lock is held below, so the wait for the thread's
    // report is sure to run out first.
    window->startWaitMs_ = 100;
    // The window procedure's first call, inside CreateWindowEx, needs the display list: while
    // it is held here the thread cannot report within the wait. It is let go well inside the
    // bounded wait for the thread's end, so that the thread ends by itself.
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        EnterCriticalSection(&DisplayListLock);
        // Signalled only once the lock is owned. Without this handshake the selection could start
        // first and find the list free.
        SetEvent(held);
        Sleep(600);
        LeaveCriticalSection(&DisplayListLock);
    });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(held, 2000));
    const DWORD began = GetTickCount();
    const int32_t status = Select(display, buffer);
    // The unsigned difference stays right even if the tick counter wraps to zero between the two
    // reads.
    const DWORD took = GetTickCount() - began;
    // The holder uses `held`, so the handle is closed only after that thread has ended. From here
    // on the display list is free again for the inquiries below.
    holder.join();
    CloseHandle(held);
    EXPECT_EQ(3, status);
    EXPECT_EQ(2630, Error());
    EXPECT_GE(took, 100u) << "the selection did not wait for the thread";
    EXPECT_EQ(nullptr, window->windowThread_);
    EXPECT_EQ(0u, window->windowThreadId_);
    EXPECT_EQ(nullptr, window->window_);
    EXPECT_EQ(0, Inquire(display, 3006));
    EXPECT_EQ(-9997, Inquire(display, 3055));
    EXPECT_TRUE(WaitFor([&] { return test::ProcessThreads() == threadsBefore_; }));
    // The window whose creation was held up must not survive the failed selection, not even as a
    // hidden one.
    EXPECT_EQ(windowsBefore_, test::ProcessWindows());

    // The next selection starts a new thread, which makes the window; the command thread
    // makes none.
    window->startWaitMs_ = DisplayWindow::kStartWaitMs;
    ASSERT_EQ(1, Select(display, buffer));
    HWND hwnd = window->window_;
    ASSERT_TRUE(IsWindow(hwnd));
    // Windows ties a window to the thread that created it, so the owner's id tells whether the new
    // thread or the command thread made it.
    const DWORD owner = GetWindowThreadProcessId(hwnd, nullptr);
    EXPECT_NE(GetCurrentThreadId(), owner);
    EXPECT_EQ(owner, static_cast<DWORD>(Inquire(display, 3153)));
    EXPECT_EQ(buffer, Inquire(display, 3006));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    // A free that meets a window procedure call leaves the end of the window to that call.
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(hwnd) && !test::ThreadAlive(owner); }));
}

TEST_F(DisplayLifetimeTest, ADeselectAfterAnEarlierErrorOfTheSameCommandStillTakesTheBufferOut) {
    long library = 0;
    const long buffer = Buffer(1, 64, 48, test::kImage, &library);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    DisplayWindow* window = Object(display);
    HWND hwnd = window->window_;
    ASSERT_TRUE(IsWindowVisible(hwnd));
    // The error a nested command recorded earlier in the same call.
    VgaErrorRecord rec(nullptr);
    rec.SetError(263);
    // Buffer 0 means deselect. The call goes to the system object rather than through a command,
    // because only so can the error record already hold 263 when the deselection starts.
    EXPECT_EQ(1, DriverSingleton->FindSystem(local_)->SelectDisplay(display, 0, 0, rec));
    // The deselection succeeds and leaves the earlier error in place: it neither clears 263 nor
    // puts a code of its own over it.
    EXPECT_EQ(263, rec.GetErrorCode());
    EXPECT_EQ(nullptr, window->shownBuffer_);
    EXPECT_EQ(nullptr, window->imageDataPtr_);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(0, Inquire(display, 3006));
    EXPECT_EQ(0, DisplayRecord(display)->libraryBufferIdOfSelected_);
    // The window no longer reads the buffer: it can go, and a paint after it reads nothing.
    EXPECT_EQ(1, CoreBufFree(library));
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayLifetimeTest, ARefusedSelectionKeepsTheBufferShownBefore) {
    long libraryA = 0;
    const long a = Buffer(1, 320, 240, test::kImage, &libraryA);
    // Only buffer `a` is filled with 0x60, so this grey on the screen shows that the window still
    // reads `a`.
    Fill(libraryA, 1, [](long, long, long) -> uint8_t { return 0x60; });
    const long b = Buffer(1, 320, 240, test::kImage);
    const long display = Display();
    ASSERT_EQ(1, Select(display, a));
    DisplayWindow* window = Object(display);
    HWND hwnd = window->window_;
    VgaDisplay* record = DisplayRecord(display);
    // The display record keeps the library number of the buffer, while the inquiry 3006 below
    // answers the local one. Both have to survive a refusal.
    ASSERT_EQ(libraryA, record->libraryBufferIdOfSelected_);
    struct Case {
        const char* what;
        long buffer, bits;
    } cases[] = {{"unknown buffer", 999, 8}, {"buffer the window cannot paint", b, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VgaBufferRecord* refused = c.buffer == b ? Record(b) : nullptr;
        if (refused != nullptr) {
            // Changes the depth in the live record, so that the window refuses a buffer the system
            // knows. The first case fails earlier, because number 999 names no buffer at all.
            refused->bitsPerPixel_ = c.bits;
        }
        EXPECT_EQ(3, Select(display, c.buffer));
        EXPECT_EQ(2630, Error());
        if (refused != nullptr) {
            // Put back right after the selection, so that the later steps, and the freeing of `b`,
            // meet the record with its real depth.
            refused->bitsPerPixel_ = 8;
        }
        EXPECT_EQ(a, Inquire(display, 3006));
        EXPECT_EQ(libraryA, record->libraryBufferIdOfSelected_);
        EXPECT_EQ(Record(a), window->shownBuffer_);
        EXPECT_EQ(hwnd, window->window_);
        // Forces a new paint after the refusal. Without it the old pixels could still stand on the
        // screen although the window had lost its buffer.
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        EXPECT_EQ(RGB(0x60, 0x60, 0x60),
                  test::PaintedPixelAt(hwnd, 10, 10, RGB(0x60, 0x60, 0x60)));
    }
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayLifetimeTest, AFreeWhileTheWindowThreadPaintsWaitsForThePaintToLeave) {
    // Round 0 lets the free run for 50 ms against the held paint, round 1 releases the paint as
    // soon as the freeing thread is started. Both orders must end in the same state.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        long library = 0;
        const long buffer = Buffer(1, 320, 240, test::kImage, &library);
        const long display = Display();
        ASSERT_EQ(1, Select(display, buffer));
        DisplayWindow* window = Object(display);
        HWND hwnd = window->window_;
        // Thread id and class name are copied now, because the window object they come from may be
        // deleted once the display is freed.
        const DWORD thread = window->windowThreadId_;
        const std::string name = test::ClassOf(hwnd);
        // Finishes the outstanding paint, so that the use count seen below belongs to the paint
        // this test asks for.
        UpdateWindow(hwnd);

        // The window thread is held inside a paint: the paint lock is taken here.
        EnterCriticalSection(&window->paintLock_);
        InvalidateRect(hwnd, nullptr, FALSE);
        ASSERT_TRUE(WaitFor([&] { return window->useCountShowMain_ == 1; }));
        // The count alone does not prove that the thread has reached the lock, so it gets a little
        // more time to run into it.
        Sleep(20);
        std::atomic<bool> freed{false};
        // Another thread has to do the free: a critical section lets its owner in again, so on
        // this thread the paint lock could never hold the free up.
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
            // The window object must still exist here although its display may already be freed:
            // the paint in progress keeps it in use, and its end deletes it.
            LeaveCriticalSection(&window->paintLock_);
            freeing.join();
        }
        EXPECT_TRUE(freed);
        // The buffer can go at once: the window no longer reads it.
        EXPECT_EQ(1, CoreBufFree(library));
        // The paint call, not the free, finishes the window, so its end can come after the free
        // has returned. Once the thread is gone, window and class can be checked without polling.
        EXPECT_TRUE(WaitFor([&] { return !test::ThreadAlive(thread); }));
        EXPECT_FALSE(IsWindow(hwnd));
        // The driver is linked into the test program, so the window class is registered under the
        // program's own module.
        EXPECT_FALSE(test::ClassRegistered(GetModuleHandleA(nullptr), name));
    }
}

// Frees the display from inside the driver's window procedure, on the window thread.
struct OwnThreadFree {
    // Stands in front of the driver's procedure and acts on one message only, the caption toggle
    // (system command 2) while `armed`. Everything else passes through unchanged.
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_SYSCOMMAND && wParam == 2 && armed) {
            // Disarmed before the free, so that a second toggle arriving while the free runs goes
            // to the driver and does not free the display twice.
            armed = false;
            qor::app::Commands(&QDVgaCommandDecoder).FreeDisplay(system, display);
            freedOn = GetCurrentThreadId();
            // Answers the message here, since the driver's handler would otherwise toggle the
            // caption of a display that was just freed.
            return 0;
        }
        // `CallWindowProcA` is required: the value that `SetWindowLongPtrA` returns may be a
        // handle that Windows has to resolve, not an address that can be called.
        return CallWindowProcA(original, window, message, wParam, lParam);
    }
    // Statics, because a window procedure has no parameter for a test's own data. The test thread
    // fills them in before it sends the double click.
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
    // `SendMessageA` waits until the window thread has handled the message, so the id is already
    // stored when it is read here.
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
    // States the short table. A count of zero would stand for the full 256 entries of an 8-bit
    // DIB.
    info.header.biClrUsed = 16;
    for (int i = 0; i < 16; ++i) {
        // Gives each entry its own blue value, 0, 16 and so on up to 240, so that a change to any
        // of them shows.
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
    // The window's own key record is set aside and put back later. `key` and `overlay` live on
    // this stack, so the window must not hold them when the test returns.
    OverlayKey* keptKey = window->overlayKeyRecord_;
    window->overlayKeyRecord_ = &key;
    InvalidateRect(window->window_, nullptr, FALSE);
    UpdateWindow(window->window_);
    // The update may return while the window thread still draws a paint it had already taken;
    // a sent message is handled only after that paint, so the fields stay until it is done.
    DWORD_PTR ignored = 0;
    // The 5 s limit keeps the test from hanging here should the window thread never answer.
    SendMessageTimeoutA(window->window_, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
    window->overlayBuffer_ = nullptr;
    window->overlayKeyRecord_ = keptKey;
    // Intact guard words show that the pass wrote nothing behind the table for key 200. The loop
    // after it shows that it did not alter a valid entry instead.
    for (uint32_t word : info.guard) {
        ASSERT_EQ(0xA5A5A5A5u, word);
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(i * 16, info.colours[i].rgbBlue) << i;
    }
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

// Invalidates and updates the window until `done`, at most about 2 s: a paint asked for while
// the window thread still finishes an earlier one is put off by the driver.
template <typename F>
void RepaintUntil(HWND hwnd, F done) {
    // Gives no result, so a caller has to check its condition afterwards. The second look at
    // `done` saves the 20 ms pause when the update has painted at once.
    for (int tries = 0; tries < 100 && !done(); ++tries) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        if (!done()) {
            Sleep(20);
        }
    }
}

class DisplaySurfaceTest : public DisplayLifetimeTest {
protected:
    void SetUp() override {
        // Put in place before the driver starts and taken away only after the driver has ended, so
        // that the driver's DirectDraw calls meet it during the whole test.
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
        // Steps by the pitch, since a surface row may be longer than the 320 * 4 = 1280 bytes of
        // its pixels.
        uint8_t* row = record->hostAddress_ + y * record->pitchBytes_;
        for (long x = 0; x < 320; ++x) {
            // Bytes lie in the order blue, green, red, so row 0 reads as RGB(0x10, 0x80, 0x40) and
            // the others as RGB(0xFF, 0x80, 0x40). An upside-down picture would show at the top
            // row.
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
    // Counted from here, after the first paint, so that a blit of the selection itself does not
    // satisfy the check.
    const int bltsBefore = interposer_->SurfaceCalls(test::DDrawInterposer::kBlt);
    RepaintUntil(hwnd, [&] {
        return interposer_->SurfaceCalls(test::DDrawInterposer::kBlt) > bltsBefore;
    });
    EXPECT_LT(bltsBefore, interposer_->SurfaceCalls(test::DDrawInterposer::kBlt));
    EXPECT_EQ(RGB(0x10, 0x80, 0x40), test::PixelAt(hwnd, 7, 0));
    EXPECT_EQ(RGB(0xFF, 0x80, 0x40), test::PixelAt(hwnd, 7, 1));

    // One failed blit is enough to turn `ddrawFailed_` to -9997, and the driver then stops asking
    // the surface.
    interposer_->FailSurfaceCall(test::DDrawInterposer::kBlt, DDERR_GENERIC, 0, 1);
    RepaintUntil(hwnd, [&] { return window->ddrawFailed_ == -9997; });
    EXPECT_EQ(-9997, window->ddrawFailed_);
    UpdateWindow(hwnd);
    // The two paints below must show the same pixels without raising this count, which leaves GDI
    // as the painter.
    const int bltsAfter = interposer_->SurfaceCalls(test::DDrawInterposer::kBlt);
    for (int paint = 0; paint < 2; ++paint) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        EXPECT_EQ(RGB(0x10, 0x80, 0x40), test::PixelAt(hwnd, 7, 0));
        EXPECT_EQ(RGB(0xFF, 0x80, 0x40), test::PixelAt(hwnd, 7, 1));
    }
    EXPECT_EQ(bltsAfter, interposer_->SurfaceCalls(test::DDrawInterposer::kBlt));
    // Deselecting and selecting again sets the failure mark back to -9999, so an earlier failure
    // does not bind the new selection.
    ASSERT_EQ(1, Select(display, 0));
    ASSERT_EQ(1, Select(display, buffer));
    EXPECT_EQ(-9999, window->ddrawFailed_);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

// Counts the GDI calls that put the shown image on the screen, passing them on.
struct PaintCalls {
    // The driver calls these replacements through its import table, so signature and calling
    // convention must match the GDI functions exactly.
    static int WINAPI OnSetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int xs, int ys,
                                          UINT start, UINT lines, const void* bits,
                                          const BITMAPINFO* info, UINT usage) {
        ++setDiBits;
        return reinterpret_cast<decltype(&OnSetDIBitsToDevice)>(setDiBitsOriginal)(
            dc, x, y, w, h, xs, ys, start, lines, bits, info, usage);
    }
    static int WINAPI OnStretchDIBits(HDC dc, int x, int y, int w, int h, int xs, int ys, int ws,
                                      int hs, const void* bits, const BITMAPINFO* info,
                                      UINT usage, DWORD rop) {
        ++stretchDiBits;
        return reinterpret_cast<decltype(&OnStretchDIBits)>(stretchDiBitsOriginal)(
            dc, x, y, w, h, xs, ys, ws, hs, bits, info, usage, rop);
    }
    static BOOL WINAPI OnStretchBlt(HDC dc, int x, int y, int w, int h, HDC source, int xs,
                                    int ys, int ws, int hs, DWORD rop) {
        ++stretchBlt;
        return reinterpret_cast<decltype(&OnStretchBlt)>(stretchBltOriginal)(
            dc, x, y, w, h, source, xs, ys, ws, hs, rop);
    }
    // Counted on the window thread, read on the test thread.
    static inline std::atomic<int> setDiBits{0}, stretchDiBits{0}, stretchBlt{0};
    // Filled from the patches before any display is selected, hence before a window thread could
    // paint through a null pointer.
    static inline void* setDiBitsOriginal = nullptr;
    static inline void* stretchDiBitsOriginal = nullptr;
    static inline void* stretchBltOriginal = nullptr;
};

// A display driver that stretches top-down DIBs, so that the system makes them.
class DisplayTopDownTest : public DisplayLifetimeTest {
protected:
    void SetUp() override {
        script_.reset(new test::ScriptedDisplayDriver());
        const DWORD flags = QDI_STRETCHDIB | QDI_SETDIBITS;
        // Writes the flags as one DWORD to the output buffer of the query and answers 1, for
        // handled.
        const test::ScriptedDisplayDriver::Handler handler = [flags](const void*, int,
                                                                     void* output, int) {
            std::memcpy(output, &flags, sizeof(flags));
            return 1;
        };
        // The answer has to be ready before the driver starts, because the driver may ask for the
        // DIB support at any time from then on.
        script_->Answer(QUERYDIBSUPPORT, handler);
        DisplayLifetimeTest::SetUp();
    }
    void TearDown() override {
        DisplayLifetimeTest::TearDown();
        script_.reset();
    }
    std::unique_ptr<test::ScriptedDisplayDriver> script_;
};

TEST_F(DisplayTopDownTest, TopDownBuffersAndBuffersOverCallerMemoryShowRowZeroAtTheTop) {
    test::ImportPatch setDiBits(nullptr, "GDI32.DLL", "SetDIBitsToDevice",
                                reinterpret_cast<void*>(&PaintCalls::OnSetDIBitsToDevice));
    test::ImportPatch stretchDiBits(nullptr, "GDI32.DLL", "StretchDIBits",
                                    reinterpret_cast<void*>(&PaintCalls::OnStretchDIBits));
    test::ImportPatch stretchBlt(nullptr, "GDI32.DLL", "StretchBlt",
                                 reinterpret_cast<void*>(&PaintCalls::OnStretchBlt));
    ASSERT_TRUE(setDiBits.Installed() && stretchDiBits.Installed() && stretchBlt.Installed());
    PaintCalls::setDiBitsOriginal = setDiBits.Original();
    PaintCalls::stretchDiBitsOriginal = stretchDiBits.Original();
    PaintCalls::stretchBltOriginal = stretchBlt.Original();
    enum Painter { kStretchBlt, kSetDiBits, kStretchDiBits };
    // The painter follows from the memory and the row order: a DIB section goes through
    // StretchBlt, caller memory through SetDIBitsToDevice when top-down and through StretchDIBits
    // when bottom-up.
    struct Case {
        const char* what;
        long bands, attribute;
        bool callerMemory;
        Painter painter;
    } cases[] = {
        {"8-bit top-down DIB section", 1, test::kImage | test::kTopDown, false, kStretchBlt},
        {"BGR24 top-down DIB section", 3, test::kImage | test::kBgr24 | test::kTopDown, false,
         kStretchBlt},
        {"8-bit top-down caller memory", 1, test::kImage | test::kTopDown, true, kSetDiBits},
        {"8-bit bottom-up caller memory", 1, test::kImage | test::kBottomUp, true,
         kStretchDiBits},
        {"BGR24 top-down caller memory", 3, test::kImage | test::kBgr24 | test::kTopDown, true,
         kSetDiBits},
        {"BGR24 bottom-up caller memory", 3, test::kImage | test::kBgr24 | test::kBottomUp, true,
         kStretchDiBits},
    };
    // Sized for the largest case, 320 * 3 * 240 = 230400 bytes, and declared outside the loop so
    // that it outlives each buffer built on it.
    std::vector<uint8_t> memory(320 * 3 * 240);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        long library = -1;
        if (c.callerMemory) {
            const uint32_t word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(memory.data()));
            // The pitch of 320 is given in bytes for one band and in pixels for three, where it
            // makes 320 * 3 = 960 bytes a row.
            CoreBufCreateOnMemory(system_, c.bands, 320, 240, 8, test::DibRequest(c.attribute),
                                  c.bands == 1 ? test::kHostBytes : test::kHostPixels, 320,
                                  &word, &library);
        } else {
            library = test::AllocBands(system_, c.bands, 320, 240, test::DibRequest(c.attribute));
        }
        ASSERT_GT(library, 0) << test::FetchPendingError();
        const long buffer = qor::LocalNumberOf(library);
        // The buffer must have kept the row order that was asked for, or the choice of painter
        // below would test the wrong case.
        EXPECT_EQ(c.attribute & (test::kTopDown | test::kBottomUp),
                  test::InquireBuffer(library, 1010) & (test::kTopDown | test::kBottomUp));
        // 8-bit: 0x40 in row 0, 0x80 below; BGR24: black in row 0, bytes 0x40, 0x80, 0xFF below.
        const long bytes = c.bands;
        Fill(library, bytes, [&](long, long y, long b) -> uint8_t {
            if (bytes == 1) {
                return y == 0 ? 0x40 : 0x80;
            }
            return y == 0 ? 0 : (b == 0 ? 0x40 : b == 1 ? 0x80 : 0xFF);
        });
        const long display = Display();
        ASSERT_EQ(1, Select(display, buffer));
        HWND hwnd = Object(display)->window_;
        RECT client = {};
        GetClientRect(hwnd, &client);
        EXPECT_EQ(320, client.right);
        EXPECT_EQ(240, client.bottom);
        // Serves the paint left over from the selection before the counters go to zero, so that
        // they count the repaints asked for below.
        UpdateWindow(hwnd);
        PaintCalls::setDiBits = PaintCalls::stretchDiBits = PaintCalls::stretchBlt = 0;
        RepaintUntil(hwnd, [] {
            return PaintCalls::setDiBits + PaintCalls::stretchDiBits + PaintCalls::stretchBlt > 0;
        });
        // Only the expected function paints (more than once when another repaint was due).
        EXPECT_EQ(c.painter == kSetDiBits, PaintCalls::setDiBits > 0);
        EXPECT_EQ(c.painter == kStretchDiBits, PaintCalls::stretchDiBits > 0);
        EXPECT_EQ(c.painter == kStretchBlt, PaintCalls::stretchBlt > 0);
        const COLORREF top = bytes == 1 ? RGB(0x40, 0x40, 0x40) : RGB(0, 0, 0);
        const COLORREF below = bytes == 1 ? RGB(0x80, 0x80, 0x80) : RGB(0xFF, 0x80, 0x40);
        EXPECT_EQ(top, test::PixelAt(hwnd, 5, 0));
        EXPECT_EQ(top, test::PixelAt(hwnd, 319, 0));
        EXPECT_EQ(below, test::PixelAt(hwnd, 5, 1));
        // The last pixel of the last row shows that the image is drawn over its full width and
        // height.
        EXPECT_EQ(below, test::PixelAt(hwnd, 319, 239));
        EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
        EXPECT_EQ(1, CoreBufFree(library));
    }
}

}  // namespace
