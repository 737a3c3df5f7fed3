// The record that the core hands to a window-event hook function of a display (hook types
// 0x20000002 before a window event and 0x10000002 after it): the core builds it from the
// display window's 160-byte window block. Hook functions are stdcall, called as
// function(record address, user data); their result is ignored.
#pragma once

#include <cstdint>

struct WindowEventRecord {
    int32_t libraryDisplay;  // the library-wide id of the display the event happened on
    int32_t hookType;        // 0x20000002 or 0x10000002
    int32_t event;           // 7 opened, 8 closed, 9 state, 13 zoom, 14 scroll, ... 19 clip
    int32_t parameter;       // the menu code for event 15, else the event's first value
    int32_t flags;           // the clip mode bits of event 19, else 0
    const void* region;      // RGNDATA of the visible region for paint events, else null
    int32_t window;          // the window the display is shown in
    int32_t rect[4];         // x, y, width, height of the event's rectangle
};

typedef void(__stdcall* WindowEventHook)(const WindowEventRecord* record, void* userData);

namespace window_block {
// Byte offsets of the 160-byte window block that the record is built from.
constexpr int kWindow = 0;
constexpr int kLibraryDisplay = 56;
constexpr int kHookType = 72;
constexpr int kEvent = 76;
constexpr int kRect = 80;
constexpr int kMenuCode = 112;
constexpr int kFirstValue = 116;
constexpr int kSize = 160;
}  // namespace window_block
