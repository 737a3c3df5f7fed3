/*
 * Answers reads of the second CRTC through board hooks, keeping the counter here and taking the
 * enable bit and timing from the board's stored dwords at each read.
 */
#include "standins/boards/SimCrtc2.h"

namespace standin::boards {
namespace {

constexpr uint32_t kControl = 0x3C10;
constexpr uint32_t kControlEnable = 1u << 0;
constexpr uint32_t kVertical = 0x3C1C;
constexpr uint32_t kCounter = 0x3C48;
constexpr uint32_t kFieldBit = 1u << 24;
constexpr uint32_t kWriteOnly[] = {0x3C14, 0x3C18, 0x3C1C, 0x3C20, 0x3C24, 0x3C28, 0x3C2C,
                                   0x3C30, 0x3C34, 0x3C38, 0x3C3C, 0x3C40, 0x3C50, 0x3C54,
                                   0x3C58};

}  // namespace

SimCrtc2::SimCrtc2(SimBoard& board) : board_(board) {
    for (uint32_t offset : kWriteOnly) {
        board_.OnRegisterRead(offset, [](uint32_t) { return kWriteOnlyReadBack; });
    }
    board_.OnRegisterRead(kCounter, [this](uint32_t) { return ReadCounter(); });
}

void SimCrtc2::Freeze(uint32_t line, uint32_t field) {
    frozen_ = true;
    line_ = line & 0xFFF;
    field_ = field & 1;
}

uint32_t SimCrtc2::ReadCounter() {
    ++counterReads_;
    const uint32_t value = line_ | (field_ != 0 ? kFieldBit : 0);
    if (!frozen_ && (board_.Dword(kControl) & kControlEnable) != 0) {
        const uint32_t lines = (board_.Dword(kVertical) & 0xFFF) + 1;
        if (++line_ >= lines) {
            line_ = 0;
            field_ ^= 1;
        }
    }
    return value;
}

}  // namespace standin::boards
