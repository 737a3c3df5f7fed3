// The two PLLs of the chips with their own DAC, as DAC indexed registers (index at 0x3C00,
// data at 0x3C0A): dividers M and N, then P and S in one byte, then the status with the lock
// bit (kPllLocked of DacRegs.h). The system clock's source and gate are in the PCI option word.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct PllRegisters {
    uint8_t m;
    uint8_t n;
    uint8_t pAndS;
    uint8_t status;
};
constexpr PllRegisters kPixelPll = {0x4C, 0x4D, 0x4E, 0x4F};
constexpr PllRegisters kSystemPll = {0x2C, 0x2D, 0x2E, 0x2F};

// The P-and-S byte.
constexpr uint8_t kPllPMask = 0x07;
constexpr uint8_t kPllSShift = 3;

// DAC 0x1A, pixel clock control: bits 0-1 the clock source.
constexpr uint8_t kPixelClockSourceMask = 0x03;
constexpr uint8_t kPixelClockSourcePll = 0x01;

// Sequencer register 1: bit 3 halves the dot clock.
constexpr uint8_t kSeqDotClockHalved = 1u << 3;

// PCI option word: bits 0-1 the system clock's source, bit 2 gates it.
constexpr uint32_t kOptionSystemClockSourceMask = 0x03;
constexpr uint32_t kOptionSystemClockPci = 0x00;
constexpr uint32_t kOptionSystemClockPll = 0x01;
constexpr uint32_t kOptionSystemClockGated = 1u << 2;

// Search selectors.
constexpr uint32_t kPllSelectPixel = 0;
constexpr uint32_t kPllSelectSystem = 1;
constexpr uint32_t kPllSelectFixed = 2;
constexpr uint32_t kPllFixedLimitKhz = 220000;

constexpr ChipStatus kPixelPllNoLock = 0xB08081A1;
constexpr ChipStatus kSystemPllNoLock = 0xB08091A2;
// A clock so low that its VCO is below the searched range: no dividers exist for it.
constexpr ChipStatus kPllClockTooLow = 0xB080A1C0;
