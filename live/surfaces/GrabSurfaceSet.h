// The buffers of one board into which live video for a keying display in direct mode goes: a
// grab buffer in the board's video memory (or the user's buffer taken over as the target), its
// field buffers, and up to three views of them on the VGA system's library system. Everything
// is decided when it is made; it owns the views and, unless borrowed, the grab buffer.
#pragma once

#include <windows.h>

#include "live/surfaces/BoardBuffers.h"

class DisplayState;

class GrabSurfaceSet : public BufferHolder {
public:
    GrabSurfaceSet(long board, DisplayState* state, long errorContext, SurfaceTable* table);
    ~GrabSurfaceSet() override;

    bool Initialised() const { return initialised_ != 0; }
    long Board() const { return board_; }
    long LibraryDisplay() const { return libraryDisplay_; }
    long Target() const { return target_; }
    long RecordedAttribute() const { return recordedAttribute_; }
    // 0 the grab buffer, 1 and 2 its field buffers.
    long GrabBufferAt(int index) const;
    long MappedView(int index) const { return index >= 0 && index < 3 ? views_[index] : 0; }

    bool Init();
    void GetSurfaceSize(long* width, long* height) const;
    void ChooseFormat(long* format) const;
    void ChooseTargetBuffer();
    void AllocGrabBuffer(long width, long height, long format);
    bool MapGrabBuffers(int count);

private:
    long board_;
    long libraryDisplay_;
    DisplayState* state_;
    long errorContext_;
    long initialised_ = 0;
    long target_ = 0;
    long recordedAttribute_ = 0;
    long grabBuffer_ = 0;
    long fields_[2] = {0, 0};
    long views_[3] = {0, 0, 0};
    CRITICAL_SECTION lock_;
};
