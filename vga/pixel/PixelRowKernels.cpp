// Portable row loops: plain C++, one pixel at a time (the compiler is free to unroll them),
// and for the commonest conversions a few that move whole words with constant shifts.
#include "vga/pixel/PixelRowKernels.h"

namespace pixel_rows {
namespace {

template <Layout S, Layout D, int N, bool Keep>
void RepackRow(const RowPointers& row, int32_t count, const RowParams& params) {
    RepackPixels<S, D, N, Keep>(row, 0, count, params);
}

// The two cheap shapes: the source bytes already in place (one mask), and a mono value
// multiplied into every byte of the word before the mask.
template <Layout S, Layout D, Shape H, bool Keep>
void CheapRowFrom(const RowPointers& row, int32_t first, int32_t count, const RowParams& params) {
    const uint8_t* const source[3] = {row.source[0], row.source[1], row.source[2]};
    uint8_t* const destination[3] = {row.destination[0], row.destination[1],
                                     row.destination[2]};
    const uint32_t write = params.writeMask;
    const uint32_t keep = params.keepMask;
    for (int32_t i = first; i < count; ++i) {
        uint32_t word = LoadPixel<S>(source, i);
        if constexpr (H == Shape::Broadcast) {
            word *= 0x01010101u;
        }
        uint32_t out = word & write;
        if constexpr (Keep) {
            out |= LoadPixel<D>(destination, i) & keep;
        }
        StorePixel<D>(destination, i, out);
    }
}

template <Layout S, Layout D, Shape H, bool Keep>
void CheapRow(const RowPointers& row, int32_t count, const RowParams& params) {
    CheapRowFrom<S, D, H, Keep>(row, 0, count, params);
}

template <Layout S, Layout D, Shape H>
RowKernel Cheap(bool keep) {
    return keep ? &CheapRow<S, D, H, true> : &CheapRow<S, D, H, false>;
}

template <Layout S, Layout D>
RowKernel ByForm(const RepackForm& form) {
    constexpr bool wideDestination = D == Layout::Bytes3 || D == Layout::Bytes4;
    if constexpr (wideDestination && (S == Layout::Bytes3 || S == Layout::Bytes4)) {
        if (form.shape == Shape::InPlace) {
            return Cheap<S, D, Shape::InPlace>(form.keep);
        }
    }
    if constexpr (wideDestination && S == Layout::Bytes1) {
        if (form.shape == Shape::Broadcast) {
            return Cheap<S, D, Shape::Broadcast>(form.keep);
        }
    }
    if (form.terms == 1) {
        return form.keep ? &RepackRow<S, D, 1, true> : &RepackRow<S, D, 1, false>;
    }
    return form.keep ? &RepackRow<S, D, 3, true> : &RepackRow<S, D, 3, false>;
}

template <Layout S>
RowKernel ByDestination(Layout destination, const RepackForm& form) {
    switch (destination) {
    // A mono value is one term; a set of planes is written whole.
    case Layout::Bytes1: return &RepackRow<S, Layout::Bytes1, 1, false>;
    case Layout::Bytes2: return ByForm<S, Layout::Bytes2>(form);
    case Layout::Bytes3: return ByForm<S, Layout::Bytes3>(form);
    case Layout::Bytes4: return ByForm<S, Layout::Bytes4>(form);
    case Layout::Planes3:
        return form.terms == 1 ? &RepackRow<S, Layout::Planes3, 1, false>
                               : &RepackRow<S, Layout::Planes3, 3, false>;
    }
    return nullptr;
}

// Dedicated loops for the commonest conversions, picked only for exactly the pattern they
// implement: constant shifts where the generic loop shifts by counts it reads from the
// parameters, and whole words where it stores byte by byte.

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void Store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

inline uint32_t Bgr32To16(uint32_t w) {
    return ((w >> 8) & 0xF800) | ((w >> 5) & 0x07E0) | ((w >> 3) & 0x1F);
}

// Two pixels per 32-bit store.
void Bgr32ToRgb16Row(const RowPointers& row, int32_t count, const RowParams& params) {
    const uint8_t* s = row.source[0];
    uint8_t* d = row.destination[0];
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint8_t* p = s + 4 * i;
        Store32(d + 2 * i, Bgr32To16(Load32(p)) | Bgr32To16(Load32(p + 4)) << 16);
        Store32(d + 2 * i + 4, Bgr32To16(Load32(p + 8)) | Bgr32To16(Load32(p + 12)) << 16);
    }
    RepackPixels<Layout::Bytes4, Layout::Bytes2, 3, false>(row, i, count, params);
}

// 32-bit pixels into 3-byte ones whose bytes stay in place: four pixels into three words.
void InPlaceInto24Row(const RowPointers& row, int32_t count, const RowParams& params) {
    const uint8_t* s = row.source[0];
    uint8_t* d = row.destination[0];
    const uint32_t write = params.writeMask;
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint8_t* p = s + 4 * i;
        uint8_t* q = d + 3 * i;
        const uint32_t a = Load32(p) & write;
        const uint32_t b = Load32(p + 4) & write;
        const uint32_t c = Load32(p + 8) & write;
        const uint32_t e = Load32(p + 12) & write;
        Store32(q, a | b << 24);
        Store32(q + 4, b >> 8 | c << 16);
        Store32(q + 8, c >> 16 | e << 8);
    }
    CheapRowFrom<Layout::Bytes4, Layout::Bytes3, Shape::InPlace, false>(row, i, count, params);
}

// Offset of the luma of pixel i (0 to 7) inside a 12-byte group; only the partial group at
// the end of a row needs it.
inline int32_t Yuv12LumaOffset(int32_t i) {
    switch (i) {
    case 0: return 2;
    case 1: return 1;
    case 2: return 7;
    case 3: return 6;
    case 4: return 4;
    case 5: return 11;
    case 6: return 9;
    default: return 8;
    }
}

}  // namespace

RowKernel PortableRepackKernel(Layout source, Layout destination, const RepackForm& form,
                               const RowParams& params) {
    if (source == Layout::Bytes4 && destination == Layout::Bytes2 && form.terms == 3 &&
        SameTerms(params, kBgr32ToRgb16Terms, kBgr32ToRgb16Write, 0)) {
        return &Bgr32ToRgb16Row;
    }
    if (source == Layout::Bytes4 && destination == Layout::Bytes3 &&
        form.shape == Shape::InPlace && !form.keep) {
        return &InPlaceInto24Row;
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

void CopyBytesRow(const RowPointers& row, int32_t count, const RowParams& params) {
    for (int32_t k = 0; k < params.copyCount; ++k) {
        std::memcpy(row.destination[params.copyDestination[k]], row.source[params.copySource[k]],
                    size_t(count));
    }
}

void PortableCopyBytes(uint8_t* destination, const uint8_t* source, size_t bytes) {
    std::memcpy(destination, source, bytes);
}

namespace {

// Every other byte, four at a time: the even bytes of two words into one. A row of 2-byte
// values starting on its first byte ends with a whole word; from any other offset the last
// value is left to the byte loop, which reads no further than the row.
void EveryOtherByte(const uint8_t* s, uint8_t* d, int32_t count, bool wholeLastWord) {
    const int32_t words = wholeLastWord ? count : count - 1;
    int32_t i = 0;
    for (; i + 8 <= words; i += 8) {
        const uint8_t* p = s + 2 * i;
        const uint32_t a = Load32(p) & 0x00FF00FF;
        const uint32_t b = Load32(p + 4) & 0x00FF00FF;
        const uint32_t c = Load32(p + 8) & 0x00FF00FF;
        const uint32_t e = Load32(p + 12) & 0x00FF00FF;
        Store32(d + i, ((a | a >> 8) & 0xFFFF) | (b | b >> 8) << 16);
        Store32(d + i + 4, ((c | c >> 8) & 0xFFFF) | (e | e >> 8) << 16);
    }
    for (; i < count; ++i) {
        d[i] = s[2 * i];
    }
}

template <int SourceStride, int DestinationStride>
void Strided(const uint8_t* s, uint8_t* d, int32_t count, int32_t ss, int32_t ds) {
    const int32_t sourceStride = SourceStride ? SourceStride : ss;
    const int32_t destinationStride = DestinationStride ? DestinationStride : ds;
    for (int32_t i = 0; i < count; ++i) {
        d[i * destinationStride] = s[i * sourceStride];
    }
}

}  // namespace

void StridedBytesRow(const RowPointers& row, int32_t count, const RowParams& params) {
    const uint8_t* s = row.source[0] + params.srcOffset;
    uint8_t* d = row.destination[0] + params.dstOffset;
    const int32_t ss = params.srcStride;
    const int32_t ds = params.dstStride;
    // Constant strides for the luma of packed YUV, both ways.
    if (ss == 2 && ds == 1) {
        EveryOtherByte(s, d, count, params.srcOffset == 0);
    } else if (ss == 1 && ds == 2) {
        Strided<1, 2>(s, d, count, ss, ds);
    } else {
        Strided<0, 0>(s, d, count, ss, ds);
    }
}

void Yuv12LumaRow(const RowPointers& row, int32_t count, const RowParams&) {
    const uint8_t* s = row.source[0];
    uint8_t* d = row.destination[0];
    int32_t i = 0;
    for (; i + 8 <= count; i += 8, s += 12, d += 8) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[7];
        d[3] = s[6];
        d[4] = s[4];
        d[5] = s[11];
        d[6] = s[9];
        d[7] = s[8];
    }
    for (int32_t k = 0; i < count; ++i, ++k) {
        d[k] = s[Yuv12LumaOffset(k)];
    }
}

}  // namespace pixel_rows
