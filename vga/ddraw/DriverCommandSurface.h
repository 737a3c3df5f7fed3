// The maker's display drivers on the PvkK and PvkL chips learn of each video-memory surface
// through a private command surface: a surface of their own FOURCC whose memory starts with
// their tag and a command, and blits that carry a parameter block to them.
#pragma once

#include <windows.h>

#include <ddraw.h>

#include <cstdint>

namespace driver_notification {

// The fixed tag by which the display driver tells its command surfaces from any other.
inline constexpr uint32_t kCommandSurfaceTag[4] = {0x4F535430u, 0x9D3A61C5u, 0x27E84B0Fu,
                                                   0xC1D2E3F4u};
inline constexpr DWORD kCommandSurfaceFourCc = MAKEFOURCC('O', 'S', 'T', '0');

// The command surface over `parameters` (the driver reads the block's address from it), or
// null; a surface that could not be filled is released before null is answered.
IDirectDrawSurface* CreateDriverCommandSurface(IDirectDraw* directDraw, void* parameters);

// Tells the display driver that `surface` is registered (true) or unregistered. 0, or the
// step that failed (1: no command surface, 2: the buffer's Lock, 3 and 4: the blits); the
// command surface is released on every path. Callers ignore the result: a driver that does not
// listen changes nothing for the buffer.
int NotifyDriverOfSurface(IDirectDrawSurface* surface, IDirectDraw* directDraw, bool reg);

// Whether the adapter of these PCI ids gets the notifications.
bool WantsSurfaceNotifications(uint32_t vendor, uint32_t device);

}  // namespace driver_notification
