#include "display/window/DisplayWindow.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "command/DriverGlobals.h"
#include "command/FunctionCodes.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayList.h"
#include "display/window/WindowThreadStart.h"
#include "display/window/hooks/AwaitedPaint.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/ddraw/DDrawClipper.h"

namespace {

// Starts at -1: the first construction increments it twice, so that it counts live objects.
volatile LONG g_liveCount = -1;

constexpr uint32_t kDebugSystemHookTracking = 0x800;
constexpr uint32_t kDebugSetDIBitsFixPassed = 0x2000;

constexpr uint32_t kInitTitleFromFormat = 0x100;
constexpr uint32_t kInitNoCaption = 0x4000;
constexpr uint32_t kInitNoMinimizeBox = 0x8000;
constexpr uint32_t kInitNoMaximizeBox = 0x10000;
constexpr uint32_t kInitColourCube = 0x100000;
constexpr uint32_t kInitNoHostVolatile = 0x40;
constexpr uint32_t kDrawingModeBits = 0x23C00;

// Visible, clip siblings, border, thick frame; the caption parts follow the init flags.
constexpr uint32_t kBaseStyle = 0x14840000;
constexpr uint32_t kCaptionAndSystemMenu = 0x00C80000;  // WS_CAPTION | WS_SYSMENU
constexpr uint32_t kCaptionMinimizeBox = 0x00C20000;
constexpr uint32_t kCaptionMaximizeBox = 0x00C10000;
// Class styles: CS_VREDRAW, CS_HREDRAW, CS_DBLCLKS, CS_GLOBALCLASS.
constexpr UINT kClassStyle = 0x400B;
constexpr int kClassRenameLimit = 5;

void InitRgnData(RGNDATA** buffer, DWORD* size) {
    *buffer = static_cast<RGNDATA*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT,
                                               DisplayWindow::kClipBufferBytes));
    if (*buffer == nullptr) {
        *size = 0;
        return;
    }
    (*buffer)->rdh.dwSize = sizeof(RGNDATAHEADER);
    (*buffer)->rdh.iType = RDH_RECTANGLES;
    (*buffer)->rdh.nRgnSize = sizeof(RGNDATAHEADER);
    *size = DisplayWindow::kClipBufferBytes;
}

int32_t* NewBlock(int bytes) {
    return static_cast<int32_t*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, bytes));
}

}  // namespace

HMODULE DriverCodeModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&DriverCodeModule), &module);
    return module;
}

HMODULE DriverResourceModule() {
    // Linked into a program (static mode) without QORRES.DLL, the program carries them.
    return ResourceModule != nullptr ? ResourceModule : DriverCodeModule();
}

long DisplayWindowLiveCount() { return g_liveCount; }

DisplayWindow::DisplayWindow(long systemId, VgaDisplay* owner, DDrawDevice* device,
                             long displayNumber, uint32_t initFlags, const char* format)
    : ddrawDev_(device),
      ownerDisplay_(owner),
      systemId_(systemId),
      displayNumber_(displayNumber),
      initFlags_(initFlags) {
    windowPosA_ = WindowPosRecord{reinterpret_cast<HWND>(-1), reinterpret_cast<HWND>(-1), -1, -1,
                                  -1, -1, static_cast<UINT>(-1)};
    windowPosB_ = windowPosA_;
    ReadScreenCaps();
    if (GetProfileIntA("divedu.dll", "DebugSystemHookTracking", 0) != 0) {
        debugFlags_ |= kDebugSystemHookTracking;
    }
    if (GetProfileIntA("divedu.dll", "DebugSetDIBitsFixPassed", 0) != 0) {
        debugFlags_ |= kDebugSetDIBitsFixPassed;
    }
    if (InterlockedIncrement(&g_liveCount) == 0) {
        InterlockedIncrement(&g_liveCount);
    }
    InitializeCriticalSection(&selectionLock_);
    InitializeCriticalSection(&paintLock_);
    InitializeCriticalSection(&clipListLock_);
    InitializeCriticalSection(&hookLock_);
    InitializeCriticalSection(&vsyncLock_);
    vsyncNamedEvent_ = CreateEventA(nullptr, TRUE, FALSE, "WaitForDisplayVSyncNTEvent");
    if ((initFlags_ & kInitNoHostVolatile) != 0) {
        ctl3155_ = -9999;
    }

    threadStart_ = NewWindowThreadStart();
    if (threadStart_ == nullptr) {
        return;
    }
    InitRgnData(&clipBufA_, &clipBufASize_);
    InitRgnData(&clipBufB_, &clipBufBSize_);
    displayInfo_ = NewBlock(kDisplayInfoBytes);
    windowInfo_ = NewBlock(kWindowInfoBytes);
    messageInfo_ = NewBlock(kMessageInfoBytes);
    if (displayInfo_ == nullptr || windowInfo_ == nullptr || messageInfo_ == nullptr) {
        return;
    }
    SetDisplayInfo(92, 1);
    SetDisplayInfo(96, 1);
    SetWindowInfo(96, 1);
    SetWindowInfo(100, 1);
    SetDisplayInfo(68, 1);
    SetWindowInfo(72, 0x10000002);
    SetMessageInfo(36, 4);

    if ((initFlags_ & kInitTitleFromFormat) != 0 && format != nullptr) {
        const size_t size = std::strlen(format) + 1;
        title_ = new (std::nothrow) char[size];
        if (title_ != nullptr) {
            std::memcpy(title_, format, size);
        }
    }
    LoadDrawDib();
    windowModeBits_ = initFlags_ & kDrawingModeBits;
    Control(3024, static_cast<long>(windowModeBits_), 1, nullptr);

    OSVERSIONINFOA version;
    std::memset(&version, 0, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(version);
    if (GetVersionExA(&version)) {
        osMajorVersion_ = version.dwMajorVersion;
        osMinorVersion_ = version.dwMinorVersion;
        osBuildNumber_ = version.dwBuildNumber;
        osPlatform_ = version.dwPlatformId == VER_PLATFORM_WIN32s        ? 2
                      : version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 3
                      : version.dwPlatformId == VER_PLATFORM_WIN32_NT      ? 4
                                                                           : 0;
    }
    nonClientWidth_ = 2 * GetSystemMetrics(SM_CXFRAME);
    nonClientHeight_ = 2 * GetSystemMetrics(SM_CYFRAME);
    minTrackWidth_ = GetSystemMetrics(SM_CXMIN);
    minTrackHeight_ = GetSystemMetrics(SM_CYMIN);
    screenWidth_ = GetSystemMetrics(SM_CXSCREEN);
    screenHeight_ = GetSystemMetrics(SM_CYSCREEN);
    hScrollHeight_ = GetSystemMetrics(SM_CYHSCROLL);
    vScrollWidth_ = GetSystemMetrics(SM_CXVSCROLL);
    if (osPlatform_ == 4 && osMajorVersion_ < 4) {
        --hScrollHeight_;
        --vScrollWidth_;
    }
    if ((initFlags_ & kInitColourCube) != 0) {
        paletteModeCube_ = 4;
    }
    dragFullWindowsAvailable_ = 1;
    if (osPlatform_ != 4) {
        dragFullWindowsAvailable_ = SystemParametersInfoA(SPI_GETWINDOWSEXTENSION, 1, nullptr, 0);
    }

    windowStyle_ = kBaseStyle;
    if ((initFlags_ & kInitNoCaption) == 0) {
        windowStyle_ |= kCaptionAndSystemMenu;
        captionSwitch_ = -9997;
    }
    if ((initFlags_ & kInitNoMinimizeBox) == 0) {
        windowStyle_ |= kCaptionMinimizeBox;
        minimizeBoxSwitch_ = -9997;
    }
    if ((initFlags_ & kInitNoMaximizeBox) == 0) {
        windowStyle_ |= kCaptionMaximizeBox;
        maximizeBoxSwitch_ = -9997;
    }

    classInstance_ = DriverCodeModule();
    std::snprintf(className_, sizeof(className_), "DiviVeziveWClass_%lu_%lx_%ld_%ld_%lu",
                  static_cast<unsigned long>(GetCurrentProcessId()),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(classInstance_)),
                  systemId_, displayNumber_,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
    icon_ = LoadIconA(DriverResourceModule(), "QWinImageIcon");
    if (!RegisterWindowClass()) {
        return;
    }
    classRegistered_ = 1;
    std::memcpy(classNameCopy_, className_, sizeof(classNameCopy_));
    std::strcpy(moduleFileName_, "DIVEDU.DLL");
    moduleInstance_ = classInstance_;
    driverEscapeRefresh_ = -9999;
    if (AllocPalette() == 0) {
        return;
    }
    constructed_ = 1;
}

DisplayWindow::~DisplayWindow() {
    RemoveVSyncHook();
    FreePalette();
    CloseWindow(1, 1);
    if (drawDib_ != nullptr && pDrawDibClose_ != nullptr) {
        reinterpret_cast<BOOL(WINAPI*)(HANDLE)>(pDrawDibClose_)(drawDib_);
    }
    delete[] title_;
    LocalFree(displayInfo_);
    LocalFree(windowInfo_);
    LocalFree(messageInfo_);
    const bool onOwnThread = windowThread_ != nullptr && GetCurrentThreadId() == windowThreadId_;
    if (windowThread_ != nullptr) {
        StopWindowThread();
    }
    // The class goes once its window has: a thread stopped from here destroyed it; a thread
    // whose object was destroyed on it unregisters the class after its loop.
    if (classRegistered_ != 0 && !onOwnThread) {
        UnregisterClassA(className_, classInstance_);
    }
    if (drawDibModule_ != nullptr) {
        FreeLibrary(drawDibModule_);
    }
    DeleteCriticalSection(&selectionLock_);
    DeleteCriticalSection(&paintLock_);
    DeleteCriticalSection(&clipListLock_);
    DeleteCriticalSection(&hookLock_);
    DeleteCriticalSection(&vsyncLock_);
    if (vsyncNamedEvent_ != nullptr) {
        CloseHandle(vsyncNamedEvent_);
    }
    InterlockedDecrement(&g_liveCount);
    ReleaseWindowThreadStart(threadStart_);
    LocalFree(clipBufA_);
    LocalFree(clipBufB_);
    if (icon_ != nullptr) {
        DestroyIcon(icon_);
    }
}

void DisplayWindow::ReadScreenCaps() {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return;
    }
    rasterCaps_ = GetDeviceCaps(screen, RASTERCAPS);
    screenBitsPixel_ = GetDeviceCaps(screen, BITSPIXEL);
    screenHorzRes_ = GetDeviceCaps(screen, HORZRES);
    screenVertRes_ = GetDeviceCaps(screen, VERTRES);
    if ((rasterCaps_ & RC_PALETTE) != 0) {
        paletteSize_ = GetDeviceCaps(screen, SIZEPALETTE);
        paletteReserved_ = GetDeviceCaps(screen, NUMRESERVED);
    }
    ReleaseDC(nullptr, screen);
}

bool DisplayWindow::RegisterWindowClass() {
    WNDCLASSA windowClass;
    std::memset(&windowClass, 0, sizeof(windowClass));
    windowClass.style = kClassStyle;
    windowClass.lpfnWndProc = ShowMainWndProc;
    windowClass.hInstance = classInstance_;
    windowClass.hIcon = icon_;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = className_;
    if (RegisterClassA(&windowClass) != 0) {
        return true;
    }
    // A name left registered (an object at the same address of an earlier driver instance
    // that could not unregister it) is taken over; a name that stays taken gets "_R" added.
    for (int renames = 0;; ++renames) {
        UnregisterClassA(className_, classInstance_);
        if (RegisterClassA(&windowClass) != 0) {
            return true;
        }
        if (renames == kClassRenameLimit) {
            return false;
        }
        std::strncat(className_, "_R", sizeof(className_) - std::strlen(className_) - 1);
        if (RegisterClassA(&windowClass) != 0) {
            return true;
        }
    }
}

void DisplayWindow::LoadDrawDib() {
    const UINT mode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    drawDibModule_ = LoadLibraryA("MSVFW32.DLL");
    SetErrorMode(mode);
    if (reinterpret_cast<uintptr_t>(drawDibModule_) <= 32) {
        drawDibModule_ = nullptr;
        return;
    }
    pDrawDibOpen_ = GetProcAddress(drawDibModule_, "DrawDibOpen");
    pDrawDibClose_ = GetProcAddress(drawDibModule_, "DrawDibClose");
    pDrawDibSetPalette_ = GetProcAddress(drawDibModule_, "DrawDibSetPalette");
    pDrawDibRealize_ = GetProcAddress(drawDibModule_, "DrawDibRealize");
    pDrawDibDraw_ = GetProcAddress(drawDibModule_, "DrawDibDraw");
    if (pDrawDibOpen_ != nullptr) {
        drawDib_ = reinterpret_cast<HANDLE(WINAPI*)()>(pDrawDibOpen_)();
    }
}

void DisplayWindow::SetDisplayInfo(int offset, uintptr_t value) {
    if (displayInfo_ != nullptr && offset >= 0 && offset < kDisplayInfoBytes) {
        displayInfo_[offset / 4] = static_cast<int32_t>(value);
    }
}

void DisplayWindow::SetWindowInfo(int offset, uintptr_t value) {
    if (windowInfo_ != nullptr && offset >= 0 && offset < kWindowInfoBytes) {
        windowInfo_[offset / 4] = static_cast<int32_t>(value);
    }
}

void DisplayWindow::SetMessageInfo(int offset, uintptr_t value) {
    if (messageInfo_ != nullptr && offset >= 0 && offset < kMessageInfoBytes) {
        messageInfo_[offset / 4] = static_cast<int32_t>(value);
    }
}

void DisplayWindow::SetImageInfo(int displayOffset, uintptr_t value) {
    SetDisplayInfo(displayOffset, value);
    SetWindowInfo(displayOffset + 4, value);
}

long DisplayWindow::GetPaletteMode(long deepLutRequest) const {
    const VgaBufferRecord* shown = shownBuffer_;
    if (shown != nullptr && shown->surface_ != nullptr) {
        return 3;
    }
    if (imageBits_ > 8) {
        if (imageBits_ == 16) {
            return lutDibHeader_ != nullptr || deepLutRequest != 0 ? 1 : 2;
        }
        if (paletteModeDeep_ == 0 && shown != nullptr && shown->Has(buffer_attr::kTopDown)) {
            return lutDibHeader_ != nullptr || deepLutRequest != 0 ? 1 : 2;
        }
        return paletteModeDeep_;
    }
    return paletteModeLow_;
}

void DisplayWindow::FillHookInfoIds(VgaBufferRecord* buffer) {
    VgaDisplay* owner = ownerDisplay_;
    const long libraryDisplay = owner != nullptr ? owner->LibraryDisplayId() : 0;
    if (libraryDisplay != 0) {
        int32_t shown = 0;
        CoreDispInquire(libraryDisplay, 3006, &shown);
        SetDisplayInfo(48, static_cast<uint32_t>(shown));
        SetDisplayInfo(52, static_cast<uint32_t>(libraryDisplay));
        SetWindowInfo(52, static_cast<uint32_t>(shown));
        SetWindowInfo(56, static_cast<uint32_t>(libraryDisplay));
        SetMessageInfo(16, static_cast<uint32_t>(shown));
        SetMessageInfo(20, static_cast<uint32_t>(libraryDisplay));
    }
    if (buffer != nullptr && buffer->Id() != 0) {
        SetDisplayInfo(56, static_cast<uint32_t>(buffer->Id()));
        SetWindowInfo(60, static_cast<uint32_t>(buffer->Id()));
        SetMessageInfo(24, static_cast<uint32_t>(buffer->Id()));
    }
    if (owner != nullptr && owner->linkWord_ != 0) {
        SetDisplayInfo(60, owner->linkWord_);
        SetWindowInfo(64, owner->linkWord_);
        SetMessageInfo(28, owner->linkWord_);
    }
    SetDisplayInfo(64, 0);
    SetWindowInfo(68, 0);
    SetMessageInfo(32, 0);
}

BOOL DisplayWindow::EraseOnInvalidate() const {
    if (topLevelWindow_ != nullptr) {
        return TRUE;
    }
    return ctl3081_ == -9999 || (ctl3081_ == VALUE_DEFAULT && ctl3081Auto_ == -9999) ||
           ctl3172_ == -9999;
}

void DisplayWindow::ApplyUpdateRule() {
    if (window_ == nullptr) {
        return;
    }
    if (ctl3165_ == -9997 || (ctl3165_ == VALUE_DEFAULT && GetCurrentThreadId() == selectThreadId_)) {
        const DWORD windowThread = GetWindowThreadProcessId(window_, nullptr);
        // The caller may hold the live engine's locks, which the paint's event hooks would
        // otherwise try for in vain while this thread waits for the paint.
        AwaitedPaint awaited(windowThread != GetCurrentThreadId() ? windowThread : 0);
        UpdateWindow(window_);
        // The window thread may already have taken the area's paint from its queue: BeginPaint
        // validated it, so UpdateWindow found nothing to send and returned while that paint is
        // still drawing. A sent message is handled only once that paint is done, so waiting for
        // one (bounded, for a window thread that hangs) makes the update shown when this returns.
        if (windowThread != GetCurrentThreadId()) {
            DWORD_PTR ignored = 0;
            SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_NORMAL, kUpdateWaitMs, &ignored);
        }
    }
}

HWND DisplayWindow::OuterWindow() const {
    if (topLevelWindow_ != nullptr && mdiFrameByStyle_ != 0) {
        return topLevelWindow_;
    }
    return frameWindow_ != nullptr ? frameWindow_ : window_;
}

DisplayWindow* ReleaseDisplayWindowObject(DisplayWindow* window) {
    if (window == nullptr) {
        return nullptr;
    }
    // A window thread of its own (not the calling one) is waited for below: the object may be
    // gone before this returns, so its handle is taken now.
    HANDLE thread = nullptr;
    // The vertical-sync thread uses the system's device: it ends before the system can go.
    window->HookFunction(0x4000009, nullptr, nullptr);
    // A user window is given back now, on this thread: a procedure still running on the
    // object keeps it only until it leaves, and later messages go to the user's procedure.
    if (window->userWindow_ != nullptr) {
        if ((window->childDisplayFlags_ & 4) != 0) {
            window->ReleaseChildDisplays();
        }
        window->CloseWindow(1, 1);
    }
    if (window->windowThread_ != nullptr && GetCurrentThreadId() != window->windowThreadId_) {
        DuplicateHandle(GetCurrentProcess(), window->windowThread_, GetCurrentProcess(), &thread,
                        SYNCHRONIZE, FALSE, 0);
    }
    if (TakeForDelete(window)) {
        if (thread != nullptr) {
            CloseHandle(thread);
        }
        delete window;
        return nullptr;
    }
    // The procedure call still running deletes it later, on the window thread: until then it
    // must not reach what its display and system own. The shown buffer, the key record of the
    // display record and the clipper on the system's device go now, under the paint lock, so
    // that the buffer can be freed as soon as this returns.
    {
        ScopedLock paint(window->paintLock_);
        window->ReleaseShownBuffer();
        window->shownBuffer_ = nullptr;
        window->imageDataPtr_ = nullptr;
        window->imageHostAddress_ = nullptr;
        window->overlayBuffer_ = nullptr;
        window->overlayKeyRecord_ = nullptr;
        delete window->clipper_;
        window->clipper_ = nullptr;
        window->ownerDisplay_ = nullptr;
        window->ddrawDev_ = nullptr;
    }
    // The free is done only when the window and its thread are gone: the call still running
    // deletes the object as it leaves, which ends the thread's loop. Messages sent to this
    // thread meanwhile are answered, since that call may be waiting for one of them.
    if (thread != nullptr) {
        const DWORD deadline = GetTickCount() + DisplayWindow::kStopWaitMs;
        for (;;) {
            const DWORD now = GetTickCount();
            const DWORD left = static_cast<LONG>(deadline - now) > 0 ? deadline - now : 0;
            const DWORD wait = MsgWaitForMultipleObjects(1, &thread, FALSE, left, QS_SENDMESSAGE);
            if (wait != WAIT_OBJECT_0 + 1) {
                break;
            }
            MSG msg;
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        CloseHandle(thread);
    }
    return window;
}
