// CRTC 2, the second head's controller: dwords of the register aperture.
#pragma once

#include <cstdint>

constexpr uint32_t kRegCrtc2Control = 0x3C10;
constexpr uint32_t kRegCrtc2Horizontal = 0x3C14;
constexpr uint32_t kRegCrtc2HSync = 0x3C18;
constexpr uint32_t kRegCrtc2Vertical = 0x3C1C;
constexpr uint32_t kRegCrtc2VSync = 0x3C20;
constexpr uint32_t kRegCrtc2Preload = 0x3C24;
// Start addresses: the first line's and the second line's of each plane.
constexpr uint32_t kRegCrtc2Plane1Second = 0x3C28;
constexpr uint32_t kRegCrtc2Plane1First = 0x3C2C;
constexpr uint32_t kRegCrtc2Plane3Second = 0x3C30;
constexpr uint32_t kRegCrtc2Plane3First = 0x3C34;
constexpr uint32_t kRegCrtc2Plane2Second = 0x3C38;
constexpr uint32_t kRegCrtc2Plane2First = 0x3C3C;
constexpr uint32_t kRegCrtc2Offset = 0x3C40;
constexpr uint32_t kRegCrtc2Lines = 0x3C44;
constexpr uint32_t kRegCrtc2DataControl = 0x3C4C;

// Control.
constexpr uint32_t kCrtc2On = 1u << 0;
constexpr uint32_t kCrtc2Reset = 1u << 3;
constexpr uint32_t kCrtc2Bit20 = 1u << 20;
constexpr uint32_t kCrtc2Bit25 = 1u << 25;
constexpr uint32_t kCrtc2FormatShift = 21;
constexpr uint32_t kCrtc2FormatMask = 7u << kCrtc2FormatShift;

// Lines: bits 16-27.
constexpr uint32_t kCrtc2LinesShift = 16;
constexpr uint32_t kCrtc2LinesMask = 0xFFFu << kCrtc2LinesShift;

constexpr uint32_t kCrtc2DataControlMask = 0xFF;
