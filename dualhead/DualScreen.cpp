#include "dualhead/DualScreen.h"

DualScreen::DualScreen() { EnumerateBoards(); }

DualScreen::~DualScreen() = default;

void DualScreen::EnumerateBoards() {
    // The boards are found and their heads brought up through the graphics-chip layer, which
    // is not part of this driver yet: until it is, the table lists no board, which is also
    // what a computer without the maker's boards gives.
    boardCount_ = 0;
}

const DualScreen::BoardRecord* DualScreen::Board(long index) const {
    if (index < 0 || index >= boardCount_ || index >= kMaxBoards) {
        return nullptr;
    }
    return &boards_[index];
}

void* DualScreen::GetFrameBufferAddress(long board) const {
    const BoardRecord* record = Board(board);
    return record != nullptr ? record->head0FrameBuffer : nullptr;
}
