#include "demo/DemoLiveDisplay.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "demo/DemoScreenshot.h"
#include "standins/core/app/ObjectIds.h"
#include "standins/core/app/QorApp.h"

namespace {

constexpr long kWidth = 320;
constexpr long kHeight = 240;
constexpr long kTop = 4095;
// The rectangle written after the first picture: the ramp turned round inside it.
constexpr long kPatchX = 100;
constexpr long kPatchY = 60;
constexpr long kPatchWidth = 120;
constexpr long kPatchHeight = 120;

uint16_t Ramp(long x) { return static_cast<uint16_t>(x * kTop / (kWidth - 1)); }

long DisplayItem(const qor::app::Commands& commands, long system, long display, long item) {
    int32_t value = 0;
    commands.InquireDisplay(system, display, item, &value);
    return value;
}

void Pump(DWORD ms) {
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

void ShowOn(const qor::app::Commands& commands, long system, long buffer, const char* pngFile) {
    const qor::app::DisplayAllocation display =
        commands.AllocDisplay(system, "M_DEFAULT", 0x10000000, 0);
    std::printf("%-36s -> %d, display %ld\n", "OP_DISP_ALLOC extended display", display.status,
                display.id);
    if (display.id == 0) {
        return;
    }
    std::printf("%-36s -> %d\n", "OP_DISP_SELECT the 16-bit ramp",
                commands.SelectDisplay(system, display.id, qor::LocalNumberOf(buffer)));
    // View mode 2 scales the buffer's range onto 0 to 255 (through VEROD.DLL); without it
    // mode 1 shifts by the bits above a byte.
    std::printf("%-36s -> view mode %ld, parameter 0x%08lX\n", "OP_DISP_INQUIRE 3182, 3183",
                DisplayItem(commands, system, display.id, 3182),
                DisplayItem(commands, system, display.id, 3183));
    // The buffer's memory is written behind the core's back, as a grabber writes it; the
    // update tells the display which rectangle changed.
    int32_t host = 0;
    int32_t pitch = 0;
    CoreBufInquire(buffer, static_cast<long>(0x80000000u), &host);
    CoreBufInquire(buffer, 0x08000000, &pitch);
    auto* bytes = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(static_cast<uint32_t>(host)));
    if (bytes != nullptr && pitch > 0) {
        for (long y = kPatchY; y < kPatchY + kPatchHeight; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(bytes + y * pitch);
            for (long x = kPatchX; x < kPatchX + kPatchWidth; ++x) {
                row[x] = static_cast<uint16_t>(kTop - Ramp(x));
            }
        }
        std::printf("%-36s -> %d\n", "OP_DISP_UPDATE (100, 60, 120, 120)",
                    commands.UpdateDisplay(system, display.id, kPatchX, kPatchY, kPatchWidth,
                                           kPatchHeight));
    }
    const long library = DisplayItem(commands, system, display.id, 3017);
    HWND window = reinterpret_cast<HWND>(
        static_cast<uintptr_t>(static_cast<uint32_t>(CoreDispInquire(library, 3110, nullptr))));
    Pump(300);
    if (window != nullptr) {
        Screenshot(window, pngFile);
    } else {
        std::printf("%-36s -> no window\n", "the extended display");
    }
    commands.SelectDisplay(system, display.id, 0);
    commands.FreeDisplay(system, display.id);
}

}  // namespace

void ShowLiveRamp(long librarySystem, const char* pngFile) {
    const long system = qor::LocalNumberOf(librarySystem);
    const qor::app::Commands commands;
    // The core keeps an error until it is read: what earlier steps left is cleared, so that
    // the answers below are this step's own.
    CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
    commands.ControlSystem(system, 2017, -9997);
    long buffer = 0;
    CoreBufAllocBands(librarySystem, 1, kWidth, kHeight, 16, 0x204, &buffer);
    int32_t host = 0;
    int32_t pitch = 0;
    if (buffer != 0) {
        CoreBufInquire(buffer, static_cast<long>(0x80000000u), &host);
        CoreBufInquire(buffer, 0x08000000, &pitch);
    }
    auto* bytes = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(static_cast<uint32_t>(host)));
    if (bytes == nullptr || pitch <= 0) {
        std::printf("%-36s -> no buffer\n", "320x240 16-bit ramp");
    } else {
        for (long y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(bytes + y * pitch);
            for (long x = 0; x < kWidth; ++x) {
                row[x] = Ramp(x);
            }
        }
        std::printf("%-36s -> buffer 0x%08lX, values 0 to %ld\n", "320x240 16-bit ramp", buffer,
                    kTop);
        ShowOn(commands, system, buffer, pngFile);
    }
    if (buffer != 0) {
        CoreBufFree(buffer);
    }
    commands.ControlSystem(system, 2017, -9999);
}
