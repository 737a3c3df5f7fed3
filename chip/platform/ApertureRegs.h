// The register aperture (16 KB) as every variant lays it out, and the PCI configuration
// registers that the layer touches. Offsets are from the aperture's base.
#pragma once

#include <cstdint>

constexpr uint32_t kRegisterApertureSize = 0x4000;

// Status dword.
constexpr uint32_t kRegStatus = 0x1E14;
constexpr uint32_t kStatusVerticalRetrace = 1u << 3;
constexpr uint32_t kStatusEngineBusy = 1u << 16;

// Control dword.
constexpr uint32_t kRegControl = 0x1E1C;
constexpr uint32_t kControlFeatureBit = 1u << 12;

constexpr uint32_t kRegMemoryOption = 0x1E44;

// VGA registers.
constexpr uint32_t kRegMiscOutputWrite = 0x1FC2;
constexpr uint32_t kRegMiscOutputRead = 0x1FCC;
constexpr uint32_t kRegSequencerIndex = 0x1FC4;
constexpr uint32_t kRegSequencerData = 0x1FC5;
constexpr uint32_t kRegCrtcIndex = 0x1FD4;
constexpr uint32_t kRegCrtcData = 0x1FD5;
constexpr uint32_t kRegCrtcExtIndex = 0x1FDE;
constexpr uint32_t kRegCrtcExtData = 0x1FDF;

// Miscellaneous output.
constexpr uint8_t kMiscClockSelect = 0x0C;       // bits 2-3
constexpr uint8_t kMiscNegativeHSync = 1u << 6;
constexpr uint8_t kMiscNegativeVSync = 1u << 7;

// Sequencer register 1 (clocking mode).
constexpr uint8_t kSeqClockingMode = 0x01;
constexpr uint8_t kSeqScreenOff = 1u << 5;

// DAC ports.
constexpr uint32_t kRegDacIndex = 0x3C00;  // also the palette write address
constexpr uint32_t kRegDacPaletteData = 0x3C01;
constexpr uint32_t kRegDacPixelMask = 0x3C02;
constexpr uint32_t kRegDacData = 0x3C0A;

// PCI configuration space (byte offsets).
constexpr uint32_t kPciIds = 0x00;
constexpr uint32_t kPciCommand = 0x04;
constexpr uint32_t kPciClassRevision = 0x08;
constexpr uint32_t kPciBar0 = 0x10;
constexpr uint32_t kPciBar1 = 0x14;
constexpr uint32_t kPciSubsystemIds = 0x2C;
constexpr uint32_t kPciRomBar = 0x30;
constexpr uint32_t kPciInterrupt = 0x3C;
constexpr uint32_t kPciOption = 0x40;
constexpr uint32_t kPciOption2 = 0x50;

// Option word.
constexpr uint32_t kOptionSystemPllWait = 1u << 5;  // set before waiting for the system PLL
constexpr uint32_t kOptionRomEnable = 1u << 30;

// Class and revision dword.
constexpr uint32_t kPciRevisionMask = 0xFF;
constexpr uint32_t kPciSubclassShift = 16;
