// The child display of a TV-output or dual-screen request and the buffers that show a grabbed
// image on it without tearing. Made in place with its display's state; the child display and
// the buffers it made are its own and go with it.
#pragma once

class NoTearingBuffers {
public:
    static constexpr long kTvOutput = 0x200;
    static constexpr long kDualScreen = 0x40000;

    NoTearingBuffers();
    ~NoTearingBuffers();
    NoTearingBuffers(const NoTearingBuffers&) = delete;
    NoTearingBuffers& operator=(const NoTearingBuffers&) = delete;

    // The core's display on the board output for a request with bit 0x200 (TV) or 0x40000
    // (dual screen): the core's answer, or -1 when the system has no TV output.
    long AllocChildDisplay(long system, long deviceNumber, long initFlags, const char* format);
    void FreeChildDisplay();
    // Removes the end-of-grab hook and frees the buffers.
    void Stop();
    // The triple buffer's part in a selection, a deselection and a live start of the display
    // that owns it. The triple buffer does not run yet, so they hand nothing over.
    void Select() {}
    void Deselect(long /*option*/) {}
    void Start() {}
    void FreeBuffers();

    long ChildDisplay() const { return childDisplay_; }
    bool TvChild() const { return tvChild_ != 0; }
    bool DualScreenChild() const { return dualScreenChild_ != 0; }
    bool KeepAlive() const { return keepAlive_ != 0; }

    unsigned char mark_ = 0;
    // Set for a TV-output or dual-screen request that was made as a windowed display.
    unsigned char windowedRequest_ = 0;
    // Copied from the display's live-enabled flag.
    long liveEnabled_ = 0;

private:
    long childDisplay_ = 0;
    long buffers_[3] = {0, 0, 0};
    long hookedGrabBuffer_ = 0;
    unsigned char active_ = 1;
    unsigned char hookInstalled_ = 0;
    // Buffer 0 is the display's grab buffer itself and is not freed here.
    unsigned char borrowed_ = 0;
    unsigned char rebuildCopiers_ = 1;
    unsigned char tvChild_ = 0;
    unsigned char dualScreenChild_ = 0;
    unsigned char keepAlive_ = 0;
    long lastFieldKind_ = 0;
};

// Which buffer a frame is written into and which is shown; shared by every display of the
// process and restarted whenever one frees its buffers.
long NoTearingFrameCounter();
