// A core buffer that one step of the view conversion makes for itself (a child over a region,
// a temporary, a LUT), freed when the step ends, whichever way it ends.
#pragma once

#include "command/CoreApi.h"

class ViewBuffer {
public:
    ViewBuffer() = default;
    ~ViewBuffer() { Reset(); }
    ViewBuffer(ViewBuffer&& other) noexcept : id_(other.Release()) {}
    ViewBuffer& operator=(ViewBuffer&& other) noexcept {
        if (this != &other) {
            Reset();
            id_ = other.Release();
        }
        return *this;
    }
    ViewBuffer(const ViewBuffer&) = delete;
    ViewBuffer& operator=(const ViewBuffer&) = delete;

    long Id() const { return id_; }
    bool Made() const { return id_ != 0; }
    // Where a core call writes the id of the buffer it makes (0 when it makes none).
    long* Out() {
        Reset();
        return &id_;
    }
    long Release() {
        const long id = id_;
        id_ = 0;
        return id;
    }
    void Reset() {
        if (id_ != 0) {
            CoreBufFree(id_);
            id_ = 0;
        }
    }

private:
    long id_ = 0;
};
