// The registers and fields that the PvkG and PvkJ operation set touches beyond those that
// every variant shares (ApertureRegs.h, DacRegs.h, Crtc2Regs.h).
#pragma once

#include <cstdint>

// PCI configuration dwords.
constexpr uint32_t kPvkGPciLatency = 0x0D;  // byte
// Resume writes the subsystem IDs through this offset, whereas Suspend reads them at
// kPciSubsystemIds.
constexpr uint32_t kPvkGPciSubsystemWrite = 0x4C;
constexpr uint32_t kPvkGPciClockSelect = 0x54;
constexpr uint32_t kPvkGPciMemoryTiming = 0x58;
// Suspend folds bits 0-2 and the top byte into ControlValue.
constexpr uint32_t kPvkGPciControlSource = 0xF4;
constexpr uint32_t kPvkGPciSaved = 0xF8;
constexpr uint32_t kMemoryTimingStart = 1u << 31;
// Bits 0-1, 10-11 and 20-21.
constexpr uint32_t kClockSelectSources = 0x00300C03;  // the three source fields
constexpr uint32_t kOptionClockHold = 1u << 2;
constexpr uint32_t kOptionSystemPllPower = 1u << 5;
constexpr uint32_t kOptionMemoryBits = 0x001F8000;    // bits 15-20

// Aperture registers.
constexpr uint32_t kPvkGRegMemoryAccess = 0x1C04;
constexpr uint32_t kPvkGRegMemoryControl = 0x1C08;
constexpr uint32_t kPvkGRegMemoryRefresh = 0x1C1C;
// Takes a 1 and then a 0, with a wait after each write, when the engine doesn't come idle.
constexpr uint32_t kPvkGRegEngineReset = 0x1E40;
constexpr uint32_t kPvkGRegReadBack = 0x1E44;
constexpr uint32_t kPvkGRegCounter = 0x1E48;
constexpr uint32_t kPvkGRegControlFields = 0x1E4C;
// The names of these three end in the low byte of their address. Suspend saves them and Resume
// writes them back.
constexpr uint32_t kPvkGRegSaved50 = 0x1E50;
constexpr uint32_t kPvkGRegSaved58 = 0x1E58;
constexpr uint32_t kPvkGRegSaved70 = 0x1E70;
constexpr uint32_t kPvkGRegCrtc2Counter = 0x3C48;
constexpr uint32_t kPvkGRegPaletteReadIndex = 0x3C03;
constexpr uint32_t kStatusIdleCondition = 1u << 17;
// While this is clear, PvkGEnsureNativeMode runs the power-up before anything else.
constexpr uint32_t kStatusChipSetUp = 1u << 31;

// Second CRTC control 0x3C10 beyond Crtc2Regs.h.
constexpr uint32_t kCrtc2ClockSourceMask = 3u << 1;
// Mask and shift belong together: source 2 is stored as 2 << 1 = 4.
constexpr uint32_t kCrtc2ClockSourceShift = 1;
constexpr uint32_t kCrtc2ClockBit14 = 1u << 14;
constexpr uint32_t kCrtc2TvStart = 1u << 12;
// Two three-bit fields, in bits 4-6 and 8-10. Priority code 0x23 lands here as 0x230.
constexpr uint32_t kCrtc2PriorityMask = 0x770;
constexpr uint32_t kCrtc2DigitalBits = 0xC0000000;
constexpr uint32_t kCrtc2DataTvBit = 1u << 4;  // register 0x3C4C

// DAC indexes.
constexpr uint8_t kPvkGDacOutputControl = 0x03;
constexpr uint8_t kPvkGDacDigitalClock = 0x0F;
// Bits 4-5 hold the sync-disable value for both digital paths.
constexpr uint8_t kPvkGDacDigitalSync = 0x1F;
constexpr uint8_t kPvkGDacPixelPllSetA = 0x44;  // 0x44-0x46
constexpr uint8_t kPvkGDacPixelPllSetB = 0x48;  // 0x48-0x4A
constexpr uint8_t kPvkGDacRouting = 0x8A;
// Bits 0-1 hold the sync-disable value of the first analog output and bits 4-5 that of the second.
constexpr uint8_t kPvkGDacSyncControl = 0x8B;
// Bit 0 enables the second analog or TV output and bit 2 the digital paths. Bit 4 is dropped over
// a suspend while TV runs.
constexpr uint8_t kPvkGDacSecondOutput = 0xA0;
constexpr uint8_t kPvkGDacDigitalCalibration = 0xA2;
constexpr uint8_t kPvkGDacPixelPllM = 0x4C;
constexpr uint8_t kPvkGDacPixelPllN = 0x4D;
constexpr uint8_t kPvkGDacPixelPllP = 0x4E;
constexpr uint8_t kPvkGDacSystemPllM = 0x2C;
constexpr uint8_t kPvkGDacSystemPllP = 0x2E;
constexpr uint8_t kPvkGDacVideoPllStatus = 0x8C;
constexpr uint8_t kPvkGDacVideoPllP = 0x8D;
// The video PLL has P before M and N, while the pixel PLL runs M, N, P, so offsets from one don't
// carry over to the other.
constexpr uint8_t kPvkGDacVideoPllM = 0x8E;
constexpr uint8_t kPvkGDacVideoPllN = 0x8F;
constexpr uint8_t kPixelClockSourceMask = 3;

// Extended CRTC indexes.
constexpr uint8_t kCrtcExtStartHigh = 0x00;
constexpr uint8_t kCrtcExtDigital = 0x01;
constexpr uint8_t kCrtcExtNative = 0x03;
// The first head's priority code occupies mask 0x77 of this register.
constexpr uint8_t kCrtcExtPriority = 0x06;
constexpr uint8_t kCrtcExtStartTop = 0x08;
constexpr uint8_t kCrtcCursorStart = 0x0A;

// Integrated TV encoder.
constexpr uint8_t kTvRegControl = 0x80;
constexpr uint8_t kTvRegPair82 = 0x82;
constexpr uint8_t kTvRegPair84 = 0x84;
// Suspend clears this bit and Resume sets it again if TV was running.
constexpr uint8_t kTvControlOn = 1u << 0;
constexpr uint8_t kTvControl60Hz = 1u << 1;
constexpr uint8_t kTvControlConnector = 1u << 6;
