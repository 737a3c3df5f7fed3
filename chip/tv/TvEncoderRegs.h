// The TV encoders' registers as the layer reaches them: the common registers 0-62 that both
// encoders share, and the external encoder's own at 0x80 and above.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

// External encoder on I2C bus 1, at one of two addresses (write form).
constexpr uint32_t kTvEncoderBus = 1;
constexpr uint8_t kExtEncoderAddressA = 0x34;
constexpr uint8_t kExtEncoderAddressB = 0x36;
constexpr uint8_t kExtEncoderVersion = 0xB2;
constexpr uint32_t kExtEncoderSpeed = 100000;
constexpr int kExtEncoderAttempts = 3;

// Common registers.
constexpr uint8_t kTvRegLevels = 16;    // a 10-bit pair, copied to the pairs at 14 and 30
constexpr uint8_t kTvRegLevels14 = 14;
constexpr uint8_t kTvRegLevels30 = 30;
constexpr uint8_t kTvReg32 = 32;
constexpr uint8_t kTvReg34 = 34;
constexpr uint8_t kTvRegHold = 62;      // 1 holds the encoder while its sets are written

constexpr ChipStatus kExtEncoderReadFailed = 0xB0401121;
constexpr ChipStatus kExtEncoderWriteFailed = 0xB0402121;
constexpr ChipStatus kTvEncoderWriteAbsent = 0xB1B01060;
constexpr ChipStatus kTvEncoderReadAbsent = 0xB1B02060;
constexpr ChipStatus kTvEncoderReadBackDiffers = 0xB1B01220;
