// Frames per second of a live-updated buffer shown through the live display engine: an
// extended display of a VGA system, as an application allocates one, with the buffer selected
// into it; each frame is written whole through the core, then 0x409 updates the display over
// the whole buffer. The run ends when the last frame is read back: from the library display's
// window on the screen, or, for the keying display in direct mode, from the overlay memory
// behind its mapped view (inquiry 3014). Beside it, in the same run, the program's own
// StretchDIBits of the same frames into a window of the image's size, until its last frame is
// on the screen too.
//
// Wine has no overlays: the keying display runs over the DirectDraw interposer of the tests
// (overlay caps and the maker's ids, video memory in system memory, overlay updates answered
// DD_OK) with physical addresses mapped onto host addresses, and qor.ini's
// AssociatedVgaBufferInVideoMemoryEnabled=0 keeps the display buffer an ordinary one (the key
// is restored afterwards). Prints figures only; a frame that never appears is reported as such.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "standins/core/app/ObjectIds.h"
#include "standins/core/app/QorApp.h"
#include "support/DDrawInterposer.h"

namespace {

constexpr double kSeconds = 1.5;
// How long the last frame may take to appear before it counts as never shown.
constexpr double kLastFrameWait = 2.0;
constexpr long kDefault = 0x10000000;
constexpr long kPlainDisplay = 0x1000080;  // extended, drawn by the engine into its window
constexpr long kKeyingDisplay = 0x2;
constexpr long kItemLibraryDisplay = 3017;
constexpr long kItemWindow = 3110;
constexpr long kItemMappedView = 3014;
constexpr long kItemHostAddress = static_cast<long>(0x80000000u);
constexpr long kItemPitch = 0x08000000;
constexpr unsigned long kMapStart = 0x10000;
constexpr unsigned long kMapSize = 0x7FFE0000;
const char* const kIniKey = "AssociatedVgaBufferInVideoMemoryEnabled";

double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The grey of frame n; never the same for two frames in a row.
BYTE GreyOf(long frame) { return static_cast<BYTE>(frame % 251 + 1); }

void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&message);
    }
}

// Where a frame's grey is read back.
class Readback {
public:
    virtual ~Readback() = default;
    virtual bool Shows(BYTE grey) = 0;
};

// The middle of the image in a window, read from the screen (a 32-bit desktop shows grey v
// as RGB(v, v, v)).
class ScreenReadback : public Readback {
public:
    ScreenReadback(HWND window, long width, long height) : screen_(GetDC(nullptr)) {
        RECT client = {0, 0, 0, 0};
        GetClientRect(window, &client);
        point_ = POINT{width / 2 < client.right ? width / 2 : client.right / 2,
                       height / 2 < client.bottom ? height / 2 : client.bottom / 2};
        ClientToScreen(window, &point_);
    }
    ~ScreenReadback() override { ReleaseDC(nullptr, screen_); }
    ScreenReadback(const ScreenReadback&) = delete;
    ScreenReadback& operator=(const ScreenReadback&) = delete;

    bool Shows(BYTE grey) override {
        return GetPixel(screen_, point_.x, point_.y) == RGB(grey, grey, grey);
    }

private:
    HDC screen_;
    POINT point_;
};

// A byte of the overlay memory that the direct path writes.
class MemoryReadback : public Readback {
public:
    explicit MemoryReadback(const volatile BYTE* pixel) : pixel_(pixel) {}
    bool Shows(BYTE grey) override { return *pixel_ == grey; }

private:
    const volatile BYTE* pixel_;
};

struct Figures {
    double fps = 0.0;
    bool shown = false;
    double lastFrameMs = 0.0;
};

// Runs frames for about kSeconds, then waits (bounded) for the last one to be read back.
template <typename F>
Figures Rate(F frame, Readback* readback) {
    const double start = Now();
    long frames = 0;
    do {
        frame(frames);
        ++frames;
    } while (Now() - start < kSeconds);
    const double sent = Now();
    const BYTE last = GreyOf(frames - 1);
    Figures figures;
    const double giveUp = sent + kLastFrameWait;
    do {
        PumpMessages();
        figures.shown = readback != nullptr && readback->Shows(last);
    } while (!figures.shown && Now() < giveUp);
    const double end = Now();
    figures.lastFrameMs = (end - sent) * 1000.0;
    figures.fps = figures.shown ? frames / (end - start) : frames / (sent - start);
    return figures;
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The same frames drawn by the program itself into a window of the image's size.
Figures StretchDiBitsRate(std::vector<uint8_t>& frame, long width, long height, int bits) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "LiveDisplayBenchPlain";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "plain", WS_POPUP | WS_VISIBLE,
                                  0, 0, width, height, nullptr, nullptr, windowClass.hInstance,
                                  nullptr);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info = {};
    info.header.biSize = sizeof(info.header);
    info.header.biWidth = width;
    info.header.biHeight = -height;  // row 0 at the top, as the buffer's
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bits);
    info.header.biClrUsed = bits == 8 ? 256 : 0;
    for (int i = 0; i < 256; ++i) {
        info.colours[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    }
    UpdateWindow(window);
    PumpMessages();
    HDC dc = GetDC(window);
    Figures figures;
    {
        ScreenReadback readback(window, width, height);
        figures = Rate(
            [&](long n) {
                std::memset(frame.data(), GreyOf(n), frame.size());
                StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, frame.data(),
                              reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
                PumpMessages();
            },
            &readback);
    }
    ReleaseDC(window, dc);
    DestroyWindow(window);
    UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance);
    return figures;
}

long DisplayItem(const qor::app::Commands& commands, long system, long display, long item) {
    int32_t word[2] = {0, 0};
    commands.InquireDisplay(system, display, item, word);
    return word[0];
}

// A run whose last frame never appeared counts frames sent, not frames shown.
std::string Describe(const Figures& figures) {
    char text[96];
    if (figures.shown) {
        std::snprintf(text, sizeof text, "%7.1f fps (last frame after %5.1f ms)", figures.fps,
                      figures.lastFrameMs);
    } else {
        std::snprintf(text, sizeof text, "%7.1f frames sent/s, last frame never shown",
                      figures.fps);
    }
    return text;
}

void Measure(const char* name, long librarySystem, long bands, long width, long height,
             long attribute, int bits, long displayFlags, bool direct) {
    const long system = qor::LocalNumberOf(librarySystem);
    const qor::app::Commands commands;
    long buffer = 0;
    CoreBufAllocBands(librarySystem, bands, width, height, 8, attribute, &buffer);
    const qor::app::DisplayAllocation display =
        commands.AllocDisplay(system, "M_DEFAULT", kDefault, displayFlags);
    if (buffer == 0 || display.id == 0) {
        std::printf("%-22s no %s\n", name, buffer == 0 ? "buffer" : "display");
        if (buffer != 0) {
            CoreBufFree(buffer);
        }
        return;
    }
    commands.SelectDisplay(system, display.id, qor::LocalNumberOf(buffer));
    std::vector<uint8_t> frame(static_cast<size_t>(width * height * bits / 8), 0);

    // The window is the library display's, on the same system.
    const long library = DisplayItem(commands, system, display.id, kItemLibraryDisplay);
    long windowWord = DisplayItem(commands, system, display.id, kItemWindow);
    if (windowWord == 0 && library != 0) {
        windowWord = DisplayItem(commands, system, qor::LocalNumberOf(library), kItemWindow);
    }
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(windowWord)));
    if (window != nullptr) {
        UpdateWindow(window);
    }
    PumpMessages();

    Readback* readback = nullptr;
    ScreenReadback* screen = nullptr;
    MemoryReadback* memory = nullptr;
    if (direct) {
        const long view = DisplayItem(commands, system, display.id, kItemMappedView);
        const long host = view != 0 ? CoreBufInquire(view, kItemHostAddress, nullptr) : 0;
        const long pitch = view != 0 ? CoreBufInquire(view, kItemPitch, nullptr) : 0;
        if (host != 0 && pitch > 0) {
            memory = new MemoryReadback(reinterpret_cast<const BYTE*>(
                static_cast<uintptr_t>(static_cast<uint32_t>(host)) +
                static_cast<uintptr_t>(height / 2) * static_cast<uintptr_t>(pitch) +
                static_cast<uintptr_t>(width / 2)));
            readback = memory;
        }
    } else if (window != nullptr) {
        screen = new ScreenReadback(window, width, height);
        readback = screen;
    }
    const Figures engine = Rate(
        [&](long n) {
            std::memset(frame.data(), GreyOf(n), frame.size());
            CoreBufPut(buffer, frame.data());
            commands.UpdateDisplay(system, display.id, 0, 0, width, height);
        },
        readback);
    delete screen;
    delete memory;
    const Figures plain = StretchDiBitsRate(frame, width, height, bits);
    const long kind = DisplayItem(commands, system, display.id, 1012);
    char ratio[32] = "-";
    if (engine.shown && plain.shown && plain.fps > 0.0) {
        std::snprintf(ratio, sizeof ratio, "%.2f", engine.fps / plain.fps);
    }
    std::printf("%-22s [0x%08lX]  engine %s   StretchDIBits %s   ratio %s\n", name,
                static_cast<unsigned long>(kind), Describe(engine).c_str(),
                Describe(plain).c_str(), ratio);
    commands.SelectDisplay(system, display.id, 0);
    commands.FreeDisplay(system, display.id);
    CoreBufFree(buffer);
}

// The qor.ini key as it was, put back when the run ends.
class IniKey {
public:
    IniKey(const char* key, const char* value) : key_(key) {
        char old[64] = {};
        had_ = GetPrivateProfileStringA("Vga", key, "", old, sizeof old, "qor.ini") > 0;
        old_ = old;
        WritePrivateProfileStringA("Vga", key, value, "qor.ini");
    }
    ~IniKey() {
        WritePrivateProfileStringA("Vga", key_, had_ ? old_.c_str() : nullptr, "qor.ini");
    }
    IniKey(const IniKey&) = delete;
    IniKey& operator=(const IniKey&) = delete;

private:
    const char* key_;
    bool had_ = false;
    std::string old_;
};

}  // namespace

int main() {
    // Loaded first, so that the interposer can stand behind its DirectDraw look-ups and the
    // module stays while the core loads and releases the driver.
    HMODULE driver = LoadLibraryA("DIVEDU.DLL");
    if (driver == nullptr) {
        std::printf("no DIVEDU.DLL\n");
        return 1;
    }
    const IniKey setting(kIniKey, "0");
    int result = 0;
    {
        test::DDrawInterposer interposer(driver);
        interposer.AddOverlayCaps(1, 1000, 8000);
        interposer.ReportDeviceIds(0x1E3D, 0x0540);
        interposer.MakeVideoMemoryInSystemMemory();
        interposer.FailSurfaceCall(test::DDrawInterposer::kUpdateOverlay, DD_OK, DDSCAPS_OVERLAY, -1);
        const bool mapped =
            QorTestMapPhysical(kMapStart, kMapSize, reinterpret_cast<void*>(kMapStart)) != nullptr;
        long librarySystem = 0;
        if (!interposer.Installed() || CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", 0, 0, &librarySystem) == 0) {
            std::printf("no VGA system\n");
            result = 1;
        } else {
            std::printf("live_display_bench: each frame written through the core, 0x409 over the "
                        "whole buffer;\n  the run ends when the last frame is read back (window "
                        "or overlay memory)\n");
            Measure("640x480 MONO8 window", librarySystem, 1, 640, 480, 0x204, 8, kPlainDisplay,
                    false);
            Measure("1024x768 BGR32 window", librarySystem, 3, 1024, 768, 0x4 | 0x20000 | 0x1100,
                    32, kPlainDisplay, false);
            Measure("640x480 MONO8 direct", librarySystem, 1, 640, 480, 0x204, 8, kKeyingDisplay,
                    true);
            CoreSysFree(librarySystem);
        }
        if (mapped) {
            QorTestUnmapPhysical(kMapStart);
        }
    }
    FreeLibrary(driver);
    return result;
}
