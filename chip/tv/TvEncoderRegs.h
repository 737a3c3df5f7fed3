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

// More common registers.
constexpr uint8_t kTvRegSubcarrier = 0;  // 32 bits
constexpr uint8_t kTvReg6 = 6;
constexpr uint8_t kTvReg11 = 11;
constexpr uint8_t kTvReg33 = 33;
constexpr uint8_t kTvRegSenseLevel = 0x35;
constexpr uint8_t kTvReg37 = 37;
constexpr uint8_t kTvReg41 = 41;
constexpr uint8_t kTvRegLevels3C = 0x3C;

// The external encoder's own registers (0x80 and above); 16-bit ones low byte first.
constexpr uint8_t kExtPllM = 0x80;
constexpr uint8_t kExtPllN = 0x81;
constexpr uint8_t kExtPllP = 0x82;
constexpr uint8_t kExtSetting6First = 0x83;  // 0x83-0x8B
constexpr uint8_t kExtControl8C = 0x8C;
constexpr uint8_t kExtControl8D = 0x8D;
constexpr uint8_t kExtReset8E = 0x8E;  // and 0x8F
constexpr uint8_t kExtHScale = 0x90;
constexpr uint8_t kExtVScale = 0x91;
constexpr uint8_t kExtSetting1 = 0x93;
constexpr uint8_t kExtControl94 = 0x94;
constexpr uint8_t kExtControl95 = 0x95;
constexpr uint8_t kExtHTotal2 = 0x96;
constexpr uint8_t kExtTable98 = 0x98;
constexpr uint8_t kExtHSyncEnd = 0x9A;
constexpr uint8_t kExtHStart = 0x9C;
constexpr uint8_t kExtHActiveEnd = 0x9E;
constexpr uint8_t kExtHTotal = 0xA0;
constexpr uint8_t kExtVSyncEnd = 0xA2;
constexpr uint8_t kExtVStart = 0xA4;
constexpr uint8_t kExtVActiveEnd = 0xA6;
constexpr uint8_t kExtVTotal = 0xA8;
constexpr uint8_t kExtHPosition = 0xAA;
constexpr uint8_t kExtVPosition = 0xAC;
constexpr uint8_t kExtTableAE = 0xAE;
constexpr uint8_t kExtConnector = 0xB0;
constexpr uint8_t kExtControlB3 = 0xB3;
constexpr uint8_t kExtLoadSense = 0xB8;  // bits 0-3
constexpr uint8_t kExtControlB9 = 0xB9;
constexpr uint8_t kExtVOffset = 0xBE;
constexpr uint8_t kExtControlBF = 0xBF;
constexpr uint8_t kExtHOffset = 0xC2;
constexpr uint8_t kExtResetC6 = 0xC6;
constexpr uint8_t kExtControlD3 = 0xD3;
constexpr uint8_t kExtControlD4 = 0xD4;

// Register 0xB9.
constexpr uint8_t kB9Bit4 = 1u << 4;
constexpr uint8_t kB9On = 1u << 5;
