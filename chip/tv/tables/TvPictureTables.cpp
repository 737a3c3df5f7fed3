// The picture-setting tables: limits, defaults, steps and presets by standard and encoder
// kind, the horizontal window's control records, and the setting-6 filter records.
#include <array>

#include "chip/tv/tables/TvTables.h"

namespace {

using Row = std::array<uint32_t, 8>;

// One group of kinds: the rows of which 0, 1, 2, 3, 5 and 6 for standards 0 and 1.
struct KindRows {
    // The first index is a position in kWhiches, not the which value itself: which 5 is row 4 and
    // which 6 is row 5. The second index is the standard.
    Row rows[6][2];
};

constexpr KindRows kClassicRows = {{
    {{0, 0, 0, 0, 0, 0, 4, 0}, {0, 0, 0, 0, 0, 0, 4, 0}},
    {{0, 2, 103, 87, 121, 0, 10, 0}, {0, 2, 90, 100, 100, 0, 10, 0}},
    {{0, 2, 255, 255, 255, 255, 40, 3}, {0, 2, 255, 255, 255, 255, 40, 3}},
    {{0, 1, 1, 1, 1, 1, 2, 1}, {0, 1, 1, 1, 1, 1, 2, 1}},
    {{0, 2, 138, 167, 255, 0, 10, 0}, {0, 2, 137, 180, 234, 0, 10, 0}},
    {{5, 1, 1, 1, 1, 1, 1, 1}, {7, 1, 1, 1, 1, 1, 1, 1}},
}};

// Differs from the classic rows only for which 1 (word 2) and which 5 (words 2 and 3). For
// standard 0, word 2 of which 1 is 114 instead of 103.
constexpr KindRows kKind4Rows = {{
    {{0, 0, 0, 0, 0, 0, 4, 0}, {0, 0, 0, 0, 0, 0, 4, 0}},
    {{0, 2, 114, 87, 121, 0, 10, 0}, {0, 2, 95, 100, 100, 0, 10, 0}},
    {{0, 2, 255, 255, 255, 255, 40, 3}, {0, 2, 255, 255, 255, 255, 40, 3}},
    {{0, 1, 1, 1, 1, 1, 2, 1}, {0, 1, 1, 1, 1, 1, 2, 1}},
    {{0, 2, 149, 168, 255, 0, 10, 0}, {0, 2, 142, 181, 234, 0, 10, 0}},
    {{5, 1, 1, 1, 1, 1, 1, 1}, {7, 1, 1, 1, 1, 1, 1, 1}},
}};

// Words 1 and 6 are 0 in every row of this kind.
constexpr KindRows kKind5Rows = {{
    {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
    {{0, 0, 150, 80, 120, 0, 0, 0}, {0, 0, 130, 90, 100, 0, 0, 0}},
    {{0, 0, 255, 255, 255, 255, 0, 3}, {0, 0, 255, 255, 255, 255, 0, 3}},
    {{0, 0, 1, 1, 1, 1, 0, 1}, {0, 0, 1, 1, 1, 1, 0, 1}},
    {{0, 0, 187, 158, 255, 0, 0, 0}, {0, 0, 174, 170, 234, 0, 0, 0}},
    {{4, 0, 1, 1, 1, 1, 0, 1}, {6, 0, 1, 1, 1, 1, 0, 1}},
}};

// Must keep the order of the rows in KindRows, since both are indexed by the same w. There is no
// 4, so the table has no record for it.
constexpr uint8_t kWhiches[6] = {0, 1, 2, 3, 5, 6};

struct PictureTable {
    // 2 standards x 5 kinds x 6 rows make 60 records, plus one for the end mark.
    TvPictureRecord records[61];
};

// Runs at compile time and lays the records out by standard, then kind, then row. The index is
// standard x 30 + (kind - 1) x 6 + row: standard 1, kind 4, which 5 lands at 30 + 18 + 4 = 52.
constexpr PictureTable BuildPicture() {
    PictureTable table{};
    int at = 0;
    for (uint8_t standard = 0; standard <= 1; ++standard) {
        for (uint8_t kind = 1; kind <= 5; ++kind) {
            const KindRows& rows = kind <= 3 ? kClassicRows : kind == 4 ? kKind4Rows : kKind5Rows;
            for (int w = 0; w < 6; ++w) {
                TvPictureRecord& record = table.records[at++];
                record.standard = standard;
                record.kind = kind;
                record.which = kWhiches[w];
                for (int i = 0; i < 8; ++i) {
                    record.words[i] = rows.rows[w][standard][i];
                }
            }
        }
    }
    // at is 60 here. Without the mark the last record would stay zeroed and read as one of
    // standard 0.
    table.records[at].standard = kTvTableEnd;
    return table;
}

constexpr PictureTable kPicture = BuildPicture();
// Ties the array size to the loops. Too few records would put the mark earlier and fail this test;
// too many would index past the array, which a constant expression does not allow.
static_assert(kPicture.records[60].standard == kTvTableEnd, "60 picture records");

}  // namespace

const TvPictureRecord* const kTvPictureTable = kPicture.records;

// Kinds 4 and 5 come after kinds 1 to 3 of both standards, so a row has to be found by matching
// standard and kind, not by a computed index. Within a standard, kinds 1 to 3 hold equal words,
// and the last word is nonzero for kind 5 only.
const TvControlRecord kTvControlTable[] = {
    {0, 1, {255, 799, 64, 64, 0}}, {0, 2, {255, 799, 64, 64, 0}},
    {0, 3, {255, 799, 64, 64, 0}}, {1, 1, {240, 802, 64, 64, 0}},
    {1, 2, {240, 802, 64, 64, 0}}, {1, 3, {240, 802, 64, 64, 0}},
    {0, 4, {255, 786, 64, 64, 0}}, {1, 4, {242, 786, 64, 64, 0}},
    {0, 5, {224, 881, 64, 64, 57}}, {1, 5, {200, 869, 64, 64, 67}},
    {kTvTableEnd, 0, {}},
};

// The keys are even numbers from 0 to 40 without 2, so neither 2 nor an odd value has a row. Rows
// 0 and 10 hold the same words.
const TvSetting6Record kTvSetting6Table[] = {
    {0, {1, 0, 15, 1, 0, 100, 0, 1, 0, 200, 0, 1, 0, 0}},
    {4, {0, 7, 15, 7, 5, 91, 3, 13, 4, 156, 57, 15, 3, 223}},
    {6, {3, 4, 15, 9, 4, 100, 5, 9, 3, 180, 61, 12, 3, 128}},
    {8, {1, 1, 15, 3, 2, 64, 3, 4, 2, 176, 19, 10, 3, 63}},
    {10, {1, 0, 15, 1, 0, 100, 0, 1, 0, 200, 0, 1, 0, 0}},
    {12, {4, 1, 9, 9, 3, 80, 8, 15, 4, 195, 23, 13, 4, 47}},
    {14, {5, 1, 16, 9, 3, 85, 22, 7, 3, 168, 43, 3, 2, 64}},
    {16, {13, 1, 6, 9, 3, 85, 34, 13, 4, 167, 60, 11, 4, 80}},
    {18, {13, 1, 8, 9, 3, 85, 45, 6, 3, 159, 77, 5, 3, 96}},
    {20, {6, 0, 11, 9, 3, 64, 56, 13, 4, 144, 76, 9, 4, 112}},
    {22, {8, 0, 9, 9, 3, 69, 65, 12, 4, 148, 91, 1, 1, 128}},
    {24, {8, 0, 10, 9, 3, 73, 72, 11, 4, 147, 104, 15, 5, 136}},
    {26, {7, 0, 14, 1, 0, 77, 87, 5, 3, 144, 116, 14, 5, 143}},
    {28, {15, 1, 14, 15, 4, 77, 95, 5, 3, 151, 119, 13, 5, 152}},
    {30, {9, 0, 12, 15, 4, 77, 100, 9, 4, 160, 129, 12, 5, 159}},
    {32, {15, 0, 7, 15, 4, 84, 105, 8, 4, 166, 141, 11, 5, 167}},
    {34, {15, 0, 7, 15, 4, 90, 105, 15, 5, 170, 147, 11, 5, 168}},
    {36, {15, 0, 8, 13, 4, 90, 120, 14, 5, 180, 153, 10, 5, 175}},
    {38, {15, 0, 8, 15, 4, 74, 119, 14, 5, 160, 156, 5, 4, 176}},
    {40, {15, 0, 8, 15, 4, 78, 119, 14, 5, 165, 158, 9, 5, 183}},
    {kTvTableEnd, {}},
};
