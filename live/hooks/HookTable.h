// The words of a display state's hook table: four user slots and one internal slot for each
// phase of a window event, and whether each phase's dispatcher is installed on the library
// display.
#pragma once

namespace hook_table {
constexpr int kSlots = 4;
constexpr int kBeforeFunctions = 0;
constexpr int kBeforeData = 4;
constexpr int kAfterFunctions = 8;
constexpr int kAfterData = 12;
constexpr int kInternalBefore = 16;
constexpr int kInternalBeforeData = 17;
constexpr int kInternalAfter = 18;
constexpr int kInternalAfterData = 19;
constexpr int kBeforeInstalled = 20;
constexpr int kAfterInstalled = 21;

constexpr long kBeforeType = 0x20000002;
constexpr long kAfterType = 0x10000002;
constexpr long kBeforePhase = 0x20000000;
constexpr long kMultiplexedBit = 0x2;
constexpr long kRemoveBit = 0x4000000;
}  // namespace hook_table
