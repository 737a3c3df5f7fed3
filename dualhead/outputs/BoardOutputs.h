// The board-output functions as the base displays reach them: one interface that the VGA
// driver holds beside its board table, so that a test can put a recording double in its place.
// Each takes the table first, then the board index, the head (the display's number) and the
// output flags (a display's init flags, the bits 0x40C40200 of them).
#pragma once

#include <cstdint>

class DualScreen;

class BoardOutputs {
public:
    virtual ~BoardOutputs() = default;
    BoardOutputs(const BoardOutputs&) = delete;
    BoardOutputs& operator=(const BoardOutputs&) = delete;

    // 0 when made; 1 stands for 265 sub-code 1; else the error code.
    virtual long AllocateBoardOutput(DualScreen* table, long board, long head,
                                     const char* format, uint32_t flags, long value) = 0;
    virtual void FreeBoardOutput(DualScreen* table, long board, long head, uint32_t flags) = 0;
    // The buffer by its library id.
    virtual long SelectBoardOutputBuffer(DualScreen* table, long board, long head,
                                         uint32_t flags, long buffer) = 0;
    virtual void DeselectBoardOutputBuffer(DualScreen* table, long board, long head,
                                           uint32_t flags, long buffer) = 0;
    virtual long SetBoardOutputColorKey(DualScreen* table, long board, long head, uint32_t flags,
                                        long keyMode, long keyColour) = 0;
    virtual long ControlBoardOutput(DualScreen* table, long board, long head, uint32_t flags,
                                    long type, long value) = 0;
    // 0 or an error code; the 32-bit answer is written to `result` (0 when not known).
    virtual long InquireBoardOutput(DualScreen* table, long board, long head, uint32_t flags,
                                    long type, void* result) = 0;

protected:
    BoardOutputs() = default;
};

// The real functions over the table; made by the driver.
BoardOutputs* CreateBoardOutputs();
