// The board-output functions over the dual-screen table: a TV output, a VCF display mode on a
// head, or the board's video scaler on such a head, made, shown, keyed and freed.
#pragma once

#include <cstdint>

class DualScreen;

namespace board_output {

// The kinds of output a flags word names.
constexpr uint32_t kTv = 0x200;
constexpr uint32_t kVcf = 0x40000;
constexpr uint32_t kScaler = 0x40000000;
constexpr uint32_t kDefault = 0x10000000;
constexpr uint32_t kLoadedOnly = 0x10;
constexpr uint32_t kKeepHead = 0x80000;

inline bool IsTv(uint32_t flags) { return (flags & kTv) != 0; }
inline bool IsScaler(uint32_t flags) { return !IsTv(flags) && (flags & kVcf) != 0 && (flags & kScaler) != 0; }
inline bool IsVcf(uint32_t flags) { return !IsTv(flags) && (flags & kVcf) != 0 && (flags & kScaler) == 0; }

}  // namespace board_output

long AllocateBoardOutput(DualScreen* table, long board, long head, const char* format,
                         uint32_t flags, long value);
void FreeBoardOutput(DualScreen* table, long board, long head, uint32_t flags);
long SelectBoardOutputBuffer(DualScreen* table, long board, long head, uint32_t flags,
                             long buffer);
void DeselectBoardOutputBuffer(DualScreen* table, long board, long head, uint32_t flags,
                               long buffer);
long SetBoardOutputColorKey(DualScreen* table, long board, long head, uint32_t flags,
                            long keyMode, long keyColour);
