// The integrated TV encoder's registers that the encoder class programs by name, and the DAC
// registers that route the DAC's output to it.
#pragma once

#include <cstdint>

#include "dualhead/hardware/RegisterAccess.h"

namespace tv_encoder {

constexpr uint32_t kByte = 0x100;
constexpr uint32_t kDacByte = register_field::kDac | 0x100;
// A field of `width` bits at bit 0.
constexpr uint32_t Low(uint32_t width) { return width << 5; }

// The 32-bit chroma subcarrier, most significant byte first.
constexpr uint8_t kSubcarrier0 = 0;
constexpr uint8_t kControl6 = 6;
constexpr uint8_t kControl7 = 7;
constexpr uint8_t kSubcarrierLow11 = 11;
constexpr uint8_t kSubcarrierLow12 = 12;
// 10-bit levels: upper eight bits in the first register, the lowest two in the next one's
// bits 0-1.
constexpr uint8_t kBlackHigh = 14;
constexpr uint8_t kBlackLow = 15;
constexpr uint8_t kBlankHigh = 16;
constexpr uint8_t kBlankLow = 17;
constexpr uint8_t kWhiteHigh = 30;
constexpr uint8_t kWhiteLow = 31;
constexpr uint8_t kSaturationU = 32;
constexpr uint8_t kSaturationV = 34;
constexpr uint8_t kHue = 37;
constexpr uint8_t kFormat52 = 52;
constexpr uint8_t kFilter53 = 53;
constexpr uint8_t kSavedBlank60 = 60;
constexpr uint8_t kSavedBlank61 = 61;
constexpr uint8_t kUpdate = 62;  // 1 holds the encoder's updates
constexpr uint8_t kPower = 128;  // bit 0 and 2 on, bit 6 the filter

constexpr uint8_t kFormat52Bit5 = 1u << 5;
constexpr uint8_t kFormat52Subcarrier = 1u << 6;
constexpr uint8_t kControl6Bit7 = 1u << 7;
constexpr uint32_t kLevelMax = 1023;

// DAC routing.
constexpr uint8_t kDacRouting42 = 42;
constexpr uint8_t kDacRouting43 = 43;
constexpr uint8_t kDacRoutingBit = 1u << 6;
constexpr uint8_t kDacOutputControl = 160;  // bit 0: the encoder
constexpr uint8_t kDacOutputSelect = 138;   // bits 2-3
constexpr uint32_t kOutputSelectField = register_field::kDac | 0x40 | 2;

}  // namespace tv_encoder
