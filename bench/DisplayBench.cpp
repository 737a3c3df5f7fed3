// Frames per second of a display in the driver's own window: the whole buffer written, then
// an area update over it (0x409), which returns once the window thread has repainted it;
// beside it, in the same run, StretchDIBits of the same memory into a window of the same size.
// Under Wine a window's drawing lands in memory and reaches the screen only when its thread
// goes idle (GdiFlush does not do it): the program's own loop therefore empties its message
// queue after each frame, as a program showing frames does, and both loops read a pixel back
// from the screen after each frame, waiting for it when it is not there yet (and counting
// those frames as late), so that both count frames on the screen.
// Prints figures only.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "standins/core/app/ObjectIds.h"
#include "standins/core/app/QorApp.h"

namespace {

constexpr double kSeconds = 1.5;

double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Runs `frame` for about kSeconds and answers the frames per second.
template <typename F>
double Rate(F frame) {
    const double start = Now();
    long frames = 0;
    double elapsed = 0.0;
    do {
        frame(frames);
        ++frames;
        elapsed = Now() - start;
    } while (elapsed < kSeconds);
    return frames / elapsed;
}

// Waits until the frame's grey is on the screen at the middle of a window's client area.
class ScreenCheck {
public:
    explicit ScreenCheck(HWND window) : screen_(GetDC(nullptr)) {
        RECT client;
        GetClientRect(window, &client);
        point_ = POINT{client.right / 2, client.bottom / 2};
        ClientToScreen(window, &point_);
    }
    ~ScreenCheck() { ReleaseDC(nullptr, screen_); }
    ScreenCheck(const ScreenCheck&) = delete;
    ScreenCheck& operator=(const ScreenCheck&) = delete;

    void operator()(long frame) {
        const BYTE grey = static_cast<BYTE>(frame & 0xFF);
        const double giveUp = Now() + 1.0;
        if (GetPixel(screen_, point_.x, point_.y) == RGB(grey, grey, grey)) {
            return;
        }
        ++late_;
        while (GetPixel(screen_, point_.x, point_.y) != RGB(grey, grey, grey) &&
               Now() < giveUp) {
        }
    }
    long Late() const { return late_; }

private:
    HDC screen_;
    POINT point_;
    long late_ = 0;
};

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The same memory drawn by the program itself into a window of its own.
double StretchDiBitsRate(uint8_t* pixels, long pitch, long width, long height, int bits,
                         HWND like, long* late) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "DisplayBenchPlain";
    RegisterClassA(&windowClass);
    RECT outer;
    GetWindowRect(like, &outer);
    HWND window = CreateWindowExA(0, "DisplayBenchPlain", "plain", WS_POPUP | WS_VISIBLE, 0, 0,
                                  width, height, nullptr, nullptr, windowClass.hInstance, nullptr);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info = {};
    info.header.biSize = sizeof(info.header);
    info.header.biWidth = pitch * 8 / bits;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bits);
    info.header.biClrUsed = bits == 8 ? 256 : 0;
    for (int i = 0; i < 256; ++i) {
        info.colours[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    }
    UpdateWindow(window);
    HDC dc = GetDC(window);
    ScreenCheck check(window);
    const double rate = Rate([&](long frame) {
        std::memset(pixels, static_cast<int>(frame & 0xFF), static_cast<size_t>(pitch * height));
        StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, pixels,
                      reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
        }
        check(frame);
    });
    *late = check.Late();
    ReleaseDC(window, dc);
    DestroyWindow(window);
    UnregisterClassA("DisplayBenchPlain", windowClass.hInstance);
    return rate;
}

void Measure(const char* name, long librarySystem, long bands, long width, long height,
             long attribute, int bits) {
    const long system = qor::LocalNumberOf(librarySystem);
    const qor::app::Commands commands;
    long buffer = 0;
    CoreBufAllocBands(librarySystem, bands, width, height, 8, attribute, &buffer);
    int32_t host = 0;
    CoreBufInquire(buffer, static_cast<long>(0x80000000u), &host);
    if (buffer == 0 || host == 0) {
        std::printf("%-24s no buffer\n", name);
        return;
    }
    auto* pixels = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(host));
    const long pitch = (width * bits / 8 + 3) / 4 * 4;
    const qor::app::DisplayAllocation display = commands.AllocDisplay(system, "M_DEFAULT", 0, 0);
    commands.SelectDisplay(system, display.id, qor::LocalNumberOf(buffer));
    int32_t windowWord = 0;
    commands.InquireDisplay(system, display.id, 3110, &windowWord);
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(windowWord));
    UpdateWindow(window);
    long driverLate = 0;
    double driver = 0.0;
    {
        ScreenCheck check(window);
        driver = Rate([&](long frame) {
            std::memset(pixels, static_cast<int>(frame & 0xFF),
                        static_cast<size_t>(pitch * height));
            commands.UpdateDisplay(system, display.id, 0, 0, width, height);
            check(frame);
        });
        driverLate = check.Late();
    }
    long plainLate = 0;
    const double plain =
        StretchDiBitsRate(pixels, pitch, width, height, bits, window, &plainLate);
    std::printf("%-16s driver %7.1f fps (%4.1f%% late)   StretchDIBits %7.1f fps (%4.1f%% late)"
                "   ratio %.2f\n",
                name, driver, 100.0 * driverLate / (driver * kSeconds), plain,
                100.0 * plainLate / (plain * kSeconds), plain > 0.0 ? driver / plain : 0.0);
    commands.FreeDisplay(system, display.id);
    CoreBufFree(buffer);
}

}  // namespace

int main() {
    long librarySystem = 0;
    if (CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", 0, 0, &librarySystem) == 0) {
        std::printf("no VGA system\n");
        return 1;
    }
    qor::app::ControlSystem(qor::LocalNumberOf(librarySystem), 2017, -9999);
    std::printf("display_bench: write the whole buffer, 0x409 over it, repainted on return (1:1);\n"
                "  late: frames not yet on the screen at the first look, waited for\n");
    Measure("640x480 MONO8", librarySystem, 1, 640, 480, 0x4, 8);
    Measure("1024x768 BGR32", librarySystem, 3, 1024, 768, 0x4 | 0x1100, 32);
    CoreSysFree(librarySystem);
    return 0;
}
