// The second CRTC's registers in the register aperture, the video PLL's and the priority
// inputs' DAC registers, PCI configuration register 84 and CRTC extension register 6.
#pragma once

#include <cstdint>

#include "dualhead/hardware/RegisterAccess.h"

namespace crtc2 {

// Field descriptors.
constexpr uint32_t kWhole = 0x400;
constexpr uint32_t kWholeWriteOnly = register_field::kWriteOnly | kWhole;
constexpr uint32_t kDacByte = register_field::kDac | 0x100;
constexpr uint32_t kCrtcExtByte = register_field::kCrtcExtension | 0x100;

constexpr uint32_t kControl = 0x3C10;
constexpr uint32_t kControlEnable = 1u << 0;
constexpr uint32_t kControlClockShift = 1;  // bits 1-2
constexpr uint32_t kControlClockMask = 3u << kControlClockShift;
constexpr uint32_t kControlHold = 1u << 3;
constexpr uint32_t kControlLevelShift = 4;  // bits 4-6
constexpr uint32_t kControlLevelMask = 7u << kControlLevelShift;
constexpr uint32_t kControlClassShift = 8;  // bits 8-10
constexpr uint32_t kControlClassMask = 7u << kControlClassShift;
constexpr uint32_t kControlModeBit2 = 1u << 14;
constexpr uint32_t kControlFormatShift = 21;  // bits 21-23
constexpr uint32_t kControlFormatMask = 7u << kControlFormatShift;
constexpr uint32_t kControlInterlace = 1u << 25;
constexpr uint32_t kControlLowHalf = 1u << 30;
constexpr uint32_t kControlHighHalf = 1u << 31;
// Bits 1, 12, 14, 23, 26, 27 and 28: the state the controller starts from.
constexpr uint32_t kControlInitial = 0x1C805002;

constexpr uint32_t kHorizontal = 0x3C14;
constexpr uint32_t kHorizontalSync = 0x3C18;
constexpr uint32_t kVertical = 0x3C1C;
constexpr uint32_t kVerticalSync = 0x3C20;
constexpr uint32_t kHalfValues = 0x3C24;
constexpr uint32_t kStartField1 = 0x3C28;
constexpr uint32_t kStartField2 = 0x3C2C;
constexpr uint32_t kPlane1A = 0x3C30;
constexpr uint32_t kPlane1B = 0x3C34;
constexpr uint32_t kPlane2A = 0x3C38;
constexpr uint32_t kPlane2B = 0x3C3C;
constexpr uint32_t kOffset = 0x3C40;
constexpr uint32_t kOffsetMask = 0x7FFF;
constexpr uint32_t kFieldControl = 0x3C44;
constexpr uint32_t kFieldControlInitial = 0x55;
constexpr uint32_t kVerticalCounter = 0x3C48;
constexpr uint32_t kCounterLineMask = 0xFFF;
constexpr uint32_t kCounterFieldShift = 24;
constexpr uint32_t kDataControl = 0x3C4C;
constexpr uint32_t kDataModeMask = 7;
constexpr uint32_t kDataBit3 = 1u << 3;
constexpr uint32_t kDataBit4 = 1u << 4;
constexpr uint32_t kDataBit5 = 1u << 5;
constexpr uint32_t kDataBit6 = 1u << 6;
constexpr uint32_t kDataHighShift = 24;  // bits 24-26 and 27-28
constexpr uint32_t kLut = 0x3C50;
constexpr uint32_t kSecondFieldA = 0x3C54;
constexpr uint32_t kSecondFieldB = 0x3C58;
constexpr uint32_t kAddressLimit = 0x2000000;  // 25 bits

// CRTC extension register 6: the first CRTC's priority (class in bits 4-7, level in 0-3).
constexpr uint32_t kCrtcExtPriority = 6;

// PCI configuration register 84: clock source of the memory clock in bits 10-11, its divider
// code in bits 13-15.
constexpr uint32_t kPciClockConfig = 84;
constexpr uint32_t kPciClockConfigTv = 0x90A409;

// DAC registers.
constexpr uint8_t kDacHead1Depth = 25;       // bits 0-2
constexpr uint8_t kDacHead1Clock = 26;       // bits 0-1: the first head's clock source
constexpr uint8_t kDacSystemPllM = 44;       // 44-46: M, N, P of the memory clock
constexpr uint8_t kDacPixelPllM = 76;        // 76-78: M, N, P of the pixel clock
constexpr uint8_t kDacVideoPllStatus = 140;  // bit 6: locked
constexpr uint8_t kDacVideoPllP = 141;
constexpr uint8_t kDacVideoPllM = 142;
constexpr uint8_t kDacVideoPllN = 143;
constexpr uint8_t kDacOutputControl = 160;   // bit 0 the encoder's, bit 1 the video PLL's
constexpr uint8_t kVideoPllLocked = 1u << 6;
constexpr uint8_t kVideoPllBypass = 1u << 6;
constexpr uint8_t kVideoPllSShift = 3;
constexpr uint8_t kOutputVideoPll = 1u << 1;

// Pixel formats and their control codes.
constexpr uint32_t kFormatRgb32 = 0x21100;
constexpr uint32_t kFormatRgb16 = 0x21C00;
constexpr uint32_t kFormatPlanarYuv = 512;

}  // namespace crtc2
