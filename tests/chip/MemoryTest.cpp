// Display-memory sizing and the read-delay calibration on the simulated board's installed
// memory: boards smaller than the aperture, repeating or absent above their size, and memory
// that reads right only within a range of read delays.

#include <algorithm>
#include <iterator>
#include <vector>

#include "ChipTestBoard.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/memory/MemoryRegs.h"
#include "chip/memory/MemoryServices.h"
#include "chip/platform/ApertureRegs.h"
#include "standins/boards/SimMemory.h"

namespace chiptest {
namespace {

using standin::boards::RegisterWrite;
using standin::boards::SimMemory;

constexpr uint32_t kMB = 1u << 20;

// Ties the driver's memory code to a SimMemory whose reads depend on the delay that the driver has
// set. The tests prepare and inspect that memory directly, past the driver's own accessors.
class Memory : public ChipBoardTest {
protected:
    // Initialises without mapping, then maps by hand with the capped size and installs the
    // simulated accessors, so the driver still sees the full aperture. The logs are cleared last,
    // so that register counts in the tests start with the code under test.
    ChipContext& BindMemory(uint32_t aperture, uint32_t installed,
                            SimMemory::Above above = SimMemory::Above::kRepeats) {
        BoardIdentity identity = Identity(0x0525);
        identity.frameBufferSize = aperture;
        // The stand-in core maps at most 4 MB as one row; the simulated accessors reach the
        // whole aperture by offset whatever the mapping's size.
        ChipContext& chip = InitOnly(identity);
        chip.Status = kChipOk;
        BoardIdentity mapped = identity;
        mapped.frameBufferSize = std::min(aperture, 4 * kMB);
        EXPECT_TRUE(MapBoard(&chip, mapped));
        InstallSimulatedAccessors(&chip);
        board().ClearLogs();
        // The model asks for the option dword through this function instead of holding a copy, so
        // a delay written by the driver takes effect on the next read.
        memory_ = std::make_unique<SimMemory>(installed, above,
                                              [this] { return board().Dword(kRegMemoryOption); });
        // The board receives a bare pointer and memory_ stays the owner, so the model has to live
        // as long as the board may use it. A further call replaces the model for the next case.
        board().AttachFrameBufferModel(memory_.get());
        return chip;
    }
    // Writes one dword straight into the model, leaving no trace in the register log.
    void Put(uint32_t offset, uint32_t value) { memory_->Write(offset, 4, value); }
    // The delays that the driver set, in order, from its writes of the option dword.
    std::vector<uint32_t> OptionWrites() {
        std::vector<uint32_t> values;
        for (const RegisterWrite& write : board().RegisterWrites()) {
            if (write.offset == kRegMemoryOption) {
                values.push_back(write.value);
            }
        }
        return values;
    }
    std::unique_ptr<SimMemory> memory_;
};

TEST_F(Memory, SizingFindsTheInstalledMemoryAndPutsEverythingBack) {
    struct Case {
        const char* name;
        uint32_t limit;
        uint32_t installed;
        SimMemory::Above above;
        uint32_t size;
    };
    // Steps are 2 MB, and the first 2 MB are taken as present without a test. That is why a limit
    // of 0 still gives 2 MB, and why a limit of 2 MB hides the rest of an 8 MB board.
    const Case cases[] = {
        {"8 MB board", 8 * kMB, 8 * kMB, SimMemory::Above::kRepeats, 8 * kMB},
        {"4 MB board, repeating", 8 * kMB, 4 * kMB, SimMemory::Above::kRepeats, 4 * kMB},
        {"6 MB board, absent above", 8 * kMB, 6 * kMB, SimMemory::Above::kAbsent, 6 * kMB},
        {"2 MB board, absent above", 8 * kMB, 2 * kMB, SimMemory::Above::kAbsent, 2 * kMB},
        {"limit 2 MB", 2 * kMB, 8 * kMB, SimMemory::Above::kRepeats, 2 * kMB},
        {"limit 0", 0, 8 * kMB, SimMemory::Above::kRepeats, 2 * kMB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = BindMemory(8 * kMB, c.installed, c.above);
        const uint32_t probed[] = {0, 2 * kMB, 2 * kMB + 256, 4 * kMB - 4, 6 * kMB + 256};
        for (uint32_t at : probed) {
            Put(at, 0xC0DE0000u + at / kMB);
        }
        std::vector<uint32_t> before;
        for (uint32_t at : probed) {
            // What the memory holds is read back instead of trusting what was put in. On a
            // repeating 4 MB board the offset 6 MB + 256 lands on 2 MB + 256, so both show
            // 0xC0DE0006, the later write.
            before.push_back(memory_->Word(at));
        }
        uint32_t size = 0;
        EXPECT_EQ(SizeFrameBuffer(&chip, c.limit, &size), kChipOk);
        EXPECT_EQ(size, c.size);
        for (size_t i = 0; i < std::size(probed); ++i) {
            EXPECT_EQ(memory_->Word(probed[i]), before[i]) << "offset " << std::hex << probed[i];
        }
        bool patternWritten = false;
        for (uint32_t at = 2 * kMB; at < 8 * kMB; at += 2 * kMB) {
            // 2, 4 and 6 MB are the steps where sizing puts its test word. None of them may still
            // hold it afterwards, including those whose old content was not recorded above.
            patternWritten = patternWritten || memory_->Word(at) == kSizingWord;
        }
        EXPECT_FALSE(patternWritten);
        EXPECT_EQ(board().Faults(), 0u);
    }
}

TEST_F(Memory, SizingTestsTwoMegabyteStepsOnlyBelowTheLimit) {
    ChipContext& chip = BindMemory(8 * kMB, 8 * kMB);
    uint32_t size = 0;
    EXPECT_EQ(SizeFrameBuffer(&chip, 2 * kMB, &size), kChipOk);
    // The status register is read once for each step tested, so its read count stands for the
    // number of steps.
    EXPECT_EQ(board().RegisterReads(kRegStatus), 0u);  // no step tested
    // One byte past 6 MB is enough to bring the step at 6 MB under the limit. When it passes, its
    // whole 2 MB count, so the size of 8 MB is larger than the limit that was given.
    EXPECT_EQ(SizeFrameBuffer(&chip, 6 * kMB + 1, &size), kChipOk);
    EXPECT_EQ(size, 8 * kMB);
    EXPECT_EQ(board().RegisterReads(kRegStatus), 3u);  // 2, 4 and 6 MB
}

TEST_F(Memory, AChipInVgaModeIsTakenOutOfItAndPutBack) {
    for (uint8_t ext3 : {uint8_t{0x00}, uint8_t{0x83}}) {
        SCOPED_TRACE(int{ext3});
        ChipContext& chip = BindMemory(4 * kMB, 4 * kMB);
        board().SetCrtcExt(kCrtcExt3, ext3);
        board().SetCrtcExt(kCrtcExt1, 0x05);
        board().SetSequencer(kSeqClockingMode, 0x01);
        // The sequencer index is part of the state to preserve: code interrupted between its index
        // and data writes relies on it.
        board().RegWrite8(kRegSequencerIndex, 0x03);
        board().ClearLogs();
        uint32_t size = 0;
        EXPECT_EQ(SizeFrameBuffer(&chip, 4 * kMB, &size), kChipOk);
        // What the memory was tested under: native mode, the screen off, the timing held.
        std::vector<std::pair<uint32_t, uint32_t>> indexed;
        uint32_t index = 0;
        for (const RegisterWrite& write : board().RegisterWrites()) {
            if (write.offset == kRegCrtcExtIndex || write.offset == kRegSequencerIndex) {
                // Index and data go through separate registers, so the last index is remembered
                // and joined to each data write. One variable does for both register pairs because
                // each data write comes after its own index write.
                index = write.value;
            } else if (write.offset == kRegCrtcExtData || write.offset == kRegSequencerData) {
                indexed.push_back({write.offset << 8 | index, write.value});
            }
        }
        const bool vga = (ext3 & kExt3NativeMode) == 0;
        // In VGA mode 0x01 gains 0x20 to blank the screen, 0x05 gains 0x30 to hold the timing, and
        // only then is native mode set. The way back is the exact reverse. A chip already in
        // native mode gets no indexed data write at all.
        const std::vector<std::pair<uint32_t, uint32_t>> expected =
            vga ? std::vector<std::pair<uint32_t, uint32_t>>{
                      {kRegSequencerData << 8 | 1, 0x21}, {kRegCrtcExtData << 8 | 1, 0x35},
                      {kRegCrtcExtData << 8 | 3, 0x80}, {kRegCrtcExtData << 8 | 3, 0x00},
                      {kRegCrtcExtData << 8 | 1, 0x05}, {kRegSequencerData << 8 | 1, 0x01}}
                : std::vector<std::pair<uint32_t, uint32_t>>{};
        EXPECT_EQ(indexed, expected);
        EXPECT_EQ(board().CrtcExt(kCrtcExt3), ext3);
        EXPECT_EQ(board().CrtcExt(kCrtcExt1), 0x05);
        EXPECT_EQ(board().Sequencer(kSeqClockingMode), 0x01);
        EXPECT_EQ(board().RegRead8(kRegSequencerIndex), 0x03);
    }
}

TEST_F(Memory, CalibrationKeepsADelayFromTheMiddleOfThePassingRange) {
    struct Case {
        const char* name;
        uint32_t first, last;  // passing delays; first > last: none
        std::vector<uint32_t> tried;
        // The delay stands in both fields, so delay 7 is 7 | 7 << 5 = 0x0E7 and delay 13 is 0x1AD.
        uint32_t field;  // bits 0-3 and 5-8 of 0x1E44
    };
    // Delays 0 and 15 are tried first. If just one of them passes, halving finds the edge: for 0-6
    // it tries 7, 3, 5 and 6. If both fail, 1 to 14 are tried in turn, without stopping at the end
    // of a passing range. If both pass, nothing more is tried. A range of one delay counts as
    // none, and the BIOS's value stays.
    const Case cases[] = {
        {"0-6", 0, 6, {0, 15, 7, 3, 5, 6}, 0x042},
        {"5-9", 5, 9, {0, 15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 0x0E7},
        {"all", 0, 15, {0, 15}, 0x108},
        {"10-15", 10, 15, {0, 15, 7, 11, 9, 10}, 0x1AD},
        {"0 alone: the BIOS's", 0, 0, {0, 15, 7, 3, 1}, 0x063},
        {"none: the BIOS's", 1, 0, {0, 15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 0x063},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = BindMemory(8 * kMB, 8 * kMB);
        chip.MemorySize = 4 * kMB;
        chip.MemorySizeExtra = 4 * kMB;
        // Only the low field holds the 3. The fallback is expected as 0x063, so the driver must
        // copy the BIOS's delay into the upper field too.
        chip.OptionWord5 = 0x00C00010 | 0x3;  // the BIOS's delay 3, other bits its own
        // The register differs from OptionWord5 outside the delay fields. This shows that trial
        // writes keep the register's own bits, while the final write stores OptionWord5 whole.
        board().RegWrite32(kRegMemoryOption, 0x00400000);
        board().SetCrtcExt(kCrtcExt3, kExt3NativeMode);
        board().ClearLogs();
        memory_->SetPassingDelays(c.first, c.last);
        EXPECT_EQ(PvkDInitMemoryController(&chip), kChipOk);
        std::vector<uint32_t> writes = OptionWrites();
        // An assertion that stops the test is needed here, because back and pop_back on an empty
        // vector are undefined.
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.back(), chip.OptionWord5);
        // The last write is the chosen value, so it is taken off before the others are read as
        // trials.
        writes.pop_back();
        std::vector<uint32_t> tried;
        for (uint32_t value : writes) {
            EXPECT_EQ(value & ~kReadDelayMask, 0x00400000u);  // the rest of the register kept
            EXPECT_EQ(value & 0xF, (value >> 5) & 0xF);
            tried.push_back(value & 0xF);
        }
        EXPECT_EQ(tried, c.tried);
        EXPECT_EQ(chip.OptionWord5 & kReadDelayMask, c.field);
        EXPECT_EQ(chip.OptionWord5 & ~kReadDelayMask, 0x00C00010u);
        // The pattern stays at the top of both 4 MB chunks.
        for (uint32_t chunk : {0u, 4 * kMB}) {
            EXPECT_EQ(memory_->Word(chunk + 0x340000), 0xE798ACDFu);
            EXPECT_EQ(memory_->Word(chunk + 0x340004), 0xFBEDA78Fu);
            // The dword just below 0x340000 is still 0, which shows that the pattern covers only
            // the tail of a chunk. The two words above are the first two that follow the seed.
            EXPECT_EQ(memory_->Word(chunk + 0x33FFFC), 0u);
        }
    }
}

TEST_F(Memory, PatternRoutinesOverChunksOfTheBudget) {
    ChipContext& chip = BindMemory(8 * kMB, 8 * kMB);
    chip.MemorySize = 8 * kMB;
    EXPECT_EQ(NextTestPattern(kPatternSeed), 0xE798ACDFu);
    EXPECT_EQ(NextTestPattern(0xE798ACDF), 0xFBEDA78Fu);
    uint32_t sum = 0;
    EXPECT_EQ(WriteTestPattern(&chip, kCalibrationTail, kCalibrationChunk, &sum), kChipOk);
    // Writing adds up the sums of the chunks, but checking takes the sum of a single chunk and
    // compares each chunk with it.
    EXPECT_EQ(sum, 2 * 0x144F0F58u);  // one chunk's sum twice
    uint8_t ok = 0;
    EXPECT_EQ(CheckTestPattern(&chip, kCalibrationTail, kCalibrationChunk, 0x144F0F58, &ok),
              kChipOk);
    EXPECT_EQ(ok, 1);
    // The damaged word lies in the second chunk, so a check that looked at the first chunk alone
    // would miss it.
    Put(4 * kMB + 0x350000, 0);
    EXPECT_EQ(CheckTestPattern(&chip, kCalibrationTail, kCalibrationChunk, 0x144F0F58, &ok),
              kChipOk);
    EXPECT_EQ(ok, 0);
    memory_->SetPassingDelays(0, 4);
    EXPECT_EQ(SetReadDelay(&chip, 5), kChipOk);
    EXPECT_EQ(board().Dword(kRegMemoryOption) & kReadDelayMask, 0x0A5u);
    // The pattern starts afresh in each chunk, so the same offset in the first chunk supplies the
    // right word. With the memory repaired, only the delay of 5 is left to make the check fail.
    Put(4 * kMB + 0x350000, memory_->Word(0x350000));
    EXPECT_EQ(CheckTestPattern(&chip, kCalibrationTail, kCalibrationChunk, 0x144F0F58, &ok),
              kChipOk);
    EXPECT_EQ(ok, 0);  // right memory read at a failing delay
}

TEST_F(Memory, PatternRoutinesTakeAnyChunkAndTailWithinTheBudget) {
    struct Case {
        const char* name;
        uint32_t tail, chunk;
        uint32_t chunks;   // whole chunks in the 4 MB budget
        uint32_t perChunk;  // dwords written into each
    };
    // The budget is divided by the chunk size, rounding down, and a chunk of 0 gives no chunks
    // instead of a division by zero. A tail of 0x2000 is cut to its chunk of 0x1000, or 1024
    // dwords, and a tail of 6 bytes holds one whole dword.
    const Case cases[] = {
        {"chunk 0", 16, 0, 0, 0},
        {"chunk past the budget", 16, 8 * kMB, 0, 0},
        {"tail longer than the chunk", 0x2000, 0x1000, 1024, 1024},
        {"tail of a partial dword", 6, 0x100000, 4, 1},
        {"no tail", 0, 0x100000, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipContext& chip = BindMemory(4 * kMB, 4 * kMB);
        chip.MemorySize = 4 * kMB;
        uint32_t sum = 0x1234;
        EXPECT_EQ(WriteTestPattern(&chip, c.tail, c.chunk, &sum), kChipOk);
        uint32_t one = 0;
        for (uint32_t i = 0, value = kPatternSeed; i < c.perChunk; ++i) {
            value = NextTestPattern(value);
            one += value;
        }
        // With no whole chunk the caller's sum is left as it was. Chunks without a tail still
        // store a sum, which is 0.
        EXPECT_EQ(sum, c.chunks == 0 ? 0x1234u : one * c.chunks);
        uint8_t ok = 0;
        EXPECT_EQ(CheckTestPattern(&chip, c.tail, c.chunk, one, &ok), kChipOk);
        // A check that compares nothing passes, so ok does not prove that memory was read.
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(board().Faults(), 0u);
    }
}

// The target overlaps the source two bytes further on, so each copied pair becomes the source of
// the next and "ab" spreads to the end. A copy that protects overlapping data, such as memmove,
// would give "abab----" instead.
TEST(CopyBytes, CopiesFrontToBackOneByteAtATime) {
    char text[] = "ab------";
    EXPECT_EQ(CopyBytes(text + 2, text, 6), text + 2);
    EXPECT_STREQ(text, "abababab");
}

}  // namespace
}  // namespace chiptest
