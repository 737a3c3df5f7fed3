// Rectangle copies between the library's pixel formats. The conversion is pure bit repacking:
// components are moved, narrowed by dropping low bits or widened with zero low bits; there is
// no colour matrix, no rounding and no YUV to RGB conversion. Nothing here allocates, locks or
// records an error, and the only state is the row loops chosen so far (filled on first use,
// safe on any number of threads): the result is the only report, and the caller owns both
// memory regions and keeps each rectangle inside its buffer.
#pragma once

#include <cstdint>

// Format codes (bits 8-13 of the attribute word) that the converter knows.
constexpr uint32_t Q_MONO8 = 0x200;
constexpr uint32_t Q_RGB15 = 0x600;
constexpr uint32_t Q_RGB16 = 0x700;
constexpr uint32_t Q_RGB24 = 0x800;
constexpr uint32_t Q_RGB32 = 0x900;      // bytes R G B X
constexpr uint32_t FMT_RGBX32 = 0xA00;   // bytes X R G B
constexpr uint32_t Q_BGR15 = 0xE00;
constexpr uint32_t Q_BGR16 = 0xF00;
constexpr uint32_t Q_BGR24 = 0x1000;
constexpr uint32_t Q_BGR32 = 0x1100;     // bytes B G R X
constexpr uint32_t FMT_XBGR32 = 0x1200;  // bytes X B G R
constexpr uint32_t FMT_YUV16 = 0x1700;   // pairs Y0 U Y1 V
constexpr uint32_t FMT_UYVY = 0x1D00;    // pairs U Y0 V Y1
constexpr uint32_t FMT_YUV12 = 0x1F00;   // groups of 8 pixels in 12 bytes

// Attribute bits the converter reads; every other bit is ignored.
constexpr uint32_t CONVERT_FORMAT_MASK = 0x3F00;
constexpr uint32_t CONVERT_ROWS_BOTTOM_UP = 0x10000;
constexpr uint32_t CONVERT_PACKED = 0x20000;
constexpr uint32_t CONVERT_PLANAR = 0x40000;  // address is that of an array of 3 plane addresses
constexpr uint32_t CONVERT_PITCH_ROUND4 = 0x400000;

// The one planar form that is converted: 8-bit red, green and blue planes.
constexpr uint32_t Q_RGB24_PLANAR = Q_RGB24 | CONVERT_PLANAR;

// Band selectors.
constexpr int32_t BAND_ALL = -1;
constexpr int32_t BAND_FIRST = 0x1000;   // red, or luma
constexpr int32_t BAND_SECOND = 0x2000;  // green, or U
constexpr int32_t BAND_THIRD = 0x4000;   // blue, or V

// Results of ConvertCopy and the functions below.
constexpr int CONVERT_DONE = 0;
constexpr int CONVERT_NOTHING_DONE = 1;

// Pixel kinds filled in by SetupConvertRegion.
constexpr int32_t CONVERT_KIND_UNKNOWN = 0;
constexpr int32_t CONVERT_KIND_MONO = 1;
constexpr int32_t CONVERT_KIND_COLOUR = 2;
constexpr int32_t CONVERT_KIND_YUV = 3;

// One side of a copy: the caller's fields, then what SetupConvertRegion and the first address
// computation fill in.
struct ConvertRegion {
    void* address;  // first byte of the buffer, or the array of three plane addresses
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t sizeX;
    int32_t sizeY;
    int32_t pitch;  // 0 or negative asks for a computed pitch
    int32_t band;
    uint32_t attribute;

    int32_t kind;
    uint32_t effectiveFormat;  // the code, plus CONVERT_PLANAR for a planar region
    int32_t bitsPerPixel;      // per plane for a planar region
    int32_t effectivePitch;    // signed; 0 until the first address computation
};

// Copies min(widths) x min(heights) pixels from the source rectangle into the destination
// rectangle. Answers CONVERT_DONE, or CONVERT_NOTHING_DONE when the formats or bands are not
// supported (then nothing was written). The last value is ignored.
int ConvertCopy(const void* srcAddress, int32_t srcX, int32_t srcY, int32_t srcWidth,
                int32_t srcHeight, int32_t srcSizeX, int32_t srcSizeY, int32_t srcPitch,
                int32_t srcBand, uint32_t srcAttribute, void* dstAddress, int32_t dstX,
                int32_t dstY, int32_t dstWidth, int32_t dstHeight, int32_t dstSizeX,
                int32_t dstSizeY, int32_t dstPitch, int32_t dstBand, uint32_t dstAttribute,
                uint32_t ignored);

// Which inner loops run. Automatic takes the level of this process (ConvertLevelInUse); the
// others force one level, so that every set of loops can be checked on one machine. A forced
// level above the level of this process is lowered to it: no loop ever runs that the
// processor or the operating system cannot.
enum class ConvertPath { Automatic, Portable, Sse2, Ssse3, Avx2 };

// Destinations larger than about half the last-level cache are written with streaming stores
// (no read for ownership, no eviction of the source), smaller ones with ordinary stores.
// Always treats every destination as large, so that tests reach the streaming loops with
// small images.
enum class StreamingStores { Automatic, Always };
void SetStreamingStores(StreamingStores mode);

// A copy between two regions of one packed format is made from the caller's fields alone and
// leaves the filled-in ones as they were; every other copy sets the regions up first.
int DispatchConvertCopy(ConvertRegion& source, ConvertRegion& destination,
                        ConvertPath path = ConvertPath::Automatic);

// One converter per destination format; the regions must have been set up.
int ConvertToMono8(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path = ConvertPath::Automatic);
int ConvertToRgb15(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path = ConvertPath::Automatic);
int ConvertToRgb16(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path = ConvertPath::Automatic);
int ConvertToRgb24(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path = ConvertPath::Automatic);
int ConvertToRgb32(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path = ConvertPath::Automatic);
int ConvertToRgbx32(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                    int32_t height, ConvertPath path = ConvertPath::Automatic);
int ConvertToBgr15(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path = ConvertPath::Automatic);
int ConvertToBgr16(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path = ConvertPath::Automatic);
int ConvertToBgr24(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path = ConvertPath::Automatic);
int ConvertToBgr32(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path = ConvertPath::Automatic);
int ConvertToXbgr32(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                    int32_t height, ConvertPath path = ConvertPath::Automatic);
int ConvertToYuv16(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                   int32_t height, ConvertPath path = ConvertPath::Automatic);
int ConvertToPlanar(ConvertRegion& source, ConvertRegion& destination, int32_t width,
                    int32_t height, ConvertPath path = ConvertPath::Automatic);

void SetupConvertRegion(ConvertRegion& region);
// For a packed region; computes the pitch on first use.
uint8_t* GetPixelAddress(ConvertRegion& region, int32_t x, int32_t y);
void GetPlaneAddresses(ConvertRegion& region, int32_t x, int32_t y, uint8_t* planes[3]);
// -1 or BAND_FIRST the red plane, BAND_SECOND green, BAND_THIRD blue, anything else null.
uint8_t* GetBandAddress(ConvertRegion& region, int32_t x, int32_t y, int32_t band);
