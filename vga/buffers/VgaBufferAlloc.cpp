// Buffer allocation of the system's base part: attribute completion, host DIBs, DirectDraw
// surfaces and heap blocks, child buffers, and freeing (also of every buffer a system still
// holds when it goes).
#include <cstdint>
#include <cstring>
#include <new>

#include "command/CoreApi.h"
#include "command/DriverBase.h"
#include "command/ErrorRecord.h"
#include "command/FunctionCodes.h"
#include "vga/adapters/AdapterList.h"
#include "vga/adapters/ChipIds.h"
#include "vga/ddraw/DDrawDevice.h"
#include "vga/ddraw/DDrawSurface.h"
#include "vga/ddraw/DriverCommandSurface.h"
#include "vga/ddraw/LiveSurfaces.h"
#include "vga/buffers/BufferBytes.h"
#include "display/window/image/DibSection.h"
#include "vga/buffers/VgaBufferInternal.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/info/VgaInfo.h"
#include "vga/system/VgaSystemBase.h"

using namespace buffer_attr;
namespace fmt = buffer_format;

namespace {

constexpr uint32_t kCompletionDrops = 0x7F | 0x8000 | 0x80000000u;
constexpr long kUnsignedType = 8;
constexpr long kSignedType = static_cast<long>(0x80000008u);
// Location flags of caller memory that a DIB can describe.
constexpr uint32_t kLocationDefault = 0x10000000;
constexpr uint32_t kLocationHostBytes = 0x88000000u;
constexpr uint32_t kLocationHostPixels = 0xA0000000u;
constexpr uint32_t kLocationPitchInPixels = 0x20000000;
// What the core keeps of a back buffer's own description.
constexpr uint32_t kBackBufferAttributes = 0x10800034;

// Band selectors of a child band.
constexpr long kBand1 = 0x1000;
constexpr long kBand2 = 0x2000;
constexpr long kBand3 = 0x4000;

struct FormatInfo {
    uint32_t code;
    long bits;
    long bands;
};

constexpr FormatInfo kFormats[] = {
    {fmt::kMono8, 8, 1}, {fmt::kRgb15, 15, 3}, {fmt::kRgb16, 16, 3}, {fmt::kBgr24, 24, 3},
    {fmt::kBgr32, 32, 3}, {fmt::kYuy2, 16, 3}, {fmt::kUyvy, 16, 3},
};

const FormatInfo* FindFormat(uint32_t code) {
    for (const FormatInfo& info : kFormats) {
        if (info.code == code) {
            return &info;
        }
    }
    return nullptr;
}

// The placements an allocation makes, with the formats each takes.
struct Placement {
    uint32_t bits;
    bool rgb;   // Q_RGB15, Q_RGB16 and Q_BGR24
    bool bgr32;
    bool yuy2;
    bool uyvy;
};

constexpr Placement kPlacements[] = {
    {0x06500000, true, true, false, false},  // host DIB, top-down
    {0x02510000, true, true, false, false},  // host DIB, bottom-up
    {0x06900080, true, true, false, false},  // DirectDraw surface in system memory
    {0x04A80080, true, true, true, true},    // DirectDraw off-screen in video memory
    {0x44A80000, true, true, true, true},    // DirectDraw overlay
    {0x54A80000, true, true, true, true},    // DirectDraw overlay flip chain
    {0x04280080, false, true, true, false},  // off-screen heap block
    {0x44280000, false, true, true, false},  // overlay-marked heap block
};

bool AllowedAttribute(uint32_t word) {
    const uint32_t format = word & kFormatMask;
    const uint32_t layout = format == fmt::kMono8 ? kPlanar : kPacked;
    for (const Placement& p : kPlacements) {
        if ((p.bits | layout | format) != word) {
            continue;
        }
        switch (format) {
        case fmt::kMono8: return true;
        case fmt::kRgb15:
        case fmt::kRgb16:
        case fmt::kBgr24: return p.rgb;
        case fmt::kBgr32: return p.bgr32;
        case fmt::kYuy2: return p.yuy2;
        case fmt::kUyvy: return p.uyvy;
        default: return false;
        }
    }
    return false;
}

// The older chips of the maker whose overlays cannot hold YUV in video memory.
bool RefusesYuvInVideoMemory(const AdapterRecord* adapter) {
    if (adapter == nullptr || adapter->VendorId != chip_ids::kMakerVendor) {
        return false;
    }
    switch (adapter->DeviceId) {
    case chip_ids::kPvkA:
    case chip_ids::kPvkB:
    case chip_ids::kPvkC:
    case chip_ids::kPvkC2:
    case chip_ids::kPvkE:
    case chip_ids::kPvkH:
    case chip_ids::kPvkH2: return true;
    default: return false;
    }
}

using buffer_bytes::PixelBytes;

void SetWord(uint8_t* address, uint8_t* words[3]) {
    for (int i = 0; i < 3; ++i) {
        words[i] = address;
    }
}

// A new, empty buffer record; null, with the error recorded, when it cannot be made.
VgaBufferRecord* NewBufferRecord(ErrorRecord& rec) {
    long status = 0;
    VgaBufferRecord* record = new (std::nothrow) VgaBufferRecord(&status);
    if (record == nullptr) {
        rec.SetError(202);
        return nullptr;
    }
    if (status != 0) {
        delete record;
        rec.SetError(status);
        return nullptr;
    }
    return record;
}

}  // namespace

uint32_t VgaSystemBase::CompleteBufferAttributes(long bands, uint32_t a) {
    uint32_t w = a & ~kCompletionDrops;
    if ((a & kPacked) != 0 && (w & kFormatMask) == fmt::kYuv16) {
        w = (w & ~kFormatMask) | fmt::kYuy2;
    }
    if ((w & (kVideoMemory | kHostMemory)) == 0) {
        w |= (a & kOverlay) != 0 ? kVideoMemory : kHostMemory;
    }
    if ((w & (kVideoCompanion | kHostCompanion)) == 0) {
        w |= (a & kVideoMemory) != 0 ? kVideoCompanion : kHostCompanion;
    }
    if ((w & (kPacked | kPlanar)) == 0) {
        w |= bands == 1 ? kPlanar : kPacked;
    }
    auto markOffscreen = [&w] {
        if ((w & (kDirectDraw | kVideoMemory)) != 0 && (w & kOverlay) == 0) {
            w |= kOffscreen;
        }
    };
    markOffscreen();
    if ((w & kFormatMask) == 0) {
        if (bands == 1) {
            w |= fmt::kMono8;
        } else if (bands == 3) {
            if ((w & kDirectDraw) != 0) {
                if ((w & kOverlay) != 0) {
                    w |= fmt::kYuy2;
                } else {
                    uint32_t format = 0;
                    GetVgaInfo(DEFAULT_HOST_SYSTEM_ID, nullptr, nullptr, nullptr, nullptr, &format);
                    w |= format;
                }
            } else {
                w |= fmt::kBgr24;
            }
        }
    }
    const bool directDrawUsable = DirectDrawSwitch() == VALUE_ENABLE && Device() != nullptr;
    if ((w & (kDib | kDirectDraw)) == 0) {
        if (directDrawUsable) {
            w |= (w & (kOverlay | kOffscreen | kVideoMemory)) != 0 ? kDirectDraw : kDib;
        } else if ((w & kVideoMemory) == 0) {
            w |= kDib;
        }
    }
    if ((w & kVideoMemory) != 0 && (w & kDirectDraw) != 0 && !directDrawUsable) {
        w &= ~kDirectDraw;
    }
    markOffscreen();
    if ((w & (kBottomUp | kTopDown)) == 0) {
        if ((w & kDib) == 0) {
            w |= kTopDown;
        } else if (BottomUpDibPreference() == VALUE_ENABLE) {
            w |= kBottomUp;
        } else if (ScreenDepth() > 8 || (w & kFormatMask) == fmt::kMono8) {
            w |= kTopDown;
        } else {
            w |= ColorDibOrientation() == VALUE_ENABLE ? kBottomUp : kTopDown;
        }
    }
    return w;
}

long VgaSystemBase::CreateBuffer(long, long, long, long, long*, void*, ErrorRecord&) {
    return DriverBase::kNotSupported;
}

long VgaSystemBase::AllocBuffer(long bands, long sizeX, long sizeY, long type, long attribute,
                                long location, long pitch, void* memoryWord, long* newId,
                                ErrorRecord& rec) {
    long scratchId = 0;
    long* out = newId != nullptr ? newId : &scratchId;
    *out = 0;
    const uint32_t a = static_cast<uint32_t>(attribute);
    if ((a & kImage) == 0) {
        rec.SetError(222, 2);
        return 1;
    }
    if (bands != 1 && bands != 3) {
        rec.SetError(222, 1);
        return 1;
    }
    if (type != kUnsignedType && type != kSignedType) {
        rec.SetError(222, 3);
        return 1;
    }
    uint8_t* memory = nullptr;
    if (memoryWord != nullptr) {
        uint32_t word = 0;
        std::memcpy(&word, memoryWord, sizeof(word));
        memory = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(word));
    }
    if ((a & (kRefused1 | kRefused2)) != 0) {
        rec.SetError(222, 2);
        return 1;
    }
    const uint32_t w = CompleteBufferAttributes(bands, a);
    const FormatInfo* format = FindFormat(w & kFormatMask);
    if (format == nullptr) {
        rec.SetError(222, 2);
        return 1;
    }
    if (format->bands != bands) {
        rec.SetError(222, 1);
        return 1;
    }
    if (!AllowedAttribute(w)) {
        rec.SetError(222, 2);
        return 1;
    }
    // Whatever holds the pixels, their bytes must be countable: a size that wraps would make
    // a small buffer that the rows then overrun.
    long rowBytes = 0;
    long totalBytes = 0;
    if (sizeX > 0 && sizeY > 0 &&
        (!buffer_bytes::Product(PixelBytes(format->bits), sizeX, &rowBytes) ||
         !buffer_bytes::Product(rowBytes, sizeY, &totalBytes))) {
        rec.SetError(222, 2);
        return 1;
    }

    VgaBufferRecord* record = NewBufferRecord(rec);
    if (record == nullptr) {
        return 1;
    }
    record->bitsPerPixel_ = format->bits;
    record->formatBands_ = format->bands;
    record->attribute_ = w;

    bool placed = false;
    if ((w & kDirectDraw) != 0) {
        placed = AllocSurfaceBuffer(record, sizeX, sizeY, type, w, memoryWord, rec) != 0;
    } else if ((w & kVideoMemory) != 0) {
        placed = AllocHeapBuffer(record, sizeX, sizeY, w, pitch, memoryWord != nullptr, rec) != 0;
    } else {
        placed = AllocDibBuffer(record, sizeX, sizeY, w, location, pitch, memory, rec) != 0;
    }

    const long id = EnterBuffer(record, placed, rec);
    if (id == 0) {
        return 1;
    }
    record->sizeX_ = sizeX;
    record->sizeY_ = sizeY;
    record->bandCount_ = bands;
    record->typeBits_ = type & 0xFF;
    record->signFlag_ = static_cast<uint32_t>(type) & 0x80000000u;
    record->type_ = static_cast<uint32_t>(type);
    record->requestedAttribute_ = a;
    record->pitchPixels_ = record->pitchBytes_ / PixelBytes(record->bitsPerPixel_);
    SetWord(record->hostAddress_, record->bandAddress_);
    // A word of 0 gave no memory: the DIB section is the driver's own and goes with the buffer.
    record->callerMemory_ = memory != nullptr ? memoryWord : nullptr;
    record->rootId_ = id;
    record->parentId_ = 0;
    if (!MapToCore(record, id, rec)) {
        DestroyBuffer(record);
        return 1;
    }
    *out = id;
    return 1;
}

long VgaSystemBase::EnterBuffer(VgaBufferRecord* record, bool placed, ErrorRecord& rec) {
    long id = 0;
    if (placed) {
        id = AddBuffer(record);
        if (id == 0) {
            rec.SetError(203);
        }
    }
    if (id == 0) {
        DestroyBuffer(record);
    }
    return id;
}

long VgaSystemBase::AllocDibBuffer(VgaBufferRecord* record, long sizeX, long sizeY,
                                   uint32_t w, long location, long pitch, uint8_t* memory,
                                   ErrorRecord& rec) {
    if ((w & kTopDown) != 0 && TopDownDibSupport() != VALUE_ENABLE) {
        rec.SetError(222, 2);
        return 0;
    }
    const bool callerMemory = memory != nullptr;
    const uint32_t flags = static_cast<uint32_t>(location);
    if (callerMemory && flags != kLocationDefault && flags != kLocationHostBytes &&
        flags != kLocationHostPixels) {
        rec.SetError(245, 1);
        return 0;
    }
    if (sizeX <= 0 || sizeY <= 0) {
        rec.SetError(223, 1);
        return 0;
    }
    const long bits = record->bitsPerPixel_;
    const long bytesPerPixel = (bits + 1) / 8;
    const long height = (w & kTopDown) != 0 ? -sizeY : sizeY;
    const bool pixelPitch = (flags & kLocationPitchInPixels) != 0;
    // The caller's pitch in bytes, unrounded: a DIB's rows must be exactly the caller's rows.
    long expected = 0;
    long usePitch = 0;
    long rowBytes = 0;
    long span = 0;
    if (callerMemory) {
        // The caller's rows must be countable before anything is drawn into them; a pitch of
        // 0 or less is no DIB's (913/1 below).
        expected = pixelPitch && pitch <= 0 ? 0 : pitch;
        if ((pixelPitch && pitch > 0 && !buffer_bytes::Product(bytesPerPixel, pitch, &expected)) ||
            !buffer_bytes::Product(bytesPerPixel, sizeX, &rowBytes) ||
            (expected >= rowBytes && !buffer_bytes::Span(expected, sizeY, rowBytes, &span))) {
            rec.SetError(222, 2);
            return 0;
        }
        usePitch = expected > 0 && expected % 4 == 0 ? expected : 0;
    }
    void* data = memory;
    BITMAPINFO* info = nullptr;
    HBITMAP section = BuildDibSection(callerMemory ? 0 : 1, sizeX, height, bits, &info, &data,
                                      &usePitch, 0, 0);
    if (callerMemory) {
        vga_buffer::WidenToPitch(info, bits, usePitch);
    }
    if (info == nullptr) {
        rec.SetError(223, 1);
        return 0;
    }
    record->dibSection_ = section;
    record->bitmapInfo_ = info;
    record->hostAddress_ = static_cast<uint8_t*>(data);
    record->pitchBytes_ = usePitch;
    if (callerMemory && (expected != usePitch || expected < rowBytes)) {
        // Rows narrower than the caller's pixels would make GDI read past their memory.
        rec.SetError(913, 1);
        return 0;
    }
    const long ownBytes = callerMemory ? span : static_cast<long>(info->bmiHeader.biSizeImage);
    record->memoryEnd_ = reinterpret_cast<uintptr_t>(data) + static_cast<uintptr_t>(ownBytes);
    return 1;
}

long VgaSystemBase::AllocSurfaceBuffer(VgaBufferRecord* record, long sizeX, long sizeY,
                                       long type, uint32_t w, void* memoryWord,
                                       ErrorRecord& rec) {
    if (memoryWord != nullptr && (w & kFlipChain) == 0) {
        rec.SetError(904, 1);
        return 0;
    }
    AdapterList* list = GetAdapterList();
    AdapterRecord* adapter = list != nullptr ? list->GetRecord(AdapterIndex()) : nullptr;
    const uint32_t format = w & kFormatMask;
    if ((w & kVideoMemory) != 0 && format >= 0x1500 && format <= 0x2700 &&
        RefusesYuvInVideoMemory(adapter)) {
        rec.SetError(222, 2);
        return 0;
    }
    DWORD caps = (w & kVideoMemory) != 0 ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
    caps |= (w & kOverlay) != 0 ? DDSCAPS_OVERLAY : DDSCAPS_OFFSCREENPLAIN;
    if ((w & kFlipChain) != 0) {
        caps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    }
    DDrawSurface* surface = nullptr;
    if (memoryWord != nullptr) {
        // A flip chain of this driver's that no buffer holds; the word names nothing else.
        uint32_t word = 0;
        std::memcpy(&word, memoryWord, sizeof(word));
        surface = live_surfaces::Take(word);
        if (surface == nullptr) {
            rec.SetError(223, 0);
            return 0;
        }
    } else {
        surface = new (std::nothrow) DDrawSurface(Device(), caps, sizeX, sizeY,
                                                  record->bitsPerPixel_, w, false, nullptr, true);
        if (surface != nullptr) {
            live_surfaces::Hold(surface);
        }
    }
    if (surface == nullptr) {
        rec.SetError(223, 0);
        return 0;
    }
    if (!surface->Ok()) {
        if (surface->ErrorCode() != 0) {
            rec.SetError(surface->ErrorCode(), surface->ErrorSubCode());
        } else {
            rec.SetError(223, 0);
        }
        delete surface;
        return 0;
    }
    record->surface_ = surface;
    if ((w & kOverlay) != 0 && adapter != nullptr) {
        adapter->OverlayInUse = 1;
    }
    if ((w & kVideoMemory) != 0) {
        NotifySurface(surface, true);
    }
    record->hostAddress_ = static_cast<uint8_t*>(surface->HostAddress());
    record->physicalAddress_ = surface->PhysicalAddress();
    record->bitmapInfo_ = const_cast<BITMAPINFO*>(surface->BitmapInfo());
    record->pitchBytes_ = surface->Pitch();
    long surfaceBytes = 0;
    if (buffer_bytes::Product(surface->Pitch(), surface->Height(), &surfaceBytes)) {
        record->memoryEnd_ = reinterpret_cast<uintptr_t>(surface->HostAddress()) +
                             static_cast<uintptr_t>(surfaceBytes);
    }
    record->attribute_ = surface->Attribute() != 0 ? surface->Attribute() : w;
    // The back buffers of a flip chain get core buffers of their own, so that the core can
    // fill them before each flip.
    for (int i = 0; i < 2; ++i) {
        void* host = nullptr;
        long pitch = 0;
        if (!vga_buffer::BackBuffer(surface, i, &host, &pitch)) {
            break;
        }
        const uint32_t word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host));
        record->backBufferCore_[i] = CoreBufCreateOnMemory(
            DEFAULT_HOST_SYSTEM_ID, record->formatBands_, sizeX, sizeY, type,
            static_cast<long>(record->attribute_ | kBackBufferAttributes),
            static_cast<long>(kLocationHostBytes), pitch, &word, nullptr);
        // A chain whose back buffer the core cannot fill would flip stale frames: the
        // allocation fails, with the core's reason for the caller (the record's destruction
        // frees the chain and whatever back buffer was made).
        if (record->backBufferCore_[i] == 0) {
            if (CoreErrGetCode(13, 0) == 0) {
                rec.SetError(223, 1);
            }
            return 0;
        }
    }
    return 1;
}

long VgaSystemBase::AllocChildBuffer(long parent, long sizeX, long sizeY, long offsetX,
                                     long offsetY, long* newId, ErrorRecord& rec) {
    return AllocChild(parent, -1, false, sizeX, sizeY, offsetX, offsetY, newId, rec);
}

long VgaSystemBase::AllocChildBufferBand(long parent, long band, long sizeX, long sizeY,
                                         long offsetX, long offsetY, long* newId,
                                         ErrorRecord& rec) {
    return AllocChild(parent, band, true, sizeX, sizeY, offsetX, offsetY, newId, rec);
}

long VgaSystemBase::AllocChild(long parentId, long band, bool bandCall, long sizeX, long sizeY,
                               long offsetX, long offsetY, long* newId, ErrorRecord& rec) {
    long scratchId = 0;
    long* out = newId != nullptr ? newId : &scratchId;
    *out = 0;
    VgaBufferRecord* parent = vga_buffer::Lookup(*this, parentId);
    if (parent == nullptr) {
        rec.SetError(220);
        return 1;
    }
    // A child lies inside its parent: anything else would reach memory the parent does not own.
    if (sizeX <= 0 || sizeY <= 0 || offsetX < 0 || offsetY < 0 ||
        offsetX > parent->sizeX_ - sizeX || offsetY > parent->sizeY_ - sizeY) {
        rec.SetError(222, 2);
        return 1;
    }
    VgaBufferRecord* record = NewBufferRecord(rec);
    if (record == nullptr) {
        return 1;
    }
    const bool oneBand = band == kBand1 || band == kBand2 || band == kBand3;
    record->parentId_ = parentId;  // marks the record a child for its clean-up
    bool placed = false;
    if (parent->surface_ != nullptr) {
        DDrawSurface* surface =
            vga_buffer::NewChildSurface(parent->surface_, offsetX, offsetY, sizeX, sizeY);
        if (surface == nullptr) {
            rec.SetError(223, 1);
        } else if (!surface->Ok()) {
            if (surface->ErrorCode() != 0) {
                rec.SetError(surface->ErrorCode(), surface->ErrorSubCode());
            } else {
                rec.SetError(223, 1);
            }
            delete surface;
        } else {
            record->surface_ = surface;
            record->hostAddress_ = static_cast<uint8_t*>(surface->HostAddress());
            record->physicalAddress_ = surface->PhysicalAddress();
            record->bitmapInfo_ = const_cast<BITMAPINFO*>(surface->BitmapInfo());
            placed = true;
        }
    } else if (parent->Has(kVideoMemory)) {
        long core = 0;
        CoreBufChildBand(parent->coreBuffer_, bandCall ? band : -1, offsetX, offsetY, sizeX,
                         sizeY, &core);
        if (core != 0) {
            record->coreBuffer_ = core;
            uint32_t host = 0;
            uint32_t physical = 0;
            CoreBufInquire(core, static_cast<long>(0x80000000u), &host);
            CoreBufInquire(core, 0x40000000, &physical);
            record->hostAddress_ = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(host));
            record->physicalAddress_ = physical;
            placed = true;
        }
    } else {
        const long bits = oneBand ? 8 : parent->bitsPerPixel_;
        const long height = parent->Has(kTopDown) ? -parent->sizeY_ : parent->sizeY_;
        BITMAPINFO* info = nullptr;
        void* data = nullptr;
        long pitch = parent->pitchBytes_;
        BuildDibSection(0, parent->sizeX_, height, bits, &info, &data, &pitch, 0, 0);
        vga_buffer::WidenToPitch(info, bits, pitch);
        if (info == nullptr) {
            rec.SetError(223, 1);
        } else {
            record->bitmapInfo_ = info;
            const long rows = parent->Has(kTopDown) ? offsetY : parent->sizeY_ - sizeY - offsetY;
            long pixelOffset = 0;
            long offset = 0;
            if (!buffer_bytes::Product(PixelBytes(parent->bitsPerPixel_), offsetX, &pixelOffset) ||
                !buffer_bytes::ProductPlus(rows, parent->pitchBytes_, pixelOffset, &offset)) {
                rec.SetError(222, 2);
            } else {
                record->hostAddress_ = parent->hostAddress_ + offset;
                placed = true;
            }
        }
    }
    const long id = EnterBuffer(record, placed, rec);
    if (id == 0) {
        return 1;
    }
    record->typeBits_ = parent->typeBits_;
    record->signFlag_ = parent->signFlag_;
    record->type_ = parent->type_;
    record->requestedAttribute_ = parent->requestedAttribute_;
    record->attribute_ = parent->attribute_;
    record->formatBands_ = parent->formatBands_;
    record->bitsPerPixel_ = parent->bitsPerPixel_;
    record->pitchBytes_ = parent->pitchBytes_;
    record->pitchPixels_ = parent->pitchPixels_;
    record->sizeX_ = sizeX;
    record->sizeY_ = sizeY;
    record->offsetX_ = offsetX;
    record->offsetY_ = offsetY;
    record->rootOffsetX_ = parent->rootOffsetX_ + offsetX;
    record->rootOffsetY_ = parent->rootOffsetY_ + offsetY;
    record->bandIndex_ = band == kBand2 ? 1 : band == kBand3 ? 2 : 0;
    record->bandCount_ = oneBand ? 1 : parent->bandCount_;
    record->rootBand_ = parent->rootBand_ + record->bandIndex_;
    record->bandSelector_ = bandCall ? band : parent->bandSelector_;
    SetWord(record->hostAddress_, record->bandAddress_);
    record->callerMemory_ = nullptr;
    record->rootId_ = parent->rootId_;
    record->memoryEnd_ = parent->memoryEnd_;
    if (!MapToCore(record, id, rec)) {
        DestroyBuffer(record);
        return 1;
    }
    *out = id;
    return 1;
}

long VgaSystemBase::FreeBuffer(long buffer, ErrorRecord& rec) {
    VgaBufferRecord* record = vga_buffer::Lookup(*this, buffer);
    if (record == nullptr) {
        rec.SetError(220);
        return 1;
    }
    // A refused free changes nothing: neither this buffer nor any child loses a thing.
    if (const long inUse = FreeRefusal(buffer)) {
        rec.SetError(906, inUse);
        return 1;
    }
    // Children of a parent that goes would point into freed memory: they go first.
    const long capacity = BufferCapacity();
    for (long id = 1; id <= capacity; ++id) {
        VgaBufferRecord* child = vga_buffer::Lookup(*this, id);
        if (child != nullptr && child != record && child->parentId_ == buffer) {
            UnmapBufferFromCore(id, rec);
            FreeBuffer(id, rec);
        }
    }
    DestroyBuffer(record);
    return 1;
}

long VgaSystemBase::FreeRefusal(long buffer) const {
    VgaBufferRecord* record = vga_buffer::Lookup(*this, buffer);
    if (record == nullptr) {
        return 0;
    }
    if (record->overlayUse_ != 0) {
        return 1;
    }
    if (record->flickerFreeUse_ != 0) {
        return 2;
    }
    const long capacity = BufferCapacity();
    for (long id = 1; id <= capacity; ++id) {
        VgaBufferRecord* child = vga_buffer::Lookup(*this, id);
        if (child != nullptr && child != record && child->parentId_ == buffer) {
            if (const long inUse = FreeRefusal(id)) {
                return inUse;
            }
        }
    }
    return 0;
}

void VgaSystemBase::DestroyBuffer(VgaBufferRecord* record) {
    const bool child = record->parentId_ != 0 && record->parentId_ != record->Id();
    // The mapping's core buffer, or the heap buffer's own; both lie over memory freed below.
    if (record->coreBuffer_ != 0) {
        CoreBufFree(record->coreBuffer_);
        record->coreBuffer_ = 0;
        record->ownsCoreBuffer_ = 0;
    }
    if (record->surface_ != nullptr) {
        for (long& back : record->backBufferCore_) {
            if (back == 0) {
                break;
            }
            CoreBufFree(back);
            back = 0;
        }
        if (record->dc_ != nullptr) {
            record->surface_->ReleaseDc(record->dc_);
            record->dc_ = nullptr;
        }
        const bool overlay = !child && record->Has(kOverlay);
        if (!child && record->Has(kVideoMemory)) {
            NotifySurface(record->surface_, false);
        }
        delete record->surface_;
        record->surface_ = nullptr;
        if (overlay) {
            AdapterList* list = GetAdapterList();
            AdapterRecord* adapter = list != nullptr ? list->GetRecord(AdapterIndex()) : nullptr;
            if (adapter != nullptr) {
                adapter->OverlayInUse = 0;
            }
        }
    } else if (record->Has(kVideoMemory) && !record->Has(kDib | kDirectDraw)) {
        ReleaseHeapBlock(record);
    } else {
        if (record->dc_ != nullptr && record->dibSection_ != nullptr) {
            DeleteDC(record->dc_);
            record->dc_ = nullptr;
        }
        FreeDibSection(!child && record->callerMemory_ == nullptr ? 1 : 0, record->dibSection_,
                       record->bitmapInfo_);
        record->dibSection_ = nullptr;
        record->bitmapInfo_ = nullptr;
    }
    if (record->Id() != 0 && GetBuffer(record->Id()) == record) {
        RemoveBuffer(record->Id());
    }
    delete record;
}

void VgaSystemBase::NotifySurface(DDrawSurface* surface, bool reg) {
    AdapterList* list = GetAdapterList();
    const AdapterRecord* adapter = list != nullptr ? list->GetRecord(AdapterIndex()) : nullptr;
    DDrawDevice* device = Device();
    if (adapter == nullptr || device == nullptr || surface == nullptr ||
        !driver_notification::WantsSurfaceNotifications(adapter->VendorId, adapter->DeviceId)) {
        return;
    }
    // The display driver's answer changes nothing for the buffer.
    driver_notification::NotifyDriverOfSurface(surface->Interface(), device->DirectDraw(), reg);
}

void VgaSystemBase::ReleaseAllBuffers() {
    if (BufferCount() == 0) {
        return;
    }
    // Nobody is left to report to: a scratch record takes what the releases record.
    ErrorRecord scratch(nullptr);
    bool freed = true;
    while (freed && BufferCount() > 0) {
        freed = false;
        const long capacity = BufferCapacity();
        for (long id = 1; id <= capacity; ++id) {
            VgaBufferRecord* record = vga_buffer::Lookup(*this, id);
            if (record == nullptr) {
                continue;
            }
            bool hasChild = false;
            for (long other = 1; other <= capacity && !hasChild; ++other) {
                VgaBufferRecord* candidate = vga_buffer::Lookup(*this, other);
                hasChild = candidate != nullptr && other != id && candidate->parentId_ == id;
            }
            if (hasChild) {
                continue;
            }
            // The displays that used it go with the system too.
            record->overlayUse_ = 0;
            record->flickerFreeUse_ = 0;
            UnmapBufferFromCore(id, scratch);
            DestroyBuffer(record);
            freed = true;
        }
    }
}
