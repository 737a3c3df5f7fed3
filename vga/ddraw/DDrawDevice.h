// One display adapter seen through DirectDraw: its own DDRAW.DLL reference, the DirectDraw
// object in the normal cooperative level, the display mode and capabilities at creation, the
// primary surface, and the overlay formats the adapter can make. Every surface, clipper,
// palette and blit of the driver goes through a device.
//
// Under the qor.ini switch "EmulateWinCeUnderlay" the device runs on the board's video scaler
// instead: no DirectDraw object, no primary surface, overlay formats and stretch limits from
// the scaler.
#pragma once

#include <windows.h>

#include <ddraw.h>

#include <cstdint>

class DDrawSurface;
class VideoScaler;

class DDrawDevice {
public:
    // Overlay formats the probe can find (OverlayFormats).
    static constexpr uint32_t kOverlayBgr32 = 0x10000;
    static constexpr uint32_t kOverlayYv12 = 0x2;
    static constexpr uint32_t kOverlayYuy2 = 0x8000000;
    static constexpr uint32_t kOverlayUyvy = 0x10000000;
    static constexpr uint32_t kOverlayRgb16 = 0x40;

    // `guid`: the adapter's DirectDraw GUID, null for the primary display driver. The creator
    // tests Ok and deletes a device that is not usable.
    explicit DDrawDevice(GUID* guid);
    virtual ~DDrawDevice();
    DDrawDevice(const DDrawDevice&) = delete;
    DDrawDevice& operator=(const DDrawDevice&) = delete;

    bool Ok() const { return ok_ != 0; }
    // The failure kept for the creator: 904/1 no DirectDraw, 904/2 no DirectDraw object.
    long ErrorCode() const { return errorCode_; }
    long ErrorSubCode() const { return errorSubCode_; }

    // The process-wide underlay-emulation flag, read again by every construction.
    static bool UnderlayEmulation();
    VideoScaler* Emulation() const { return emulation_; }

    uint32_t OverlayFormats() const { return overlayFormats_; }
    // Driver capabilities report an overlay with at least one visible overlay.
    bool SupportsOverlays() const;
    // In thousandths; 0 when DirectDraw gives no limit.
    DWORD MinOverlayStretch() const { return driverCaps_.dwMinOverlayStretch; }
    DWORD MaxOverlayStretch() const { return driverCaps_.dwMaxOverlayStretch; }
    // Adapters whose overlay scaler cannot be trusted get limits of 0 from their creator.
    void SetOverlayStretch(DWORD minimum, DWORD maximum);

    const DDCAPS_DX5& DriverCaps() const { return driverCaps_; }
    const DDCAPS_DX5& HelCaps() const { return helCaps_; }
    const DDSURFACEDESC& DisplayMode() const { return displayMode_; }
    // Both stay false: no device of this driver asks its surfaces for palettes.
    bool WantsDirectDrawPalette() const { return wantDirectDrawPalette_ != 0; }
    bool WantsGdiPalette() const { return wantGdiPalette_ != 0; }

    DDrawSurface* Primary() const { return primary_; }
    IDirectDraw* DirectDraw() const { return directDraw_; }
    IDirectDraw2* DirectDraw2() const { return directDraw2_; }

    // The primary surface's figures; each 0 without a primary surface.
    void* GetPrimaryAddress() const;
    long GetPrimaryPitch() const;
    long GetPrimaryWidth() const;
    long GetPrimaryHeight() const;
    long GetPrimaryBitCount() const;
    uint32_t GetPrimaryFormat() const;
    // 15 or 16 in the 16-bit modes, else the bit count; 0 without a primary surface.
    long GetPrimaryDepth() const;

    // Video memory of the given DDSCAPS_ kind through IDirectDraw2; false without one or
    // when DirectDraw refuses (both figures are then 0).
    bool GetAvailableVidMem(DWORD caps, DWORD* total, DWORD* free) const;

    // Mode 0 waits for the end of the vertical blank, -1 for its start; other modes do nothing.
    void WaitVerticalBlank(long mode, HANDLE event);
    void GetScanLine(DWORD* line);
    // Whether the display mode shows this depth (and, for a non-zero word, this format).
    bool SupportsDepth(long depth, uint32_t formatWord) const;

private:
    bool OpenDirectDraw(GUID* guid);
    void ProbeOverlayFormats(GUID* guid);

    VideoScaler* emulation_ = nullptr;
    long ok_ = 0;
    long errorCode_ = 0;
    long errorSubCode_ = 0;
    uint32_t overlayFormats_ = 0;
    long wantDirectDrawPalette_ = 0;
    long wantGdiPalette_ = 0;
    DDrawSurface* primary_ = nullptr;
    HMODULE ddrawModule_ = nullptr;
    FARPROC directDrawCreateProc_ = nullptr;
    IDirectDraw* directDraw_ = nullptr;
    IDirectDraw2* directDraw2_ = nullptr;
    DDSURFACEDESC displayMode_;
    DDCAPS_DX5 driverCaps_;
    DDCAPS_DX5 helCaps_;
};
