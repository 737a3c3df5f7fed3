/*
 * Moves a rectangle of pixels from one region to another, pixel by pixel, under a table of
 * permitted format pairs. ReferenceConvertCopy decodes both regions with Describe, copies whole
 * rows when the formats match, and otherwise finds the pair's cell in kTable, checks the bands
 * against it and walks the rectangle. YUV cells move single bytes there; other cells go through
 * ConvertColourPixel, which reads components at their own widths, refits them and writes them
 * back. Memory is addressed through ByteAt, so pitch, row order and planes are handled in one
 * place.
 */
#include "vga/PixelReference.h"

#include <cstring>
#include <string_view>

namespace {

// Columns of the support table (sources), in its order.
const uint32_t kColumns[15] = {0x200, 0x600, 0x700, 0xE00, 0xF00, 0x800, 0x1000, 0x900,
                               0xA00, 0x1100, 0x1200, 0x1700, 0x1D00, 0x1F00, 0x40800};
// Rows (destinations), in its order.
const uint32_t kRows[13] = {0x200, 0x600, 0x700, 0xE00, 0xF00, 0x800, 0x1000,
                            0x900, 0xA00, 0x1100, 0x1200, 0x1700, 0x40800};
// The destination picks the row and the source the column. "-" refuses the pair; the other marks
// name the band rule in BandsAllowed, and the Y marks also pick the byte moves in the main loop.
// For example, source 0x40800 to destination 0x600 is "W", whole pixels only, while the same
// source to 0x700 is refused.
const char* const kTable[13][15] = {
    {"=", "M", "M", "M", "M", "M", "M", "M", "M", "M", "M", "Y1", "Y2", "Y2", "M"},
    {"D", "S", "S", "S", "S", "S", "S", "S", "S", "S", "S", "-", "-", "-", "W"},
    {"D", "S", "S", "S", "S", "S", "S", "S", "S", "S", "S", "-", "-", "-", "-"},
    {"D", "S", "S", "S", "S", "S", "S", "S", "S", "S", "S", "-", "-", "-", "-"},
    {"D", "S", "S", "S", "S", "S", "S", "S", "S", "S", "S", "-", "-", "-", "-"},
    {"D", "S", "S", "S", "S", "X", "X", "X", "X", "X", "X", "-", "-", "-", "W"},
    {"D", "S", "S", "S", "S", "X", "X", "X", "X", "X", "X", "-", "-", "-", "W"},
    {"D", "S", "S", "S", "S", "X", "X", "X", "X", "X", "X", "-", "-", "-", "W"},
    {"D", "S", "S", "S", "S", "X", "X", "X", "X", "X", "X", "-", "-", "-", "-"},
    {"D", "S", "S", "S", "S", "X", "X", "X", "X", "X", "X", "-", "-", "-", "W"},
    {"D", "S", "S", "S", "S", "X", "X", "X", "X", "X", "X", "-", "-", "-", "-"},
    {"Y3", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "Y4", "-", "-", "-"},
    {"D", "-", "-", "-", "-", "W", "W", "W", "-", "W", "-", "-", "-", "-", "W"},
};

// The region is held as a copy, so Describe can override its band without touching the caller's.
struct Side {
    RefRegion r;
    uint32_t format;  // effective: code, plus 0x40000 when planar
    bool planar;
    bool packed;
    int bits;  // per pixel, per plane when planar
    bool mono;
};

bool Known(uint32_t code) {
    for (uint32_t c : kColumns) {
        if (c == code) {
            return true;
        }
    }
    return false;
}

// The format is put together last because it depends on the planar flag, which mono clears:
// attribute 0x40200 gives 0x200, while 0x40800 stays 0x40800 with 8 bits in each plane.
Side Describe(const RefRegion& r) {
    Side s{r, 0, false, false, 0, false};
    const uint32_t code = r.attribute & 0x3F00;
    s.planar = (r.attribute & 0x40000) != 0;
    s.packed = (r.attribute & 0x20000) != 0;
    // Mono has a single component, so a planar flag or band given with it is ignored. From here on
    // its band reads as -1, which each band rule that looks at the mono side must allow for.
    if (code == 0x200) {
        s.mono = true;
        s.planar = false;
        s.packed = true;
        s.r.band = -1;
    }
    switch (code) {
    case 0x200: s.bits = 8; break;
    case 0x600: case 0x700: case 0xE00: case 0xF00: s.bits = 16; break;
    case 0x800: case 0x1000: s.bits = 24; break;
    case 0x900: case 0xA00: case 0x1100: case 0x1200: s.bits = 32; break;
    case 0x1700: case 0x1D00: case 0x1F00: s.bits = 16; break;
    default: s.bits = 0; break;
    }
    const bool yuv = code == 0x1700 || code == 0x1D00 || code == 0x1F00;
    const bool colour = s.bits != 0 && !s.mono && !yuv;
    if (s.planar && colour) {
        s.bits = 8;
    }
    s.format = s.planar ? code | 0x40000 : code;
    return s;
}

// The 12-bit format rounds a half byte up: 3 pixels take (9 + 1) / 2 = 5 bytes. For planar regions
// the result is for one plane.
int64_t BytesOf(const Side& s, int64_t pixels) {
    if (s.format == 0x1F00) {
        return (3 * pixels + 1) / 2;  // 12 bits a pixel
    }
    return pixels * (s.bits / 8);
}

// A positive pitch is taken as it is, a negative one is an alignment, and zero derives the pitch
// from sizeX. With 10 pixels of 24 bits, 30 bytes, a pitch of -8 gives 32, zero with flag 0x400000
// also gives 32, and zero without it gives 30.
int64_t PitchOf(const Side& s) {
    if (s.r.pitch > 0) {
        return s.r.pitch;
    }
    const int64_t bytes = BytesOf(s, s.r.sizeX);
    if (s.r.pitch < 0) {
        const int64_t n = -int64_t(s.r.pitch);
        return (bytes + n - 1) / n * n;
    }
    if (s.r.attribute & 0x400000) {
        return (bytes + 3) / 4 * 4;
    }
    return bytes;
}

// Byte `extra` of pixel (x + i) in row y of the rectangle, in one plane. A YUV12 pixel has
// no byte of its own: there i is 0 and `extra` finds the luma inside the groups.
uint8_t* ByteAt(const Side& s, int plane, int32_t i, int32_t y, int64_t extra = 0) {
    const int64_t pitch = PitchOf(s);
    // With flag 0x10000 the rows count from the end of the buffer: with sizeY 10 and r.y 2, row 0
    // of the rectangle is memory row 7.
    const int32_t memoryRow = (s.r.attribute & 0x10000) ? s.r.sizeY - 1 - (s.r.y + y) : s.r.y + y;
    // The 12-bit format places only the rectangle's left edge here, x 8 giving byte 12; the pixel
    // offset arrives through `extra`.
    const int64_t column = s.format == 0x1F00 ? int64_t(s.r.x) * 3 / 2
                                              : int64_t(s.r.x + i) * (s.bits / 8);
    uint8_t* base = s.planar ? static_cast<uint8_t**>(s.r.address)[plane]
                             : static_cast<uint8_t*>(s.r.address);
    return base + memoryRow * pitch + column + extra;
}

// Component positions: for 16-bit formats bit positions in the little-endian word, for the
// others byte indexes; index 3 is the X byte (-1 when there is none).
struct Components {
    int position[3];
    int bits[3];
    int xByte;
    bool sixteen;
};

// Entries 0, 1 and 2 belong to bands 0x1000, 0x2000 and 0x4000, whatever the memory order, so
// equal indexes mean the same component in any two formats.
Components ComponentsOf(uint32_t format) {
    switch (format) {
    case 0x600: return {{10, 5, 0}, {5, 5, 5}, -1, true};
    case 0x700: return {{11, 5, 0}, {5, 6, 5}, -1, true};
    case 0xE00: return {{1, 6, 11}, {5, 5, 5}, -1, true};
    case 0xF00: return {{0, 5, 11}, {5, 6, 5}, -1, true};
    case 0x800: return {{0, 1, 2}, {8, 8, 8}, -1, false};
    case 0x1000: return {{2, 1, 0}, {8, 8, 8}, -1, false};
    case 0x900: return {{0, 1, 2}, {8, 8, 8}, 3, false};
    case 0xA00: return {{1, 2, 3}, {8, 8, 8}, 0, false};
    case 0x1100: return {{2, 1, 0}, {8, 8, 8}, 3, false};
    case 0x1200: return {{3, 2, 1}, {8, 8, 8}, 0, false};
    default: return {{0, 0, 0}, {8, 8, 8}, -1, false};  // mono and planar: bytes of 8 bits
    }
}

struct Value {
    uint32_t v;
    int bits;
};

// Narrowing drops the low bits and widening fills with zeros, with no rounding or replication:
// 8-bit 255 becomes 31 in 5 bits, and that 31 widens to 248, not 255.
uint32_t Fit(Value c, int bits) {
    return c.bits >= bits ? c.v >> (c.bits - bits) : c.v << (bits - c.bits);
}

// Band -1 also gives 0, so callers that want the whole pixel must test for -1 first.
int ComponentOf(int32_t band) {
    return band == 0x2000 ? 1 : band == 0x4000 ? 2 : 0;
}

bool IsBand(int32_t b) {
    return b == -1 || b == 0x1000 || b == 0x2000 || b == 0x4000;
}

bool IsComponent(int32_t b) {
    return b == 0x1000 || b == 0x2000 || b == 0x4000;
}

// A mono value is repeated in the three components, so a colour destination receives grey
// whichever component it asks for. Each value carries its own width, which Fit needs.
void ReadPixel(const Side& s, int32_t i, int32_t y, Value out[3]) {
    if (s.mono) {
        const uint32_t v = *ByteAt(s, 0, i, y);
        out[0] = out[1] = out[2] = {v, 8};
        return;
    }
    if (s.planar) {
        for (int k = 0; k < 3; ++k) {
            out[k] = {*ByteAt(s, k, i, y), 8};
        }
        return;
    }
    const Components c = ComponentsOf(s.format);
    if (c.sixteen) {
        const uint8_t* p = ByteAt(s, 0, i, y);
        const uint32_t word = p[0] | p[1] << 8;
        for (int k = 0; k < 3; ++k) {
            out[k] = {(word >> c.position[k]) & ((1u << c.bits[k]) - 1), c.bits[k]};
        }
    } else {
        for (int k = 0; k < 3; ++k) {
            out[k] = {*ByteAt(s, 0, i, y, c.position[k]), 8};
        }
    }
}

// Writes destination component k with `value` (already at the component's width), keeping
// the rest of the pixel.
void WriteComponent(const Side& d, int32_t i, int32_t y, int k, uint32_t value) {
    if (d.planar) {
        *ByteAt(d, k, i, y) = uint8_t(value);
        return;
    }
    const Components c = ComponentsOf(d.format);
    if (c.sixteen) {
        uint8_t* p = ByteAt(d, 0, i, y);
        uint32_t word = p[0] | p[1] << 8;
        // For component 1 of 0x700 the mask is 0x3F << 5 = 0x7E0. The value is not masked itself,
        // so one wider than the component would spill into its neighbour.
        const uint32_t mask = ((1u << c.bits[k]) - 1) << c.position[k];
        word = (word & ~mask) | (value << c.position[k]);
        p[0] = uint8_t(word);
        p[1] = uint8_t(word >> 8);
    } else {
        *ByteAt(d, 0, i, y, c.position[k]) = uint8_t(value);
    }
}

// Zeroes the one bit that no component covers, bit 15 of 0x600 and bit 0 of 0xE00. Only
// whole-pixel writes call it; a single-component write leaves that bit alone.
void ClearUnused(const Side& d, int32_t i, int32_t y) {
    if (d.format == 0x600) {
        ByteAt(d, 0, i, y)[1] &= 0x7F;
    } else if (d.format == 0xE00) {
        ByteAt(d, 0, i, y)[0] &= 0xFE;
    }
}

int ComponentBits(const Side& d, int k) {
    return d.planar ? 8 : ComponentsOf(d.format).bits[k];
}

void ConvertColourPixel(const Side& s, const Side& d, int32_t i, int32_t y) {
    Value in[3];
    ReadPixel(s, i, y, in);
    const int32_t sb = s.r.band;
    const int32_t db = d.r.band;
    // A whole source pixel gives mono its component 0, not a weighted sum of the three.
    if (d.mono) {
        *ByteAt(d, 0, i, y) = uint8_t(Fit(in[sb == -1 ? 0 : ComponentOf(sb)], 8));
        return;
    }
    if (db == -1) {
        for (int k = 0; k < 3; ++k) {
            const Value v = in[sb == -1 ? k : ComponentOf(sb)];
            uint32_t out = Fit(v, ComponentBits(d, k));
            // Both formats have 6 bits here, yet this direction loses the lowest one: 45 becomes
            // 44. The row copy does not apply since the format codes differ.
            if (k == 1 && s.format == 0xF00 && d.format == 0x700) {
                out = (v.v >> 1) << 1;  // through 5 bits
            }
            WriteComponent(d, i, y, k, out);
        }
        ClearUnused(d, i, y);
        const int x = d.planar ? -1 : ComponentsOf(d.format).xByte;
        // Mono and packed 16-bit sources leave the destination's X byte as it was; the other
        // sources zero it.
        const bool keepX = s.mono || (!s.planar && ComponentsOf(s.format).sixteen);
        if (x >= 0 && !keepX) {
            *ByteAt(d, 0, i, y, x) = 0;
        }
        return;
    }
    // From here a single component is written, and the pixel's other components and its X byte
    // keep their old values.
    const int k = ComponentOf(db);
    const Value v = in[sb == -1 ? 0 : ComponentOf(sb)];
    uint32_t out = Fit(v, ComponentBits(d, k));
    // Mono reaches this 6-bit component through 5 bits, so 255 becomes 31 << 1 = 62 where Fit
    // alone would give 63.
    if (k == 1 && d.format == 0xF00 && s.mono) {
        out = (v.v >> 3) << 1;
    }
    // A 5-bit source has no value for the sixth bit, so the destination's own is kept: 31 gives
    // 62, or 63 if bit 5 of the old word was set. It must be read before WriteComponent replaces
    // it.
    if (k == 1 && d.format == 0xF00 && (s.format == 0x600 || s.format == 0xE00)) {
        const uint8_t* p = ByteAt(d, 0, i, y);
        const uint32_t oldLowGreen = ((p[0] | p[1] << 8) >> 5) & 1;
        out |= oldLowGreen;
    }
    WriteComponent(d, i, y, k, out);
}

// Eight pixels share a group of 12 bytes, so pixel 9 is entry 1 of the second group: 12 + 1 = byte
// 13. The index counts from the rectangle's left edge, which ByteAt has already added.
int Yuv12LumaByte(int32_t i) {
    static const int kOffsets[8] = {2, 1, 7, 6, 4, 11, 9, 8};
    return (i / 8) * 12 + kOffsets[i % 8];
}

// Under "S" a component may go only to itself, so 0x1000 to 0x2000 is refused, while "X" takes any
// pairing, even a whole pixel to one component. An unlisted mark is refused.
bool BandsAllowed(const char* cell, int32_t sb, int32_t db) {
    const std::string_view c(cell);
    if (c == "=") return true;
    if (c == "M") return IsBand(sb);
    if (c == "D") return IsBand(db);
    if (c == "W") return sb == -1 && db == -1;
    if (c == "S") return (sb == -1 && db == -1) || (IsComponent(sb) && sb == db);
    if (c == "X") return IsBand(sb) && IsBand(db);
    if (c == "Y1") return IsComponent(sb);
    if (c == "Y2") return sb == -1 || sb == 0x1000;
    if (c == "Y3") return IsComponent(db);
    if (c == "Y4") return IsBand(sb) && (IsComponent(db) || (sb == -1 && db == -1));
    return false;
}

}  // namespace

int ReferenceConvertCopy(const RefRegion& source, const RefRegion& destination) {
    // Both codes are checked against the source list, which is the longer one. A destination of
    // 0x1D00 therefore passes here and is refused later for want of a row, unless the equal-format
    // copy takes it first.
    if (!Known(source.attribute & 0x3F00) || !Known(destination.attribute & 0x3F00)) {
        return 1;
    }
    const Side s = Describe(source);
    const Side d = Describe(destination);
    const int32_t w = source.width < destination.width ? source.width : destination.width;
    const int32_t h = source.height < destination.height ? source.height : destination.height;

    // This comes before the table, so a format without a destination row can still be copied to
    // itself. Rows move as raw bytes, X bytes and unused bits included, and memmove allows source
    // and destination to overlap within a row.
    if (s.format == d.format && ((s.mono && d.mono) ||
                                 (s.r.band == -1 && d.r.band == -1 && s.packed && d.packed))) {
        for (int32_t y = 0; y < h && w > 0; ++y) {
            for (int plane = 0; plane < (s.planar ? 3 : 1); ++plane) {
                std::memmove(ByteAt(d, plane, 0, y), ByteAt(s, plane, 0, y), size_t(BytesOf(s, w)));
            }
        }
        return 0;
    }

    int row = -1;
    int column = -1;
    for (int k = 0; k < 13; ++k) {
        if (kRows[k] == d.format) row = k;
    }
    for (int k = 0; k < 15; ++k) {
        if (kColumns[k] == s.format) column = k;
    }
    // Planar forms other than 0x40800 end here, as they match no row or column.
    if (row < 0 || column < 0) {
        return 1;
    }
    const std::string_view cell(kTable[row][column]);
    if (cell == "-") {
        return 1;
    }
    // An unsupported pair is refused even when the rectangle is empty, but with no rows the bands
    // are not checked. A zero width with rows present still has its bands checked.
    if (h <= 0) {
        return 0;
    }
    const int32_t sb = s.r.band;
    const int32_t db = d.r.band;
    if (!BandsAllowed(kTable[row][column], sb, db)) {
        return 1;
    }

    for (int32_t y = 0; y < h; ++y) {
        for (int32_t i = 0; i < w; ++i) {
            // The chroma samples are packed to the left of the mono row. With w 5, band 0x2000
            // fills pixels 0 to 2 from source pixels 0, 2 and 4, and band 0x4000 fills only 0 and
            // 1, from 1 and 3; the rest of the row is untouched.
            if (cell == "Y1") {
                // Byte 1 of pixel i is U for even i and V for odd i.
                if (sb == 0x1000) {
                    *ByteAt(d, 0, i, y) = *ByteAt(s, 0, i, y, 0);
                } else if (2 * i + (sb == 0x4000) < w) {
                    *ByteAt(d, 0, i, y) = *ByteAt(s, 0, 2 * i + (sb == 0x4000), y, 1);
                }
            } else if (cell == "Y2") {
                if (s.format == 0x1D00) {
                    *ByteAt(d, 0, i, y) = *ByteAt(s, 0, i, y, 1);
                } else {
                    *ByteAt(d, 0, i, y) = *ByteAt(s, 0, 0, y, Yuv12LumaByte(i));
                }
            } else if (cell == "Y3") {
                // The reverse of Y1: mono pixel i lands in byte 1 of pixel 2i or 2i + 1, and
                // samples that would fall beyond w are dropped.
                if (db == 0x1000) {
                    *ByteAt(d, 0, i, y, 0) = *ByteAt(s, 0, i, y);
                } else if (2 * i + (db == 0x4000) < w) {
                    *ByteAt(d, 0, 2 * i + (db == 0x4000), y, 1) = *ByteAt(s, 0, i, y);
                }
            } else if (cell == "Y4") {
                // The destination band alone decides what moves. For a chroma band only even
                // pixels (0x2000) or odd ones (0x4000) are written, since the other pixels' byte 1
                // holds the other component.
                if (db == -1) {
                    std::memcpy(ByteAt(d, 0, i, y), ByteAt(s, 0, i, y), 2);
                } else if (db == 0x1000) {
                    *ByteAt(d, 0, i, y, 0) = *ByteAt(s, 0, i, y, 0);
                } else if ((i % 2) == (db == 0x4000 ? 1 : 0)) {
                    *ByteAt(d, 0, i, y, 1) = *ByteAt(s, 0, i, y, 1);
                }
            } else {
                ConvertColourPixel(s, d, i, y);
            }
        }
    }
    return 0;
}
