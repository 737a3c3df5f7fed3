// Selecting buffers into extended displays (on Wine plain ones, shown by their library display
// L in its own window): what L shows by itself, what the engine takes over and draws into its
// display buffer, the selection without a window (remote function 0x6001), and the window-event
// and window-state hooks with their hold on the grab-hook lock, raced against command threads.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "command/ParamStream700.h"
#include "command/WindowEventRecord.h"
#include "display/DisplayFixture.h"
#include "live/LiveFixture.h"
#include "live/selection/WindowEventHooks.h"
#include "live/selection/WindowPaints.h"
#include "live/state/DisplayState.h"
#include "live/hooks/HookTable.h"
#include "standins/core/app/CommandPacket.h"
#include "support/DDrawInterposer.h"
#include "support/ThreadStep.h"

namespace {

using test::Step;

constexpr long kDefault = 0x10000000;
constexpr long kEnable = -9997;
constexpr long kBefore = 0x20000002;
constexpr long kAfter = 0x10000002;
constexpr long kSizeX = 64;
constexpr long kSizeY = 48;

uint8_t First(long x, long y) { return static_cast<uint8_t>(x * 3 + y * 5); }
uint8_t Second(long x, long y) { return static_cast<uint8_t>(255 - x - 2 * y); }
COLORREF Grey(uint8_t v) { return RGB(v, v, v); }

template <typename F>
struct ThreadBody {
    static DWORD WINAPI Run(void* body) {
        (*static_cast<F*>(body))();
        return 0;
    }
};

// Runs `body` on a thread of its own; the destructor waits for it (bounded).
class Worker {
public:
    template <typename F>
    explicit Worker(F& body) {
        thread_ = CreateThread(nullptr, 0, &ThreadBody<F>::Run, &body, 0, &id_);
    }
    ~Worker() { Join(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    bool Join(DWORD ms = 20000) {
        if (thread_ == nullptr) {
            return true;
        }
        const bool done = WaitForSingleObject(thread_, ms) == WAIT_OBJECT_0;
        CloseHandle(thread_);
        thread_ = nullptr;
        return done;
    }
    DWORD Id() const { return id_; }

private:
    HANDLE thread_ = nullptr;
    DWORD id_ = 0;
};

// Passes every packet to the driver, but answers L's inquiry 3153 (its window thread) with a
// thread of the test's, and may hold the inquiry until a step is signalled.
std::atomic<long> g_library{0};
std::atomic<long> g_windowThread{0};
Step* g_inside = nullptr;
Step* g_goOn = nullptr;
std::atomic<bool> g_left{false};
void __stdcall WindowThreadDecoder(void* data) {
    auto* header = static_cast<PacketHeader700*>(data);
    ParamStream700 view(0, 0);
    view.AttachPacket(data);
    if ((header->FunctionCode & 0xFFFF) == qor::kOpDispInquire &&
        view.GetId(0) == qor::LocalNumberOf(g_library.load()) && view.GetInt(1) == 3153) {
        if (g_inside != nullptr) {
            g_inside->Signal();
            g_goOn->Wait(300);
            g_left = true;
        }
        const uint32_t at = view.GetAddress(2);
        if (at != 0) {
            *reinterpret_cast<int32_t*>(static_cast<uintptr_t>(at)) =
                static_cast<int32_t>(g_windowThread.load());
        }
        view.SetStatus(1);
        return;
    }
    QDVgaCommandDecoder(data);
}

class ExtendedSelectionTest : public test::LiveFixture {
protected:
    void SetUp() override {
        test::LiveFixture::SetUp();
        g_inside = nullptr;
        g_goOn = nullptr;
    }
    void TearDown() override {
        if (display_ != 0) {
            EXPECT_EQ(1, driver.FreeDisplay(local_, display_));
        }
        for (long buffer : buffers_) {
            CoreBufFree(buffer);
        }
        test::LiveFixture::TearDown();
    }

    void OpenDisplay() {
        OpenSystem();
        const qor::app::DisplayAllocation made =
            driver.AllocDisplay(local_, "M_DEFAULT", kDefault, 0);
        ASSERT_NE(0, made.id);
        display_ = made.id;
        library_ = Inquire(3017);
        ASSERT_NE(0, library_);
        self_ = qor::MakeLibraryId(qor::kTypeVga, local_, qor::kKindDisplay, display_);
        g_library = library_;
        QorTestClearLog();
    }
    // A buffer of the system filled with f(x, y), freed by the fixture.
    template <typename F>
    long Buffer(long attribute, F f) {
        const long id = test::AllocBands(system_, 1, kSizeX, kSizeY, attribute);
        EXPECT_NE(0, id);
        buffers_.push_back(id);
        Fill(id, f);
        return id;
    }
    template <typename F>
    static void Fill(long buffer, F f) {
        std::vector<uint8_t> pixels(kSizeX * kSizeY);
        for (long y = 0; y < kSizeY; ++y) {
            for (long x = 0; x < kSizeX; ++x) {
                pixels[y * kSizeX + x] = f(x, y);
            }
        }
        CoreBufPut(buffer, pixels.data());
    }
    long Inquire(long item) const {
        int32_t value[2] = {0, 0};
        driver.InquireDisplay(local_, display_, item, value);
        return value[0];
    }
    int32_t Select(long buffer) const {
        return driver.SelectDisplay(local_, display_, qor::LocalNumberOf(buffer));
    }
    HWND Window() const {
        return reinterpret_cast<HWND>(
            static_cast<uintptr_t>(CoreDispInquire(library_, 3110, nullptr)));
    }
    // The client point where the image's pixel (0, 0) is shown (a window narrower than its
    // menu bar centres the image).
    POINT Origin() const {
        POINT origin = {CoreDispInquire(library_, 3111, nullptr),
                        CoreDispInquire(library_, 3112, nullptr)};
        ScreenToClient(Window(), &origin);
        return origin;
    }
    DisplayState* State() const {
        return System() != nullptr ? System()->GetDisplayState(nullptr, display_, 1) : nullptr;
    }
    // The window shows f at a few points, row 0 at the top.
    template <typename F>
    void ExpectShown(F f) const {
        HWND window = Window();
        ASSERT_NE(nullptr, window) << CoreLog();
        UpdateWindow(window);
        const POINT points[] = {{0, 0}, {kSizeX - 1, 0}, {0, kSizeY - 1}, {17, 23},
                                {kSizeX - 1, kSizeY - 1}};
        for (const POINT& p : points) {
            const COLORREF expected = Grey(f(p.x, p.y));
            EXPECT_EQ(expected, Painted(p.x, p.y, expected)) << "at (" << p.x << ", " << p.y << ")";
        }
    }
    // The image's pixel (x, y) as the window shows it, once it is `expected` (bounded wait).
    COLORREF Painted(long x, long y, COLORREF expected) const {
        const POINT origin = Origin();
        return test::PaintedPixelAt(Window(), origin.x + x, origin.y + y, expected);
    }
    COLORREF Pixel(long x, long y) const {
        const POINT origin = Origin();
        return test::PixelAt(Window(), origin.x + x, origin.y + y);
    }
    static void Raise(long library, long type, long event, long flags = 0) {
        WindowEventRecord record{};
        record.event = static_cast<int32_t>(event);
        record.flags = static_cast<int32_t>(flags);
        QorTestRaiseWindowEvent(library, type, &record, 0);
    }
    std::string L() const { return Hex(library_); }

    long display_ = 0;
    long library_ = 0;
    long self_ = 0;
    std::vector<long> buffers_;
};

TEST_F(ExtendedSelectionTest, ABufferTheLibraryDisplayCanShowIsSelectedOnItWithoutTheLock) {
    OpenDisplay();
    const long buffer = Buffer(0x00400004, First);
    DisplayState* state = State();
    ASSERT_NE(nullptr, state);
    const long before = QorTestBufferCount();

    // A command thread that holds the display lock does not hold this selection up.
    Step locked, done;
    auto holder = [&]() {
        state->Lock(DisplayState::kLockOrdinary);
        locked.Signal();
        done.Wait();
        state->Unlock(DisplayState::kLockOrdinary);
    };
    {
        Worker worker(holder);
        ASSERT_TRUE(locked.Wait());
        const DWORD start = GetTickCount();
        EXPECT_EQ(1, Select(buffer) & ~2);
        EXPECT_LT(GetTickCount() - start, 5000u) << "the selection waited for the display lock";
        done.Signal();
    }
    const std::string log = CoreLog();
    EXPECT_NE(std::string::npos,
              log.find("CoreDispSelectWindow(" + L() + ", " + Hex(buffer) + ", 0)"))
        << log;
    EXPECT_EQ(before, QorTestBufferCount()) << "a grab buffer was made";
    EXPECT_EQ(0, state->grabBuffer_);
    ExpectShown(First);

    EXPECT_EQ(1, Select(0) & ~2);
    EXPECT_EQ(0, CoreDispInquire(library_, 3006, nullptr));
}

TEST_F(ExtendedSelectionTest, AHostBufferIsTakenOverAndRedrawnByRegion) {
    OpenDisplay();
    const long buffer = Buffer(0x204, First);
    const long before = QorTestBufferCount();
    EXPECT_EQ(1, Select(buffer) & ~2);
    DisplayState* state = State();
    ASSERT_NE(nullptr, state);
    EXPECT_NE(0, state->grabBuffer_);
    EXPECT_EQ(qor::LocalNumberOf(buffer), Inquire(3006));
    EXPECT_EQ(1, System()->PlainDisplaysShowing());
    std::string log = CoreLog();
    EXPECT_NE(std::string::npos,
              log.find("CoreDispSelectWindow(" + L() + ", " + Hex(state->grabBuffer_) + ", 0)"))
        << log;
    EXPECT_EQ(std::string::npos, log.find("CoreDispSelectWindow(" + L() + ", " + Hex(buffer)))
        << log;
    ExpectShown(First);

    // Its memory changes everywhere behind the core's back; an update redraws only the
    // rectangle it names.
    auto* memory = reinterpret_cast<uint8_t*>(
        static_cast<uintptr_t>(test::InquireBuffer(buffer, static_cast<long>(0x80000000u))));
    const long pitch = test::InquireBuffer(buffer, 0x08000000);
    ASSERT_NE(nullptr, memory);
    for (long y = 0; y < kSizeY; ++y) {
        for (long x = 0; x < kSizeX; ++x) {
            memory[y * pitch + x] = Second(x, y);
        }
    }
    HWND window = Window();
    EXPECT_EQ(1, driver.UpdateDisplay(local_, display_, 3, 2, 4, 1) & ~2);
    UpdateWindow(window);
    EXPECT_EQ(Grey(Second(3, 2)), Painted(3, 2, Grey(Second(3, 2))));
    EXPECT_EQ(Grey(Second(6, 2)), Pixel(6, 2));
    EXPECT_EQ(Grey(First(2, 2)), Pixel(2, 2));
    EXPECT_EQ(Grey(First(7, 2)), Pixel(7, 2));
    EXPECT_EQ(Grey(First(3, 3)), Pixel(3, 3));
    // Outside the buffer: nothing.
    EXPECT_EQ(1, driver.UpdateDisplay(local_, display_, 100, 100, 4, 4) & ~2);
    EXPECT_EQ(1, driver.UpdateDisplay(local_, display_, -8, -8, 4, 4) & ~2);
    UpdateWindow(window);
    EXPECT_EQ(Grey(First(0, 0)), Pixel(0, 0));
    EXPECT_EQ(Grey(First(40, 40)), Pixel(40, 40));

    // The bit-shift view asks for a new selection once.
    QorTestClearLog();
    driver.ControlDisplay(local_, display_, 3027, kEnable);
    driver.ControlDisplay(local_, display_, 3027, kEnable);
    log = CoreLog();
    EXPECT_EQ(1, Count(log, "CoreDispDeselect(" + Hex(self_) + ", ")) << log;
    EXPECT_EQ(1, Count(log, "CoreDispSelect(" + Hex(self_) + ", ")) << log;
    EXPECT_EQ(qor::LocalNumberOf(buffer), Inquire(3006));

    EXPECT_EQ(1, Select(0) & ~2);
    EXPECT_EQ(0, Inquire(3006));
    EXPECT_EQ(0, state->grabBuffer_);
    EXPECT_EQ(before, QorTestBufferCount()) << "the grab buffers were left";
    EXPECT_EQ(0, System()->PlainDisplaysShowing());
}

TEST_F(ExtendedSelectionTest, AnUnknownBufferIsRefusedAndChangesNothing) {
    OpenDisplay();
    const long buffer = Buffer(0x204, First);
    ASSERT_EQ(1, Select(buffer) & ~2);
    const long before = QorTestBufferCount();
    for (long unknown : {77L, -5L}) {
        driver.SelectDisplay(local_, display_, unknown);
        EXPECT_EQ(263, DriverError()[0]) << unknown;
        EXPECT_EQ(qor::LocalNumberOf(buffer), Inquire(3006));
        int32_t block = -1;
        driver.SelectWithoutWindow(local_, display_, unknown, &block);
        EXPECT_EQ(263, DriverError()[0]) << unknown;
        EXPECT_EQ(0, block);
    }
    EXPECT_EQ(before, QorTestBufferCount());
    ExpectShown(First);
    Select(0);
}

TEST_F(ExtendedSelectionTest, TheSameBufferAgainDoesNothingAndOneOfTheSameShapeSwaps) {
    OpenDisplay();
    const long first = Buffer(0x204, First);
    const long second = Buffer(0x204, Second);
    const long other = test::AllocBands(system_, 1, 32, 16, 0x204);
    buffers_.push_back(other);
    const long before = QorTestBufferCount();
    ASSERT_EQ(1, Select(first) & ~2);
    DisplayState* state = State();
    ASSERT_NE(nullptr, state);
    const long grab = state->grabBuffer_;

    QorTestClearLog();
    Select(first);
    EXPECT_EQ(std::string::npos, CoreLog().find("CoreDispSelectWindow(")) << CoreLog();
    EXPECT_EQ(grab, state->grabBuffer_);

    // The window-state hooks stay; the old display buffer goes after the new one is shown.
    QorTestClearLog();
    Select(second);
    std::string log = CoreLog();
    EXPECT_EQ(std::string::npos, log.find("CoreDispHookFunction(")) << log;
    EXPECT_EQ(1, System()->PlainDisplaysShowing());
    const size_t shown = log.find("CoreDispSelectWindow(" + L() + ", " + Hex(state->grabBuffer_));
    const size_t freed = log.find("CoreBufFree(" + Hex(grab) + ")");
    EXPECT_NE(std::string::npos, shown) << log;
    EXPECT_TRUE(freed != std::string::npos && freed > shown) << log;
    ExpectShown(Second);

    // Another shape is a new selection.
    QorTestClearLog();
    Select(other);
    log = CoreLog();
    EXPECT_EQ(2, Count(log, "CoreDispHookFunction(" + L() + ", 0x10000002, ")) << log;
    EXPECT_EQ(1, Count(log, "CoreDispHookFunction(" + L() + ", 0x10000002, 0, 0)"))
        << "the hooks go and come again\n" << log;
    EXPECT_EQ(32, state->bufferSizeX_);
    EXPECT_EQ(1, System()->PlainDisplaysShowing());
    Select(0);
    EXPECT_EQ(before, QorTestBufferCount());
    EXPECT_EQ(0, System()->PlainDisplaysShowing());
}

TEST_F(ExtendedSelectionTest, ASelectionWithoutAWindow) {
    OpenDisplay();
    const long host = Buffer(0x204, First);
    const long dib = Buffer(0x00400004, Second);
    const long before = QorTestBufferCount();

    // A buffer that L can hand out goes to L.
    int32_t block = 0;
    EXPECT_EQ(1, driver.SelectWithoutWindow(local_, display_, qor::LocalNumberOf(dib), &block) & ~2);
    EXPECT_NE(0, block);
    EXPECT_EQ(std::string::npos, CoreLog().find("CoreDispSelectExternal(")) << CoreLog();
    block = 0;
    EXPECT_EQ(1, driver.SelectWithoutWindow(local_, display_, 0, &block) & ~2);
    EXPECT_EQ(before, QorTestBufferCount());

    // Any other through an 8-bit buffer of L's system that each update converts into.
    QorTestClearLog();
    block = 0;
    EXPECT_EQ(1, driver.SelectWithoutWindow(local_, display_, qor::LocalNumberOf(host), &block) & ~2);
    DisplayState* state = State();
    ASSERT_NE(nullptr, state);
    const long grab = state->grabBuffer_;
    ASSERT_NE(0, grab);
    std::string log = CoreLog();
    EXPECT_NE(std::string::npos, log.find("CoreBufAllocBands(" + Hex(system_) + ", 1, 64, 48, 8, "))
        << log;
    EXPECT_NE(std::string::npos, log.find("CoreDispSelectExternal(" + L() + ", " + Hex(grab) + ")"))
        << log;
    EXPECT_NE(0, block) << "L's information block";
    EXPECT_EQ(qor::LocalNumberOf(host), Inquire(3006));
    EXPECT_EQ(1, driver.UpdateDisplay(local_, display_, 0, 0, kSizeX, kSizeY) & ~2);
    std::vector<uint8_t> pixels(kSizeX * kSizeY);
    CoreBufGet(grab, pixels.data());
    EXPECT_EQ(First(5, 7), pixels[7 * kSizeX + 5]);
    EXPECT_EQ(First(63, 47), pixels[47 * kSizeX + 63]);

    // The select that the core sends after it is taken as done, once.
    QorTestClearLog();
    Select(host);
    EXPECT_EQ(std::string::npos, CoreLog().find("CoreDispSelectWindow(")) << CoreLog();
    EXPECT_EQ(0, state->selectCache_[0]);

    QorTestClearLog();
    EXPECT_EQ(1, driver.SelectWithoutWindow(local_, display_, 0, &block) & ~2);
    EXPECT_NE(std::string::npos,
              CoreLog().find("CoreDispDeselectExternal(" + L() + ", " + Hex(grab) + ")"))
        << CoreLog();
    EXPECT_EQ(0, Inquire(3006));
    EXPECT_EQ(before, QorTestBufferCount());
    // And so is the deselect after it.
    QorTestClearLog();
    Select(0);
    EXPECT_EQ(std::string::npos, CoreLog().find("CoreDispDeselect(")) << CoreLog();

    // Without memory for its buffer: display error 5102, nothing shown.
    ASSERT_EQ(1, QorTestInjectFailure("CoreBufAllocBands", 1, 0));
    block = -1;
    driver.SelectWithoutWindow(local_, display_, qor::LocalNumberOf(host), &block);
    EXPECT_EQ(5102, QorTestGetError(nullptr));
    test::FetchPendingError();
    EXPECT_EQ(0, block);
    EXPECT_EQ(0, Inquire(3006));
    EXPECT_EQ(before, QorTestBufferCount());

    // A display freed while it hands a buffer out takes its buffer with it.
    driver.SelectWithoutWindow(local_, display_, qor::LocalNumberOf(host), &block);
    ASSERT_NE(0, state->grabBuffer_);
    EXPECT_EQ(1, driver.FreeDisplay(local_, display_));
    display_ = 0;
    EXPECT_LT(QorTestBufferCount(), before);
}

// A base display's hand-out of a buffer that the host system holds is refused, not read as a
// buffer of the VGA.
TEST_F(ExtendedSelectionTest, ABaseHandOutOfAHostBufferIsRefused) {
    OpenDisplay();
    const long host = Buffer(0x204, First);
    const long number = qor::LocalNumberOf(library_);
    int32_t block = -1;
    driver.SelectWithoutWindow(local_, number, qor::LocalNumberOf(host), &block);
    EXPECT_EQ(0, block);
    EXPECT_EQ(263, DriverError()[0]);
}

// After event 7 window thread A is the thread that L names (3153): a mode-2 lock on it takes
// the window thread's path, which gives up instead of waiting for a command thread.
TEST_F(ExtendedSelectionTest, WindowEventsTeachTheWindowThreads) {
    OpenDisplay();
    const long buffer = Buffer(0x204, First);
    ASSERT_EQ(1, Select(buffer) & ~2);
    DisplayState* state = State();
    ASSERT_NE(nullptr, state);
    QorTestSetDecoder(&WindowThreadDecoder);

    Step named, asked, answered;
    std::atomic<bool> gotLock{true};
    std::atomic<DWORD> waited{0};
    auto window = [&]() {
        named.Wait();
        asked.Wait();
        const DWORD start = GetTickCount();
        gotLock = state->Lock(DisplayState::kLockDrawing);
        waited = GetTickCount() - start;
        if (gotLock) {
            state->Unlock(DisplayState::kLockDrawing);
        }
        answered.Signal();
    };
    Worker worker(window);
    g_windowThread = static_cast<long>(worker.Id());
    named.Signal();

    Raise(library_, kAfter, 7);
    EXPECT_EQ(worker.Id(), state->windowThreadA_);
    Raise(library_, kBefore, 19, 4);
    EXPECT_EQ(GetCurrentThreadId(), state->windowThreadB_);
    EXPECT_EQ(4, state->event19_);
    Raise(library_, kBefore, 9);
    EXPECT_EQ(1, state->stateChange_);
    Raise(library_, kAfter, 9);
    EXPECT_EQ(0, state->stateChange_);
    EXPECT_EQ(worker.Id(), state->windowThreadA_) << "a later event keeps thread A";

    state->Lock(DisplayState::kLockOrdinary);
    asked.Signal();
    const bool finished = answered.Wait();
    state->Unlock(DisplayState::kLockOrdinary);
    EXPECT_TRUE(finished) << "the window thread waited for the command thread";
    EXPECT_FALSE(gotLock);
    EXPECT_LT(waited.load(), 2000u);
    worker.Join();
    QorTestSetDecoder(&QDVgaCommandDecoder);
    Select(0);
}

// The grab-hook lock held across a window change is left by the thread that entered it, as
// often as it entered it, whichever handler the after event takes.
TEST_F(ExtendedSelectionTest, TheGrabHookLockIsLeftAsOftenAsItWasEntered) {
    OpenDisplay();
    VgaSystem* system = System();
    DisplayState* state = State();
    ASSERT_NE(nullptr, state);
    ErrorRecord* rec = DriverSingleton->GetThreadErrorRecord(0, 0);
    ASSERT_NE(nullptr, rec);
    auto held = [state]() {
        std::atomic<bool> free{false};
        auto probe = [&]() {
            if (TryEnterCriticalSection(&state->grabHookLock_)) {
                LeaveCriticalSection(&state->grabHookLock_);
                free = true;
            }
        };
        Worker worker(probe);
        worker.Join();
        return !free;
    };
    auto event = [](long number) {
        WindowEventRecord record{};
        record.event = static_cast<int32_t>(number);
        return record;
    };
    const WindowEventRecord nine = event(9), seven = event(7), sixteen = event(16);

    // An after event without a before event leaves nothing.
    for (long number : {9L, 13L, 14L}) {
        const WindowEventRecord after = event(number);
        system->HandlePostWindowEvent(state, &after, *rec);
        system->HandlePostWindowEventLight(state, &after, *rec);
    }
    EXPECT_EQ(0, state->grabHookState_[0]);
    EXPECT_FALSE(held());

    // A keying display: the light handler entered, the full one leaves.
    state->keying_ = 1;
    HandlePreWindowEventLight(state, &nine, *rec);
    EXPECT_TRUE(held());
    HandlePreWindowEvent(state, &nine, *rec);
    EXPECT_EQ(1, state->grabHookState_[0]) << "the full handler keeps off keying displays";
    system->HandlePostWindowEvent(state, &nine, *rec);
    EXPECT_FALSE(held());
    state->keying_ = 0;

    // Other events take nothing; event 7 leaves every level this thread holds.
    HandlePreWindowEvent(state, &sixteen, *rec);
    EXPECT_EQ(0, state->grabHookState_[0]);
    HandlePreWindowEvent(state, &nine, *rec);
    HandlePreWindowEventLight(state, &nine, *rec);
    EXPECT_EQ(2, state->grabHookState_[0]);
    system->HandlePostWindowEventLight(state, &seven, *rec);
    EXPECT_EQ(0, state->grabHookState_[0]);
    EXPECT_FALSE(held());

    // Levels of another thread are not this thread's to leave.
    Step entered, leave;
    auto other = [&]() {
        HandlePreWindowEvent(state, &nine, *rec);
        entered.Signal();
        leave.Wait();
        system->HandlePostWindowEvent(state, &nine, *rec);
    };
    {
        Worker worker(other);
        ASSERT_TRUE(entered.Wait());
        system->HandlePostWindowEvent(state, &nine, *rec);
        system->HandlePostWindowEvent(state, &seven, *rec);
        EXPECT_EQ(1, state->grabHookState_[0]);
        EXPECT_TRUE(held());
        leave.Signal();
    }
    EXPECT_EQ(0, state->grabHookState_[0]);
    EXPECT_FALSE(held());
}

// Events raised through the core reach the handlers and redraw a shown buffer; a display that
// shows nothing has no hooks, and an event for a display the system does not know is dropped.
TEST_F(ExtendedSelectionTest, EventsOfUnknownOrEmptyDisplaysAreDropped) {
    OpenDisplay();
    Raise(library_, kAfter, 7);
    EXPECT_EQ(0u, State()->windowThreadA_) << "no hooks without a selection";
    WindowEventRecord record{};
    record.event = 7;
    record.libraryDisplay = static_cast<int32_t>(qor::MakeLibraryId(qor::kTypeVga, local_,
                                                                   qor::kKindDisplay, 40));
    WindowStatePostHook(&record, System());
    WindowEventPostHook(&record, System());
    WindowEventPreHook(nullptr, System());
    // A system that is gone is not found.
    WindowStatePostHook(&record, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(0u, State()->windowThreadA_);
}

// A window event on its thread while a command thread frees the display: the handler holds
// the display's state until it is done, and the free waits for it.
TEST_F(ExtendedSelectionTest, AWindowEventAgainstAFreeOnAnotherThread) {
    OpenDisplay();
    const long buffer = Buffer(0x204, First);
    ASSERT_EQ(1, Select(buffer) & ~2);
    DisplayState* state = State();
    ASSERT_NE(nullptr, state);
    QorTestSetDecoder(&WindowThreadDecoder);
    Step inside, goOn;
    g_left = false;
    g_inside = &inside;
    g_goOn = &goOn;
    g_windowThread = 77;
    const long library = library_;
    auto raiser = [library]() { Raise(library, kAfter, 7); };
    Worker worker(raiser);
    ASSERT_TRUE(inside.Wait());
    g_inside = nullptr;
    // The free comes while the handler is inside L's inquiry, which goes on after a while.
    const long before = QorTestBufferCount();
    EXPECT_EQ(1, driver.FreeDisplay(local_, display_));
    EXPECT_TRUE(g_left) << "the display went while its handler used its state";
    display_ = 0;
    EXPECT_TRUE(worker.Join());
    EXPECT_LT(QorTestBufferCount(), before);
    QorTestSetDecoder(&QDVgaCommandDecoder);
}

// Updates on one thread while another selects and deselects: every update finds the display's
// buffers whole or not at all.
TEST_F(ExtendedSelectionTest, UpdatesAgainstSelectionsOnAnotherThread) {
    OpenDisplay();
    const long first = Buffer(0x204, First);
    const long other = test::AllocBands(system_, 1, 32, 16, 0x204);
    buffers_.push_back(other);
    const long before = QorTestBufferCount();
    std::atomic<bool> stop{false};
    std::atomic<long> updates{0};
    const long local = local_;
    const long display = display_;
    auto updater = [&]() {
        qor::app::Commands commands;
        while (!stop) {
            commands.UpdateDisplay(local, display, 0, 0, kSizeX, kSizeY);
            commands.UpdateDisplay(local, display, 30, 10, 40, 40);
            ++updates;
        }
    };
    {
        Worker worker(updater);
        for (int round = 0; round < 20; ++round) {
            Select(round % 2 == 0 ? first : other);
            if (round % 3 == 0) {
                Select(0);
            }
        }
        Select(0);
        stop = true;
        EXPECT_TRUE(worker.Join());
    }
    EXPECT_GT(updates.load(), 0);
    EXPECT_EQ(before, QorTestBufferCount());
}

// On window thread A a selection into a window first drops the paints the window still has
// pending; on any other thread it leaves them.
TEST_F(ExtendedSelectionTest, TheWindowThreadDropsThePaintsOfTheOldSelection) {
    OpenDisplay();
    DisplayState* state = State();
    ASSERT_NE(nullptr, state);
    ErrorRecord* rec = DriverSingleton->GetThreadErrorRecord(0, 0);
    ASSERT_NE(nullptr, rec);
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    state->selectionWindow_ = static_cast<long>(reinterpret_cast<uintptr_t>(window));
    auto pending = [window]() {
        RECT update = {0, 0, 0, 0};
        return GetUpdateRect(window, &update, FALSE) != FALSE;
    };
    InvalidateRect(window, nullptr, FALSE);
    state->windowThreadA_ = GetCurrentThreadId() + 1;
    FlushWindowPaints(state, *rec);
    EXPECT_TRUE(pending()) << "not window thread A";
    state->windowThreadA_ = GetCurrentThreadId();
    FlushWindowPaints(state, *rec);
    EXPECT_FALSE(pending());
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, window, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    // One adapter: no position code among boards.
    EXPECT_FALSE(UpdateScreenPositionCode(state));
    state->selectionWindow_ = 0;
    state->windowThreadA_ = 0;
    DestroyWindow(window);
}

// A keying display (behind a DirectDraw with an overlay on the maker's chip, the frame buffer
// reachable through the identity map).
class KeyingSelectionTest : public ExtendedSelectionTest {
protected:
    void TearDown() override {
        ExtendedSelectionTest::TearDown();
        interposer_.reset();
        if (mapped_) {
            QorTestUnmapPhysical(0x10000);
        }
    }
    void OpenKeyingDisplay() {
        interposer_.reset(new test::DDrawInterposer(GetModuleHandleA(nullptr)));
        ASSERT_TRUE(interposer_->Installed());
        interposer_->AddOverlayCaps(1, 1000, 8000);
        interposer_->ReportDeviceIds(0x1E3D, 0x0540);
        interposer_->MakeVideoMemoryInSystemMemory();
        ASSERT_NE(nullptr,
                  QorTestMapPhysical(0x10000, 0x7FFE0000, reinterpret_cast<void*>(0x10000)));
        mapped_ = true;
        OpenSystem();
        const qor::app::DisplayAllocation made = driver.AllocDisplay(local_, "M_DEFAULT", kDefault, 0x2);
        ASSERT_NE(0, made.id);
        display_ = made.id;
        ASSERT_EQ(0x01000002, Inquire(1012));
        library_ = Inquire(3017);
        self_ = qor::MakeLibraryId(qor::kTypeVga, local_, qor::kKindDisplay, display_);
        g_library = library_;
        QorTestClearLog();
    }

    std::unique_ptr<test::DDrawInterposer> interposer_;
    bool mapped_ = false;
};

TEST_F(KeyingSelectionTest, ATakenOverBufferHooksTheWindowAndGoesIntoItsDisplayBuffer) {
    OpenKeyingDisplay();
    const long buffer = Buffer(0x204, First);
    const long before = QorTestBufferCount();
    ASSERT_EQ(1, Select(buffer) & ~2);
    DisplayState* state = State();
    ASSERT_NE(nullptr, state);
    ASSERT_NE(0, state->grabBuffer_);
    EXPECT_EQ(1, System()->SurfaceDisplaysShowing());
    EXPECT_EQ(1, state->bufferShown_);
    const std::string log = CoreLog();
    const std::string order[] = {
        "CoreDispControl(" + L() + ", 3102, -9999)",
        "CoreDispSelectWindow(" + L() + ", " + Hex(state->grabBuffer_) + ", 0)",
        "CoreDispControl(" + L() + ", 3024, 8192)",
    };
    size_t at = 0;
    for (const std::string& line : order) {
        const size_t found = log.find(line, at);
        EXPECT_NE(std::string::npos, found) << line << "\n" << log;
        at = found != std::string::npos ? found : at;
    }
    // One dispatcher per phase serves the state hooks (slot 0) and the event hooks (slot 3).
    EXPECT_EQ(1, Count(log, "CoreDispHookFunction(" + L() + ", 0x20000002, ")) << log;
    EXPECT_EQ(1, Count(log, "CoreDispHookFunction(" + L() + ", 0x10000002, ")) << log;
    using namespace hook_table;
    EXPECT_EQ(reinterpret_cast<long>(&WindowStatePreHook), state->hookTable_[kBeforeFunctions]);
    EXPECT_EQ(reinterpret_cast<long>(&WindowEventPreHook), state->hookTable_[kBeforeFunctions + 3]);
    EXPECT_EQ(reinterpret_cast<long>(&WindowEventPostHook), state->hookTable_[kAfterFunctions + 3]);

    // Events through the core: a state change on a keying display leaves the grab-hook lock
    // alone (the full handlers), and the after event marks the board surface current.
    Raise(library_, kBefore, 9);
    EXPECT_EQ(0, state->grabHookState_[0]);
    Raise(library_, kAfter, 9);
    EXPECT_EQ(1, state->surfaceCurrent_);
    // Event 7 clears the mark and asks for a redraw, whose copy into the board surface sets it
    // again.
    QorTestClearLog();
    Raise(library_, kAfter, 7);
    EXPECT_EQ(1, state->surfaceCurrent_);
    const long slot = System()->Surfaces().GetSlotDisplay(library_);
    EXPECT_NE(std::string::npos, CoreLog().find("CoreDispControl(" + Hex(slot) + ", 3185, "))
        << CoreLog();
    EXPECT_NE(0u, state->windowThreadA_);

    QorTestClearLog();
    state->directDrawing_ = 1;
    state->redrawAfterDirect_ = 0;
    ASSERT_EQ(1, Select(0) & ~2);
    const std::string gone = CoreLog();
    EXPECT_NE(std::string::npos, gone.find("CoreDispControl(" + L() + ", 3189, -9997)")) << gone;
    EXPECT_NE(std::string::npos, gone.find("CoreDispControl(" + L() + ", 3065, -9999)")) << gone;
    EXPECT_NE(std::string::npos, gone.find("CoreDispHookFunction(" + L() + ", 0x20000002, 0, 0)"))
        << gone;
    EXPECT_EQ(0, state->directDrawing_);
    EXPECT_EQ(1, state->redrawAfterDirect_);
    EXPECT_EQ(0, System()->SurfaceDisplaysShowing());
    // The display buffers go; the board's surface set stays for the next selection, until the
    // display is freed (the fixture counts what is left then).
    EXPECT_EQ(0, state->grabBuffer_);
    EXPECT_EQ(0, state->grabHostView_);
    EXPECT_TRUE(System()->Surfaces().HasSlot(library_));
    EXPECT_LT(before, QorTestBufferCount());
}

TEST_F(KeyingSelectionTest, ADibIsShownByTheLibraryDisplayWithoutHooks) {
    OpenKeyingDisplay();
    const long dib = Buffer(0x00400004, Second);
    const long before = QorTestBufferCount();
    ASSERT_EQ(1, Select(dib) & ~2);
    const std::string log = CoreLog();
    EXPECT_NE(std::string::npos, log.find("CoreDispSelectWindow(" + L() + ", " + Hex(dib) + ", 0)"))
        << log;
    EXPECT_EQ(std::string::npos, log.find("CoreDispHookFunction(")) << log;
    EXPECT_EQ(before, QorTestBufferCount());
    EXPECT_EQ(0, System()->SurfaceDisplaysShowing());
    ExpectShown(Second);
    ASSERT_EQ(1, Select(0) & ~2);
    EXPECT_EQ(0, CoreDispInquire(library_, 3006, nullptr));
}

// The user's buffer is itself the board's grab buffer (an overlay surface in video memory):
// its deselection empties and frees the slot display and deletes the surface set.
TEST_F(KeyingSelectionTest, DeselectingTheBoardsGrabTargetFreesTheSlotDisplayAndTheSet) {
    OpenKeyingDisplay();
    const long buffer = test::AllocBands(system_, 1, kSizeX, kSizeY, 0x40880234);
    ASSERT_NE(0, buffer);
    buffers_.push_back(buffer);
    ASSERT_EQ(1, Select(buffer) & ~2);
    DisplayState* state = State();
    ASSERT_NE(nullptr, state);
    SurfaceTable& table = System()->Surfaces();
    ASSERT_TRUE(table.CreateSurfaceSet(state, 0));
    ASSERT_EQ(buffer, table.GetSlotTarget(library_));
    ASSERT_TRUE(table.AllocSlotDisplay(library_));
    const long slot = table.GetSlotDisplay(library_);
    ASSERT_NE(0, slot);

    QorTestClearLog();
    ASSERT_EQ(1, Select(0) & ~2);
    EXPECT_NE(std::string::npos, CoreLog().find("CoreDispFree(" + Hex(slot) + ")")) << CoreLog();
    EXPECT_EQ(-1, table.FindSlot(library_));
    EXPECT_EQ(0, table.GetSlotDisplay(library_));
}

}  // namespace
