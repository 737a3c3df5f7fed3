/*
 * Checks the pixel converter mainly by running it beside a reference implementation on equal
 * random memory and comparing results and bytes. Check is the centre: it builds both sides from a
 * Case, runs the reference on a copy of the destination, then the converter, and answers a text
 * describing the first difference. The parameterised fixture repeats the comparison tests for
 * several loop levels and store kinds; the streaming setting outlives a test, so TearDown puts it
 * back. Rows that end at an inaccessible page catch reads past the end, which a byte comparison
 * cannot see. Later tests use fixed bytes instead of the reference, so an error shared by both
 * implementations can still show.
 */
#include "vga/pixel/PixelConverter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "vga/PixelReference.h"
#include "vga/pixel/ConvertLevel.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// The result also becomes part of the generated test names, where gtest accepts only letters,
// digits and underscores; a name with a space or a hyphen would be rejected there.
const char* PathName(ConvertPath path) {
    switch (path) {
    case ConvertPath::Portable: return "portable";
    case ConvertPath::Sse2: return "SSE2";
    case ConvertPath::Ssse3: return "SSSE3";
    case ConvertPath::Avx2: return "AVX2";
    default: return "automatic";
    }
}

// Gives the level a path needs, for comparison with the level in use. The automatic path maps to
// the level in use itself, so the fixture's test for a higher level can never skip it.
ConvertLevel LevelOfPath(ConvertPath path) {
    switch (path) {
    case ConvertPath::Sse2: return ConvertLevel::Sse2;
    case ConvertPath::Ssse3: return ConvertLevel::Ssse3;
    case ConvertPath::Avx2: return ConvertLevel::Avx2;
    case ConvertPath::Portable: return ConvertLevel::Portable;
    default: return ConvertLevelInUse();
    }
}

constexpr uint32_t FMT_YUY2 = 0x1C00;          // a real format code the converter does not take
constexpr uint32_t UNKNOWN_CODE = 0x300;
constexpr uint32_t PLANAR_BGR16 = Q_BGR16 | CONVERT_PLANAR;  // planar, but not the converted form
// Bytes kept on both sides of a plane. They are filled with random values like the rest and
// compared too, so a write up to 64 bytes outside the buffer is found, unless it happens to store
// the value already there.
constexpr size_t kGuard = 64;

// ---------------------------------------------------------------------------------------------
// Memory of one side: one or three planes, each with guard bytes before and after, so that a
// stray write anywhere near the buffer shows up as a difference from the reference.

struct Memory {
    bool planar = false;
    // A side that is not planar fills only the first vector. The other two stay empty, compare
    // equal to each other and get a null entry in the table.
    std::vector<uint8_t> planes[3];
    // Points into this object's own vectors, just past the front guard. The entries go stale
    // whenever a vector is resized or copied, so Bind must run afterwards.
    uint8_t* table[3] = {nullptr, nullptr, nullptr};

    Memory() = default;
    // A memberwise copy would take over the table of the other object, and the reference would
    // then write into the converter's destination instead of its own. Declaring this constructor
    // also removes the implicit move, so an object returned by value is either built in place or
    // copied and bound again.
    Memory(const Memory& other) : planar(other.planar) {
        for (int k = 0; k < 3; ++k) {
            planes[k] = other.planes[k];
        }
        Bind();
    }
    Memory& operator=(const Memory&) = delete;

    void Bind() {
        for (int k = 0; k < 3; ++k) {
            // The test for an empty vector keeps an unused plane null; adding the guard offset to
            // the data pointer of an empty vector would not give a valid address.
            table[k] = planes[k].empty() ? nullptr : planes[k].data() + kGuard;
        }
    }
    // For planar memory the result is the address of the table inside this object, not of pixels.
    // The object therefore has to stay where it is, and alive, as long as a region uses the
    // address.
    void* Address() { return planar ? static_cast<void*>(table) : static_cast<void*>(table[0]); }
};

// Fills guards and pixels from one generator, so equal seeds and sizes give equal memory and a
// failing case can be repeated. Bind comes after the last resize because resizing may move the
// storage.
Memory RandomMemory(bool planar, size_t bytes, std::mt19937& rng) {
    Memory m;
    m.planar = planar;
    for (int k = 0; k < (planar ? 3 : 1); ++k) {
        m.planes[k].resize(bytes + 2 * kGuard);
        for (uint8_t& b : m.planes[k]) {
            b = uint8_t(rng());
        }
    }
    m.Bind();
    return m;
}

// ---------------------------------------------------------------------------------------------
// Geometry of one side.

enum class Pitch { Computed, Round4, Negative8, Given };

// A rectangle of width by height at (x, y) inside an image of sizeX by sizeY. The rectangle has to
// lie within the image, since BufferBytes sizes the memory from the image alone.
struct Geometry {
    int32_t x, y, width, height, sizeX, sizeY;
    Pitch pitch;
    bool bottomUp;
    bool packed;
};

// Computed and Round4 both pass 0; what tells them apart is the attribute bit that Attribute sets.
// Given leaves a gap after the widest pixels: sizeX 45 gives 4 * 45 + 3 = 183 bytes for a row of
// at most 180, and the odd value moves successive rows to different alignments.
int32_t PitchValue(const Geometry& g) {
    switch (g.pitch) {
    case Pitch::Computed:
    case Pitch::Round4: return 0;
    case Pitch::Negative8: return -8;
    case Pitch::Given: return 4 * g.sizeX + 3;
    }
    // Reached only by a value outside the enumeration; it gives the function a result on that path
    // as well.
    return 0;
}

uint32_t Attribute(uint32_t format, const Geometry& g) {
    uint32_t a = format | 0x4;  // an image buffer; bits the converter ignores stay set
    if (g.pitch == Pitch::Round4) a |= CONVERT_PITCH_ROUND4;
    if (g.bottomUp) a |= CONVERT_ROWS_BOTTOM_UP;
    if (g.packed) a |= CONVERT_PACKED;
    return a;
}

// Enough for any format and pitch rule, and for the 12-byte groups of a YUV12 row.
size_t BufferBytes(const Geometry& g) {
    // Room for 4 bytes a pixel plus 16 spare bytes a row and 32 at the end. With sizeX 45 and
    // sizeY 5 that is 5 * 196 + 32 = 1012 bytes, while the pitch of Given needs 5 * 183 = 915. A
    // new pitch rule or a wider pixel has to stay below this bound, or correct writes would land
    // in the guards.
    return size_t(g.sizeY) * size_t(4 * g.sizeX + 16) + 32;
}

struct Case {
    uint32_t srcFormat;
    uint32_t dstFormat;
    int32_t srcBand;
    int32_t dstBand;
    Geometry src;
    Geometry dst;
};

std::string Describe(const Case& c, ConvertPath path) {
    char text[200];
    // The text is bounded by the size of the array: snprintf cuts a longer description off and
    // still ends it with a zero.
    std::snprintf(text, sizeof text,
                  "src 0x%X band %d (%d,%d %dx%d in %dx%d pitch %d%s) -> dst 0x%X band %d "
                  "(%d,%d %dx%d in %dx%d pitch %d%s), %s path",
                  c.srcFormat, c.srcBand, c.src.x, c.src.y, c.src.width, c.src.height,
                  c.src.sizeX, c.src.sizeY, int(c.src.pitch), c.src.bottomUp ? " bottom-up" : "",
                  c.dstFormat, c.dstBand, c.dst.x, c.dst.y, c.dst.width, c.dst.height,
                  c.dst.sizeX, c.dst.sizeY, int(c.dst.pitch), c.dst.bottomUp ? " bottom-up" : "",
                  PathName(path));
    return text;
}

// Runs one case through the reference and the converter on equal memory; answers an empty
// string when results and every byte (guards included) agree.
std::string Check(const Case& c, ConvertPath path, uint32_t seed, int* result = nullptr) {
    std::mt19937 rng(seed);
    Memory src = RandomMemory((c.srcFormat & CONVERT_PLANAR) != 0, BufferBytes(c.src), rng);
    Memory dst = RandomMemory((c.dstFormat & CONVERT_PLANAR) != 0, BufferBytes(c.dst), rng);
    // Copied before either side runs, so both destinations start with the same random bytes. Bytes
    // that a conversion must leave alone, such as row gaps, unselected components and guards, then
    // have to match as well.
    Memory expected(dst);
    // Both implementations read the same source memory, so this copy is what shows a write into it
    // by either one.
    const Memory srcBefore(src);

    const RefRegion rs{src.Address(), c.src.x, c.src.y, c.src.width, c.src.height, c.src.sizeX,
                       c.src.sizeY, PitchValue(c.src), c.srcBand, Attribute(c.srcFormat, c.src)};
    // The reference gets the copy and the converter, further down, gets dst. Apart from that
    // address the two calls receive the same values, since the converter's regions are built from
    // the fields of rs and rd.
    const RefRegion rd{expected.Address(), c.dst.x, c.dst.y, c.dst.width, c.dst.height,
                       c.dst.sizeX, c.dst.sizeY, PitchValue(c.dst), c.dstBand,
                       Attribute(c.dstFormat, c.dst)};
    const int want = ReferenceConvertCopy(rs, rd);

    ConvertRegion s{src.Address(), rs.x, rs.y, rs.width, rs.height, rs.sizeX, rs.sizeY,
                    rs.pitch, rs.band, rs.attribute, 0, 0, 0, 0};
    ConvertRegion d{dst.Address(), rd.x, rd.y, rd.width, rd.height, rd.sizeX, rd.sizeY,
                    rd.pitch, rd.band, rd.attribute, 0, 0, 0, 0};
    const int got = DispatchConvertCopy(s, d, path);
    // Hands back the reference's answer rather than the converter's, and does so before the early
    // returns below, so a caller can count conversions even when the comparison fails.
    if (result) {
        *result = want;
    }

    // Results are compared before memory: once the two disagree on whether to convert at all, a
    // list of differing bytes would only hide the cause.
    if (got != want) {
        return Describe(c, path) + ": result " + std::to_string(got) + ", expected " +
               std::to_string(want);
    }
    // Goes through three planes whatever the format; the unused ones are empty on both sides, so
    // they compare equal and the byte loop does not run for them.
    for (int k = 0; k < 3; ++k) {
        if (src.planes[k] != srcBefore.planes[k]) {
            return Describe(c, path) + ": source changed";
        }
        const std::vector<uint8_t>& a = dst.planes[k];
        const std::vector<uint8_t>& e = expected.planes[k];
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] != e[i]) {
                char text[96];
                // The position is counted from the first usable byte, not from the start of the
                // vector. Index 64 prints as byte 0 and index 63 as byte -1, so a negative number
                // means the front guard was hit, and a number from BufferBytes upwards the rear
                // one.
                std::snprintf(text, sizeof text, ": plane %d byte %ld is 0x%02X, expected 0x%02X",
                              k, long(i) - long(kGuard), a[i], e[i]);
                return Describe(c, path) + text;
            }
        }
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Every pair of the support table, every band selector, against the reference, on both paths.

const uint32_t kFormats[] = {Q_MONO8,    Q_RGB15,   Q_RGB16,    Q_BGR15,   Q_BGR16,
                             Q_RGB24,    Q_BGR24,   Q_RGB32,    FMT_RGBX32, Q_BGR32,
                             FMT_XBGR32, FMT_YUV16, FMT_UYVY,   FMT_YUV12, Q_RGB24_PLANAR,
                             FMT_YUY2,   UNKNOWN_CODE, PLANAR_BGR16};
// The last value is not a selector. It is here so that refusals, and the untouched destination
// that goes with them, are compared with the reference too.
const int32_t kBands[] = {BAND_ALL, BAND_FIRST, BAND_SECOND, BAND_THIRD, 0x3000};

// Source and destination geometries: odd widths that leave SIMD tails, regions away from the
// origin, both row orders, every pitch rule, contiguous rows (copied as one block), 1x1, and
// empty rectangles.
const Geometry kGeometries[][2] = {
    {{3, 1, 37, 3, 45, 5, Pitch::Given, false, true},
     {2, 2, 40, 3, 44, 6, Pitch::Computed, false, true}},
    {{2, 1, 35, 2, 40, 4, Pitch::Negative8, true, true},
     {5, 0, 35, 4, 41, 4, Pitch::Round4, false, false}},
    {{0, 0, 16, 2, 16, 2, Pitch::Computed, true, false},
     {0, 0, 16, 2, 16, 2, Pitch::Computed, true, true}},
    {{0, 0, 17, 2, 17, 2, Pitch::Computed, false, true},
     {0, 0, 17, 3, 17, 3, Pitch::Computed, false, true}},
    {{1, 1, 1, 1, 3, 3, Pitch::Given, true, true},
     {2, 0, 1, 1, 3, 2, Pitch::Negative8, true, true}},
    {{0, 0, 0, 2, 4, 2, Pitch::Computed, false, true},
     {0, 0, 5, 2, 5, 2, Pitch::Computed, false, true}},
    {{0, 0, 3, 2, 4, 2, Pitch::Computed, false, true},
     {0, 0, 3, 0, 5, 2, Pitch::Computed, false, true}},
};

// Draws a rectangle that is never empty and always fits: width 1 to 70, height 1 to 4, then up to
// 4 spare columns and 1 spare row beyond its far edge. Empty rectangles come only from the fixed
// table. The order of the draws is part of the test data; changing it changes the geometries that
// follow from a given seed.
Geometry RandomGeometry(std::mt19937& rng) {
    Geometry g;
    g.width = 1 + int32_t(rng() % 70);
    g.height = 1 + int32_t(rng() % 4);
    g.x = int32_t(rng() % 9);
    g.y = int32_t(rng() % 3);
    g.sizeX = g.x + g.width + int32_t(rng() % 5);
    g.sizeY = g.y + g.height + int32_t(rng() % 2);
    // Covers the enumerators by their number, 0 to 3. A further pitch rule would not be drawn
    // until the 4 is raised.
    g.pitch = Pitch(rng() % 4);
    g.bottomUp = rng() % 2;
    g.packed = rng() % 4 != 0;
    return g;
}

// One set of row loops, with ordinary stores or with streaming stores wherever the loops have
// them (forced for every size, so that the small images of these tests reach them).
struct Loops {
    ConvertPath path;
    bool streaming;
};

// gtest finds this by argument-dependent lookup and uses it to show the parameter in messages;
// without it the structure would be printed as raw bytes.
void PrintTo(const Loops& loops, std::ostream* os) {
    *os << PathName(loops.path) << (loops.streaming ? " streaming" : "");
}

class PixelConverterPath : public ::testing::TestWithParam<Loops> {
protected:
    void SetUp() override {
        const ConvertLevel wanted = LevelOfPath(GetParam().path);
        // Relies on the levels being declared in rising order, so that a larger value means a more
        // demanding instruction set.
        if (wanted > ConvertLevelInUse()) {
            // The macro returns from SetUp, so the streaming setting is not touched, and gtest
            // leaves out the test body. TearDown still runs, where setting Automatic again does no
            // harm.
            GTEST_SKIP() << "the " << ConvertLevelName(wanted) << " loops cannot run here: this "
                         << "processor and system allow " << ConvertLevelName(ConvertLevelInUse());
        }
        // Always forces streaming stores regardless of size; under Automatic the small images of
        // these tests might not reach those loops. It has to be set before the test body makes its
        // first conversion.
        SetStreamingStores(GetParam().streaming ? StreamingStores::Always
                                                : StreamingStores::Automatic);
    }
    void TearDown() override { SetStreamingStores(StreamingStores::Automatic); }
    static ConvertPath Path() { return GetParam().path; }
};

// Runs 18 by 18 formats, 5 by 5 bands and 8 geometry pairs (7 fixed and 1 random), which is 64800
// cases for one parameter. Unsupported combinations are kept on purpose: there the converter has
// to refuse exactly where the reference does.
TEST_P(PixelConverterPath, EveryFormatPairAndBandMatchesReference) {
    std::mt19937 geometryRng(5);
    int done = 0;
    int failures = 0;
    for (uint32_t sf : kFormats) {
        for (uint32_t df : kFormats) {
            for (int32_t sb : kBands) {
                for (int32_t db : kBands) {
                    // Drawn for each combination even when checking has stopped after too many
                    // failures, and before the fixed geometries run, so the sequence does not
                    // depend on earlier outcomes.
                    const Geometry random[2] = {RandomGeometry(geometryRng),
                                                RandomGeometry(geometryRng)};
                    const size_t count = sizeof kGeometries / sizeof kGeometries[0];
                    // The upper bound is inclusive: the pass with g equal to count uses the random
                    // pair. After 20 failures this condition stops further checks, while the outer
                    // loops merely run out.
                    for (size_t g = 0; g <= count && failures < 20; ++g) {
                        const Geometry* pair = g < count ? kGeometries[g] : random;
                        const Case c{sf, df, sb, db, pair[0], pair[1]};
                        int want = 0;
                        // The seed comes from the formats and the geometry index, so a failing
                        // case gets the same bytes in another run. The bands are left out: band
                        // pairs of one format pair see the same random bytes for a fixed geometry.
                        const std::string error =
                            Check(c, Path(), sf ^ (df << 8) ^ uint32_t(g), &want);
                        if (!error.empty()) {
                            ADD_FAILURE() << error;
                            ++failures;
                        }
                        // Counts what the reference converted, so agreement on refusals does not
                        // add to the total tested at the end.
                        done += want == CONVERT_DONE;
                    }
                }
            }
        }
    }
    // A reference that refused everything would agree with a converter that does nothing.
    EXPECT_GT(done, 10000);
}

// Rows long enough to run the SIMD loops many times, for the conversions that matter most.
TEST_P(PixelConverterPath, LongRowsMatchReference) {
    const struct {
        uint32_t src, dst;
        int32_t srcBand, dstBand;
    } kHot[] = {
        {Q_MONO8, Q_BGR32, BAND_ALL, BAND_ALL},
        {Q_BGR24, Q_BGR32, BAND_ALL, BAND_ALL},
        {Q_BGR32, Q_BGR24, BAND_ALL, BAND_ALL},
        {Q_BGR32, Q_RGB16, BAND_ALL, BAND_ALL},
        {Q_RGB16, Q_BGR32, BAND_ALL, BAND_ALL},
        {Q_BGR24, Q_MONO8, BAND_ALL, BAND_ALL},
        {FMT_YUV16, Q_MONO8, BAND_FIRST, BAND_ALL},
        {FMT_YUV16, Q_MONO8, BAND_SECOND, BAND_ALL},
        {Q_RGB24_PLANAR, Q_BGR32, BAND_ALL, BAND_ALL},
        {Q_RGB32, Q_RGB24_PLANAR, BAND_ALL, BAND_ALL},
        {Q_BGR15, Q_BGR16, BAND_SECOND, BAND_SECOND},
        {Q_RGB24, FMT_XBGR32, BAND_THIRD, BAND_FIRST},
        {Q_RGB24, Q_RGB32, BAND_SECOND, BAND_SECOND},
        {Q_BGR32, Q_BGR24, BAND_THIRD, BAND_THIRD},
        {Q_MONO8, FMT_RGBX32, BAND_ALL, BAND_ALL},
        {FMT_UYVY, Q_MONO8, BAND_ALL, BAND_ALL},
        {FMT_YUV16, Q_MONO8, BAND_THIRD, BAND_ALL},
    };
    for (const auto& h : kHot) {
        // 256 is a multiple of 16 and 32 pixels; 255 and 257 leave the longest and the shortest
        // tail around it.
        for (int32_t width : {255, 256, 257}) {
            // The source runs bottom-up and the destination top-down, so the rows cannot be
            // joined. Width 255 makes the source pitch 4 * 258 + 3 = 1035 bytes; being odd, it
            // gives the two source rows different alignments.
            const Geometry src{1, 0, width, 2, width + 3, 2, Pitch::Given, true, true};
            const Geometry dst{2, 1, width, 2, width + 2, 3, Pitch::Round4, false, true};
            const Case c{h.src, h.dst, h.srcBand, h.dstBand, src, dst};
            const std::string error = Check(c, Path(), uint32_t(width));
            EXPECT_TRUE(error.empty()) << error;
        }
    }
}

// Same-format copies of rows without a gap: one block when both sides run the same way (from
// the last row of each when both are bottom-up), row by row when they run opposite ways;
// sizes on both sides of where the vector loops leave a block to memcpy.
TEST_P(PixelConverterPath, SameFormatBlocksMatchReference) {
    // Covers pixels of 1, 2, 3 and 4 bytes. With 64 rows the blocks range from 21 * 64 = 1344
    // bytes for MONO8 to 67 * 64 * 4 = 17152 bytes for BGR32.
    const uint32_t kCopied[] = {Q_MONO8, Q_RGB16, Q_BGR24, Q_BGR32, FMT_UYVY};
    for (uint32_t format : kCopied) {
        for (int32_t width : {21, 60, 64, 67}) {
            for (bool srcUp : {false, true}) {
                for (bool dstUp : {false, true}) {
                    const Geometry src{0, 0, width, 64, width, 64, Pitch::Computed, srcUp, true};
                    const Geometry dst{0, 0, width, 64, width, 64, Pitch::Computed, dstUp, true};
                    const Case c{format, format, BAND_ALL, BAND_ALL, src, dst};
                    const std::string error = Check(c, Path(), uint32_t(width));
                    EXPECT_TRUE(error.empty()) << error;
                }
            }
        }
    }
}

// Every width up to a few steps of the unrolled loops (4 and 8 pixels in the portable loops,
// 16 and 32 in the vector ones), rows apart and rows joined into one.
TEST_P(PixelConverterPath, NarrowRowsAroundEveryStep) {
    const struct {
        uint32_t src, dst;
        int32_t srcBand;
    } kStepped[] = {
        {Q_BGR32, Q_RGB16, BAND_ALL},   {Q_BGR32, Q_BGR24, BAND_ALL},
        {Q_RGB32, Q_RGB24, BAND_ALL},   {FMT_YUV16, Q_MONO8, BAND_FIRST},
        {FMT_UYVY, Q_MONO8, BAND_ALL},
    };
    for (const auto& h : kStepped) {
        for (int32_t width = 1; width <= 34; ++width) {
            const Geometry apart[2] = {{1, 0, width, 2, width + 1, 2, Pitch::Computed, false, true},
                                       {3, 0, width, 2, width + 5, 2, Pitch::Computed, true, true}};
            // The image is exactly as wide as the rectangle, so no gap separates the rows. Width
            // 17 then offers a run of 34 pixels, past a 32-pixel step, while the rows kept apart
            // stop at 17, one past a 16-pixel step.
            const Geometry joined{0, 0, width, 2, width, 2, Pitch::Computed, false, true};
            for (const Case& c : {Case{h.src, h.dst, h.srcBand, BAND_ALL, apart[0], apart[1]},
                                  Case{h.src, h.dst, h.srcBand, BAND_ALL, joined, joined}}) {
                const std::string error = Check(c, Path(), uint32_t(width));
                EXPECT_TRUE(error.empty()) << error;
            }
        }
    }
}

// `bytes` of memory that end where an inaccessible page begins: a loop that reads or writes one
// byte past the end of its row faults.
class FencedBytes {
public:
    explicit FencedBytes(size_t bytes) : bytes_(bytes) {
#ifdef _WIN32
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
#else
        page_ = size_t(sysconf(_SC_PAGESIZE));
#endif
        // Rounds the size up to whole pages and adds one page for the fence. With pages of 4096
        // bytes, 93 bytes give 4096 + 4096 = 8192.
        span_ = (bytes + page_ - 1) / page_ * page_ + page_;
#ifdef _WIN32
        base_ = static_cast<uint8_t*>(
            VirtualAlloc(nullptr, span_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old;
        // Windows requires a place for the old protection; with a null pointer the call fails and
        // the fence would stay accessible.
        VirtualProtect(base_ + span_ - page_, page_, PAGE_NOACCESS, &old);
#else
        base_ = static_cast<uint8_t*>(
            mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_ + span_ - page_, page_, PROT_NONE);
#endif
        // Has to come last, because Data computes its address from the base, the span and the page
        // size set above.
        std::memset(Data(), 0x3C, bytes);
    }
    ~FencedBytes() {
#ifdef _WIN32
        // MEM_RELEASE demands a size of 0 and the address VirtualAlloc returned, so the pointer
        // from Data must not be passed here.
        VirtualFree(base_, 0, MEM_RELEASE);
#else
        munmap(base_, span_);
#endif
    }
    // A copy would release the same pages a second time. The arrays of these objects further down
    // still compile because, since C++17, their elements are built directly in place.
    FencedBytes(const FencedBytes&) = delete;
    FencedBytes& operator=(const FencedBytes&) = delete;
    // Places the bytes so that the last one touches the fence: for 93 bytes and 4096-byte pages
    // the offset is 8192 - 4096 - 93 = 4003, and the row ends at 4095. The start is therefore
    // usually unaligned. Only accesses past the end fault; the memory before the start is normally
    // readable, so stray writes there are left to the guards of Memory.
    uint8_t* Data() { return base_ + span_ - page_ - bytes_; }

private:
    size_t bytes_;
    size_t page_ = 0;
    size_t span_ = 0;
    uint8_t* base_ = nullptr;
};

// Bytes of one row without a gap, counted per plane for planar formats. A YUV12 row is rounded up
// to a whole byte: 8 pixels take 12 bytes and 5 take 8. The answer 0 marks a format the fenced
// test skips, so a format added to kFormats needs an entry here to be covered.
int32_t TightRowBytes(uint32_t format, int32_t width) {
    switch (format) {
    case Q_MONO8: case Q_RGB24_PLANAR: return width;
    case Q_RGB24: case Q_BGR24: return 3 * width;
    case Q_RGB32: case FMT_RGBX32: case Q_BGR32: case FMT_XBGR32: return 4 * width;
    case FMT_YUV12: return (3 * width + 1) / 2;
    case Q_RGB15: case Q_RGB16: case Q_BGR15: case Q_BGR16: case FMT_YUV16: case FMT_UYVY:
        return 2 * width;
    default: return 0;
    }
}

// One tight row on each side, flush against unreadable memory: no loop may load or store a
// byte beyond the row, on either side.
void ConvertInFencedRows(uint32_t sf, int32_t srcBand, uint32_t df, int32_t dstBand, int32_t width,
                         ConvertPath path) {
    const size_t srcRow = size_t(TightRowBytes(sf, width));
    const size_t dstRow = size_t(TightRowBytes(df, width));
    // Three rows are allocated on each side whatever the format, but only a planar format passes
    // the table with all of them; otherwise just the first is used.
    FencedBytes src[3] = {FencedBytes(srcRow), FencedBytes(srcRow), FencedBytes(srcRow)};
    FencedBytes dst[3] = {FencedBytes(dstRow), FencedBytes(dstRow), FencedBytes(dstRow)};
    uint8_t* srcPlanes[3] = {src[0].Data(), src[1].Data(), src[2].Data()};
    uint8_t* dstPlanes[3] = {dst[0].Data(), dst[1].Data(), dst[2].Data()};
    void* s = (sf & CONVERT_PLANAR) ? static_cast<void*>(srcPlanes) : srcPlanes[0];
    void* d = (df & CONVERT_PLANAR) ? static_cast<void*>(dstPlanes) : dstPlanes[0];
    // Pitch, image width and rectangle describe one tight row, so nothing in the region entitles a
    // loop to touch a byte beyond the fence.
    ConvertRegion source{s, 0, 0, width, 1, width, 1, int32_t(srcRow), srcBand,
                         sf | CONVERT_PACKED, 0, 0, 0, 0};
    ConvertRegion destination{d, 0, 0, width, 1, width, 1, int32_t(dstRow), dstBand,
                              df | CONVERT_PACKED, 0, 0, 0, 0};
    // The result is ignored: many of the pairs and bands are refused, which is fine here. Failure
    // shows as the access fault itself, and the converted values are checked by the other tests.
    DispatchConvertCopy(source, destination, path);
}

TEST_P(PixelConverterPath, RowsEndingAtUnreadableMemory) {
    const std::pair<int32_t, int32_t> kBandPairs[] = {
        {BAND_ALL, BAND_ALL}, {BAND_FIRST, BAND_ALL}, {BAND_ALL, BAND_SECOND},
        {BAND_SECOND, BAND_SECOND}, {BAND_THIRD, BAND_ALL}};
    for (uint32_t sf : kFormats) {
        for (uint32_t df : kFormats) {
            // Asking for one pixel is enough, since a listed format needs at least one byte for it
            // and only unlisted ones give 0.
            if (TightRowBytes(sf, 1) == 0 || TightRowBytes(df, 1) == 0) {
                continue;
            }
            // Odd widths leave a half pixel pair of YUV16; a YUV12 row holds whole groups.
            const bool groups = sf == FMT_YUV12 || df == FMT_YUV12;
            // 71: room for the streaming loops to reach an aligned address and run.
            for (int32_t width : {groups ? 32 : 31, groups ? 40 : 33, groups ? 72 : 71}) {
                for (const auto& bands : kBandPairs) {
                    ConvertInFencedRows(sf, bands.first, df, bands.second, width, Path());
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, PixelConverterPath,
                         ::testing::Values(Loops{ConvertPath::Portable, false},
                                           Loops{ConvertPath::Sse2, false},
                                           Loops{ConvertPath::Ssse3, false},
                                           Loops{ConvertPath::Ssse3, true},
                                           Loops{ConvertPath::Avx2, false},
                                           Loops{ConvertPath::Avx2, true}),
                         [](const ::testing::TestParamInfo<Loops>& info) {
                             // Built from PathName because the text from PrintTo contains a space,
                             // which a test name may not. The parameters with streaming need the
                             // suffix, as gtest demands unique names: Ssse3 gives SSSE3 and
                             // SSSE3Streaming.
                             std::string name = PathName(info.param.path);
                             return name + (info.param.streaming ? "Streaming" : "");
                         });

// Two threads converting at once, through every level and both store kinds: the loops
// chosen for one conversion are kept for later calls, and neither thread may see another
// conversion's loop or a half-made choice.
TEST(PixelConverterThreads, TwoThreadsConvertingAtOnceMatchReference) {
    const Geometry pair[2] = {{3, 1, 37, 3, 45, 5, Pitch::Given, false, true},
                              {2, 2, 40, 3, 44, 6, Pitch::Computed, false, true}};
    const int32_t bands[] = {BAND_ALL, BAND_SECOND};
    std::atomic<bool> go{false};
    auto run = [&](std::vector<std::string>* errors) {
        // Holds both threads until they exist, so that their first conversions overlap; otherwise
        // the first might be well ahead before the second has started.
        while (!go.load()) {
        }
        for (ConvertPath path : {ConvertPath::Automatic, ConvertPath::Portable, ConvertPath::Sse2,
                                 ConvertPath::Ssse3, ConvertPath::Avx2}) {
            for (uint32_t sf : kFormats) {
                for (uint32_t df : kFormats) {
                    for (int32_t sb : bands) {
                        for (int32_t db : bands) {
                            const Case c{sf, df, sb, db, pair[0], pair[1]};
                            // Check keeps its memory local, and both threads run the same cases
                            // with the same seeds. What they can disturb in each other is only
                            // state kept behind the conversion calls.
                            std::string error = Check(c, path, sf ^ (df << 8));
                            // Each thread appends to its own list, so no lock is needed, and the
                            // limit keeps a general failure from flooding the output. The lists
                            // are read only after both joins.
                            if (!error.empty() && errors->size() < 10) {
                                errors->push_back(std::move(error));
                            }
                        }
                    }
                }
            }
        }
    };
    std::vector<std::string> errors[2];
    std::thread first(run, &errors[0]);
    std::thread second(run, &errors[1]);
    go.store(true);
    first.join();
    second.join();
    for (const auto& list : errors) {
        for (const std::string& error : list) {
            ADD_FAILURE() << error;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Fixed values, through the 21-value entry point (the automatic path).

// One-row copy of `width` pixels between tightly packed buffers; answers the result.
int CopyRow(uint32_t srcAttr, int32_t srcBand, const void* src, uint32_t dstAttr, int32_t dstBand,
            void* dst, int32_t width, int32_t height = 1) {
    // The image is as large as the rectangle and the pitch is 0, so the converter works out the
    // row distance itself. Callers have to supply buffers that hold the full width in both
    // formats.
    return ConvertCopy(src, 0, 0, width, height, width, height, 0, srcBand, srcAttr, dst, 0, 0,
                       width, height, width, height, 0, dstBand, dstAttr, 0x10000000);
}

struct ValueCase {
    const char* name;
    uint32_t srcAttr;
    int32_t srcBand;
    std::vector<uint8_t> src;
    uint32_t dstAttr;
    int32_t dstBand;
    // Often deliberately not zero, so that the expected bytes also show which bits and bytes a
    // conversion leaves alone.
    std::vector<uint8_t> dstBefore;
    std::vector<uint8_t> dstAfter;
    int32_t width;
};

// Sixteen-bit pixels are listed low byte first. Full green in BGR16 is 0x07E0 and arrives in RGB16
// as 0x07C0, its lowest bit lost, while the opposite direction keeps 0x07E0. Chroma depends on the
// row length: three YUV16 pixels fill 6 bytes, with U at offsets 1 and 5 but V only at 3, as 7
// lies outside. So U writes two mono bytes and V one, and the others keep their 9.
TEST(PixelConverterValues, ComponentRulesAndQuirks) {
    const uint32_t P = CONVERT_PACKED;
    const int32_t ALL = BAND_ALL;
    // name; source attribute, band, bytes; destination attribute, band, bytes before and
    // after; width
    const ValueCase kCases[] = {
        // red 10 << 11 | green 13 << 5 | blue 2 = 0x51A2
        {"BGR24 to RGB16", Q_BGR24 | P, ALL, {0x12, 0x34, 0x56},
         Q_RGB16 | P, ALL, {0, 0}, {0xA2, 0x51}, 1},
        // red 10 << 10 | green 6 << 5 | blue 2 = 0x28C2
        {"BGR24 to RGB15", Q_BGR24 | P, ALL, {0x12, 0x34, 0x56},
         Q_RGB15 | P, ALL, {0, 0}, {0xC2, 0x28}, 1},
        {"RGB16 widens with zero bits", Q_RGB16 | P, ALL, {0xFF, 0xFF},
         Q_RGB24 | P, ALL, {0, 0, 0}, {0xF8, 0xFC, 0xF8}, 1},
        {"MONO8 to RGB15 clears bit 15", Q_MONO8, ALL, {0xFF},
         Q_RGB15 | P, ALL, {0xFF, 0xFF}, {0xFF, 0x7F}, 1},
        {"MONO8 to BGR15 clears bit 0", Q_MONO8, ALL, {0xFF},
         Q_BGR15 | P, ALL, {0xFF, 0xFF}, {0xFE, 0xFF}, 1},
        {"BGR24 to MONO8 takes red", Q_BGR24 | P, ALL, {0x12, 0x34, 0x56},
         Q_MONO8, ALL, {0}, {0x56}, 1},
        {"BGR24 green to MONO8", Q_BGR24 | P, BAND_SECOND, {0x12, 0x34, 0x56},
         Q_MONO8, ALL, {0}, {0x34}, 1},
        {"RGB24 green into every byte", Q_RGB24 | P, BAND_SECOND, {0x11, 0x22, 0x33},
         Q_BGR24 | P, ALL, {0, 0, 0}, {0x22, 0x22, 0x22}, 1},
        {"RGB24 red into blue only", Q_RGB24 | P, ALL, {0x11, 0x22, 0x33},
         Q_BGR24 | P, BAND_THIRD, {0xA0, 0xB0, 0xC0}, {0x11, 0xB0, 0xC0}, 1},
        // The X byte of a wide source is not carried over.
        {"RGBX32 to RGB32", FMT_RGBX32 | P, ALL, {0x99, 0x11, 0x22, 0x33},
         Q_RGB32 | P, ALL, {5, 5, 5, 5}, {0x11, 0x22, 0x33, 0x00}, 1},
        {"XBGR32 to BGR32", FMT_XBGR32 | P, ALL, {0x99, 0x11, 0x22, 0x33},
         Q_BGR32 | P, ALL, {5, 5, 5, 5}, {0x11, 0x22, 0x33, 0x00}, 1},
        {"MONO8 keeps the X byte", Q_MONO8, ALL, {0x80},
         FMT_RGBX32 | P, ALL, {0x77, 0, 0, 0}, {0x77, 0x80, 0x80, 0x80}, 1},
        {"RGB16 keeps the X byte", Q_RGB16 | P, ALL, {0xFF, 0xFF},
         Q_BGR32 | P, ALL, {0, 0, 0, 0x77}, {0xF8, 0xFC, 0xF8, 0x77}, 1},
        {"one component keeps the X byte", Q_BGR32 | P, BAND_FIRST, {1, 2, 3, 4},
         Q_RGB32 | P, BAND_FIRST, {9, 9, 9, 9}, {3, 9, 9, 9}, 1},
        {"BGR15 green keeps bit 0", Q_RGB16 | P, BAND_SECOND, {0xE0, 0x07},
         Q_BGR15 | P, BAND_SECOND, {0x01, 0x00}, {0xC1, 0x07}, 1},
        // Quirks of like conversions.
        {"BGR16 to RGB16 green through 5 bits", Q_BGR16 | P, ALL, {0xE0, 0x07},
         Q_RGB16 | P, ALL, {0, 0}, {0xC0, 0x07}, 1},
        {"RGB16 to BGR16 keeps 6 green bits", Q_RGB16 | P, ALL, {0xE0, 0x07},
         Q_BGR16 | P, ALL, {0, 0}, {0xE0, 0x07}, 1},
        {"MONO8 green into BGR16", Q_MONO8, ALL, {0xFF},
         Q_BGR16 | P, BAND_SECOND, {0x3F, 0xF8}, {0xDF, 0xFF}, 1},
        {"MONO8 green into RGB16", Q_MONO8, ALL, {0xFF},
         Q_RGB16 | P, BAND_SECOND, {0x1F, 0xF8}, {0xFF, 0xFF}, 1},
        {"RGB15 green into BGR16 keeps bit 5", Q_RGB15 | P, BAND_SECOND, {0xE0, 0x03},
         Q_BGR16 | P, BAND_SECOND, {0x20, 0x00}, {0xE0, 0x07}, 1},
        {"BGR15 green into BGR16 keeps bit 5 clear", Q_BGR15 | P, BAND_SECOND, {0xC0, 0x07},
         Q_BGR16 | P, BAND_SECOND, {0x00, 0x00}, {0xC0, 0x07}, 1},
        // YUV: luma of UYVY in bytes 1 and 3, of YUV12 spread over its group.
        {"UYVY luma", FMT_UYVY | P, ALL, {0x10, 0x20, 0x30, 0x40},
         Q_MONO8, ALL, {0, 0}, {0x20, 0x40}, 2},
        {"YUV12 luma", FMT_YUV12 | P, BAND_FIRST, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         Q_MONO8, ALL, {0, 0, 0, 0, 0, 0, 0, 0, 0xEE}, {2, 1, 7, 6, 4, 11, 9, 8, 0xEE}, 8},
        {"YUV16 luma", FMT_YUV16 | P, BAND_FIRST, {1, 2, 3, 4, 5, 6},
         Q_MONO8, ALL, {0, 0, 0}, {1, 3, 5}, 3},
        // A chroma value per pair whose byte lies in the row; the rest of the mono row stays.
        {"YUV16 U", FMT_YUV16 | P, BAND_SECOND, {1, 2, 3, 4, 5, 6},
         Q_MONO8, ALL, {9, 9, 9}, {2, 6, 9}, 3},
        {"YUV16 V", FMT_YUV16 | P, BAND_THIRD, {1, 2, 3, 4, 5, 6},
         Q_MONO8, ALL, {9, 9, 9}, {4, 9, 9}, 3},
        {"MONO8 into YUV16 luma", Q_MONO8, ALL, {7, 8, 9},
         FMT_YUV16 | P, BAND_FIRST, {1, 2, 3, 4, 5, 6}, {7, 2, 8, 4, 9, 6}, 3},
        {"MONO8 into YUV16 U", Q_MONO8, ALL, {7, 8, 9},
         FMT_YUV16 | P, BAND_SECOND, {1, 2, 3, 4, 5, 6}, {1, 7, 3, 4, 5, 8}, 3},
        {"YUV16 V from V whatever the source band", FMT_YUV16 | P, BAND_FIRST, {1, 2, 3, 4},
         FMT_YUV16 | P, BAND_THIRD, {0, 0, 0, 0}, {0, 0, 0, 4}, 2},
    };
    for (const ValueCase& c : kCases) {
        std::vector<uint8_t> dst = c.dstBefore;
        EXPECT_EQ(CopyRow(c.srcAttr, c.srcBand, c.src.data(), c.dstAttr, c.dstBand, dst.data(),
                          c.width),
                  CONVERT_DONE)
            << c.name;
        // Compares the whole vector, including bytes beyond the converted width, such as the 0xEE
        // after the eight YUV12 luma values.
        EXPECT_EQ(dst, c.dstAfter) << c.name;
    }
}

// When the two sides run in opposite orders, the last source row in memory has to arrive first.
// The first copy also swaps the components, turning row {4, 5, 6} into {6, 5, 4}. The second reads
// planes whose rows are one byte apart, and its fourth output byte changes from 9 to 0, so a
// planar source clears the X byte.
TEST(PixelConverterValues, RowOrders) {
    const uint8_t src[2][3] = {{1, 2, 3}, {4, 5, 6}};  // two rows of one RGB24 pixel
    uint8_t dst[2][3] = {};
    EXPECT_EQ(ConvertCopy(src, 0, 0, 1, 2, 1, 2, 3, -1, Q_RGB24 | CONVERT_ROWS_BOTTOM_UP, dst, 0, 0,
                          1, 2, 1, 2, 3, -1, Q_BGR24, 0),
              CONVERT_DONE);
    const uint8_t reversed[2][3] = {{6, 5, 4}, {3, 2, 1}};
    EXPECT_EQ(std::memcmp(dst, reversed, sizeof dst), 0);

    uint8_t r[2] = {10, 20}, g[2] = {11, 21}, b[2] = {12, 22};
    uint8_t* planes[3] = {r, g, b};
    uint8_t out[2][4] = {{0, 0, 0, 9}, {0, 0, 0, 9}};
    EXPECT_EQ(ConvertCopy(planes, 0, 0, 1, 2, 1, 2, 1, -1, Q_RGB24_PLANAR | CONVERT_ROWS_BOTTOM_UP,
                          out, 0, 0, 1, 2, 1, 2, 4, -1, Q_RGB32 | CONVERT_PACKED, 0),
              CONVERT_DONE);
    const uint8_t lastRowFirst[2][4] = {{20, 21, 22, 0}, {10, 11, 12, 0}};
    EXPECT_EQ(std::memcmp(out, lastRowFirst, sizeof out), 0);
}

TEST(PixelConverterValues, ComputedPitches) {
    // Two RGB24 pixels a row, two rows, source pitch -8: rows 8 bytes apart.
    const uint8_t src[16] = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE};
    const struct {
        uint32_t extra;
        // Expected distance between destination rows: two pixels of 3 bytes make 6, which rounding
        // up to a multiple of 4 turns into 8.
        int32_t rowStep;
    } kCases[] = {{0, 6}, {CONVERT_PITCH_ROUND4, 8}};
    for (uint32_t dstFormat : {Q_RGB24, Q_BGR24}) {
        for (const auto& c : kCases) {
            uint8_t dst[24];
            std::memset(dst, 0xAA, sizeof dst);
            EXPECT_EQ(ConvertCopy(src, 0, 0, 2, 2, 2, 2, -8, -1, Q_RGB24 | CONVERT_PACKED, dst, 0,
                                  0, 2, 2, 2, 2, 0, -1, dstFormat | CONVERT_PACKED | c.extra, 0),
                      CONVERT_DONE);
            const bool swap = dstFormat == Q_BGR24;
            for (int row = 0; row < 2; ++row) {
                for (int i = 0; i < 6; ++i) {
                    // Finds the source byte for destination byte i. When the order is swapped the
                    // offset is mirrored within its pixel: i = 3 gives 3 + 2 - 0 = 5, and i = 4
                    // gives 3 + 2 - 1 = 4. The 8 is the source row distance, which stays the same
                    // whatever the destination uses.
                    const int from = row * 8 + (swap ? (i / 3) * 3 + 2 - i % 3 : i);
                    EXPECT_EQ(dst[row * c.rowStep + i], src[from])
                        << "row " << row << " byte " << i;
                }
            }
            // The first byte after the second row, at 12 or 14, must keep its fill. With rounded
            // rows the two padding bytes between the rows must keep it as well, so a copy may not
            // run across the gap.
            EXPECT_EQ(dst[c.rowStep + 6], 0xAA);
            if (c.rowStep == 8) {
                EXPECT_EQ(dst[6], 0xAA);
                EXPECT_EQ(dst[7], 0xAA);
            }
        }
    }
}

TEST(PixelConverterValues, Yuv12CopyStaysInsideTightRows) {
    // Eight pixels in 12 bytes a row; a copy of 2 bytes a pixel would reach 4 bytes into the
    // guard behind the last row.
    uint8_t src[24];
    for (int i = 0; i < 24; ++i) {
        // Gives the values 1 to 24, which differ from one another and from the fill 0xAA, so a
        // misplaced or missing byte cannot pass unnoticed.
        src[i] = uint8_t(i + 1);
    }
    for (int32_t width : {8, 5}) {
        uint8_t dst[24 + 8];
        std::memset(dst, 0xAA, sizeof dst);
        EXPECT_EQ(ConvertCopy(src, 0, 0, width, 2, 8, 2, 12, -1, FMT_YUV12 | CONVERT_PACKED, dst, 0,
                              0, width, 2, 8, 2, 12, -1, FMT_YUV12 | CONVERT_PACKED, 0),
                  CONVERT_DONE);
        // Width 8 copies the full 12 bytes of a row. Width 5 copies (15 + 1) / 2 = 8 of them, so
        // bytes 8 to 11 of both rows must keep the fill.
        const int rowBytes = (3 * width + 1) / 2;
        for (int i = 0; i < int(sizeof dst); ++i) {
            const bool copied = i < 24 && i % 12 < rowBytes;
            EXPECT_EQ(dst[i], copied ? src[i] : 0xAA) << "width " << width << " byte " << i;
        }
    }
}

TEST(PixelConverterValues, SingleComponentsIntoBgr15AndBgr16ConvertEveryRow) {
    // The components are at least 0x10, so they stay above zero when cut to 5 bits: 0x10 >> 3 is
    // 2. A component below 8 would become 0 and look like a row that was not converted.
    const uint8_t src[3][3] = {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90}};
    for (uint32_t dstFormat : {Q_BGR15, Q_BGR16}) {
        for (int32_t band : {BAND_FIRST, BAND_SECOND, BAND_THIRD}) {
            uint16_t dst[3] = {0, 0, 0};
            ASSERT_EQ(ConvertCopy(src, 0, 0, 1, 3, 1, 3, 3, band, Q_RGB24 | CONVERT_PACKED, dst, 0,
                                  0, 1, 3, 1, 3, 2, band, dstFormat | CONVERT_PACKED, 0),
                      CONVERT_DONE);
            for (int row = 0; row < 3; ++row) {
                // Only asks whether the row was written at all, since the destination starts at
                // zero; exact values for such conversions are in the table of fixed values.
                EXPECT_NE(dst[row], 0)
                    << std::hex << dstFormat << " band " << band << " row " << row;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Refusals and empty rectangles.

TEST(PixelConverterRefusals, AnswerOneAndWriteNothing) {
    const uint32_t P = CONVERT_PACKED;
    const struct {
        const char* name;
        uint32_t srcAttr;
        int32_t srcBand;
        uint32_t dstAttr;
        int32_t dstBand;
    } kCases[] = {
        {"YUV16 whole into MONO8", FMT_YUV16 | P, -1, Q_MONO8, -1},
        {"MONO8 into UYVY", Q_MONO8, -1, FMT_UYVY | P, -1},
        {"RGB24 into UYVY", Q_RGB24 | P, -1, FMT_UYVY | P, -1},
        {"YUV16 into UYVY", FMT_YUV16 | P, -1, FMT_UYVY | P, -1},
        {"YUY2 source", FMT_YUY2 | P, -1, FMT_YUY2 | P, -1},
        {"YUY2 destination", Q_MONO8, -1, FMT_YUY2 | P, -1},
        {"unknown source", UNKNOWN_CODE | P, -1, Q_RGB24 | P, -1},
        {"unknown destination", Q_RGB24 | P, -1, 0x3F00 | P, -1},
        {"planar other than RGB24", PLANAR_BGR16, -1, Q_RGB24 | P, -1},
        {"band outside the selectors", Q_RGB24 | P, 0x3000, Q_BGR24 | P, -1},
        {"zero band", Q_RGB24 | P, -1, Q_BGR32 | P, 0},
        {"16-bit source across components", Q_RGB16 | P, BAND_FIRST, Q_RGB24 | P, BAND_SECOND},
        {"16-bit destination from one component", Q_RGB24 | P, BAND_FIRST, Q_RGB16 | P, -1},
        {"planar source one band", Q_RGB24_PLANAR, BAND_FIRST, Q_RGB24 | P, -1},
        {"UYVY chroma", FMT_UYVY | P, BAND_SECOND, Q_MONO8, -1},
        {"one YUV16 band into whole pixels", FMT_YUV16 | P, BAND_FIRST, FMT_YUV16 | P, -1},
        {"MONO8 into whole YUV16", Q_MONO8, -1, FMT_YUV16 | P, -1},
        {"YUV12 destination", Q_MONO8, -1, FMT_YUV12 | P, -1},
    };
    uint8_t src[64];
    uint8_t r[8], g[8], b[8];
    uint8_t* srcPlanes[3] = {r, g, b};
    for (int i = 0; i < 64; ++i) {
        src[i] = uint8_t(3 * i + 1);
    }
    for (const auto& c : kCases) {
        uint8_t dst[64];
        std::memset(dst, 0x5A, sizeof dst);
        // A planar attribute makes the converter read the address as a table of plane pointers, so
        // such a case must not receive the plain byte buffer.
        const void* from = (c.srcAttr & CONVERT_PLANAR) ? static_cast<const void*>(srcPlanes) : src;
        EXPECT_EQ(ConvertCopy(from, 0, 0, 4, 2, 4, 2, 0, c.srcBand, c.srcAttr, dst, 0, 0, 4, 2, 4,
                              2, 0, c.dstBand, c.dstAttr, 0),
                  CONVERT_NOTHING_DONE)
            << c.name;
        // Looks at the whole buffer, not just the 4 by 2 pixels, and stops at the first changed
        // byte instead of reporting up to 64 of them.
        for (uint8_t byte : dst) {
            ASSERT_EQ(byte, 0x5A) << c.name;
        }
    }
}

// The results fix an order of decisions. A format or pair that is not taken is refused even
// without rows; next, a rectangle without rows counts as done before its bands matter; only then
// are the bands judged, so unsuitable bands are refused although there are no columns. Reordering
// these checks in the converter would change the answers here.
TEST(PixelConverterRefusals, EmptyRectangles) {
    const uint32_t P = CONVERT_PACKED;
    const struct {
        const char* name;
        uint32_t srcAttr;
        int32_t srcBand;
        uint32_t dstAttr;
        int32_t dstBand;
        int32_t width, height;
        int result;
    } kCases[] = {
        {"no rows", Q_RGB24 | P, -1, Q_BGR32 | P, -1, 4, 0, CONVERT_DONE},
        {"no columns", Q_RGB24 | P, -1, Q_BGR32 | P, -1, 0, 2, CONVERT_DONE},
        {"negative size", Q_RGB24 | P, -1, Q_BGR32 | P, -1, -3, -1, CONVERT_DONE},
        {"same-format copy without rows", Q_RGB24 | P, -1, Q_RGB24 | P, -1, 4, 0, CONVERT_DONE},
        // Without rows the bands are never looked at; with rows and no columns they are.
        {"no rows, bands outside the table", FMT_YUV16 | P, -1, Q_MONO8, -1, 4, 0, CONVERT_DONE},
        {"no columns, bands outside the table", FMT_YUV16 | P, -1, Q_MONO8, -1, 0, 2,
         CONVERT_NOTHING_DONE},
        {"no rows, source not taken", FMT_YUV16 | P, -1, Q_RGB24 | P, -1, 4, 0,
         CONVERT_NOTHING_DONE},
        {"no rows, unknown format", FMT_YUY2 | P, -1, Q_RGB24 | P, -1, 4, 0, CONVERT_NOTHING_DONE},
    };
    const uint8_t src[64] = {1, 2, 3};
    for (const auto& c : kCases) {
        uint8_t dst[64];
        std::memset(dst, 0x5A, sizeof dst);
        // Only the source rectangle takes the size from the case, while the destination stays 4 by
        // 2. An empty or negative source size must therefore be enough to prevent writing.
        EXPECT_EQ(ConvertCopy(src, 0, 0, c.width, c.height, 4, 2, 0, c.srcBand, c.srcAttr, dst, 0,
                              0, 4, 2, 4, 2, 0, c.dstBand, c.dstAttr, 0),
                  c.result)
            << c.name;
        for (uint8_t byte : dst) {
            ASSERT_EQ(byte, 0x5A) << c.name;
        }
    }
}

TEST(PixelConverterAddressing, PlaneAndBandAddresses) {
    uint8_t r[64], g[64], b[64];
    uint8_t* planes[3] = {r, g, b};
    ConvertRegion region{planes, 0, 0, 4, 4, 5, 4, 0, -1, Q_RGB24_PLANAR | CONVERT_ROWS_BOTTOM_UP,
                         0, 0, 0, 0};
    // Fills the fields that were passed as zero: the pixel size becomes 8 and the effective pitch
    // -5. It has to run before addresses are asked for.
    SetupConvertRegion(region);
    EXPECT_EQ(region.bitsPerPixel, 8);
    EXPECT_EQ(region.effectiveFormat, Q_RGB24_PLANAR);
    // Row 1 of a bottom-up region of 4 rows is memory row 2; pitch 5.
    EXPECT_EQ(GetBandAddress(region, 3, 1, BAND_ALL), r + 13);
    // Row 1 counted from the bottom is memory row 4 - 1 - 1 = 2, so the offset is 2 * 5 + 3 = 13
    // in whichever plane the band selects. Selecting all bands answers the first plane, as the
    // check above shows.
    EXPECT_EQ(GetBandAddress(region, 3, 1, BAND_FIRST), r + 13);
    EXPECT_EQ(GetBandAddress(region, 3, 1, BAND_SECOND), g + 13);
    EXPECT_EQ(GetBandAddress(region, 3, 1, BAND_THIRD), b + 13);
    // A value that is no selector gives a null pointer, so callers can tell it from an address.
    EXPECT_EQ(GetBandAddress(region, 3, 1, 0x3000), nullptr);
    // Negative because the region runs bottom-up: going to the next row moves 5 bytes back in
    // memory.
    EXPECT_EQ(region.effectivePitch, -5);
}

}  // namespace
