// The record of a buffer that the core holds on the default host system for a VGA system: the
// VGA system registers it under an id of its own and passes every operation on that id to the
// host buffer. Base operations never read it as a VGA buffer.
#pragma once

#include <cstdint>

#include "command/RecordBases.h"

class HostBufferRecord : public PendingReleaseList {
public:
    explicit HostBufferRecord(long* status) : PendingReleaseList(status) {}

    // The host buffer's own answers, or a child's parent properties in the first words.
    long sizeX_ = 0;
    long sizeY_ = 0;
    long bandCount_ = 0;
    long typeBits_ = 0;
    long value1014_ = 0;
    long type_ = 0;
    long requestedAttribute_ = 0;
    long hostAttribute_ = 0;
    long reserved_[8] = {};
    long pitchPixels_ = 0;
    long pitchBytes_ = 0;
    long hostAddress_ = 0;
    long bandAddress_[3] = {0, 0, 0};
    long physicalAddress_ = 0;
    void* callerAddress_ = nullptr;
    long id1_ = 0;
    long id2_ = 0;
    long reserved2_ = 0;
    long hostBuffer_ = 0;
    uint8_t hostDelegated_ = 1;
    uint8_t coreBufferMark_ = 0;
    long parentId_ = 0;
    // The attribute answered for the buffer (the request's, with the display bits the core
    // was told of).
    long attribute_ = 0;
    // The library buffers of an explicit pixel format, as a VGA buffer's.
    long formatSource_ = 0;
    long formatView_ = 0;
};
