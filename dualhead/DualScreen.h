// The table of the maker's dual-head boards present in the computer, owned by the VGA driver.
// Problems met while building it are reported to the core only (CoreErrReport); its creator
// learns of a failure only when the object cannot be allocated.
#pragma once

#include <cstdint>

class DualScreen {
public:
    // Boards the table can describe.
    static constexpr int kMaxBoards = 16;

    struct BoardRecord {
        long headCount = 0;         // 2 on a dual-head board
        uint32_t capabilities = 0;  // the board's capability flags; 0 = none
        // Bytes of video memory of head 0's chip, as the hardware layer sized it.
        uint32_t head0VideoMemory = 0;
        // Host address of head 0's frame buffer.
        void* head0FrameBuffer = nullptr;
    };

    // Builds the table at once, enumerating the boards present.
    DualScreen();
    // Frees every present board's heads and their buffers.
    virtual ~DualScreen();
    DualScreen(const DualScreen&) = delete;
    DualScreen& operator=(const DualScreen&) = delete;

    long BoardCount() const { return boardCount_; }
    // The record of a present board; null for an index outside 0 to BoardCount - 1.
    const BoardRecord* Board(long index) const;
    // Host address of a board's head-0 frame buffer; null for no such board.
    void* GetFrameBufferAddress(long board) const;

private:
    // Looks for the maker's boards on the PCI bus.
    void EnumerateBoards();

    long boardCount_ = 0;
    BoardRecord boards_[kMaxBoards];
};
