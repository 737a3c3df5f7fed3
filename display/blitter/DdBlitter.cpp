#include "display/blitter/DdBlitter.h"

#include <cstring>

#include "command/CoreApi.h"
#include "vga/ddraw/DriverCommandSurface.h"
#include "vga/driver/OsVersion.h"

namespace {

constexpr long kItemSystemOf = 1001;
constexpr long kItemAttribute = 1010;
constexpr long kItemSurface = 1022;
constexpr long kItemPhysical = 0x40000000;
constexpr long kItemDescription = 5028;
constexpr long kItemContiguous = 5102;
constexpr long kItemDirectDraw = 2103;
constexpr long kItemFrameBuffer = 2030;
constexpr long kItemFrameBufferSize = 2288;

constexpr uint32_t kFormatMask = 0x3F00;
constexpr uint32_t kMono8 = 0x200;
constexpr uint32_t kRgb24 = 0x800;
constexpr uint32_t kRgb32 = 0x900;
constexpr uint32_t kBgr24 = 0x1000;
constexpr uint32_t kBgr32 = 0x1100;
constexpr uint32_t kYuv16 = 0x1700;  // YUY2 order
constexpr uint32_t kValuesInCore = 0x4000;
constexpr uint32_t kVideoSurface = 0x880000;  // DirectDraw surface | video memory

constexpr uint32_t kCommandBlit = 1;
constexpr uint32_t kAcceptedDescriptorBytes = 68;

// The words of the core's 100-byte buffer description the blitter reads.
struct Description {
    uint32_t attribute = 0;
    uint32_t count = 0;
    uint32_t pitch = 0;
    uint32_t address = 0;
    long contiguousId = 0;
    bool frameBuffer = false;
    uint32_t frameBase = 0;
};

Description Describe(long buffer, long system) {
    int32_t block[25] = {100};
    CoreBufInquire(buffer, kItemDescription, block);
    Description d;
    d.attribute = static_cast<uint32_t>(block[7]);
    d.count = static_cast<uint32_t>(block[15]);
    d.pitch = static_cast<uint32_t>(block[16]);
    d.address = static_cast<uint32_t>(block[21]);
    d.contiguousId = block[22];
    uint32_t base = 0;
    uint32_t size = 0;
    CoreSysInquire(system, kItemFrameBuffer, &base);
    CoreSysInquire(system, kItemFrameBufferSize, &size);
    d.frameBase = base;
    if (base != 0 && d.address >= base && d.address - base < size) {
        d.attribute |= kVideoSurface;
    }
    d.frameBuffer = (d.attribute & kVideoSurface) == kVideoSurface && (d.attribute & kValuesInCore) == 0;
    return d;
}

// 2 for memory the engine can reach in one piece, else 4.
uint32_t HostKind(const Description& d) {
    int32_t answer = 0;
    CoreBufInquire(d.contiguousId, kItemContiguous, &answer);
    return answer == -9997 ? 2 : 4;
}

long BytesPerPixel(uint32_t format) {
    switch (format) {
    case kBgr32:
    case kRgb32: return 4;
    case kBgr24:
    case kRgb24: return 3;
    case kYuv16: return 2;
    default: return 1;
    }
}

uint32_t OperationCode(long mode, bool equal) {
    switch (mode) {
    case 3: return equal ? 0x12 : 0x52;
    case 4: return equal ? 0x14 : 0x54;
    case 5: return equal ? 0x16 : 0x56;
    case 6:
    case 9: return 0x30;
    case 7:
    case 10: return 0x50;
    case 8: return 0x90;
    default: return 0;
    }
}

// The source column as the engine counts it: 4-byte pixels in groups of 16 and 2-byte pixels
// in groups of 32 are spread over the engine's wider lines; an odd 2-byte column starts one
// pixel to the left, at its pixel pair.
long EngineColumn(long x, long bytes) {
    if (bytes == 2) {
        x &= ~1L;
        return x + x / 32 * 32;
    }
    return bytes == 4 ? x + x / 16 * 48 : x;
}

template <typename T>
T* AsPointer(uint32_t word) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(word));
}

}  // namespace

DdBlitter::DdBlitter(long sourceId, long sourceX, long sourceY, long width, long height,
                     long destinationId, long destinationX, long destinationY,
                     long destinationWidth, long destinationHeight, long kind, long mode)
    : sourceId_(sourceId), sourceX_(sourceX), sourceY_(sourceY), width_(width), height_(height),
      destinationId_(destinationId), destinationX_(destinationX), destinationY_(destinationY),
      destinationWidth_(destinationWidth), destinationHeight_(destinationHeight), kind_(kind),
      mode_(mode) {
    Build();
}

DdBlitter::~DdBlitter() {
    if (commandSurface_ != nullptr) {
        commandSurface_->Release();
    }
}

void DdBlitter::Build() {
    // Sizes no engine copies are refused before anything is asked.
    if (width_ <= 0 || height_ <= 0 || destinationWidth_ <= 0 || destinationHeight_ <= 0 ||
        width_ > 0x10000 || height_ > 0x10000 || destinationWidth_ > 0x10000 ||
        destinationHeight_ > 0x10000 || sourceX_ < 0 || sourceY_ < 0 || destinationX_ < 0 ||
        destinationY_ < 0 || sourceX_ > 0x10000 || sourceY_ > 0x10000 ||
        destinationX_ > 0x10000 || destinationY_ > 0x10000) {
        return;
    }
    uint32_t sourceSystem = 0;
    uint32_t destinationSystem = 0;
    CoreBufInquire(sourceId_, kItemSystemOf, &sourceSystem);
    CoreBufInquire(destinationId_, kItemSystemOf, &destinationSystem);
    CoreBufInquire(sourceId_, kItemPhysical, &sourcePhysical_);
    CoreBufInquire(sourceId_, kItemAttribute, &sourceAttribute_);
    CoreBufInquire(destinationId_, kItemPhysical, &destinationPhysical_);
    CoreBufInquire(destinationId_, kItemAttribute, &destinationAttribute_);

    uint32_t directDraw = 0;
    CoreSysInquire(static_cast<long>(sourceSystem), kItemDirectDraw, &directDraw);
    if (directDraw == 0) {
        return;
    }
    uint32_t surface = 0;
    CoreSysInquire(static_cast<long>(sourceSystem), kItemSurface, &surface);
    if (surface == 0) {
        return;
    }
    systemSurface_ = AsPointer<IDirectDrawSurface>(surface);
    uint32_t other = 0;
    CoreSysInquire(static_cast<long>(destinationSystem), kItemSurface, &other);
    sameDevice_ = other == surface ? 1 : 0;

    const Description source = Describe(sourceId_, static_cast<long>(sourceSystem));
    const Description destination = Describe(destinationId_, static_cast<long>(destinationSystem));
    const uint32_t sourceFormat = sourceAttribute_ & kFormatMask;
    const uint32_t destinationFormat = destinationAttribute_ & kFormatMask;
    const uint32_t burst = destinationFormat == kMono8 ? 64 : 32;
    if (destination.count % burst != 0) {
        return;
    }

    long sourceBytes = BytesPerPixel(sourceFormat);
    const long destinationBytes = BytesPerPixel(destinationFormat);
    const long pixelX = sourceBytes == 2 ? sourceX_ & ~1L : sourceX_;
    long x = destinationBytes == 2 ? destinationX_ & ~1L : destinationX_;
    sourceX_ = EngineColumn(sourceX_, sourceBytes);

    const bool equal = width_ == destinationWidth_ && height_ == destinationHeight_;
    uint32_t code = OperationCode(mode_, equal);
    long sourceExtra = 0;
    long destinationExtra = 0;
    if (mode_ == 9) {
        sourceBytes = 1;
    } else if (mode_ == 10) {
        sourceExtra = destinationExtra = 2;
    }
    if (mode_ >= 3 && mode_ <= 5 && !equal) {
        sourceExtra = sourceBytes == 2 ? 2 : sourceExtra;
        destinationExtra = destinationBytes == 2 ? 2 : destinationExtra;
    }
    if (mode_ >= 3 && mode_ <= 8 && sourceFormat == kYuv16 && destinationFormat == kBgr32) {
        code += 0x100;
        sourceExtra = 0;
    }

    // Which words carry the start of each side: 0 or 1 for the source, 3 or 4 for the
    // destination.
    int sourceWord = 1;
    int destinationWord = 4;
    uint32_t* d = descriptor_;
    const uint32_t sourceStart =
        static_cast<uint32_t>(sourceY_) * source.pitch + static_cast<uint32_t>(sourceX_) + source.address;
    if ((source.frameBuffer && !destination.frameBuffer) || sameDevice_ == 0) {
        d[0] = sourceStart - source.frameBase;
        d[4] = destination.address;
        d[8] = 1;
        d[9] = destination.frameBuffer ? 4 : HostKind(destination);
        sourceWord = 0;
    } else if (!source.frameBuffer && destination.frameBuffer) {
        d[1] = source.address;
        d[3] = destination.address - destination.frameBase;
        d[8] = HostKind(source);
        d[9] = 1;
        destinationWord = 3;
    } else if (source.frameBuffer && destination.frameBuffer) {
        const bool changes = !equal || sourceFormat != destinationFormat;
        if (changes && !(sourceFormat == kYuv16 && destinationFormat == kMono8) &&
            (code & 0x10) == 0) {
            direct_ = 1;
            sourceRect_ = RECT{pixelX, sourceY_, pixelX + width_, sourceY_ + height_};
            destinationRect_ = RECT{x, destinationY_, x + destinationWidth_, destinationY_ + destinationHeight_};
            uint32_t word = 0;
            CoreBufInquire(sourceId_, kItemSurface, &word);
            sourceSurface_ = AsPointer<IDirectDrawSurface>(word);
            word = 0;
            CoreBufInquire(destinationId_, kItemSurface, &word);
            destinationSurface_ = AsPointer<IDirectDrawSurface>(word);
            ok_ = sourceSurface_ != nullptr && destinationSurface_ != nullptr ? 1 : 0;
            return;
        }
        d[0] = sourceStart - source.frameBase;
        d[3] = destination.address - destination.frameBase;
        d[8] = 1;
        d[9] = 1;
        sourceWord = 0;
        destinationWord = 3;
    } else {
        d[1] = sourceStart;
        d[4] = destination.address;
        d[8] = HostKind(source);
        d[9] = HostKind(destination);
    }
    d[2] = source.pitch;
    d[5] = destination.pitch;
    d[6] = static_cast<uint32_t>(width_ * sourceBytes);
    d[7] = static_cast<uint32_t>(height_);
    d[12] = static_cast<uint32_t>((sourceExtra + sourceBytes) * 8);
    d[13] = code;
    d[14] = static_cast<uint32_t>((destinationExtra + destinationBytes) * 8);
    d[15] = static_cast<uint32_t>(destinationWidth_ * destinationBytes);
    d[16] = static_cast<uint32_t>(destinationHeight_);
    if ((code & 0x2) != 0 && sourceBytes == 2 && equal) {
        d[destinationWord] += 4;
    }
    if (sourceWord == 1 && d[1] % 64 != 0) {
        return;
    }
    const bool fieldBit = (code & 0x4) != 0;
    if ((kind_ == 3 && fieldBit) || (kind_ == 2 && !fieldBit) || (kind_ == 5 && fieldBit)) {
        d[destinationWord] += d[5];
    } else if (kind_ == 4) {
        d[sourceWord] += d[2];
        if (!fieldBit) {
            d[destinationWord] += d[5];
        }
    }
    if (kind_ == 2 || kind_ == 3) {
        d[5] *= 2;
    } else if (kind_ == 4 || kind_ == 5) {
        d[2] *= 2;
        d[5] *= 2;
        d[7] /= 2;
    }
    OpenCommandSurface(AsPointer<IDirectDraw>(directDraw));
}

bool DdBlitter::OpenCommandSurface(IDirectDraw* directDraw) {
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.dwWidth = 32;
    desc.dwHeight = descriptor_[7] != 0 ? descriptor_[7] : 1;
    desc.ddsCaps.dwCaps = DDSCAPS_VIDEOMEMORY;
    desc.ddpfPixelFormat.dwSize = sizeof(desc.ddpfPixelFormat);
    desc.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    desc.ddpfPixelFormat.dwFourCC = driver_notification::kCommandSurfaceFourCc;
    if (FAILED(directDraw->CreateSurface(&desc, &commandSurface_, nullptr)) ||
        commandSurface_ == nullptr) {
        commandSurface_ = nullptr;
        return false;
    }
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    if (FAILED(commandSurface_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
        return false;
    }
    if (desc.lpSurface == nullptr) {
        commandSurface_->Unlock(nullptr);
        return false;
    }
    auto* words = static_cast<uint32_t*>(desc.lpSurface);
    std::memcpy(words, driver_notification::kCommandSurfaceTag,
                sizeof(driver_notification::kCommandSurfaceTag));
    words[4] = kCommandBlit;
    commandSurface_->Unlock(desc.lpSurface);
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    if (FAILED(commandSurface_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
        return false;
    }
    if (desc.lpSurface == nullptr) {
        commandSurface_->Unlock(nullptr);
        return false;
    }
    words = static_cast<uint32_t*>(desc.lpSurface);
    if (words[5] == kAcceptedDescriptorBytes) {
        words[6] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(descriptor_));
        ok_ = 1;
    }
    commandSurface_->Unlock(desc.lpSurface);
    return ok_ != 0;
}

HRESULT DdBlitter::Blt() {
    if (ok_ == 0) {
        return 0;
    }
    if (direct_ != 0) {
        DWORD flags = DDBLT_WAIT;
        if (mode_ == 2) {
            DDCOLORKEY key = {0, 0};
            sourceSurface_->SetColorKey(DDCKEY_SRCBLT, &key);
            flags |= DDBLT_KEYSRC;
        }
        lastSurface_ = destinationSurface_;
        return destinationSurface_->Blt(&destinationRect_, sourceSurface_, &sourceRect_, flags,
                                        nullptr);
    }
    lastSurface_ = commandSurface_;
    const OsVersion* os = GetOsVersion();
    if (os == nullptr) {
        return 0;
    }
    if (os->Win9x() || os->NtBelow5()) {
        return commandSurface_->Blt(nullptr, systemSurface_, nullptr, DDBLT_WAIT, nullptr);
    }
    if (os->Nt5()) {
        // The display driver reads the descriptor when it sees the fill; the fill itself
        // carries nothing (a zeroed block of the size the driver expects).
        uint8_t fx[100] = {};
        return commandSurface_->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL,
                                    reinterpret_cast<DDBLTFX*>(fx));
    }
    return 0;
}

bool DdBlitter::IsBltDone() const {
    return lastSurface_ != nullptr && lastSurface_->GetBltStatus(DDGBS_ISBLTDONE) == 0;
}

HRESULT DdBlitter::WaitForBlt(bool yield) const {
    if (lastSurface_ == nullptr) {
        return 0;
    }
    const OsVersion* os = GetOsVersion();
    const bool giveUp = yield && (os == nullptr || !os->Win9x());
    // Bounded: a driver that never finishes cannot keep the caller.
    for (int tries = 0; tries < 100000; ++tries) {
        const HRESULT status = lastSurface_->GetBltStatus(DDGBS_ISBLTDONE);
        if (status != DDERR_WASSTILLDRAWING) {
            return status;
        }
        if (giveUp) {
            Sleep(0);
        }
    }
    return DDERR_WASSTILLDRAWING;
}

bool DdBlitter::HasSameParameters(long sourceId, long sourceX, long sourceY, long width,
                                  long height, long destinationId, long destinationX,
                                  long destinationY, long destinationWidth,
                                  long destinationHeight, long kind, long mode) const {
    uint32_t sourcePhysical = 0, sourceAttribute = 0, destinationPhysical = 0,
             destinationAttribute = 0;
    CoreBufInquire(sourceId, kItemPhysical, &sourcePhysical);
    CoreBufInquire(sourceId, kItemAttribute, &sourceAttribute);
    CoreBufInquire(destinationId, kItemPhysical, &destinationPhysical);
    CoreBufInquire(destinationId, kItemAttribute, &destinationAttribute);
    const long column = EngineColumn(sourceX, BytesPerPixel(sourceAttribute & kFormatMask));
    return sourceId == sourceId_ && column == sourceX_ && sourceY == sourceY_ &&
           width == width_ && height == height_ && sourcePhysical == sourcePhysical_ &&
           sourceAttribute == sourceAttribute_ && destinationId == destinationId_ &&
           destinationX == destinationX_ && destinationY == destinationY_ &&
           destinationWidth == destinationWidth_ && destinationHeight == destinationHeight_ &&
           destinationPhysical == destinationPhysical_ &&
           destinationAttribute == destinationAttribute_ && kind == kind_ && mode == mode_;
}
