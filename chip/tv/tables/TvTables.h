// The TV tables: static arrays of records that begin with a key of bytes, searched from the
// first record; the first match wins and a record whose first key byte is kTvTableEnd ends a
// table. Keys carry the TV standard (0 the 50 Hz family, 1 the 60 Hz family) and the encoder
// kind.
#pragma once

#include <cstdint>
#include <cstring>

#include "chip/core/ModeRecord.h"

constexpr uint8_t kTvTableEnd = 0xFF;

// ModeRecord words 7 to 22 of a TV mode: refresh, word 8, pixel clock, porches and syncs,
// words 17 and 18, adjustments 19-22.
constexpr int kTvTimingFirstWord = 7;
constexpr int kTvTimingWords = 16;

struct TvTimingRecord {
    uint8_t standard;
    uint8_t kind;
    uint32_t width;
    uint32_t height;
    uint32_t words[kTvTimingWords];
};

// A stepped record: kind, four set-3 words, and a mode whose width, height, word 18 and word
// 22 take part in the key.
struct TvStepRecord {
    uint8_t kind;
    uint32_t h[4];
    uint32_t width;
    uint32_t height;
    uint32_t words[kTvTimingWords];
};

struct TvSet1Record {
    uint8_t standard;
    uint8_t kind;
    uint32_t words[19];
};

struct TvSet2Record {
    uint8_t standard;
    uint8_t kind;
    uint8_t variant;
    uint32_t words[27];
};

// By size (width and height in the key) and by standard (the size is not compared).
struct TvSet3Record {
    uint8_t standard;
    uint8_t kind;
    uint32_t width;
    uint32_t height;
    uint32_t words[20];
};

struct TvHead2Record {
    uint8_t standard;
    uint8_t kind;
    uint32_t width;
    uint32_t height;
    uint32_t g[8];
};

struct TvPictureRecord {
    uint8_t standard;
    uint8_t kind;
    uint8_t which;
    uint32_t words[8];
};

struct TvControlRecord {
    uint8_t standard;
    uint8_t kind;
    uint32_t c[5];
};

struct TvSetting6Record {
    uint8_t key;
    uint32_t f[14];
};

extern const TvTimingRecord kTvOrdinaryTiming[];
extern const TvTimingRecord kTvNativeTiming[];
extern const TvStepRecord* const kTvSteppedTiming;
extern const TvSet1Record* const kTvSet1Table;
extern const TvSet2Record* const kTvSet2Table;
extern const TvSet3Record* const kTvSet3BySize;
extern const TvSet3Record* const kTvSet3ByStandard;
extern const TvHead2Record kTvHead2Timing[];
extern const TvPictureRecord* const kTvPictureTable;
extern const TvControlRecord kTvControlTable[];
extern const TvSetting6Record kTvSetting6Table[];

inline uint8_t FirstKeyByte(const TvStepRecord& record) { return record.kind; }
inline uint8_t FirstKeyByte(const TvSetting6Record& record) { return record.key; }
template <typename Record>
uint8_t FirstKeyByte(const Record& record) {
    return record.standard;
}

// The first record for which matches(record) holds, or null at the end mark.
template <typename Record, typename Matches>
const Record* FindTvRecord(const Record* table, Matches matches) {
    for (const Record* record = table; FirstKeyByte(*record) != kTvTableEnd; ++record) {
        if (matches(*record)) {
            return record;
        }
    }
    return nullptr;
}

// Words first to first + count - 1 of a mode record, from a table row.
inline void SetModeWords(ModeRecord* mode, int first, const uint32_t* words, int count) {
    std::memcpy(reinterpret_cast<unsigned char*>(mode) + first * sizeof(uint32_t), words,
                count * sizeof(uint32_t));
}
