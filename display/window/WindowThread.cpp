// The display's window thread: it creates the own window, runs its message loop (the window
// procedure, and so the painting, run there) and ends when the display is freed.
#include "display/window/WindowThreadStart.h"

#include <cstring>
#include <new>

#include "display/window/DisplayWindow.h"
#include "vga/adapters/AdapterList.h"

namespace {

// The 10 s of a start or stop wait, and the bounded waits for a thread's end.
constexpr DWORD kThreadEndWaitMs = 2000;
// Not handled by the window procedure: SendMessage returns once the thread runs its loop.
constexpr UINT kLoopReachedMessage = 0x500;

bool PaletteDesktopPresent() {
    AdapterList* list = GetAdapterList();
    return list != nullptr && list->DepthPresent(8);
}

// Ends a thread that has not ended within the bound: terminated, its module hold and its
// reference on the block are released here, as it never will.
void EndThread(HANDLE thread, WindowThreadStart* start, DWORD waitMs) {
    if (WaitForSingleObject(thread, waitMs) == WAIT_OBJECT_0) {
        return;
    }
    TerminateThread(thread, 0);
    WaitForSingleObject(thread, kThreadEndWaitMs);
    if (InterlockedExchange(&start->holdReleased, 1) == 0 && start->module != nullptr) {
        FreeLibrary(start->module);
    }
    DropThreadReference(start);
}

}  // namespace

WindowThreadStart* NewWindowThreadStart() {
    auto* start = static_cast<WindowThreadStart*>(
        LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, sizeof(WindowThreadStart)));
    if (start != nullptr) {
        start->refs = 1;
    }
    return start;
}

void ReleaseWindowThreadStart(WindowThreadStart* start) {
    if (start == nullptr || InterlockedDecrement(&start->refs) != 0) {
        return;
    }
    if (start->readyEvent != nullptr) {
        CloseHandle(start->readyEvent);
    }
    LocalFree(start);
}

void DropThreadReference(WindowThreadStart* start) {
    if (InterlockedExchange(&start->threadRefDropped, 1) == 0) {
        ReleaseWindowThreadStart(start);
    }
}

DWORD WINAPI WindowThreadProc(void* parameter) {
    auto* start = static_cast<WindowThreadStart*>(parameter);
    DisplayWindow* object = start->object;
    const long result = object->SelectBufferInWindow(start->buffer, start->mode, start->userWindow);
    InterlockedExchange(&start->result, result);
    HWND window = object->window_;
    if (window != nullptr) {
        start->threadWindow = window;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) &&
               message.message != WM_QUIT && GetMessageA(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        SetEvent(start->readyEvent);
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // From here on the object may be gone: only the block is read.
        HWND own = start->threadWindow;
        // On an 8-bit screen the window ends with its thread, unless the object is gone and
        // its class must go too.
        if ((start->screenBitsPixel != 8 || start->objectGone != 0) && own != nullptr &&
            IsWindow(own)) {
            DestroyWindow(own);
        }
        start->threadWindow = nullptr;
        if (start->objectGone != 0) {
            UnregisterClassA(start->className, start->classInstance);
        }
    }
    SetEvent(start->readyEvent);
    HMODULE module = start->module;
    const bool releaseHold = InterlockedExchange(&start->holdReleased, 1) == 0;
    DropThreadReference(start);
    // The stand-in core, like the library's, unloads the driver when its last system goes:
    // the module is released only as the thread leaves, from outside the driver's code.
    if (releaseHold && module != nullptr) {
        FreeLibraryAndExitThread(module, 0);
    }
    return 0;
}

long DisplayWindow::StartWindowThread(VgaBufferRecord* buffer, long mode, HWND userWindow) {
    if (windowThread_ != nullptr) {
        return SelectBufferInWindow(buffer, mode, nullptr);
    }
    WindowThreadStart* start = threadStart_;
    if (start == nullptr) {
        return 0;
    }
    if (start->readyEvent == nullptr) {
        start->readyEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    if (start->readyEvent == nullptr) {
        return 0;
    }
    ResetEvent(start->readyEvent);
    start->buffer = buffer;
    start->mode = mode;
    start->userWindow = userWindow;
    start->result = 1;
    start->object = this;
    start->threadWindow = nullptr;
    start->screenBitsPixel = screenBitsPixel_;
    start->objectGone = 0;
    start->holdReleased = 0;
    start->threadRefDropped = 0;
    start->module = nullptr;
    std::memcpy(start->className, className_, sizeof(start->className));
    start->classInstance = classInstance_;
    // The thread's hold on the module, taken here so that it covers the thread from its first
    // instruction to its last.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCSTR>(&WindowThreadProc), &start->module);
    InterlockedIncrement(&start->refs);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, WindowThreadProc, start, 0, &id);
    if (thread == nullptr) {
        if (start->module != nullptr) {
            FreeLibrary(start->module);
        }
        ReleaseWindowThreadStart(start);
        return 0;
    }
    windowThread_ = thread;
    windowThreadId_ = id;

    const DWORD wait = WaitForSingleObject(start->readyEvent, startWaitMs_);
    ResetEvent(start->readyEvent);
    long result = start->result;
    // A thread that did not report within the wait has no window the caller could rely on:
    // a later selection would make the window on the command thread.
    if (wait != WAIT_OBJECT_0 && result == 1) {
        result = 0;
    }
    if (result != 1) {
        PostThreadMessageA(id, WM_QUIT, 0, 0);
        // A thread without a window ends by itself; only one that does not is terminated.
        EndThread(thread, start, kThreadEndWaitMs);
        CloseHandle(thread);
        windowThread_ = nullptr;
        windowThreadId_ = 0;
        start->threadWindow = nullptr;
        return result;
    }
    if (activateOnShow_ != 0 && PaletteDesktopPresent() && window_ != nullptr) {
        SetActiveWindow(window_);
        SetForegroundWindow(window_);
    }
    if (window_ != nullptr) {
        SendMessageA(window_, kLoopReachedMessage, 0, 0);
    }
    return 1;
}

void DisplayWindow::StopWindowThread() {
    if (windowThread_ == nullptr) {
        return;
    }
    WindowThreadStart* start = threadStart_;
    if (GetCurrentThreadId() == windowThreadId_) {
        // Destroyed by the last window procedure call on this very thread: the loop ends
        // when the call returns, and the thread finishes from the block alone.
        InterlockedExchange(&start->objectGone, 1);
        PostQuitMessage(0);
    } else {
        PostThreadMessageA(windowThreadId_, WM_QUIT, 0, 0);
        DWORD wait = WAIT_TIMEOUT;
        if (start->readyEvent != nullptr) {
            wait = WaitForSingleObject(start->readyEvent, kStopWaitMs);
            ResetEvent(start->readyEvent);
        }
        EndThread(windowThread_, start, wait == WAIT_OBJECT_0 ? kExitPollMs : 0);
    }
    CloseHandle(windowThread_);
    windowThread_ = nullptr;
    windowThreadId_ = 0;
}
