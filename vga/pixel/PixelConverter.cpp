// Region setup and addressing, the support table and band rules of every destination format,
// and the choice of the row loop (made once per call).
#include "vga/pixel/PixelConverter.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "vga/pixel/ConvertLevel.h"
#include "vga/pixel/PixelRowKernels.h"

using pixel_rows::ByteCopy;
using pixel_rows::Layout;
using pixel_rows::RepackForm;
using pixel_rows::RowKernel;
using pixel_rows::RowParams;
using pixel_rows::RowPointers;
using pixel_rows::Shape;
using pixel_rows::Term;

namespace {

// ---------------------------------------------------------------------------------------------
// Processor

std::atomic<int> g_streaming{int(StreamingStores::Automatic)};

ConvertLevel LevelOf(ConvertPath path) {
    const ConvertLevel available = ConvertLevelInUse();
    ConvertLevel wanted = available;
    switch (path) {
    case ConvertPath::Automatic: break;
    case ConvertPath::Portable: wanted = ConvertLevel::Portable; break;
    case ConvertPath::Sse2: wanted = ConvertLevel::Sse2; break;
    case ConvertPath::Ssse3: wanted = ConvertLevel::Ssse3; break;
    case ConvertPath::Avx2: wanted = ConvertLevel::Avx2; break;
    }
    return wanted < available ? wanted : available;
}

ByteCopy ByteCopyOf(ConvertLevel level) {
    if (level >= ConvertLevel::Avx2) {
        return &pixel_rows::Avx2CopyBytes;
    }
    if (level >= ConvertLevel::Sse2) {
        return &pixel_rows::Sse2CopyBytes;
    }
    return &pixel_rows::PortableCopyBytes;
}

// Streaming stores pay once the destination would push the source and much else out of the
// cache; below that, the lines they skip reading would have been hits.
bool Streams(int64_t destinationBytes) {
    if (g_streaming.load(std::memory_order_relaxed) == int(StreamingStores::Always)) {
        return true;
    }
    return destinationBytes > int64_t(LastLevelCacheBytes() / 2);
}

// ---------------------------------------------------------------------------------------------
// Formats

struct Field {
    uint32_t shift;
    uint32_t bits;
};

uint32_t FieldMask(Field f) {
    return ((1u << f.bits) - 1) << f.shift;
}

// Component positions in the little-endian pixel word; a planar pixel is read as
// red | green << 8 | blue << 16, and a mono value stands for all three components.
struct ColourLayout {
    Layout layout;
    Field rgb[3];
    uint32_t pixelMask;
    uint32_t xMask;  // the X byte of a 32-bit format
};

ColourLayout DescribeColour(uint32_t format) {
    switch (format) {
    case Q_MONO8: return {Layout::Bytes1, {{0, 8}, {0, 8}, {0, 8}}, 0xFF, 0};
    case Q_RGB15: return {Layout::Bytes2, {{10, 5}, {5, 5}, {0, 5}}, 0xFFFF, 0};
    case Q_RGB16: return {Layout::Bytes2, {{11, 5}, {5, 6}, {0, 5}}, 0xFFFF, 0};
    case Q_BGR15: return {Layout::Bytes2, {{1, 5}, {6, 5}, {11, 5}}, 0xFFFF, 0};
    case Q_BGR16: return {Layout::Bytes2, {{0, 5}, {5, 6}, {11, 5}}, 0xFFFF, 0};
    case Q_RGB24: return {Layout::Bytes3, {{0, 8}, {8, 8}, {16, 8}}, 0xFFFFFF, 0};
    case Q_BGR24: return {Layout::Bytes3, {{16, 8}, {8, 8}, {0, 8}}, 0xFFFFFF, 0};
    case Q_RGB32: return {Layout::Bytes4, {{0, 8}, {8, 8}, {16, 8}}, 0xFFFFFFFF, 0xFF000000};
    case FMT_RGBX32: return {Layout::Bytes4, {{8, 8}, {16, 8}, {24, 8}}, 0xFFFFFFFF, 0xFF};
    case Q_BGR32: return {Layout::Bytes4, {{16, 8}, {8, 8}, {0, 8}}, 0xFFFFFFFF, 0xFF000000};
    case FMT_XBGR32: return {Layout::Bytes4, {{24, 8}, {16, 8}, {8, 8}}, 0xFFFFFFFF, 0xFF};
    default: return {Layout::Planes3, {{0, 8}, {8, 8}, {16, 8}}, 0xFFFFFF, 0};  // Q_RGB24_PLANAR
    }
}

enum class SourceClass { Mono, Colour16, ColourWide, Yuv16, Uyvy, Yuv12, Planar, Other };

SourceClass ClassOf(const ConvertRegion& r) {
    switch (r.effectiveFormat) {
    case Q_MONO8: return SourceClass::Mono;
    case Q_RGB15:
    case Q_RGB16:
    case Q_BGR15:
    case Q_BGR16: return SourceClass::Colour16;
    case Q_RGB24:
    case Q_BGR24:
    case Q_RGB32:
    case FMT_RGBX32:
    case Q_BGR32:
    case FMT_XBGR32: return SourceClass::ColourWide;
    case FMT_YUV16: return SourceClass::Yuv16;
    case FMT_UYVY: return SourceClass::Uyvy;
    case FMT_YUV12: return SourceClass::Yuv12;
    case Q_RGB24_PLANAR: return SourceClass::Planar;
    default: return SourceClass::Other;
    }
}

bool IsBand(int32_t band) {
    return band == BAND_ALL || band == BAND_FIRST || band == BAND_SECOND || band == BAND_THIRD;
}

bool IsComponent(int32_t band) {
    return band == BAND_FIRST || band == BAND_SECOND || band == BAND_THIRD;
}

// 0 red (or luma), 1 green (or U), 2 blue (or V); the whole pixel counts as its first component.
int ComponentOf(int32_t band) {
    return band == BAND_SECOND ? 1 : band == BAND_THIRD ? 2 : 0;
}

// Band rules of the support table.
bool WholeOrSameComponent(int32_t sourceBand, int32_t destinationBand) {
    return (sourceBand == BAND_ALL && destinationBand == BAND_ALL) ||
           (IsComponent(sourceBand) && sourceBand == destinationBand);
}

bool AnyBands(int32_t sourceBand, int32_t destinationBand) {
    return IsBand(sourceBand) && IsBand(destinationBand);
}

bool WholeOnly(int32_t sourceBand, int32_t destinationBand) {
    return sourceBand == BAND_ALL && destinationBand == BAND_ALL;
}

// ---------------------------------------------------------------------------------------------
// Addressing

// The helpers of addressing and row walking are inline: for a small rectangle the calls of
// the set-up cost about as much as converting its rows.

// FMT_YUV12 keeps 8 pixels in 12 bytes although it is set up as 16-bit. It is addressed at
// its real density, so regions that start on a group (x a multiple of 8) are exact and a
// computed pitch covers a tightly packed row.
inline intptr_t ColumnOffset(const ConvertRegion& r, int32_t x) {
    if (r.effectiveFormat == FMT_YUV12) {
        return intptr_t(x) * 3 / 2;
    }
    return intptr_t(x) * (r.bitsPerPixel >> 3);
}

int64_t RowBytes(const ConvertRegion& r, int32_t pixels) {
    if (r.effectiveFormat == FMT_YUV12) {
        return (int64_t(pixels) * 3 + 1) / 2;
    }
    return int64_t(pixels) * (r.bitsPerPixel >> 3);
}

inline void ComputePitch(ConvertRegion& r) {
    if (r.effectivePitch != 0) {
        return;
    }
    int64_t pitch = r.pitch;
    if (pitch <= 0) {
        const int64_t unrounded = RowBytes(r, r.sizeX);
        if (pitch < 0) {
            const int64_t n = -pitch;
            pitch = (unrounded + n - 1) / n * n;
        } else if (r.attribute & CONVERT_PITCH_ROUND4) {
            pitch = (unrounded + 3) / 4 * 4;
        } else {
            pitch = unrounded;
        }
    }
    if (r.attribute & CONVERT_ROWS_BOTTOM_UP) {
        pitch = -std::llabs(pitch);
    }
    r.effectivePitch = int32_t(pitch);
}

inline intptr_t PixelOffset(ConvertRegion& r, int32_t x, int32_t y) {
    ComputePitch(r);
    const intptr_t pitch = r.effectivePitch;
    const intptr_t row = (r.attribute & CONVERT_ROWS_BOTTOM_UP)
                             ? intptr_t(r.sizeY - 1 - y) * -pitch
                             : intptr_t(y) * pitch;
    return row + ColumnOffset(r, x);
}

// ---------------------------------------------------------------------------------------------
// Row walking

inline void FirstRow(ConvertRegion& r, uint8_t* row[3]) {
    if (r.attribute & CONVERT_PLANAR) {
        GetPlaneAddresses(r, r.x, r.y, row);
    } else {
        row[0] = row[1] = row[2] = static_cast<uint8_t*>(r.address) + PixelOffset(r, r.x, r.y);
    }
}

// Runs the kernel over height rows. Rows that follow each other without a gap on both sides
// (each pitch is count units of that side) become one long row: small images then pay the
// set-up of a row once, and a byte copy is one block. A unit of 0 never joins rows.
inline void WalkRows(ConvertRegion& source, ConvertRegion& destination, int32_t count, int32_t height,
              RowKernel kernel, const RowParams& params, int32_t sourceUnit = 0,
              int32_t destinationUnit = 0) {
    uint8_t* s[3];
    uint8_t* d[3];
    FirstRow(source, s);
    FirstRow(destination, d);
    if (sourceUnit > 0 && destinationUnit > 0 &&
        int64_t(source.effectivePitch) == int64_t(count) * sourceUnit &&
        int64_t(destination.effectivePitch) == int64_t(count) * destinationUnit &&
        int64_t(count) * height <= INT32_MAX) {
        count *= height;
        height = 1;
    }
    RowPointers row{{s[0], s[1], s[2]}, {d[0], d[1], d[2]}};
    const intptr_t sourceStep = source.effectivePitch;
    const intptr_t destinationStep = destination.effectivePitch;
    for (int32_t y = 0;;) {
        kernel(row, count, params);
        if (++y >= height) {
            break;
        }
        for (int k = 0; k < 3; ++k) {
            row.source[k] += sourceStep;
            row.destination[k] += destinationStep;
        }
    }
}

void CopyPlanes(ConvertRegion& source, ConvertRegion& destination, int32_t bytes, int32_t height,
                int copies, const uint8_t* from, const uint8_t* to) {
    RowParams params{};
    params.copyCount = copies;
    for (int k = 0; k < copies; ++k) {
        params.copySource[k] = from[k];
        params.copyDestination[k] = to[k];
    }
    WalkRows(source, destination, bytes, height, &pixel_rows::CopyBytesRow, params, 1, 1);
}

// Out of line, so that the callers' block copy needs no registers saved for the loop.
__attribute__((noinline)) void CopyEachRow(const uint8_t* s, uint8_t* d, int64_t bytes,
                                           int32_t height, intptr_t sourceStep,
                                           intptr_t destinationStep, ByteCopy copy) {
    for (int32_t y = 0;;) {
        copy(d, s, size_t(bytes));
        if (++y >= height) {
            break;
        }
        s += sourceStep;
        d += destinationStep;
    }
}

// Without the row record: one block when both sides' rows follow each other without a gap,
// as WalkRows would join them.
void CopyRows(ConvertRegion& source, ConvertRegion& destination, int64_t bytes, int32_t height) {
    const uint8_t* s = GetPixelAddress(source, source.x, source.y);
    uint8_t* d = GetPixelAddress(destination, destination.x, destination.y);
    const intptr_t sourceStep = source.effectivePitch;
    const intptr_t destinationStep = destination.effectivePitch;
    if (sourceStep == bytes && destinationStep == bytes && bytes * height <= INT32_MAX) {
        std::memcpy(d, s, size_t(bytes * height));
        return;
    }
    CopyEachRow(s, d, bytes, height, sourceStep, destinationStep, &pixel_rows::PortableCopyBytes);
}

// ---------------------------------------------------------------------------------------------
// Same-format copies

// Bytes of a pixel by format code (bits 8-13) for copies that move whole bytes; 0 where a
// byte count alone does not say what to copy (YUV12's groups) or the code is not converted.
struct CopyPixelBytes {
    uint8_t bytes[(CONVERT_FORMAT_MASK >> 8) + 1];
};

constexpr CopyPixelBytes MakeCopyPixelBytes() {
    CopyPixelBytes table{};
    for (uint32_t code = 0; code <= (CONVERT_FORMAT_MASK >> 8); ++code) {
        switch (code << 8) {
        case Q_MONO8: table.bytes[code] = 1; break;
        case Q_RGB15:
        case Q_RGB16:
        case Q_BGR15:
        case Q_BGR16:
        case FMT_YUV16:
        case FMT_UYVY: table.bytes[code] = 2; break;
        case Q_RGB24:
        case Q_BGR24: table.bytes[code] = 3; break;
        case Q_RGB32:
        case FMT_RGBX32:
        case Q_BGR32:
        case FMT_XBGR32: table.bytes[code] = 4; break;
        default: break;
        }
    }
    return table;
}

constexpr CopyPixelBytes kCopyPixelBytes = MakeCopyPixelBytes();

// Where the rectangle of one side starts in its buffer and how far apart its rows are, by the
// rules of ComputePitch and PixelOffset. False for a pitch to be rounded to a multiple of its
// own magnitude, which only the general addressing computes.
inline bool CopySide(int32_t x, int32_t y, int32_t sizeX, int32_t sizeY, int32_t pitch,
                     uint32_t attribute, int32_t pixelBytes, intptr_t& first, intptr_t& step) {
    int64_t rowPitch = pitch;
    if (pitch < 0) {
        return false;
    }
    if (pitch == 0) {
        rowPitch = int64_t(sizeX) * pixelBytes;
        if (attribute & CONVERT_PITCH_ROUND4) {
            rowPitch = (rowPitch + 3) / 4 * 4;
        }
    }
    const intptr_t magnitude = int32_t(rowPitch);
    const intptr_t column = intptr_t(x) * pixelBytes;
    if (attribute & CONVERT_ROWS_BOTTOM_UP) {
        first = intptr_t(sizeY - 1 - y) * magnitude + column;
        step = -magnitude;
    } else {
        first = intptr_t(y) * magnitude + column;
        step = magnitude;
    }
    return true;
}

// A copy between two regions of one packed format, decided from the caller's values alone:
// the region records, their set-up and the dispatch took about 250 instructions, a quarter
// of the time of a 64x64 mono copy.
// Answers false, having written nothing, for everything else (other formats, bands, YUV12,
// planar regions, rounded pitches), which the general path then takes.
inline bool CopySameFormat(const void* srcAddress, int32_t srcX, int32_t srcY, int32_t srcWidth,
                           int32_t srcHeight, int32_t srcSizeX, int32_t srcSizeY, int32_t srcPitch,
                           int32_t srcBand, uint32_t srcAttribute, void* dstAddress, int32_t dstX,
                           int32_t dstY, int32_t dstWidth, int32_t dstHeight, int32_t dstSizeX,
                           int32_t dstSizeY, int32_t dstPitch, int32_t dstBand,
                           uint32_t dstAttribute, ConvertLevel level) {
    const uint32_t code = srcAttribute & CONVERT_FORMAT_MASK;
    if (code != (dstAttribute & CONVERT_FORMAT_MASK)) {
        return false;
    }
    const int32_t pixelBytes = kCopyPixelBytes.bytes[code >> 8];
    if (pixelBytes == 0) {
        return false;
    }
    // SetupConvertRegion makes every mono region packed and whole; other formats copy only
    // whole packed pixels.
    if (code != Q_MONO8 &&
        (((srcAttribute | dstAttribute) & CONVERT_PLANAR) ||
         !(srcAttribute & dstAttribute & CONVERT_PACKED) || srcBand != BAND_ALL ||
         dstBand != BAND_ALL)) {
        return false;
    }
    intptr_t sourceFirst;
    intptr_t sourceStep;
    intptr_t destinationFirst;
    intptr_t destinationStep;
    if (!CopySide(srcX, srcY, srcSizeX, srcSizeY, srcPitch, srcAttribute, pixelBytes, sourceFirst,
                  sourceStep) ||
        !CopySide(dstX, dstY, dstSizeX, dstSizeY, dstPitch, dstAttribute, pixelBytes,
                  destinationFirst, destinationStep)) {
        return false;
    }
    const int32_t width = srcWidth < dstWidth ? srcWidth : dstWidth;
    const int32_t height = srcHeight < dstHeight ? srcHeight : dstHeight;
    if (width <= 0 || height <= 0) {
        return true;
    }
    const uint8_t* s = static_cast<const uint8_t*>(srcAddress) + sourceFirst;
    uint8_t* to = static_cast<uint8_t*>(dstAddress) + destinationFirst;
    const int64_t bytes = int64_t(width) * pixelBytes;
    // Rows without a gap on both sides are one block; two bottom-up sides run through their
    // rows backwards in step, so their block starts at the last row of each.
    if (sourceStep == destinationStep && (sourceStep == bytes || sourceStep == -bytes) &&
        bytes * height <= INT32_MAX) {
        if (sourceStep < 0) {
            s += (height - 1) * sourceStep;
            to += (height - 1) * destinationStep;
        }
        ByteCopyOf(level)(to, s, size_t(bytes * height));
        return true;
    }
    CopyEachRow(s, to, bytes, height, sourceStep, destinationStep, ByteCopyOf(level));
    return true;
}

inline void StridedBytes(ConvertRegion& source, ConvertRegion& destination, int32_t count, int32_t height,
                  ConvertPath path, int32_t srcStride, int32_t srcOffset, int32_t dstStride,
                  int32_t dstOffset) {
    RowParams params{};
    params.srcStride = srcStride;
    params.srcOffset = srcOffset;
    params.dstStride = dstStride;
    params.dstOffset = dstOffset;
    const ConvertLevel level = LevelOf(path);
    RowKernel kernel = nullptr;
    if (level >= ConvertLevel::Avx2) {
        kernel = pixel_rows::Avx2StridedBytesKernel(
            params, Streams(int64_t(count) * dstStride * (height > 0 ? height : 0)));
    }
    if (!kernel && level >= ConvertLevel::Sse2) {
        kernel = pixel_rows::Sse2StridedBytesKernel(params);
    }
    if (!kernel) {
        kernel = &pixel_rows::StridedBytesRow;
    }
    if (count > 0) {
        WalkRows(source, destination, count, height, kernel, params, srcStride, dstStride);
    }
}

// One destination component from one source component: `down` low bits dropped, `up` zero
// bits appended.
struct Move {
    Field from;
    Field to;
    uint32_t down;
    uint32_t up;
};

// Narrowing keeps the top bits, widening appends zero bits.
Move NormalMove(Field from, Field to) {
    const uint32_t down = from.bits > to.bits ? from.bits - to.bits : 0;
    const uint32_t up = to.bits > from.bits ? to.bits - from.bits : 0;
    return {from, to, down, up};
}

// Folds the moves into terms, one per distance moved; answers the number of terms.
int SetTerms(RowParams& params, const Move* moves, int count) {
    int terms = 0;
    for (int k = 0; k < count; ++k) {
        const Move& m = moves[k];
        const int32_t distance = int32_t(m.to.shift + m.up) - int32_t(m.from.shift + m.down);
        const Term t{distance > 0 ? uint32_t(distance) : 0, distance < 0 ? uint32_t(-distance) : 0,
                     ((1u << (m.from.bits - m.down)) - 1) << (m.to.shift + m.up)};
        int j = 0;
        while (j < terms && (params.terms[j].left != t.left || params.terms[j].right != t.right)) {
            ++j;
        }
        if (j == terms) {
            params.terms[terms++] = {t.left, t.right, 0};
        }
        params.terms[j].mask |= t.mask;
        params.writeMask |= t.mask;
    }
    return terms;
}

// Bytes of one pixel in each plane of a layout.
int32_t UnitBytes(Layout layout) {
    switch (layout) {
    case Layout::Bytes2: return 2;
    case Layout::Bytes3: return 3;
    case Layout::Bytes4: return 4;
    default: return 1;
    }
}

// The loop and its parameters for one conversion: they follow from the formats, the bands,
// the level and whether the loop may stream, never from the rectangle.
struct RepackChoice {
    RowParams params;
    RowKernel kernel;
    int32_t sourceUnit;
    int32_t destinationUnit;
};

RepackChoice ChooseRepack(uint32_t sf, uint32_t df, int32_t sourceBand, int32_t destinationBand,
                          ConvertLevel level, bool stream) {
    const ColourLayout s = DescribeColour(sf);
    const ColourLayout d = DescribeColour(df);
    RepackChoice choice{};
    RowParams& params = choice.params;
    Move moves[3];
    int count = 1;
    const int from = ComponentOf(sourceBand);
    if (df == Q_MONO8) {
        moves[0] = NormalMove(s.rgb[from], d.rgb[0]);
    } else if (destinationBand == BAND_ALL) {
        count = 3;
        for (int c = 0; c < 3; ++c) {
            moves[c] = NormalMove(s.rgb[sourceBand == BAND_ALL ? c : from], d.rgb[c]);
        }
        if (sf == Q_BGR16 && df == Q_RGB16) {
            // This pair has always taken green through 5 bits; its lowest bit comes out 0.
            moves[1] = {s.rgb[1], d.rgb[1], 1, 1};
        }
        // A mono or 16-bit source leaves the X byte as it was; planar and the wide formats
        // clear it (the X byte of a wide source is not colour, so it is not carried over).
        const bool keepsX = s.layout == Layout::Bytes1 || s.layout == Layout::Bytes2;
        params.keepMask = keepsX ? d.xMask : 0;
    } else {
        const int to = ComponentOf(destinationBand);
        moves[0] = NormalMove(s.rgb[from], d.rgb[to]);
        params.keepMask = d.pixelMask & ~FieldMask(d.rgb[to]);
        if (df == Q_BGR16 && to == 1) {
            if (sf == Q_MONO8) {
                // Green gets only the top 5 bits of the value here, its lowest bit cleared.
                moves[0] = {s.rgb[0], d.rgb[1], 3, 1};
            } else if (sf == Q_RGB15 || sf == Q_BGR15) {
                // 5 green bits over 6: the lowest green bit of the destination stays.
                params.keepMask |= 1u << d.rgb[1].shift;
            }
        }
    }
    const int terms = SetTerms(params, moves, count);

    RepackForm form{terms == 1 ? 1 : 3, params.keepMask != 0, Shape::Terms};
    if (terms == 1 && params.terms[0].left == 0 && params.terms[0].right == 0) {
        form.shape = Shape::InPlace;
    } else if (sf == Q_MONO8 && count == 3 && d.rgb[0].bits == 8) {
        form.shape = Shape::Broadcast;
    }
    RowKernel kernel = nullptr;
    if (level >= ConvertLevel::Avx2) {
        kernel = pixel_rows::Avx2RepackKernel(s.layout, d.layout, form, params, stream);
    }
    if (!kernel && level >= ConvertLevel::Ssse3) {
        kernel = pixel_rows::Ssse3RepackKernel(s.layout, d.layout, form, params, stream);
    }
    if (!kernel && level >= ConvertLevel::Sse2) {
        kernel = pixel_rows::Sse2RepackKernel(s.layout, d.layout, form, params);
    }
    if (!kernel) {
        kernel = pixel_rows::PortableRepackKernel(s.layout, d.layout, form, params);
    }
    choice.kernel = kernel;
    choice.sourceUnit = UnitBytes(s.layout);
    choice.destinationUnit = UnitBytes(d.layout);
    return choice;
}

// Choices made so far, so that a small rectangle does not pay for choosing its loop again.
// A slot is claimed by one thread, filled, and only then marked ready (a release store that
// publishes the whole entry); a thread that finds its slot taken by another conversion or
// still being filled chooses for itself. Entries never change once ready.
struct CachedRepack {
    std::atomic<uint32_t> state;  // kFree, kFilling or kReady
    uint32_t key;
    RepackChoice choice;
};

constexpr uint32_t kFree = 0;
constexpr uint32_t kFilling = 1;
constexpr uint32_t kReady = 2;
constexpr int kCacheSlotBits = 6;

CachedRepack g_repackCache[1 << kCacheSlotBits];

// 7 bits: the code and the planar bit.
uint32_t FormatKey(uint32_t format) {
    return ((format & CONVERT_FORMAT_MASK) >> 8) | ((format & CONVERT_PLANAR) ? 0x40 : 0);
}

// 2 bits, or -1 for a value that never reaches the repacking loops.
int BandKey(int32_t band) {
    switch (band) {
    case BAND_ALL: return 0;
    case BAND_FIRST: return 1;
    case BAND_SECOND: return 2;
    case BAND_THIRD: return 3;
    default: return -1;
    }
}

// The choice for these terms: from the cache when another call made it, else made and
// offered to the cache.
const RepackChoice& RepackChoiceFor(uint32_t sf, uint32_t df, int32_t sourceBand,
                                    int32_t destinationBand, ConvertLevel level, bool stream,
                                    RepackChoice& own) {
    const int sb = BandKey(sourceBand);
    const int db = BandKey(destinationBand);
    if (sb < 0 || db < 0) {
        own = ChooseRepack(sf, df, sourceBand, destinationBand, level, stream);
        return own;
    }
    const uint32_t key = FormatKey(sf) | FormatKey(df) << 7 | uint32_t(sb) << 14 |
                         uint32_t(db) << 16 | uint32_t(level) << 18 | uint32_t(stream) << 20;
    CachedRepack& slot = g_repackCache[(key * 2654435761u) >> (32 - kCacheSlotBits)];
    uint32_t state = slot.state.load(std::memory_order_acquire);
    if (state == kReady && slot.key == key) {
        return slot.choice;
    }
    own = ChooseRepack(sf, df, sourceBand, destinationBand, level, stream);
    if (state == kFree &&
        slot.state.compare_exchange_strong(state, kFilling, std::memory_order_relaxed)) {
        slot.key = key;
        slot.choice = own;
        slot.state.store(kReady, std::memory_order_release);
    }
    return own;
}

// Conversions between mono, colour and planar pixels: bands are checked by the caller.
void Repack(ConvertRegion& source, ConvertRegion& destination, int32_t width, int32_t height,
            ConvertPath path) {
    const uint32_t df = destination.effectiveFormat;
    const bool stream = Streams(RowBytes(destination, width) * height *
                                (df == Q_RGB24_PLANAR ? 3 : 1));
    RepackChoice own;
    const RepackChoice& choice = RepackChoiceFor(source.effectiveFormat, df, source.band,
                                                 destination.band, LevelOf(path), stream, own);
    WalkRows(source, destination, width, height, choice.kernel, choice.params, choice.sourceUnit,
             choice.destinationUnit);
}

// The common order of every converter, once it takes the source format: nothing to do for no
// rows, then the band check, then nothing to do for no columns. -1 means go on.
int Gate(bool bandsSupported, int32_t width, int32_t height) {
    if (height <= 0) {
        return CONVERT_DONE;
    }
    if (!bandsSupported) {
        return CONVERT_NOTHING_DONE;
    }
    if (width <= 0) {
        return CONVERT_DONE;
    }
    return -1;
}

// Mono into planes: the value into one plane, or into all three.
int MonoIntoPlanes(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height) {
    const int gate = Gate(IsBand(destination.band), width, height);
    if (gate >= 0) {
        return gate;
    }
    static const uint8_t fromMono[3] = {0, 0, 0};
    static const uint8_t allPlanes[3] = {0, 1, 2};
    if (destination.band == BAND_ALL) {
        CopyPlanes(source, destination, width, height, 3, fromMono, allPlanes);
    } else {
        const uint8_t plane[1] = {uint8_t(ComponentOf(destination.band))};
        CopyPlanes(source, destination, width, height, 1, fromMono, plane);
    }
    return CONVERT_DONE;
}

int RepackIf(bool bandsSupported, ConvertRegion& source, ConvertRegion& destination,
             int32_t width, int32_t height, ConvertPath path) {
    const int gate = Gate(bandsSupported, width, height);
    if (gate >= 0) {
        return gate;
    }
    Repack(source, destination, width, height, path);
    return CONVERT_DONE;
}

// Q_RGB15, Q_RGB16, Q_BGR15, Q_BGR16.
int ConvertToSixteen(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                     int32_t height, ConvertPath path, bool takesPlanar) {
    const int32_t sb = source.band;
    const int32_t db = destination.band;
    switch (ClassOf(source)) {
    case SourceClass::Mono:
        return RepackIf(IsBand(db), source, destination, width, height, path);
    case SourceClass::Colour16:
    case SourceClass::ColourWide:
        return RepackIf(WholeOrSameComponent(sb, db), source, destination, width, height, path);
    case SourceClass::Planar:
        if (!takesPlanar) {
            return CONVERT_NOTHING_DONE;
        }
        return RepackIf(WholeOnly(sb, db), source, destination, width, height, path);
    default:
        return CONVERT_NOTHING_DONE;
    }
}

// Q_RGB24, Q_BGR24 and the four 32-bit formats.
int ConvertToWide(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                  int32_t height, ConvertPath path, bool takesPlanar) {
    const int32_t sb = source.band;
    const int32_t db = destination.band;
    switch (ClassOf(source)) {
    case SourceClass::Mono:
        return RepackIf(IsBand(db), source, destination, width, height, path);
    case SourceClass::Colour16:
        return RepackIf(WholeOrSameComponent(sb, db), source, destination, width, height, path);
    case SourceClass::ColourWide:
        return RepackIf(AnyBands(sb, db), source, destination, width, height, path);
    case SourceClass::Planar:
        if (!takesPlanar) {
            return CONVERT_NOTHING_DONE;
        }
        return RepackIf(WholeOnly(sb, db), source, destination, width, height, path);
    default:
        return CONVERT_NOTHING_DONE;
    }
}

// Everything but the same-format copies that CopySameFormat takes first; out of line, so
// that those copies save no registers for it.
__attribute__((noinline)) int Dispatch(ConvertRegion& source, ConvertRegion& destination,
                                       ConvertPath path) {
    SetupConvertRegion(source);
    SetupConvertRegion(destination);
    if (source.kind == CONVERT_KIND_UNKNOWN || destination.kind == CONVERT_KIND_UNKNOWN) {
        return CONVERT_NOTHING_DONE;
    }
    const int32_t width = source.width < destination.width ? source.width : destination.width;
    const int32_t height = source.height < destination.height ? source.height : destination.height;

    const bool bothMono = source.kind == CONVERT_KIND_MONO && destination.kind == CONVERT_KIND_MONO;
    const bool bothPackedWhole = source.band == BAND_ALL && destination.band == BAND_ALL &&
                                 (source.attribute & CONVERT_PACKED) &&
                                 (destination.attribute & CONVERT_PACKED);
    if (source.effectiveFormat == destination.effectiveFormat && (bothMono || bothPackedWhole)) {
        if (width > 0 && height > 0) {
            // RowBytes gives YUV12 its 1.5 bytes per pixel: two bytes a pixel would run past
            // the end of a tightly pitched row.
            const int64_t bytes = RowBytes(source, width);
            if (source.attribute & CONVERT_PLANAR) {
                static const uint8_t planes[3] = {0, 1, 2};
                CopyPlanes(source, destination, int32_t(bytes), height, 3, planes, planes);
            } else {
                CopyRows(source, destination, bytes, height);
            }
        }
        return CONVERT_DONE;
    }

    switch (destination.effectiveFormat) {
    case Q_MONO8: return ConvertToMono8(source, destination, width, height, path);
    case Q_RGB15: return ConvertToRgb15(source, destination, width, height, path);
    case Q_RGB16: return ConvertToRgb16(source, destination, width, height, path);
    case Q_RGB24: return ConvertToRgb24(source, destination, width, height, path);
    case Q_RGB32: return ConvertToRgb32(source, destination, width, height, path);
    case FMT_RGBX32: return ConvertToRgbx32(source, destination, width, height, path);
    case Q_BGR15: return ConvertToBgr15(source, destination, width, height, path);
    case Q_BGR16: return ConvertToBgr16(source, destination, width, height, path);
    case Q_BGR24: return ConvertToBgr24(source, destination, width, height, path);
    case Q_BGR32: return ConvertToBgr32(source, destination, width, height, path);
    case FMT_XBGR32: return ConvertToXbgr32(source, destination, width, height, path);
    case FMT_YUV16: return ConvertToYuv16(source, destination, width, height, path);
    case Q_RGB24_PLANAR: return ConvertToPlanar(source, destination, width, height, path);
    default: return CONVERT_NOTHING_DONE;
    }
}

}  // namespace

// -------------------------------------------------------------------------------------------------
// Public functions

void SetStreamingStores(StreamingStores mode) {
    g_streaming.store(int(mode), std::memory_order_relaxed);
}

void SetupConvertRegion(ConvertRegion& r) {
    const uint32_t code = r.attribute & CONVERT_FORMAT_MASK;
    const bool planar = (r.attribute & CONVERT_PLANAR) != 0;
    switch (code) {
    case Q_MONO8:
        r.kind = CONVERT_KIND_MONO;
        r.bitsPerPixel = 8;
        r.band = BAND_ALL;
        r.attribute = (r.attribute | CONVERT_PACKED) & ~CONVERT_PLANAR;
        r.effectiveFormat = code;
        return;
    case Q_RGB15:
    case Q_RGB16:
    case Q_BGR15:
    case Q_BGR16:
        r.kind = CONVERT_KIND_COLOUR;
        r.bitsPerPixel = planar ? 8 : 16;
        break;
    case Q_RGB24:
    case Q_BGR24:
        r.kind = CONVERT_KIND_COLOUR;
        r.bitsPerPixel = planar ? 8 : 24;
        break;
    case Q_RGB32:
    case FMT_RGBX32:
    case Q_BGR32:
    case FMT_XBGR32:
        r.kind = CONVERT_KIND_COLOUR;
        r.bitsPerPixel = planar ? 8 : 32;
        break;
    case FMT_YUV16:
    case FMT_UYVY:
    case FMT_YUV12:
        r.kind = CONVERT_KIND_YUV;
        r.bitsPerPixel = 16;
        break;
    default:
        r.kind = CONVERT_KIND_UNKNOWN;
        r.bitsPerPixel = 0;
        break;
    }
    r.effectiveFormat = planar ? code | CONVERT_PLANAR : code;
}

uint8_t* GetPixelAddress(ConvertRegion& region, int32_t x, int32_t y) {
    return static_cast<uint8_t*>(region.address) + PixelOffset(region, x, y);
}

void GetPlaneAddresses(ConvertRegion& region, int32_t x, int32_t y, uint8_t* planes[3]) {
    const intptr_t offset = PixelOffset(region, x, y);
    uint8_t* const* bases = static_cast<uint8_t* const*>(region.address);
    for (int k = 0; k < 3; ++k) {
        planes[k] = bases[k] + offset;
    }
}

uint8_t* GetBandAddress(ConvertRegion& region, int32_t x, int32_t y, int32_t band) {
    if (!IsBand(band)) {
        return nullptr;
    }
    uint8_t* planes[3];
    GetPlaneAddresses(region, x, y, planes);
    return planes[ComponentOf(band)];
}

int DispatchConvertCopy(ConvertRegion& source, ConvertRegion& destination, ConvertPath path) {
    if (CopySameFormat(source.address, source.x, source.y, source.width, source.height,
                       source.sizeX, source.sizeY, source.pitch, source.band, source.attribute,
                       destination.address, destination.x, destination.y, destination.width,
                       destination.height, destination.sizeX, destination.sizeY,
                       destination.pitch, destination.band, destination.attribute,
                       LevelOf(path))) {
        return CONVERT_DONE;
    }
    return Dispatch(source, destination, path);
}

int ConvertCopy(const void* srcAddress, int32_t srcX, int32_t srcY, int32_t srcWidth,
                int32_t srcHeight, int32_t srcSizeX, int32_t srcSizeY, int32_t srcPitch,
                int32_t srcBand, uint32_t srcAttribute, void* dstAddress, int32_t dstX,
                int32_t dstY, int32_t dstWidth, int32_t dstHeight, int32_t dstSizeX,
                int32_t dstSizeY, int32_t dstPitch, int32_t dstBand, uint32_t dstAttribute,
                uint32_t /*ignored*/) {
    if (CopySameFormat(srcAddress, srcX, srcY, srcWidth, srcHeight, srcSizeX, srcSizeY, srcPitch,
                       srcBand, srcAttribute, dstAddress, dstX, dstY, dstWidth, dstHeight,
                       dstSizeX, dstSizeY, dstPitch, dstBand, dstAttribute,
                       ConvertLevelInUse())) {
        return CONVERT_DONE;
    }
    // The region record serves both sides; nothing is ever written through the source.
    ConvertRegion source{const_cast<void*>(srcAddress), srcX, srcY, srcWidth, srcHeight,
                         srcSizeX, srcSizeY, srcPitch, srcBand, srcAttribute, 0, 0, 0, 0};
    ConvertRegion destination{dstAddress, dstX, dstY, dstWidth, dstHeight, dstSizeX, dstSizeY,
                              dstPitch, dstBand, dstAttribute, 0, 0, 0, 0};
    return Dispatch(source, destination, ConvertPath::Automatic);
}

int ConvertToMono8(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path) {
    const int32_t sb = source.band;
    int gate;
    switch (ClassOf(source)) {
    case SourceClass::Mono:
        if ((gate = Gate(true, width, height)) >= 0) {
            return gate;
        }
        CopyRows(source, destination, width, height);
        return CONVERT_DONE;
    case SourceClass::Colour16:
    case SourceClass::ColourWide:
        return RepackIf(IsBand(sb), source, destination, width, height, path);
    case SourceClass::Yuv16:
        // Luma per pixel; a chroma value per pixel pair, as far as its byte lies in the row.
        if ((gate = Gate(IsComponent(sb), width, height)) >= 0) {
            return gate;
        }
        if (sb == BAND_FIRST) {
            StridedBytes(source, destination, width, height, path, 2, 0, 1, 0);
        } else if (sb == BAND_SECOND) {
            StridedBytes(source, destination, (width + 1) / 2, height, path, 4, 1, 1, 0);
        } else {
            StridedBytes(source, destination, width / 2, height, path, 4, 3, 1, 0);
        }
        return CONVERT_DONE;
    case SourceClass::Uyvy:
        // The luma of UYVY is in bytes 1 and 3 of each pixel pair.
        if ((gate = Gate(sb == BAND_ALL || sb == BAND_FIRST, width, height)) >= 0) {
            return gate;
        }
        StridedBytes(source, destination, width, height, path, 2, 1, 1, 0);
        return CONVERT_DONE;
    case SourceClass::Yuv12:
        if ((gate = Gate(sb == BAND_ALL || sb == BAND_FIRST, width, height)) >= 0) {
            return gate;
        }
        WalkRows(source, destination, width, height, &pixel_rows::Yuv12LumaRow, RowParams{});
        return CONVERT_DONE;
    case SourceClass::Planar: {
        if ((gate = Gate(IsBand(sb), width, height)) >= 0) {
            return gate;
        }
        const uint8_t plane[1] = {uint8_t(ComponentOf(sb))};
        static const uint8_t mono[1] = {0};
        CopyPlanes(source, destination, width, height, 1, plane, mono);
        return CONVERT_DONE;
    }
    default:
        return CONVERT_NOTHING_DONE;
    }
}

int ConvertToRgb15(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path) {
    return ConvertToSixteen(source, destination, width, height, path, true);
}

int ConvertToRgb16(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path) {
    return ConvertToSixteen(source, destination, width, height, path, false);
}

int ConvertToBgr15(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path) {
    return ConvertToSixteen(source, destination, width, height, path, false);
}

int ConvertToBgr16(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path) {
    return ConvertToSixteen(source, destination, width, height, path, false);
}

int ConvertToRgb24(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path) {
    return ConvertToWide(source, destination, width, height, path, true);
}

int ConvertToBgr24(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path) {
    return ConvertToWide(source, destination, width, height, path, true);
}

int ConvertToRgb32(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path) {
    return ConvertToWide(source, destination, width, height, path, true);
}

int ConvertToRgbx32(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                    int32_t height, ConvertPath path) {
    return ConvertToWide(source, destination, width, height, path, false);
}

int ConvertToBgr32(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path) {
    return ConvertToWide(source, destination, width, height, path, true);
}

int ConvertToXbgr32(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                    int32_t height, ConvertPath path) {
    return ConvertToWide(source, destination, width, height, path, false);
}

int ConvertToYuv16(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path) {
    const int32_t sb = source.band;
    const int32_t db = destination.band;
    int gate;
    switch (ClassOf(source)) {
    case SourceClass::Mono:
        // Luma per pixel; a chroma value per pixel pair, as far as its byte lies in the row.
        if ((gate = Gate(IsComponent(db), width, height)) >= 0) {
            return gate;
        }
        if (db == BAND_FIRST) {
            StridedBytes(source, destination, width, height, path, 1, 0, 2, 0);
        } else if (db == BAND_SECOND) {
            StridedBytes(source, destination, (width + 1) / 2, height, path, 1, 0, 4, 1);
        } else {
            StridedBytes(source, destination, width / 2, height, path, 1, 0, 4, 3);
        }
        return CONVERT_DONE;
    case SourceClass::Yuv16:
        // One destination component comes from the same source component, whatever the
        // source band; a single source component cannot fill whole pixels.
        if ((gate = Gate(IsBand(sb) && (IsComponent(db) || (db == BAND_ALL && sb == BAND_ALL)),
                         width, height)) >= 0) {
            return gate;
        }
        if (db == BAND_ALL) {
            CopyRows(source, destination, int64_t(width) * 2, height);
        } else if (db == BAND_FIRST) {
            StridedBytes(source, destination, width, height, path, 2, 0, 2, 0);
        } else if (db == BAND_SECOND) {
            StridedBytes(source, destination, (width + 1) / 2, height, path, 4, 1, 4, 1);
        } else {
            StridedBytes(source, destination, width / 2, height, path, 4, 3, 4, 3);
        }
        return CONVERT_DONE;
    default:
        return CONVERT_NOTHING_DONE;
    }
}

int ConvertToPlanar(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                    int32_t height, ConvertPath path) {
    const int32_t sb = source.band;
    const int32_t db = destination.band;
    int gate;
    switch (source.effectiveFormat) {
    case Q_MONO8:
        return MonoIntoPlanes(source, destination, width, height);
    case Q_RGB24:
    case Q_BGR24:
    case Q_RGB32:
    case Q_BGR32:
        return RepackIf(WholeOnly(sb, db), source, destination, width, height, path);
    case Q_RGB24_PLANAR: {
        if ((gate = Gate(WholeOnly(sb, db), width, height)) >= 0) {
            return gate;
        }
        static const uint8_t planes[3] = {0, 1, 2};
        CopyPlanes(source, destination, width, height, 3, planes, planes);
        return CONVERT_DONE;
    }
    default:
        return CONVERT_NOTHING_DONE;
    }
}
