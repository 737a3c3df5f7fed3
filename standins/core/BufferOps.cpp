/*
 * Copies, fills, maps, shifts, scales and transfers the elements of buffers described by
 * BufferView records. An operation checks its views and arguments first, then walks bands, rows
 * and elements. CopyRow moves rows or single elements whose value is kept, while computed values
 * are read as numbers and stored through WriteFrom, Write or StoreRaw. At turns image coordinates
 * into addresses, so the other functions count rows from the top of the picture. Nothing is kept
 * between calls and no lock is taken here, so the memory behind a view must stay in place while an
 * operation runs.
 */
#include "standins/core/BufferOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "standins/core/CoreState.h"
#include "standins/core/hosting/HostedBoards.h"

namespace standin {
namespace {

constexpr long kAllBands = -1;
// The position in the array is the band's index: 0x1000 is band 0, 0x2000 band 1 and 0x4000 band
// 2.
constexpr long kBandSelectors[3] = {0x1000, 0x2000, 0x4000};
constexpr long kClipOutside = 2;
constexpr long kCombineNotEqual = 4;
constexpr long kTransformConvert = 5;

void Refuse(const char* text, const char* caller) {
    ReportCoreError(QOR_STANDIN_ERROR_ARGUMENT, text, caller);
}

void NotModelled(const char* text, const char* caller) {
    ReportCoreError(QOR_STANDIN_ERROR_NOT_SUPPORTED, text, caller);
}

// The address of an element, without a bounds check: callers keep x, y and band inside the view.
// In a bottom-up view of 4 rows, y = 0 is the memory row 3, so both row orders show the same
// picture for the same y.
uint8_t* At(const BufferView& view, int band, long x, long y) {
    const long row = view.bottomUp ? view.sizeY - 1 - y : y;
    return view.band[band] + size_t(row) * size_t(view.pitchBytes) + size_t(x) * view.unitBytes;
}

// Builds the number from the last byte down, so the first byte in memory is the lowest: 0x34, 0x12
// gives 0x1234. The result holds 4 bytes at most, which is why the operations check Operable
// before they read.
uint32_t LoadRaw(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | at[i];
    }
    return value;
}

// The reverse of LoadRaw, lowest byte first. Bits of value above the stored bytes are dropped, so
// saturating or masking is the caller's task.
void StoreRaw(uint8_t* at, int bytes, uint32_t value) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

int64_t ReadInteger(const BufferView& view, const uint8_t* at) {
    const uint32_t raw = LoadRaw(at, view.unitBytes);
    if (!view.isSigned) {
        return raw;
    }
    // The element's top bit is moved to bit 31 and back, which fills the upper bits with the sign:
    // the byte 0xFF becomes 0xFF000000, then -1.
    const int unused = 32 - 8 * view.unitBytes;
    return static_cast<int32_t>(raw << unused) >> unused;
}

// The element as a double, which holds every 32-bit integer exactly, so signed, unsigned and float
// elements share one path without loss.
double Read(const BufferView& view, const uint8_t* at) {
    if (view.isFloat) {
        float value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    return static_cast<double>(ReadInteger(view, at));
}

void Write(const BufferView& view, uint8_t* at, double value) {
    if (view.isFloat) {
        const double largest = std::numeric_limits<float>::max();
        // Clamping comes before the cast because a double beyond the float range has no defined
        // conversion. Infinity ends as the largest float, and NaN as 0.
        const float single = static_cast<float>(
            std::isnan(value) ? 0.0 : std::min(largest, std::max(-largest, value)));
        std::memcpy(at, &single, sizeof single);
        return;
    }
    // A packed pixel is limited as one unsigned word, not colour by colour: 3 bytes give a range
    // of 0 to 16777215. A planar signed 8-bit element takes -128 to 127, and a 1-bit one 0 to 1.
    const int bits = view.packed ? 8 * view.unitBytes : view.valueBits;
    const double low = view.isSigned ? -std::ldexp(1.0, bits - 1) : 0.0;
    const double high = view.isSigned ? std::ldexp(1.0, bits - 1) - 1.0 : std::ldexp(1.0, bits) - 1.0;
    // Halves go upward: 2.5 becomes 3 and -2.5 becomes -2. Rounding comes before the limits, so
    // 255.6 becomes 256 and then 255 in an unsigned 8-bit element.
    double rounded = std::isnan(value) ? 0.0 : std::floor(value + 0.5);
    rounded = std::min(high, std::max(low, rounded));
    // The step through int64_t gives negative values their two's complement bits; -1 becomes
    // 0xFFFFFFFF, of which StoreRaw keeps the low bytes. A negative double cast straight to
    // uint32_t would be undefined.
    StoreRaw(at, view.unitBytes, static_cast<uint32_t>(static_cast<int64_t>(rounded)));
}

// A one-band source into a packed colour buffer: each value is a grey level.
bool GreyIntoPacked(const BufferView& from, const BufferView& to) {
    // A view of a packed buffer also has bands == 1 (ViewHostBuffer counts planes), so the band
    // count alone would not tell a grey source from a packed one.
    return !from.packed && from.bands == 1 && to.packed;
}

// The packed colour formats that take a grey level.
bool TakesGrey(long format) {
    switch (format) {
    case 0x600: case 0x700: case 0x800: case 0x900: case 0x1000: case 0x1100: return true;
    default: return false;
    }
}

// Limits the level to 0 to 255 and cuts off its fraction, then spreads it over the colours of one
// pixel. Callers check TakesGrey through Compatible first, since the default case would treat an
// unlisted format as 8-bit colours.
void WriteGrey(const BufferView& to, uint8_t* at, double value) {
    const double level = std::isnan(value) ? 0.0 : std::min(255.0, std::max(0.0, value));
    const uint32_t g = static_cast<uint32_t>(level);
    switch (to.format) {
    // Five bits for each colour: level 200 gives 25 three times, which is the word 0x6739.
    case 0x600: StoreRaw(at, 2, (g >> 3) << 10 | (g >> 3) << 5 | g >> 3); break;
    // Green has six bits here: level 200 gives 25, 50 and 25, which is the word 0xCE59.
    case 0x700: StoreRaw(at, 2, (g >> 3) << 11 | (g >> 2) << 5 | g >> 3); break;
    // The fourth byte of a 32-bit pixel is unused and left 0.
    default: StoreRaw(at, to.unitBytes, g | g << 8 | g << 16); break;
    }
}

// A value read from `from` written as an element of `to`: float values go to integers toward
// zero, as the library's conversions do (its callers add 0.5 to round), a 1-bit element's 1 is
// 255 in a wider buffer, and a one-band source makes grey pixels of a packed colour buffer.
void WriteFrom(const BufferView& from, const BufferView& to, uint8_t* at, double value) {
    // This has to precede Write, which rounds to nearest: 2.7 is cut to 2 here and stays 2,
    // whereas Write alone would make it 3.
    if (from.isFloat && !to.isFloat) {
        value = std::trunc(value);
    }
    // Done before the grey step, so that a set bit makes a white pixel rather than level 1.
    // Between two 1-bit planar buffers the value stays 1.
    if (from.valueBits == 1 && !from.packed && (to.packed || to.valueBits > 1)) {
        value = value != 0.0 ? 255.0 : 0.0;
    }
    // Write would store the level as the whole pixel word, and 200 would then fill just the lowest
    // byte of the pixel.
    if (GreyIntoPacked(from, to)) {
        WriteGrey(to, at, value);
        return;
    }
    Write(to, at, value);
}

// The band of `from` that feeds band b of a destination of `toBands` bands.
int SourceBand(const BufferView& from, int band) { return from.bands == 1 ? 0 : band; }

// LoadRaw, StoreRaw and the pixel in OpClear work on 4 bytes at most. Larger pixels do occur: a
// packed buffer of 16-bit elements without a listed format has pixels of 6 bytes.
bool Operable(const BufferView& view, const char* caller) {
    if (view.unitBytes > 4) {
        NotModelled("Packed pixels of more than 4 bytes are not modelled.", caller);
        return false;
    }
    return true;
}

// Bytes of red, green and blue in a pixel of the packed formats of 8-bit colours; false for
// the others.
bool ColourBytes(long format, int* red, int* green, int* blue) {
    switch (format) {
    case 0x800: case 0x900: *red = 0; *green = 1; *blue = 2; return true;
    case 0x1000: case 0x1100: *red = 2; *green = 1; *blue = 0; return true;
    default: return false;
    }
}

// Packed pixels of two of the formats of 8-bit colours, which a copy takes colour by colour.
bool Recolours(const BufferView& from, const BufferView& to) {
    int r, g, b;
    // Two equal formats answer false, because CopyRow moves those bytes unchanged. The positions
    // in r, g and b are discarded here; the calls just ask whether both formats are known.
    return from.packed && to.packed && from.format != to.format &&
           ColourBytes(from.format, &r, &g, &b) && ColourBytes(to.format, &r, &g, &b);
}

// Whether `from` can feed `to` element by element; a copy (`copying`) also between packed
// colour formats.
bool Compatible(const BufferView& from, const BufferView& to, const char* caller,
                bool copying = false) {
    if (!Operable(from, caller) || !Operable(to, caller)) {
        return false;
    }
    // These two exceptions are accepted before the general rule below, which would refuse them as
    // a mix of packed and planar buffers or of two formats.
    if ((GreyIntoPacked(from, to) && TakesGrey(to.format)) ||
        (copying && Recolours(from, to))) {
        return true;
    }
    if (from.packed != to.packed ||
        (from.packed && (from.unitBytes != to.unitBytes || from.format != to.format))) {
        NotModelled("Packed and planar buffers, or packed ones of two formats, do not mix.",
                    caller);
        return false;
    }
    if (from.bands != to.bands && from.bands != 1) {
        NotModelled("A three-band source needs a three-band destination.", caller);
        return false;
    }
    return true;
}

// The shared area starts at (0, 0) in both views, so one pair of coordinates serves source and
// destination: 8 x 4 and 6 x 10 share 6 x 4.
Rect Common(const BufferView& a, const BufferView& b) {
    return Rect{0, 0, std::min(a.sizeX, b.sizeX), std::min(a.sizeY, b.sizeY)};
}

// Calls element(band, x, y) over the rectangle for every band of `to`.
template <typename F>
void EachElement(const BufferView& to, const Rect& rect, F element) {
    // A view of a packed buffer counts one band, so its pixels are visited once and not once per
    // colour. A rectangle without width or height makes no call.
    for (int band = 0; band < to.bands; ++band) {
        for (long y = rect.y; y < rect.y + rect.sizeY; ++y) {
            for (long x = rect.x; x < rect.x + rect.sizeX; ++x) {
                element(band, x, y);
            }
        }
    }
}

// The size is subtracted from the view instead of being added to x, so a huge argument cannot
// overflow. For a view 10 wide and a size of 4, x may be 0 to 6; a size of 11 leaves -1 and fails
// for any x.
bool Inside(const BufferView& view, long x, long y, long sizeX, long sizeY) {
    return sizeX >= 1 && sizeY >= 1 && x >= 0 && y >= 0 && x <= view.sizeX - sizeX &&
           y <= view.sizeY - sizeY;
}

// -1 for every band, else the band's index; -2 when the selector names no band of the view.
int BandIndex(const BufferView& view, long selector) {
    if (selector == kAllBands) {
        return -1;
    }
    for (int k = 0; k < 3; ++k) {
        if (selector == kBandSelectors[k]) {
            // A packed view has no separate planes, so even 0x1000 answers -2 for it and -1 is the
            // one usable selector.
            return k < view.bands && !view.packed ? k : -2;
        }
    }
    return -2;
}

// Moves count elements by the first of three ways that fits: unchanged bytes for equal types, a
// reordering of colours between two packed formats, or a conversion of one value at a time. The
// caller has already passed the views through Compatible.
void CopyRow(const BufferView& from, const uint8_t* source, const BufferView& to, uint8_t* target,
             long count) {
    if (from.packed == to.packed && from.unitBytes == to.unitBytes &&
        (from.packed ? from.format == to.format
                     : from.isSigned == to.isSigned && from.isFloat == to.isFloat &&
                           from.valueBits == to.valueBits)) {
        // Two views can share memory, as a child does with its parent, so the rows may overlap;
        // memmove allows that within a row.
        std::memmove(target, source, size_t(count) * to.unitBytes);
        return;
    }
    if (Recolours(from, to)) {
        int in[3] = {0, 1, 2};
        int out[3] = {0, 1, 2};
        ColourBytes(from.format, &in[0], &in[1], &in[2]);
        ColourBytes(to.format, &out[0], &out[1], &out[2]);
        for (long x = 0; x < count; ++x) {
            const uint8_t* pixel = source + size_t(x) * from.unitBytes;
            uint8_t* made = target + size_t(x) * to.unitBytes;
            // The colours are read before the target is cleared, so a pixel rewritten in its own
            // place keeps them. From 0x800 to 0x1100 the bytes 10, 20, 30 become 30, 20, 10, 0,
            // the last one coming from the memset.
            uint8_t colours[3] = {pixel[in[0]], pixel[in[1]], pixel[in[2]]};
            std::memset(made, 0, to.unitBytes);
            for (int k = 0; k < 3; ++k) {
                made[out[k]] = colours[k];
            }
        }
        return;
    }
    for (long x = 0; x < count; ++x) {
        WriteFrom(from, to, target + size_t(x) * to.unitBytes,
                  Read(from, source + size_t(x) * from.unitBytes));
    }
}

}  // namespace

bool OpClear(const BufferView& to, double value, Rect* written) {
    if (!Operable(to, "CoreBufClear")) {
        return false;
    }
    *written = Rect{0, 0, to.sizeX, to.sizeY};
    // The pixel once, then copied along the rows.
    uint8_t pixel[4];
    // Write is used rather than WriteFrom, so no grey pixel is made: 255 in a packed buffer of 3
    // bytes sets the first byte alone. Converting once also rounds and saturates the value just
    // once.
    Write(to, pixel, value);
    EachElement(to, *written, [&](int band, long x, long y) {
        std::memcpy(At(to, band, x, y), pixel, to.unitBytes);
    });
    return true;
}

bool OpCopy(const BufferView& from, const BufferView& to, Rect* written) {
    if (!Compatible(from, to, "CoreBufCopy", true)) {
        return false;
    }
    *written = Common(from, to);
    // At maps y for each view by itself, so a copy between a bottom-up and a top-down buffer keeps
    // the picture upright.
    for (int band = 0; band < to.bands; ++band) {
        for (long y = 0; y < written->sizeY; ++y) {
            CopyRow(from, At(from, SourceBand(from, band), 0, y), to, At(to, band, 0, y),
                    written->sizeX);
        }
    }
    return true;
}

bool OpCopyBandRect(const BufferView& from, const BufferView& to, long fromBand, long fromX,
                    long fromY, long toBand, long toX, long toY, long sizeX, long sizeY,
                    Rect* written) {
    const char* caller = "CoreBufCopyBandRect";
    if (!Compatible(from, to, caller, true)) {
        return false;
    }
    const int source = BandIndex(from, fromBand);
    const int target = BandIndex(to, toBand);
    if (source == -2 || target == -2) {
        Refuse("A band selector names no band of its buffer.", caller);
        return false;
    }
    // A one-band source may use -1 here, since its every band is a single one. With three bands
    // there would be no rule for which one the target gets.
    if (source == -1 && target >= 0 && from.bands != 1) {
        Refuse("Every band of a three-band source cannot go into one band.", caller);
        return false;
    }
    if (!Inside(from, fromX, fromY, sizeX, sizeY) || !Inside(to, toX, toY, sizeX, sizeY)) {
        Refuse("The rectangle lies outside a buffer.", caller);
        return false;
    }
    for (int band = 0; band < to.bands; ++band) {
        if (target >= 0 && band != target) {
            continue;
        }
        // A named source band feeds each chosen destination band: 0x2000 into -1 puts band 1 into
        // all three. Without a name, equal band numbers pair up, or band 0 feeds them all.
        const int read = source >= 0 ? source : SourceBand(from, band);
        for (long y = 0; y < sizeY; ++y) {
            CopyRow(from, At(from, read, fromX, fromY + y), to, At(to, band, toX, toY + y),
                    sizeX);
        }
    }
    *written = Rect{toX, toY, sizeX, sizeY};
    return true;
}

// The caller's memory has to hold sizeX * unitBytes * sizeY bytes for each band of the view,
// because a pitch of 0 means rows without padding.
bool OpGet(const BufferView& from, void* data) {
    return OpTransfer(from, kAllBands, 0, 0, from.sizeX, from.sizeY, 0, data, false,
                      "CoreBufGet", nullptr);
}

// The const_cast serves the parameter that OpTransfer uses for both directions; with write true
// its memcpy reads from data.
bool OpPut(const BufferView& to, const void* data, Rect* written) {
    return OpTransfer(to, kAllBands, 0, 0, to.sizeX, to.sizeY, 0, const_cast<void*>(data), true,
                      "CoreBufPut", written);
}

// Row 0 is the top row of the picture, which in a bottom-up buffer is the last row in memory.
bool OpGet1d(const BufferView& from, long offsetX, long sizeX, void* data) {
    return OpTransfer(from, kAllBands, offsetX, 0, sizeX, 1, 0, data, false, "CoreBufGet1d",
                      nullptr);
}

bool OpPut1d(const BufferView& to, long offsetX, long sizeX, const void* data, Rect* written) {
    return OpTransfer(to, kAllBands, offsetX, 0, sizeX, 1, 0, const_cast<void*>(data), true,
                      "CoreBufPut1d", written);
}

bool OpPutPacked(const BufferView& to, long format, long band, const void* data, Rect* written) {
    const char* caller = "CoreBufPutPacked";
    // Byte of red, green and blue in the pixel, and the pixel's size.
    int red = 0, green = 1, blue = 2, bytes = 0;
    switch (format & 0x3F00) {
    case 0x800: bytes = 3; break;
    case 0x900: bytes = 4; break;
    case 0x1000: red = 2; blue = 0; bytes = 3; break;
    case 0x1100: red = 2; blue = 0; bytes = 4; break;
    default:
        NotModelled("Packed format not modelled by the stand-in core.", caller);
        return false;
    }
    // A packed destination is refused here as well, since its view counts one band.
    if (to.bands != 3 || !Operable(to, caller)) {
        NotModelled("Packed colours go into three-band planar buffers only.", caller);
        return false;
    }
    const int only = BandIndex(to, band);
    if (only == -2 || data == nullptr) {
        Refuse(data == nullptr ? "No data given." : "The band selector names no band.", caller);
        return false;
    }
    const int offsets[3] = {red, green, blue};
    const auto* pixels = static_cast<const uint8_t*>(data);
    *written = Rect{0, 0, to.sizeX, to.sizeY};
    // The source rows have no padding. In a buffer 4 wide, (2, 1) with 3-byte pixels starts at
    // byte (4 + 2) * 3 = 18, and in format 0x1000 its red is byte 20. Write stores the number as
    // it is, so 255 stays 255 in a 16-bit band.
    EachElement(to, *written, [&](int k, long x, long y) {
        if (only < 0 || only == k) {
            const size_t pixel = (size_t(y) * size_t(to.sizeX) + size_t(x)) * size_t(bytes);
            Write(to, At(to, k, x, y), pixels[pixel + size_t(offsets[k])]);
        }
    });
    return true;
}

bool OpLutRamp(const BufferView& lut, long first, double firstValue, long last,
               double lastValue, Rect* written) {
    const char* caller = "CoreBufLutRamp";
    if (lut.packed || !Operable(lut, caller)) {
        NotModelled("A LUT is a planar buffer.", caller);
        return false;
    }
    if (first < 0 || last < first || last >= lut.sizeX) {
        Refuse("The entries lie outside the LUT.", caller);
        return false;
    }
    *written = Rect{first, 0, last - first + 1, lut.sizeY};
    EachElement(lut, *written, [&](int band, long x, long y) {
        // A single entry would divide by zero, so it takes firstValue. Otherwise the ramp is
        // linear: entries 0 to 4 from 0 to 100 give 25 at entry 1. Write rounds the result for
        // integer LUTs.
        const double value = last == first ? firstValue
                             : firstValue + (lastValue - firstValue) * double(x - first) /
                                                double(last - first);
        Write(lut, At(lut, band, x, y), value);
    });
    return true;
}

bool OpLutMap(const BufferView& from, const BufferView& to, const BufferView& lut,
              Rect* written) {
    const char* caller = "CoreBufLutMap";
    if (!Compatible(from, to, caller) || !Operable(lut, caller)) {
        return false;
    }
    if (lut.packed) {
        NotModelled("A LUT is a planar buffer.", caller);
        return false;
    }
    *written = Common(from, to);
    const int64_t size = lut.sizeX;
    EachElement(to, *written, [&](int band, long x, long y) {
        const double value = Read(from, At(from, SourceBand(from, band), x, y));
        const double whole = std::trunc(value);
        // Signed values index modulo the LUT's size: the negative ones at its top.
        int64_t index = 0;
        if (from.isSigned) {
            const double bound = 9.0e18;
            // The limit of 9.0e18 lies inside the int64_t range, which keeps the cast defined for
            // large floats. Float views come this way too, because the float type carries the sign
            // bit.
            const int64_t entry = static_cast<int64_t>(std::min(bound, std::max(-bound, whole)));
            // The remainder of a negative number is negative in C++, hence the second step: with
            // 256 entries, -1 gives -1, then 255, while 300 gives 44.
            index = (entry % size + size) % size;
        } else {
            // Unsigned values stop at the last entry instead of wrapping: 300 in a LUT of 256
            // entries reads entry 255.
            index = std::min<int64_t>(size - 1, std::max<int64_t>(0, static_cast<int64_t>(
                                                                       std::min(whole, 9.0e18))));
        }
        WriteFrom(from, to, At(to, band, x, y),
                  Read(lut, At(lut, band < lut.bands ? band : 0, static_cast<long>(index), 0)));
    });
    return true;
}

bool OpClip(const BufferView& from, const BufferView& to, long condition, double low,
            double high, double writeLow, double writeHigh, Rect* written) {
    const char* caller = "CoreBufClip";
    if (condition != kClipOutside) {
        NotModelled("Clip condition not modelled by the stand-in core.", caller);
        return false;
    }
    if (!Compatible(from, to, caller)) {
        return false;
    }
    *written = Common(from, to);
    // The limits themselves count as inside. With low 10, high 200 and the replacements 0 and 255,
    // 5 becomes 0, 10 stays 10 and 201 becomes 255.
    EachElement(to, *written, [&](int band, long x, long y) {
        const double value = Read(from, At(from, SourceBand(from, band), x, y));
        WriteFrom(from, to, At(to, band, x, y),
                  value < low ? writeLow : value > high ? writeHigh : value);
    });
    return true;
}

bool OpCombine(const BufferView& from, const BufferView& to, const BufferView& condition,
               long kind, double value, Rect* written) {
    const char* caller = "CoreBufCombine";
    if (kind != kCombineNotEqual) {
        NotModelled("Combine condition not modelled by the stand-in core.", caller);
        return false;
    }
    if (!Compatible(from, to, caller) || !Compatible(condition, to, caller)) {
        return false;
    }
    *written = Common(from, to);
    // Common looked at source and destination only. Without this cut a smaller condition buffer
    // would be read past its end.
    written->sizeX = std::min(written->sizeX, condition.sizeX);
    written->sizeY = std::min(written->sizeY, condition.sizeY);
    EachElement(to, *written, [&](int band, long x, long y) {
        // Read gives the stored number, so a 1-bit condition is compared as 0 or 1, not as 255.
        // Elements equal to value keep their old content, although the written rectangle covers
        // them.
        if (Read(condition, At(condition, SourceBand(condition, band), x, y)) != value) {
            CopyRow(from, At(from, SourceBand(from, band), x, y), to, At(to, band, x, y), 1);
        }
    });
    return true;
}

bool OpShift(const BufferView& from, const BufferView& to, long bits, Rect* written) {
    const char* caller = "CoreBufShift";
    if (bits < -31 || bits > 31) {
        Refuse("A shift is of -31 to 31 bits.", caller);
        return false;
    }
    if (!Compatible(from, to, caller)) {
        return false;
    }
    *written = Common(from, to);
    // Floats have no bits to lose: a shift scales them by a power of two.
    const bool scaled = from.isFloat || to.isFloat;
    const bool grey = GreyIntoPacked(from, to);
    // The bits a destination element may hold, 0xFF for 8 and 1 for 1. Widths of 32 are set apart
    // because shifting a 32-bit one by 32 is undefined.
    const uint32_t keep = to.packed || to.valueBits >= 32 ? 0xFFFFFFFFu
                                                          : (uint32_t{1} << to.valueBits) - 1;
    EachElement(to, *written, [&](int band, long x, long y) {
        const uint8_t* source = At(from, SourceBand(from, band), x, y);
        uint8_t* target = At(to, band, x, y);
        if (scaled) {
            WriteFrom(from, to, target, std::ldexp(Read(from, source), static_cast<int>(bits)));
            return;
        }
        const int64_t value = ReadInteger(from, source);
        // Right shifts act on the signed value and keep its sign, so -8 by -1 gives -4. Left
        // shifts act on the unsigned pattern, where overflow is defined.
        const uint64_t shifted = bits < 0 ? static_cast<uint64_t>(value >> -bits)
                                          : static_cast<uint64_t>(value) << bits;
        if (grey) {
            WriteGrey(to, target, static_cast<double>(shifted & 0xFF));
            return;
        }
        // Masked, not saturated as in Write: 0xC1 shifted left by 1 is 0x182, and an 8-bit element
        // keeps 0x82.
        StoreRaw(target, to.unitBytes, static_cast<uint32_t>(shifted) & keep);
    });
    return true;
}

bool OpResize(const BufferView& from, const BufferView& to, double factorX, double factorY,
              Rect* written) {
    const char* caller = "CoreBufResize";
    // NaN fails both comparisons and is refused here; infinity passes and is caught by isfinite.
    const auto usable = [](double factor) { return factor == -1.0 || factor > 0.0; };
    if (!usable(factorX) || !usable(factorY) || !std::isfinite(factorX) ||
        !std::isfinite(factorY)) {
        Refuse("Resize factors are positive, or -1.0 to fit the destination.", caller);
        return false;
    }
    if (!Compatible(from, to, caller, true)) {
        return false;
    }
    const double scaleX = factorX == -1.0 ? double(to.sizeX) / double(from.sizeX) : factorX;
    const double scaleY = factorY == -1.0 ? double(to.sizeY) / double(from.sizeY) : factorY;
    *written = Rect{0, 0, std::min<long>(to.sizeX, long(std::ceil(from.sizeX * scaleX))),
                    std::min<long>(to.sizeY, long(std::ceil(from.sizeY * scaleY)))};
    EachElement(to, *written, [&](int band, long x, long y) {
        // Samples at the middle of the destination element: from 4 to 2 columns the scale is 0.5,
        // so columns 1 and 3 are taken; from 2 to 4 they are 0, 0, 1, 1. The min keeps the index
        // inside the source.
        const long sourceX = std::min<long>(from.sizeX - 1, long((x + 0.5) / scaleX));
        const long sourceY = std::min<long>(from.sizeY - 1, long((y + 0.5) / scaleY));
        CopyRow(from, At(from, SourceBand(from, band), sourceX, sourceY), to, At(to, band, x, y),
                1);
    });
    return true;
}

bool OpTransform(const BufferView& from, const BufferView& to, long operation, Rect* written) {
    const char* caller = "CoreBufTransform";
    if (operation != kTransformConvert) {
        NotModelled("Transform operation not modelled by the stand-in core.", caller);
        return false;
    }
    if (!Compatible(from, to, caller, true)) {
        return false;
    }
    *written = Common(from, to);
    // The same walk as in OpCopy; CopyRow converts where the element types differ.
    for (int band = 0; band < to.bands; ++band) {
        for (long y = 0; y < written->sizeY; ++y) {
            CopyRow(from, At(from, SourceBand(from, band), 0, y), to, At(to, band, 0, y),
                    written->sizeX);
        }
    }
    return true;
}

bool OpTransfer(const BufferView& buffer, long band, long x, long y, long sizeX, long sizeY,
                long pitch, void* data, bool write, const char* caller, Rect* written) {
    const int only = BandIndex(buffer, band);
    if (only == -2) {
        Refuse("The band selector names no band of the buffer.", caller);
        return false;
    }
    if (!Inside(buffer, x, y, sizeX, sizeY)) {
        Refuse("The rectangle lies outside the buffer.", caller);
        return false;
    }
    // Rows travel as raw bytes without conversion, so Operable is not asked and pixels of more
    // than 4 bytes pass too.
    const size_t row = size_t(sizeX) * buffer.unitBytes;
    if (data == nullptr || pitch < 0 || (pitch != 0 && size_t(pitch) < row)) {
        Refuse(data == nullptr ? "No data given." : "The caller's pitch is shorter than a row.",
               caller);
        return false;
    }
    const size_t stride = pitch == 0 ? row : size_t(pitch);
    auto* bytes = static_cast<uint8_t*>(data);
    // The pointer bytes is not reset between bands, so a band's rows follow directly on the last
    // row of the band before. With one band selected, the caller's memory holds that band alone.
    for (int k = 0; k < buffer.bands; ++k) {
        if (only >= 0 && k != only) {
            continue;
        }
        for (long r = 0; r < sizeY; ++r, bytes += stride) {
            uint8_t* element = At(buffer, k, x, y + r);
            // Over a hosted board's registers: the model's ports, never the trapped memory.
            const uintptr_t host = reinterpret_cast<uintptr_t>(element);
            if (hosting::TouchesRegisters(host, row)) {
                // A refusal can come in the middle of the transfer: earlier rows have then been
                // moved already, and written is left unset.
                if (!hosting::TransferRegisters(host, sizeX, buffer.unitBytes, bytes, write)) {
                    Refuse("The elements run past the board's register range.", caller);
                    return false;
                }
                continue;
            }
            if (write) {
                std::memcpy(element, bytes, row);
            } else {
                std::memcpy(bytes, element, row);
            }
        }
    }
    if (written != nullptr) {
        *written = Rect{x, y, sizeX, sizeY};
    }
    return true;
}

}  // namespace standin
