// A copy of a rectangle of one buffer into a rectangle of another on the graphics board: a
// DirectDraw Blt between two video-memory surfaces when the copy changes size or format,
// otherwise a 68-byte blit descriptor handed to the maker's display driver through its private
// command surface. Built once for a pair of buffers and their rectangles, run any number of
// times. A blitter that cannot run (Ok clear) records nothing: its owner falls back to its own
// copy.
//
// Used by the thread that updates the shown image; no lock.
#pragma once

#include <windows.h>

#include <ddraw.h>

#include <cstdint>

class DdBlitter {
public:
    static constexpr int kDescriptorWords = 17;

    // Ids are library-wide buffer ids. Kind chooses fields (2-5), mode the operation code and,
    // for a direct Blt, mode 2 a source colour key.
    DdBlitter(long sourceId, long sourceX, long sourceY, long width, long height,
              long destinationId, long destinationX, long destinationY, long destinationWidth,
              long destinationHeight, long kind, long mode);
    // Releases the command surface, also of a blitter that stayed unusable.
    ~DdBlitter();
    DdBlitter(const DdBlitter&) = delete;
    DdBlitter& operator=(const DdBlitter&) = delete;

    // The DirectDraw result of the run (0 success), or 0 when nothing runs.
    HRESULT Blt();
    bool IsBltDone() const;
    HRESULT WaitForBlt(bool yield) const;
    bool HasSameParameters(long sourceId, long sourceX, long sourceY, long width, long height,
                           long destinationId, long destinationX, long destinationY,
                           long destinationWidth, long destinationHeight, long kind,
                           long mode) const;

    bool Ok() const { return ok_ != 0; }

    uint8_t ok_ = 0;
    uint8_t direct_ = 0;
    uint8_t sameDevice_ = 0;
    IDirectDrawSurface* lastSurface_ = nullptr;
    uint32_t descriptor_[kDescriptorWords] = {};
    IDirectDrawSurface* commandSurface_ = nullptr;
    IDirectDrawSurface* systemSurface_ = nullptr;
    IDirectDrawSurface* sourceSurface_ = nullptr;
    IDirectDrawSurface* destinationSurface_ = nullptr;
    RECT sourceRect_ = {0, 0, 0, 0};
    RECT destinationRect_ = {0, 0, 0, 0};
    long sourceId_;
    long sourceX_;  // after the conversion to the engine's column numbering
    long sourceY_;
    long width_;
    long height_;
    uint32_t sourcePhysical_ = 0;
    uint32_t sourceAttribute_ = 0;
    long destinationId_;
    long destinationX_;
    long destinationY_;
    long destinationWidth_;
    long destinationHeight_;
    uint32_t destinationPhysical_ = 0;
    uint32_t destinationAttribute_ = 0;
    long kind_;
    long mode_;

private:
    void Build();
    bool OpenCommandSurface(IDirectDraw* directDraw);
};
