// Portable row loops: plain C++, one pixel at a time; the compiler is free to unroll them.
#include "vga/pixel/PixelRowKernels.h"

namespace pixel_rows {
namespace {

template <Layout S, Layout D, int N, bool Keep>
void RepackRow(const RowPointers& row, int32_t count, const RowParams& params) {
    RepackPixels<S, D, N, Keep>(row, 0, count, params);
}

template <Layout S, Layout D>
RowKernel ByForm(const RepackForm& form) {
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

RowKernel PortableRepackKernel(Layout source, Layout destination, const RepackForm& form) {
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

void StridedBytesRow(const RowPointers& row, int32_t count, const RowParams& params) {
    const uint8_t* s = row.source[0] + params.srcOffset;
    uint8_t* d = row.destination[0] + params.dstOffset;
    const int32_t ss = params.srcStride;
    const int32_t ds = params.dstStride;
    for (int32_t i = 0; i < count; ++i) {
        d[i * ds] = s[i * ss];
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
