/*
 * Wraps a DirectDraw surface, or a scaler buffer under emulation, and performs blits, overlay
 * updates, flips, DC access and colour matching on it. A root creates or borrows an interface,
 * locks it once to learn address, pitch and size, and then builds its clippers, clip region and
 * bitmap header. A child is a rectangle of its root: it uses the root's interface, and its
 * rectangles are shifted into root coordinates before a blit. Blits that find a surface lost
 * restore it and try once more.
 */
#include "vga/ddraw/DDrawSurface.h"

#include <cstring>
#include <new>

#include "command/CoreApi.h"
#include "display/window/image/DibSection.h"
#include "dualhead/VideoScaler.h"
#include "vga/ddraw/DDrawClipper.h"
#include "vga/ddraw/DDrawDevice.h"
#include "vga/ddraw/DDrawPalette.h"
#include "vga/ddraw/LiveSurfaces.h"
#include "vga/driver/OsVersion.h"
#include "vga/ddraw/OverlayKey.h"

namespace {

// Marks an overlay in the attribute word. Together with the 8-bit code it means a YV12 surface
// rather than a palettised one.
constexpr uint32_t kOverlayBit = 0x40000000;

// Keeps bits 8 to 13: 0x40000200 gives 0x200 and 0x21100 gives 0x1100.
uint32_t FormatCode(uint32_t attribute) { return attribute & 0x3F00; }

// Pixel-format codes (bits 8-13 of the attribute word).
constexpr uint32_t kMono1 = 0x100;
constexpr uint32_t kMono8 = 0x200;
constexpr uint32_t kRgb15 = 0x600;
constexpr uint32_t kRgb16 = 0x700;
constexpr uint32_t kRgb24 = 0x800;
constexpr uint32_t kRgb32 = 0x900;
constexpr uint32_t kRgbx32 = 0xA00;
constexpr uint32_t kBgr15 = 0xE00;
constexpr uint32_t kBgr16 = 0xF00;
constexpr uint32_t kBgr24 = 0x1000;
constexpr uint32_t kBgr32 = 0x1100;
constexpr uint32_t kXbgr32 = 0x1200;
constexpr uint32_t kYuy2 = 0x1C00;
constexpr uint32_t kUyvy = 0x1D00;

// Set when an overlay update failed or hid the overlay (one byte for the process, written
// without a lock: a lost nudge only costs one narrower update).
volatile bool OverlayHidden = false;

// DirectDraw answers DDERR_WASSTILLDRAWING only while the accelerator is busy; a board that
// never gets done must not hang the caller.
constexpr DWORD kStillDrawingLimitMs = 1000;

void SetRgb(DDPIXELFORMAT* format, DWORD bits, DWORD red, DWORD green, DWORD blue) {
    format->dwFlags = DDPF_RGB;
    format->dwRGBBitCount = bits;
    format->dwRBitMask = red;
    format->dwGBitMask = green;
    format->dwBBitMask = blue;
    format->dwRGBAlphaBitMask = 0;
}

void SetFourCc(DDPIXELFORMAT* format, DWORD code) {
    format->dwFlags = DDPF_FOURCC;
    format->dwFourCC = code;
}

// Scoped hold on a surface's critical section. The same thread may enter again, which methods rely
// on: MatchColor calls GetDc, and GetDc calls Restore, with the lock already held.
class SurfaceLock {
public:
    explicit SurfaceLock(CRITICAL_SECTION* lock) : lock_(lock) { EnterCriticalSection(lock_); }
    ~SurfaceLock() { LeaveCriticalSection(lock_); }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

// A rectangle of a child in its root's coordinates: null means the child's whole rectangle.
RECT InRoot(const RECT* rect, const RECT& child) {
    if (rect == nullptr) {
        return child;
    }
    // A child's rectangle is already in root coordinates, so one shift is enough at any nesting
    // depth: {10, 10, 30, 30} in a child at (100, 50) becomes {110, 60, 130, 80}.
    RECT moved = *rect;
    OffsetRect(&moved, child.left, child.top);
    return moved;
}

// True only for a surface that was lost and came back; null is accepted.
bool RestoreIfLost(DDrawSurface* surface) {
    return surface != nullptr && surface->IsLost() && surface->Restore();
}

}  // namespace

// Describes a format for CreateSurface. The structure is cleared even when the answer is false. It
// is not the full inverse of DDPixelFormatToFormat: code 0x900, for one, is recognised there but
// cannot be requested here.
bool FormatToDDPixelFormat(uint32_t attribute, DDPIXELFORMAT* format) {
    std::memset(format, 0, sizeof(*format));
    format->dwSize = sizeof(*format);
    switch (FormatCode(attribute)) {
    case kMono8:
        if ((attribute & kOverlayBit) != 0) {
            // An 8-bit overlay is shown as the luma plane of a YV12 surface.
            SetFourCc(format, MAKEFOURCC('Y', 'V', '1', '2'));
        } else {
            format->dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
            format->dwRGBBitCount = 8;
        }
        return true;
    case kRgb15: SetRgb(format, 16, 0x7C00, 0x3E0, 0x1F); return true;
    case kRgb16: SetRgb(format, 16, 0xF800, 0x7E0, 0x1F); return true;
    case kBgr24: SetRgb(format, 24, 0xFF0000, 0xFF00, 0xFF); return true;
    case kBgr32: SetRgb(format, 32, 0xFF0000, 0xFF00, 0xFF); return true;
    case kYuy2: SetFourCc(format, MAKEFOURCC('Y', 'U', 'Y', '2')); return true;
    case kUyvy: SetFourCc(format, MAKEFOURCC('U', 'Y', 'V', 'Y')); return true;
    default: return false;
    }
}

// Builds an attribute word from what DirectDraw reports. FOURCC and other non-RGB formats give 0,
// which callers take as a sign to keep the word they had. An RGB layout outside the table leaves
// the format code at 0, but the word is still non-zero because of the memory and type bits.
uint32_t DDPixelFormatToFormat(const DDSURFACEDESC& desc) {
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    if ((desc.dwFlags & DDSD_PIXELFORMAT) == 0 ||
        (pf.dwFlags & (DDPF_FOURCC | DDPF_ALPHA | DDPF_COMPRESSED | DDPF_YUV | DDPF_ZBUFFER)) != 0) {
        return 0;
    }
    struct RgbLayout {
        DWORD bits, red, green, blue;
        uint32_t format;
    };
    // All three masks and the bit count must match exactly, since the same depth occurs with
    // several channel orders.
    static const RgbLayout kLayouts[] = {
        {32, 0xFF000000, 0xFF0000, 0xFF00, kXbgr32}, {32, 0xFF0000, 0xFF00, 0xFF, kBgr32},
        {32, 0xFF00, 0xFF0000, 0xFF000000, kRgb32},  {32, 0xFF, 0xFF00, 0xFF0000, kRgbx32},
        {24, 0xFF0000, 0xFF00, 0xFF, kBgr24},        {24, 0xFF, 0xFF00, 0xFF0000, kRgb24},
        {16, 0x7C00, 0x3E0, 0x1F, kRgb15},           {16, 0x3E, 0x7C0, 0xF800, kBgr15},
        {16, 0xF800, 0x7E0, 0x1F, kRgb16},           {16, 0x1F, 0x7E0, 0xF800, kBgr16},
    };
    uint32_t format = 0;
    if ((pf.dwFlags & DDPF_PALETTEINDEXED1) != 0 && pf.dwRGBBitCount == 1) {
        format = kMono1;
    } else if ((pf.dwFlags & DDPF_PALETTEINDEXED8) != 0 && pf.dwRGBBitCount == 8) {
        format = kMono8;
    } else if ((pf.dwFlags & DDPF_RGB) != 0) {
        for (const RgbLayout& layout : kLayouts) {
            if (pf.dwRGBBitCount == layout.bits && pf.dwRBitMask == layout.red &&
                pf.dwGBitMask == layout.green && pf.dwBBitMask == layout.blue) {
                format = layout.format;
                break;
            }
        }
    }
    // Worked example: a 32-bit surface with red in 0xFF0000, in plain video memory, gives 0x1100,
    // then 0x280000 and 0x80, then 0x4800000 and 0x20000, together 0x4AA1180.
    uint32_t word = format;
    const DWORD caps = desc.ddsCaps.dwCaps;
    if ((caps & DDSCAPS_VIDEOMEMORY) != 0) {
        word |= 0x280000;  // video memory and its companion
        const bool overlay = (caps & DDSCAPS_OVERLAY) != 0;
        if ((caps & DDSCAPS_COMPLEX) != 0) {
            word |= overlay ? 0x50000000 : 0x10000080;  // flip chain
        } else {
            word |= overlay ? 0x40000000 : 0x80;
        }
    }
    // Whatever is not marked as system memory gets the second set of bits, even when DirectDraw
    // names neither kind.
    word |= (caps & DDSCAPS_SYSTEMMEMORY) != 0 ? 0x6900000 : 0x4800000;
    word |= format == kMono8 || format == kMono1 ? 0x40000 : 0x20000;
    return word;
}

// Takes one of three ways: a scaler buffer under emulation, an interface that someone else owns
// (`existing`), or a newly created surface. The last two meet in Attach, which sets ok_ once the
// surface could be locked.
DDrawSurface::DDrawSurface(DDrawDevice* device, DWORD caps, long sizeX, long sizeY,
                           long bitsPerPixel, uint32_t attribute, bool keepLocked,
                           IDirectDrawSurface* existing, bool chromaFill)
    : bitsPerPixel_(bitsPerPixel), device_(device) {
    // Initialised before the first return, because the destructor deletes it whatever happened
    // here.
    InitializeCriticalSection(&lock_);
    std::memset(&desc_, 0, sizeof(desc_));
    desc_.dwSize = sizeof(desc_);
    rect_.right = sizeX;
    rect_.bottom = sizeY;
    // Holds the requested word for now. Attach needs it for the chroma fill and afterwards
    // replaces it with the word for the surface actually made, if there is one.
    attribute_ = attribute;
    if (device == nullptr) {
        errorCode_ = 904;
        errorSubCode_ = 1;
        return;
    }
    if (DDrawDevice::UnderlayEmulation()) {
        // The video scaler's buffers stand for overlays; nothing else can be made.
        VideoScaler* scaler = device->Emulation();
        if ((attribute & kOverlayBit) == 0 || scaler == nullptr) {
            return;
        }
        emulationBuffer_ = scaler->Allocate(0x10000001, FormatCode(attribute) == kMono8 ? 1 : 3,
                                            sizeX, sizeY, 8, static_cast<long>(attribute | 4));
        if (emulationBuffer_ == 0) {
            return;
        }
        // The buffer inquiry writes the address as a 32-bit value, so it is received in one and
        // then widened to a pointer.
        uint32_t host = 0;
        CoreBufInquire(emulationBuffer_, static_cast<long>(0x80000000u), &host);
        CoreBufInquire(emulationBuffer_, 0x40000000, &physicalAddress_);
        CoreBufInquire(emulationBuffer_, 0x08000000, &pitch_);
        hostAddress_ = reinterpret_cast<void*>(static_cast<uintptr_t>(host));
        ok_ = 1;
        return;
    }
    if (device->DirectDraw() == nullptr) {
        errorCode_ = 904;
        errorSubCode_ = 1;
        return;
    }
    if (existing != nullptr) {
        interface_ = existing;
        // Set before Attach, so the interface stays with its owner even when the lock fails.
        borrowed_ = true;
        Attach(caps, sizeX, sizeY, keepLocked, chromaFill);
        return;
    }
    DDSURFACEDESC request;
    std::memset(&request, 0, sizeof(request));
    request.dwSize = sizeof(request);
    request.dwFlags = DDSD_CAPS;
    request.ddsCaps.dwCaps = caps;
    if ((caps & DDSCAPS_COMPLEX) != 0) {
        request.dwFlags |= DDSD_BACKBUFFERCOUNT;
        // Two back buffers, to match the two slots that CollectBackBuffers fills.
        request.dwBackBufferCount = 2;
    }
    // 0 x 0 leaves the size to DirectDraw, as for the primary surface. One zero side, such as 640
    // x 0, is refused below.
    if (sizeX != 0 || sizeY != 0) {
        if (sizeX <= 0 || sizeY <= 0) {
            // DirectDraw would read a negative size as a huge one.
            errorCode_ = 908;
            errorSubCode_ = 2;
            return;
        }
        request.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
        request.dwWidth = static_cast<DWORD>(sizeX);
        request.dwHeight = static_cast<DWORD>(sizeY);
    }
    // An attribute of 0 leaves the pixel format to DirectDraw.
    if (attribute != 0) {
        if (!FormatToDDPixelFormat(attribute, &request.ddpfPixelFormat)) {
            errorCode_ = 907;
            errorSubCode_ = 1;
            return;
        }
        request.dwFlags |= DDSD_PIXELFORMAT;
    }
    const HRESULT created = device->DirectDraw()->CreateSurface(&request, &interface_, nullptr);
    if (FAILED(created) || interface_ == nullptr) {
        interface_ = nullptr;
        // Lack of memory gets its own code, 904/3, so that the creator can tell it from a request
        // DirectDraw rejects.
        if (created == E_OUTOFMEMORY || created == DDERR_OUTOFVIDEOMEMORY) {
            errorCode_ = 904;
            errorSubCode_ = 3;
        } else {
            errorCode_ = 908;
            errorSubCode_ = created == DDERR_NOOVERLAYHW ? 3 : 2;
        }
        return;
    }
    Attach(caps, sizeX, sizeY, keepLocked, chromaFill);
    // Only the front of a flip chain that came up is registered; its back buffers are made from
    // existing interfaces and return earlier.
    if (ok_ != 0 && (caps & DDSCAPS_COMPLEX) != 0) {
        live_surfaces::Add(this);
    }
}

// Makes a child that shows part of its parent's memory. It keeps plain pointers to parent and root
// without a reference, so it must be destroyed before them.
DDrawSurface::DDrawSurface(DDrawSurface* parent, long offsetX, long offsetY, long sizeX,
                           long sizeY) {
    InitializeCriticalSection(&lock_);
    std::memset(&desc_, 0, sizeof(desc_));
    desc_.dwSize = sizeof(desc_);
    borrowed_ = true;
    if (parent == nullptr) {
        errorCode_ = 907;
        errorSubCode_ = 2;
        return;
    }
    parent_ = parent;
    // A child of a child points straight at the topmost surface, so the root is one step away from
    // any depth.
    root_ = parent->root_ != nullptr ? parent->root_ : parent;
    device_ = parent->device_;
    rect_ = {offsetX, offsetY, offsetX + sizeX, offsetY + sizeY};
    // The parent's corner is added, which puts the rectangle in root coordinates: offset (10, 20)
    // in a parent at (100, 50) gives (110, 70).
    OffsetRect(&rect_, parent->rect_.left, parent->rect_.top);
    // A rectangle reaching past its parent would hand out memory the parent does not own.
    if (sizeX <= 0 || sizeY <= 0 || offsetX < 0 || offsetY < 0 ||
        offsetX > parent->Width() - sizeX || offsetY > parent->Height() - sizeY) {
        return;
    }
    if (DDrawDevice::UnderlayEmulation()) {
        long child = 0;
        // A parent without a buffer leaves `child` at 0, and the construction ends without Ok.
        if (parent->emulationBuffer_ != 0) {
            CoreBufChild2d(parent->emulationBuffer_, offsetX, offsetY, sizeX, sizeY, &child);
        }
        if (child == 0) {
            return;
        }
        emulationBuffer_ = child;
        attribute_ = parent->attribute_;
        bitsPerPixel_ = parent->bitsPerPixel_;
        uint32_t host = 0;
        CoreBufInquire(child, static_cast<long>(0x80000000u), &host);
        CoreBufInquire(child, 0x40000000, &physicalAddress_);
        CoreBufInquire(child, 0x08000000, &pitch_);
        hostAddress_ = reinterpret_cast<void*>(static_cast<uintptr_t>(host));
        ok_ = 1;
        return;
    }
    // No DirectDraw surface is made for a child: it works through the root's interface, and
    // borrowed_ keeps the destructor from releasing it.
    interface_ = root_->interface_;
    if (interface_ == nullptr || parent->hostAddress_ == nullptr) {
        return;
    }
    ok_ = 1;
    // Pitch and pixel format stay those of the parent; only the size and the address differ.
    desc_ = parent->desc_;
    desc_.dwWidth = static_cast<DWORD>(sizeX);
    desc_.dwHeight = static_cast<DWORD>(sizeY);
    // FOURCC surfaces report no RGB bit count: their x offset goes by the format's own bits.
    long bits = static_cast<long>(desc_.ddpfPixelFormat.dwRGBBitCount);
    if (bits == 0) {
        bits = parent->bitsPerPixel_;
    }
    // The parent's address already includes its own offset, so this one is relative to the parent.
    // With a pitch of 2560 and 32 bits, offset (10, 2) lies 2 * 2560 + 10 * 4 = 5160 bytes further
    // on.
    hostAddress_ = static_cast<uint8_t*>(parent->hostAddress_) +
                   static_cast<ptrdiff_t>(offsetY) * desc_.lPitch +
                   static_cast<ptrdiff_t>(offsetX) * (bits / 8);
    desc_.lpSurface = hostAddress_;
    pitch_ = desc_.lPitch;
    const uint32_t fromDesc = DDPixelFormatToFormat(desc_);
    // A FOURCC description gives 0, and the child then takes over its parent's word.
    attribute_ = fromDesc != 0 ? fromDesc : parent->attribute_;
    bitsPerPixel_ = parent->bitsPerPixel_;
    MakeCompanions();
}

// Common end of construction for created and borrowed interfaces. Locking is how the address,
// pitch and real size become known, so a surface that cannot be locked is not usable and gets
// 908/1.
void DDrawSurface::Attach(DWORD caps, long sizeX, long sizeY, bool keepLocked, bool chromaFill) {
    if (FAILED(interface_->Lock(nullptr, &desc_, DDLOCK_WAIT, nullptr))) {
        errorCode_ = 908;
        errorSubCode_ = 1;
        return;
    }
    // Stays 1 when the unlock further down is skipped or fails; the destructor then unlocks a
    // surface it owns.
    locked_ = 1;
    ok_ = 1;
    hostAddress_ = desc_.lpSurface;
    pitch_ = desc_.lPitch;
    if (chromaFill && (attribute_ & kOverlayBit) != 0 && FormatCode(attribute_) == kMono8 &&
        hostAddress_ != nullptr && sizeY > 0) {
        // YV12: the two chroma planes after the luma plane take half its rows (rounded up);
        // 128 is no colour, so the overlay shows the 8-bit image as grey.
        const long rows = sizeY / 2 + (sizeY % 2);
        // Must happen while the surface is locked. For 480 rows with a pitch of 640 the fill
        // starts at byte 307200 and covers 240 * 640 = 153600 bytes, which is both half-pitch
        // planes.
        std::memset(static_cast<uint8_t*>(hostAddress_) + sizeY * pitch_, 128,
                    static_cast<size_t>(rows * pitch_));
    }
    // With keepLocked the lock stays in place, so hostAddress_ remains mapped for the caller.
    if (!keepLocked && SUCCEEDED(interface_->Unlock(nullptr))) {
        locked_ = 0;
    }
    // The real size replaces the requested one, which was 0 x 0 for the primary.
    rect_.right = rect_.left + static_cast<long>(desc_.dwWidth);
    rect_.bottom = rect_.top + static_cast<long>(desc_.dwHeight);
    // Has to come after the chroma test above, which looks at the requested word.
    const uint32_t fromDesc = DDPixelFormatToFormat(desc_);
    if (fromDesc != 0) {
        attribute_ = fromDesc;
    }
    // The companions read desc_ and attribute_, so both must be final by now.
    MakeCompanions();
    if ((caps & DDSCAPS_COMPLEX) != 0) {
        CollectBackBuffers(caps, sizeX, sizeY, keepLocked);
    }
}

// Builds the helpers of a root or a child. None of them decides whether the surface is Ok: a
// clipper that failed is dropped and its pointer stays null, which the blit and clip methods test
// for.
void DDrawSurface::MakeCompanions() {
    windowClipper_ = new (std::nothrow) DDrawClipper(this);
    if (windowClipper_ != nullptr && !windowClipper_->Ok()) {
        delete windowClipper_;
        windowClipper_ = nullptr;
    }
    clipListClipper_ = new (std::nothrow) DDrawClipper(this);
    if (clipListClipper_ != nullptr && !clipListClipper_->Ok()) {
        delete clipListClipper_;
        clipListClipper_ = nullptr;
    }
    // Zeroed buffer of fixed size for a narrowed clip list. Without it AttachBlitClipper falls
    // back to the window clipper.
    clipRegion_ = static_cast<RGNDATA*>(LocalAlloc(LPTR, kClipRegionSize));
    // No device of this driver asks its surfaces for a GDI or a DirectDraw palette.
    if (device_ != nullptr && device_->WantsDirectDrawPalette() && root_ == nullptr) {
        palette_ = new (std::nothrow) DDrawPalette(this, nullptr);
        if (palette_ != nullptr && !palette_->Ok()) {
            delete palette_;
            palette_ = nullptr;
        }
    }
    BuildBitmapInfo();
}

// Prepares a DIB header that describes the surface's memory to GDI. It needs the locked
// description for pitch, height and bit count.
void DDrawSurface::BuildBitmapInfo() {
    const uint32_t format = FormatCode(attribute_);
    long entries = 0;
    bool masks = false;
    if (format == kMono8) {
        entries = 256;
    } else if (format == kMono1) {
        entries = 2;
    } else if (format == kRgb15 || format == kRgb16 || format == kYuy2 || format == kUyvy) {
        // With BI_BITFIELDS the three entries after the header are the red, green and blue masks,
        // not colours.
        entries = 3;
        masks = true;
    }
    const size_t size = sizeof(BITMAPINFOHEADER) + static_cast<size_t>(entries) * sizeof(RGBQUAD);
    bitmapInfo_ = static_cast<BITMAPINFO*>(LocalAlloc(LPTR, size));
    if (bitmapInfo_ == nullptr) {
        return;
    }
    long bits = static_cast<long>(desc_.ddpfPixelFormat.dwRGBBitCount);
    // A description without an RGB bit count is laid out as one byte per pixel, so the width comes
    // out as the pitch.
    if (bits == 0) {
        bits = 8;
    }
    const long height = static_cast<long>(desc_.dwHeight);
    BITMAPINFOHEADER& header = bitmapInfo_->bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    // The width comes from the pitch and not from the visible width, so that GDI steps from row to
    // row correctly. A pitch of 2560 at 32 bits gives 640 pixels; a pitch of 80 at 1 bit also
    // gives 640.
    header.biWidth = bits >= 8 ? desc_.lPitch / (bits / 8) : desc_.lPitch * 8;
    // A negative height marks the rows as running from top to bottom, as they do in the surface.
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    header.biCompression = masks ? BI_BITFIELDS : BI_RGB;
    header.biSizeImage = static_cast<DWORD>(desc_.lPitch * height);
    header.biXPelsPerMeter = 11803;
    header.biYPelsPerMeter = 11803;
    // SetPaletteEntries reads this back as the length of the colour table.
    header.biClrUsed = static_cast<DWORD>(entries);
    header.biClrImportant = static_cast<DWORD>(entries);
    // The colour table as a shown image of these bits per pixel has it: a grey ramp, black
    // and white, or the 16-bit masks.
    const bool rgb15 = bitsPerPixel_ == 15 || format == kRgb15;
    // Both 16-bit layouts say 16 in the header, so the table is asked for by 15 or 16 to get the
    // right masks.
    FillDibColorTable(bitmapInfo_, masks ? (rgb15 ? 15 : 16) : bits, 0, entries, 0);
}

// Enumeration callback; `context` is the front surface. It stores an interface in the first free
// slot unless it is the front itself or already stored. When both slots are taken, further
// surfaces are passed over.
HRESULT WINAPI DDrawSurface::CollectBackBuffer(IDirectDrawSurface* surface, DDSURFACEDESC*,
                                               void* context) {
    DDrawSurface* front = static_cast<DDrawSurface*>(context);
    bool added = false;
    if (surface != front->interface_ && surface != front->backBufferInterface_[0] &&
        surface != front->backBufferInterface_[1]) {
        for (IDirectDrawSurface*& entry : front->backBufferInterface_) {
            if (entry == nullptr) {
                entry = surface;
                added = true;
                break;
            }
        }
    }
    // Only a surface seen for the first time is followed: the chain closes on the front.
    if (added) {
        // The front leads to the first back buffer, that one to the second, and the second back to
        // the front, which is not added and so ends the recursion.
        surface->EnumAttachedSurfaces(front, &DDrawSurface::CollectBackBuffer);
    }
    // The chain's front holds the back buffers.
    surface->Release();
    // Lets the enumeration go on to the next attached surface.
    return DDENUMRET_OK;
}

void DDrawSurface::CollectBackBuffers(DWORD caps, long sizeX, long sizeY, bool keepLocked) {
    interface_->EnumAttachedSurfaces(this, &DDrawSurface::CollectBackBuffer);
    for (int i = 0; i < 2; ++i) {
        if (backBufferInterface_[i] == nullptr) {
            continue;
        }
        // The wrapper borrows the interface. DDSCAPS_COMPLEX is taken out of its caps so that
        // Attach does not collect the chain again from the back buffer.
        DDrawSurface* back = new (std::nothrow)
            DDrawSurface(device_, caps & ~static_cast<DWORD>(DDSCAPS_COMPLEX), sizeX, sizeY,
                         bitsPerPixel_, attribute_, keepLocked, backBufferInterface_[i], true);
        if (back != nullptr && !back->Ok()) {
            delete back;
            back = nullptr;
        }
        // May be null when the wrapper failed; Flip uses the stored interface and still reaches
        // that buffer.
        backBuffer_[i] = back;
    }
}

// Takes things down in reverse dependency: DC, palette, clippers and back buffers all still use an
// interface, so the surface's own is released last.
DDrawSurface::~DDrawSurface() {
    // First of all, so that the live list no longer leads to a surface that is being taken apart.
    // It is called for surfaces that were not added, too.
    live_surfaces::Remove(this);
    if (emulationBuffer_ != 0) {
        VideoScaler* scaler = device_ != nullptr ? device_->Emulation() : nullptr;
        // A root's buffer came from the scaler's Allocate and goes back there; a child's came from
        // CoreBufChild2d and is freed on its own.
        if (root_ == nullptr && scaler != nullptr) {
            scaler->Free(emulationBuffer_);
        } else {
            CoreBufFree(emulationBuffer_);
        }
        emulationBuffer_ = 0;
    }
    if (dc_ != nullptr) {
        // Users who have not given the DC back are disregarded: a count of 1 makes ReleaseDc hand
        // it to DirectDraw right away.
        dcCount_ = 1;
        ReleaseDc(dc_);
    }
    delete palette_;
    palette_ = nullptr;
    if (bitmapInfo_ != nullptr) {
        LocalFree(bitmapInfo_);
        bitmapInfo_ = nullptr;
    }
    if (gdiPalette_ != nullptr) {
        DeleteObject(gdiPalette_);
        gdiPalette_ = nullptr;
    }
    if (logPalette_ != nullptr) {
        LocalFree(logPalette_);
        logPalette_ = nullptr;
    }
    if (clipRegion_ != nullptr) {
        LocalFree(clipRegion_);
        clipRegion_ = nullptr;
    }
    delete windowClipper_;
    windowClipper_ = nullptr;
    delete clipListClipper_;
    clipListClipper_ = nullptr;
    // The wrappers borrow their interfaces, so deleting them releases none, but their clippers may
    // still be set on one.
    for (DDrawSurface*& back : backBuffer_) {
        delete back;
        back = nullptr;
    }
    if (interface_ != nullptr && !borrowed_) {
        // Still locked when the surface was made with keepLocked or an unlock failed.
        if (locked_ != 0) {
            interface_->Unlock(nullptr);
        }
        interface_->Release();
    }
    interface_ = nullptr;
    DeleteCriticalSection(&lock_);
}

DDrawSurface* DDrawSurface::BackBuffer(int index) const {
    return index == 0 || index == 1 ? backBuffer_[index] : nullptr;
}

// Tells 15-bit from 16-bit surfaces by counting mask bits, as SupportsDepth does for the display
// mode. Formats without RGB masks, such as YUY2, give 0.
long DDrawSurface::GetMaskDepth() const {
    const DDPIXELFORMAT& pf = desc_.ddpfPixelFormat;
    if ((pf.dwFlags & DDPF_RGB) == 0) {
        return 0;
    }
    if (pf.dwRGBBitCount != 16) {
        return static_cast<long>(pf.dwRGBBitCount);
    }
    DWORD mask = pf.dwRBitMask | pf.dwGBitMask | pf.dwBBitMask;
    long bits = 0;
    for (; mask != 0; mask &= mask - 1) {
        ++bits;
    }
    return bits;
}

bool DDrawSurface::SetClipWindow(HWND window) {
    return windowClipper_ != nullptr && windowClipper_->SetWindow(window);
}

// Passes new colours to up to three holders: the GDI palette, the colour table of the bitmap
// header and the DirectDraw palette. `mode`, `start` and `shift` apply to the colour table alone;
// the two palettes take the entries from index 0.
bool DDrawSurface::SetPaletteEntries(const LOGPALETTE* palette, long mode, long start,
                                     long shift) {
    SurfaceLock hold(&lock_);
    if (palette == nullptr) {
        return false;
    }
    if (gdiPalette_ != nullptr) {
        DeleteObject(gdiPalette_);
        gdiPalette_ = CreatePalette(palette);
    }
    // A BI_BITFIELDS table holds channel masks, which colours must not overwrite.
    if (bitmapInfo_ != nullptr && bitmapInfo_->bmiHeader.biCompression != BI_BITFIELDS) {
        const long size = static_cast<long>(bitmapInfo_->bmiHeader.biClrUsed);
        long at = mode != 0 ? start : 0;
        // Mode 4 rotates the table. With 256 entries, start 10 and shift 10, the first 246 entries
        // fill places 10 to 255 and the last 10 fill places 0 to 9. In other modes -1 matches no
        // index, so nothing wraps.
        const long wrapAfter = mode == 4 ? size - shift : -1;
        // Never past the table, whatever the caller's start and count.
        for (long i = 0; i < palette->palNumEntries && size > 0; ++i) {
            if (i == wrapAfter) {
                at = 0;
            }
            // Ends the copy at the end of the table, and at once for a negative start.
            if (at < 0 || at >= size) {
                break;
            }
            const PALETTEENTRY& from = palette->palPalEntry[i];
            RGBQUAD& to = bitmapInfo_->bmiColors[at++];
            to.rgbRed = from.peRed;
            to.rgbGreen = from.peGreen;
            to.rgbBlue = from.peBlue;
            to.rgbReserved = from.peFlags;
        }
    }
    if (palette_ != nullptr) {
        return palette_->SetEntries(palette);
    }
    return true;
}

// Sets the clipper for a blit on the destination. False means that nothing should be drawn, which
// BlitTo does not count as an error. The clippers belong to the source surface, so each source can
// follow a window of its own.
bool DDrawSurface::AttachBlitClipper(DDrawSurface* destination, bool clip,
                                     const ClipRegionOps* clipSource) {
    if (!clip || windowClipper_ == nullptr) {
        return true;
    }
    if (clipSource != nullptr && clipRegion_ != nullptr) {
        // In: the room in the buffer. GetClipList writes the size of the data back.
        DWORD size = kClipRegionSize;
        if (!windowClipper_->GetClipList(clipSource, clipRegion_, &size, true) ||
            clipRegion_->rdh.nCount == 0) {
            return false;  // nothing of the destination is visible
        }
        // The narrowed list needs the second clipper: one bound to a window takes its list from
        // that window and accepts no other.
        return clipListClipper_ != nullptr && clipListClipper_->SetClipList(clipRegion_, 0) &&
               clipListClipper_->AttachTo(destination->interface_);
    }
    // Without operations the window's visible region is enough, and DirectDraw follows it by
    // itself.
    return windowClipper_->AttachTo(destination->interface_);
}

// Copies between surfaces, either of which may be a child. True also covers the cases with nothing
// to do: no destination, no interface, nothing visible, or a key mode that draws nothing. False
// means that DirectDraw did not carry out the blit.
bool DDrawSurface::BlitTo(DDrawSurface* destination, const RECT* destinationRect,
                          const RECT* sourceRect, const OverlayKey* key, bool clip,
                          const ClipRegionOps* clipSource) {
    SurfaceLock hold(&lock_);
    if (destination == nullptr) {
        return true;
    }
    // DirectDraw knows nothing of children, so the blit runs between the topmost surfaces and the
    // rectangles are shifted to fit.
    DDrawSurface* target = destination->Top();
    DDrawSurface* from = Top();
    RECT targetRect = {0, 0, 0, 0};
    RECT fromRect = {0, 0, 0, 0};
    const RECT* targetArea = destinationRect;
    const RECT* fromArea = sourceRect;
    // A null rectangle may stay null for a root, where it means the whole surface. For a child it
    // has to become the child's rectangle, or the blit would cover the entire root.
    if (destination->root_ != nullptr) {
        targetRect = InRoot(destinationRect, destination->rect_);
        targetArea = &targetRect;
    }
    if (root_ != nullptr) {
        fromRect = InRoot(sourceRect, rect_);
        fromArea = &fromRect;
    }
    IDirectDrawSurface* targetInterface = target->interface_;
    IDirectDrawSurface* fromInterface = from->interface_;
    if (targetInterface == nullptr || fromInterface == nullptr) {
        return true;
    }
    if (!AttachBlitClipper(target, clip, clipSource)) {
        return true;
    }
    // Here a missing key is treated like kHidden, and that mode selects the plain, unkeyed blit.
    // UpdateOverlay uses the same constant to hide the overlay.
    const long mode = key != nullptr ? key->KeyMode() : OverlayKey::kHidden;
    if (mode != OverlayKey::kKeyOnColour && mode != OverlayKey::kHidden) {
        return true;
    }
    HRESULT result = DD_OK;
    // The second turn is reached only when the first found a surface lost; any other result is
    // final.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (mode == OverlayKey::kKeyOnColour) {
            DDCOLORKEY colourKey = key->PixelKey();
            // Source pixels of this colour are left out, so the destination shows through them.
            fromInterface->SetColorKey(DDCKEY_SRCBLT, &colourKey);
            result = targetInterface->Blt(const_cast<RECT*>(targetArea), fromInterface,
                                          const_cast<RECT*>(fromArea),
                                          DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
        } else {
            result = targetInterface->Blt(const_cast<RECT*>(targetArea), fromInterface,
                                          const_cast<RECT*>(fromArea), DDBLT_WAIT, nullptr);
        }
        if (result != DDERR_SURFACELOST || attempt == 1) {
            break;
        }
        RestoreIfLost(target);
        RestoreIfLost(from);
    }
    return result == DD_OK;
}

bool DDrawSurface::BlitToPrimaryClipped(const RECT* destinationRect, const RECT* sourceRect,
                                        const OverlayKey* key, const ClipRegionOps* clipSource) {
    DDrawSurface* primary = device_ != nullptr ? device_->Primary() : nullptr;
    // Without a primary surface there is nowhere to draw, which counts as done.
    return primary == nullptr || BlitTo(primary, destinationRect, sourceRect, key, true, clipSource);
}

bool DDrawSurface::BlitToPrimary(const RECT* destinationRect, const RECT* sourceRect) {
    DDrawSurface* primary = device_ != nullptr ? device_->Primary() : nullptr;
    return primary == nullptr || BlitTo(primary, destinationRect, sourceRect, nullptr, false, nullptr);
}

// Shows this surface in `window`. Unlike BlitTo it borrows the primary's window clipper, binds it
// to the window for this blit, and takes it off again at the end.
bool DDrawSurface::BlitToWindow(const RECT* destinationRect, const RECT* sourceRect,
                                HWND window) {
    SurfaceLock hold(&lock_);
    DDrawSurface* primary = device_ != nullptr ? device_->Primary() : nullptr;
    DDrawSurface* from = Top();
    if (primary == nullptr || primary->interface_ == nullptr || from->interface_ == nullptr) {
        return true;
    }
    RECT fromRect = {0, 0, 0, 0};
    const RECT* fromArea = sourceRect;
    if (root_ != nullptr) {
        fromRect = InRoot(sourceRect, rect_);
        fromArea = &fromRect;
    }
    if (fromArea != nullptr && destinationRect != nullptr &&
        FormatCode(attribute_) == kMono8 && FormatCode(primary->attribute_) == kBgr32) {
        const OsVersion* os = GetOsVersion();
        const long width = fromArea->right - fromArea->left;
        const long height = fromArea->bottom - fromArea->top;
        if (os != nullptr && os->NtBelow5() &&
            width == destinationRect->right - destinationRect->left &&
            height == destinationRect->bottom - destinationRect->top) {
            // NT 4's stretcher reads one pixel past an unscaled 8-to-32-bit source.
            fromRect = *fromArea;
            // The source shrinks while the destination keeps its size, so 320 columns are drawn
            // from 319. A side of 1 is left alone, because it would become empty.
            fromRect.right -= width > 1 ? 1 : 0;
            fromRect.bottom -= height > 1 ? 1 : 0;
            fromArea = &fromRect;
        }
    }
    // The primary's own window clipper takes the window and clips the blit.
    if (!primary->SetClipWindow(window)) {
        return true;
    }
    // Not null here: SetClipWindow has just succeeded, and it needs this clipper.
    DDrawClipper* clipper = primary->windowClipper_;
    if (!clipper->AttachTo(primary->interface_)) {
        return true;
    }
    HRESULT result = DD_OK;
    for (int attempt = 0; attempt < 2; ++attempt) {
        result = primary->interface_->Blt(const_cast<RECT*>(destinationRect), from->interface_,
                                          const_cast<RECT*>(fromArea), DDBLT_WAIT, nullptr);
        if (result != DDERR_SURFACELOST || attempt == 1) {
            break;
        }
        RestoreIfLost(primary);
        RestoreIfLost(from);
    }
    // The primary is shared by all blits to the screen; a clipper left on it would confine later
    // unclipped ones to this window.
    clipper->AttachTo(nullptr);
    return result == DD_OK;
}

// Hands out one DC per root and counts its users, since DirectDraw gives a surface's DC to one
// holder at a time. A child returns the root's DC unchanged, so drawing coordinates are the
// root's. Each successful call needs one ReleaseDc.
HDC DDrawSurface::GetDc() {
    if (root_ != nullptr) {
        return root_->GetDc();
    }
    SurfaceLock hold(&lock_);
    if (interface_ == nullptr) {
        return nullptr;
    }
    if (dc_ == nullptr) {
        HDC dc = nullptr;
        HRESULT result = interface_->GetDC(&dc);
        // A lost surface is restored and asked once more; Restore enters the lock that is already
        // held here.
        if (result == DDERR_SURFACELOST && Restore()) {
            result = interface_->GetDC(&dc);
        }
        if (FAILED(result) || dc == nullptr) {
            return nullptr;
        }
        dc_ = dc;
    }
    ++dcCount_;
    return dc_;
}

bool DDrawSurface::ReleaseDc(HDC dc) {
    if (root_ != nullptr) {
        return root_->ReleaseDc(dc);
    }
    SurfaceLock hold(&lock_);
    // Only a user of this surface's DC can give it back.
    if (dc == nullptr || dc != dc_ || dcCount_ <= 0) {
        return false;
    }
    // The last user returns the DC to DirectDraw. If DirectDraw refuses, dc_ is kept while the
    // count drops to 0: the next GetDc hands out the same DC, and its release tries again.
    if (dcCount_ == 1 && interface_ != nullptr && SUCCEEDED(interface_->ReleaseDC(dc_))) {
        dc_ = nullptr;
    }
    --dcCount_;
    return true;
}

// Brings a lost surface back. The lock after the restore refills desc_ and shows that the memory
// can be reached; only then is the answer true. The contents are not restored, so the caller has
// to draw them again.
bool DDrawSurface::Restore() {
    if (root_ != nullptr) {
        return root_->Restore();
    }
    SurfaceLock hold(&lock_);
    if (interface_ == nullptr || FAILED(interface_->Restore())) {
        return false;
    }
    if (FAILED(interface_->Lock(nullptr, &desc_, DDLOCK_WAIT, nullptr))) {
        return false;
    }
    locked_ = 1;
    ok_ = 1;
    // On failure locked_ stays 1, and the destructor of an owning surface tries the unlock again.
    if (FAILED(interface_->Unlock(nullptr))) {
        return false;
    }
    locked_ = 0;
    return true;
}

bool DDrawSurface::IsLost() {
    SurfaceLock hold(&lock_);
    return interface_ != nullptr && interface_->IsLost() == DDERR_SURFACELOST;
}

bool DDrawSurface::OverlayHiddenMark() { return OverlayHidden; }

void DDrawSurface::SetOverlayHiddenMark(bool hidden) { OverlayHidden = hidden; }

// Shows, moves or hides the overlay over the primary. The answer is 0 only when DirectDraw refused
// the update; with no scaler, no interface or no primary surface it is 1, and `result` stays
// DD_OK.
long DDrawSurface::UpdateOverlay(const RECT* sourceRect, const RECT* destinationRect, bool show,
                                 const OverlayKey* key, HRESULT* result) {
    if (result != nullptr) {
        *result = DD_OK;
    }
    // A missing key means kNoKey here, a plain visible overlay.
    const long mode = key != nullptr ? key->KeyMode() : OverlayKey::kNoKey;
    if (DDrawDevice::UnderlayEmulation()) {
        VideoScaler* scaler = device_ != nullptr ? device_->Emulation() : nullptr;
        if (scaler == nullptr) {
            return 1;
        }
        if (show) {
            long colour = 0;
            if (key != nullptr) {
                // Carries the pixel value and, in the same number, the key's kRgbColour bit.
                colour = static_cast<long>(key->PixelKey().dwColorSpaceLowValue |
                                           (key->KeyColor() & OverlayKey::kRgbColour));
            }
            // An answer of 0 ends the call. Any other answer goes on to the hiding call below, as
            // a request to hide does.
            if (scaler->Show(sourceRect, emulationBuffer_, destinationRect, mode, colour) == 0) {
                return 1;
            }
        }
        scaler->Show(nullptr, emulationBuffer_, nullptr, OverlayKey::kHidden, 0);
        return 1;
    }
    SurfaceLock hold(&lock_);
    DDrawSurface* primary = device_ != nullptr ? device_->Primary() : nullptr;
    IDirectDrawSurface* screen = primary != nullptr ? primary->interface_ : nullptr;
    if (interface_ == nullptr || screen == nullptr) {
        return 1;
    }
    if (!show) {
        interface_->UpdateOverlay(nullptr, screen, nullptr, DDOVER_HIDE, nullptr);
        OverlayHidden = true;
        return 1;
    }
    DDOVERLAYFX fx;
    std::memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    DWORD flags = DDOVER_SHOW;
    if (mode == OverlayKey::kKeyOnColour) {
        // The key comes from `fx` for this update, in place of one stored on the primary surface;
        // DDOVER_DDFX makes DirectDraw read that structure.
        flags = DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE | DDOVER_DDFX;
        fx.dckDestColorkey = key->PixelKey();
    } else if (mode == OverlayKey::kHidden) {
        // The key can ask for hiding even when `show` is true; this also skips the narrower update
        // below.
        flags = DDOVER_HIDE;
    }
    if (OverlayHidden && sourceRect != nullptr && destinationRect != nullptr &&
        (flags & DDOVER_HIDE) == 0) {
        // Some drivers show a hidden overlay again only for rectangles that changed.
        RECT narrowSource = *sourceRect;
        RECT narrowDestination = *destinationRect;
        // Copies are narrowed, so the caller's rectangles stay as they are. A width of 640 is
        // first shown as 639, and the update that follows with 640 is then a change.
        --narrowSource.right;
        --narrowDestination.right;
        interface_->UpdateOverlay(&narrowSource, screen, &narrowDestination, flags, &fx);
        OverlayHidden = false;
    }
    const HRESULT answer =
        interface_->UpdateOverlay(const_cast<RECT*>(sourceRect), screen,
                                  const_cast<RECT*>(destinationRect), flags, &fx);
    if (result != nullptr) {
        *result = answer;
    }
    // A lost surface is restored, but this call does not repeat the update: it answers 0, and the
    // caller has to update again.
    if (answer == DDERR_SURFACELOST) {
        RestoreIfLost(primary);
        RestoreIfLost(this);
    } else if (FAILED(answer)) {
        // After any other failure the overlay is hidden and marked, so the next visible update
        // starts with the narrower one.
        interface_->UpdateOverlay(nullptr, screen, nullptr, DDOVER_HIDE, nullptr);
        OverlayHidden = true;
    }
    // A refused update shows nothing: the caller must not take the overlay as shown.
    return SUCCEEDED(answer) ? 1 : 0;
}

bool DDrawSurface::SetOverlayPosition(long x, long y) {
    SurfaceLock hold(&lock_);
    return interface_ != nullptr && SUCCEEDED(interface_->SetOverlayPosition(x, y));
}

// Flips to back buffer 0 or 1. Any other index passes null, which lets DirectDraw take the next
// surface in the chain.
bool DDrawSurface::Flip(long index) {
    SurfaceLock hold(&lock_);
    if (interface_ == nullptr) {
        return false;
    }
    IDirectDrawSurface* target = index == 0 || index == 1 ? backBufferInterface_[index] : nullptr;
    const DWORD started = GetTickCount();
    HRESULT result;
    // Polls without a wait flag, so that the time limit holds. The unsigned subtraction survives
    // the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    do {
        result = interface_->Flip(target, 0);
    } while (result == DDERR_WASSTILLDRAWING && GetTickCount() - started < kStillDrawingLimitMs);
    return SUCCEEDED(result);
}

// Finds the pixel value a colour has on this surface: GDI paints it at (0, 0), the raw memory is
// read, and the old pixel is put back. With 0xFFFFFFFF nothing is painted and the current first
// pixel is read. The same value comes back when the surface cannot be read. On a child this
// touches the root's first pixel.
uint32_t DDrawSurface::MatchColor(uint32_t colour) {
    SurfaceLock hold(&lock_);
    if (interface_ == nullptr) {
        return 0xFFFFFFFF;
    }
    const bool paint = colour != 0xFFFFFFFF;
    COLORREF old = CLR_INVALID;
    if (paint) {
        HDC dc = GetDc();
        if (dc != nullptr) {
            old = GetPixel(dc, 0, 0);
            SetPixel(dc, 0, 0, colour);
            // The DC goes back before the lock below, because DirectDraw does not lock a surface
            // whose DC is out.
            ReleaseDc(dc);
        }
    }
    uint32_t value = 0xFFFFFFFF;
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    const DWORD started = GetTickCount();
    HRESULT locked;
    do {
        // No DDLOCK_WAIT, so the loop and its time limit decide how long a busy accelerator is
        // waited for.
        locked = interface_->Lock(nullptr, &desc, 0, nullptr);
    } while (locked == DDERR_WASSTILLDRAWING && GetTickCount() - started < kStillDrawingLimitMs);
    if (SUCCEEDED(locked) && desc.lpSurface != nullptr) {
        std::memcpy(&value, desc.lpSurface, sizeof(value));
        const DWORD bits = desc.ddpfPixelFormat.dwRGBBitCount;
        // Four bytes were read whatever the depth, so neighbouring pixels are masked off: 16 bits
        // keep 0xFFFF, 8 bits keep 0xFF. At 32 bits all of it counts, and a shift by 32 would be
        // undefined.
        if (bits < 32) {
            value &= (1u << bits) - 1;
        }
        interface_->Unlock(nullptr);
    } else if (SUCCEEDED(locked)) {
        interface_->Unlock(nullptr);
    }
    // CLR_INVALID means the old pixel was not read, so there is nothing to put back.
    if (paint && old != CLR_INVALID) {
        HDC dc = GetDc();
        if (dc != nullptr) {
            SetPixel(dc, 0, 0, old);
            ReleaseDc(dc);
        }
    }
    return value;
}

bool DDrawSurface::GetClipList(RGNDATA* buffer, DWORD* size) {
    return windowClipper_ != nullptr && windowClipper_->GetClipList(nullptr, buffer, size, true);
}
