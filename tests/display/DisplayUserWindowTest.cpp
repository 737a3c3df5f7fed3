// Displays shown in the application's own windows, through the stand-in core and DIVEDU.DLL:
// which windows get which exported procedure, the image painted on the application's thread,
// MDI children and their automatic child displays, windows shared by two displays or by a
// foreign subclasser, Unicode windows, the driver's hold on its own module, and races of the
// user's windows against command threads.
#include "display/DisplayFixture.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "command/RemoteRequest.h"
#include "standins/core/app/CommandPacket.h"
#include "standins/hooks/StandinHooksTest.h"

namespace {

using test::DisplayFixture;

constexpr const char* kUserClass = "DiveduTestUserWindow";
constexpr const wchar_t* kUnicodeClass = L"DiveduTestUnicodeWindow";
constexpr const char* kFrameClass = "DiveduTestMdiFrame";
constexpr const char* kChildClass = "DiveduTestMdiChild";
constexpr const char* kThunderClass = "DiveduThunderRT6MDIFormTest";
constexpr COLORREF kImageColour = RGB(0x40, 0x40, 0x40);
constexpr long kMessageHook = 4;
constexpr long kBefore = 0x20000002;
constexpr long kAfter = 0x10000002;

// Messages of the user's procedure, as it saw them.
std::atomic<long> g_userMessages{0};
std::atomic<long> g_lastSysCommand{-1};
std::atomic<long> g_paletteMessages{0};
std::atomic<long> g_hScrolls{0};
std::atomic<long> g_nulls{0};

// Messages the user's procedure answers 42.
constexpr UINT kAnswerMessage = WM_APP + 1;
constexpr UINT kFreeMessage = WM_APP + 2;

LRESULT CALLBACK UserProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ++g_userMessages;
    switch (message) {
    case kAnswerMessage:
    case kFreeMessage:
        return 42;
    case WM_SYSCOMMAND:
        g_lastSysCommand = static_cast<long>(wParam);
        return 0;
    case WM_QUERYNEWPALETTE:
        ++g_paletteMessages;
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK UnicodeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// Window events of the displays' hooks: type, event and value.
struct WindowEvent {
    long type;
    long event;
    long value;
};
std::vector<WindowEvent> g_windowEvents;

void WINAPI RecordWindowEvent(void* block, void*) {
    const auto* words = static_cast<const int32_t*>(block);
    g_windowEvents.push_back(WindowEvent{words[72 / 4], words[76 / 4], words[116 / 4]});
}

std::vector<WindowEvent> TakeWindowEvents(long event) {
    std::vector<WindowEvent> found;
    for (const WindowEvent& e : g_windowEvents) {
        if (e.event == event) {
            found.push_back(e);
        }
    }
    g_windowEvents.clear();
    return found;
}

WNDPROC g_clientOriginal = nullptr;
LRESULT CALLBACK ClientSpy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HSCROLL) {
        ++g_hScrolls;
    }
    if (message == WM_NULL) {
        ++g_nulls;
    }
    return CallWindowProcA(g_clientOriginal, window, message, wParam, lParam);
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND client = FindWindowExA(window, nullptr, "MDIClient", nullptr);
    return DefFrameProcA(window, client, message, wParam, lParam);
}

LRESULT CALLBACK ChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefMDIChildProcA(window, message, wParam, lParam);
}

// A foreign subclasser that sits above the driver's procedure.
WNDPROC g_foreignBelow = nullptr;
std::atomic<long> g_foreignMessages{0};
LRESULT CALLBACK ForeignProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ++g_foreignMessages;
    return CallWindowProcA(g_foreignBelow, window, message, wParam, lParam);
}

void RegisterClasses() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA c = {};
    c.lpfnWndProc = UserProc;
    c.hInstance = instance;
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    c.lpszClassName = kUserClass;
    if (RegisterClassA(&c) == 0) printf("register failed %lu\n", GetLastError());
    c.lpfnWndProc = FrameProc;
    c.lpszClassName = kFrameClass;
    RegisterClassA(&c);
    c.lpszClassName = kThunderClass;
    RegisterClassA(&c);
    c.lpfnWndProc = ChildProc;
    c.lpszClassName = kChildClass;
    RegisterClassA(&c);
    WNDCLASSW w = {};
    w.lpfnWndProc = UnicodeProc;
    w.hInstance = instance;
    w.lpszClassName = kUnicodeClass;
    RegisterClassW(&w);
}

void Pump(DWORD ms = 50) {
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

COLORREF PumpedPixelAt(HWND window, int x, int y, COLORREF expected) {
    COLORREF colour = test::PixelAt(window, x, y);
    for (int tries = 0; tries < 60 && colour != expected; ++tries) {
        Pump(20);
        colour = test::PixelAt(window, x, y);
    }
    return colour;
}

WNDPROC ProcOf(HWND window) {
    return reinterpret_cast<WNDPROC>(IsWindowUnicode(window) ? GetWindowLongPtrW(window, GWLP_WNDPROC)
                                                             : GetWindowLongPtrA(window, GWLP_WNDPROC));
}

WNDPROC Export(int ordinal) {
    return reinterpret_cast<WNDPROC>(
        GetProcAddress(GetModuleHandleA("DIVEDU.DLL"), MAKEINTRESOURCEA(ordinal)));
}

struct Mdi {
    HWND frame = nullptr;
    HWND client = nullptr;
    HWND child1 = nullptr;
    HWND child2 = nullptr;
    HWND user = nullptr;

    explicit Mdi(const char* frameClass = kFrameClass) {
        frame = CreateWindowExA(0, frameClass, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500,
                                400, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        CLIENTCREATESTRUCT ccs = {nullptr, 1000};
        client = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                 0, 480, 360, frame, nullptr, GetModuleHandleA(nullptr), &ccs);
        child1 = MakeChild("one");
        child2 = MakeChild("two");
        user = CreateWindowExA(0, kUserClass, "user", WS_CHILD | WS_VISIBLE, 0, 0, 100, 80, child1,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    HWND MakeChild(const char* title) {
        MDICREATESTRUCTA mcs = {kChildClass, title, GetModuleHandleA(nullptr), 0, 0, 200, 150, 0, 0};
        return reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    }
    ~Mdi() { DestroyWindow(frame); }
};

class DisplayUserWindowTest : public DisplayFixture {
protected:
    void SetUp() override {
        RegisterClasses();
        DisplayFixture::SetUp();
        buffer_ = Buffer(1, 64, 48, test::kImage | test::kBottomUp, &library_);
        Fill(library_, 1, [](long, long, long) -> uint8_t { return 0x40; });
    }
    void TearDown() override {
        if (library_ != 0) {
            CoreBufFree(library_);
        }
        Pump(20);
        DisplayFixture::TearDown();
    }
    HWND UserWindow(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, HWND parent = nullptr) {
        return CreateWindowExA(0, kUserClass, "user", style, 10, 10, 200, 150, parent, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
    int32_t SelectIn(long display, long buffer, HWND window) {
        qor::Packet700 packet(0x040C, 3, static_cast<uint32_t>(local_));
        packet.PutId(0, display);
        packet.PutId(1, buffer);
        packet.PutInt(2, static_cast<long>(reinterpret_cast<uintptr_t>(window)));
        return commands_.Send(packet) ? packet.Status() : -1;
    }
    long Control(long display, long item, long value) {
        return commands_.ControlDisplay(local_, display, item, value);
    }
    // The region of interest (remote function 0x6007).
    int32_t Roi(long display, long x, long y, long width, long height) {
        qor::Packet700 packet(0x6007, 5, static_cast<uint32_t>(local_));
        packet.PutId(0, display);
        packet.PutInt(1, x);
        packet.PutInt(2, y);
        packet.PutInt(3, width);
        packet.PutInt(4, height);
        return commands_.Send(packet) ? packet.Status() : -1;
    }
    int32_t HookFunction(long display, long type, void(WINAPI* function)(void*, void*), void* data) {
        qor::Packet700 packet(0x040B, 5, static_cast<uint32_t>(local_));
        packet.PutId(0, display);
        packet.PutInt(1, type);
        packet.PutAddress(2, reinterpret_cast<const void*>(function));
        packet.PutAddress(3, data);
        packet.PutAddress(4, nullptr);
        return commands_.Send(packet) ? packet.Status() : -1;
    }

    long buffer_ = 0;
    long library_ = 0;
};

TEST_F(DisplayUserWindowTest, ATopLevelWindowGetsOnlyExport200AndShowsTheImage) {
    HWND user = UserWindow();
    ASSERT_NE(nullptr, user) << GetLastError();
    const WNDPROC original = ProcOf(user);
    const long display = Display();
    ASSERT_EQ(1, SelectIn(display, buffer_, user));
    EXPECT_EQ(Export(200), ProcOf(user));
    EXPECT_EQ(user, Window(display));
    EXPECT_EQ(user, reinterpret_cast<HWND>(static_cast<uintptr_t>(Inquire(display, 3138))));
    EXPECT_EQ(5, Inquire(display, 3174));
    InvalidateRect(user, nullptr, TRUE);
    EXPECT_EQ(kImageColour, PumpedPixelAt(user, 0, 0, kImageColour));
    // Messages still reach the user's procedure.
    const long before = g_userMessages;
    SendMessageA(user, WM_NULL, 0, 0);
    EXPECT_GT(g_userMessages, before);

    ASSERT_EQ(1, Select(display, 0));
    EXPECT_EQ(original, ProcOf(user));
    EXPECT_EQ(0, Inquire(display, 3174));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    DestroyWindow(user);
}

TEST_F(DisplayUserWindowTest, RefusedWindowsRecordTheSelectionErrorAndOpenNoWindowOfTheirOwn) {
    const long display = Display();
    const long windows = test::ProcessWindows();
    HWND bogus = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
    EXPECT_EQ(3, SelectIn(display, buffer_, bogus));
    EXPECT_EQ(2630, Error());
    EXPECT_EQ(windows, test::ProcessWindows());
    EXPECT_EQ(nullptr, Window(display));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayUserWindowTest, AnMdiWindowSubclassesItsParentsAndGivesEveryChildADisplay) {
    Mdi mdi;
    ASSERT_NE(nullptr, mdi.user);
    const WNDPROC originals[5] = {ProcOf(mdi.user), ProcOf(mdi.child1), ProcOf(mdi.client),
                                  ProcOf(mdi.frame), ProcOf(mdi.child2)};
    const long display = Display();
    ASSERT_EQ(1, SelectIn(display, buffer_, mdi.user));
    EXPECT_EQ(Export(200), ProcOf(mdi.user));
    EXPECT_EQ(Export(301), ProcOf(mdi.child1));
    EXPECT_EQ(Export(300), ProcOf(mdi.client));
    EXPECT_EQ(Export(302), ProcOf(mdi.frame));
    EXPECT_EQ(Export(301), ProcOf(mdi.child2)) << "automatic child display";
    HWND child3 = mdi.MakeChild("three");
    EXPECT_EQ(Export(301), ProcOf(child3)) << "made later with WM_MDICREATE";

    ASSERT_EQ(1, Select(display, 0));
    EXPECT_EQ(originals[0], ProcOf(mdi.user));
    EXPECT_EQ(originals[1], ProcOf(mdi.child1));
    EXPECT_EQ(originals[2], ProcOf(mdi.client));
    EXPECT_EQ(originals[3], ProcOf(mdi.frame));
    EXPECT_EQ(originals[4], ProcOf(mdi.child2));
    EXPECT_NE(Export(301), ProcOf(child3));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayUserWindowTest, ControlsAndClassesDecideWhichParentsAreSubclassed) {
    {
        Mdi mdi;
        const long display = Display();
        ASSERT_EQ(1, Control(display, 3101, -9999));
        ASSERT_EQ(1, SelectIn(display, buffer_, mdi.user));
        EXPECT_EQ(Export(200), ProcOf(mdi.user));
        EXPECT_NE(Export(301), ProcOf(mdi.child1));
        EXPECT_NE(Export(300), ProcOf(mdi.client));
        EXPECT_NE(Export(302), ProcOf(mdi.frame));
        ASSERT_EQ(1, Select(display, 0));
        EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    }
    {
        Mdi mdi(kThunderClass);
        const long display = Display();
        ASSERT_EQ(1, SelectIn(display, buffer_, mdi.user));
        EXPECT_NE(Export(302), ProcOf(mdi.frame));
        EXPECT_EQ(Export(300), ProcOf(mdi.client));
        EXPECT_EQ(1, Inquire(display, 3205));
        ASSERT_EQ(1, Select(display, 0));
        EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    }
    {
        // A parent of class "mdiclient" (another case) is not the MDI client.
        WNDCLASSA c = {};
        c.lpfnWndProc = DefWindowProcA;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "mdiclient_";
        RegisterClassA(&c);
        HWND top = UserWindow();
        HWND lower = CreateWindowExA(0, "mdiclient_", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 150, 100,
                                     top, nullptr, GetModuleHandleA(nullptr), nullptr);
        HWND user = UserWindow(WS_CHILD | WS_VISIBLE, lower);
        const long display = Display();
        ASSERT_EQ(1, SelectIn(display, buffer_, user));
        EXPECT_NE(lower, reinterpret_cast<HWND>(static_cast<uintptr_t>(Inquire(display, 3139))));
        ASSERT_EQ(1, Select(display, 0));
        EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
        DestroyWindow(top);
    }
}

TEST_F(DisplayUserWindowTest, AUnicodeWindowStaysUnicodeAndIsGivenBack) {
    HWND user = CreateWindowExW(0, kUnicodeClass, L"u", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                                150, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, user);
    const WNDPROC original = ProcOf(user);
    const long display = Display();
    ASSERT_EQ(1, SelectIn(display, buffer_, user));
    EXPECT_TRUE(IsWindowUnicode(user));
    const wchar_t text[] = L"\x00e9t\x00e9 \x20ac \x4e2d";
    SendMessageW(user, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    wchar_t back[32] = {};
    SendMessageW(user, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(back));
    EXPECT_EQ(0, std::wcscmp(text, back));
    ASSERT_EQ(1, Select(display, 0));
    EXPECT_EQ(original, ProcOf(user));
    EXPECT_TRUE(IsWindowUnicode(user));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    DestroyWindow(user);
}

TEST_F(DisplayUserWindowTest, TwoDisplaysShareOneWindow) {
    HWND user = UserWindow();
    const WNDPROC original = ProcOf(user);
    const long first = Display();
    const long second = Display();
    ASSERT_EQ(1, SelectIn(first, buffer_, user));
    ASSERT_EQ(1, SelectIn(second, buffer_, user));
    ASSERT_EQ(1, Select(first, 0));
    EXPECT_EQ(Export(200), ProcOf(user));
    InvalidateRect(user, nullptr, TRUE);
    EXPECT_EQ(kImageColour, PumpedPixelAt(user, 0, 0, kImageColour));
    ASSERT_EQ(1, Select(second, 0));
    EXPECT_EQ(original, ProcOf(user));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, first));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, second));
    DestroyWindow(user);
}

TEST_F(DisplayUserWindowTest, MessagesTheControlsRefuseAndTheEventsOfTheTopLevelWindow) {
    Mdi mdi;
    const long display = Display();
    ASSERT_EQ(1, Control(display, 3056, -9997));
    ASSERT_EQ(1, Control(display, 3171, -9999));
    ASSERT_EQ(1, SelectIn(display, buffer_, mdi.user));
    g_lastSysCommand = -1;
    SendMessageA(mdi.user, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(0, g_lastSysCommand);
    const long palettes = g_paletteMessages;
    EXPECT_EQ(1, SendMessageA(mdi.user, WM_QUERYNEWPALETTE, 0, 0));
    EXPECT_EQ(palettes, g_paletteMessages);

    ASSERT_EQ(1, Select(display, 0));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayUserWindowTest, TheTopLevelWindowsActivationAndTheMdiClientsScrolling) {
    Mdi mdi;
    // The client's own procedure, as the driver saves it, is the spy.
    g_clientOriginal = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(mdi.client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ClientSpy)));
    const long display = Display();
    ASSERT_EQ(1, SelectIn(display, buffer_, mdi.user));
    ASSERT_EQ(1, HookFunction(display, kBefore, RecordWindowEvent, nullptr));
    ASSERT_EQ(1, HookFunction(display, kAfter, RecordWindowEvent, nullptr));
    g_windowEvents.clear();

    for (const auto& c : {std::make_pair(WA_ACTIVE, 17L), std::make_pair(WA_INACTIVE, 16L)}) {
        SendMessageA(mdi.frame, WM_ACTIVATE, c.first, 0);
        const std::vector<WindowEvent> events = TakeWindowEvents(17);
        ASSERT_LE(2u, events.size()) << c.first;
        EXPECT_EQ(kBefore, events.front().type);
        EXPECT_EQ(c.second, events.front().value);
        EXPECT_EQ(kAfter, events.back().type);
        EXPECT_EQ(c.second, events.back().value);
    }

    // A tracked thumb raises no state event; a scroll raises the before event, its end the
    // after event once.
    SendMessageA(mdi.client, WM_HSCROLL, SB_THUMBTRACK, 0);
    EXPECT_TRUE(TakeWindowEvents(9).empty());
    SendMessageA(mdi.client, WM_HSCROLL, SB_LINERIGHT, 0);
    std::vector<WindowEvent> state = TakeWindowEvents(9);
    ASSERT_EQ(1u, state.size());
    EXPECT_EQ(kBefore, state[0].type);
    SendMessageA(mdi.client, WM_HSCROLL, SB_ENDSCROLL, 0);
    SendMessageA(mdi.client, WM_HSCROLL, SB_ENDSCROLL, 0);
    state = TakeWindowEvents(9);
    ASSERT_EQ(1u, state.size());
    EXPECT_EQ(kAfter, state[0].type);

    // With 3061 = -9999 the client's procedure gets a WM_NULL in place of the scroll.
    ASSERT_EQ(1, Control(display, 3061, -9999));
    g_hScrolls = 0;
    g_nulls = 0;
    SendMessageA(mdi.client, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(0, g_hScrolls);
    EXPECT_EQ(1, g_nulls);
    EXPECT_TRUE(TakeWindowEvents(9).empty());

    ASSERT_EQ(1, Select(display, 0));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(ClientSpy), ProcOf(mdi.client));
    SetWindowLongPtrA(mdi.client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_clientOriginal));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

std::string HookLog() {
    char text[4096] = {};
    DurezareTestLog(text, sizeof(text));
    return text;
}

TEST_F(DisplayUserWindowTest, TrackingRegistersWithTheHookDllWhileTheWindowIsShown) {
    HWND user = UserWindow();
    const long display = Display();
    ASSERT_EQ(1, Control(display, 3102, -9997));
    DurezareTestClearLog();
    const int registrations = DurezareTestRegistrations();
    ASSERT_EQ(1, SelectIn(display, buffer_, user));
    if (Inquire(display, 3121) != -9997) {
        GTEST_SKIP() << "no DirectDraw clipper on this desktop: the window is not tracked";
    }
    EXPECT_EQ(registrations + 1, DurezareTestRegistrations());
    const std::string opened = HookLog();
    EXPECT_NE(std::string::npos, opened.find("register 0x47\n")) << opened;
    EXPECT_NE(std::string::npos, opened.find("set 5 0 1\n")) << opened;
    ASSERT_EQ(1, Control(display, 3170, 25));
    EXPECT_EQ(25, Inquire(display, 3170));
    // Alt alone: pseudo-live while it is down, option 7 set to 1, then 0 on its release.
    DurezareTestClearLog();
    SetForegroundWindow(user);
    SetFocus(user);
    keybd_event(VK_MENU, 0, 0, 0);
    Pump(50);
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    Pump(50);
    const std::string keys = HookLog();
    EXPECT_NE(std::string::npos, keys.find("set 7 1 0\n")) << keys;
    EXPECT_NE(std::string::npos, keys.find("set 7 0 0\n")) << keys;
    DurezareTestClearLog();
    ASSERT_EQ(1, Select(display, 0));
    EXPECT_EQ(-9999, Inquire(display, 3121));
    const std::string closed = HookLog();
    EXPECT_NE(std::string::npos, closed.find("set 5 1 1\nunregister\n")) << closed;
    EXPECT_EQ(registrations, DurezareTestRegistrations());
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    DestroyWindow(user);
}

TEST_F(DisplayUserWindowTest, ManyCyclesLeaveTheWindowAndTheListsAsTheyWere) {
    HWND user = UserWindow();
    const WNDPROC original = ProcOf(user);
    const long display = Display();
    const long windows = test::ProcessWindows();
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(1, SelectIn(display, buffer_, user)) << i;
        ASSERT_EQ(1, Select(display, 0)) << i;
    }
    EXPECT_EQ(original, ProcOf(user));
    EXPECT_EQ(windows, test::ProcessWindows());
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    DestroyWindow(user);
}

TEST_F(DisplayUserWindowTest, RemoteFunction6003SelectsIntoTheWindow) {
    HWND user = UserWindow();
    const WNDPROC original = ProcOf(user);
    const long display = Display();
    RemoteDisplayRequest request = {0, 0, static_cast<int32_t>(buffer_), static_cast<int32_t>(display)};
    qor::Packet700 packet(0x6003, 2, static_cast<uint32_t>(local_));
    packet.PutAddress(0, &request);
    packet.PutInt(1, static_cast<long>(reinterpret_cast<uintptr_t>(user)));
    ASSERT_TRUE(commands_.Send(packet));
    EXPECT_EQ(1, packet.Status());
    EXPECT_EQ(Export(200), ProcOf(user));
    EXPECT_EQ(4, Inquire(display, 3174));
    ASSERT_EQ(1, Select(display, 0));
    EXPECT_EQ(original, ProcOf(user));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    DestroyWindow(user);
}

TEST_F(DisplayUserWindowTest, AWindowDestroyedWhileACommandThreadSelectsIntoIt) {
    for (int round = 0; round < 20; ++round) {
        HWND user = UserWindow();
        const long display = Display();
        std::atomic<bool> go{false};
        std::thread selector([&] {
            while (!go) {
                Sleep(0);
            }
            SelectIn(display, buffer_, user);
        });
        go = true;
        Sleep(round % 3);
        DestroyWindow(user);
        selector.join();
        Pump(10);
        Select(display, 0);
        EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    }
    commands_.FetchDriverError();
}

TEST_F(DisplayUserWindowTest, TwoDisplaysOfOneWindowFreedFromTwoThreads) {
    for (int round = 0; round < 20; ++round) {
        HWND user = UserWindow();
        const WNDPROC original = ProcOf(user);
        const long a = Display();
        const long b = Display();
        ASSERT_EQ(1, SelectIn(a, buffer_, user));
        ASSERT_EQ(1, SelectIn(b, buffer_, user));
        std::atomic<bool> go{false};
        std::thread first([&] {
            while (!go) {
                Sleep(0);
            }
            commands_.FreeDisplay(local_, a);
        });
        std::thread second([&] {
            while (!go) {
                Sleep(0);
            }
            commands_.FreeDisplay(local_, b);
        });
        go = true;
        // The window's thread keeps serving messages meanwhile.
        for (int i = 0; i < 20; ++i) {
            SendMessageA(user, WM_NULL, 0, 0);
            Pump(1);
        }
        first.join();
        second.join();
        EXPECT_EQ(original, ProcOf(user)) << round;
        DestroyWindow(user);
    }
}

}  // namespace

namespace {

// Last in the file, with the next: both unload the driver (the next test loads it again).
TEST_F(DisplayUserWindowTest, AForeignSubclasserKeepsTheDriverLoadedUntilItsWindowGoes) {
    HWND user = UserWindow();
    const long display = Display();
    ASSERT_EQ(1, SelectIn(display, buffer_, user)) << Error();
    g_foreignBelow = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(user, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ForeignProc)));
    ASSERT_EQ(Export(200), g_foreignBelow);
    ASSERT_EQ(1, Select(display, 0));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(ForeignProc), ProcOf(user));
    const long before = g_userMessages;
    SendMessageA(user, WM_NULL, 0, 0);
    EXPECT_GT(g_userMessages, before) << "the pending window still reaches the user's procedure";

    // A new selection takes the pending window over without touching it.
    const long second = Display();
    ASSERT_EQ(1, SelectIn(second, buffer_, user));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(ForeignProc), ProcOf(user));
    InvalidateRect(user, nullptr, TRUE);
    EXPECT_EQ(kImageColour, PumpedPixelAt(user, 0, 0, kImageColour));
    ASSERT_EQ(1, Select(second, 0));

    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, second));
    EXPECT_EQ(1, CoreBufFree(library_));
    library_ = 0;
    CoreSysFree(system_);
    system_ = 0;
    QorTestReleaseDriver();
    EXPECT_NE(nullptr, GetModuleHandleA("DIVEDU.DLL")) << "held while its procedure is on a window";
    g_foreignMessages = 0;
    DestroyWindow(user);
    EXPECT_GE(g_foreignMessages, 2) << "WM_DESTROY and WM_NCDESTROY through the foreign procedure";
    EXPECT_EQ(nullptr, GetModuleHandleA("DIVEDU.DLL"));
}

// A message hook that frees its display on the window's thread, inside HookWndProc.
struct FreeInside {
    qor::app::Commands* commands;
    long system;
    long display;
    volatile LONG status;
};

void WINAPI FreeOnMessage(void* block, void* data) {
    const auto* words = static_cast<const int32_t*>(block);
    auto* self = static_cast<FreeInside*>(data);
    if (static_cast<UINT>(words[4 / 4]) == kFreeMessage && self->status == 0) {
        InterlockedExchange(&self->status, self->commands->FreeDisplay(self->system, self->display));
    }
}

TEST_F(DisplayUserWindowTest, AHookFreeingItsDisplayInsideHookWndProcDefersTheModuleRelease) {
    HWND user = UserWindow();
    const WNDPROC original = ProcOf(user);
    const long display = Display();
    ASSERT_EQ(1, SelectIn(display, buffer_, user));
    FreeInside self = {&commands_, local_, display, 0};
    ASSERT_EQ(1, HookFunction(display, kMessageHook, FreeOnMessage, &self));
    EXPECT_EQ(42, SendMessageA(user, kAnswerMessage, 0, 0)) << "the user's answer";
    // The display goes when the procedure leaves, after the user's procedure ran on it; the
    // module hold is given back last, and the call answers 0.
    const long before = g_userMessages;
    EXPECT_EQ(0, SendMessageA(user, kFreeMessage, 0, 0));
    EXPECT_EQ(1, self.status);
    EXPECT_GT(g_userMessages, before);
    EXPECT_EQ(original, ProcOf(user));
    EXPECT_EQ(42, SendMessageA(user, kFreeMessage, 0, 0)) << "straight to the user's procedure";

    // Released once: the core's own reference still holds the driver, and dropping it unloads.
    EXPECT_NE(nullptr, GetModuleHandleA("DIVEDU.DLL"));
    EXPECT_EQ(1, CoreBufFree(library_));
    library_ = 0;
    CoreSysFree(system_);
    system_ = 0;
    QorTestReleaseDriver();
    EXPECT_EQ(nullptr, GetModuleHandleA("DIVEDU.DLL"));
    DestroyWindow(user);
}

}  // namespace

namespace {

POINT ClientOrigin(HWND window) {
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    return origin;
}

SIZE WindowSize(HWND window) {
    RECT r = {0, 0, 0, 0};
    GetWindowRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

constexpr UINT kMoveOnly = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

}  // namespace

TEST_F(DisplayUserWindowTest, AUserWindowKeepsItsRegionOfInterestOnTheScreenAndItsStepGrid) {
    HWND user = UserWindow();
    const long display = Display();
    ASSERT_EQ(1, Control(display, 3056, -9997));
    ASSERT_EQ(1, SelectIn(display, buffer_, user));
    ASSERT_EQ(1, Roi(display, 0, 0, 64, 48));
    const long screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const long screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Where the window is asked to go, and where its client origin (the image's corner) ends.
    struct Case {
        int x, y;
        long clientX, clientY;
    };
    const Case cases[] = {
        {-300, 40, 0, -1},
        {40, -300, -1, 0},
        {static_cast<int>(screenWidth) - 10, 40, screenWidth - 64, -1},
        {40, static_cast<int>(screenHeight) - 10, -1, screenHeight - 48},
    };
    for (const Case& c : cases) {
        SetWindowPos(user, nullptr, c.x, c.y, 0, 0, kMoveOnly);
        Pump(20);
        const POINT origin = ClientOrigin(user);
        if (c.clientX >= 0) {
            EXPECT_EQ(c.clientX, origin.x) << c.x << "," << c.y;
        }
        if (c.clientY >= 0) {
            EXPECT_EQ(c.clientY, origin.y) << c.x << "," << c.y;
        }
    }
    // Without the region kept visible, a window may leave the screen.
    ASSERT_EQ(1, Control(display, 3056, -9999));
    SetWindowPos(user, nullptr, -300, 40, 0, 0, kMoveOnly);
    EXPECT_GT(0, ClientOrigin(user).x);

    // On a grid of 8 the client origin lands on a multiple of 8 wherever the window is asked
    // to go.
    ASSERT_EQ(1, Control(display, 3075, 8));
    ASSERT_EQ(1, Control(display, 3076, 8));
    for (const POINT& to : {POINT{13, 17}, POINT{101, 58}, POINT{250, 3}}) {
        SetWindowPos(user, nullptr, to.x, to.y, 0, 0, kMoveOnly);
        Pump(20);
        const POINT origin = ClientOrigin(user);
        EXPECT_EQ(0, origin.x % 8) << to.x;
        EXPECT_EQ(0, origin.y % 8) << to.y;
        RECT r;
        GetWindowRect(user, &r);
        EXPECT_LE(std::abs(r.left - to.x), 8) << to.x;
    }
    // Control 3061 = -9999 keeps the window where it is.
    ASSERT_EQ(1, Control(display, 3061, -9999));
    RECT before;
    GetWindowRect(user, &before);
    SetWindowPos(user, nullptr, before.left + 40, before.top + 40, 0, 0, kMoveOnly);
    RECT after;
    GetWindowRect(user, &after);
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);

    ASSERT_EQ(1, Select(display, 0));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    DestroyWindow(user);
}

TEST_F(DisplayUserWindowTest, AnMdiChildMovedToTheTopStaysBelowTheDisplayKeptOnTop) {
    Mdi mdi;
    const long display = Display();
    ASSERT_EQ(1, SelectIn(display, buffer_, mdi.user));
    constexpr UINT kZOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    // Not kept on top: the second child goes to the top.
    SetWindowPos(mdi.child2, HWND_TOP, 0, 0, 0, 0, kZOnly);
    EXPECT_EQ(mdi.child2, GetWindow(mdi.client, GW_CHILD));
    // Kept on top: its frame comes first, and the second child goes just below it.
    ASSERT_EQ(1, Control(display, 3053, -9999));
    EXPECT_EQ(mdi.child1, GetWindow(mdi.client, GW_CHILD));
    SetWindowPos(mdi.child2, HWND_TOP, 0, 0, 0, 0, kZOnly);
    EXPECT_EQ(mdi.child1, GetWindow(mdi.client, GW_CHILD));
    EXPECT_EQ(mdi.child2, GetWindow(mdi.child1, GW_HWNDNEXT));

    ASSERT_EQ(1, Control(display, 3053, -9997));
    ASSERT_EQ(1, Select(display, 0));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}

TEST_F(DisplayUserWindowTest, TheTopLevelWindowStaysLargeEnoughForTheRegionOfInterestAndOnTheScreen) {
    long library = 0;
    const long big = Buffer(1, 400, 300, test::kImage | test::kBottomUp, &library);
    Mdi mdi;
    const long display = Display();
    ASSERT_EQ(1, Control(display, 3056, -9997));
    ASSERT_EQ(1, SelectIn(display, big, mdi.user));
    ASSERT_EQ(1, Roi(display, 0, 0, 360, 280));
    Pump(20);
    // The room around the MDI client's area, as the display knows it.
    const SIZE frame = WindowSize(mdi.frame);
    RECT client;
    GetClientRect(mdi.client, &client);
    const long extraWidth = frame.cx - client.right;
    const long extraHeight = frame.cy - client.bottom;

    SetWindowPos(mdi.frame, nullptr, 0, 0, 150, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(20);
    SIZE now = WindowSize(mdi.frame);
    EXPECT_EQ(360 + extraWidth, now.cx);
    EXPECT_EQ(280 + extraHeight, now.cy);

    const long screenWidth = GetSystemMetrics(SM_CXSCREEN);
    SetWindowPos(mdi.frame, nullptr, static_cast<int>(screenWidth) - 50, -40, 0, 0, kMoveOnly);
    Pump(20);
    RECT placed;
    GetWindowRect(mdi.frame, &placed);
    EXPECT_EQ(screenWidth, placed.right);
    EXPECT_EQ(0, placed.top);

    ASSERT_EQ(1, Select(display, 0));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    CoreBufFree(library);
}

TEST_F(DisplayUserWindowTest, TheMdiClientsScrollBarsTellTheDisplaysToKeepTheirRoom) {
    Mdi mdi;
    const long display = Display();
    ASSERT_EQ(1, SelectIn(display, buffer_, mdi.user));
    EXPECT_EQ(-9999, Inquire(display, 3054)) << "a user window starts without the room";
    // A child moved out of the client: while the client shows no scroll bars, the displays
    // keep no room for them; once it shows them, the next change tells the displays so.
    RECT client;
    GetClientRect(mdi.client, &client);
    SetWindowPos(mdi.child2, nullptr, client.right - 40, 20, 0, 0, kMoveOnly);
    SetWindowPos(mdi.child2, nullptr, client.right - 50, 20, 0, 0, kMoveOnly);
    Pump(20);
    EXPECT_EQ(-9999, Inquire(display, 3054));
    ShowScrollBar(mdi.client, SB_BOTH, TRUE);
    ASSERT_NE(0, GetWindowLongA(mdi.client, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL));
    SetWindowPos(mdi.child2, nullptr, client.right - 60, 20, 0, 0, kMoveOnly);
    Pump(20);
    EXPECT_EQ(-9997, Inquire(display, 3054));

    ASSERT_EQ(1, Select(display, 0));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
}
