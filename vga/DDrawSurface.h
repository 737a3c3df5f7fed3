// One DirectDraw surface of an adapter's device: locked once at creation to learn its address
// and pitch, which the buffer code then uses directly. Construction failures stay in the
// object (Ok, ErrorCode, ErrorSubCode) for the creator to report.
//
// This is the part that the device needs (the primary surface, the overlay probes and the
// primary's GDI DC); clippers, palettes, blits, overlays, flip chains and child rectangles
// belong here too and come with the buffer side.
#pragma once

#include <windows.h>

#include <ddraw.h>

#include <cstdint>

class DDrawDevice;

class DDrawSurface {
public:
    // Caps are DDSCAPS_ flags; a size of 0 x 0 takes DirectDraw's (the primary); a non-zero
    // attribute word asks for its pixel format. `existing` wraps a surface that someone else
    // made and owns. With `chromaFill` a YV12 overlay gets neutral chroma planes.
    DDrawSurface(DDrawDevice* device, DWORD caps, long sizeX, long sizeY, long bitsPerPixel,
                 uint32_t attribute, bool keepLocked, IDirectDrawSurface* existing,
                 bool chromaFill);
    virtual ~DDrawSurface();
    DDrawSurface(const DDrawSurface&) = delete;
    DDrawSurface& operator=(const DDrawSurface&) = delete;

    bool Ok() const { return ok_ != 0; }
    long ErrorCode() const { return errorCode_; }
    long ErrorSubCode() const { return errorSubCode_; }

    // The surface's BufferAttribute word, from its pixel format and caps (or as made).
    uint32_t Attribute() const { return attribute_; }
    void* HostAddress() const { return hostAddress_; }
    long Pitch() const { return pitch_; }
    long BitsPerPixel() const { return bitsPerPixel_; }
    // Width and height as DirectDraw gave them.
    long Width() const { return rect_.right - rect_.left; }
    long Height() const { return rect_.bottom - rect_.top; }
    // The description of the last lock: lpSurface, lPitch, size and pixel format.
    const DDSURFACEDESC& Desc() const { return desc_; }
    IDirectDrawSurface* Interface() const { return interface_; }
    DDrawDevice* Device() const { return device_; }

    // 15 or 16 for a 16-bit RGB format (bits set in R | G | B), the bit count for other RGB
    // formats, 0 without DDPF_RGB.
    long GetMaskDepth() const;

    // The surface's GDI DC, shared by its users and counted; 0 when DirectDraw gives none.
    HDC GetDc();
    // Gives the DC back when its last user releases it; true when DirectDraw took it back.
    bool ReleaseDc(HDC dc);
    long DcCount() const { return dcCount_; }

    bool Restore();
    bool IsLost();

private:
    // Everything after the surface exists: the first lock, the chroma fill, the format.
    void Attach(long sizeY, bool keepLocked, bool chromaFill);

    long ok_ = 0;
    long errorCode_ = 0;
    long errorSubCode_ = 0;
    uint32_t attribute_ = 0;
    void* hostAddress_ = nullptr;
    long pitch_ = 0;
    long bitsPerPixel_ = 0;
    DDrawDevice* device_;
    RECT rect_ = {0, 0, 0, 0};
    long locked_ = 0;
    HDC dc_ = nullptr;
    long dcCount_ = 0;
    DDSURFACEDESC desc_;
    IDirectDrawSurface* interface_ = nullptr;
    // Set when the interface is someone else's (a flip chain's back buffer).
    bool borrowed_ = false;
    // Serialises the DirectDraw calls on this object.
    CRITICAL_SECTION lock_;
};

// Driver pixel-format word (bits 8-13: PixelFormatCode; bit 30: overlay) to the pixel format
// a new surface asks for; false for a format that has no DirectDraw equivalent.
bool FormatToDDPixelFormat(uint32_t attribute, DDPIXELFORMAT* format);
// A surface description (pixel format and caps) to the BufferAttribute word; 0 for FOURCC,
// alpha, compressed, YUV and Z formats and for RGB masks the driver does not know.
uint32_t DDPixelFormatToFormat(const DDSURFACEDESC& desc);
