/*
 * Creates or wraps a DirectDraw surface and translates between DirectDraw pixel formats and the
 * driver's attribute word. The constructor turns the attribute into a request, creates the surface
 * and passes it to Attach, which locks it to learn the address, pitch, size and format really
 * given. Construction failures leave ok_ at 0 with an error code. GetDc and ReleaseDc share one DC
 * through a count; they, Restore and IsLost run under lock_, while the plain getters read without
 * it.
 */
#include "vga/DDrawSurface.h"

#include <cstring>

#include "vga/DDrawDevice.h"

namespace {

constexpr uint32_t kOverlayBit = 0x40000000;

// Strips everything but the format bits, so an overlay attribute such as 0x40000200 still compares
// equal to kMono8 (0x200).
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

// Holds the critical section for a scope, so an early return leaves it too. The owning thread may
// enter a critical section again, which lets GetDc call Restore while holding the lock.
class SurfaceLock {
public:
    explicit SurfaceLock(CRITICAL_SECTION* lock) : lock_(lock) { EnterCriticalSection(lock_); }
    ~SurfaceLock() { LeaveCriticalSection(lock_); }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

}  // namespace

// Accepts fewer formats than DDPixelFormatToFormat recognises: kRgb24, for example, can be read
// from a description but returns false here, which the constructor reports as error 907. The
// output is cleared first, so after a failure only dwSize is set.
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

uint32_t DDPixelFormatToFormat(const DDSURFACEDESC& desc) {
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    // A YV12, YUY2 or UYVY surface ends here with 0, which tells Attach to keep the attribute the
    // surface was made with.
    if ((desc.dwFlags & DDSD_PIXELFORMAT) == 0 ||
        (pf.dwFlags & (DDPF_FOURCC | DDPF_ALPHA | DDPF_COMPRESSED | DDPF_YUV | DDPF_ZBUFFER)) != 0) {
        return 0;
    }
    struct RgbLayout {
        DWORD bits, red, green, blue;
        uint32_t format;
    };
    static const RgbLayout kLayouts[] = {
        {32, 0xFF000000, 0xFF0000, 0xFF00, kXbgr32}, {32, 0xFF0000, 0xFF00, 0xFF, kBgr32},
        {32, 0xFF00, 0xFF0000, 0xFF000000, kRgb32},  {32, 0xFF, 0xFF00, 0xFF0000, kRgbx32},
        {24, 0xFF0000, 0xFF00, 0xFF, kBgr24},        {24, 0xFF, 0xFF00, 0xFF0000, kRgb24},
        {16, 0x7C00, 0x3E0, 0x1F, kRgb15},           {16, 0x3E, 0x7C0, 0xF800, kBgr15},
        {16, 0xF800, 0x7E0, 0x1F, kRgb16},           {16, 0x1F, 0x7E0, 0xF800, kBgr16},
    };
    uint32_t format = 0;
    // The palette tests come before the RGB one because an indexed surface can carry DDPF_RGB too;
    // the table has no row of 1 or 8 bits, so its format would be lost there.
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
    // For a 565 flip-chain overlay in video memory the word collects 0x700, 0x280000, 0x50000000,
    // 0x4800000 and 0x20000, giving 0x54AA0700.
    word |= (caps & DDSCAPS_SYSTEMMEMORY) != 0 ? 0x6900000 : 0x4800000;
    word |= format == kMono8 || format == kMono1 ? 0x40000 : 0x20000;
    return word;
}

DDrawSurface::DDrawSurface(DDrawDevice* device, DWORD caps, long sizeX, long sizeY,
                           long bitsPerPixel, uint32_t attribute, bool keepLocked,
                           IDirectDrawSurface* existing, bool chromaFill)
    : bitsPerPixel_(bitsPerPixel), device_(device) {
    // Must come before the first early return, because the destructor deletes the critical section
    // whatever became of the construction.
    InitializeCriticalSection(&lock_);
    std::memset(&desc_, 0, sizeof(desc_));
    desc_.dwSize = sizeof(desc_);
    rect_.right = sizeX;
    rect_.bottom = sizeY;
    attribute_ = attribute;
    if (device == nullptr || device->DirectDraw() == nullptr) {
        // Also the underlay emulation, whose surfaces are the video scaler's buffers.
        errorCode_ = 904;
        errorSubCode_ = 1;
        return;
    }
    if (existing != nullptr) {
        interface_ = existing;
        borrowed_ = true;
        Attach(sizeY, keepLocked, chromaFill);
        return;
    }
    DDSURFACEDESC request;
    std::memset(&request, 0, sizeof(request));
    request.dwSize = sizeof(request);
    request.dwFlags = DDSD_CAPS;
    request.ddsCaps.dwCaps = caps;
    if ((caps & DDSCAPS_COMPLEX) != 0) {
        request.dwFlags |= DDSD_BACKBUFFERCOUNT;
        request.dwBackBufferCount = 2;
    }
    if (sizeX != 0 || sizeY != 0) {
        request.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
        request.dwWidth = static_cast<DWORD>(sizeX);
        request.dwHeight = static_cast<DWORD>(sizeY);
    }
    // Zero leaves the format out of the request, so DirectDraw chooses it and Attach reads it
    // back.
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
        // The sub-code separates causes that share a code: lack of memory gives 904/3, missing
        // overlay hardware 908/3 and all other failures 908/2, including a success that returned
        // no interface.
        errorCode_ = created == E_OUTOFMEMORY || created == DDERR_OUTOFVIDEOMEMORY ? 904 : 908;
        errorSubCode_ = created == E_OUTOFMEMORY || created == DDERR_OUTOFVIDEOMEMORY ? 3
                        : created == DDERR_NOOVERLAYHW                              ? 3
                                                                                     : 2;
        return;
    }
    Attach(sizeY, keepLocked, chromaFill);
}

void DDrawSurface::Attach(long sizeY, bool keepLocked, bool chromaFill) {
    // On failure the interface is kept, so the destructor still releases a surface made here, but
    // Ok stays false and Width and Height keep the requested size.
    if (FAILED(interface_->Lock(nullptr, &desc_, DDLOCK_WAIT, nullptr))) {
        errorCode_ = 908;
        errorSubCode_ = 1;
        return;
    }
    locked_ = 1;
    ok_ = 1;
    hostAddress_ = desc_.lpSurface;
    pitch_ = desc_.lPitch;
    // Has to run while the surface is locked. With sizeY 5 and pitch 64 the fill starts at byte
    // 320 and covers 3 rows, 192 bytes.
    if (chromaFill && (attribute_ & kOverlayBit) != 0 && FormatCode(attribute_) == kMono8 &&
        hostAddress_ != nullptr && sizeY > 0) {
        // YV12: the two chroma planes after the luma plane take half its rows (rounded up);
        // 128 is no colour, so the overlay shows the 8-bit image as grey.
        const long rows = sizeY / 2 + (sizeY % 2);
        std::memset(static_cast<uint8_t*>(hostAddress_) + sizeY * pitch_, 128,
                    static_cast<size_t>(rows * pitch_));
    }
    // A failed unlock leaves locked_ at 1, as keepLocked does, and the destructor then unlocks an
    // owned surface before releasing it.
    if (!keepLocked && SUCCEEDED(interface_->Unlock(nullptr))) {
        locked_ = 0;
    }
    rect_.right = rect_.left + static_cast<long>(desc_.dwWidth);
    rect_.bottom = rect_.top + static_cast<long>(desc_.dwHeight);
    const uint32_t fromDesc = DDPixelFormatToFormat(desc_);
    if (fromDesc != 0) {
        attribute_ = fromDesc;
    }
}

DDrawSurface::~DDrawSurface() {
    if (dc_ != nullptr) {
        // Forces the last-user path in ReleaseDc, so the DC is offered back before the surface is
        // released, even if some users never returned it.
        dcCount_ = 1;
        ReleaseDc(dc_);
    }
    if (interface_ != nullptr && !borrowed_) {
        if (locked_ != 0) {
            interface_->Unlock(nullptr);
        }
        interface_->Release();
    }
    interface_ = nullptr;
    DeleteCriticalSection(&lock_);
}

long DDrawSurface::GetMaskDepth() const {
    const DDPIXELFORMAT& pf = desc_.ddpfPixelFormat;
    if ((pf.dwFlags & DDPF_RGB) == 0) {
        return 0;
    }
    if (pf.dwRGBBitCount != 16) {
        return static_cast<long>(pf.dwRGBBitCount);
    }
    // Counting set bits tells 555 from 565, which both report 16 bits: 0x7C00 | 0x3E0 | 0x1F is
    // 0x7FFF, so 15. Each pass clears the lowest set bit.
    DWORD mask = pf.dwRBitMask | pf.dwGBitMask | pf.dwBBitMask;
    long bits = 0;
    for (; mask != 0; mask &= mask - 1) {
        ++bits;
    }
    return bits;
}

HDC DDrawSurface::GetDc() {
    SurfaceLock hold(&lock_);
    if (interface_ == nullptr) {
        return nullptr;
    }
    if (dc_ == nullptr) {
        HDC dc = nullptr;
        HRESULT result = interface_->GetDC(&dc);
        // A lost surface is restored and asked once more; any other failure returns null with the
        // count unchanged.
        if (result == DDERR_SURFACELOST && Restore()) {
            result = interface_->GetDC(&dc);
        }
        if (FAILED(result)) {
            return nullptr;
        }
        dc_ = dc;
    }
    ++dcCount_;
    return dc_;
}

// With two users the first release only lowers the count to 1 and returns false; the second hands
// dc_ back and returns true.
bool DDrawSurface::ReleaseDc(HDC dc) {
    SurfaceLock hold(&lock_);
    bool released = false;
    if (dc_ != nullptr && dcCount_ == 1 && interface_ != nullptr &&
        SUCCEEDED(interface_->ReleaseDC(dc_))) {
        dc_ = nullptr;
        released = true;
    }
    // A release without a matching GetDc must not leave the count below its users.
    if (dc != nullptr && dcCount_ > 0) {
        // If DirectDraw refused the DC, the count still drops to 0 while dc_ stays set, so the
        // next GetDc hands out the same DC without asking again.
        --dcCount_;
    }
    return released;
}

// Gets the surface memory back but not its former pixels, then locks and unlocks once to refresh
// desc_. ok_ is set as soon as that lock succeeds, even if the first lock in Attach had failed.
bool DDrawSurface::Restore() {
    SurfaceLock hold(&lock_);
    if (interface_ == nullptr || FAILED(interface_->Restore())) {
        return false;
    }
    if (FAILED(interface_->Lock(nullptr, &desc_, DDLOCK_WAIT, nullptr))) {
        return false;
    }
    locked_ = 1;
    ok_ = 1;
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
