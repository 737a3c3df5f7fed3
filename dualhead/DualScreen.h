// The table of the maker's dual-head boards present in the computer, owned by the VGA driver.
// Problems met while building it are reported to the core only (CoreErrReport); its creator
// learns of a failure only when the object cannot be allocated. The board-output functions
// (dualhead/outputs) make and free the outputs recorded in it.
#pragma once

#include <cstdint>

class AuxiliaryDisplay;
class VgaHeadContext;
class VideoScalerB;

class DualScreen {
public:
    // Boards the table can describe.
    static constexpr int kMaxBoards = 16;

    // Head state bits.
    static constexpr uint32_t kVcfLoaded = 0x1;
    static constexpr uint32_t kScalerAllocated = 0x2;
    static constexpr uint32_t kTvAllocated = 0x800;

    struct BoardRecord {
        uint32_t present = 0;
        long headCount = 0;         // 2 on a dual-head board
        uint32_t capabilities = 0;  // non-zero allows the video scaler; inquiry 1010
        long scalerX = 0;
        long scalerY = 0;
        uint32_t outputType = 0;    // second-output type: 0 none, 1 to 5
        VgaHeadContext* heads[2] = {nullptr, nullptr};  // owned; heads[1] only on two heads
        uint32_t state[2] = {0, 0};
        uint32_t shown[2] = {0, 0};  // bit 0: a buffer is shown on the head's VCF mode
        VideoScalerB* scaler = nullptr;   // owned while allocated
        AuxiliaryDisplay* tv = nullptr;   // owned while allocated
        long tvWidth = 0;
        long tvHeight = 0;
    };

    // Builds the table at once, enumerating the boards present.
    DualScreen();
    // Frees every present board's heads and their buffers; outputs are the board-output
    // functions' to free.
    virtual ~DualScreen();
    DualScreen(const DualScreen&) = delete;
    DualScreen& operator=(const DualScreen&) = delete;

    long BoardCount() const { return boardCount_; }
    // The record of a present board; null for an index outside 0 to BoardCount - 1.
    const BoardRecord* Board(long index) const;
    BoardRecord* Board(long index);
    // Bytes of video memory of head 0's chip, as the hardware layer sized it; 0 for no board.
    uint32_t VideoMemorySize(long board) const;
    // The physical address of a board's head-0 frame buffer (the core's buffer item
    // 0x40000000 of its mapping); 0 for no such board or a head without a mapping.
    uint32_t GetFrameBufferAddress(long board) const;
    // The status of the head's answer: 0 and the address, or 1.
    uint32_t QueryFrameBufferAddress(long board, uint32_t* address) const;
    // Head 1 of the boards with a dual-head clock set-up takes it as its current one.
    void UseDualClockSetup(long board, long head);
    uint32_t LoadHeadPalette(long board, long head, const uint32_t* colour, uint32_t index);
    // 0 when the record was not present, else its heads are freed and it is marked absent.
    long FreeBoard(long board);

    // Part of the board-output functions that work on the table itself.
    long ControlBoardOutput(long board, long head, uint32_t flags, long type, long value);
    long InquireBoardOutput(long board, long head, uint32_t flags, long type, void* result);

    // 1 when the device is present (its memory space is switched on then), else 0.
    static long IsBoardPresent(long instance, uint32_t deviceId);

private:
    long EnumerateBoards();
    // Enters the board of a probed head context into record `n`; false when the board is not
    // entered (its head then freed).
    bool EnterBoard(long n, VgaHeadContext* head0);
    void FreeHeads(BoardRecord& record);

    long boardCount_ = 0;
    BoardRecord boards_[kMaxBoards];
};
