// What the VGA identification sources share among their files.
#pragma once

#include <cstdint>

namespace vga_info {

struct DesktopMode {
    long width = 0;
    long height = 0;
    long bitsPerPixel = 0;
};

// HORZRES, VERTRES and BITSPIXEL of the screen DC.
DesktopMode ScreenMode();
// Both are multiples (a zero size is none).
bool ModeIsMultipleOf(const DesktopMode& mode, long width, long height);

// Through the core's PCI access on `system`: whether the instance of the device is present, and
// one configuration dword of it (false when it cannot be read).
bool PciFind(long system, uint32_t vendor, uint32_t device, long instance);
bool PciReadDword(long system, uint32_t vendor, uint32_t device, long instance, long reg,
                  uint32_t* value);

// Windows 9x: the chip device id that the maker's display driver names, 0 when no driver of
// the maker answers.
uint32_t ProbeMakerChip9x();

// The 15- or 16-bit format that the maker's display settings in the registry choose ("HicolorMode"
// "0" is RGB15); RGB16 when they say nothing else.
uint32_t HicolorFormatFromRegistry();

// The process runs on Windows 9x (the high bit of GetVersion).
bool RunningWin9x();

}  // namespace vga_info
