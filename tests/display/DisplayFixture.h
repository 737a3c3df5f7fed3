// What the display tests share: a VGA system in base mode through the stand-in core, display
// commands on it, pixel reads from a window, and counts of the process's windows, threads and
// core buffers that a test must leave where it found them.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <cstdint>
#include <string>
#include <vector>

#include "standins/core/app/ObjectIds.h"
#include "standins/core/app/QorApp.h"
#include "vga/CoreBufferCalls.h"

namespace test {

constexpr long kImage = 0x4;
constexpr long kMono8 = 0x200;
constexpr long kBgr24 = 0x1000;
constexpr long kTopDown = 0x4000000;
constexpr long kBottomUp = 0x10000;
constexpr long kHostBytes = static_cast<long>(0x88000000u);
constexpr long kHostPixels = static_cast<long>(0xA0000000u);

inline long ProcessWindows() {
    struct Count {
        static BOOL CALLBACK Each(HWND window, LPARAM data) {
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            if (pid == GetCurrentProcessId()) {
                ++*reinterpret_cast<long*>(data);
            }
            return TRUE;
        }
    };
    long count = 0;
    EnumWindows(&Count::Each, reinterpret_cast<LPARAM>(&count));
    return count;
}

inline long ProcessThreads() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return -1;
    }
    THREADENTRY32 entry;
    entry.dwSize = sizeof(entry);
    long count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) {
            ++count;
        }
    }
    CloseHandle(snapshot);
    return count;
}

inline bool ThreadAlive(DWORD id) {
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id);
    if (thread == nullptr) {
        return false;
    }
    const bool alive = WaitForSingleObject(thread, 0) == WAIT_TIMEOUT;
    CloseHandle(thread);
    return alive;
}

// The colour at a client point, read from the window's DC; 0xFFFFFFFF when it cannot be read.
inline COLORREF PixelAt(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    if (dc == nullptr) {
        return 0xFFFFFFFF;
    }
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

// The colour at a client point once it shows `expected`, waiting at most about 2 s for the
// window thread to paint it; otherwise the last colour read, for the failure message.
inline COLORREF PaintedPixelAt(HWND window, int x, int y, COLORREF expected) {
    COLORREF colour = PixelAt(window, x, y);
    for (int tries = 0; tries < 100 && colour != expected; ++tries) {
        Sleep(20);
        colour = PixelAt(window, x, y);
    }
    return colour;
}

inline std::string ClassOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

// A class of the driver's module is registered under that name.
inline bool ClassRegistered(HINSTANCE module, const std::string& name) {
    WNDCLASSA info;
    return GetClassInfoA(module, name.c_str(), &info) != 0;
}

class DisplayFixture : public ::testing::Test {
protected:
    // With a linked decoder the core sends its commands there instead of loading the DLL.
    explicit DisplayFixture(qor::app::Decoder linked = nullptr)
        : commands_(linked), linked_(linked) {}

    void SetUp() override {
        QorTestReset();
        if (linked_ != nullptr) {
            QorTestSetDecoder(linked_);
        }
        windowsBefore_ = ProcessWindows();
        buffersBefore_ = QorTestBufferCount();
        ASSERT_NE(0, CoreSysAlloc("\\\\.\\Q_SYSTEM_VGA", 0, 0, &system_));
        local_ = qor::LocalNumberOf(system_);
        // Base mode: these operations stay under test when the live engine's arrive.
        ASSERT_EQ(1, commands_.ControlSystem(local_, 2017, -9999));
        threadsBefore_ = ProcessThreads();
    }
    void TearDown() override {
        if (system_ != 0) {
            CoreSysFree(system_);
        }
        EXPECT_EQ(windowsBefore_, ProcessWindows()) << "a window was left";
        EXPECT_EQ(buffersBefore_, QorTestBufferCount()) << "a core buffer was left";
        QorTestReset();
    }

    // The driver's id of a new buffer of the system.
    long Buffer(long bands, long sizeX, long sizeY, long attribute, long* library = nullptr) {
        const long id = AllocBands(system_, bands, sizeX, sizeY, DibRequest(attribute));
        if (library != nullptr) {
            *library = id;
        }
        return qor::LocalNumberOf(id);
    }
    long Display(long number = 0x10000000, long flags = 0, const char* format = "M_DEFAULT") {
        const qor::app::DisplayAllocation made =
            commands_.AllocDisplay(local_, format, number, flags);
        EXPECT_EQ(1, made.status);
        return made.id;
    }
    // Fills the buffer's memory row by row with f(x, y) (one byte per pixel and band).
    template <typename F>
    void Fill(long library, long bytesPerPixel, F f) {
        auto* host = reinterpret_cast<uint8_t*>(
            static_cast<uintptr_t>(test::InquireBuffer(library, static_cast<long>(0x80000000u))));
        const long sizeX = test::InquireBuffer(library, 1002);
        // DIB rows.
        const long pitch = (sizeX * bytesPerPixel + 3) / 4 * 4;
        const long sizeY = test::InquireBuffer(library, 1003);
        const bool topDown = test::InquireBuffer(library, 5040) != -9997;
        ASSERT_NE(nullptr, host);
        for (long y = 0; y < sizeY; ++y) {
            uint8_t* row = host + (topDown ? y : sizeY - 1 - y) * pitch;
            for (long x = 0; x < sizeX; ++x) {
                for (long b = 0; b < bytesPerPixel; ++b) {
                    row[x * bytesPerPixel + b] = f(x, y, b);
                }
            }
        }
    }
    long Inquire(long display, long item) {
        int32_t words[2] = {0, 0};
        commands_.InquireDisplay(local_, display, item, words);
        return words[0];
    }
    HWND Window(long display) {
        return reinterpret_cast<HWND>(static_cast<uintptr_t>(Inquire(display, 3110)));
    }
    int32_t Select(long display, long buffer) {
        return commands_.SelectDisplay(local_, display, buffer);
    }
    // The driver's error of the last command as code * 10 + first sub-code.
    long Error() {
        const qor::app::DriverError error = commands_.FetchDriverError();
        return error.code * 10 + error.subCodes[0];
    }

    qor::app::Commands commands_;
    qor::app::Decoder linked_;
    long system_ = 0;
    long local_ = 0;
    long windowsBefore_ = 0;
    long threadsBefore_ = 0;
    long buffersBefore_ = 0;
};

}  // namespace test
