// Base displays shown in the driver's own window, from the application through the stand-in
// core and DIVEDU.DLL: allocation and its refusals, the window a selection opens, its pixels,
// area updates, the system menu and zoom bar, deselection and free, and that nothing is left.
#include "display/DisplayFixture.h"

#include <cstring>

namespace {

using test::DisplayFixture;

// Adds nothing to the fixture. These tests see the driver from outside, through its commands, the
// core and Win32 calls, and never touch its objects.
class DisplayOwnWindowTest : public DisplayFixture {};

TEST_F(DisplayOwnWindowTest, AllocationAnswersTheRecordsItemsAndRefusesWhatItCannotMake) {
    const long display = Display();
    EXPECT_EQ(1, display);
    HDC screen = GetDC(nullptr);
    // Compared with the screen as it is now, not with fixed numbers, so the test holds at any
    // resolution.
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), Inquire(display, 1002));
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), Inquire(display, 1003));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(3, Inquire(display, 1005));
    EXPECT_EQ(3, Inquire(display, 1006));
    EXPECT_EQ(8, Inquire(display, 1007));
    EXPECT_EQ(0, Inquire(display, 1009));
    EXPECT_EQ(3, Inquire(display, 3007));
    EXPECT_EQ(0, Inquire(display, 3006));

    // Display 1 is still allocated, so this loop brings the system to 65 displays, and the next
    // allocation is the 66th, which is refused.
    for (long i = 2; i <= 65; ++i) {
        ASSERT_EQ(i, Display(i));
    }
    const qor::app::DisplayAllocation full = commands_.AllocDisplay(local_, "M_DEFAULT", 66, 0);
    EXPECT_EQ(3, full.status);
    EXPECT_EQ(0, full.id);
    EXPECT_EQ(2080, Error());
    // Frees them all, so that the refusal that follows comes from the init flag and not from a
    // full system.
    for (long i = 1; i <= 65; ++i) {
        EXPECT_EQ(1, commands_.FreeDisplay(local_, i));
    }
    const qor::app::DisplayAllocation board = commands_.AllocDisplay(local_, "M_DEFAULT", 0, 0x200);
    EXPECT_EQ(3, board.status);
    EXPECT_EQ(0, board.id);
    EXPECT_EQ(2651, Error());
    // A null format text is a display without a name.
    const qor::app::DisplayAllocation unnamed = commands_.AllocDisplay(local_, nullptr, 0, 0);
    EXPECT_EQ(1, unnamed.status);
    EXPECT_EQ(0, Inquire(unnamed.id, 1011));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, unnamed.id));
}

TEST_F(DisplayOwnWindowTest, ASelectionOpensTheDriversWindowOnAThreadOfItsOwn) {
    const long display = Display();
    const long buffer = Buffer(1, 320, 240, test::kImage);
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    ASSERT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    char title[64] = {};
    GetWindowTextA(window, title, sizeof(title));
    EXPECT_STREQ("QOR DISPLAY #0", title);
    // The upper half holds the general styles: 0x10000000 visible, 0x04000000 clip siblings and
    // 0x00CF0000 for an overlapped window with all its parts. The lower half is masked out.
    EXPECT_EQ(0x14CF0000u, static_cast<uint32_t>(GetWindowLongA(window, GWL_STYLE)) & 0xFFFF0000u);

    const DWORD threadId = static_cast<DWORD>(Inquire(display, 3153));
    EXPECT_EQ(threadId, GetWindowThreadProcessId(window, nullptr));
    EXPECT_NE(GetCurrentThreadId(), threadId);
    HINSTANCE module = reinterpret_cast<HINSTANCE>(GetClassLongPtrA(window, GCLP_HMODULE));
    // The class belongs to the DLL and not to the program, so this is the module to ask when a
    // test checks whether the class is still registered.
    EXPECT_EQ(GetModuleHandleA("DIVEDU.DLL"), module);
    char prefix[128];
    std::snprintf(prefix, sizeof(prefix), "DiviVeziveWClass_%lu_%lx_%ld_0_",
                  static_cast<unsigned long>(GetCurrentProcessId()),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(module)), local_);
    // A search for the prefix that may only start at position 0, in other words a test for "starts
    // with". The rest of the name is left open.
    EXPECT_EQ(0u, test::ClassOf(window).rfind(prefix, 0)) << test::ClassOf(window);

    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(320, client.right);
    EXPECT_EQ(240, client.bottom);

    HMENU system = GetSystemMenu(window, FALSE);
    const int count = GetMenuItemCount(system);
    ASSERT_GE(count, 3);
    // Counted from the end, because the driver's three items follow those of Windows, whose number
    // is not fixed here.
    EXPECT_EQ(0u, GetMenuItemID(system, count - 3));
    EXPECT_EQ(1u, GetMenuItemID(system, count - 2));
    EXPECT_EQ(2u, GetMenuItemID(system, count - 1));
    // Item 1 carries the check mark while the zoom bar is shown, as it is after a first selection.
    EXPECT_EQ(static_cast<UINT>(MF_CHECKED), GetMenuState(system, 1, MF_BYCOMMAND) & MF_CHECKED);
    HMENU bar = GetMenu(window);
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(3, GetMenuItemCount(bar));
    const UINT ids[3] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ids[i], GetMenuItemID(bar, i));
        MENUITEMINFOA item = {};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_FTYPE | MIIM_BITMAP;
        ASSERT_TRUE(GetMenuItemInfoA(bar, i, TRUE, &item));
        // Windows may report a picture item either by its type or by its bitmap handle, so both
        // are accepted.
        EXPECT_TRUE((item.fType & MFT_BITMAP) != 0 || item.hbmpItem != nullptr);
    }

    // The first selection gave the core's display its default key, and the core's display
    // inquiry the selection made left no error pending.
    long key[4] = {0, 0, 0, 0};
    // The core knows a display by a library number made of type, system, kind and local number,
    // whereas the driver's commands take the local number alone.
    const long libraryDisplay = qor::MakeLibraryId(qor::kTypeVga, local_, qor::kKindDisplay, display);
    EXPECT_EQ(1, QorTestGetDisplayKey(libraryDisplay, &key[0], &key[1], &key[2], &key[3]));
    EXPECT_EQ(1, key[0]);
    EXPECT_EQ(3, key[1]);
    EXPECT_EQ(255, key[2]);
    EXPECT_EQ(8, key[3]);
    QorTestError pending{};
    QorTestGetError(&pending);
    EXPECT_EQ(0, pending.code);
    // Starts at -1, which is no answer to expect, so that the check shows the inquiry has written
    // the word as well as returned it.
    int32_t shown = -1;
    EXPECT_EQ(buffer, CoreDispInquire(libraryDisplay, 3006, &shown));
    EXPECT_EQ(buffer, shown);
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    // Needs no polling: with no window procedure call under way, the free destroys the window
    // before it returns.
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(DisplayOwnWindowTest, InitFlagsTakeTheMenusAndTheCaptionPartsAway) {
    const long buffer = Buffer(1, 320, 240, test::kImage);
    const long bare = Display(0, 0x20);
    ASSERT_EQ(1, Select(bare, buffer));
    HWND window = Window(bare);
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(nullptr, GetMenu(window));
    // A caption is WS_BORDER and WS_DLGFRAME together, so the second bit tells a captioned window
    // from one that merely has a border.
    EXPECT_EQ(0, GetWindowLongA(window, GWL_STYLE) & WS_DLGFRAME);
    HMENU system = GetSystemMenu(window, FALSE);
    const int count = GetMenuItemCount(system);
    // A missing system menu gives a count of -1, which passes here like an empty one.
    EXPECT_TRUE(count < 1 || GetMenuItemID(system, count - 1) != 2u);

    const long plain = Display(1, 0x4000 | 0x8000 | 0x10000);
    ASSERT_EQ(1, Select(plain, buffer));
    // Compared with the usual 0x14CF the three flags take away 0x004B: the caption's frame bit
    // 0x40, the system menu 0x08 and the minimize and maximize boxes 0x02 and 0x01. The border
    // 0x80 and the sizing frame 0x04 stay.
    EXPECT_EQ(0x14840000u,
              static_cast<uint32_t>(GetWindowLongA(Window(plain), GWL_STYLE)) & 0xFFFF0000u);
    EXPECT_EQ(-9999, Inquire(plain, 3062));
    EXPECT_EQ(-9999, Inquire(plain, 3063));
    EXPECT_EQ(-9999, Inquire(plain, 3064));
}

TEST_F(DisplayOwnWindowTest, ClosingAWindowWithoutTheDriversItemsKeepsTheSystemsOwnItems) {
    // The system's own items of a window with a caption, from a window of the test's.
    HWND plain = CreateWindowA("STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, plain);
    // Taken from a live window, because the number of items is up to Windows.
    const int systemItems = GetMenuItemCount(GetSystemMenu(plain, FALSE));
    DestroyWindow(plain);
    ASSERT_GE(systemItems, 3);

    const long buffer = Buffer(1, 320, 240, test::kImage);
    struct Case {
        const char* what;
        // The window can be hidden by its close command or by a deselection, and both ways must
        // leave the system menu alone.
        bool byCommand;
    } cases[] = {{"SC_CLOSE", true}, {"deselect", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long bare = Display(0, 0x20);
        ASSERT_EQ(1, Select(bare, buffer));
        HWND window = Window(bare);
        ASSERT_TRUE(IsWindow(window));
        if (c.byCommand) {
            SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else {
            ASSERT_EQ(1, Select(bare, 0));
        }
        EXPECT_FALSE(IsWindowVisible(window));
        HMENU system = GetSystemMenu(window, FALSE);
        // A hide that removed the driver's three items without having added them would leave
        // `systemItems - 3` here.
        EXPECT_EQ(systemItems, GetMenuItemCount(system));
        // `GetMenuState` answers -1 for an item that does not exist, so this asks whether the
        // close item is still there.
        EXPECT_NE(static_cast<UINT>(-1), GetMenuState(system, SC_CLOSE, MF_BYCOMMAND));
        // Shown again, the window still gets no items of the driver's.
        ASSERT_EQ(1, Select(bare, buffer));
        EXPECT_EQ(window, Window(bare));
        EXPECT_EQ(static_cast<UINT>(-1), GetMenuState(GetSystemMenu(window, FALSE), 2, MF_BYCOMMAND));
        EXPECT_EQ(1, commands_.FreeDisplay(local_, bare));
    }
}

TEST_F(DisplayOwnWindowTest, PixelsShowAtOneToOneWithRowZeroAtTheTop) {
    struct Case {
        const char* name;
        // `bytes` is the number of bytes per pixel that `Fill` writes: with 3, its callback is
        // asked for each of b = 0, 1 and 2, which are blue, green and red.
        long bands, attribute, bytes;
    } cases[] = {
        {"8-bit bottom-up DIB section", 1, test::kImage | test::kBottomUp, 1},
        {"BGR24", 3, test::kImage | test::kBgr24, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long library = 0;
        const long buffer = Buffer(c.bands, 320, 240, c.attribute, &library);
        ASSERT_NE(0, buffer);
        // Rows: 0x40 in row 0, 0x80 below; BGR24 memory bytes 0x40, 0x80, 0xFF everywhere but
        // row 0, which is black.
        Fill(library, c.bytes, [&](long, long y, long b) -> uint8_t {
            if (c.bytes == 1) {
                return y == 0 ? 0x40 : 0x80;
            }
            return y == 0 ? 0 : (b == 0 ? 0x40 : b == 1 ? 0x80 : 0xFF);
        });
        const long display = Display();
        ASSERT_EQ(1, Select(display, buffer));
        HWND window = Window(display);
        // The first selection repaints from an invalidation once its drawing switch is back:
        // the window thread paints it now.
        UpdateWindow(window);
        if (c.bytes == 1) {
            EXPECT_EQ(RGB(0x40, 0x40, 0x40),
                      test::PaintedPixelAt(window, 5, 0, RGB(0x40, 0x40, 0x40)));
            EXPECT_EQ(RGB(0x80, 0x80, 0x80), test::PixelAt(window, 5, 1));
            EXPECT_EQ(RGB(0x80, 0x80, 0x80), test::PixelAt(window, 319, 239));
        } else {
            EXPECT_EQ(RGB(0xFF, 0x80, 0x40),
                      test::PaintedPixelAt(window, 5, 1, RGB(0xFF, 0x80, 0x40)));
            // Black in row 0 and colour in row 1 fix the orientation: a flipped image would show
            // the colour in both.
            EXPECT_EQ(RGB(0, 0, 0), test::PixelAt(window, 5, 0));
        }
        EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
        EXPECT_EQ(1, CoreBufFree(library));
    }
}

TEST_F(DisplayOwnWindowTest, AModifiedAreaIsRepaintedBeforeTheUpdateReturns) {
    // Runs the same checks under both settings of control 3074, since neither may change what an
    // update has to guarantee.
    for (const long invalidate : {-9997L, -9999L}) {
        SCOPED_TRACE(invalidate);
        long library = 0;
        const long buffer = Buffer(1, 320, 240, test::kImage, &library);
        Fill(library, 1, [](long, long, long) -> uint8_t { return 0x20; });
        const long display = Display();
        ASSERT_EQ(1, commands_.ControlDisplay(local_, display, 3074, invalidate));
        ASSERT_EQ(1, Select(display, buffer));
        HWND window = Window(display);
        // Brings the old grey to the screen first, so that the pixels outside the updated area
        // have a known value to keep.
        UpdateWindow(window);
        ASSERT_EQ(RGB(0x20, 0x20, 0x20), test::PaintedPixelAt(window, 10, 10, RGB(0x20, 0x20, 0x20)));
        // Changes the buffer's memory only. The screen keeps 0x20 until an update names an area.
        Fill(library, 1, [](long, long, long) -> uint8_t { return 0xC0; });
        // Start 10 and size 20 cover the pixels 10 to 29 in both directions, so 29 shows the new
        // grey, while 9 and 30 keep the old one.
        ASSERT_EQ(1, commands_.UpdateDisplay(local_, display, 10, 10, 20, 20));
        // Read with no paint asked for in between: the update itself must have finished the
        // drawing.
        EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), test::PixelAt(window, 10, 10));
        EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), test::PixelAt(window, 29, 29));
        EXPECT_EQ(RGB(0x20, 0x20, 0x20), test::PixelAt(window, 30, 30));
        EXPECT_EQ(RGB(0x20, 0x20, 0x20), test::PixelAt(window, 9, 9));
        // Rectangles reaching outside the image, or absurd, change only what lies inside.
        EXPECT_EQ(1, commands_.UpdateDisplay(local_, display, -100, -100, 0x7FFFFFFF, 0x7FFFFFFF));
        EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), test::PixelAt(window, 40, 40));
        // Here 0x7FFFFFF0 + 100 goes past the largest signed 32-bit value, and the height is
        // negative. The update must still succeed.
        EXPECT_EQ(1, commands_.UpdateDisplay(local_, display, 0x7FFFFFF0, 5, 100, -7));
        EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
        EXPECT_EQ(1, CoreBufFree(library));
    }
}

// Back-to-back updates race the window thread's own paint of the area against the paint the
// update waits for: whichever comes second finds nothing left, and each must still return
// with its contents shown.
TEST_F(DisplayOwnWindowTest, BackToBackUpdatesAreEachRepaintedBeforeTheyReturn) {
    long library = 0;
    const long buffer = Buffer(1, 320, 240, test::kImage, &library);
    const long display = Display();
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    UpdateWindow(window);
    for (int frame = 0; frame < 64; ++frame) {
        SCOPED_TRACE(frame);
        // The 64 frames give the greys 0, 4 and so on up to 252, all different and within a byte,
        // so a picture left from an earlier frame is noticed.
        const uint8_t grey = static_cast<uint8_t>(frame * 4);
        Fill(library, 1, [grey](long, long, long) -> uint8_t { return grey; });
        ASSERT_EQ(1, commands_.UpdateDisplay(local_, display, 0, 0, 320, 240));
        ASSERT_EQ(RGB(grey, grey, grey), test::PixelAt(window, 160, 120));
    }
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayOwnWindowTest, SystemCommandsToggleTheBarAndTheCaptionAndCloseHides) {
    const long display = Display();
    const long buffer = Buffer(1, 320, 240, test::kImage);
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    HMENU system = GetSystemMenu(window, FALSE);
    // Command 1 toggles the zoom bar, and its check mark has to follow. A sent message is handled
    // before the call returns, so the state can be read at once.
    SendMessageA(window, WM_SYSCOMMAND, 1, 0);
    EXPECT_EQ(nullptr, GetMenu(window));
    EXPECT_EQ(0u, GetMenuState(system, 1, MF_BYCOMMAND) & MF_CHECKED);
    SendMessageA(window, WM_SYSCOMMAND, 1, 0);
    EXPECT_NE(nullptr, GetMenu(window));
    EXPECT_EQ(static_cast<UINT>(MF_CHECKED), GetMenuState(system, 1, MF_BYCOMMAND) & MF_CHECKED);

    SendMessageA(window, WM_SYSCOMMAND, 2, 0);
    LONG style = GetWindowLongA(window, GWL_STYLE);
    // Taking the caption away removes the zoom bar too and leaves a plain border. The second
    // toggle brings both back.
    EXPECT_EQ(0, style & WS_DLGFRAME);
    EXPECT_NE(0, style & WS_BORDER);
    EXPECT_EQ(nullptr, GetMenu(window));
    SendMessageA(window, WM_SYSCOMMAND, 2, 0);
    EXPECT_NE(0, GetWindowLongA(window, GWL_STYLE) & WS_DLGFRAME);
    EXPECT_NE(nullptr, GetMenu(window));

    SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // While the window is minimized both toggles are greyed, and restoring it enables them again.
    EXPECT_NE(0u, GetMenuState(system, 1, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_NE(0u, GetMenuState(system, 2, MF_BYCOMMAND) & MF_GRAYED);
    SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(0u, GetMenuState(system, 1, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(0u, GetMenuState(system, 2, MF_BYCOMMAND) & MF_GRAYED);

    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Closing only hides the window. It stays until the display is freed.
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(0, Inquire(display, 3110));
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(DisplayOwnWindowTest, DeselectHidesReselectShowsTheSameWindowAndFreeEndsEverything) {
    const long display = Display();
    const long buffer = Buffer(1, 320, 240, test::kImage);
    ASSERT_EQ(1, Select(display, buffer));
    HWND window = Window(display);
    const DWORD thread = static_cast<DWORD>(Inquire(display, 3153));
    // Thread, class name and module are noted while the window lives, since they cannot be read
    // from it after the free.
    const std::string name = test::ClassOf(window);
    HINSTANCE module = reinterpret_cast<HINSTANCE>(GetClassLongPtrA(window, GCLP_HMODULE));
    const int items = GetMenuItemCount(GetSystemMenu(window, FALSE));

    ASSERT_EQ(1, Select(display, 0));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(test::ThreadAlive(thread));
    EXPECT_EQ(0, Inquire(display, 3006));

    // Two rounds, so that items added to the system menu at each showing, or not taken out at each
    // hiding, would change the count or the last id.
    for (int again = 0; again < 2; ++again) {
        ASSERT_EQ(1, Select(display, buffer));
        EXPECT_EQ(window, Window(display));
        EXPECT_TRUE(IsWindowVisible(window));
        HMENU system = GetSystemMenu(window, FALSE);
        EXPECT_EQ(items, GetMenuItemCount(system));
        EXPECT_EQ(2u, GetMenuItemID(system, items - 1));
        ASSERT_EQ(1, Select(display, 0));
    }
    EXPECT_EQ(1, commands_.FreeDisplay(local_, display));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(test::ThreadAlive(thread));
    EXPECT_FALSE(test::ClassRegistered(module, name));

    // Freeing the system with a buffer still shown leaves no window and no thread.
    const long shown = Display();
    ASSERT_EQ(1, Select(shown, buffer));
    HWND last = Window(shown);
    const DWORD lastThread = static_cast<DWORD>(Inquire(shown, 3153));
    EXPECT_EQ(1, CoreSysFree(system_));
    // The system is gone, so its number is cleared and not used again when the fixture is torn
    // down.
    system_ = 0;
    EXPECT_FALSE(IsWindow(last));
    EXPECT_FALSE(test::ThreadAlive(lastThread));
}

TEST_F(DisplayOwnWindowTest, ManyCyclesLeaveNoWindowThreadClassOrBuffer) {
    long library = 0;
    const long buffer = Buffer(1, 64, 48, test::kImage, &library);
    // 200 cycles are far more than the 65 displays a system can hold, so they pass only if each
    // free also gives its display number back.
    for (int cycle = 0; cycle < 200; ++cycle) {
        const long display = Display();
        ASSERT_EQ(1, Select(display, buffer)) << cycle;
        HWND window = Window(display);
        const std::string name = test::ClassOf(window);
        HINSTANCE module = reinterpret_cast<HINSTANCE>(GetClassLongPtrA(window, GCLP_HMODULE));
        ASSERT_EQ(1, Select(display, 0));
        ASSERT_EQ(1, commands_.FreeDisplay(local_, display));
        // Checked in each cycle, so that a class left behind is reported with the cycle that left
        // it.
        ASSERT_FALSE(test::ClassRegistered(module, name)) << cycle;
    }
    // Windows and threads are compared with the fixture's counts from before the test, which also
    // catches those that no display names any more.
    EXPECT_EQ(windowsBefore_, test::ProcessWindows());
    EXPECT_EQ(threadsBefore_, test::ProcessThreads());
    EXPECT_EQ(1, CoreBufFree(library));
}

TEST_F(DisplayOwnWindowTest, UnknownTypesIdsAndBuffersGetTheirErrors) {
    const long display = Display();
    EXPECT_EQ(3, commands_.ControlDisplay(local_, display, 12345, 0));
    EXPECT_EQ(2243, Error());
    // Filled with a pattern, so that the zero found afterwards shows that the refused inquiry has
    // written its first word.
    int32_t words[2] = {0x5A5A, 0x5A5A};
    EXPECT_EQ(3, commands_.InquireDisplay(local_, display, 12345, words));
    EXPECT_EQ(0, words[0]);
    EXPECT_EQ(2201, Error());

    EXPECT_EQ(3, Select(display, 999));
    EXPECT_EQ(2630, Error());
    EXPECT_EQ(0, Inquire(display, 3006));
    // A refused first selection must not open a window.
    EXPECT_EQ(nullptr, Window(display));
    // Display 7 was never allocated, so each of these commands has to refuse it, and the free must
    // refuse a negative number as well.
    EXPECT_EQ(3, Select(7, 1));
    EXPECT_EQ(3, commands_.UpdateDisplay(local_, 7, 0, 0, 1, 1));
    EXPECT_EQ(3, commands_.FreeDisplay(local_, 7));
    EXPECT_EQ(3, commands_.FreeDisplay(local_, -1));
    // Absurd init flags make a display or are refused; neither leaves a window behind.
    const qor::app::DisplayAllocation odd = commands_.AllocDisplay(local_, "M_DEFAULT", 0, -1);
    if (odd.id != 0) {
        EXPECT_EQ(1, commands_.FreeDisplay(local_, odd.id));
    }
}

}  // namespace
