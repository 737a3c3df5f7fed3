// AVX2 row loops: 32-byte registers for the conversions whose work stays within 16-bit or
// 32-bit lanes (mono into 32-bit pixels, RGB16 to and from BGR32, the luma and chroma of
// packed YUV). The repacking between 3- and 4-byte pixels would need shuffles across the two
// halves of a register: it runs the SSSE3 steps, in the VEX encoding of this level (measured
// about a fifth faster than the older encoding). Only the functions here carry the AVX2 target;
// the converter calls them only where the processor has AVX2 and the operating system saves
// the upper register halves.
#include "vga/pixel/PixelRowKernels.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#include "vga/pixel/PixelRowStepsSsse3.h"

#define AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
// The registers of a step must stay in registers: -O2 alone leaves such loops rolled and
// the arrays on the stack.
#define UNROLL _Pragma("GCC unroll 4")
#if defined(__i386__)
// Callers on 32-bit Windows promise only 4-byte stack alignment.
#define AVX2_ENTRY __attribute__((target("avx2"), force_align_arg_pointer))
#else
#define AVX2_ENTRY __attribute__((target("avx2")))
#endif

namespace pixel_rows {
namespace {

AVX2_INLINE __m256i Load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Streaming stores need 32-byte aligned addresses: the loops reach one first.
template <bool Stream>
AVX2_INLINE void Store(uint8_t* p, __m256i v) {
    if constexpr (Stream) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
}

// The 64-bit quarters in the order 0, 2, 1, 3: undoes (or prepares) the interleaving of the
// two register halves by the in-half packs and unpacks.
AVX2_INLINE __m256i Quarters0213(__m256i v) {
    return _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 1, 2, 0));
}

// Runs the step over the whole steps of a row and the step's per-pixel code over the rest.
// With Stream, and where the destination's pixels can reach a 32-byte boundary, the first
// pixels go one at a time until they do, and the steps then stream.
template <bool Stream, typename Step>
AVX2_INLINE void WalkRow(int32_t count, const Step& step) {
    constexpr int32_t n = Step::kPixels;
    const int32_t last = count - Step::kReserve;
    int32_t i = 0;
    if constexpr (Stream) {
        const int32_t head = PixelsToAlignment(step.d, Step::kPixelBytes, 32);
        if (head >= 0 && head + n <= last) {
            step.Pixels(0, head);
            for (i = head; i + n <= last; i += n) {
                step.template Run<true>(i);
            }
            _mm_sfence();
        }
    }
    for (; i + n <= last; i += n) {
        step.template Run<false>(i);
    }
    step.Pixels(i, count);
}

// The per-pixel code of a repacking step, for the head and tail of a row.
template <Layout S, Layout D, int N, bool Keep>
struct RepackTail {
    const RowPointers& row;
    const RowParams& params;
    void Pixels(int32_t first, int32_t end) const {
        RepackPixels<S, D, N, Keep>(row, first, end, params);
    }
};

// Mono values into all three 8-bit components of 4-byte pixels: 16 values in both register
// halves, and one shuffle per 8 pixels.
template <bool Keep>
struct Broadcast1To4 : RepackTail<Layout::Bytes1, Layout::Bytes4, 3, Keep> {
    static constexpr int32_t kPixels = 16;
    static constexpr int32_t kPixelBytes = 4;
    static constexpr int32_t kReserve = 0;
    const uint8_t* s;
    uint8_t* d;
    __m256i spreadLow, spreadHigh, write, keep;

    AVX2_INLINE Broadcast1To4(const RowPointers& row, const RowParams& params)
        : RepackTail<Layout::Bytes1, Layout::Bytes4, 3, Keep>{row, params},
          s(row.source[0]),
          d(row.destination[0]),
          spreadLow(_mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4,
                                     5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7)),
          spreadHigh(_mm256_add_epi8(spreadLow, _mm256_set1_epi8(8))),
          write(_mm256_set1_epi32(int(params.writeMask))),
          keep(_mm256_set1_epi32(int(params.keepMask))) {}

    AVX2_INLINE __m256i Merge(__m256i value, const uint8_t* q) const {
        value = _mm256_and_si256(value, write);
        if constexpr (Keep) {
            value = _mm256_or_si256(value, _mm256_and_si256(Load(q), keep));
        }
        return value;
    }

    template <bool Stream>
    AVX2_INLINE void Run(int32_t i) const {
        const __m256i v =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        uint8_t* q = d + 4 * i;
        Store<Stream>(q, Merge(_mm256_shuffle_epi8(v, spreadLow), q));
        Store<Stream>(q + 32, Merge(_mm256_shuffle_epi8(v, spreadHigh), q + 32));
    }
};

// RGB16 into BGR32 keeping the X byte: the blue and green bytes and the red byte are built in
// 16-bit lanes and then interleaved into pixels.
struct Rgb16ToBgr32 : RepackTail<Layout::Bytes2, Layout::Bytes4, 3, true> {
    static constexpr int32_t kPixels = 16;
    static constexpr int32_t kPixelBytes = 4;
    static constexpr int32_t kReserve = 0;
    const uint8_t* s;
    uint8_t* d;

    AVX2_INLINE Rgb16ToBgr32(const RowPointers& row, const RowParams& params)
        : RepackTail{row, params}, s(row.source[0]), d(row.destination[0]) {}

    template <bool Stream>
    AVX2_INLINE void Run(int32_t i) const {
        const __m256i w = Quarters0213(Load(s + 2 * i));
        const __m256i g =
            _mm256_and_si256(_mm256_slli_epi16(w, 5), _mm256_set1_epi16(int16_t(0xFC00)));
        const __m256i b = _mm256_and_si256(_mm256_slli_epi16(w, 3), _mm256_set1_epi16(0xF8));
        const __m256i gb = _mm256_or_si256(g, b);
        const __m256i r =
            _mm256_srli_epi16(_mm256_and_si256(w, _mm256_set1_epi16(int16_t(0xF800))), 8);
        const __m256i keep = _mm256_set1_epi32(int(0xFF000000));
        uint8_t* q = d + 4 * i;
        Store<Stream>(q, _mm256_or_si256(_mm256_unpacklo_epi16(gb, r),
                                         _mm256_and_si256(Load(q), keep)));
        Store<Stream>(q + 32, _mm256_or_si256(_mm256_unpackhi_epi16(gb, r),
                                              _mm256_and_si256(Load(q + 32), keep)));
    }
};

// BGR32 into RGB16, the top bits of each component: red and blue are placed by one
// multiply-add of the two 16-bit halves of a pixel; less 0x8000 the result fits a signed
// pack, and the bias comes off again in 16 bits.
struct Bgr32ToRgb16 : RepackTail<Layout::Bytes4, Layout::Bytes2, 3, false> {
    static constexpr int32_t kPixels = 16;
    static constexpr int32_t kPixelBytes = 2;
    static constexpr int32_t kReserve = 0;
    const uint8_t* s;
    uint8_t* d;

    AVX2_INLINE Bgr32ToRgb16(const RowPointers& row, const RowParams& params)
        : RepackTail{row, params}, s(row.source[0]), d(row.destination[0]) {}

    static AVX2_INLINE __m256i Biased(__m256i v) {
        const __m256i rb = _mm256_and_si256(v, _mm256_set1_epi32(0x00F800F8));
        const __m256i placed =
            _mm256_srli_epi32(_mm256_madd_epi16(rb, _mm256_set1_epi32(0x08000001)), 3);
        const __m256i g = _mm256_srli_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0xFC00)), 5);
        return _mm256_sub_epi32(_mm256_or_si256(placed, g), _mm256_set1_epi32(0x8000));
    }

    template <bool Stream>
    AVX2_INLINE void Run(int32_t i) const {
        const uint8_t* p = s + 4 * i;
        const __m256i packed = _mm256_packs_epi32(Biased(Load(p)), Biased(Load(p + 32)));
        Store<Stream>(d + 2 * i, _mm256_xor_si256(Quarters0213(packed),
                                                  _mm256_set1_epi16(int16_t(0x8000))));
    }
};

// One byte out of every Stride source bytes into consecutive destination bytes. Pairs have
// their byte in a constant place (Offset, 0 or 1), so that a mask or one constant shift takes
// it: a shift by a register count costs twice the operations.
template <int Stride, int Offset = -1>
struct Gather {
    static constexpr int32_t kPixels = 32;
    static constexpr int32_t kPixelBytes = 1;
    // A chroma value of a half pair at the end of a row has no following bytes in the row:
    // the last value goes through the per-byte code so that no load runs past it.
    static constexpr int32_t kReserve = Stride == 4 ? 1 : 0;
    const uint8_t* s;
    uint8_t* d;
    int32_t offset;
    __m128i shift;

    AVX2_INLINE Gather(const RowPointers& row, const RowParams& params)
        : s(row.source[0]),
          d(row.destination[0]),
          offset(params.srcOffset),
          shift(_mm_cvtsi32_si128(8 * params.srcOffset)) {}

    void Pixels(int32_t first, int32_t end) const {
        for (int32_t i = first; i < end; ++i) {
            d[i] = s[i * Stride + offset];
        }
    }

    template <bool Stream>
    AVX2_INLINE void Run(int32_t i) const {
        const uint8_t* p = s + Stride * i;
        if constexpr (Stride == 2) {
            static_assert(Offset == 0 || Offset == 1, "a pair has two bytes");
            __m256i a, b;
            if constexpr (Offset == 0) {
                const __m256i byteMask = _mm256_set1_epi16(0xFF);
                a = _mm256_and_si256(Load(p), byteMask);
                b = _mm256_and_si256(Load(p + 32), byteMask);
            } else {
                a = _mm256_srli_epi16(Load(p), 8);
                b = _mm256_srli_epi16(Load(p + 32), 8);
            }
            Store<Stream>(d + i, Quarters0213(_mm256_packus_epi16(a, b)));
        } else {
            const __m256i byteMask = _mm256_set1_epi32(0xFF);
            __m256i v[4];
            UNROLL
            for (int k = 0; k < 4; ++k) {
                v[k] = _mm256_and_si256(_mm256_srl_epi32(Load(p + 32 * k), shift), byteMask);
            }
            // The packs interleave the halves: dwords 0-3 of the result hold values 0-3,
            // 8-11, 16-19, 24-27 and dwords 4-7 the others.
            const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(v[0], v[1]),
                                                       _mm256_packs_epi32(v[2], v[3]));
            Store<Stream>(d + i, _mm256_permutevar8x32_epi32(
                                     packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
        }
    }
};

template <typename Step, bool Stream>
AVX2_ENTRY void RowAvx2(const RowPointers& row, int32_t count, const RowParams& params) {
    const Step step(row, params);
    WalkRow<Stream>(count, step);
}

template <typename Step>
RowKernel Pick(bool stream) {
    return stream ? &RowAvx2<Step, true> : &RowAvx2<Step, false>;
}

template <template <bool> class Step, Layout S, Layout D, int N, bool Keep, bool Stream>
AVX2_ENTRY void Row128Avx2(const RowPointers& row, int32_t count, const RowParams& params) {
    const Step<Keep> step(row, params);
    ssse3_steps::WalkRow<S, D, N, Keep, Stream>(row, count, params, step);
}

// As in the SSSE3 loops, a loop that reads the destination back never streams.
template <template <bool> class Step, Layout S, Layout D>
RowKernel Pick128(bool keep, bool stream) {
    if (keep) {
        return &Row128Avx2<Step, S, D, 1, true, false>;
    }
    return stream ? &Row128Avx2<Step, S, D, 1, false, true>
                  : &Row128Avx2<Step, S, D, 1, false, false>;
}

}  // namespace

RowKernel Avx2RepackKernel(Layout source, Layout destination, const RepackForm& form,
                           const RowParams& params, bool stream) {
    // A loop that reads the destination back has its lines in the cache already: streaming
    // stores would only evict them again (measured slower from memory).
    if (form.shape == Shape::Broadcast && source == Layout::Bytes1 &&
        destination == Layout::Bytes4) {
        return form.keep ? Pick<Broadcast1To4<true>>(false) : Pick<Broadcast1To4<false>>(stream);
    }
    // Without kept bits the in-place steps write the three components and clear the X byte.
    const bool inPlace =
        form.shape == Shape::InPlace && (form.keep || params.writeMask == 0x00FFFFFF);
    if (inPlace && source == Layout::Bytes3 && destination == Layout::Bytes4) {
        return Pick128<ssse3_steps::InPlace3To4, Layout::Bytes3, Layout::Bytes4>(form.keep,
                                                                                 stream);
    }
    if (inPlace && source == Layout::Bytes4 && destination == Layout::Bytes3) {
        return Pick128<ssse3_steps::InPlace4To3, Layout::Bytes4, Layout::Bytes3>(form.keep,
                                                                                 stream);
    }
    if (source == Layout::Bytes4 && destination == Layout::Bytes2 && form.terms == 3 &&
        SameTerms(params, kBgr32ToRgb16Terms, kBgr32ToRgb16Write, 0)) {
        return Pick<Bgr32ToRgb16>(stream);
    }
    if (source == Layout::Bytes2 && destination == Layout::Bytes4 && form.terms == 3 &&
        SameTerms(params, kRgb16ToBgr32Terms, kRgb16ToBgr32Write, kRgb16ToBgr32Keep)) {
        return Pick<Rgb16ToBgr32>(false);
    }
    return nullptr;
}

// As Sse2CopyBytes, with 32-byte registers.
AVX2_ENTRY void Avx2CopyBytes(uint8_t* destination, const uint8_t* source, size_t bytes) {
    if (bytes < 32 || bytes >= kVectorCopyBytes) {
        std::memcpy(destination, source, bytes);
        return;
    }
    size_t i = 0;
    for (; i + 128 <= bytes; i += 128) {
        const __m256i a = Load(source + i);
        const __m256i b = Load(source + i + 32);
        const __m256i c = Load(source + i + 64);
        const __m256i e = Load(source + i + 96);
        Store<false>(destination + i, a);
        Store<false>(destination + i + 32, b);
        Store<false>(destination + i + 64, c);
        Store<false>(destination + i + 96, e);
    }
    for (; i + 32 <= bytes; i += 32) {
        Store<false>(destination + i, Load(source + i));
    }
    if (i < bytes) {
        Store<false>(destination + bytes - 32, Load(source + bytes - 32));
    }
}

RowKernel Avx2StridedBytesKernel(const RowParams& params, bool stream) {
    if (params.dstStride != 1 || params.dstOffset != 0 || params.srcOffset < 0 ||
        params.srcOffset >= params.srcStride) {
        return nullptr;
    }
    if (params.srcStride == 2) {
        return params.srcOffset == 0 ? Pick<Gather<2, 0>>(stream) : Pick<Gather<2, 1>>(stream);
    }
    if (params.srcStride == 4) {
        return Pick<Gather<4>>(stream);
    }
    return nullptr;
}

}  // namespace pixel_rows

#else

namespace pixel_rows {
RowKernel Avx2RepackKernel(Layout, Layout, const RepackForm&, const RowParams&, bool) {
    return nullptr;
}
RowKernel Avx2StridedBytesKernel(const RowParams&, bool) {
    return nullptr;
}
void Avx2CopyBytes(uint8_t* destination, const uint8_t* source, size_t bytes) {
    std::memcpy(destination, source, bytes);
}
}  // namespace pixel_rows

#endif
