// CRTC 1: the VGA CRTC (index 0x1FD4, data 0x1FD5) and the chip's extension registers E0-E6
// (index 0x1FDE, data 0x1FDF), with the fields the layer uses.
#pragma once

#include <cstdint>

// VGA CRTC.
constexpr uint8_t kCrtcHTotal = 0x00;
constexpr uint8_t kCrtcHDisplayEnd = 0x01;
constexpr uint8_t kCrtcHBlankStart = 0x02;
constexpr uint8_t kCrtcHBlankEnd = 0x03;
constexpr uint8_t kCrtcHRetraceStart = 0x04;
constexpr uint8_t kCrtcHRetraceEnd = 0x05;
constexpr uint8_t kCrtcVTotal = 0x06;
constexpr uint8_t kCrtcOverflow = 0x07;
constexpr uint8_t kCrtcPresetRowScan = 0x08;
constexpr uint8_t kCrtcMaxScanLine = 0x09;
constexpr uint8_t kCrtcStartHigh = 0x0C;
constexpr uint8_t kCrtcStartLow = 0x0D;
constexpr uint8_t kCrtcVRetraceStart = 0x10;
constexpr uint8_t kCrtcVRetraceEnd = 0x11;
constexpr uint8_t kCrtcVDisplayEnd = 0x12;
constexpr uint8_t kCrtcOffset = 0x13;
constexpr uint8_t kCrtcVBlankStart = 0x15;
constexpr uint8_t kCrtcVBlankEnd = 0x16;
constexpr uint8_t kCrtcModeControl = 0x17;
constexpr uint8_t kCrtcLineCompare = 0x18;
constexpr uint8_t kCrtcRegisterCount = 25;  // 0x00-0x18

// Vertical retrace end: bit 7 protects registers 0-7 from writes.
constexpr uint8_t kVRetraceEndProtect = 1u << 7;
constexpr uint8_t kVRetraceEndMask = 0x0F;
// Horizontal blank end bit 5 sits in the retrace end register's bit 7.
constexpr uint8_t kHRetraceEndBlankBit5 = 1u << 7;
// Maximum scan line: bit 5 vertical blank start bit 9; the low bits the line replication.
constexpr uint8_t kMaxScanLineVBlank9 = 1u << 5;
constexpr uint8_t kMaxScanLineDoubled = 1;
// Mode control: byte mode with the line counter running once per line, or every second line.
constexpr uint8_t kModeControlNormal = 0xC3;
constexpr uint8_t kModeControlHalvedLines = 0xC7;

// Overflow register bits.
constexpr uint8_t kOverflowVTotal8 = 1u << 0;
constexpr uint8_t kOverflowVDisplayEnd8 = 1u << 1;
constexpr uint8_t kOverflowVTotal9 = 1u << 5;
constexpr uint8_t kOverflowVDisplayEnd9 = 1u << 6;
constexpr uint8_t kOverflowVRetraceStart8 = 1u << 2;
constexpr uint8_t kOverflowVBlankStart8 = 1u << 3;
constexpr uint8_t kOverflowVRetraceStart9 = 1u << 7;

// Extension registers.
constexpr uint8_t kCrtcExt0 = 0;
constexpr uint8_t kCrtcExt1 = 1;
constexpr uint8_t kCrtcExt2 = 2;
constexpr uint8_t kCrtcExt3 = 3;
constexpr uint8_t kCrtcExt5 = 5;
constexpr uint8_t kCrtcExt6 = 6;

// E0: start address bits 16-19 and 20, offset bits 8-9, interlace.
constexpr uint8_t kExt0StartMask = 0x0F;
constexpr uint8_t kExt0OffsetMask = 0x30;
constexpr uint8_t kExt0OffsetShift = 4;
constexpr uint8_t kExt0Start20 = 1u << 6;
constexpr uint8_t kExt0Interlace = 1u << 7;

constexpr uint8_t kExt1HTotal8 = 1u << 0;
constexpr uint8_t kExt1HBlankStart8 = 1u << 1;
constexpr uint8_t kExt1HRetraceStart8 = 1u << 2;
constexpr uint8_t kExt1HBlankEnd6 = 1u << 6;
constexpr uint8_t kExt1TimingHeld = 0x30;  // bits 4-5: either one and no timing runs
constexpr uint8_t kExt2VTotal10 = 1u << 0;
constexpr uint8_t kExt2VTotal11 = 1u << 1;
constexpr uint8_t kExt2VDisplayEnd10 = 1u << 2;
constexpr uint8_t kExt3NativeMode = 1u << 7;
constexpr uint8_t kExt3BytesPerPixelMask = 0x07;  // bytes per pixel minus 1

// Memory option dword 0x1E44: bits 22-23 the memory's kind, for the request priority.
constexpr uint32_t kMemoryOptionKindShift = 22;
constexpr uint32_t kMemoryOptionKindMask = 3;
