// One DirectDraw surface of an adapter's device: the primary surface, an off-screen or overlay
// surface holding a buffer's pixels, the front of a flip chain with two back buffers, or a
// rectangle of another surface (a child). The surface is locked once at creation to learn its
// address and pitch, which the buffer code then uses directly: DirectDraw keeps that address
// valid after the Unlock.
//
// Construction failures stay in the object (Ok, ErrorCode, ErrorSubCode) for the creator to
// report; blit, DC, overlay and flip failures answer false and are never reported here. Each
// object serialises its DirectDraw calls with a lock of its own.
#pragma once

#include <windows.h>

#include <ddraw.h>

#include <cstdint>

class DDrawClipper;
class DDrawDevice;
class DDrawPalette;
class OverlayKey;
class ClipRegionOps;

class DDrawSurface {
public:
    static constexpr long kClipRegionSize = 1632;

    // Caps are DDSCAPS_ flags; a size of 0 x 0 takes DirectDraw's (the primary); a non-zero
    // attribute word asks for its pixel format. `existing` wraps a surface that someone else
    // made and owns (a flip chain's back buffer). With `chromaFill` a YV12 overlay gets
    // neutral chroma planes. DDSCAPS_COMPLEX makes a flip chain with two back buffers.
    DDrawSurface(DDrawDevice* device, DWORD caps, long sizeX, long sizeY, long bitsPerPixel,
                 uint32_t attribute, bool keepLocked, IDirectDrawSurface* existing,
                 bool chromaFill);
    // A rectangle of `parent` (offsets in the parent's coordinates). It shares the root's
    // DirectDraw surface and must not outlive it. 907/2 without a parent.
    DDrawSurface(DDrawSurface* parent, long offsetX, long offsetY, long sizeX, long sizeY);
    virtual ~DDrawSurface();
    DDrawSurface(const DDrawSurface&) = delete;
    DDrawSurface& operator=(const DDrawSurface&) = delete;

    bool Ok() const { return ok_ != 0; }
    // 904/1 no device, 904/3 out of (video) memory, 907/1 format not mappable, 907/2 child
    // without a parent, 908/1 first lock failed, 908/2 creation failed, 908/3 no overlay
    // hardware.
    long ErrorCode() const { return errorCode_; }
    long ErrorSubCode() const { return errorSubCode_; }

    // The surface's BufferAttribute word, from its pixel format and caps (or as made: FOURCC
    // formats keep the word they were made with).
    uint32_t Attribute() const { return attribute_; }
    void* HostAddress() const { return hostAddress_; }
    // Only under the underlay emulation; 0 otherwise.
    uint32_t PhysicalAddress() const { return physicalAddress_; }
    long Pitch() const { return pitch_; }
    long BitsPerPixel() const { return bitsPerPixel_; }
    // Width and height as DirectDraw gave them (a child: as asked).
    long Width() const { return rect_.right - rect_.left; }
    long Height() const { return rect_.bottom - rect_.top; }
    // The surface's rectangle in its root's coordinates; (0, 0, width, height) for a surface
    // of its own.
    const RECT& Rect() const { return rect_; }
    // The description of the last lock: lpSurface, lPitch, size and pixel format.
    const DDSURFACEDESC& Desc() const { return desc_; }
    IDirectDrawSurface* Interface() const { return interface_; }
    DDrawDevice* Device() const { return device_; }
    DDrawSurface* Parent() const { return parent_; }
    // The top surface of a child, null for a surface of its own.
    DDrawSurface* Root() const { return root_; }
    bool Locked() const { return locked_ != 0; }
    // Back buffer 0 or 1 of a flip chain; null past the last one and for other surfaces.
    DDrawSurface* BackBuffer(int index) const;
    DDrawClipper* WindowClipper() const { return windowClipper_; }
    DDrawClipper* ClipListClipper() const { return clipListClipper_; }
    // The surface described to GDI and DrawDib (top-down); null when it could not be made.
    const BITMAPINFO* BitmapInfo() const { return bitmapInfo_; }
    // The core buffer standing for an overlay under the underlay emulation, 0 otherwise.
    long EmulationBuffer() const { return emulationBuffer_; }

    // 15 or 16 for a 16-bit RGB format (bits set in R | G | B), the bit count for other RGB
    // formats, 0 without DDPF_RGB.
    long GetMaskDepth() const;

    // The window clipper takes the window; false without a window clipper.
    bool SetClipWindow(HWND window);
    // Copies the entries into the colour table of BitmapInfo (mode non-zero: from `start`;
    // mode 4 wraps to entry 0 after (table size - shift) entries); true unless a palette
    // refuses them.
    bool SetPaletteEntries(const LOGPALETTE* palette, long mode, long start, long shift);

    // Blt of this surface (or `source`, null: all of it) onto `destination` (null rectangle:
    // all of it). A key with key mode 1 keys on the source colour, mode 2 (or no key) copies,
    // other modes blit nothing. With `clip` the destination is clipped by this surface's
    // window clipper, narrowed by `clipSource` when given; an empty clip answers true without
    // drawing. A lost surface is restored and the blit tried exactly once more.
    bool BlitTo(DDrawSurface* destination, const RECT* destinationRect, const RECT* sourceRect,
                const OverlayKey* key, bool clip, const ClipRegionOps* clipSource);
    // BlitTo without clipping: the forward copy of an overlay into the image under it.
    bool BlitToForward(DDrawSurface* destination, const RECT* destinationRect,
                       const RECT* sourceRect, const OverlayKey* key) {
        return BlitTo(destination, destinationRect, sourceRect, key, false, nullptr);
    }
    bool BlitToPrimaryClipped(const RECT* destinationRect, const RECT* sourceRect,
                              const OverlayKey* key, const ClipRegionOps* clipSource);
    // BlitTo the primary without a key and without clipping.
    bool BlitToPrimary(const RECT* destinationRect, const RECT* sourceRect);
    // Blt onto the primary clipped to `window`; true also when the window cannot be clipped
    // to (nothing is drawn then).
    bool BlitToWindow(const RECT* destinationRect, const RECT* sourceRect, HWND window);

    // The surface's GDI DC, shared by its users and counted (a child's is its root's); 0 when
    // DirectDraw gives none.
    HDC GetDc();
    // One user of `dc` fewer; DirectDraw gets the DC back with its last user. True whenever
    // the count went down, so that the caller forgets a DC it no longer holds.
    bool ReleaseDc(HDC dc);
    long DcCount() const { return dcCount_; }

    // Restore, then lock and unlock once; true only when all three succeed. HostAddress and
    // Pitch keep their values, Desc takes the new lock's.
    bool Restore();
    bool IsLost();

    // Shows (with `key`'s colour as destination key for key mode 1, hidden for key mode 2)
    // or hides this overlay on the primary. 0 when DirectDraw refused the update, else 1;
    // `result`, when given, receives DirectDraw's answer to the update (DD_OK when none was
    // asked).
    long UpdateOverlay(const RECT* sourceRect, const RECT* destinationRect, bool show,
                       const OverlayKey* key, HRESULT* result = nullptr);
    bool SetOverlayPosition(long x, long y);
    // Flips to back buffer 0 or 1, any other index to the next in the chain; waits while
    // DirectDraw is still drawing.
    bool Flip(long index);

    // On the primary: the pixel value the display gives `colour` (0x00BBGGRR); 0xFFFFFFFF
    // reads pixel (0, 0) as it is. 0xFFFFFFFF also when the surface cannot be locked.
    uint32_t MatchColor(uint32_t colour);

    // The window clipper's clip list into `buffer` (size in bytes in and out).
    bool GetClipList(RGNDATA* buffer, DWORD* size);

    // Process-wide: an overlay update failed or hid the overlay; the next shown update nudges
    // DirectDraw by updating once with rectangles one pixel narrower.
    static bool OverlayHiddenMark();
    static void SetOverlayHiddenMark(bool hidden);

private:
    // Everything after the surface exists: the first lock, the chroma fill, the format, the
    // companions, the back buffers.
    void Attach(DWORD caps, long sizeX, long sizeY, bool keepLocked, bool chromaFill);
    void MakeCompanions();
    void BuildBitmapInfo();
    void CollectBackBuffers(DWORD caps, long sizeX, long sizeY, bool keepLocked);
    static HRESULT WINAPI CollectBackBuffer(IDirectDrawSurface* surface, DDSURFACEDESC* desc,
                                            void* context);
    // The clipper the blit onto `destination` uses; false when nothing would be visible.
    bool AttachBlitClipper(DDrawSurface* destination, bool clip, const ClipRegionOps* clipSource);
    // The surface whose interface this one draws through: the root for a child.
    DDrawSurface* Top() { return root_ != nullptr ? root_ : this; }

    long ok_ = 0;
    long errorCode_ = 0;
    long errorSubCode_ = 0;
    uint32_t attribute_ = 0;
    void* hostAddress_ = nullptr;
    uint32_t physicalAddress_ = 0;
    long pitch_ = 0;
    long bitsPerPixel_ = 0;
    DDrawDevice* device_ = nullptr;
    DDrawSurface* parent_ = nullptr;
    DDrawSurface* root_ = nullptr;
    DDrawSurface* backBuffer_[2] = {nullptr, nullptr};
    IDirectDrawSurface* backBufferInterface_[2] = {nullptr, nullptr};
    DDrawClipper* windowClipper_ = nullptr;
    DDrawClipper* clipListClipper_ = nullptr;
    DDrawPalette* palette_ = nullptr;
    LOGPALETTE* logPalette_ = nullptr;
    HPALETTE gdiPalette_ = nullptr;
    BITMAPINFO* bitmapInfo_ = nullptr;
    RECT rect_ = {0, 0, 0, 0};
    long locked_ = 0;
    HDC dc_ = nullptr;
    long dcCount_ = 0;
    RGNDATA* clipRegion_ = nullptr;
    DDSURFACEDESC desc_;
    IDirectDrawSurface* interface_ = nullptr;
    long emulationBuffer_ = 0;
    // Set when the interface is someone else's (a flip chain's back buffer or a child).
    bool borrowed_ = false;
    CRITICAL_SECTION lock_;
};

// Driver pixel-format word (bits 8-13: PixelFormatCode; bit 30: overlay) to the pixel format
// a new surface asks for; false for a format that has no DirectDraw equivalent.
bool FormatToDDPixelFormat(uint32_t attribute, DDPIXELFORMAT* format);
// A surface description (pixel format and caps) to the BufferAttribute word; 0 for FOURCC,
// alpha, compressed, YUV and Z formats and for RGB masks the driver does not know.
uint32_t DDPixelFormatToFormat(const DDSURFACEDESC& desc);
