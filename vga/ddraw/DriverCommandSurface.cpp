/*
 * Builds an off-screen surface that carries commands to the display driver and uses it to announce
 * a buffer. NotifyDriverOfSurface owns a parameter block on its stack, has
 * CreateDriverCommandSurface store the block's address in the surface, and changes the block's
 * mode word between two blits. The surface must therefore be released before the block goes out of
 * scope.
 */
#include "vga/ddraw/DriverCommandSurface.h"

#include <cstring>

#include "vga/adapters/ChipIds.h"

namespace driver_notification {

namespace {

constexpr const uint32_t (&kTag)[4] = kCommandSurfaceTag;
constexpr DWORD kFourCc = kCommandSurfaceFourCc;
constexpr uint32_t kCommandOpen = 1;
constexpr uint32_t kCommandParameters = 2;
constexpr long kParameterBytes = 76;
// The block's 76 bytes make 19 words; index 13 is the word at byte 52.
constexpr int kModeWord = 13;
constexpr uint32_t kModeSurface = 0x10000;
constexpr uint32_t kModeRegister = 0x200000;
constexpr uint32_t kModeUnregister = 0x400000;

// Writes the tag and `command` at the start of the surface; `parameters` into word 6 when not
// null, and words 5-7 cleared when `clear`.
bool WriteCommand(IDirectDrawSurface* surface, uint32_t command, const void* parameters,
                  bool clear) {
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr)) || desc.lpSurface == nullptr) {
        return false;
    }
    uint32_t* words = static_cast<uint32_t*>(desc.lpSurface);
    std::memcpy(words, kTag, sizeof(kTag));
    words[4] = command;
    if (clear) {
        words[5] = words[6] = words[7] = 0;
    }
    if (parameters != nullptr) {
        words[6] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parameters));
    }
    return SUCCEEDED(surface->Unlock(desc.lpSurface));
}

}  // namespace

IDirectDrawSurface* CreateDriverCommandSurface(IDirectDraw* directDraw, void* parameters) {
    if (directDraw == nullptr) {
        return nullptr;
    }
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.dwWidth = 640;
    desc.dwHeight = 480;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
    desc.ddpfPixelFormat.dwSize = sizeof(desc.ddpfPixelFormat);
    desc.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    desc.ddpfPixelFormat.dwFourCC = kFourCc;
    desc.ddpfPixelFormat.dwRGBBitCount = 16;
    IDirectDrawSurface* surface = nullptr;
    if (FAILED(directDraw->CreateSurface(&desc, &surface, nullptr)) || surface == nullptr) {
        return nullptr;
    }
    // The open command goes first and clears words 5 to 7; the second write replaces the command
    // word and adds the address without clearing. A failed open ends the sequence, so the
    // parameters are not written after it.
    if (!WriteCommand(surface, kCommandOpen, nullptr, true) ||
        !WriteCommand(surface, kCommandParameters, parameters, false)) {
        surface->Release();
        return nullptr;
    }
    return surface;
}

int NotifyDriverOfSurface(IDirectDrawSurface* surface, IDirectDraw* directDraw, bool reg) {
    if (surface == nullptr) {
        return 2;
    }
    // Must outlive `command`, whose memory holds this stack address.
    uint32_t parameters[kParameterBytes / 4] = {};
    IDirectDrawSurface* command = CreateDriverCommandSurface(directDraw, parameters);
    if (command == nullptr) {
        return 1;
    }
    int step = 0;
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    // No pixel is touched between Lock and Unlock; a failure of either gives step 2 and skips both
    // blits.
    if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
        step = 2;
    } else if (FAILED(surface->Unlock(desc.lpSurface))) {
        step = 2;
    }
    if (step == 0) {
        // The block is shared by address, so each mode has to be stored before its blit. The first
        // blit reads from the buffer; the second copies the command surface onto itself to
        // register or unregister.
        parameters[kModeWord] = kModeSurface;
        if (FAILED(command->Blt(nullptr, surface, nullptr, DDBLT_WAIT, nullptr))) {
            step = 3;
        }
    }
    if (step == 0) {
        parameters[kModeWord] = reg ? kModeRegister : kModeUnregister;
        if (FAILED(command->Blt(nullptr, command, nullptr, DDBLT_WAIT, nullptr))) {
            step = 4;
        }
    }
    // The command surface is the display driver's channel, never the buffer's: it goes on
    // every path.
    command->Release();
    return step;
}

// PCI device ids are unique only within one vendor, so the vendor has to match too.
bool WantsSurfaceNotifications(uint32_t vendor, uint32_t device) {
    return vendor == chip_ids::kMakerVendor &&
           (device == chip_ids::kPvkK || device == chip_ids::kPvkL);
}

}  // namespace driver_notification
