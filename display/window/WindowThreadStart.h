// The start block of a display's window thread, shared by the DisplayWindow and its thread.
// Each holds one reference; the last to let go closes the ready event and frees the block. The
// thread reads only this block once its message loop has ended, because by then the object
// may have been destroyed (on the thread itself, by the last window procedure call).
#pragma once

#include <windows.h>

class DisplayWindow;
class VgaBufferRecord;

struct WindowThreadStart {
    volatile LONG refs;
    VgaBufferRecord* buffer;
    long mode;
    HWND userWindow;
    HANDLE readyEvent;     // manual reset
    volatile LONG result;  // of the selection on the thread
    DisplayWindow* object;
    // The window as the thread knows it; kept while the display is deselected, so that the
    // next selection shows the same window.
    volatile HWND threadWindow;
    // The thread's hold on the driver's module, taken before the thread starts. Whoever sets
    // holdReleased first releases it: the thread as its very last action, or the stopper of
    // a thread it had to terminate.
    HMODULE module;
    volatile LONG holdReleased;
    // The thread's own reference on this block; whoever sets it first drops it.
    volatile LONG threadRefDropped;
    long screenBitsPixel;
    // Set when the object was destroyed on its own window thread: the thread then destroys its
    // window and unregisters the class itself after its loop.
    volatile LONG objectGone;
    char className[256];
    HINSTANCE classInstance;
};

WindowThreadStart* NewWindowThreadStart();
void ReleaseWindowThreadStart(WindowThreadStart* start);
// Drops the thread's reference once.
void DropThreadReference(WindowThreadStart* start);

DWORD WINAPI WindowThreadProc(void* start);
