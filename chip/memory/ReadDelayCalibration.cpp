// The read-delay calibration of PvkD's memory controller and the pattern routines around it.
#include "chip/core/ChipContext.h"
#include "chip/memory/MemoryRegs.h"
#include "chip/memory/MemoryServices.h"
#include "chip/memory/VgaModeHold.h"
#include "chip/platform/RegAccess.h"

namespace {

// Finds a working read delay by writing a known pattern near the top of each whole 4 MB of memory
// and reading it back under different delays. PvkDInitMemoryController writes the pattern once,
// ChooseDelay asks DelayTrials which delays pass, and the choice goes to OptionWord5 and the
// register. The pattern must be in memory before the first trial, because a trial only sets a
// delay and reads. It restarts from the seed in each chunk, so one expected sum serves them all.
enum class DelayResult : uint8_t { kUnknown, kPass, kFail };

uint32_t Budget(const ChipContext* context) {
    return context->MemorySize + context->MemorySizeExtra;
}

uint32_t ChunkCount(const ChipContext* context, uint32_t chunk) {
    return chunk == 0 ? 0 : Budget(context) / chunk;
}

// The first offset of a chunk's tail; a tail longer than the chunk is the whole chunk.
uint32_t TailStart(uint32_t tail, uint32_t chunk) { return tail < chunk ? chunk - tail : 0; }

// The seed itself is not written; the first dword gets its successor. The sum wraps at 32 bits
// here and in SumTail alike, so the two stay comparable.
uint32_t WriteTail(ChipContext* context, uint32_t base, uint32_t tail, uint32_t chunk) {
    uint32_t value = kPatternSeed;
    uint32_t sum = 0;
    for (uint32_t at = TailStart(tail, chunk); at + 4 <= chunk; at += 4) {
        value = NextTestPattern(value);
        context->Services.Platform->FrameBufferWriteDword(context, base + at, value);
        sum += value;
    }
    return sum;
}

uint32_t SumTail(ChipContext* context, uint32_t base, uint32_t tail, uint32_t chunk) {
    uint32_t sum = 0;
    for (uint32_t at = TailStart(tail, chunk); at + 4 <= chunk; at += 4) {
        uint32_t value = 0;
        context->Services.Platform->FrameBufferReadDword(context, base + at, &value);
        sum += value;
    }
    return sum;
}

// Without a whole chunk the answer is true, so with less than 4 MB of memory every delay passes
// the calibration.
bool EveryTailSums(ChipContext* context, uint32_t tail, uint32_t chunk, uint32_t expected) {
    const uint32_t chunks = ChunkCount(context, chunk);
    for (uint32_t i = 0; i < chunks; ++i) {
        if (SumTail(context, i * chunk, tail, chunk) != expected) {
            return false;
        }
    }
    return true;
}

// Each delay is tried once; a second question about it is answered from the first try.
class DelayTrials {
public:
    DelayTrials(ChipContext* context, uint32_t expected) : context_(context), expected_(expected) {}

    bool Passes(uint32_t delay) {
        // The results start as kUnknown because that enumerator is 0. An answer taken from them
        // leaves the register at the delay tried last.
        DelayResult& result = results_[delay & kReadDelayField];
        if (result == DelayResult::kUnknown) {
            SetReadDelay(context_, delay);
            result = EveryTailSums(context_, kCalibrationTail, kCalibrationChunk, expected_)
                         ? DelayResult::kPass
                         : DelayResult::kFail;
        }
        return result == DelayResult::kPass;
    }

private:
    ChipContext* context_;
    uint32_t expected_;
    DelayResult results_[kReadDelayCount] = {};
};

// Halves the range between a passing and a failing delay until they are neighbours; the
// passing end moves towards the failing one.
void Bisect(DelayTrials& trials, uint32_t* low, uint32_t* high, bool lowPasses) {
    // Needs one end that passes and one that fails. With 0 to 6 passing, the middles 7, 3, 5 and 6
    // narrow 0..15 to low 6, high 7.
    while (*high - *low > 1) {
        const uint32_t middle = *low + (*high - *low) / 2;
        (trials.Passes(middle) == lowPasses ? *low : *high) = middle;
    }
}

// The delay to keep, from the middle of the working range where the range can be seen;
// the BIOS's own when none works.
uint32_t ChooseDelay(ChipContext* context, DelayTrials& trials) {
    constexpr uint32_t kFirst = 0;
    constexpr uint32_t kLast = kReadDelayCount - 1;
    const uint32_t biosDelay = context->OptionWord5 & kReadDelayField;
    const bool firstPasses = trials.Passes(kFirst);
    const bool lastPasses = trials.Passes(kLast);
    uint32_t low = kFirst;
    uint32_t high = kLast;
    if (firstPasses && lastPasses) {
        return (kFirst + kLast + 1) / 2;
    }
    if (firstPasses) {
        Bisect(trials, &low, &high, true);
        // low now passes and its upper neighbour fails. A third of it leans away from the failing
        // side: 0 to 6 passing gives 2.
        return low > 0 ? low / 3 : biosDelay;
    }
    if (lastPasses) {
        Bisect(trials, &low, &high, false);
        // high is at most 15, so the subtraction cannot go below 1. The result leans towards 15,
        // away from the failing side: 9 to 15 passing gives 9 + 13 / 3 = 13.
        return high + (31 - 2 * high) / 3;
    }
    // With both ends failing there is nothing to bisect from, so 1 to 14 are all tried.
    // kReadDelayCount means no pass yet; 5 to 8 passing gives (5 + 8 + 1) / 2 = 7.
    uint32_t firstPass = kReadDelayCount;
    uint32_t lastPass = 0;
    for (uint32_t delay = kFirst + 1; delay < kLast; ++delay) {
        if (trials.Passes(delay)) {
            firstPass = firstPass == kReadDelayCount ? delay : firstPass;
            lastPass = delay;
        }
    }
    return firstPass == kReadDelayCount ? biosDelay : (firstPass + lastPass + 1) / 2;
}

}  // namespace

// 1 gives 1 + 0x80000001 = 0x80000002. 0 and 0xFFFFFFFF map to themselves, so a seed must be
// neither.
uint32_t NextTestPattern(uint32_t value) {
    const uint32_t rotated = value >> 1 | value << 31;
    return value + (rotated ^ value);
}

ChipStatus WriteTestPattern(ChipContext* context, uint32_t tail, uint32_t chunk, uint32_t* sum) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t chunks = ChunkCount(context, chunk);
    if (chunks == 0) {
        return context->Status;
    }
    uint32_t total = 0;
    for (uint32_t i = 0; i < chunks; ++i) {
        total += WriteTail(context, i * chunk, tail, chunk);
    }
    *sum = total;
    return context->Status;
}

// Each chunk's tail is compared by itself, so the expected value is the sum of one tail, not a
// total over several.
ChipStatus CheckTestPattern(ChipContext* context, uint32_t tail, uint32_t chunk,
                            uint32_t expected, uint8_t* ok) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    *ok = EveryTailSums(context, tail, chunk, expected) ? 1 : 0;
    return context->Status;
}

ChipStatus SetReadDelay(ChipContext* context, uint32_t delay) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t option = ReadReg32(context, kRegMemoryOption);
    // Bit 4 lies between the two copies of the delay and is kept; delay 8 gives 0x108.
    WriteReg32(context, kRegMemoryOption, (option & ~kReadDelayMask) | ReadDelayBits(delay));
    return context->Status;
}

ChipStatus PvkDInitMemoryController(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const VgaModeHold hold = EnterNativeForMemory(context);
    uint32_t expected = 0;
    const uint32_t chunks = Budget(context) >> kCalibrationChunkShift;
    for (uint32_t i = 0; i < chunks; ++i) {
        expected = WriteTail(context, i * kCalibrationChunk, kCalibrationTail, kCalibrationChunk);
    }
    DelayTrials trials(context, expected);
    const uint32_t delay = ChooseDelay(context, trials);
    LeaveNativeForMemory(context, hold);
    // Until here OptionWord5 holds the BIOS's delay, which ChooseDelay may fall back on. The write
    // below replaces the whole register, and with it the delay of the last trial.
    context->OptionWord5 = (context->OptionWord5 & ~kReadDelayMask) | ReadDelayBits(delay);
    WriteReg32(context, kRegMemoryOption, context->OptionWord5);
    return context->Status;
}
