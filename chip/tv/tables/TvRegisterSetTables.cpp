// The register-set tables: sets 1 and 2 of the common registers by standard, encoder kind and
// variant, set 3 of the external encoder by size and by standard, and the second CRTC's
// timing of the native modes.
#include <array>
#include <cstddef>

#include "chip/tv/tables/TvTables.h"

namespace {

// Builds the register-set tables at compile time from a few full rows and short lists of changed
// words. A row function picks the row for a standard, kind and, in set 2, variant; a build
// function loops over these keys, copies each row into a record and closes the array with an end
// mark. The pointers near the end make the finished arrays available outside. Since most rows
// derive from a base row, an edit to a base reaches every kind and variant that does not replace
// that word.
struct Change {
    int word;
    uint32_t value;
};

// Takes the row by value, so the base stays unchanged and calls can be nested. Words count from 0,
// and if a word is listed twice the later value wins. A word outside the row stops the build,
// because the tables are evaluated as constants.
template <size_t N, size_t M>
constexpr std::array<uint32_t, N> With(std::array<uint32_t, N> row, const Change (&changes)[M]) {
    for (const Change& change : changes) {
        row[change.word] = change.value;
    }
    return row;
}

// Both lengths are the same N, so a row that does not fit the record's words exactly fails to
// compile.
template <size_t N>
constexpr void CopyWords(uint32_t (&to)[N], const std::array<uint32_t, N>& from) {
    for (size_t i = 0; i < N; ++i) {
        to[i] = from[i];
    }
}

// ---- Set 1: the kind-1 rows, and the other kinds as changes to them.
using Set1Row = std::array<uint32_t, 19>;
constexpr Set1Row kSet1Base[2] = {
    {705268427, 0, 38, 126, 156, 64, 26, 1408, 625, 48, 33, 16, 255, 255, 829, 138, 138, 0, 89},
    {569408543, 0, 36, 126, 126, 64, 16, 1428, 525, 64, 0, 15, 240, 282, 820, 137, 137, 0, 2},
};

// Kinds without a case get the base row: 1 and 2 for standard 0, but 1 to 3 for standard 1. For
// standard 0, kind 3 differs from the base in word 18 alone, 73 instead of 89.
constexpr Set1Row Set1Row_(uint8_t standard, uint8_t kind) {
    const Set1Row base = kSet1Base[standard];
    if (standard == 0) {
        switch (kind) {
        case 3: return With(base, {{18, 73}});
        case 4: return With(base, {{5, 60}, {9, 46}, {18, 73}});
        case 5:
            // Words 0, 1, 3, 6, 8 and 17 still come from the base.
            return With(base, {{2, 24}, {4, 138}, {5, 58}, {7, 1440}, {9, 56}, {10, 40},
                               {11, 0}, {12, 224}, {13, 224}, {14, 881}, {15, 187}, {16, 187},
                               {18, 73}});
        default: return base;
        }
    }
    switch (kind) {
    case 4: return With(base, {{5, 67}, {9, 61}});
    case 5:
        return With(base, {{2, 32}, {4, 118}, {5, 68}, {6, 17}, {7, 1440}, {9, 73}, {11, 0},
                           {12, 200}, {13, 249}, {14, 869}, {15, 174}, {16, 174}});
    default: return base;
    }
}

struct Set1Table {
    // 2 standards x 5 kinds, plus the end mark.
    TvSet1Record records[11];
};

constexpr Set1Table BuildSet1() {
    Set1Table table{};
    int at = 0;
    for (uint8_t standard = 0; standard <= 1; ++standard) {
        for (uint8_t kind = 1; kind <= 5; ++kind) {
            TvSet1Record& record = table.records[at++];
            record.standard = standard;
            record.kind = kind;
            CopyWords(record.words, Set1Row_(standard, kind));
        }
    }
    table.records[at].standard = kTvTableEnd;
    return table;
}

// ---- Set 2: base rows of variant 0, kinds 1-3, and the changes by kind and variant.
using Set2Row = std::array<uint32_t, 27>;
constexpr Set2Row kSet2Base[2] = {
    {20, 0, 26, 34, 42, 34, 5, 2, 0, 28, 61, 20, 1022, 340, 254, 126, 96, 0, 8, 0, 4, 7, 341,
     16, 255, 163, 200},
    {20, 0, 23, 21, 33, 21, 5, 5, 2, 27, 27, 36, 2040, 0, 15, 15, 96, 1, 10, 0, 5, 4, 1023, 15,
     240, 163, 200},
};

// The rows of kinds 1 to 3, and for standard 1 also the start for the nonzero variants of kind 4
// and for all of kind 5.
constexpr Set2Row Set2Classic(uint8_t standard, uint8_t variant) {
    const Set2Row base = kSet2Base[standard];
    if (variant == 0) {
        return base;
    }
    // Variants 1 to 3 are alike for standard 0; they differ from one another only for standard 1.
    if (standard == 0) {
        return With(base, {{1, 54}, {23, 64}, {24, 303}, {25, 159}, {26, 205}});
    }
    // Words 23 to 26 are common to variants 1 to 3, and the switch adds what sets them apart: word
    // 1 is 54 for variant 1 and 62 for 2 and 3, and variant 2 also replaces words 2 to 8.
    const Set2Row wide = With(base, {{23, 72}, {24, 307}, {25, 160}, {26, 204}});
    switch (variant) {
    case 1: return With(wide, {{1, 54}});
    case 2:
        return With(wide, {{1, 62}, {2, 29}, {3, 17}, {4, 37}, {5, 17}, {6, 1}, {7, 7}, {8, 0}});
    default: return With(wide, {{1, 62}});
    }
}

constexpr Set2Row Set2Row_(uint8_t standard, uint8_t kind, uint8_t variant) {
    const Set2Row classic = Set2Classic(standard, variant);
    if (kind <= 3) {
        return classic;
    }
    const Set2Row base = kSet2Base[standard];
    if (standard == 0) {
        if (kind == 4) {
            return variant == 0 ? With(base, {{23, 29}})
                                : With(base, {{1, 54}, {23, 74}, {24, 300}, {25, 149}, {26, 196}});
        }
        // Kind 5 has the same words 23 to 26 in all variants, 0 included. Only word 1 separates
        // variant 0 (0) from the others (54).
        const Set2Row own = With(base, {{0, 22}, {23, 0}, {24, 280}, {25, 185}, {26, 221}});
        return variant == 0 ? own : With(own, {{1, 54}});
    }
    // Starting from classic keeps the variant's own words 1 to 8. Kind 4, variant 2 has 62 in word
    // 1 and 29 in word 2 from there, while word 23 goes from 72 to 81.
    if (kind == 4) {
        return variant == 0 ? With(base, {{23, 28}})
                            : With(classic, {{23, 81}, {24, 296}, {25, 154}, {26, 196}});
    }
    return With(classic, {{23, 0}, {24, 267}, {25, 189}, {26, 218}});
}

struct Set2Table {
    TvSet2Record records[41];
};

// Order is standard, kind, variant, so the index is standard x 20 + (kind - 1) x 4 + variant.
// Standard 1, kind 4, variant 2 is record 20 + 12 + 2 = 34.
constexpr Set2Table BuildSet2() {
    Set2Table table{};
    int at = 0;
    for (uint8_t standard = 0; standard <= 1; ++standard) {
        for (uint8_t kind = 1; kind <= 5; ++kind) {
            for (uint8_t variant = 0; variant <= 3; ++variant) {
                TvSet2Record& record = table.records[at++];
                record.standard = standard;
                record.kind = kind;
                record.variant = variant;
                CopyWords(record.words, Set2Row_(standard, kind, variant));
            }
        }
    }
    table.records[at].standard = kTvTableEnd;
    return table;
}

// ---- Set 3 by standard, kinds 1 to 4 alike.
using Set3Row = std::array<uint32_t, 20>;
constexpr Set3Row kSet3Standard[2] = {
    {1, 15, 159, 123, 32767, 50, 3, 708, 862, 140, 91, 11, 624, 768, 54, 862, 0, 0, 144, 47},
    {1, 15, 159, 127, 32767, 41, 3, 690, 856, 123, 79, 11, 524, 0, 43, 856, 0, 0, 100, 45},
};

struct Set3Size {
    uint8_t standard;
    // An inclusive range: one line yields a record for each kind in it, so 1 to 4 gives four.
    uint8_t firstKind, lastKind;
    uint32_t width, height;
};

// The sizes of the ordinary TV timing table.
constexpr Set3Size kSet3Sizes[] = {
    {0, 1, 4, 640, 400},  {0, 1, 4, 640, 480},  {0, 1, 2, 800, 600},  {0, 1, 2, 1024, 768},
    {0, 3, 4, 720, 576},  {0, 3, 4, 800, 600},  {0, 3, 4, 1024, 768}, {1, 1, 4, 640, 400},
    {1, 1, 2, 640, 480},  {1, 1, 2, 800, 600},  {1, 1, 2, 1024, 768}, {1, 3, 4, 640, 480},
    {1, 3, 4, 720, 480},  {1, 3, 4, 800, 600},  {1, 3, 4, 1024, 768},
};

// Two rows by size are the encoder's own (50 Hz 640 x 480 of kinds 1 and 2, 60 Hz 720 x 480
// of kinds 3 and 4), and kinds 3 and 4 differ in word 13 of 60 Hz 800 x 600. The other rows
// are stand-ins, the standard's row by standard, until the encoder's values are known.
constexpr Set3Row Set3BySize(uint8_t standard, uint8_t kind, uint32_t width, uint32_t height) {
    if (standard == 0 && kind <= 2 && width == 640 && height == 480) {
        // Equal to the standard's row in words 0 to 12 and 15; words 13, 14 and 16 to 19 differ.
        return {1, 15, 159, 123, 32767, 50, 3, 708, 862, 140, 91, 11, 624, 0, 55, 862, 700, 48,
                136, 55};
    }
    if (standard == 1 && kind >= 3 && width == 720 && height == 480) {
        return {10, 45, 139, 127, 32767, 4, 4, 734, 895, 31, 30, 11, 524, 0, 2041, 895, 719, 0,
                112, 33};
    }
    if (standard == 1 && kind >= 3 && width == 800 && height == 600) {
        return With(kSet3Standard[1], {{13, kind == 3 ? 448u : 256u}});
    }
    return kSet3Standard[standard];
}

struct Set3Table {
    // The size list expands to 18 records for each standard, 36 in all, plus the end mark. A new
    // line in the list needs this size and the assertion below raised to match.
    TvSet3Record records[37];
};

constexpr Set3Table BuildSet3BySize() {
    Set3Table table{};
    int at = 0;
    for (const Set3Size& size : kSet3Sizes) {
        for (uint8_t kind = size.firstKind; kind <= size.lastKind; ++kind) {
            TvSet3Record& record = table.records[at++];
            record.standard = size.standard;
            record.kind = kind;
            record.width = size.width;
            record.height = size.height;
            CopyWords(record.words, Set3BySize(size.standard, kind, size.width, size.height));
        }
    }
    table.records[at].standard = kTvTableEnd;
    return table;
}

struct Set3StandardTable {
    TvSet3Record records[9];
};

constexpr Set3StandardTable BuildSet3ByStandard() {
    Set3StandardTable table{};
    int at = 0;
    for (uint8_t standard = 0; standard <= 1; ++standard) {
        for (uint8_t kind = 1; kind <= 4; ++kind) {
            TvSet3Record& record = table.records[at++];
            record.standard = standard;
            record.kind = kind;
            // The size is fixed at 640 x 480 in all eight records, so only standard and kind tell
            // them apart.
            record.width = 640;
            record.height = 480;
            CopyWords(record.words, kSet3Standard[standard]);
        }
    }
    table.records[at].standard = kTvTableEnd;
    return table;
}

constexpr Set1Table kSet1 = BuildSet1();
constexpr Set2Table kSet2 = BuildSet2();
constexpr Set3Table kSet3Size = BuildSet3BySize();
constexpr Set3StandardTable kSet3Std = BuildSet3ByStandard();
static_assert(kSet1.records[10].standard == kTvTableEnd, "10 set-1 records");
static_assert(kSet2.records[40].standard == kTvTableEnd, "40 set-2 records");
// The mark is written right after the last record, so finding it at 36 proves the count; record 35
// must then be a real one of standard 1, the last group in the size list.
static_assert(kSet3Size.records[36].standard == kTvTableEnd &&
                  kSet3Size.records[35].standard == 1,
              "36 set-3 records by size");

}  // namespace

const TvSet1Record* const kTvSet1Table = kSet1.records;
const TvSet2Record* const kTvSet2Table = kSet2.records;
const TvSet3Record* const kTvSet3BySize = kSet3Size.records;
const TvSet3Record* const kTvSet3ByStandard = kSet3Std.records;

// Kind 4 only. In each row word 0 is the width less 8 and word 4 twice the width: 704 gives 696
// and 1408. Height is part of the key too, as the three 720-wide rows of standard 1 show, which
// differ in words 2 and 7.
const TvHead2Record kTvHead2Timing[] = {
    {0, 4, 704, 576, {696, 856, 290, 311, 1408, 38, 156, 22}},
    {0, 4, 712, 576, {704, 856, 290, 311, 1424, 36, 142, 22}},
    {0, 4, 720, 576, {712, 856, 290, 311, 1440, 32, 130, 22}},
    {1, 4, 704, 486, {696, 850, 242, 261, 1408, 56, 126, 20}},
    {1, 4, 712, 486, {704, 850, 242, 261, 1424, 40, 126, 20}},
    {1, 4, 720, 486, {712, 850, 242, 261, 1440, 24, 126, 20}},
    {1, 4, 720, 484, {712, 850, 241, 261, 1440, 24, 126, 21}},
    {1, 4, 720, 480, {712, 850, 240, 261, 1440, 24, 126, 21}},
    {kTvTableEnd, 0, 0, 0, {}},
};
