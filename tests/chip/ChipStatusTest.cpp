// The status word: how an incoming code combines with the one held, and what an operation
// does with a warning or an error already held.

#include "ChipTestBoard.h"

#include "chip/dac/DacRegs.h"

namespace chiptest {
namespace {

TEST(ChipStatus, CombiningKeepsTheFirstErrorAndLetsAnErrorReplaceAWarning) {
    // Each row is held code, incoming code, result. The first code of a class wins, not the larger
    // one: 0x80302090 stays against 0xB0303065, and 0x40302080 stays against 0x40000001.
    const struct {
        ChipStatus old;
        ChipStatus incoming;
        ChipStatus combined;
    } cases[] = {
        {0x40302080, 0, 0x40302080},          {0x40302080, 0xB0303065, 0xB0303065},
        {0xB0303065, 0x40302080, 0xB0303065}, {0, 0x40302080, 0x40302080},
        {0, 0xB0303065, 0xB0303065},          {0x40302080, 0x40000001, 0x40302080},
        {0x80302090, 0xB0303065, 0x80302090}, {0xC0000001, 0xB0303065, 0xC0000001},
        {0x40302080, 0xC0000001, 0xC0000001}, {0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CombineStatus(c.old, c.incoming), c.combined)
            << std::hex << c.old << " + " << c.incoming;
    }
}

// The listed codes split at bit 31: 0x7FFFFFFF still counts as no error, while 0x80302090 does.
// Zero and codes below 0x40000000 are no errors either.
TEST(ChipStatus, OnlyTheWarningClassIsNoError) {
    EXPECT_FALSE(IsChipError(0));
    EXPECT_FALSE(IsChipError(0x3FFFFFFF));
    EXPECT_FALSE(IsChipError(0x40302080));
    EXPECT_FALSE(IsChipError(0x7FFFFFFF));
    EXPECT_TRUE(IsChipError(0x80302090));
    EXPECT_TRUE(IsChipError(0xA0203060));
    EXPECT_TRUE(IsChipError(0xB0303065));
    EXPECT_TRUE(IsChipError(0xC0000000));
}

class HeldStatus : public ChipBoardTest {};

TEST_F(HeldStatus, AnOperationRunsWithAWarningHeldAndRefusesWithAnError) {
    ChipContext& chip = Bind(Identity(0x0520));
    // The status is set directly to imitate what an earlier operation left behind.
    chip.Status = kChipI2cSpeedLowered;
    EXPECT_EQ(DacWriteIndexed(&chip, kDacCursorControl, 0x5A), kChipI2cSpeedLowered);
    EXPECT_EQ(board().Dac(kDacCursorControl), 0x5A);

    chip.Status = kChipI2cUnknownStepKind;
    board().ClearLogs();
    // A marker value: a refused read must leave the caller's variable alone, so 0x77 has to
    // survive.
    uint8_t value = 0x77;
    EXPECT_EQ(DacWriteIndexed(&chip, kDacCursorControl, 0x11), kChipI2cUnknownStepKind);
    EXPECT_EQ(DacReadIndexed(&chip, kDacCursorControl, &value), kChipI2cUnknownStepKind);
    EXPECT_EQ(value, 0x77);
    EXPECT_TRUE(board().RegisterWrites().empty());
    // Reporting another error returns the first one, so callers must use the returned code.
    EXPECT_EQ(SetStatus(&chip, kChipNotSupported), kChipI2cUnknownStepKind);
}

}  // namespace
}  // namespace chiptest
