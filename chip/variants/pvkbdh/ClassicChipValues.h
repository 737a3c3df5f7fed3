// What PvkB, PvkD and PvkH share below their operations: the chip's own codes, the option
// words in PCI configuration space, the registers they touch and where suspend keeps its
// images in SavedRegisters.
#pragma once

#include "chip/dac/DacIndexedAccess.h"
#include "chip/platform/ConfigAccess.h"
#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/platform/ApertureRegs.h"

enum class ClassicKind { kPvkB, kPvkD, kPvkH };

struct ClassicChipValues {
    ClassicKind kind;
    ChipStatus unknownDivider;
    ChipStatus pllNotLocked;
    ChipStatus outputMode;
    ChipStatus pitchDepth;
    ChipStatus pitchTooWide;
    ChipStatus (*setSystemClock)(ChipContext*, const SystemClockRecord*);
    ChipStatus (*disableOutputs)(ChipContext*);
};

extern const ClassicChipValues kPvkBChip;
extern const ClassicChipValues kPvkDChip;
extern const ClassicChipValues kPvkHChip;

// Registers.
constexpr uint32_t kRegMemoryAccess = 0x1C04;
constexpr uint32_t kRegMemoryTiming = 0x1C08;
constexpr uint32_t kRegPlaneWriteMask = 0x1C1C;
constexpr uint32_t kRegReadBackDelay = 0x1E44;
constexpr uint32_t kRegImage50 = 0x1E50;
constexpr uint32_t kRegImage58 = 0x1E58;
constexpr uint32_t kRegImage5C = 0x1E5C;
constexpr uint32_t kRegImage70 = 0x1E70;
constexpr uint32_t kStatusMemoryReady = 1u << 31;
constexpr uint32_t kMemoryAccessEnable = 0x8000;

// PCI configuration space beyond the common header.
constexpr uint32_t kPciLatencyTimer = 0x0D;
constexpr uint32_t kPciSubsystemWrite = 0x4C;
constexpr uint32_t kPciStateF8 = 0xF8;

// The option word's memory-set-up bits: both clear on a chip whose controller is cold.
constexpr uint32_t kOptionMemoryBits = 0x3;

// SavedRegisters as suspend fills it.
enum SavedSlot : uint32_t {
    kSavedPllSetA,
    kSavedPllSetB,
    kSavedStateF8,
    kSavedSubsystem,
    kSavedImage1C,
    kSavedImage58,
    kSavedImage5C,
    kSavedImage70,
    kSavedImage50,
};

// The records of BiosClocks.
constexpr int kClockVga = 0;
constexpr int kClockBoot = 1;
constexpr int kClockThird = 2;

// A clock record's divider code bytes 12, 14 and 16.
inline uint8_t ClockCode12(const SystemClockRecord& record) {
    return static_cast<uint8_t>(record.Words[3]);
}
inline uint8_t ClockCode14(const SystemClockRecord& record) {
    return static_cast<uint8_t>(record.Words[3] >> 16);
}
inline uint8_t ClockCode16(const SystemClockRecord& record) {
    return static_cast<uint8_t>(record.Words[4]);
}

// Configuration space through the platform table; reads give 0 when refused.
inline uint32_t ReadOption(ChipContext* context) { return ReadConfig(context, kPciOption); }
inline void WriteOption(ChipContext* context, uint32_t value) {
    WriteConfig(context, kPciOption, value);
}

// The shared bodies of the three chips' operations.
ChipStatus ClassicSetSystemClock(ChipContext* context, const ClassicChipValues& chip,
                                 const SystemClockRecord* clock);
ChipStatus ClassicWaitEngineIdle(ChipContext* context, const ClassicChipValues& chip);
ChipStatus ClassicRestoreVga(ChipContext* context, const ClassicChipValues& chip);
ChipStatus ClassicSetDacOutputMode(ChipContext* context, const ClassicChipValues& chip, uint32_t mode);
ChipStatus ClassicComputePitch(ChipContext* context, const ClassicChipValues& chip, ModeRecord* mode,
                               uint32_t action);
ChipStatus ClassicMapApertures(ChipContext* context, ClassicKind kind, bool remap);
ChipStatus ClassicReadPrimaryEdid(ChipContext* context);
ChipStatus ClassicReadSecondEdid(ChipContext* context);
ChipStatus ClassicInitBoardPeripherals(ChipContext* context, ClassicKind kind);
