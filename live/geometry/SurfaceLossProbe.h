// A small DirectDraw surface whose loss tells that the display mode changed and the board's
// surfaces must be restored. Allocated with the library display of the system's library link,
// which nothing makes, so it stays without a surface.
#pragma once

#include <windows.h>

class SurfaceLossProbe {
public:
    SurfaceLossProbe();
    ~SurfaceLossProbe();
    SurfaceLossProbe(const SurfaceLossProbe&) = delete;
    SurfaceLossProbe& operator=(const SurfaceLossProbe&) = delete;

    // Once; a failed probe is not retried.
    void Alloc(long libraryDisplay);
    void Free();
    // True when the probe surface had been lost and was restored.
    bool RestoreIfLost();
    bool Allocated() const { return allocated_ != 0; }

private:
    void* surface_ = nullptr;  // not owned: the probe buffer's
    long buffer_ = 0;
    CRITICAL_SECTION lock_;
    long allocated_ = 0;
};
