// The record that the live display engine keeps for each extended display: the library display
// that backs it, the buffer it shows and that buffer's properties, its view and keying settings,
// and the display lock that serialises drawing between command threads and the display's window
// thread. Made by the display allocation and deleted by the display free.
#pragma once

#include <windows.h>

#include <atomic>

#include "command/FunctionCodes.h"
#include "live/state/NoTearingBuffers.h"

class VgaSystem;

class DisplayState {
public:
    static constexpr int kLockOrdinary = 1;
    // Drawing: a window thread never blocks on it, and on Windows 9x a command thread gives way
    // to a window thread that has announced itself.
    static constexpr int kLockDrawing = 2;
    // How often the waits of the drawing mode look again, and how long they sleep between.
    static constexpr int kLockTurns = 6;
    static constexpr DWORD kLockSleepMs = 3;

    // `owner` may be null (a state of no system: no pseudo-live thread passes its lock).
    explicit DisplayState(VgaSystem* owner);
    ~DisplayState();
    DisplayState(const DisplayState&) = delete;
    DisplayState& operator=(const DisplayState&) = delete;

    // True when the calling thread now holds the display lock (once more); false when the
    // drawing mode gave up, and then the caller must not unlock.
    bool Lock(int mode);
    void Unlock(int mode);
    // The calling thread runs one of the display's windows.
    bool IsWindowThread() const;

    DWORD LockOwner() const { return lockOwner_.load(); }
    long LockCount() const { return lockCount_.load(); }
    bool TryEnterBound() const { return tryEnter_ != nullptr; }
    // Drops the try-enter entry, as on Windows 9x; for tests of that family's rules.
    void ForgetTryEnter() { tryEnter_ = nullptr; }

    // --- What the engine keeps of the display, in the order the engine reads it ---
    long displayId_ = 0;
    long libraryDisplay_ = 0;
    long libraryBuffer_ = 0;
    long selectedBuffer_ = 0;
    long selectionWindow_ = 0;
    long grabBuffer_ = 0;
    long grabHostView_ = 0;
    unsigned char borrowed_ = 0;
    long grabBands_ = 1;
    long grabAttribute_ = 0;
    long associatedBuffer_ = 0;
    long passThroughBuffer_ = 0;
    long passThroughLibraryBuffer_ = 0;
    long conversionBuffer8_ = 0;
    long conversionBuffer16_ = 0;
    long bufferSizeX_ = 1;
    long bufferSizeY_ = 1;
    long bufferBits_ = 8;
    long bufferBands_ = 1;
    long bufferType_ = 8;
    long buffer1013_ = 0;
    long bufferAttribute_ = 0;
    long liveEnabled_ = 0;
    unsigned char childControl_ = 0;
    long selectCache_[2] = {0, 0};
    long control3084_ = 50;
    long control3018_ = VALUE_DEFAULT;
    long viewMode_ = VALUE_DEFAULT;
    unsigned char viewChange_ = 0;
    long viewParameter_ = VALUE_DEFAULT;
    long activeViewMode_ = VALUE_DEFAULT;
    long activeViewParameter_ = VALUE_DEFAULT;
    double viewRangeLow_ = -3.4028234663852886e38;
    double viewRangeHigh_ = 3.4028234663852886e38;
    long lutBuffer_ = 0;
    long bufferShown_ = 0;
    long grabBufferMark_ = 0;
    long event19_ = 0;
    long stateChange_ = 0;
    long mapped_ = 0;
    long plain_ = 0;
    long surface_ = 0;
    long keyingByFill_ = 1;
    long outerGrabBuffer_ = 0;
    long linkState_ = 0;
    long saved3054_ = 0;
    long saved3051_ = 0;
    unsigned char library3121_ = 0;
    long windowRegionBuffer_ = 0;
    long windowSizeTracking_ = 0;
    long hookTable_[22] = {};
    DWORD windowThreadA_ = 0;
    DWORD windowThreadB_ = 0;
    long control3109_ = VALUE_DEFAULT;
    long control3162_ = VALUE_DEFAULT;
    long grabHookState_[5] = {0, 0, 0, -1, 0};
    long directDrawing_ = 0;
    long userKeySet_ = 0;
    long fullRedraw_ = 0;
    long passLiveControls_ = 1;
    long control3023_ = 1;
    long updateRunning_ = 0;
    unsigned char keying_ = 0;
    unsigned char surfaceFailure_ = 0;
    unsigned char lutSet_ = 0;
    unsigned char surfaceCurrent_ = 0;
    unsigned char redrawAfterDirect_ = 1;
    long windowRect_[4] = {0, 0, 0, 0};
    VgaSystem* owner_;
    NoTearingBuffers noTearing_;

    // Held by the window thread across window state, zoom and scroll changes.
    CRITICAL_SECTION grabHookLock_;

    // --- What the window-event hooks keep beside the grab-hook lock ---
    // The thread whose before-event handlers hold the grab-hook lock, as often as the depth
    // (grabHookState_[0]) says: only that thread can leave it.
    DWORD grabHookHolder_ = 0;
    // The window's position among the adapters' desktops: 10 x row + column.
    long screenPositionCode_ = 0;
    // The window thread is waiting for the display lock (a hint, read without the lock).
    bool WindowWantsLock() const { return windowWantsLock_.load() != 0; }

private:
    typedef BOOL(WINAPI* TryEnterFn)(CRITICAL_SECTION*);

    bool OnWindowSide() const;
    void Take();

    CRITICAL_SECTION displayLock_;
    std::atomic<DWORD> lockOwner_{0};
    std::atomic<long> lockCount_{0};
    std::atomic<unsigned char> windowWantsLock_{0};
    HMODULE kernel32_ = nullptr;
    TryEnterFn tryEnter_ = nullptr;
};

// The same as DisplayState::IsWindowThread, for the drawing side.
bool IsDisplayWindowThread(const DisplayState* state);
