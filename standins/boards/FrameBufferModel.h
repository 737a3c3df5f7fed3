// Something that answers the frame-buffer aperture's accesses before the board's plain
// memory does: the expansion ROM while it is shown, installed memory smaller than the
// aperture.
#pragma once

#include <cstdint>

namespace standin::boards {

class FrameBufferModel {
public:
    virtual ~FrameBufferModel() = default;
    // An access of 1 or 4 bytes at an offset inside the aperture; false leaves it to the
    // next model or the board's memory.
    virtual bool Read(uint32_t offset, uint32_t bytes, uint32_t* value) = 0;
    virtual bool Write(uint32_t offset, uint32_t bytes, uint32_t value) = 0;
};

}  // namespace standin::boards
