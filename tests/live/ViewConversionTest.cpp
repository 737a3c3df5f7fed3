// The view conversion of buffers that are not 8 bits per element, white-box on the stand-in
// core's buffers: the shift and plain conversions, the scalings (shift by mask, LUT, float
// arithmetic through the stand-in VEROD.DLL, one value), the clipping of regions, the resizes,
// the automatic range kept across redraws, and what happens without VEROD.DLL.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "live/LiveFixture.h"
#include "live/state/DisplayState.h"
#include "live/view/CompareWithTolerance.h"
#include "live/view/ViewConversion.h"
#include "live/view/ViewSteps.h"
#include "support/HiddenModule.h"

namespace {

constexpr long kHost = DEFAULT_HOST_SYSTEM_ID;
constexpr long kDefault = 0x10000000;
// The low byte of a type is its width in bits and the top bits give its kind, so 0xC0000020 is a
// 4-byte float. The values do not fit a signed 32-bit long, hence the unsigned literals and the
// casts.
constexpr long kFloat = static_cast<long>(0xC0000020u);
constexpr long kSigned8 = static_cast<long>(0x80000008u);
constexpr long kSigned16 = static_cast<long>(0x80000010u);
// Used together with 20, this gives packed pixels of four bytes, blue first, whose last byte stays
// 0 in the tests below. A kPlanar buffer keeps its bands apart instead, and Bytes returns them one
// after the other.
constexpr long kBgr32 = 0x21100;
constexpr long kPlanar = 0x40000;
// The largest finite single-precision value, written with enough digits that the double is exactly
// equal to it. The checks of the float type's range compare with EXPECT_EQ and need that.
constexpr double kLargest = 3.4028234663852886e38;

// A 1-bit pixel is handed to the core as one whole byte, and 1 / 8 would give 0 bytes. For the
// other types the low byte holds the bits: 0x80000010 gives 16 / 8 = 2.
int ElementBytes(long type) { return type == 1 ? 1 : static_cast<int>((type & 0xFF) / 8); }

// A buffer of the default host system holding `values` (row after row, band after band).
long Make(long bands, long sizeX, long sizeY, long type, long attribute,
          const std::vector<double>& values = {}) {
    long id = 0;
    CoreBufAllocBands(kHost, bands, sizeX, sizeY, type, attribute, &id);
    EXPECT_NE(0, id);
    // Without values the buffer is left as the core made it, which is enough for a destination
    // that a conversion overwrites completely.
    if (id == 0 || values.empty()) {
        return id;
    }
    const int bytes = ElementBytes(type);
    std::vector<uint8_t> raw(values.size() * static_cast<size_t>(bytes));
    for (size_t i = 0; i < values.size(); ++i) {
        uint8_t* at = raw.data() + i * static_cast<size_t>(bytes);
        if (type == kFloat) {
            const float f = static_cast<float>(values[i]);
            std::memcpy(at, &f, 4);
        } else {
            // The step through int64_t is needed at both ends: 0xFFFFFFFF does not fit a signed
            // 32-bit integer, and converting a negative double straight to an unsigned type is
            // undefined. The copy then takes the low bytes, which come first on this platform:
            // -128 becomes 0xFFFFFF80 and is stored as 0x80.
            const uint32_t word = static_cast<uint32_t>(static_cast<int64_t>(values[i]));
            std::memcpy(at, &word, static_cast<size_t>(bytes));
        }
    }
    EXPECT_EQ(1, CoreBufPut(id, raw.data()));
    return id;
}

// The bytes of an 8-bit buffer, all bands.
std::vector<int> Bytes(long buffer) {
    int32_t value[4] = {};
    CoreBufInquire(buffer, 1002, value);
    const long sizeX = value[0];
    CoreBufInquire(buffer, 1003, value);
    const long sizeY = value[0];
    CoreBufInquire(buffer, 1005, value);
    const long bands = value[0];
    // Sized at one byte per element, so this helper may only be given 8-bit buffers; wider
    // elements would need more room than the vector has.
    std::vector<uint8_t> raw(static_cast<size_t>(sizeX * sizeY * bands));
    EXPECT_EQ(1, CoreBufGet(buffer, raw.data()));
    return std::vector<int>(raw.begin(), raw.end());
}

// The raw pixels of a packed buffer, row 0.
std::vector<int> PixelBytes(long buffer, size_t count) {
    QorTestBufferInfo info{};
    EXPECT_EQ(1, QorTestGetBufferInfo(buffer, &info));
    // Reading through the host address shows the pixels as they lie in memory, including the
    // fourth byte of 32-bit pixels. The count is not checked here, so it must stay within the
    // first row.
    const auto* at = static_cast<const uint8_t*>(info.band[0]);
    return std::vector<int>(at, at + count);
}

std::string VerodLog() {
    typedef long(__stdcall * GetLogFn)(char*, long);
    // The module is only looked up, not loaded, so asking for the log cannot bring VEROD.DLL into
    // a test that runs without it. An absent module, or one without the test export, gives an
    // empty log.
    HMODULE verod = GetModuleHandleA("VEROD.DLL");
    const auto get = verod != nullptr
                         ? reinterpret_cast<GetLogFn>(GetProcAddress(verod, "VerodTestGetLog"))
                         : nullptr;
    if (get == nullptr) {
        return std::string();
    }
    // The first call asks only for the length. One character more is reserved for the terminator,
    // and the resize after the second call cuts the string back to what was really written.
    std::string log(static_cast<size_t>(get(nullptr, 0)) + 1, '\0');
    log.resize(static_cast<size_t>(get(&log[0], static_cast<long>(log.size()))));
    return log;
}

void ClearVerodLog() {
    typedef void(__stdcall * ClearFn)();
    // Does nothing when the module or its export is absent. The module's log is separate from the
    // core's, so QorTestClearLog does not empty it and tests that read it have to call this first.
    if (HMODULE verod = GetModuleHandleA("VEROD.DLL")) {
        if (const auto clear = reinterpret_cast<ClearFn>(GetProcAddress(verod, "VerodTestClearLog"))) {
            clear();
        }
    }
}

// Opens a VGA system for each test, because the conversions take the system object and reach the
// scaling module through it. The base fixture closes the system and then compares the core's
// buffer count with the one from before, so a test has to free every buffer it makes, and a
// temporary that a conversion forgets fails the test as well.
class ViewConversionTest : public test::LiveFixture {
protected:
    void SetUp() override {
        test::LiveFixture::SetUp();
        OpenSystem();
    }
    void TearDown() override {
        test::LiveFixture::TearDown();
    }

    // The whole of `source` into the whole of `destination`.
    void Convert(long source, long destination, long viewMode, long shift, double minimum,
                 double maximum, long* lutCache = nullptr, VgaSystem* system = nullptr) {
        int32_t size[4] = {};
        CoreBufInquire(source, 1002, size);
        const long sourceX = size[0];
        CoreBufInquire(source, 1003, size);
        const long sourceY = size[0];
        CoreBufInquire(destination, 1002, size);
        const long destX = size[0];
        CoreBufInquire(destination, 1003, size);
        const long destY = size[0];
        // Both rectangles start at (0, 0) and take the size of their own buffer, so buffers of
        // different sizes ask for a resize. The result has to be 1 even where nothing is drawn, as
        // for an unknown view mode. Without a system argument the fixture's own system is used.
        EXPECT_EQ(1, ConvertRegionForDisplay(system != nullptr ? system : System(), source,
                                             destination, 0, 0, 0, 0, sourceX, sourceY, destX,
                                             destY, kDefault, viewMode, shift, minimum, maximum,
                                             lutCache, 1));
    }
};

// View modes 1 and 3, and the blank and unknown modes, on regions of equal size.
TEST_F(ViewConversionTest, ShiftAndPlainConversionsFollowTheViewMode) {
    // Mode 1 shifts right: 4080 >> 4 is 255 and 0x01000000 >> 24 is 1. Mode 3 saturates, so 4095
    // shows 255 and a signed -1 shows 0. Floats lose their fraction on the way: 2.7 shows 2, and
    // 17.0 shifted by 2 shows 4. Mode 0 writes zeros.
    const struct {
        const char* name;
        long type;
        std::vector<double> values;
        long mode, shift;
        std::vector<int> shown;
    } cases[] = {
        {"12 bits in 16 shifted by 4", 16, {0, 16, 4095, 4080}, 1, 4, {0, 1, 255, 255}},
        {"16 bits plain: saturated", 16, {0, 16, 255, 4095}, 3, 0, {0, 16, 255, 255}},
        {"32 bits shifted by 24", 32, {0, 0x01000000, 0xFF000000u, 0xFFFFFFFFu}, 1, 24,
         {0, 1, 255, 255}},
        {"signed 8 bits plain", kSigned8, {-128, -1, 0, 127}, 3, 0, {0, 0, 0, 127}},
        {"float plain, clipped first", kFloat, {2.7, -5.0, 300.0, 1e30}, 3, 0, {2, 0, 255, 255}},
        {"float shifted: its clipped copy is", kFloat, {8.0, 17.0, 1023.0, -1.0}, 1, 2,
         {2, 4, 255, 0}},
        {"blank", 16, {1, 2, 3, 4}, 0, 0, {0, 0, 0, 0}},
        {"an unknown mode draws nothing", 16, {1, 2, 3, 4}, kDefault, 0, {7, 7, 7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long source = Make(1, 4, 1, c.type, 20, c.values);
        // The destination starts at 7, a value that no other case expects, so a mode that draws
        // nothing can be told from the blank mode, which writes 0.
        const long shown = Make(1, 4, 1, 8, 20, {7, 7, 7, 7});
        QorTestClearLog();
        Convert(source, shown, c.mode, c.shift, 0.0, 0.0);
        EXPECT_EQ(c.shown, Bytes(shown));
        const std::string log = CoreLog();
        if (c.type == kFloat) {
            // A float source is clipped into a temporary, whose id begins with 0x3000 in the log,
            // so the source itself stays as it was. The clip has to come before the shift or copy
            // that narrows to 8 bits: 1e30 lies beyond the limit of 1e20 and must still end up as
            // 255.
            const size_t clip = log.find("CoreBufClip(" + Hex(source) +
                                         ", 0x3000");
            ASSERT_NE(std::string::npos, clip) << log;
            EXPECT_NE(std::string::npos,
                      log.find(", 2, -1e+20, 1e+20, 4.29497e+09, 4.29497e+09)", clip))
                << log;
            EXPECT_LT(clip, log.find(c.mode == 1 ? "CoreBufShift(" : "CoreBufCopy(")) << log;
        }
        EXPECT_EQ(std::string::npos, log.find("CoreBufChild2d")) << "whole buffers need no child";
        EXPECT_EQ(1, CoreBufFree(source));
        EXPECT_EQ(1, CoreBufFree(shown));
    }
}

// View mode 2 with the range given, VEROD.DLL there.
TEST_F(ViewConversionTest, ScalingMapsTheRangeOntoTheEightBits) {
    // A range from 0 to 2^n - 1 needs only a shift by n - 8: 4095 is 2^12 - 1, so 2048 >> 4 gives
    // 128, and 255 needs no shift at all, which makes it a copy. Other ranges put the minimum at 0
    // and the maximum at 255: 15 in [10, 20] lies at 127.5 and shows 128. The float road adds 0.5
    // and truncates: 250 in [0, 1000] is 63.75, then 64.25, and shows 64.
    const struct {
        const char* name;
        long type;
        double minimum, maximum;
        std::vector<double> values;
        std::vector<int> shown;
        const char* through;  // the call that must do it
    } cases[] = {
        {"[0, 4095] of 16 bits is a shift by 4", 16, 0, 4095, {0, 16, 4095, 2048}, {0, 1, 255, 128},
         "CoreBufShift("},
        {"[0, 255] of 8 bits is a copy", 8, 0, 255, {0, 1, 200, 255}, {0, 1, 200, 255},
         "CoreBufCopy("},
        {"signed 8 bits over the type's range", kSigned8, -128, 127, {-128, -1, 0, 127},
         {0, 127, 128, 255}, "CoreBufLutMap("},
        {"a LUT over [10, 20]; what lies outside is 0 below and 255 above", 8, 10, 20,
         {10, 15, 30, 5}, {0, 128, 255, 0}, "CoreBufLutMap("},
        {"[0, 4000] is no mask: a LUT", 16, 0, 4000, {0, 2000, 4000, 65535}, {0, 128, 255, 255},
         "CoreBufLutMap("},
        {"all negative", kSigned16, -100, -50, {-100, -75, -50, 0}, {0, 128, 255, 255},
         "CoreBufLutMap("},
        {"negative up to 0", kSigned16, -10, 0, {-10, -1, 0, -20}, {0, 229, 255, 0},
         "CoreBufLutMap("},
        {"negative to positive, the type's extremes outside", kSigned16, -100, 100,
         {-100, 100, -32768, 32767}, {0, 255, 0, 255}, "CoreBufLutMap("},
        {"positive range of a signed source", kSigned8, 10, 20, {10, 20, -5, 100},
         {0, 255, 0, 255}, "CoreBufLutMap("},
        {"a constant image fills one value", 8, 77, 77, {77, 77, 77, 77}, {77, 77, 77, 77},
         "CoreBufClear("},
        {"32 bits through float arithmetic", 32, 0, 1000, {0, 500, 1000, 250}, {0, 128, 255, 64},
         "CoreBufCopy(0x3000"},
        {"float through float arithmetic", kFloat, -1, 1, {-1, 0, 1, 0.5}, {0, 128, 255, 191},
         "CoreBufCopy(0x3000"},
        {"a constant float image", kFloat, 0.0, 0.0, {0, 0, 0, 0}, {128, 128, 128, 128},
         "CoreBufClear("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long source = Make(1, 4, 1, c.type, 20, c.values);
        const long shown = Make(1, 4, 1, 8, 20);
        QorTestClearLog();
        Convert(source, shown, 2, 0, c.minimum, c.maximum);
        EXPECT_EQ(c.shown, Bytes(shown));
        const std::string log = CoreLog();
        EXPECT_NE(std::string::npos, log.find(c.through)) << log;
        // Right pixels alone do not tell which road was taken, since a LUT could produce the same
        // ones. The cases meant for a shift, a copy, a clear or float arithmetic therefore fail if
        // a LUT map was used as well.
        if (std::string(c.through) != "CoreBufLutMap(") {
            EXPECT_EQ(std::string::npos, log.find("CoreBufLutMap(")) << log;
        }
        EXPECT_EQ(1, CoreBufFree(source));
        EXPECT_EQ(1, CoreBufFree(shown));
    }
}

// A span past the single-precision range is divided by 10 before the floats can overflow.
TEST_F(ViewConversionTest, TheWholeFloatRangeIsScaledAfterADivisionByTen) {
    // From -kLargest to kLargest the span is 6.8e38, twice what a float can hold, so subtracting
    // the minimum without the division would overflow. With it, -3.0e38 becomes -3.0e37, adding
    // 3.4e37 leaves about 4.0e36, and times 255 / 6.8e37 that is 15.1, which shows 15.
    const long source = Make(1, 3, 1, kFloat, 20, {-3.0e38, 0.0, 3.0e38});
    const long shown = Make(1, 3, 1, 8, 20);
    ClearVerodLog();
    Convert(source, shown, 2, 0, -kLargest, kLargest);
    const std::vector<int> got = Bytes(shown);
    // (v / 10 + 3.4e37) x 255 / 6.8e37 + 0.5; the middle lies on a float's rounding.
    EXPECT_EQ(15, got[0]);
    EXPECT_TRUE(got[1] == 127 || got[1] == 128) << got[1];
    EXPECT_EQ(240, got[2]);
    const std::string log = VerodLog();
    // The pixels would not show how the overflow was avoided, so the module's log is searched for
    // the constant 10 as an operand.
    EXPECT_NE(std::string::npos, log.find(", 10, ")) << log;
    EXPECT_NE(std::string::npos, log.find("0x8101)")) << log;
    EXPECT_EQ(1, CoreBufFree(source));
    EXPECT_EQ(1, CoreBufFree(shown));
}

// Ranges that no image gives: nothing divides by zero, nothing is truncated out of range.
TEST_F(ViewConversionTest, AbsurdRangesShowTheTypesRange) {
    const double nan = std::nan("");
    // Unusable limits for 16 bits fall back to [0, 65535], which is a shift by 8: 4095 >> 8 is 15
    // and 16 >> 8 is 0. For floats without a number the whole float range applies, so -3e38 and
    // 3e38 show 15 and 240, as in the test before. Two equal limits of 1e300 lie above everything
    // the type can hold, so the whole image shows 255.
    const struct {
        const char* name;
        long type;
        double minimum, maximum;
        std::vector<int> shown;
    } cases[] = {
        {"no number: the type's range, a shift by 8", 16, nan, nan, {0, 0, 15, 255}},
        {"past the type both ways", 16, -1e300, 1e300, {0, 0, 15, 255}},
        {"upside down", 16, 65535, 0, {0, 0, 15, 255}},
        {"float without a number: its whole range", kFloat, nan, nan, {15, 15, 240, 240}},
        {"float of no width beyond the type", kFloat, 1e300, 1e300, {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long source = Make(1, 4, 1, c.type, 20,
                                 c.type == kFloat ? std::vector<double>{-3e38, -3e38, 3e38, 3e38}
                                                  : std::vector<double>{0, 16, 4095, 65535});
        const long shown = Make(1, 4, 1, 8, 20);
        Convert(source, shown, 2, 0, c.minimum, c.maximum);
        EXPECT_EQ(c.shown, Bytes(shown));
        EXPECT_EQ(1, CoreBufFree(source));
        EXPECT_EQ(1, CoreBufFree(shown));
    }
}

TEST_F(ViewConversionTest, RegionsAreClippedToBothBuffers) {
    // Pixel i holds 16 * (i + 1), so the shift by 4 shows i + 1, and each number in the expected
    // lists names the source pixel it came from.
    std::vector<double> ramp;
    for (int i = 0; i < 16; ++i) {
        ramp.push_back(16.0 * (i + 1));
    }
    const long image = Make(1, 4, 4, 16, 20, ramp);
    // A rectangle with nothing left after the clipping writes no pixel and still returns 1. In the
    // last case a 5 by 5 rectangle from (2, 2) keeps only 2 by 2 pixels of the 4 by 4 buffers,
    // which are source pixels 11, 12, 15 and 16. Children are made only when a part of a buffer is
    // converted.
    const struct {
        const char* name;
        long sx, sy, dx, dy, w, h;
        std::vector<int> shown;
        bool child;
    } cases[] = {
        {"outside the source", 4, 0, 0, 0, 2, 2, std::vector<int>(16, 9), false},
        {"outside the destination", 0, 0, 0, -3, 4, 3, std::vector<int>(16, 9), false},
        {"no width", 0, 0, 0, 0, 0, 4, std::vector<int>(16, 9), false},
        {"the whole of both", 0, 0, 0, 0, 4, 4,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, false},
        {"one inner rectangle", 1, 1, 1, 1, 2, 2,
         {9, 9, 9, 9, 9, 6, 7, 9, 9, 10, 11, 9, 9, 9, 9, 9}, true},
        {"cut at the right and bottom edges", 2, 2, 2, 2, 5, 5,
         {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 11, 12, 9, 9, 15, 16}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with 9 beforehand, so that pixels outside the clipped rectangle show that they
        // were left alone.
        const long shown = Make(1, 4, 4, 8, 20, std::vector<double>(16, 9));
        QorTestClearLog();
        EXPECT_EQ(1, ConvertRegionForDisplay(System(), image, shown, c.sx, c.sy, c.dx, c.dy, c.w,
                                             c.h, c.w, c.h, kDefault, 1, 4, 0.0, 0.0, nullptr,
                                             1));
        EXPECT_EQ(c.shown, Bytes(shown));
        EXPECT_EQ(c.child, CoreLog().find("CoreBufChild2d") != std::string::npos);
        EXPECT_EQ(1, CoreBufFree(shown));
    }
    // A source rectangle cut at its left edge keeps its place: the conversion resizes what is
    // left of it into the destination rectangle.
    const long shown = Make(1, 2, 1, 8, 20);
    // Of the source columns -2, -1 and 0 only column 0 exists. Its 16 is shifted to 1, and that
    // single pixel is stretched over both destination pixels.
    EXPECT_EQ(1, ConvertRegionForDisplay(System(), image, shown, -2, 0, 0, 0, 3, 1, 2, 1, kDefault,
                                         1, 4, 0.0, 0.0, nullptr, 1));
    EXPECT_EQ((std::vector<int>{1, 1}), Bytes(shown));
    EXPECT_EQ(1, CoreBufFree(shown));
    EXPECT_EQ(1, CoreBufFree(image));
}

// Sizes that differ: each mode's road to the destination's size, temporaries freed.
TEST_F(ViewConversionTest, SizesThatDifferAreResizedOnTheWay) {
    const struct {
        const char* name;
        long type, mode, shift;
        double minimum, maximum;
        const char* first;   // the call that converts
        const char* second;  // and the resize after it, when there is one
    } cases[] = {
        {"plain", 8, 3, 0, 0, 0, "CoreBufResize(", nullptr},
        {"shift into a temporary, then resize", 16, 1, 4, 0, 0, "CoreBufShift(", "CoreBufResize("},
        {"scale into a temporary, then resize", 16, 2, 0, 0, 4095, "CoreBufShift(",
         "CoreBufResize("},
        {"scale by LUT, then resize", kSigned8, 2, 0, -128, 127, "CoreBufLutMap(",
         "CoreBufResize("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double low = c.type == kSigned8 ? -128 : 0;
        // The steps make every mode arrive at the same 0, 100, 200 and 255, so one expected image
        // serves all the cases. In 16 bits 100 * 16 = 1600, and 1600 >> 4 is 100; in signed 8 bits
        // -128 + 100 = -28 lies 100 above the minimum.
        const double step = c.type == 8 ? 1 : c.type == 16 ? 16 : 1;
        const long source = Make(1, 2, 2, c.type, 20,
                                 {low, low + 100 * step, low + 200 * step, low + 255 * step});
        const long shown = Make(1, 4, 4, 8, 20);
        QorTestClearLog();
        Convert(source, shown, c.mode, c.shift, c.minimum, c.maximum);
        const std::vector<int> got = Bytes(shown);
        // Each source pixel becomes a block of 2 by 2 equal pixels. An interpolating resize would
        // put values in between and fail here.
        EXPECT_EQ((std::vector<int>{0, 0, 100, 100, 0, 0, 100, 100, 200, 200, 255, 255, 200,
                                    200, 255, 255}),
                  got);
        const std::string log = CoreLog();
        const size_t first = log.find(c.first);
        ASSERT_NE(std::string::npos, first) << log;
        // The search starts at the conversion, so the resize has to come after it. The temporary
        // has the source's size of 2 by 2 and is already 8 bits deep, so the values are converted
        // before they are enlarged.
        if (c.second != nullptr) {
            EXPECT_NE(std::string::npos, log.find(std::string(c.second) + "0x3000", first))
                << "from the temporary: " << log;
            EXPECT_NE(std::string::npos, log.find("CoreBufAllocBands(0x10000001, 1, 2, 2, 8, 20"))
                << log;
        }
        EXPECT_EQ(1, CoreBufFree(source));
        EXPECT_EQ(1, CoreBufFree(shown));
    }
}

// A mono buffer in a colour display buffer: grey pixels, at its size and resized.
TEST_F(ViewConversionTest, OneBandSourcesFillEveryBandOfAColourDestination) {
    const long mono = Make(1, 2, 1, 16, 20, {160, 4080});
    const long colour = Make(3, 2, 1, 8, kBgr32 | 20);
    Convert(mono, colour, 1, 4, 0.0, 0.0);
    // 160 >> 4 is 10 and 4080 >> 4 is 255. Each value is repeated in the three colour bytes, and
    // the fourth byte of the pixel stays 0.
    EXPECT_EQ((std::vector<int>{10, 10, 10, 0, 255, 255, 255, 0}), PixelBytes(colour, 8));

    const long mono8 = Make(1, 2, 1, 8, 20, {10, 200});
    const long wide = Make(3, 4, 1, 8, kBgr32 | 20);
    QorTestClearLog();
    Convert(mono8, wide, 3, 0, 0.0, 0.0);
    EXPECT_EQ((std::vector<int>{10, 10, 10, 0, 10, 10, 10, 0, 200, 200, 200, 0}),
              PixelBytes(wide, 12));
    // Resized as one band first, then copied into the colour buffer.
    const std::string log = CoreLog();
    EXPECT_NE(std::string::npos, log.find("CoreBufAllocBands(0x10000001, 1, 4, 1, 8, 20")) << log;
    EXPECT_LT(log.find("CoreBufResize("), log.find("CoreBufCopy(0x3000")) << log;

    const long planar = Make(3, 2, 1, 8, kPlanar | 20);
    Convert(mono8, planar, 3, 0, 0.0, 0.0);
    // In a planar buffer the same grey image appears once per band, so the pair 10, 200 comes back
    // three times.
    EXPECT_EQ((std::vector<int>{10, 200, 10, 200, 10, 200}), Bytes(planar));
    for (long id : {mono, colour, mono8, wide, planar}) {
        EXPECT_EQ(1, CoreBufFree(id));
    }
}

// A packed BGR24 buffer goes through a temporary of 32-bit pixels across a resize.
TEST_F(ViewConversionTest, PackedBgr24IsResizedThroughATemporary) {
    // The source is packed at three bytes per pixel, so the six bytes below are two pixels.
    const long small = Make(3, 2, 1, 8, 0x21000 | 20);
    const uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(1, CoreBufPut(small, pixels));
    const long large = Make(3, 4, 1, 8, 0x21000 | 20);
    QorTestClearLog();
    Convert(small, large, 3, 0, 0.0, 0.0);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}), PixelBytes(large, 12));
    const std::string log = CoreLog();
    // Two temporaries are expected, one with the source's 2 by 1 pixels and one with the
    // destination's 4 by 1. Their attribute 0x21114 is kBgr32 | 20, so the resize itself works on
    // 32-bit pixels, and the copy back has to drop the fourth byte again.
    EXPECT_NE(std::string::npos, log.find("CoreBufAllocBands(0x10000001, 3, 2, 1, 8, 0x00021114"))
        << log;
    EXPECT_NE(std::string::npos, log.find("CoreBufAllocBands(0x10000001, 3, 4, 1, 8, 0x00021114"))
        << log;
    EXPECT_EQ(1, CoreBufFree(small));
    EXPECT_EQ(1, CoreBufFree(large));
}

// A one-band source that the library marks (inquiry 5014) goes into every band by a band copy,
// unless a display shows it as its grab buffer with a LUT set or as a plain display.
TEST_F(ViewConversionTest, MarkedOneBandSourcesGoIntoEveryBandUnlessADisplayShowsThemPlain) {
    const qor::app::DisplayAllocation made = driver.AllocDisplay(local_, "M_DEFAULT", kDefault, 0);
    ASSERT_NE(0, made.id);
    DisplayState* state = System()->GetDisplayState(nullptr, made.id, 1);
    ASSERT_NE(nullptr, state);
    // The cases below write straight into the state of a display that the driver owns, so its own
    // values are kept to be put back.
    const long kept[3] = {state->grabBuffer_, state->lutSet_, state->plain_};
    const long mono = Make(1, 2, 1, 8, 20, {10, 200});
    const long colour = Make(3, 2, 1, 8, kPlanar | 20);
    const long bit22 = Make(3, 2, 1, 8, kPlanar | 0x400000 | 20);
    // A mark other than 0 and the default value asks for the band copy. It is withheld only when
    // three things meet: a display has the source as its grab buffer, that display has a LUT set
    // or is plain, and the destination has several bands without bit 22. The last two cases each
    // break only the third condition, so the band copy returns although the display has a LUT set.
    const struct {
        const char* name;
        long mark, destination;
        bool grab;
        unsigned char lut;
        long plain;
        bool bandCopy;
    } cases[] = {
        {"unmarked", 0, colour, false, 0, 0, false},
        {"marked with the default value", kDefault, colour, false, 0, 0, false},
        {"marked", 1, colour, false, 0, 0, true},
        {"marked, a grab buffer with a LUT", 1, colour, true, 1, 0, false},
        {"marked, a grab buffer of a plain display", 1, colour, true, 0, 1, false},
        {"marked, a grab buffer without a LUT", 1, colour, true, 0, 0, true},
        {"marked, into a destination with bit 22", 1, bit22, true, 1, 0, true},
        {"marked, into one band", 1, 0, true, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A destination of 0 in the table stands for a one-band buffer that is made for this case
        // and freed at its end.
        const long destination = c.destination != 0 ? c.destination : Make(1, 2, 1, 8, 20);
        ASSERT_EQ(1, QorTestSetBufferItem(mono, 5014, c.mark));
        state->grabBuffer_ = c.grab ? mono : 0;
        state->lutSet_ = c.lut;
        state->plain_ = c.plain;
        QorTestClearLog();
        Convert(mono, destination, 3, 0, 0.0, 0.0);
        const std::string log = CoreLog();
        EXPECT_EQ(c.bandCopy,
                  log.find("CoreBufCopyBandRect(" + Hex(mono) + ", " + Hex(destination) +
                           ", 4096, 0, 0, -1, 0, 0, 2, 1)") != std::string::npos)
            << log;
        // One of the two copies has to be logged and the other not, so a conversion that did both
        // would fail, although its pixels would be right.
        EXPECT_EQ(!c.bandCopy, log.find("CoreBufCopy(" + Hex(mono)) != std::string::npos) << log;
        const std::vector<int> got = Bytes(destination);
        // The first and last bytes are 10 and 200 for one band as well as for three planar bands,
        // so the same check fits every destination in the table.
        EXPECT_EQ(10, got[0]);
        EXPECT_EQ(200, got.back());
        if (c.destination == 0) {
            EXPECT_EQ(1, CoreBufFree(destination));
        }
    }
    // Restored before the display is freed, so that the driver does not tear down a state that
    // still names the test's buffer as its grab buffer.
    state->grabBuffer_ = kept[0];
    state->lutSet_ = static_cast<unsigned char>(kept[1]);
    state->plain_ = kept[2];
    EXPECT_EQ(1, driver.FreeDisplay(local_, made.id));

    // The search reads the display states while another thread makes and frees displays.
    std::atomic<bool> done{false};
    std::thread frees([&] {
        for (int i = 0; i < 20; ++i) {
            const qor::app::DisplayAllocation other =
                driver.AllocDisplay(local_, "M_DEFAULT", kDefault, 0);
            // A refused allocation is passed over: the thread is there to keep the list of
            // displays changing, not to check allocations.
            if (other.id != 0) {
                driver.FreeDisplay(local_, other.id);
            }
        }
        done = true;
    });
    ASSERT_EQ(1, QorTestSetBufferItem(mono, 5014, 1));
    int conversions = 0;
    // The loop runs as long as the other thread does. The cap ends it if that thread hangs, and
    // the check after the join fails if no conversion ran at all. The source is marked, because
    // only a marked one makes the conversion search the display states.
    while (!done && conversions < 100000) {
        Convert(mono, colour, 3, 0, 0.0, 0.0);
        ++conversions;
    }
    frees.join();
    EXPECT_GT(conversions, 0);
    EXPECT_EQ((std::vector<int>{10, 200, 10, 200, 10, 200}), Bytes(colour));
    for (long id : {mono, colour, bit22}) {
        EXPECT_EQ(1, CoreBufFree(id));
    }
}

// 1-bit sources take the converting copy whatever the view mode asks, except blank.
TEST_F(ViewConversionTest, OneBitSourcesAreCopiedOrResized) {
    const long bits = Make(1, 2, 1, 1, 20, {0, 1});
    const long same = Make(1, 2, 1, 8, 20);
    const long wide = Make(1, 4, 2, 8, 20);
    QorTestClearLog();
    // Mode 2 at equal size and mode 1 with a shift of 3 at a different size both show a 1 as 255.
    // A shift that was really applied would turn that 1 into 0. Equal sizes go through the
    // transform and different ones through the resize, which does the widening to 8 bits as well.
    Convert(bits, same, 2, 0, 0.0, 1.0);
    Convert(bits, wide, 1, 3, 0.0, 0.0);
    EXPECT_EQ((std::vector<int>{0, 255}), Bytes(same));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255, 0, 0, 255, 255}), Bytes(wide));
    const std::string log = CoreLog();
    EXPECT_NE(std::string::npos,
              log.find("CoreBufTransform(" + Hex(bits) + ", " + Hex(same) + ", 5, 0, 0, 0, 0)"))
        << log;
    EXPECT_NE(std::string::npos,
              log.find("CoreBufResize(" + Hex(bits) + ", " + Hex(wide) + ", -1, -1, 4160)"))
        << log;
    // The buffer still holds 0 and 255 from the first conversion, so the zeros afterwards prove
    // that the blank mode wrote into it.
    Convert(bits, same, 0, 0, 0.0, 0.0);
    EXPECT_EQ((std::vector<int>{0, 0}), Bytes(same));
    for (long id : {bits, same, wide}) {
        EXPECT_EQ(1, CoreBufFree(id));
    }
}

// The destination split at a multiple of 4 gets the same pixels as one conversion would give.
TEST_F(ViewConversionTest, TheClippedRegionIsConvertedInTwoPiecesWithTheSamePixels) {
    std::vector<double> ramp;
    for (int i = 0; i < 8; ++i) {
        // Pixel i holds 16 * i, which the shift by 4 turns into i, so a gap or an overlap where
        // the two pieces meet would show as a wrong number.
        ramp.push_back(16.0 * i);
    }
    const long image = Make(1, 8, 1, 16, 20, ramp);
    const long shown = Make(1, 12, 1, 8, 20);
    QorTestClearLog();
    // The destination rectangle covers columns 2 to 9 and is split at column 4, the first multiple
    // of 4 inside it. That gives a piece of 2 columns at 2 and one of 6 columns at 4, which are
    // the two children looked for in the log. Columns 0, 1, 10 and 11 must keep the zeros they
    // had.
    EXPECT_EQ(1, ConvertClippedRegion(System(), image, shown, 0, 0, 2, 0, 8, 1, 8, 1, kDefault, 1,
                                      4, 0.0, 0.0, nullptr, 1));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 0, 0}), Bytes(shown));
    const std::string log = CoreLog();
    EXPECT_NE(std::string::npos, log.find("CoreBufChild2d(" + Hex(shown) + ", 2, 0, 2, 1")) << log;
    EXPECT_NE(std::string::npos, log.find("CoreBufChild2d(" + Hex(shown) + ", 4, 0, 6, 1")) << log;
    EXPECT_EQ(1, CoreBufFree(image));
    EXPECT_EQ(1, CoreBufFree(shown));
}

// The automatic range: the region's extremes against the range of the last conversion.
TEST_F(ViewConversionTest, TheAutomaticRangeGrowsToTheWholeBufferWhenItChanges) {
    // When an end of the region's range has become narrower than the last range, the old extreme
    // may still lie elsewhere, so that end is taken from the whole buffer: a region of 50 to 500
    // after a range of 10 to 1000 finds the 20 and the 800 outside it. Any real change of the
    // range also enlarges the region to convert to the whole buffer, since pixels shown earlier
    // were scaled by the old range. The first redraw starts from the widest range, so it always
    // counts as narrower.
    const struct {
        const char* name;
        double regionLow, regionHigh;  // at (0, 0) and (1, 0), the region (0, 0, 2, 1)
        double lastLow, lastHigh;
        double restLow, restHigh;  // elsewhere in the buffer
        double low, high;
        bool whole;
    } cases[] = {
        {"beyond both ends", 5, 2000, 10, 1000, 300, 400, 5, 2000, true},
        {"beyond below, equal above", 5, 1000, 10, 1000, 300, 400, 5, 1000, true},
        {"equal below, beyond above", 10, 2000, 10, 1000, 300, 400, 10, 2000, true},
        {"equal", 10, 1000, 10, 1000, 300, 400, 10, 1000, false},
        {"equal within the tolerance", 10, 1000, 10 * (1 + 1e-15), 1000, 300, 400, 10, 1000,
         false},
        {"equal below, narrower above", 10, 500, 10, 1000, 300, 800, 10, 800, true},
        {"beyond below, narrower above", 5, 500, 10, 1000, 300, 800, 5, 800, true},
        {"narrower below, equal above", 50, 1000, 10, 1000, 20, 400, 20, 1000, true},
        {"narrower below, beyond above", 50, 2000, 10, 1000, 20, 400, 20, 2000, true},
        {"narrower at both ends", 50, 500, 10, 1000, 20, 800, 20, 800, true},
        {"the first redraw", 50, 500, -kLargest, kLargest, 20, 800, 20, 800, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Pixels 0 and 1 form the region and pixels 14 and 15 carry the extremes of the rest. The
        // remaining 300s lie inside every range of the table, so they never decide an end.
        std::vector<double> values(16, 300);
        values[0] = c.regionLow;
        values[1] = c.regionHigh;
        values[14] = c.restLow;
        values[15] = c.restHigh;
        const long image = Make(1, 4, 4, 16, 20, values);
        DisplayState state(System());
        // No buffer was selected on this display state, so the size that the whole region is
        // reported with is set by hand.
        state.bufferSizeX_ = 4;
        state.bufferSizeY_ = 4;
        state.viewRangeLow_ = c.lastLow;
        state.viewRangeHigh_ = c.lastHigh;
        long region[4] = {-1, -1, -1, -1};
        // The two range fields are both input and output: they go in holding the range of the last
        // conversion and come back holding the new one, ready for the next redraw.
        ComputeAutoScale(System(), image, &state, 0, 0, 2, 1, &state.viewRangeLow_,
                         &state.viewRangeHigh_, &region[0], &region[1], &region[2], &region[3]);
        EXPECT_EQ(c.low, state.viewRangeLow_);
        EXPECT_EQ(c.high, state.viewRangeHigh_);
        const std::vector<long> expected =
            c.whole ? std::vector<long>{0, 0, 4, 4} : std::vector<long>{0, 0, 2, 1};
        EXPECT_EQ(expected, std::vector<long>(region, region + 4));
        EXPECT_EQ(1, CoreBufFree(image));
    }
}

// Each band's extremes through a child and a result object of the module, freed again.
TEST_F(ViewConversionTest, ExtremesAreTakenOverEveryBandOfTheRegion) {
    // Band 0 holds 5 outside the region, band 1 the region's minimum, band 2 its maximum.
    const long image = Make(3, 3, 1, 16, kPlanar | 20, {5, 40, 50, 30, 20, 60, 45, 70, 1000});
    ClearVerodLog();
    double low = 0.0;
    double high = 0.0;
    // Columns 1 and 2 hold 40 and 50 in band 0, 20 and 60 in band 1, and 70 and 1000 in band 2,
    // which gives 20 and 1000. Looking at one band only would miss one of them, and the 5 in
    // column 0 must not count.
    EXPECT_TRUE(view::FindSourceExtremes(System(), image, 1, 0, 2, 1, &low, &high));
    EXPECT_EQ(20.0, low);
    EXPECT_EQ(1000.0, high);
    std::string log = VerodLog();
    EXPECT_EQ(3, Count(log, "QimAllocResult(0x10000001, 2, 0x00010000)")) << log;
    EXPECT_EQ(3, Count(log, "QimFree(")) << log;
    EXPECT_EQ(3, Count(log, ", 3)\n")) << log;
    ClearVerodLog();
    // A null output pointer leaves that extreme out of the work: the last argument in the module's
    // log is 3 for both, 1 for the maximum alone and 2 for the minimum alone. Column 0 holds 5, 30
    // and 45.
    EXPECT_TRUE(view::FindSourceExtremes(System(), image, 0, 0, 1, 1, nullptr, &high));
    EXPECT_EQ(45.0, high);
    EXPECT_NE(std::string::npos, VerodLog().find(", 1)\n"));
    // Regions reach only as far as the buffer; outside it the type's range stands.
    EXPECT_TRUE(view::FindSourceExtremes(System(), image, -5, 0, 9, 9, &low, &high));
    EXPECT_EQ(5.0, low);
    EXPECT_EQ(1000.0, high);
    // Column 3 is the first one past a buffer of width 3, so nothing is left to search. The
    // function returns false but still sets both outputs, here to the 16-bit range.
    EXPECT_FALSE(view::FindSourceExtremes(System(), image, 3, 0, 2, 1, &low, &high));
    EXPECT_EQ(0.0, low);
    EXPECT_EQ(65535.0, high);
    EXPECT_EQ(1, CoreBufFree(image));

    // Both numbers are exact in single precision, so they can be compared without a tolerance. A
    // float source asks the module for another type of result than the integer sources above.
    const long floats = Make(1, 2, 1, kFloat, 20, {-2.5, 7.25});
    ClearVerodLog();
    EXPECT_TRUE(view::FindSourceExtremes(System(), floats, 0, 0, 2, 1, &low, nullptr));
    EXPECT_EQ(-2.5, low);
    log = VerodLog();
    EXPECT_NE(std::string::npos, log.find("QimAllocResult(0x10000001, 2, 0xC0010000)")) << log;
    EXPECT_NE(std::string::npos, log.find(", 2)\n")) << log;
    EXPECT_EQ(1, CoreBufFree(floats));
}

TEST_F(ViewConversionTest, TypeRangesAndTheToleranceOfComparisons) {
    // The last row is a width that has no range of its own; it is given the 8-bit one.
    const struct {
        long type;
        double low, high;
    } ranges[] = {
        {1, 0, 1},
        {8, 0, 255},
        {16, 0, 65535},
        {32, 0, 4294967295.0},
        {kSigned8, -128, 127},
        {kSigned16, -32768, 32767},
        {static_cast<long>(0x80000020u), -2147483648.0, 2147483647.0},
        {kFloat, -kLargest, kLargest},
        {12, 0, 255},
    };
    for (const auto& r : ranges) {
        // Both outputs start from values that no row expects at that end, so an output that was
        // not written is noticed.
        double low = 1.0;
        double high = 0.0;
        view::GetTypeValueRange(r.type, &low, &high);
        EXPECT_EQ(r.low, low) << r.type;
        EXPECT_EQ(r.high, high) << r.type;
    }
    // The tolerance is 1e-13. Numbers 1e-14 apart count as equal, so condition 3 holds, 4 and 6 do
    // not, and 7 and 8 hold even from the wrong side. Numbers 1e-12 apart are different, so 6
    // holds for the smaller one and 5 for the larger one. Zero against zero has to work too, where
    // a tolerance relative to the value would be 0.
    const struct {
        double value, reference;
        long condition;
        int holds;
    } comparisons[] = {
        {1.0, 1.0 + 1e-14, 3, 1}, {1.0, 1.0 + 1e-14, 9, 0}, {1.0, 1.0 + 1e-14, 4, 0},
        {1.0, 1.0 + 1e-12, 6, 1}, {1.0, 1.0 + 1e-14, 6, 0}, {1.0 + 1e-12, 1.0, 5, 1},
        {1.0, 1.0 + 1e-14, 7, 1}, {1.0 + 1e-14, 1.0, 8, 1}, {2.0, 1.0, 8, 0},
        {0.0, 0.0, 3, 1},
    };
    for (const auto& c : comparisons) {
        EXPECT_EQ(c.holds, CompareWithTolerance(c.value, c.reference, c.condition, 1e-13))
            << c.value << " " << c.reference << " " << c.condition;
    }
}

// The cache keeps the last LUT only; two threads converting for one display at once free each
// LUT once.
TEST_F(ViewConversionTest, TheLutCacheKeepsTheLastLutAgainstARacingConversion) {
    long cache = 0;
    const long image = Make(1, 4, 1, 8, 20, {10, 15, 20, 25});
    const long shown = Make(1, 4, 1, 8, 20);
    // Counted after the two buffers were made, so every buffer above this number is a LUT that
    // somebody still holds.
    const long before = QorTestBufferCount();
    Convert(image, shown, 2, 0, 10, 20, &cache);
    const long first = cache;
    EXPECT_NE(0, first);
    // Another maximum needs another LUT. The new one takes the place of the old one in the cache,
    // and the old one has to be freed by the conversion, as nobody else knows its id any more.
    Convert(image, shown, 2, 0, 10, 25, &cache);
    EXPECT_NE(first, cache);
    EXPECT_EQ(before + 1, QorTestBufferCount()) << "the first LUT went";
    Convert(image, shown, 2, 0, 10, 25, nullptr);
    EXPECT_EQ(before + 1, QorTestBufferCount()) << "a LUT without a cache goes at once";

    VgaSystem* system = System();
    auto convert = [&](long from, long to) {
        // The maximum runs through 20 to 24, so the LUT wanted changes at every turn and both
        // threads keep replacing the one in the shared cache. Freeing a LUT twice or losing one
        // would change the buffer count checked after the joins.
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(1, ConvertRegionForDisplay(system, from, to, 0, 0, 0, 0, 4, 1, 4, 1,
                                                 kDefault, 2, 0, 10, 20 + i % 5, &cache, 1));
        }
    };
    // The second thread has an image and a destination of its own, so the cache is the only thing
    // the two threads share.
    const long otherImage = Make(1, 4, 1, 8, 20, {10, 15, 20, 25});
    const long otherShown = Make(1, 4, 1, 8, 20);
    std::thread a(convert, image, shown);
    std::thread b(convert, otherImage, otherShown);
    a.join();
    b.join();
    // The three are otherImage, otherShown and the LUT that was cached last.
    EXPECT_EQ(before + 3, QorTestBufferCount()) << "one LUT left in the cache";
    // The last range of the first thread: [10, 24].
    EXPECT_EQ((std::vector<int>{0, 91, 182, 255}), Bytes(shown));
    // The LUT in the cache belongs to the caller, so the test has to free it; otherwise the
    // fixture would find a buffer left over.
    EXPECT_EQ(1, CoreBufFree(cache));
    for (long id : {image, shown, otherImage, otherShown}) {
        EXPECT_EQ(1, CoreBufFree(id));
    }
}

// What the core refuses of a conversion is dropped, as drawing failures are silent; with an
// error pending before, nothing is cleared.
TEST_F(ViewConversionTest, AFailedConversionLeavesNoErrorButKeepsOneBefore) {
    const long mono = Make(1, 2, 1, 8, 20, {1, 2});
    const long yuv = Make(3, 2, 1, 8, 0x21C00 | 20);
    // A report of all zeros clears the core's pending error, so the first conversion starts with
    // none.
    CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
    QorTestClearLog();
    Convert(mono, yuv, 3, 0, 0.0, 0.0);
    std::string log = CoreLog();
    // The order matters: the copy is refused first, then the error is handled, and the clearing
    // report comes last. Cleared any earlier, the error of the refused copy would stay pending.
    EXPECT_LT(log.find("CoreBufCopy("), log.find("2099, -9997)")) << log;
    EXPECT_LT(log.find("2099, -9997)"), log.find("CoreErrReport(0, 0, 0, 0, 0, 0)")) << log;
    EXPECT_EQ(0, CoreErrGetCode(13, 0));
    // Now an error is pending before the conversion starts. The conversion must not report
    // anything, because clearing would also wipe out an error that the application has not fetched
    // yet.
    CoreErrReport(0, 222, "Earlier.", nullptr, 0, 0);
    QorTestClearLog();
    Convert(mono, yuv, 3, 0, 0.0, 0.0);
    log = CoreLog();
    EXPECT_EQ(std::string::npos, log.find("CoreErrReport(")) << log;
    EXPECT_NE(0, CoreErrGetCode(13, 0));
    // Cleared by hand, so that the planted error does not reach later calls.
    CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
    EXPECT_EQ(1, CoreBufFree(mono));
    EXPECT_EQ(1, CoreBufFree(yuv));
}

// The VGA system's own buffers, host-delegated, converted through the core as the drawing does.
TEST_F(ViewConversionTest, TheSystemsOwnBuffersConvertThroughTheCore) {
    long image = 0;
    long shown = 0;
    // Allocated on the VGA system and not on the default host system that Make uses, so the
    // conversion has to work through buffers that the driver itself provides.
    ASSERT_NE(0, CoreBufAlloc2d(system_, 4, 1, 16, 0x204, &image));
    ASSERT_NE(0, CoreBufAlloc2d(system_, 4, 1, 8, 0x204, &shown));
    const uint16_t ramp[4] = {0, 16, 2048, 4095};
    EXPECT_EQ(1, CoreBufPut(image, ramp));
    QorTestClearLog();
    Convert(image, shown, 2, 0, 0, 4095);
    EXPECT_EQ((std::vector<int>{0, 1, 128, 255}), Bytes(shown));
    // A shift to the right is passed to the core as a negative count. The range [0, 4095] spans 12
    // bits, so 8 bits remain after a shift by 4.
    EXPECT_NE(std::string::npos,
              CoreLog().find("CoreBufShift(" + Hex(image) + ", " + Hex(shown) + ", -4)"));
    double low = -1.0;
    double high = -1.0;
    // The region starts at column 1, so the 0 in column 0 is left out and the minimum is 16.
    EXPECT_TRUE(view::FindSourceExtremes(System(), image, 1, 0, 3, 1, &low, &high));
    EXPECT_EQ(16.0, low);
    EXPECT_EQ(4095.0, high);
    EXPECT_EQ(0, CoreErrGetCode(13, 0));
    EXPECT_EQ(1, CoreBufFree(image));
    EXPECT_EQ(1, CoreBufFree(shown));
}

// Without VEROD.DLL: the type's range stands for the extremes, a scaling of more than 16 bits is
// the plain conversion, and a 16-bit ramp shows v >> 8 as the shift view would.
TEST_F(ViewConversionTest, WithoutVerodTheTypesRangeAndThePlainConversionStandIn) {
    // The system that the fixture opened already had the module within reach, so it is closed and
    // a new one is opened once the module is hidden.
    CloseSystem();
    test::HiddenModule verod("VEROD.DLL");
    ASSERT_TRUE(verod.Installed());
    OpenSystem();
    ASSERT_EQ(nullptr, view::ScalingModules(System()));

    const long ramp = Make(1, 4, 1, 16, 20, {0, 255, 256, 4095});
    DisplayState state(System());
    state.bufferSizeX_ = 4;
    state.bufferSizeY_ = 1;
    long region[4] = {};
    // The region covers the values 255 and 256, yet the range becomes 0 to 65535, as nothing can
    // be measured without the module. That differs from the range in the new display state, so the
    // whole buffer is reported for conversion.
    ComputeAutoScale(System(), ramp, &state, 1, 0, 2, 1, &state.viewRangeLow_,
                     &state.viewRangeHigh_, &region[0], &region[1], &region[2], &region[3]);
    EXPECT_EQ(0.0, state.viewRangeLow_);
    EXPECT_EQ(65535.0, state.viewRangeHigh_);
    EXPECT_EQ((std::vector<long>{0, 0, 4, 1}), std::vector<long>(region, region + 4));
    ComputeAutoScale(System(), ramp, &state, 1, 0, 2, 1, &state.viewRangeLow_,
                     &state.viewRangeHigh_, &region[0], &region[1], &region[2], &region[3]);
    EXPECT_EQ((std::vector<long>{1, 0, 2, 1}), std::vector<long>(region, region + 4))
        << "the same range again: only the region";
    const long shown = Make(1, 4, 1, 8, 20);
    // The range [0, 65535] needs only a shift by 8, which the core does by itself: 255 >> 8 is 0,
    // 256 >> 8 is 1 and 4095 >> 8 is 15.
    Convert(ramp, shown, 2, 0, state.viewRangeLow_, state.viewRangeHigh_);
    EXPECT_EQ((std::vector<int>{0, 0, 1, 15}), Bytes(shown));

    const long floats = Make(1, 4, 1, kFloat, 20, {1.5, 100.0, -3.0, 1e30});
    QorTestClearLog();
    // Real scaling over the whole float range would put all four values at about 128. The plain
    // conversion keeps 1.5 as 1 and 100 as it is, raises -3 to 0 and limits 1e30 to 255, with the
    // same clip before the copy as in view mode 3.
    Convert(floats, shown, 2, 0, -kLargest, kLargest);
    EXPECT_EQ((std::vector<int>{1, 100, 0, 255}), Bytes(shown));
    const std::string log = CoreLog();
    const size_t clip = log.find("CoreBufClip(" + Hex(floats));
    ASSERT_NE(std::string::npos, clip) << log;
    EXPECT_NE(std::string::npos, log.find("2, -1e+20, 1e+20, 4.29497e+09, 4.29497e+09)", clip));
    EXPECT_LT(clip, log.find("CoreBufCopy(")) << log;
    for (long id : {ramp, shown, floats}) {
        EXPECT_EQ(1, CoreBufFree(id));
    }
    // Closed here and not left to TearDown, because the module is hidden only while verod is in
    // scope. The system that was opened without the module is thus also closed without it.
    CloseSystem();
}

}  // namespace
