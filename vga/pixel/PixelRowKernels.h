// The inner loops of the pixel converter, shared by its portable loops and the loops of each
// instruction-set level. A converter decides once per call which loop runs and with which
// shifts and masks; a loop only walks one row and never looks at formats or bands.
#pragma once

#include <cstdint>
#include <cstring>

namespace pixel_rows {

// Where one pixel lies: 1 to 4 bytes of one plane, read as a little-endian word, or one byte
// in each of three planes, read as red | green << 8 | blue << 16.
enum class Layout { Bytes1, Bytes2, Bytes3, Bytes4, Planes3 };

// One term of a destination pixel: ((word << left) >> right) & mask, one of the shifts 0.
// Components that move by the same distance share a term, narrowing and widening are folded
// into the shifts and the mask.
struct Term {
    uint32_t left;
    uint32_t right;
    uint32_t mask;
};

struct RowParams {
    // Repacking: the terms (unused ones have a zero mask), all bits they write, and the
    // destination bits that are read back and kept.
    Term terms[3];
    uint32_t writeMask;
    uint32_t keepMask;
    // Byte copies: copyCount (source plane, destination plane) pairs, count bytes each.
    int32_t copyCount;
    uint8_t copySource[3];
    uint8_t copyDestination[3];
    // Strided bytes: destination byte i * dstStride + dstOffset from source byte
    // i * srcStride + srcOffset, for count values.
    int32_t srcStride;
    int32_t srcOffset;
    int32_t dstStride;
    int32_t dstOffset;
};

struct RowPointers {
    const uint8_t* source[3];
    uint8_t* destination[3];
};

// count is pixels for repacking and luma gathering, bytes for copies, values for strides.
using RowKernel = void (*)(const RowPointers& row, int32_t count, const RowParams& params);

// Cheaper forms that the SSE2 loops recognise. InPlace: one term without shifts, the source
// bytes already where the destination wants them. Broadcast: a mono value into 8-bit
// components, which are then all in place once the value fills every byte of the word.
enum class Shape { Terms, InPlace, Broadcast };

// How a repacking loop writes a pixel: with one term or three, whether it reads destination
// bits back to keep them, and in which shape.
struct RepackForm {
    int terms;
    bool keep;
    Shape shape;
};

// Never null; as with the levels below, the terms of params may select a dedicated loop.
RowKernel PortableRepackKernel(Layout source, Layout destination, const RepackForm& form,
                               const RowParams& params);
// Null when the level has no loop of its own for the combination (the caller then asks the
// level below). The terms of params may select a loop with constant shifts. With stream, the
// loop may write with streaming stores; a level that has no streaming form of the loop gives
// its ordinary one.
RowKernel Sse2RepackKernel(Layout source, Layout destination, const RepackForm& form,
                           const RowParams& params);
RowKernel Ssse3RepackKernel(Layout source, Layout destination, const RepackForm& form,
                            const RowParams& params, bool stream);
RowKernel Avx2RepackKernel(Layout source, Layout destination, const RepackForm& form,
                           const RowParams& params, bool stream);

void CopyBytesRow(const RowPointers& row, int32_t count, const RowParams& params);

// Byte copies of whole rows and blocks of one format. memcpy moves a block of a few kilobytes
// with a string instruction whose start costs on some processors (about 10 of the 50 ns of a
// 4096-byte copy on an AMD EPYC); the vector loops have no such start. From kVectorCopyBytes
// on they leave the block to memcpy, which is then at least as fast.
using ByteCopy = void (*)(uint8_t* destination, const uint8_t* source, size_t bytes);
constexpr size_t kVectorCopyBytes = 16384;
void PortableCopyBytes(uint8_t* destination, const uint8_t* source, size_t bytes);
void Sse2CopyBytes(uint8_t* destination, const uint8_t* source, size_t bytes);
void Avx2CopyBytes(uint8_t* destination, const uint8_t* source, size_t bytes);
void StridedBytesRow(const RowPointers& row, int32_t count, const RowParams& params);
RowKernel Sse2StridedBytesKernel(const RowParams& params);
RowKernel Avx2StridedBytesKernel(const RowParams& params, bool stream);
void Yuv12LumaRow(const RowPointers& row, int32_t count, const RowParams& params);

// Whether params hold exactly these terms, written bits and kept bits: a dedicated loop
// implements one pattern and is picked only for it.
static inline bool SameTerms(const RowParams& params, const Term (&want)[3], uint32_t writeMask,
                             uint32_t keepMask) {
    for (int k = 0; k < 3; ++k) {
        const Term& t = params.terms[k];
        if (t.mask != want[k].mask ||
            (t.mask != 0 && (t.left != want[k].left || t.right != want[k].right))) {
            return false;
        }
    }
    return params.writeMask == writeMask && params.keepMask == keepMask;
}

// The patterns of the dedicated loops.
// BGR24 (or BGR32) into mono: the red byte.
constexpr Term kRedByteTerms[3] = {{0, 16, 0xFF}, {0, 0, 0}, {0, 0, 0}};
// BGR32 into RGB16: the top bits of each component.
constexpr Term kBgr32ToRgb16Terms[3] = {{0, 8, 0xF800}, {0, 5, 0x07E0}, {0, 3, 0x1F}};
constexpr uint32_t kBgr32ToRgb16Write = 0xFFFF;
// RGB16 into BGR32, the X byte kept.
constexpr Term kRgb16ToBgr32Terms[3] = {{8, 0, 0xF80000}, {5, 0, 0xFC00}, {3, 0, 0xF8}};
constexpr uint32_t kRgb16ToBgr32Write = 0x00F8FCF8;
constexpr uint32_t kRgb16ToBgr32Keep = 0xFF000000;

// Pixels to write one at a time before a destination of pixelBytes-byte pixels reaches an
// alignment-byte boundary, or -1 when it never does (a 4-byte layout at an odd address).
static inline int32_t PixelsToAlignment(const uint8_t* destination, int32_t pixelBytes,
                                        int32_t alignment) {
    const int32_t misalignment = int32_t(reinterpret_cast<uintptr_t>(destination) &
                                         uintptr_t(alignment - 1));
    for (int32_t k = 0; k < alignment; ++k) {
        if ((misalignment + k * pixelBytes) % alignment == 0) {
            return k;
        }
    }
    return -1;
}

// Per-pixel building blocks, also used for the tails of the SSE2 loops. Internal linkage in
// each file keeps the portable copies free of SSE2 code.
template <Layout L>
static inline uint32_t LoadPixel(const uint8_t* const planes[3], int32_t i) {
    if constexpr (L == Layout::Bytes1) {
        return planes[0][i];
    } else if constexpr (L == Layout::Bytes2) {
        const uint8_t* p = planes[0] + 2 * i;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    } else if constexpr (L == Layout::Bytes3) {
        const uint8_t* p = planes[0] + 3 * i;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    } else if constexpr (L == Layout::Bytes4) {
        uint32_t v;
        std::memcpy(&v, planes[0] + 4 * i, 4);
        return v;
    } else {
        return uint32_t(planes[0][i]) | uint32_t(planes[1][i]) << 8 | uint32_t(planes[2][i]) << 16;
    }
}

template <Layout L>
static inline void StorePixel(uint8_t* const planes[3], int32_t i, uint32_t v) {
    if constexpr (L == Layout::Bytes1) {
        planes[0][i] = uint8_t(v);
    } else if constexpr (L == Layout::Bytes2) {
        uint8_t* p = planes[0] + 2 * i;
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    } else if constexpr (L == Layout::Bytes3) {
        uint8_t* p = planes[0] + 3 * i;
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    } else if constexpr (L == Layout::Bytes4) {
        std::memcpy(planes[0] + 4 * i, &v, 4);
    } else {
        planes[0][i] = uint8_t(v);
        planes[1][i] = uint8_t(v >> 8);
        planes[2][i] = uint8_t(v >> 16);
    }
}

static inline uint32_t Apply(uint32_t word, const Term& t) {
    return ((word << t.left) >> t.right) & t.mask;
}

template <Layout S, Layout D, int N, bool Keep>
static inline void RepackPixels(const RowPointers& row, int32_t first, int32_t end,
                                const RowParams& params) {
    const Term t0 = params.terms[0];
    const Term t1 = params.terms[1];
    const Term t2 = params.terms[2];
    const uint32_t keep = params.keepMask;
    // Copies: the stores could otherwise write the row record that the loop reads through.
    const uint8_t* const source[3] = {row.source[0], row.source[1], row.source[2]};
    uint8_t* const destination[3] = {row.destination[0], row.destination[1],
                                     row.destination[2]};
    for (int32_t i = first; i < end; ++i) {
        const uint32_t word = LoadPixel<S>(source, i);
        uint32_t out = Apply(word, t0);
        if constexpr (N > 1) {
            out |= Apply(word, t1) | Apply(word, t2);
        }
        if constexpr (Keep) {
            out |= LoadPixel<D>(destination, i) & keep;
        }
        StorePixel<D>(destination, i, out);
    }
}

}  // namespace pixel_rows
