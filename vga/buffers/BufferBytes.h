// Checked byte counts of buffer geometry. Sizes, pitches and offsets come from callers and
// multiply into addresses: every count a buffer path computes goes through here, so that one
// that does not fit a signed 32-bit word refuses the request instead of wrapping into a small
// buffer that the pixels then overrun.
#pragma once

#include <cstdint>

namespace buffer_bytes {

// The largest byte count of a buffer: pitches and offsets are signed 32-bit words.
constexpr uint64_t kLimit = 0x7FFFFFFF;

// Bytes from one pixel to the next (15 bits take 2).
inline long PixelBytes(long bitsPerPixel) { return (bitsPerPixel + 7) / 8; }

// a x b, when neither is negative and the product is within kLimit.
bool Product(long a, long b, long* bytes);
// a x b + c, likewise.
bool ProductPlus(long a, long b, long c, long* bytes);
// What `rows` rows of `rowBytes` bytes, `pitch` bytes apart, reach from the first one's start:
// (rows - 1) x pitch + rowBytes. False for no rows, rows that overlap (pitch < rowBytes) or a
// count past kLimit.
bool Span(long pitch, long rows, long rowBytes, long* bytes);

}  // namespace buffer_bytes
