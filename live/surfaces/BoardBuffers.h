// Core buffers laid over a board's frame buffer, and the shadow buffer of the VGA system's own
// board, each with a 16-bit view for 8-bit desktops. Each holder owns its buffer (0 when the
// core made none) and frees it when it goes.
#pragma once

class SurfaceTable;

class BufferHolder {
public:
    explicit BufferHolder(SurfaceTable* table) : table_(table) {}
    virtual ~BufferHolder();
    BufferHolder(const BufferHolder&) = delete;
    BufferHolder& operator=(const BufferHolder&) = delete;

    long Buffer() const { return buffer_; }

protected:
    // Notes the pending core error before a creation, and clears what a failed one left when
    // none was pending.
    bool NotePending() const;
    void RestorePending(bool pending) const;

    long buffer_ = 0;
    SurfaceTable* table_;
};

class ScreenMemoryBuffer : public BufferHolder {
public:
    ScreenMemoryBuffer(SurfaceTable* table, long board);
};

class ScreenMemoryWordView : public BufferHolder {
public:
    ScreenMemoryWordView(SurfaceTable* table, long board);
};

class ShadowBuffer : public BufferHolder {
public:
    ShadowBuffer(SurfaceTable* table, long board);
};

class ShadowWordView : public BufferHolder {
public:
    ShadowWordView(SurfaceTable* table, long board, long shadow);
};
