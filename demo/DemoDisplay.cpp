/*
 * Puts a colour test image on a VGA display and saves screenshots of it, once in the driver's
 * window and once in a window made here. Both paths allocate a core buffer, ask for its host
 * address and row order, and draw the pixels straight into that memory. They then send display
 * commands with the system's local number, while buffer calls take the library-wide ids. The
 * display is freed before the buffer it shows.
 */
#include "demo/DemoDisplay.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "demo/DemoScreenshot.h"
#include "standins/core/app/CommandPacket.h"
#include "standins/core/app/ObjectIds.h"
#include "standins/core/app/QorApp.h"

namespace {

// A BGR24 image in a DIB of the VGA's own (0x400000): a plain image buffer would be handed to
// the default host system, where no display of the VGA can show it.
constexpr long kShownImage = 0x4 | 0x1000 | 0x400000;

constexpr long kWidth = 320;
constexpr long kHeight = 240;

// Colour bars over a grey ramp, with a frame: where the rows and colours are is plain to see.
void DrawTestImage(uint8_t* bgr, long pitch, bool bottomUp) {
    // Bytes are in blue, green, red order: {0, 255, 255} is yellow and {255, 0, 0} is blue.
    const uint8_t bars[8][3] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0}};
    for (long y = 0; y < kHeight; ++y) {
        // In a bottom-up DIB the top image row is last in memory: with a pitch of 960, y = 0 lands
        // at 239 * 960 = 229440.
        uint8_t* row = bgr + (bottomUp ? kHeight - 1 - y : y) * pitch;
        for (long x = 0; x < kWidth; ++x) {
            uint8_t b, g, r;
            // The red frame, 4 pixels wide, is tested first so that it covers the edges of both
            // bars and ramp.
            if (x < 4 || y < 4 || x >= kWidth - 4 || y >= kHeight - 4) {
                b = 0, g = 0, r = 255;
            } else if (y < kHeight * 2 / 3) {
                // Each bar spans 40 pixels: x = 100 gives 800 / 320 = 2, the cyan bar.
                const uint8_t* bar = bars[x * 8 / kWidth];
                b = bar[0], g = bar[1], r = bar[2];
            } else {
                // Dividing by 319, not 320, lets the scale reach 255 at the last column; inside
                // the frame it runs from 3 at x = 4 to 251 at x = 315.
                b = g = r = static_cast<uint8_t>(x * 255 / (kWidth - 1));
            }
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
}

// OP_DISP_ZOOM (0x403) or OP_DISP_PAN (0x404) with two integers.
int32_t TwoIntegers(const qor::app::Commands& commands, uint32_t code, long system, long display,
                    long x, long y) {
    qor::Packet700 packet(code, 3, static_cast<uint32_t>(system));
    packet.PutId(0, display);
    packet.PutInt(1, x);
    packet.PutInt(2, y);
    return commands.Send(packet) ? packet.Status() : qor::kStatusFailed;
}

// Runs this thread's message loop for about ms milliseconds, since windows made here paint only
// when their messages are dispatched. The loop body comes before the test, so even 0 empties the
// queue once.
void Pump(DWORD ms) {
    // The end may wrap past zero; the signed difference in the loop test still works: end 0x10 and
    // a tick count of 0xFFFFFFF0 leave 32 ms.
    const DWORD end = GetTickCount() + ms;
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

// DefFrameProcA needs the MDI client's handle, which is looked up for each message because the
// frame gets its first messages before the client exists; the lookup then gives null.
LRESULT CALLBACK DemoFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefFrameProcA(window, FindWindowExA(window, nullptr, "MDIClient", nullptr), message,
                         wParam, lParam);
}

LRESULT CALLBACK DemoChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefMDIChildProcA(window, message, wParam, lParam);
}

}  // namespace

// Builds frame, MDI client, MDI child and a plain image window inside each other, then has the
// driver show the buffer in the innermost one.
void ShowInUserWindow(long librarySystem, const char* pngFile) {
    const long system = qor::LocalNumberOf(librarySystem);
    const qor::app::Commands commands;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA c = {};
    c.hInstance = instance;
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    c.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    c.lpfnWndProc = DemoFrameProc;
    c.lpszClassName = "DiveduDemoFrame";
    RegisterClassA(&c);
    c.lpfnWndProc = DemoChildProc;
    c.lpszClassName = "DiveduDemoChild";
    RegisterClassA(&c);
    c.lpfnWndProc = DefWindowProcA;
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    c.lpszClassName = "DiveduDemoImage";
    RegisterClassA(&c);
    HWND frame = CreateWindowExA(0, "DiveduDemoFrame", "The demo's own window",
                                 WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 40, 40, 480,
                                 400, nullptr, nullptr, instance, nullptr);
    CLIENTCREATESTRUCT ccs = {nullptr, 1000};
    HWND client = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE,
                                  0, 0, 0, 0, frame, nullptr, instance, &ccs);
    RECT area = {0, 0, 0, 0};
    GetClientRect(frame, &area);
    // The client was created with no size after the frame had got its own, so it is fitted here.
    MoveWindow(client, 0, 0, area.right, area.bottom, TRUE);
    MDICREATESTRUCTA mcs = {"DiveduDemoChild", "MDI child", instance, 10, 10, 380, 310, 0, 0};
    HWND child = reinterpret_cast<HWND>(
        SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    GetClientRect(child, &area);
    HWND image = CreateWindowExA(0, "DiveduDemoImage", nullptr, WS_CHILD | WS_VISIBLE, 0, 0,
                                 area.right, area.bottom, child, nullptr, instance, nullptr);
    long buffer = 0;
    CoreBufAllocBands(librarySystem, 3, kWidth, kHeight, 8, kShownImage, &buffer);
    int32_t host = 0;
    int32_t bottomUp = 0;
    CoreBufInquire(buffer, static_cast<long>(0x80000000u), &host);
    CoreBufInquire(buffer, 5040, &bottomUp);
    // Without buffer, host memory or window nothing is shown, but the clean-up after this block
    // still runs.
    if (buffer != 0 && host != 0 && image != nullptr) {
        DrawTestImage(reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(host)),
                      (kWidth * 3 + 3) / 4 * 4, bottomUp == -9997);
        const qor::app::DisplayAllocation display =
            commands.AllocDisplay(system, "M_DEFAULT", 1, 0);
        qor::Packet700 packet(0x040C, 3, static_cast<uint32_t>(system));
        packet.PutId(0, display.id);
        packet.PutId(1, qor::LocalNumberOf(buffer));
        // Window handles fit in 32 bits, so the integer parameter carries the whole handle.
        packet.PutInt(2, static_cast<long>(reinterpret_cast<uintptr_t>(image)));
        const int32_t selected = commands.Send(packet) ? packet.Status() : qor::kStatusFailed;
        std::printf("%-36s -> %d\n", "OP_DISP_SELECT_WINDOW (MDI child)", selected);
        // Painting needs the message loop, so the screenshot waits until it has run for half a
        // second.
        InvalidateRect(frame, nullptr, TRUE);
        Pump(500);
        Screenshot(frame, pngFile);
        commands.SelectDisplay(system, display.id, 0);
        commands.FreeDisplay(system, display.id);
    }
    if (buffer != 0) {
        CoreBufFree(buffer);
    }
    DestroyWindow(frame);
    Pump(50);
}

void ShowTestImage(long librarySystem, const char* pngFile, const char* zoomFile,
                   const char* panFile) {
    const long system = qor::LocalNumberOf(librarySystem);
    const qor::app::Commands commands;
    long buffer = 0;
    CoreBufAllocBands(librarySystem, 3, kWidth, kHeight, 8, kShownImage, &buffer);
    int32_t host = 0;
    int32_t bottomUp = 0;
    CoreBufInquire(buffer, static_cast<long>(0x80000000u), &host);
    CoreBufInquire(buffer, 5040, &bottomUp);
    if (buffer == 0 || host == 0) {
        std::printf("%-36s -> no buffer\n", "320x240 BGR24 test image");
        return;
    }
    DrawTestImage(reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(host)), (kWidth * 3 + 3) / 4 * 4,
                  bottomUp == -9997);
    const qor::app::DisplayAllocation display = commands.AllocDisplay(system, "M_DEFAULT", 0, 0);
    std::printf("%-36s -> %d, display %ld\n", "OP_DISP_ALLOC display 0", display.status, display.id);
    const int32_t selected =
        commands.SelectDisplay(system, display.id, qor::LocalNumberOf(buffer));
    int32_t windowWord = 0;
    commands.InquireDisplay(system, display.id, 3110, &windowWord);
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(windowWord));
    char title[64] = {};
    GetWindowTextA(window, title, sizeof(title));
    std::printf("%-36s -> %d, window \"%s\"\n", "OP_DISP_SELECT the test image", selected, title);
    Screenshot(window, pngFile);
    // Zoomed 2:1 in the same window, which keeps its size and shows both scroll bars; then
    // panned by (40, 30).
    const int32_t zoomed = TwoIntegers(commands, 0x0403, system, display.id, 2, 2);
    // The client area leaves out the scroll bars, so the printed view is what remains for the
    // image.
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    std::printf("%-36s -> %d, view %ldx%ld\n", "OP_DISP_ZOOM 2, 2", zoomed, client.right,
                client.bottom);
    Screenshot(window, zoomFile);
    const int32_t panned = TwoIntegers(commands, 0x0404, system, display.id, 40, 30);
    std::printf("%-36s -> %d\n", "OP_DISP_PAN 40, 30", panned);
    Screenshot(window, panFile);
    commands.FreeDisplay(system, display.id);
    CoreBufFree(buffer);
}
