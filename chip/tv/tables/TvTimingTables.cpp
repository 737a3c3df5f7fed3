// The TV timing tables: the ordinary TV modes of the external encoder's kinds, the native
// interlaced modes, and the stepped sizes that TvAdjustOutput walks through.
#include "chip/tv/tables/TvTables.h"

namespace {

// Builds three constant tables of TV modes, which FindTvRecord can search from the first row to
// the end mark. Small constexpr builders turn a short row of clock, porches and adjustments into
// the sixteen words 7 to 22, so the word order is written in few places. The ordinary and native
// tables are plain lists of such rows, while the stepped table is computed by loops over kind,
// size and step, and then has some of its records replaced. Everything is constant data, with no
// state and no setup call.
constexpr uint32_t kUnset = 0xFFFFFFFF;

struct Adjust {
    uint32_t position, vertical, scale, step;  // words 19-22
};
// Unset is all ones and not 0, because 0 is a real value here: the adjusted ordinary rows carry 0
// in word 22.
constexpr Adjust kNoAdjust{kUnset, kUnset, kUnset, kUnset};

constexpr uint32_t RefreshOf(uint8_t standard) { return standard == 0 ? 50 : 60; }

// The clock goes with the totals and the refresh. For 640 x 400 at 50 Hz the line is 640 + 48 + 64
// + 105 = 857 pixels and the frame 400 + 86 + 4 + 135 = 625 lines, and 857 x 625 x 50 gives 26781
// kHz. The vertical sync is fixed at 4 lines.
constexpr TvTimingRecord Ordinary(uint8_t standard, uint8_t kind, uint32_t width,
                                  uint32_t height, uint32_t khz, uint32_t hFront,
                                  uint32_t hSync, uint32_t hBack, uint32_t vFront,
                                  uint32_t vBack, Adjust a) {
    return {standard, kind, width, height,
            {RefreshOf(standard), 31, khz, hFront, hSync, hBack, 0, vFront, 4, vBack, 0,
             standard == 0 ? 0u : 0x10u, a.position, a.vertical, a.scale, a.step}};
}

// Kind 1 has no adjustment words in the rows that the other kinds have them.
constexpr Adjust ForKind(uint8_t kind, Adjust a) { return kind == 1 ? kNoAdjust : a; }

// Native rows share one clock of 27000 kHz and leave the sync and back porch words 0. Bit 0 of
// word 18 is set here and clear in the ordinary rows, while 0x10 marks the 60 Hz family in both.
constexpr TvTimingRecord Native(uint8_t standard, uint8_t kind, uint32_t width,
                                uint32_t height, uint32_t hFront, uint32_t vFront, Adjust a) {
    return {standard, kind, width, height,
            {RefreshOf(standard), 31, 27000, hFront, 0, 0, 0, vFront, 0, 0, 0,
             standard == 0 ? 1u : 0x11u, a.position, a.vertical, a.scale, a.step}};
}

// The adjustment argument is written in parentheses at each use, since the preprocessor would
// otherwise split Adjust{44, 85, 59, 0} at its commas and count too many arguments.
#define TV_FOUR_KINDS(standard, w, h, khz, hf, hs, hb, vf, vb, a)                  \
    Ordinary(standard, 1, w, h, khz, hf, hs, hb, vf, vb, ForKind(1, a)),         \
        Ordinary(standard, 2, w, h, khz, hf, hs, hb, vf, vb, a),                 \
        Ordinary(standard, 3, w, h, khz, hf, hs, hb, vf, vb, a),                 \
        Ordinary(standard, 4, w, h, khz, hf, hs, hb, vf, vb, a)
#define TV_KINDS_1_2(standard, w, h, khz, hf, hs, hb, vf, vb, a)                   \
    Ordinary(standard, 1, w, h, khz, hf, hs, hb, vf, vb, kNoAdjust),             \
        Ordinary(standard, 2, w, h, khz, hf, hs, hb, vf, vb, a)
#define TV_KINDS_3_4(standard, w, h, khz, hf, hs, hb, vf, vb, a)                   \
    Ordinary(standard, 3, w, h, khz, hf, hs, hb, vf, vb, a),                     \
        Ordinary(standard, 4, w, h, khz, hf, hs, hb, vf, vb, a)

}  // namespace

// A size may appear twice for one standard, with different timings for kinds 1 and 2 and for kinds
// 3 and 4. The 720-wide rows exist for kinds 3 and 4 alone. The extern declaration in the header
// gives this const array external linkage.
const TvTimingRecord kTvOrdinaryTiming[] = {
    TV_FOUR_KINDS(0, 640, 400, 26781, 48, 64, 105, 86, 135, (Adjust{44, 85, 59, 0})),
    TV_FOUR_KINDS(0, 640, 480, 26750, 48, 64, 104, 54, 87, (Adjust{44, 53, 59, 0})),
    TV_KINDS_1_2(0, 800, 600, 43719, 72, 88, 161, 68, 108, (Adjust{44, 60, 35, 0})),
    TV_KINDS_1_2(0, 1024, 768, 65587, 56, 104, 160, 80, 124, (Adjust{68, 77, 13, 0})),
    TV_KINDS_3_4(0, 720, 576, 27706, 16, 64, 88, 16, 28, kNoAdjust),
    TV_KINDS_3_4(0, 800, 600, 43663, 72, 88, 161, 68, 108, (Adjust{58, 67, 35, 0})),
    TV_KINDS_3_4(0, 1024, 768, 72679, 120, 112, 241, 78, 122, (Adjust{68, 77, 13, 0})),
    TV_FOUR_KINDS(1, 640, 400, 26996, 40, 64, 113, 46, 75, (Adjust{54, 45, 63, 0})),
    TV_KINDS_1_2(1, 640, 480, 26996, 40, 64, 113, 14, 27, (Adjust{44, 4, 63, 0})),
    TV_KINDS_1_2(1, 800, 600, 43970, 16, 80, 97, 52, 82, (Adjust{60, 40, 35, 0})),
    TV_KINDS_1_2(1, 1024, 768, 67253, 32, 96, 128, 39, 64, (Adjust{54, 20, 16, 0})),
    TV_KINDS_3_4(1, 640, 480, 35688, 96, 80, 177, 44, 72, (Adjust{54, 35, 59, 0})),
    TV_KINDS_3_4(1, 720, 480, 27385, 24, 64, 80, 14, 26, kNoAdjust),
    TV_KINDS_3_4(1, 800, 600, 44625, 16, 80, 97, 56, 90, (Adjust{66, 48, 35, 0})),
    TV_KINDS_3_4(1, 1024, 768, 76264, 32, 104, 145, 79, 124, (Adjust{74, 78, 14, 0})),
    {kTvTableEnd, 0, 0, 0, {}},
};

namespace {
constexpr Adjust kNative576{48, 42, 48, 42};
constexpr Adjust kNative480{48, 37, 48, 37};
}  // namespace

// Only the 720 x 576 and 720 x 480 rows of kinds 4 and 5 carry adjustments; kind 3 has none.
const TvTimingRecord kTvNativeTiming[] = {
    Native(0, 3, 704, 576, 152, 24, kNoAdjust),
    Native(0, 3, 712, 576, 152, 24, kNoAdjust),
    Native(0, 3, 720, 576, 152, 24, kNoAdjust),
    Native(0, 4, 704, 576, 152, 24, kNoAdjust),
    Native(0, 4, 712, 576, 152, 24, kNoAdjust),
    Native(0, 4, 720, 576, 152, 24, kNative576),
    Native(1, 3, 704, 486, 146, 22, kNoAdjust),
    Native(1, 3, 712, 486, 146, 22, kNoAdjust),
    Native(1, 3, 720, 486, 146, 22, kNoAdjust),
    Native(1, 3, 720, 484, 146, 22, kNoAdjust),
    Native(1, 3, 720, 480, 146, 22, kNoAdjust),
    Native(1, 4, 704, 486, 146, 22, kNoAdjust),
    Native(1, 4, 712, 486, 146, 22, kNoAdjust),
    Native(1, 4, 720, 486, 146, 22, kNoAdjust),
    Native(1, 4, 720, 484, 146, 22, kNoAdjust),
    Native(1, 4, 720, 480, 146, 22, kNative480),
    Native(0, 5, 720, 576, 144, 24, kNative576),
    Native(0, 5, 720, 578, 144, 23, kNoAdjust),
    Native(1, 5, 720, 480, 136, 22, kNative480),
    Native(1, 5, 720, 484, 136, 20, kNoAdjust),
    {kTvTableEnd, 0, 0, 0, {}},
};

// The stepped sizes. Two rows are the encoder's own (640 x 480 at 50 Hz, step 1, and
// 1024 x 768 at 60 Hz, step 4). The others are stand-ins until the encoder's values are known:
// H0..H3 are words 4, 8, 14 and 13 of the standard's set-3 row, the mode is the size's
// ordinary TV timing, and word 20 falls by 10 a step to 0 at the last.
namespace {

struct StepSize {
    uint8_t standard;
    uint32_t width, height;
    uint32_t steps;
    uint32_t khz, hFront, hSync, hBack, vFront, vBack;
    uint32_t position, scale;  // words 19 and 21
};

// Clocks and porches repeat the kind 3 and 4 rows of kTvOrdinaryTiming, and nothing ties the two
// copies together when one is edited.
constexpr StepSize kStepSizes[] = {
    {0, 640, 480, 2, 26750, 48, 64, 104, 54, 87, 50, 60},
    {1, 640, 480, 4, 35688, 96, 80, 177, 44, 72, 50, 60},
    {0, 800, 600, 5, 43663, 72, 88, 161, 68, 108, 60, 35},
    {1, 800, 600, 5, 44625, 16, 80, 97, 56, 90, 60, 35},
    {0, 1024, 768, 4, 72679, 120, 112, 241, 78, 122, 65, 14},
    {1, 1024, 768, 4, 76264, 32, 104, 145, 79, 124, 65, 14},
};
// The steps above add up to 2 + 4 + 5 + 5 + 4 + 4 = 24, once for each of the two kinds.
constexpr uint32_t kStepRecords = 48;

// The record has no standard field, so word 18 (0 or 0x10) is what tells a 50 Hz record from a 60
// Hz one of the same size, and word 22 holds the step. With five steps word 20 runs 40, 30, 20,
// 10, 0.
constexpr TvStepRecord StandIn(uint8_t kind, const StepSize& s, uint32_t step) {
    const uint32_t vertical = 10 * (s.steps - step);
    return {kind,
            {32767, s.standard == 0 ? 862u : 856u, s.standard == 0 ? 54u : 43u,
             s.standard == 0 ? 768u : 0u},
            s.width,
            s.height,
            {RefreshOf(s.standard), 31, s.khz, s.hFront, s.hSync, s.hBack, 0, s.vFront, 4,
             s.vBack, 0, s.standard == 0 ? 0u : 0x10u, s.position, vertical, s.scale, step}};
}

struct StepTable {
    TvStepRecord records[kStepRecords + 1];
};

constexpr StepTable BuildSteps() {
    StepTable table{};
    uint32_t at = 0;
    for (uint8_t kind = 3; kind <= 4; ++kind) {
        for (const StepSize& size : kStepSizes) {
            for (uint32_t step = 1; step <= size.steps; ++step) {
                TvStepRecord record = StandIn(kind, size, step);
                // Word numbers count from the start of the mode record, so word 20 is index 13 of
                // this array.
                if (size.standard == 0 && size.width == 640) {
                    // The encoder's own first step; its second keeps word 20 at 50.
                    record.words[20 - kTvTimingFirstWord] = step == 1 ? 65 : 50;
                    if (step == 1) {
                        record = {kind, {31006, 898, 73, 64}, 640, 480,
                                  {50, 31, 29523, 64, 64, 128, 0, 68, 4, 108, 0, 0, 50, 65, 60,
                                   1}};
                    }
                }
                // The whole record is replaced, but its kind, size, word 18 and step stay as
                // StandIn made them, so it is found by the same key.
                if (size.standard == 1 && size.width == 1024 && step == 4) {
                    record = {kind, {20480, 1285, 828, 0}, 1024, 768,
                              {60, 31, 64435, 32, 96, 128, 0, 25, 4, 43, 0, 0x10, 65, 0, 14, 4}};
                }
                table.records[at++] = record;
            }
        }
    }
    table.records[at] = TvStepRecord{kTvTableEnd, {}, 0, 0, {}};
    return table;
}

constexpr StepTable kSteps = BuildSteps();
// With too few steps this slot would still hold the zero kind of the cleared table, and the
// assertion would fail. With too many, BuildSteps would write past the array, which a constant
// expression may not do, so that also stops the build.
static_assert(kSteps.records[kStepRecords].kind == kTvTableEnd, "48 stepped records");

}  // namespace

const TvStepRecord* const kTvSteppedTiming = kSteps.records;
