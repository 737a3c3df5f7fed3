// The SSSE3 steps of 16 pixels and the walk over a row, shared by the SSSE3 loops and by the
// AVX2 level, which runs the same steps in the VEX encoding (three-operand forms spare the
// register copies and reloads that the older encoding needs). Included only by files of
// those levels: everything here carries the SSSE3 target.
#pragma once

#include <tmmintrin.h>

#include "vga/pixel/PixelRowKernels.h"

#define SSSE3_INLINE __attribute__((target("ssse3"), always_inline)) inline
// The registers of a step must stay in registers: -O2 alone leaves such loops rolled and
// the arrays on the stack.
#define SSSE3_UNROLL _Pragma("GCC unroll 4")

namespace pixel_rows {
namespace ssse3_steps {

SSSE3_INLINE __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Streaming stores need 16-byte aligned addresses: the loops reach one first.
template <bool Stream>
SSSE3_INLINE void Store(uint8_t* p, __m128i v) {
    if constexpr (Stream) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
}

// The 32-bit word of a mask, repeated over 16 bytes of 3-byte pixels that start `phase`
// bytes into a pixel.
SSSE3_INLINE __m128i ThreeBytePattern(uint32_t mask, int phase) {
    uint8_t bytes[16];
    for (int b = 0; b < 16; ++b) {
        bytes[b] = uint8_t(mask >> (8 * ((phase + b) % 3)));
    }
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

struct Masks {
    __m128i write;
    __m128i keep;
};

template <bool Keep>
SSSE3_INLINE __m128i Merge(__m128i value, __m128i old, const Masks& m) {
    if constexpr (Keep) {
        return _mm_or_si128(_mm_and_si128(value, m.write), _mm_and_si128(old, m.keep));
    } else {
        return value;
    }
}

// Runs the step over the whole 16-pixel steps of a row and the per-pixel code over the rest.
// With Stream, and where the destination's pixels can reach a 16-byte boundary, the first
// pixels go one at a time until they do, and the steps then stream.
template <Layout S, Layout D, int N, bool Keep, bool Stream, typename Step>
SSSE3_INLINE void WalkRow(const RowPointers& row, int32_t count, const RowParams& params,
                          const Step& step) {
    int32_t i = 0;
    if constexpr (Stream) {
        const int32_t head = PixelsToAlignment(step.d, Step::kPixelBytes, 16);
        if (head >= 0 && head + 16 <= count) {
            RepackPixels<S, D, N, Keep>(row, 0, head, params);
            for (i = head; i + 16 <= count; i += 16) {
                step.template Run<true>(i);
            }
            _mm_sfence();
        }
    }
    for (; i + 16 <= count; i += 16) {
        step.template Run<false>(i);
    }
    RepackPixels<S, D, N, Keep>(row, i, count, params);
}

// 3-byte pixels into 4-byte pixels whose bytes stay in place (BGR24 into BGR32, RGB24 into
// RGB32): three loads hold 16 pixels, byte alignment splits them into four groups of four,
// and one shuffle a group spreads the pixels and clears the fourth byte.
template <bool Keep>
struct InPlace3To4 {
    static constexpr int32_t kPixelBytes = 4;
    const uint8_t* s;
    uint8_t* d;
    __m128i spread;
    Masks m;

    SSSE3_INLINE InPlace3To4(const RowPointers& row, const RowParams& params)
        : s(row.source[0]),
          d(row.destination[0]),
          spread(_mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128)),
          m{_mm_set1_epi32(int(params.writeMask)), _mm_set1_epi32(int(params.keepMask))} {}

    template <bool Stream>
    SSSE3_INLINE void Run(int32_t i) const {
        const uint8_t* p = s + 3 * i;
        uint8_t* q = d + 4 * i;
        const __m128i a = Load(p);
        const __m128i b = Load(p + 16);
        const __m128i c = Load(p + 32);
        const __m128i v[4] = {a, _mm_alignr_epi8(b, a, 12), _mm_alignr_epi8(c, b, 8),
                              _mm_srli_si128(c, 4)};
        SSSE3_UNROLL
        for (int k = 0; k < 4; ++k) {
            const __m128i old = Keep ? Load(q + 16 * k) : _mm_setzero_si128();
            Store<Stream>(q + 16 * k, Merge<Keep>(_mm_shuffle_epi8(v[k], spread), old, m));
        }
    }
};

// 4-byte pixels into 3-byte pixels whose bytes stay in place (BGR32 into BGR24): each load's
// four pixels are packed by shuffles that put them straight where they belong in the three
// stores, so that only ORs join them.
template <bool Keep>
struct InPlace4To3 {
    static constexpr int32_t kPixelBytes = 3;
    const uint8_t* s;
    uint8_t* d;
    // Output bytes 0-11 from load 0; 12-15 and 16-23 from load 1; 24-31 and 32-35 from
    // load 2; 36-47 from load 3.
    __m128i pack0, pack1Low, pack1High, pack2Low, pack2High, pack3;
    Masks m[3];

    SSSE3_INLINE InPlace4To3(const RowPointers& row, const RowParams& params)
        : s(row.source[0]),
          d(row.destination[0]),
          pack0(_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128)),
          pack1Low(_mm_setr_epi8(-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
                                 -128, 0, 1, 2, 4)),
          pack1High(_mm_setr_epi8(5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128, -128, -128,
                                  -128, -128)),
          pack2Low(_mm_setr_epi8(-128, -128, -128, -128, -128, -128, -128, -128, 0, 1, 2, 4, 5, 6,
                                 8, 9)),
          pack2High(_mm_setr_epi8(10, 12, 13, 14, -128, -128, -128, -128, -128, -128, -128, -128,
                                  -128, -128, -128, -128)),
          pack3(_mm_setr_epi8(-128, -128, -128, -128, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14)) {
        SSSE3_UNROLL
        for (int k = 0; k < 3; ++k) {
            m[k] = {ThreeBytePattern(params.writeMask, 16 * k),
                    ThreeBytePattern(params.keepMask, 16 * k)};
        }
    }

    template <bool Stream>
    SSSE3_INLINE void Run(int32_t i) const {
        const uint8_t* p = s + 4 * i;
        uint8_t* q = d + 3 * i;
        const __m128i a = Load(p);
        const __m128i b = Load(p + 16);
        const __m128i c = Load(p + 32);
        const __m128i e = Load(p + 48);
        const __m128i out[3] = {
            _mm_or_si128(_mm_shuffle_epi8(a, pack0), _mm_shuffle_epi8(b, pack1Low)),
            _mm_or_si128(_mm_shuffle_epi8(b, pack1High), _mm_shuffle_epi8(c, pack2Low)),
            _mm_or_si128(_mm_shuffle_epi8(c, pack2High), _mm_shuffle_epi8(e, pack3))};
        SSSE3_UNROLL
        for (int k = 0; k < 3; ++k) {
            const __m128i old = Keep ? Load(q + 16 * k) : _mm_setzero_si128();
            Store<Stream>(q + 16 * k, Merge<Keep>(out[k], old, m[k]));
        }
    }
};

// Mono values into all three 8-bit components of 4-byte pixels: one shuffle spreads four
// values over four pixels.
template <bool Keep>
struct Broadcast1To4 {
    static constexpr int32_t kPixelBytes = 4;
    const uint8_t* s;
    uint8_t* d;
    __m128i spread[4];
    Masks m;

    SSSE3_INLINE Broadcast1To4(const RowPointers& row, const RowParams& params)
        : s(row.source[0]),
          d(row.destination[0]),
          m{_mm_set1_epi32(int(params.writeMask)), _mm_set1_epi32(int(params.keepMask))} {
        SSSE3_UNROLL
        for (int k = 0; k < 4; ++k) {
            // Byte j of the four lanes takes value 4k + lane.
            spread[k] = _mm_add_epi8(_mm_set1_epi8(char(4 * k)),
                                     _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3));
        }
    }

    template <bool Stream>
    SSSE3_INLINE void Run(int32_t i) const {
        const __m128i v = Load(s + i);
        uint8_t* q = d + 4 * i;
        SSSE3_UNROLL
        for (int k = 0; k < 4; ++k) {
            const __m128i old = Keep ? Load(q + 16 * k) : _mm_setzero_si128();
            const __m128i value = _mm_shuffle_epi8(v, spread[k]);
            Store<Stream>(q + 16 * k, Keep ? Merge<true>(value, old, m)
                                           : _mm_and_si128(value, m.write));
        }
    }
};

}  // namespace ssse3_steps
}  // namespace pixel_rows
