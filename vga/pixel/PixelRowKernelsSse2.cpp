// SSE2 row loops: 16 pixels per step in four registers of 32-bit lanes, the rest of the row
// through the per-pixel code. Only the functions here carry the SSE2 target, so the driver
// as a whole still runs on a processor without it (the converter then never calls them).
#include "vga/pixel/PixelRowKernels.h"

#if defined(__i386__) || defined(__x86_64__)

#include <emmintrin.h>

#define SSE2_INLINE __attribute__((target("sse2"), always_inline)) inline
// The four registers of a step must stay in registers: -O2 alone leaves such loops rolled
// and the arrays on the stack.
#define UNROLL _Pragma("GCC unroll 4")
#if defined(__i386__)
// Callers on 32-bit Windows promise only 4-byte stack alignment; the loops spill 16-byte values.
#define SSE2_ENTRY __attribute__((target("sse2"), force_align_arg_pointer))
#else
#define SSE2_ENTRY __attribute__((target("sse2")))
#endif

namespace pixel_rows {
namespace {

SSE2_INLINE __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

SSE2_INLINE void Store(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Four 3-byte pixels at p into four lanes, each lane's top byte zero. Two 8-byte loads at
// p and p + 6 and 64-bit shifts keep the work off the shuffle unit; the second load reads 2
// bytes past the pixels.
SSE2_INLINE __m128i Expand12(const uint8_t* p) {
    const __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 6)));
    const __m128i first = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    const __m128i second = _mm_set_epi32(0x00FFFFFF, 0, 0x00FFFFFF, 0);
    return _mm_or_si128(_mm_and_si128(v, first), _mm_and_si128(_mm_slli_epi64(v, 8), second));
}

// The same for the last four pixels of a row: the second load ends with the pixels, and is
// shifted down to where Expand12 has its bytes.
SSE2_INLINE __m128i Expand12Last(const uint8_t* p) {
    const __m128i v =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                           _mm_srli_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 4)),
                                          16));
    const __m128i first = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    const __m128i second = _mm_set_epi32(0x00FFFFFF, 0, 0x00FFFFFF, 0);
    return _mm_or_si128(_mm_and_si128(v, first), _mm_and_si128(_mm_slli_epi64(v, 8), second));
}

// Four lanes of 24-bit values into two 6-byte halves, in bytes 0-5 and 8-13.
SSE2_INLINE __m128i Halves12(__m128i v) {
    const __m128i first = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    const __m128i second = _mm_set_epi32(0x0000FFFF, int(0xFF000000), 0x0000FFFF, int(0xFF000000));
    return _mm_or_si128(_mm_and_si128(v, first), _mm_and_si128(_mm_srli_epi64(v, 8), second));
}

// The same, contiguous in bytes 0-11, bytes 12-15 zero.
SSE2_INLINE __m128i Compact12(__m128i v) {
    const __m128i q = Halves12(v);
    return _mm_or_si128(_mm_move_epi64(q),
                        _mm_slli_si128(_mm_unpackhi_epi64(q, _mm_setzero_si128()), 6));
}

// Unless Exact, 3-byte pixels are read up to 2 bytes past the 16 pixels.
template <Layout L, bool Exact = false>
SSE2_INLINE void Load16(const uint8_t* const planes[3], int32_t i, __m128i v[4]) {
    const __m128i zero = _mm_setzero_si128();
    if constexpr (L == Layout::Bytes1) {
        const __m128i b = Load(planes[0] + i);
        const __m128i lo = _mm_unpacklo_epi8(b, zero);
        const __m128i hi = _mm_unpackhi_epi8(b, zero);
        v[0] = _mm_unpacklo_epi16(lo, zero);
        v[1] = _mm_unpackhi_epi16(lo, zero);
        v[2] = _mm_unpacklo_epi16(hi, zero);
        v[3] = _mm_unpackhi_epi16(hi, zero);
    } else if constexpr (L == Layout::Bytes2) {
        const uint8_t* p = planes[0] + 2 * i;
        const __m128i a = Load(p);
        const __m128i b = Load(p + 16);
        v[0] = _mm_unpacklo_epi16(a, zero);
        v[1] = _mm_unpackhi_epi16(a, zero);
        v[2] = _mm_unpacklo_epi16(b, zero);
        v[3] = _mm_unpackhi_epi16(b, zero);
    } else if constexpr (L == Layout::Bytes3) {
        const uint8_t* p = planes[0] + 3 * i;
        v[0] = Expand12(p);
        v[1] = Expand12(p + 12);
        v[2] = Expand12(p + 24);
        v[3] = Exact ? Expand12Last(p + 36) : Expand12(p + 36);
    } else if constexpr (L == Layout::Bytes4) {
        const uint8_t* p = planes[0] + 4 * i;
        v[0] = Load(p);
        v[1] = Load(p + 16);
        v[2] = Load(p + 32);
        v[3] = Load(p + 48);
    } else {
        const __m128i r = Load(planes[0] + i);
        const __m128i g = Load(planes[1] + i);
        const __m128i b = Load(planes[2] + i);
        const __m128i rgLo = _mm_unpacklo_epi8(r, g);
        const __m128i rgHi = _mm_unpackhi_epi8(r, g);
        const __m128i bLo = _mm_unpacklo_epi8(b, zero);
        const __m128i bHi = _mm_unpackhi_epi8(b, zero);
        v[0] = _mm_unpacklo_epi16(rgLo, bLo);
        v[1] = _mm_unpackhi_epi16(rgLo, bLo);
        v[2] = _mm_unpacklo_epi16(rgHi, bHi);
        v[3] = _mm_unpackhi_epi16(rgHi, bHi);
    }
}

// 16 mono values, each repeated in all four bytes of its lane.
SSE2_INLINE void LoadBroadcast16(const uint8_t* p, __m128i v[4]) {
    const __m128i b = Load(p);
    const __m128i lo = _mm_unpacklo_epi8(b, b);
    const __m128i hi = _mm_unpackhi_epi8(b, b);
    v[0] = _mm_unpacklo_epi16(lo, lo);
    v[1] = _mm_unpackhi_epi16(lo, lo);
    v[2] = _mm_unpacklo_epi16(hi, hi);
    v[3] = _mm_unpackhi_epi16(hi, hi);
}

// The lanes hold values that fit the destination pixel (at most 8, 16 or 24 bits). Unless
// Exact, 3-byte pixels go out in 8-byte writes whose last 2 bytes the next write replaces,
// the last one 2 bytes past the 16 pixels; a loop that reads the destination back needs
// Exact.
template <Layout L, bool Exact>
SSE2_INLINE void Store16(uint8_t* const planes[3], int32_t i, const __m128i v[4]) {
    if constexpr (L == Layout::Bytes1) {
        Store(planes[0] + i,
              _mm_packus_epi16(_mm_packs_epi32(v[0], v[1]), _mm_packs_epi32(v[2], v[3])));
    } else if constexpr (L == Layout::Bytes2) {
        // packs saturates signed values: sign-extend the 16-bit values first.
        __m128i n[4];
        UNROLL
        for (int k = 0; k < 4; ++k) {
            n[k] = _mm_srai_epi32(_mm_slli_epi32(v[k], 16), 16);
        }
        uint8_t* p = planes[0] + 2 * i;
        Store(p, _mm_packs_epi32(n[0], n[1]));
        Store(p + 16, _mm_packs_epi32(n[2], n[3]));
    } else if constexpr (L == Layout::Bytes3 && !Exact) {
        uint8_t* p = planes[0] + 3 * i;
        UNROLL
        for (int k = 0; k < 4; ++k) {
            const __m128i h = Halves12(v[k]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 12 * k), h);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 12 * k + 6), _mm_unpackhi_epi64(h, h));
        }
    } else if constexpr (L == Layout::Bytes3) {
        const __m128i r0 = Compact12(v[0]);
        const __m128i r1 = Compact12(v[1]);
        const __m128i r2 = Compact12(v[2]);
        const __m128i r3 = Compact12(v[3]);
        uint8_t* p = planes[0] + 3 * i;
        Store(p, _mm_or_si128(r0, _mm_slli_si128(r1, 12)));
        Store(p + 16, _mm_or_si128(_mm_srli_si128(r1, 4), _mm_slli_si128(r2, 8)));
        Store(p + 32, _mm_or_si128(_mm_srli_si128(r2, 8), _mm_slli_si128(r3, 4)));
    } else if constexpr (L == Layout::Bytes4) {
        uint8_t* p = planes[0] + 4 * i;
        Store(p, v[0]);
        Store(p + 16, v[1]);
        Store(p + 32, v[2]);
        Store(p + 48, v[3]);
    } else {
        const __m128i byteMask = _mm_set1_epi32(0xFF);
        UNROLL
        for (int plane = 0; plane < 3; ++plane) {
            const __m128i count = _mm_cvtsi32_si128(8 * plane);
            __m128i b[4];
            UNROLL
            for (int k = 0; k < 4; ++k) {
                b[k] = _mm_and_si128(_mm_srl_epi32(v[k], count), byteMask);
            }
            Store(planes[plane] + i,
                  _mm_packus_epi16(_mm_packs_epi32(b[0], b[1]), _mm_packs_epi32(b[2], b[3])));
        }
    }
}

struct Terms {
    __m128i left[3];
    __m128i right[3];
    __m128i mask[3];
    __m128i writeMask;
    __m128i keep;
};

// Shifts by a register cost two operations each, by a constant one. These are the shift
// patterns of the conversions between the 8-bit component layouts and RGB16 or RGB15 (and
// from BGR into mono), which get loops of their own; everything else shifts by register.
struct Shift {
    int left;
    int right;
};
constexpr Shift kFixedShifts[][3] = {
    {{0, 8}, {0, 5}, {0, 3}},   // red at bit 16, green at 8, blue at 0 into RGB16
    {{8, 0}, {5, 0}, {3, 0}},   // RGB16 into red at 16, green at 8, blue at 0
    {{0, 9}, {0, 6}, {0, 3}},   // ... into RGB15
    {{9, 0}, {6, 0}, {3, 0}},   // RGB15 into ...
    {{0, 16}, {0, 0}, {0, 0}},  // the byte at bit 16 into mono
};
constexpr int kRegisterShifts = -1;

template <int F>
SSE2_INLINE __m128i ApplyTerm(__m128i v, const Terms& t, int k) {
    if constexpr (F == kRegisterShifts) {
        return _mm_and_si128(_mm_srl_epi32(_mm_sll_epi32(v, t.left[k]), t.right[k]), t.mask[k]);
    } else {
        const Shift s = kFixedShifts[F][k];
        __m128i w = v;
        if (s.left) w = _mm_slli_epi32(w, s.left);
        if (s.right) w = _mm_srli_epi32(w, s.right);
        return _mm_and_si128(w, t.mask[k]);
    }
}

// 3-byte pixels are loaded and stored up to 2 bytes beyond the 16 pixels of a step, except
// in the last step of a row.
template <Layout S, Layout D>
constexpr bool Overreaches() {
    return S == Layout::Bytes3 || D == Layout::Bytes3;
}

template <Layout S, Layout D, int N, bool Keep, Shape H, int F, bool Exact>
SSE2_INLINE void RepackStep(const uint8_t* const source[3], uint8_t* const destination[3],
                            int32_t i, const Terms& t) {
    __m128i v[4];
    if constexpr (H == Shape::Broadcast) {
        LoadBroadcast16(source[0] + i, v);
    } else {
        Load16<S, Exact>(source, i, v);
    }
    __m128i out[4];
    UNROLL
    for (int k = 0; k < 4; ++k) {
        if constexpr (H != Shape::Terms) {
            out[k] = _mm_and_si128(v[k], t.writeMask);
        } else if constexpr (N == 1) {
            out[k] = ApplyTerm<F>(v[k], t, 0);
        } else {
            out[k] = _mm_or_si128(ApplyTerm<F>(v[k], t, 0),
                                  _mm_or_si128(ApplyTerm<F>(v[k], t, 1), ApplyTerm<F>(v[k], t, 2)));
        }
    }
    if constexpr (Keep) {
        __m128i old[4];
        Load16<D, true>(destination, i, old);
        UNROLL
        for (int k = 0; k < 4; ++k) {
            out[k] = _mm_or_si128(out[k], _mm_and_si128(old[k], t.keep));
        }
    }
    Store16<D, Keep || Exact>(destination, i, out);
}

template <Layout S, Layout D, int N, bool Keep, Shape H, int F = kRegisterShifts>
SSE2_ENTRY void RepackRowSse2(const RowPointers& row, int32_t count, const RowParams& params) {
    Terms t;
    UNROLL
    for (int k = 0; k < 3; ++k) {
        t.left[k] = _mm_cvtsi32_si128(int(params.terms[k].left));
        t.right[k] = _mm_cvtsi32_si128(int(params.terms[k].right));
        t.mask[k] = _mm_set1_epi32(int(params.terms[k].mask));
    }
    t.writeMask = _mm_set1_epi32(int(params.writeMask));
    t.keep = _mm_set1_epi32(int(params.keepMask));
    // Copies: the stores could otherwise write the row record that the loop reads through.
    const uint8_t* const source[3] = {row.source[0], row.source[1], row.source[2]};
    uint8_t* const destination[3] = {row.destination[0], row.destination[1],
                                     row.destination[2]};
    constexpr bool over = Overreaches<S, D>();
    int32_t i = 0;
    for (; i + 16 + (over ? 1 : 0) <= count; i += 16) {
        RepackStep<S, D, N, Keep, H, F, false>(source, destination, i, t);
    }
    if constexpr (over) {
        if (i + 16 <= count) {
            RepackStep<S, D, N, Keep, H, F, true>(source, destination, i, t);
            i += 16;
        }
    }
    RepackPixels<S, D, N, Keep>(row, i, count, params);
}

template <Layout S, Layout D>
RowKernel ByForm(const RepackForm& form) {
    if (form.terms == 1) {
        return form.keep ? &RepackRowSse2<S, D, 1, true, Shape::Terms>
                         : &RepackRowSse2<S, D, 1, false, Shape::Terms>;
    }
    return form.keep ? &RepackRowSse2<S, D, 3, true, Shape::Terms>
                     : &RepackRowSse2<S, D, 3, false, Shape::Terms>;
}

template <Layout S>
RowKernel ByDestination(Layout destination, const RepackForm& form) {
    switch (destination) {
    case Layout::Bytes1: return &RepackRowSse2<S, Layout::Bytes1, 1, false, Shape::Terms>;
    case Layout::Bytes2: return ByForm<S, Layout::Bytes2>(form);
    case Layout::Bytes3: return ByForm<S, Layout::Bytes3>(form);
    case Layout::Bytes4: return ByForm<S, Layout::Bytes4>(form);
    case Layout::Planes3:
        return form.terms == 1 ? &RepackRowSse2<S, Layout::Planes3, 1, false, Shape::Terms>
                               : &RepackRowSse2<S, Layout::Planes3, 3, false, Shape::Terms>;
    }
    return nullptr;
}

// The two cheap shapes, for the layouts where they occur: bytes that stay in place between
// the 3- and 4-byte layouts (and into mono), and mono into 8-bit components.
// The per-pixel tail still applies the terms: three for a broadcast value.
template <Layout S, Shape H>
RowKernel Cheap(Layout destination, bool keep) {
    constexpr int N = H == Shape::Broadcast ? 3 : 1;
    switch (destination) {
    case Layout::Bytes1:
        return H == Shape::InPlace ? &RepackRowSse2<S, Layout::Bytes1, 1, false, H> : nullptr;
    case Layout::Bytes3:
        return keep ? &RepackRowSse2<S, Layout::Bytes3, N, true, H>
                    : &RepackRowSse2<S, Layout::Bytes3, N, false, H>;
    case Layout::Bytes4:
        return keep ? &RepackRowSse2<S, Layout::Bytes4, N, true, H>
                    : &RepackRowSse2<S, Layout::Bytes4, N, false, H>;
    default: return nullptr;
    }
}

// One byte out of every Stride source bytes into consecutive destination bytes (the luma or
// one chroma of packed YUV). Pairs have their byte in a constant place, Offset.
template <int Stride, int Offset = -1>
SSE2_ENTRY void GatherRowSse2(const RowPointers& row, int32_t count, const RowParams& params) {
    const uint8_t* s = row.source[0];
    uint8_t* d = row.destination[0];
    const __m128i shift = _mm_cvtsi32_si128(8 * params.srcOffset);
    // A chroma value of a half pair at the end of a row has no following bytes in the row:
    // leave at least one value to the per-byte loop so that no load runs past it.
    const int32_t reserve = Stride == 4 ? 1 : 0;
    int32_t i = 0;
    for (; i + 16 + reserve <= count; i += 16) {
        if constexpr (Stride == 2) {
            // A mask or one constant shift: a shift by a register count costs more.
            __m128i a, b;
            if constexpr (Offset == 0) {
                const __m128i byteMask = _mm_set1_epi16(0xFF);
                a = _mm_and_si128(Load(s + 2 * i), byteMask);
                b = _mm_and_si128(Load(s + 2 * i + 16), byteMask);
            } else {
                a = _mm_srli_epi16(Load(s + 2 * i), 8);
                b = _mm_srli_epi16(Load(s + 2 * i + 16), 8);
            }
            Store(d + i, _mm_packus_epi16(a, b));
        } else {
            const __m128i byteMask = _mm_set1_epi32(0xFF);
            __m128i v[4];
            UNROLL
            for (int k = 0; k < 4; ++k) {
                v[k] = _mm_and_si128(_mm_srl_epi32(Load(s + 4 * i + 16 * k), shift), byteMask);
            }
            Store(d + i,
                  _mm_packus_epi16(_mm_packs_epi32(v[0], v[1]), _mm_packs_epi32(v[2], v[3])));
        }
    }
    for (; i < count; ++i) {
        d[i] = s[i * Stride + params.srcOffset];
    }
}

// Dedicated loops for the most common conversions, picked only when the terms, masks and
// kept bits are exactly the ones they implement; each does the work of the generic loop in
// fewer operations and loads only the bytes of its pixels.

SSE2_INLINE __m128 Ps(__m128i v) {
    return _mm_castsi128_ps(v);
}

// BGR24 into mono: byte 2 of every pixel. 48 bytes hold four 12-byte groups of four pixels,
// and the wanted bytes of a group lie at fixed places in its three words: byte 2 of the
// first, byte 1 of the second, bytes 0 and 3 of the third. Gathering the first, second and
// third words of the four groups into three registers takes seven word shuffles, after
// which the bytes come together with shifts and masks, far fewer shuffles than sorting all
// 48 bytes.
SSE2_ENTRY void Bgr24ToMonoRowSse2(const RowPointers& row, int32_t count,
                                   const RowParams& params) {
    const uint8_t* s = row.source[0];
    uint8_t* d = row.destination[0];
    const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
    const __m128i byte1 = _mm_set1_epi32(0x0000FF00);
    const __m128i byte3 = _mm_set1_epi32(int(0xFF000000));
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const uint8_t* p = s + 3 * i;
        const __m128 a = Ps(Load(p));
        const __m128 b = Ps(Load(p + 16));
        const __m128 c = Ps(Load(p + 32));
        // Words of the groups: a0 a1 a2 | a3 b0 b1 | b2 b3 c0 | c1 c2 c3.
        const __m128 b2c1 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2));
        const __m128i first = _mm_castps_si128(_mm_shuffle_ps(a, b2c1, _MM_SHUFFLE(2, 0, 3, 0)));
        const __m128 a1b0 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1));
        const __m128 b3c2 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3));
        const __m128i second =
            _mm_castps_si128(_mm_shuffle_ps(a1b0, b3c2, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128 a2b1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2));
        const __m128i third = _mm_castps_si128(_mm_shuffle_ps(a2b1, c, _MM_SHUFFLE(3, 0, 2, 0)));
        const __m128i even =
            _mm_and_si128(_mm_or_si128(_mm_srli_epi32(first, 16), _mm_slli_epi32(third, 16)),
                          lowBytes);
        const __m128i odd =
            _mm_or_si128(_mm_and_si128(second, byte1), _mm_and_si128(third, byte3));
        Store(d + i, _mm_or_si128(even, odd));
    }
    RepackPixels<Layout::Bytes3, Layout::Bytes1, 1, false>(row, i, count, params);
}

// BGR32 into RGB16, the top bits of each component. Red and blue are masked and shifted
// into place by one multiply-add of the two 16-bit halves of a pixel; the result less 0x8000
// fits a signed pack, and the bias comes off again in 16 bits.
SSE2_INLINE __m128i Bgr32To16Biased(__m128i v) {
    const __m128i rb = _mm_and_si128(v, _mm_set1_epi32(0x00F800F8));
    const __m128i rbPlaced = _mm_srli_epi32(_mm_madd_epi16(rb, _mm_set1_epi32(0x08000001)), 3);
    const __m128i g = _mm_srli_epi32(_mm_and_si128(v, _mm_set1_epi32(0xFC00)), 5);
    return _mm_sub_epi32(_mm_or_si128(rbPlaced, g), _mm_set1_epi32(0x8000));
}

SSE2_ENTRY void Bgr32ToRgb16RowSse2(const RowPointers& row, int32_t count,
                                    const RowParams& params) {
    const uint8_t* s = row.source[0];
    uint8_t* d = row.destination[0];
    const __m128i bias = _mm_set1_epi16(int16_t(0x8000));
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const uint8_t* p = s + 4 * i;
        uint8_t* q = d + 2 * i;
        Store(q, _mm_xor_si128(_mm_packs_epi32(Bgr32To16Biased(Load(p)),
                                               Bgr32To16Biased(Load(p + 16))),
                               bias));
        Store(q + 16, _mm_xor_si128(_mm_packs_epi32(Bgr32To16Biased(Load(p + 32)),
                                                    Bgr32To16Biased(Load(p + 48))),
                                    bias));
    }
    RepackPixels<Layout::Bytes4, Layout::Bytes2, 3, false>(row, i, count, params);
}

// RGB16 into BGR32 keeping the X byte: the blue and green bytes and the red byte are built
// in 16-bit lanes, eight pixels at a time, and only then interleaved into pixels.
SSE2_ENTRY void Rgb16ToBgr32RowSse2(const RowPointers& row, int32_t count,
                                    const RowParams& params) {
    const uint8_t* s = row.source[0];
    uint8_t* d = row.destination[0];
    const __m128i keep = _mm_set1_epi32(int(0xFF000000));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i w = Load(s + 2 * i);
        const __m128i g = _mm_and_si128(_mm_slli_epi16(w, 5), _mm_set1_epi16(int16_t(0xFC00)));
        const __m128i b = _mm_and_si128(_mm_slli_epi16(w, 3), _mm_set1_epi16(0xF8));
        const __m128i gb = _mm_or_si128(g, b);
        const __m128i r = _mm_srli_epi16(_mm_and_si128(w, _mm_set1_epi16(int16_t(0xF800))), 8);
        uint8_t* q = d + 4 * i;
        Store(q, _mm_or_si128(_mm_unpacklo_epi16(gb, r), _mm_and_si128(Load(q), keep)));
        Store(q + 16, _mm_or_si128(_mm_unpackhi_epi16(gb, r), _mm_and_si128(Load(q + 16), keep)));
    }
    RepackPixels<Layout::Bytes2, Layout::Bytes4, 3, true>(row, i, count, params);
}

RowKernel DedicatedKernel(Layout source, Layout destination, const RepackForm& form,
                          const RowParams& params) {
    if (source == Layout::Bytes3 && destination == Layout::Bytes1 && form.terms == 1 &&
        SameTerms(params, kRedByteTerms, 0xFF, 0)) {
        return &Bgr24ToMonoRowSse2;
    }
    if (source == Layout::Bytes4 && destination == Layout::Bytes2 && form.terms == 3 &&
        SameTerms(params, kBgr32ToRgb16Terms, kBgr32ToRgb16Write, 0)) {
        return &Bgr32ToRgb16RowSse2;
    }
    if (source == Layout::Bytes2 && destination == Layout::Bytes4 && form.terms == 3 &&
        SameTerms(params, kRgb16ToBgr32Terms, kRgb16ToBgr32Write, kRgb16ToBgr32Keep)) {
        return &Rgb16ToBgr32RowSse2;
    }
    return nullptr;
}

}  // namespace

int FixedShiftsOf(const RowParams& params, int terms) {
    for (int f = 0; f < int(sizeof kFixedShifts / sizeof kFixedShifts[0]); ++f) {
        bool same = true;
        for (int k = 0; k < 3; ++k) {
            const Shift want = k < terms ? kFixedShifts[f][k] : Shift{0, 0};
            const Term& t = params.terms[k];
            same = same && int(t.left) == want.left && int(t.right) == want.right &&
                   (k < terms) == (t.mask != 0);
        }
        if (same) {
            return f;
        }
    }
    return kRegisterShifts;
}

template <int F>
RowKernel WideInto16(Layout source) {
    return source == Layout::Bytes3
               ? &RepackRowSse2<Layout::Bytes3, Layout::Bytes2, 3, false, Shape::Terms, F>
               : &RepackRowSse2<Layout::Bytes4, Layout::Bytes2, 3, false, Shape::Terms, F>;
}

// A 16-bit source into 24 bits, or into 32 bits keeping the X byte.
template <int F>
RowKernel SixteenIntoWide(Layout destination) {
    return destination == Layout::Bytes3
               ? &RepackRowSse2<Layout::Bytes2, Layout::Bytes3, 3, false, Shape::Terms, F>
               : &RepackRowSse2<Layout::Bytes2, Layout::Bytes4, 3, true, Shape::Terms, F>;
}

// Only the layouts that the fixed patterns occur with.
RowKernel FixedKernel(Layout source, Layout destination, const RepackForm& form,
                      const RowParams& params) {
    if (form.shape != Shape::Terms) {
        return nullptr;
    }
    const int f = FixedShiftsOf(params, form.terms == 1 ? 1 : 3);
    const bool wide = source == Layout::Bytes3 || source == Layout::Bytes4;
    if (wide && destination == Layout::Bytes2 && !form.keep) {
        if (f == 0) return WideInto16<0>(source);
        if (f == 2) return WideInto16<2>(source);
    }
    if (source == Layout::Bytes2 && ((destination == Layout::Bytes3 && !form.keep) ||
                                     (destination == Layout::Bytes4 && form.keep))) {
        if (f == 1) return SixteenIntoWide<1>(destination);
        if (f == 3) return SixteenIntoWide<3>(destination);
    }
    if (f == 4 && wide && destination == Layout::Bytes1) {
        return source == Layout::Bytes3
                   ? &RepackRowSse2<Layout::Bytes3, Layout::Bytes1, 1, false, Shape::Terms, 4>
                   : &RepackRowSse2<Layout::Bytes4, Layout::Bytes1, 1, false, Shape::Terms, 4>;
    }
    return nullptr;
}

RowKernel Sse2RepackKernel(Layout source, Layout destination, const RepackForm& form,
                           const RowParams& params) {
    if (RowKernel dedicated = DedicatedKernel(source, destination, form, params)) {
        return dedicated;
    }
    if (RowKernel fixed = FixedKernel(source, destination, form, params)) {
        return fixed;
    }
    RowKernel cheap = nullptr;
    if (form.shape == Shape::InPlace && source == Layout::Bytes3) {
        cheap = Cheap<Layout::Bytes3, Shape::InPlace>(destination, form.keep);
    } else if (form.shape == Shape::InPlace && source == Layout::Bytes4) {
        cheap = Cheap<Layout::Bytes4, Shape::InPlace>(destination, form.keep);
    } else if (form.shape == Shape::Broadcast && source == Layout::Bytes1) {
        cheap = Cheap<Layout::Bytes1, Shape::Broadcast>(destination, form.keep);
    }
    if (cheap) {
        return cheap;
    }
    switch (source) {
    case Layout::Bytes1: return ByDestination<Layout::Bytes1>(destination, form);
    case Layout::Bytes2: return ByDestination<Layout::Bytes2>(destination, form);
    case Layout::Bytes3: return ByDestination<Layout::Bytes3>(destination, form);
    case Layout::Bytes4: return ByDestination<Layout::Bytes4>(destination, form);
    case Layout::Planes3: return ByDestination<Layout::Planes3>(destination, form);
    }
    return nullptr;
}

// Four registers a step; the last register's worth is loaded from the end of the block,
// overlapping bytes already copied, so that no load or store reaches past it.
SSE2_ENTRY void Sse2CopyBytes(uint8_t* destination, const uint8_t* source, size_t bytes) {
    if (bytes < 16 || bytes >= kVectorCopyBytes) {
        std::memcpy(destination, source, bytes);
        return;
    }
    size_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        const __m128i a = Load(source + i);
        const __m128i b = Load(source + i + 16);
        const __m128i c = Load(source + i + 32);
        const __m128i e = Load(source + i + 48);
        Store(destination + i, a);
        Store(destination + i + 16, b);
        Store(destination + i + 32, c);
        Store(destination + i + 48, e);
    }
    for (; i + 16 <= bytes; i += 16) {
        Store(destination + i, Load(source + i));
    }
    if (i < bytes) {
        Store(destination + bytes - 16, Load(source + bytes - 16));
    }
}

RowKernel Sse2StridedBytesKernel(const RowParams& params) {
    if (params.dstStride != 1 || params.dstOffset != 0 || params.srcOffset < 0 ||
        params.srcOffset >= params.srcStride) {
        return nullptr;
    }
    if (params.srcStride == 2) {
        return params.srcOffset == 0 ? &GatherRowSse2<2, 0> : &GatherRowSse2<2, 1>;
    }
    if (params.srcStride == 4) {
        return &GatherRowSse2<4>;
    }
    return nullptr;
}

}  // namespace pixel_rows

#else

namespace pixel_rows {
RowKernel Sse2RepackKernel(Layout, Layout, const RepackForm&, const RowParams&) {
    return nullptr;
}
RowKernel Sse2StridedBytesKernel(const RowParams&) {
    return nullptr;
}
void Sse2CopyBytes(uint8_t* destination, const uint8_t* source, size_t bytes) {
    std::memcpy(destination, source, bytes);
}
}  // namespace pixel_rows

#endif
