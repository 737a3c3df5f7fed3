// The child display of a TV-output or dual-screen request and the buffers that show a grabbed
// image on it without tearing. Made in place with its display's state; the child display and
// the buffers it made are its own and go with it.
//
// After every completed grab into the hooked grab buffer the core calls the end-of-grab hook on
// the grabbing thread: the new image is copied into the next of up to three buffers on the
// child's system and shown (a TV child field by field through the copiers). The hook runs
// against the command threads' Start, Stop and frees: everything here takes the object's lock,
// and the hook finds its object among the live ones before it follows the core's pointer, so
// an object being destroyed waits for a running hook and is never entered afterwards.
#pragma once

#include <windows.h>

class DdBlitter;
class DisplayState;
class GeometryRecord;

// The buffer hook that Start installs on the grab buffer (event 0x2000000, the object as its
// data); returns 0.
long __stdcall NoTearingEndOfGrabHook(long eventType, long eventId, void* buffers);

class NoTearingBuffers {
public:
    static constexpr long kTvOutput = 0x200;
    static constexpr long kDualScreen = 0x40000;
    static constexpr int kBufferCount = 3;

    NoTearingBuffers();
    ~NoTearingBuffers();
    NoTearingBuffers(const NoTearingBuffers&) = delete;
    NoTearingBuffers& operator=(const NoTearingBuffers&) = delete;

    // The core's display on the board output for a request with bit 0x200 (TV) or 0x40000
    // (dual screen): the core's answer, or -1 when the system has no TV output.
    long AllocChildDisplay(long system, long deviceNumber, long initFlags, const char* format);
    void FreeChildDisplay();

    // The selection's part after the display's own select, and the deselection's before it.
    void Select(const DisplayState& state);
    void Deselect(long flags);
    // Hooks the end of grab of the state's grab buffer and makes the buffers; false (no hook,
    // no buffers) when the grab buffer is not in video memory or a buffer cannot be made or
    // placed on a 256-byte boundary.
    bool Start(const DisplayState& state);
    // Removes the end-of-grab hook, waiting for one that runs, and frees the buffers.
    void Stop();
    // Buffer 0 only: the grab buffer itself when the child's system owns it, else a view of
    // the grab buffer's memory on the child's system.
    void SelectSingleBuffer(const DisplayState& state);
    // Takes a buffer of its own that the child shows off the child first.
    void FreeBuffers();
    void RebuildCopiers();
    void DeleteCopiers();
    // False pauses the rotation: frames are still copied, the child is shown the buffer
    // written two frames before. Nothing in the driver pauses it.
    void SetPaused(bool active);

    long ChildDisplay() const { return childDisplay_; }
    bool TvChild() const { return tvChild_ != 0; }
    bool DualScreenChild() const { return dualScreenChild_ != 0; }
    bool KeepAlive() const { return keepAlive_ != 0; }
    long HookedGrabBuffer() const { return hookedGrabBuffer_; }
    bool HookInstalled() const { return hookInstalled_ != 0; }
    long Buffer(int index) const { return buffers_[index]; }
    bool Borrowed() const { return borrowed_ != 0; }

    // Tests only: a display of their own standing in for the board output, with the marks
    // that a child display of that output would have left. The display stays the caller's
    // when `owned` is false.
    void SetChildForTest(long child, bool tvChild, bool dualScreenChild, bool owned);

    unsigned char mark_ = 0;
    // Set for a TV-output or dual-screen request that was made as a windowed display.
    unsigned char windowedRequest_ = 0;
    // Copied from the display's live-enabled flag.
    long liveEnabled_ = 0;

private:
    friend long __stdcall NoTearingEndOfGrabHook(long eventType, long eventId, void* buffers);
    // The live object at that address, its lock taken; null when none lives there.
    static NoTearingBuffers* EnterLive(void* address);

    // The hook's work, under the lock, on the grabbing thread.
    void OnEndOfGrab();
    void CopyFrame();
    void CopyFields(long kind);

    long childDisplay_ = 0;
    long buffers_[kBufferCount] = {0, 0, 0};
    long hookedGrabBuffer_ = 0;
    unsigned char active_ = 1;
    unsigned char hookInstalled_ = 0;
    // Buffer 0 is the display's grab buffer itself and is not freed here.
    unsigned char borrowed_ = 0;
    unsigned char rebuildCopiers_ = 1;
    unsigned char tvChild_ = 0;
    unsigned char dualScreenChild_ = 0;
    unsigned char keepAlive_ = 0;
    // Kind-4 copiers (one per buffer), then kind-5 copiers.
    DdBlitter* copiers_[2][kBufferCount] = {};
    long lastFieldKind_ = 0;
    // A test's stand-in child display is not freed with the object.
    unsigned char childBorrowed_ = 0;

    CRITICAL_SECTION lock_;
    // The list of live objects that the hook searches, under its process-wide lock.
    NoTearingBuffers* previousLive_ = nullptr;
    NoTearingBuffers* nextLive_ = nullptr;
};

// Which buffer a frame is written into and which is shown; shared by every display of the
// process and restarted whenever one frees its buffers.
long NoTearingFrameCounter();

// The display's zoom lies within the limits of the board that shows it.
bool IsNoTearingZoomValid(long display);

// What the no-tearing check of a live grab reads of the live-grab context. Nothing in this
// driver starts a live grab, so only construction writes it.
struct NoTearingLiveWindow {
    // The context's own answer, taken as it is when set.
    unsigned char geometryValid = 0;
    // The live window's record (its width and height); none without a live grab.
    const SIZE* windowRecord = nullptr;
    long liveWidth = 1;
    long liveHeight = 1;
};

// The live window has the live size and fits in the zoomed source of the geometry.
bool IsNoTearingGeometryValid(const NoTearingLiveWindow& window, const GeometryRecord& geometry);
