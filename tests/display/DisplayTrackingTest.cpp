// Window tracking of a display shown in the application's window, through the stand-in hook DLL
// and DIVEDU.DLL, with clippers that leave out the windows over the display's window (Wine's
// do not): the clip events of windows moved over it, away from it and far from it, shown and
// hidden; console windows forcing pseudo-live display; the Ctrl and Alt keys; full-window drag
// switched off while the display's window is dragged; and the unregistration when the window
// goes.
#include "display/DisplayFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "standins/core/app/CommandPacket.h"
#include "standins/hooks/StandinHooksTest.h"
#include "support/DDrawInterposer.h"

namespace {

using test::DisplayFixture;

constexpr long kBefore = 0x20000002;
constexpr long kAfter = 0x10000002;
constexpr long kClipEvent = 19;
constexpr const char* kUserClass = "DiveduTrackedWindow";
constexpr const char* kCoverClass = "DiveduCoveringWindow";

struct Clip {
    long phase;
    long mode;
};

// The clip events the display's window hooks saw, in order; they are raised on the thread
// whose message the hook DLL reports, here the test's own.
std::vector<Clip> g_clips;

void WINAPI WindowHook(void* block, void*) {
    const auto* words = static_cast<const int32_t*>(block);
    if (words[76 / 4] == kClipEvent) {
        g_clips.push_back(Clip{words[72 / 4], words[116 / 4]});
    }
}

// The Alt key's menu loop would hold the test in a modal loop.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) {
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterClasses() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    WNDCLASSA c = {};
    c.lpfnWndProc = WindowProc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    for (const char* name : {kUserClass, kCoverClass, "ConsoleWindowClass", "tty"}) {
        c.lpszClassName = name;
        RegisterClassA(&c);
    }
}

void Pump(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

std::string HookLog() {
    char text[4096] = {};
    DurezareTestLog(text, sizeof(text));
    return text;
}

std::vector<Clip> Take() {
    std::vector<Clip> taken;
    taken.swap(g_clips);
    return taken;
}

std::vector<long> Modes(const std::vector<Clip>& clips, long phase) {
    std::vector<long> modes;
    for (const Clip& c : clips) {
        if (c.phase == phase) {
            modes.push_back(c.mode);
        }
    }
    return modes;
}

std::string Describe(const std::vector<Clip>& clips) {
    std::string text;
    for (const Clip& c : clips) {
        text += (c.phase == kBefore ? " before " : " after ") + std::to_string(c.mode);
    }
    return text.empty() ? " none" : text;
}

class DisplayTrackingTest : public DisplayFixture {
protected:
    void SetUp() override {
        RegisterClasses();
        // Held by the test, so that the patched DLL stays loaded between the core's commands.
        driver_ = LoadLibraryA("DIVEDU.DLL");
        ASSERT_NE(nullptr, driver_);
        interposer_.reset(new test::DDrawInterposer(driver_));
        ASSERT_TRUE(interposer_->Installed());
        interposer_->ClipAgainstOverlappingWindows();
        DisplayFixture::SetUp();
        // Larger than the client area, so that the image fills it and a window over a corner
        // of the client area covers the image.
        buffer_ = Buffer(1, 320, 240, test::kImage | test::kBottomUp, &library_);
        user_ = CreateWindowExA(0, kUserClass, "tracked", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                200, 150, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, user_);
        display_ = Display();
        ASSERT_EQ(1, commands_.ControlDisplay(local_, display_, 3102, -9997));
        ASSERT_EQ(1, Hook(kBefore));
        ASSERT_EQ(1, Hook(kAfter));
        qor::Packet700 packet(0x040C, 3, static_cast<uint32_t>(local_));
        packet.PutId(0, display_);
        packet.PutId(1, buffer_);
        packet.PutInt(2, static_cast<long>(reinterpret_cast<uintptr_t>(user_)));
        ASSERT_TRUE(commands_.Send(packet));
        ASSERT_EQ(1, packet.Status());
        ASSERT_EQ(-9997, Inquire(display_, 3121)) << "tracked";
        SetActiveWindow(user_);
        SetFocus(user_);
        // The client area on the screen.
        GetClientRect(user_, &client_);
        MapWindowPoints(user_, nullptr, reinterpret_cast<POINT*>(&client_), 2);
        cover_ = CreateWindowExA(0, kCoverClass, nullptr, WS_POPUP, kFarX, kFarY, 60, 60, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, cover_);
        Pump(30);
        Take();
    }
    void TearDown() override {
        if (cover_ != nullptr) {
            DestroyWindow(cover_);
        }
        if (display_ != 0) {
            commands_.FreeDisplay(local_, display_);
        }
        if (user_ != nullptr) {
            DestroyWindow(user_);
        }
        if (library_ != 0) {
            CoreBufFree(library_);
        }
        Pump(20);
        g_clips.clear();
        DisplayFixture::TearDown();
        interposer_.reset();
        if (driver_ != nullptr) {
            FreeLibrary(driver_);
        }
    }
    int32_t Hook(long type) {
        qor::Packet700 packet(0x040B, 5, static_cast<uint32_t>(local_));
        packet.PutId(0, display_);
        packet.PutInt(1, type);
        packet.PutAddress(2, reinterpret_cast<const void*>(&WindowHook));
        packet.PutAddress(3, nullptr);
        packet.PutAddress(4, nullptr);
        return commands_.Send(packet) ? packet.Status() : -1;
    }
    // Moves the covering window without activating it; its z order stays above the display's.
    void MoveCover(int x, int y) {
        SetWindowPos(cover_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump(20);
    }
    // Over the top-left corner of the client area, where the image starts.
    void OverCorner() { MoveCover(client_.left - 30, client_.top - 30); }
    void Away() { MoveCover(kFarX, kFarY); }
    void Keys(BYTE key, bool down) {
        keybd_event(key, 0, down ? 0 : KEYEVENTF_KEYUP, 0);
        Pump(50);
    }

    static constexpr int kFarX = 600;
    static constexpr int kFarY = 450;
    HMODULE driver_ = nullptr;
    std::unique_ptr<test::DDrawInterposer> interposer_;
    long buffer_ = 0;
    long library_ = 0;
    long display_ = 0;
    HWND user_ = nullptr;
    HWND cover_ = nullptr;
    RECT client_ = {};
};

TEST_F(DisplayTrackingTest, WindowsMovedOverTheDisplayAndAwayRaiseClipEvents) {
    // Shown far from the display: the after event all the same, with the one rectangle.
    ShowWindow(cover_, SW_SHOWNOACTIVATE);
    Pump(20);
    std::vector<Clip> clips = Take();
    ASSERT_FALSE(Modes(clips, kAfter).empty()) << Describe(clips);
    EXPECT_EQ(3, Modes(clips, kAfter).back()) << Describe(clips);

    OverCorner();
    clips = Take();
    EXPECT_EQ(std::vector<long>{2}, Modes(clips, kBefore)) << Describe(clips);
    EXPECT_EQ(std::vector<long>{2}, Modes(clips, kAfter)) << Describe(clips);

    Away();
    clips = Take();
    EXPECT_EQ(std::vector<long>{2}, Modes(clips, kBefore)) << Describe(clips);
    EXPECT_EQ(std::vector<long>{3}, Modes(clips, kAfter)) << Describe(clips);

    MoveCover(kFarX + 50, kFarY);
    clips = Take();
    EXPECT_TRUE(clips.empty()) << "far from the display:" << Describe(clips);

    ShowWindow(cover_, SW_HIDE);
    Pump(20);
    clips = Take();
    EXPECT_EQ(std::vector<long>{3}, Modes(clips, kAfter)) << Describe(clips);

    // The window goes while it shows the buffer: tracking is suspended, then unregistered.
    DurezareTestClearLog();
    const int registrations = DurezareTestRegistrations();
    DestroyWindow(user_);
    user_ = nullptr;
    const std::string closed = HookLog();
    EXPECT_NE(std::string::npos, closed.find("set 5 1 1\nunregister\n")) << closed;
    EXPECT_EQ(registrations - 1, DurezareTestRegistrations());
}

TEST_F(DisplayTrackingTest, AConsoleWindowForcesPseudoLiveUntilAnotherWindowIsActivated) {
    for (const char* name : {"ConsoleWindowClass", "tty"}) {
        SCOPED_TRACE(name);
        ShowWindow(cover_, SW_SHOWNOACTIVATE);
        Pump(20);
        HWND console = CreateWindowExA(0, name, "console", WS_POPUP, kFarX, 20, 100, 60, nullptr,
                                       nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, console);
        Take();
        ShowWindow(console, SW_SHOW);  // and activated
        Pump(20);
        // The activation's pair among the show's own events, every after event forced.
        std::vector<Clip> clips = Take();
        EXPECT_NE(std::string::npos, Describe(clips).find(" before 4 after 6")) << Describe(clips);
        const std::vector<long> afters = Modes(clips, kAfter);
        EXPECT_EQ(std::vector<long>(afters.size(), 6), afters) << Describe(clips);

        // Every later change reports the forced mode.
        OverCorner();
        Away();
        clips = Take();
        EXPECT_EQ((std::vector<long>{6, 6}), Modes(clips, kAfter)) << Describe(clips);

        // A window that is no console, neither Ctrl nor Alt down, one rectangle: continuous.
        SetActiveWindow(user_);
        Pump(20);
        clips = Take();
        ASSERT_FALSE(Modes(clips, kAfter).empty()) << Describe(clips);
        EXPECT_EQ(3, Modes(clips, kAfter).back()) << Describe(clips);
        OverCorner();
        Away();
        clips = Take();
        EXPECT_EQ((std::vector<long>{2, 3}), Modes(clips, kAfter)) << Describe(clips);
        DestroyWindow(console);
        ShowWindow(cover_, SW_HIDE);
        Pump(20);
    }
}

TEST_F(DisplayTrackingTest, CtrlAndAltForcePseudoLiveWhileTheyAreDown) {
    ShowWindow(cover_, SW_SHOWNOACTIVATE);
    Pump(20);
    SetForegroundWindow(user_);
    SetFocus(user_);
    Take();
    DurezareTestClearLog();
    Keys(VK_MENU, true);
    std::vector<Clip> clips = Take();
    EXPECT_EQ(std::vector<long>{2}, Modes(clips, kAfter)) << "Alt down:" << Describe(clips);
    Keys(VK_MENU, false);
    clips = Take();
    EXPECT_EQ(std::vector<long>{3}, Modes(clips, kAfter)) << "Alt up:" << Describe(clips);
    std::string log = HookLog();
    EXPECT_NE(std::string::npos, log.find("set 7 1 0\n")) << log;
    EXPECT_NE(std::string::npos, log.find("set 7 0 0\n")) << log;

    Keys(VK_CONTROL, true);
    clips = Take();
    EXPECT_EQ(std::vector<long>{2}, Modes(clips, kAfter)) << "Ctrl down:" << Describe(clips);
    // With Ctrl held a change that leaves one rectangle reports none visible.
    OverCorner();
    Away();
    clips = Take();
    EXPECT_EQ((std::vector<long>{2, 0}), Modes(clips, kAfter)) << Describe(clips);
    Keys(VK_CONTROL, false);
    clips = Take();
    EXPECT_EQ(std::vector<long>{3}, Modes(clips, kAfter)) << "Ctrl up:" << Describe(clips);
}

BOOL DragFullWindows() {
    BOOL on = FALSE;
    SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &on, 0);
    return on;
}

TEST_F(DisplayTrackingTest, FullWindowDragIsOffWhileTheDisplaysWindowIsDragged) {
    const BOOL users = DragFullWindows();
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display_, 3173, -9999));
    const struct {
        BOOL before;
        bool ours;
        BOOL during;
    } cases[] = {
        {TRUE, true, FALSE},
        {FALSE, true, FALSE},
        {TRUE, false, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "on before " << c.before << ", display's window " << c.ours);
        SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, c.before, nullptr, 0);
        HWND dragged = c.ours ? user_ : cover_;
        SendMessageA(dragged, WM_ENTERSIZEMOVE, 0, 0);
        EXPECT_EQ(c.during, DragFullWindows());
        SendMessageA(dragged, WM_EXITSIZEMOVE, 0, 0);
        EXPECT_EQ(c.before, DragFullWindows()) << "after the drag: as before it";
    }
    ASSERT_EQ(1, commands_.ControlDisplay(local_, display_, 3173, 0x10000000));
    SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, users, nullptr, 0);
}

}  // namespace
