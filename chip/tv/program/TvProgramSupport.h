// What the TV programming routines share: the ModeRecord words they read by role, and the
// horizontal position's correction by depth and chip.
#pragma once

#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/core/ModeRecord.h"

constexpr uint32_t kTvUnset = 0xFFFFFFFF;
// Word 5: bit 19 the encoder takes the head's other pixel path; bits 25 and 27 narrow modes
// keep their position as the tables give it.
constexpr uint32_t kTvFlagOtherPath = 1u << 19;
constexpr uint32_t kTvFlagNarrowA = 1u << 25;
constexpr uint32_t kTvFlagNarrowB = 1u << 27;
constexpr uint32_t kTvNarrowWidth = 640;
constexpr uint32_t kTvWideWidth = 800;

inline uint8_t ModeStandard(const ModeRecord* mode) {
    return static_cast<uint8_t>((mode->TimingFlags >> 4) & 0xF);
}

inline bool HasAdjustments(const ModeRecord* mode) {
    for (uint32_t word : mode->TvAdjust) {
        if (word != kTvUnset) {
            return true;
        }
    }
    return false;
}

// The correction of set-3 word 16 for the mode's depth and the chip. Inside the adjustment
// computation the PvkF/PvkG narrow-mode 8 goes with the other path alone.
uint32_t CorrectHPosition(const ChipContext* context, const ModeRecord* mode, uint32_t value,
                          bool narrowByPathAlone);

// The picture settings in force, applied again with mask 0 (all).
void ReapplyTvSettings(ChipContext* context);
