// The core's element operations, on views of buffers (BufferStore.h). Values convert between
// element types by rounding to the nearest integer (float elements toward zero) and saturating
// to the destination's range; a 1-bit element's 1 is 255 in wider buffers. Operations on two
// or three buffers work on their common rectangle from (0, 0); a one-band source goes into
// every band of a three-band destination, the other way is refused; packed and planar buffers
// do not mix, and packed buffers only with packed ones of the same format, except that a
// one-band source makes grey pixels (v, v, v) of a packed colour buffer of the formats 0x600,
// 0x700, 0x800, 0x900, 0x1000 and 0x1100, and copies and resizes take the colours of packed
// pixels across the formats 0x800, 0x900, 0x1000 and 0x1100.
// Each answers whether it was done (else the calling thread's error is pending) and the
// rectangle of the destination it wrote.
#pragma once

#include "standins/core/BufferStore.h"

namespace standin {

struct Rect {
    long x;
    long y;
    long sizeX;
    long sizeY;
};

// Every element := value; a packed buffer takes it as its raw pixel word.
bool OpClear(const BufferView& to, double value, Rect* written);
bool OpCopy(const BufferView& from, const BufferView& to, Rect* written);
// A rectangle of one band (0x1000, 0x2000, 0x4000) or of every band (-1) into one band or into
// every band of the destination; the rectangle must lie inside both buffers.
bool OpCopyBandRect(const BufferView& from, const BufferView& to, long fromBand, long fromX,
                    long fromY, long toBand, long toX, long toY, long sizeX, long sizeY,
                    Rect* written);
// Whole buffers to or from caller memory: rows without padding, one band after the other.
bool OpGet(const BufferView& from, void* data);
bool OpPut(const BufferView& to, const void* data, Rect* written);
// Elements offsetX to offsetX + sizeX - 1 of row 0, one band after the other.
bool OpGet1d(const BufferView& from, long offsetX, long sizeX, void* data);
bool OpPut1d(const BufferView& to, long offsetX, long sizeX, const void* data, Rect* written);
// Pixels of 8-bit colours (format 0x800 R G B, 0x900 R G B X, 0x1000 B G R, 0x1100 B G R X;
// bit 0x20000 aside) into the bands of a three-band planar buffer: red into band 0, green into
// band 1, blue into band 2; a band selector writes its own colour only.
bool OpPutPacked(const BufferView& to, long format, long band, const void* data, Rect* written);
// Entries first to last of every band and row: a linear ramp from the first value to the last.
bool OpLutRamp(const BufferView& lut, long first, double firstValue, long last,
               double lastValue, Rect* written);
// to := lut[from], the LUT's band of the same number (band 0 for a one-band LUT). A signed or
// float source indexes by its value modulo the LUT's size (-1 is the last entry); unsigned
// values past the LUT's end take its last entry.
bool OpLutMap(const BufferView& from, const BufferView& to, const BufferView& lut,
              Rect* written);
// Condition 2: values below low become writeLow, above high writeHigh, the others are copied.
bool OpClip(const BufferView& from, const BufferView& to, long condition, double low,
            double high, double writeLow, double writeHigh, Rect* written);
// Condition 4: where the condition buffer's element differs from value, to := from.
bool OpCombine(const BufferView& from, const BufferView& to, const BufferView& condition,
               long kind, double value, Rect* written);
// to := from shifted left by bits (right when negative), bits shifted out are lost; float
// elements are multiplied by 2 to the bits.
bool OpShift(const BufferView& from, const BufferView& to, long bits, Rect* written);
// Nearest-element scaling; factors -1.0 fit the destination. Every mode samples the same way.
// Operation 5 of the transform: a copy that converts the element type (a plain copy); the
// others are not modelled.
bool OpTransform(const BufferView& from, const BufferView& to, long operation, Rect* written);
bool OpResize(const BufferView& from, const BufferView& to, double factorX, double factorY,
              Rect* written);
// A rectangle of one band (0x1000, 0x2000, 0x4000) or of every band (-1) to (write false) or
// from (write true) caller memory whose rows are pitch bytes apart (0: no padding).
bool OpTransfer(const BufferView& buffer, long band, long x, long y, long sizeX, long sizeY,
                long pitch, void* data, bool write, const char* caller, Rect* written);

}  // namespace standin
