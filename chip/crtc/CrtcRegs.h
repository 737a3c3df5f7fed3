// CRTC 1: the VGA CRTC (index 0x1FD4, data 0x1FD5) and the chip's extension registers E0-E6
// (index 0x1FDE, data 0x1FDF), with the fields the layer uses.
#pragma once

#include <cstdint>

// VGA CRTC.
constexpr uint8_t kCrtcHTotal = 0x00;
constexpr uint8_t kCrtcHDisplayEnd = 0x01;
constexpr uint8_t kCrtcVTotal = 0x06;
constexpr uint8_t kCrtcOverflow = 0x07;
constexpr uint8_t kCrtcMaxScanLine = 0x09;
constexpr uint8_t kCrtcVDisplayEnd = 0x12;

// Overflow register bits.
constexpr uint8_t kOverflowVTotal8 = 1u << 0;
constexpr uint8_t kOverflowVDisplayEnd8 = 1u << 1;
constexpr uint8_t kOverflowVTotal9 = 1u << 5;
constexpr uint8_t kOverflowVDisplayEnd9 = 1u << 6;

// Extension registers.
constexpr uint8_t kCrtcExt0 = 0;
constexpr uint8_t kCrtcExt1 = 1;
constexpr uint8_t kCrtcExt2 = 2;
constexpr uint8_t kCrtcExt3 = 3;
constexpr uint8_t kCrtcExt5 = 5;
constexpr uint8_t kCrtcExt6 = 6;

constexpr uint8_t kExt1HTotal8 = 1u << 0;
constexpr uint8_t kExt1TimingHeld = 0x30;  // bits 4-5: either one and no timing runs
constexpr uint8_t kExt2VTotal10 = 1u << 0;
constexpr uint8_t kExt2VTotal11 = 1u << 1;
constexpr uint8_t kExt2VDisplayEnd10 = 1u << 2;
constexpr uint8_t kExt3NativeMode = 1u << 7;
