// Private escapes of the maker's display drivers (through ExtEscape), and the request block of
// their driver-request escape. Each is tested with QUERYESCSUPPORT before use: other display
// drivers answer none of them.
#pragma once

#include <cstdint>

namespace display_escapes {

// NT 4 driver. No input; output two u32: heads across, heads down.
constexpr int kQueryHeadGrid = 0x4F53547F;
// NT 4 driver. Input u32 0; output ten u32: head width, head height, desktop width, desktop
// height, bits per pixel, ..., refresh rate (word 9).
constexpr int kQueryDisplayMode = 0x4F5354ED;
// NT 4 driver. Input the head index; output u32 pitch in pixels.
constexpr int kQueryPitch = 0x4F535403;
// NT 4 driver. Input the head index; output u16 vendor, u16 device, u16 unused.
constexpr int kQueryPciIds = 0x4F535410;
// NT 4 driver. Input the head index; output fifteen u32: word 1 video memory in bytes,
// words 10 and 11 the head's column and row in the grid, word 14 the frame-buffer address
// (low four bits are flags).
constexpr int kQueryVgaInfo = 0x4F5354F0;

// Every driver of the maker: the desktop zoom. Input {kMakerDriverTag, factor}; output u32.
constexpr int kDesktopZoom = 0x8008;
// NT 4 driver: the desktop zoom. Input the u32 factor; no output.
constexpr int kDesktopZoomNt = 0x4F5354E9;

// Every driver of the maker: a request block in, an answer block out.
constexpr int kDriverRequest = 0x8009;
constexpr uint32_t kRequestHeadState = 0x40002;

struct DriverRequest {
    uint32_t code;
    uint32_t size;        // of this block, 16
    uint32_t answerSize;  // of the answer block
    uint32_t argument;
};

}  // namespace display_escapes
