// The video BIOS as the layer reads it through the frame-buffer aperture, and the parameter
// block's bytes that every layout shares.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

// The expansion ROM.
constexpr uint32_t kRomSignatureOffset = 0;
constexpr uint16_t kRomSignature = 0xAA55;
constexpr uint32_t kRomVersionByte = 5;
constexpr uint32_t kRomPciDataPointer = 0x18;
constexpr uint32_t kRomVgaSignatureOffset = 29;
constexpr uint32_t kRomVgaSignature = 0x4D424920;
constexpr uint32_t kRomWalkEnd = 128;
constexpr uint32_t kRomBoardByte = 0x7FF1;
constexpr uint32_t kRomBlockPointer = 0x7FFC;
constexpr uint32_t kRomBlockPointerLimit = 0x8000;
constexpr uint32_t kRomScanEnd = 0xFFFF;
constexpr uint32_t kPciDataSignature = 0x52494350;  // "PCIR"
constexpr uint32_t kPciDataVersion = 0x12;
constexpr uint32_t kBiosRomByteTv = 1u << 8;

// The parameter block.
constexpr uint8_t kBlockMark0 = 0x2E;
constexpr uint8_t kBlockMark1 = 0x41;
constexpr uint32_t kBlockLength = 2;
constexpr uint32_t kBlockMaxLength = 128;
constexpr uint8_t kOldBlockMark = 0x40;
constexpr uint32_t kOldBlockLength = 64;
constexpr uint32_t kBlockField3 = 3;
constexpr uint32_t kBlockStructureVersion = 4;
constexpr uint32_t kBlockField6 = 6;
constexpr uint32_t kBlockField10 = 10;
constexpr uint32_t kBlockSerial = 12;
constexpr uint32_t kBlockSerialLength = 16;
constexpr uint32_t kBlockBiosVersion = 34;
constexpr uint8_t kClockNotGiven = 255;

constexpr ChipStatus kBiosVersionMissing = 0xB0102170;
