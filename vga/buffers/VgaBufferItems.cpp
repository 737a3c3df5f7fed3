// Buffer inquiries and controls of the system's base part, the rectangle transfers, and the
// core buffer that every buffer gets over its memory.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "command/FunctionCodes.h"
#include "vga/ddraw/DDrawDevice.h"
#include "vga/ddraw/DDrawSurface.h"
#include "vga/driver/OsVersion.h"
#include "vga/buffers/BufferBytes.h"
#include "vga/buffers/VgaBufferInternal.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/driver/VgaDriver.h"
#include "vga/info/VgaInfo.h"
#include "vga/system/VgaSystemBase.h"
#include "command/ResultWord.h"

using namespace buffer_attr;

namespace {

// The location words below are built from these item bits: 0x48000000 is the physical address item
// plus the byte pitch item, and 0x88000000 is the host address item plus the same pitch item. Bit
// 31 needs the cast because 0x80000000 does not fit a signed 32-bit long.
constexpr long kItemHostAddress = static_cast<long>(0x80000000u);
constexpr long kItemPhysicalAddress = 0x40000000;
constexpr long kItemPitchBytes = 0x08000000;
constexpr long kItemPitchPixels = 0x20000000;
// Core buffers over memory: physical or host address words, pitch in bytes.
constexpr long kLocationPhysicalBytes = 0x48000000;
constexpr long kLocationHostBytes = static_cast<long>(0x88000000u);
constexpr long kAttributesKeptByCore = 0x04073F00;
// MapToCore ORs this into the masked attribute. The mask above has an empty low byte, so these two
// bits come from here alone and never from the record.
constexpr long kCoreImage = 0x14;
// Compared with a strict greater-than, so a core that reports exactly 6.1 still gets its physical
// addresses from the primary surface's offset.
constexpr double kPhysicalTranslationVersion = 6.1;

// Keeps the whole address only where pointers are no wider than long. Inquiry results and the
// core's address words are 32 bits, so all addresses in this file pass through here.
long Address(const void* address) {
    return static_cast<long>(reinterpret_cast<uintptr_t>(address));
}

// Such a buffer has one address per band in bandAddress_, so its size cannot be worked out from
// one pitch, and MapToCore hands the core three different words.
bool ThreePlanarBands(const VgaBufferRecord& r) {
    return r.bandCount_ == 3 && r.Has(kPlanar);
}

// A DirectDraw buffer in video memory whose single address the core cannot reach on NT.
bool NtVideoSurface(const VgaBufferRecord& r) {
    // When no version object is available the system counts as not NT, and the host address route
    // is used.
    OsVersion* os = GetOsVersion();
    const bool nt = os != nullptr && !os->Win9x();
    return nt && r.surface_ != nullptr && r.Has(kVideoMemory) && !ThreePlanarBands(r);
}

// Without a core buffer the answer is 0, so callers need no check of their own.
long CoreAnswer(long core, long item) {
    if (core == 0) {
        return 0;
    }
    // Zeroed first, so an item the core leaves unanswered reads as 0. Only the first of the four
    // words is returned.
    int32_t answer[4] = {0, 0, 0, 0};
    CoreBufInquire(core, item, answer);
    return answer[0];
}

// A control value as the integer the record keeps; false for one no integer holds.
bool Whole(double value, long* out) {
    // The range is tested before the cast because converting a double that does not fit is
    // undefined. A fraction is cut toward zero, so 2.7 becomes 2, and on failure `out` keeps its
    // old value.
    if (!std::isfinite(value) || value < -2147483648.0 || value >= 2147483648.0) {
        return false;
    }
    *out = static_cast<long>(value);
    return true;
}

// A control value as a 32-bit word: signed or unsigned, so that a type or attribute with bit
// 31 set may come as either double; its low 32 bits are kept.
bool Word32(double value, uint32_t* out) {
    // The cast goes through a 64-bit signed integer because a negative double has no defined
    // conversion to unsigned. Both -1.0 and 4294967295.0 come out as 0xFFFFFFFF.
    if (!std::isfinite(value) || value < -2147483648.0 || value >= 4294967296.0) {
        return false;
    }
    *out = static_cast<uint32_t>(static_cast<int64_t>(value));
    return true;
}

// Rows of `sizeX` pixels, `pitch` bytes apart, `sizeY` of them from the buffer's first pixel,
// stay within the memory the buffer owns.
bool RowsFit(const VgaBufferRecord& r, long sizeX, long sizeY, long pitch) {
    long rowBytes = 0;
    long span = 0;
    // A record whose memoryEnd_ was never set fits nothing, so ControlBuffer refuses every size or
    // pitch change on it.
    if (r.memoryEnd_ == 0 || sizeX <= 0 ||
        !buffer_bytes::Product(buffer_bytes::PixelBytes(r.bitsPerPixel_), sizeX, &rowBytes) ||
        !buffer_bytes::Span(pitch, sizeY, rowBytes, &span)) {
        return false;
    }
    const uintptr_t first = reinterpret_cast<uintptr_t>(r.hostAddress_);
    // The room left is found by subtraction, since first + span could wrap past the top of the
    // address space; the first test keeps the subtraction from wrapping. With first 0x1000 and end
    // 0x2000, a span of 0x1000 fits and 0x1001 does not.
    return first <= r.memoryEnd_ && static_cast<uintptr_t>(span) <= r.memoryEnd_ - first;
}

// The core buffer took the control; false, with the core's refusal pending (or 224/2 when it
// left none), when it did not.
bool CoreTook(long core, long item, double value, ErrorRecord& rec) {
    // With no core buffer there is nothing to disagree with, and the caller may change the record
    // alone.
    if (core == 0) {
        return true;
    }
    // An error that was pending before the call must not be blamed on this control. In that case
    // only an answer of -1 counts as a refusal; otherwise a newly pending error counts as well.
    const long pending = CoreErrGetCode(13, 0);
    const long answer = CoreBufControl(core, item, value);
    if (answer != -1 && (pending != 0 || CoreErrGetCode(13, 0) == 0)) {
        return true;
    }
    if (CoreErrGetCode(13, 0) == 0) {
        rec.SetError(224, 2);
    }
    return false;
}

}  // namespace

// Tries the cached address, then the core's translation of the surface's host address, then the
// offset from the primary surface. A found address is stored in the record, and later calls return
// it without looking again. A failure is not stored, so the next call tries afresh.
uint32_t VgaSystemBase::BufferPhysicalAddress(VgaBufferRecord* r) {
    if (r->physicalAddress_ != 0) {
        return r->physicalAddress_;
    }
    if (r->surface_ == nullptr || !r->Has(kVideoMemory)) {
        return 0;
    }
    const double version = Owner() != nullptr ? Owner()->GetCoreVersion() : 0.0;
    if (version > kPhysicalTranslationVersion && r->surface_->Interface() != nullptr) {
        uint32_t word = static_cast<uint32_t>(Address(r->surface_->HostAddress()));
        const uint32_t physical = static_cast<uint32_t>(
            CoreSysInquire(DEFAULT_HOST_SYSTEM_ID, 1018, &word));
        if (physical != 0) {
            r->physicalAddress_ = physical;
            return physical;
        }
    }
    uint32_t vga = 0;
    GetVgaInfo(DEFAULT_HOST_SYSTEM_ID, nullptr, nullptr, &vga, nullptr, nullptr);
    DDrawDevice* device = Device();
    if (vga != 0 && device != nullptr && device->GetPrimaryAddress() != nullptr) {
        // Assumes that the surface lies as far past the physical base as its host address lies
        // past the primary's. Host 0x10020000 with primary 0x10000000 and base 0xE0000000 gives
        // 0xE0020000.
        const uint32_t physical = static_cast<uint32_t>(
            Address(r->hostAddress_) + vga - Address(device->GetPrimaryAddress()));
        if (physical != 0) {
            r->physicalAddress_ = physical;
            return physical;
        }
    }
    return 0;
}

// Returns 1 in every case, so a failure shows only in `rec`. Items the record can answer are
// handled in the switch, and the rest go to the core buffer through InquireVgaBuffer.
long VgaSystemBase::InquireBuffer(long buffer, long item, void* result, ErrorRecord& rec) {
    VgaBufferRecord* r = vga_buffer::Lookup(*this, buffer);
    if (r == nullptr) {
        PutResultWord(result, 0);
        rec.SetError(220);
        return 1;
    }
    // For these records the core buffer, not the record, holds the host address and the answers to
    // 5061, 5067 and 5068.
    const bool inCore = r->Has(kValuesInCore);
    switch (item) {
    case 5039: PutResultWord(result, r->Has(kDib) ? VALUE_ENABLE : VALUE_DISABLE); return 1;
    case 5040: PutResultWord(result, r->Has(kBottomUp) ? VALUE_ENABLE : VALUE_DISABLE); return 1;
    case 1022:
        PutResultWord(result, r->surface_ != nullptr ? Address(r->surface_->Interface()) : 0);
        return 1;
    case kItemPhysicalAddress: PutResultWord(result, static_cast<long>(BufferPhysicalAddress(r))); return 1;
    case 3147:
    case 3161: PutResultWord(result, Address(r->dibSection_)); return 1;
    case 3154: PutResultWord(result, Address(r->bitmapInfo_)); return 1;
    case 5043: PutResultWord(result, Address(r->dc_)); return 1;
    case 1002:
    case 5098: PutResultWord(result, r->sizeX_); return 1;
    case 1003:
    case 5099: PutResultWord(result, r->sizeY_); return 1;
    case 1005: PutResultWord(result, r->bandCount_); return 1;
    case 1007: PutResultWord(result, r->typeBits_); return 1;
    // Joined from its two parts on each inquiry, because ControlBuffer sets them separately: 1007
    // changes typeBits_ and 1008 changes signFlag_.
    case 1008: PutResultWord(result, static_cast<long>(r->typeBits_ | r->signFlag_)); return 1;
    case 1010: PutResultWord(result, static_cast<long>(r->attribute_)); return 1;
    case 1013: PutResultWord(result, static_cast<long>(r->requestedAttribute_)); return 1;
    case 1014: PutResultWord(result, static_cast<long>(r->signFlag_)); return 1;
    case 1016: PutResultWord(result, buffer); return 1;
    case 5001: PutResultWord(result, r->parentId_); return 1;
    case 5002: PutResultWord(result, r->rootId_); return 1;
    case 5003: PutResultWord(result, r->offsetX_); return 1;
    case 5004: PutResultWord(result, r->offsetY_); return 1;
    case 5005:
    case 5030: PutResultWord(result, r->rootOffsetX_); return 1;
    case 5006:
    case 5031: PutResultWord(result, r->rootOffsetY_); return 1;
    case 5007: PutResultWord(result, r->bandIndex_); return 1;
    case 5008: PutResultWord(result, r->rootBand_); return 1;
    case 5012: {
        VgaBufferRecord* root = vga_buffer::Lookup(*this, r->rootId_);
        PutResultWord(result, root != nullptr ? root->sizeX_ : 0);
        return 1;
    }
    case 5017: PutResultWord(result, r->coreUseMark_); return 1;
    // The core buffer is named only while item 5017 is enabled; otherwise the answer is 0 even if
    // one exists.
    case 5020: PutResultWord(result, r->coreUseMark_ == VALUE_ENABLE ? r->coreBuffer_ : 0); return 1;
    case 5038: PutResultWord(result, r->rootReserved_); return 1;
    case 5045: PutResultWord(result, 0); return 1;
    case 5061: {
        long long size = 0;
        if (inCore || (ThreePlanarBands(*r) && r->coreBuffer_ != 0)) {
            size = CoreAnswer(r->coreBuffer_, item);
        } else if (ThreePlanarBands(*r)) {
            // The band count multiplies the bits before the division by 8: 640 x 480 in three
            // bands of 8 bits is 921600 bytes. The 64-bit product keeps large sizes from
            // overflowing midway.
            size = static_cast<long long>(r->typeBits_) * r->sizeY_ * r->sizeX_ * r->bandCount_ / 8;
        } else if (r->pitchPixels_ != 0) {
            // Counts only the visible pixels and leaves the row padding out. A pitch of 2048 bytes
            // or 1024 pixels with 640 x 480 visible gives 614400. A zero pixel pitch leaves the
            // size at 0, since it would divide by zero here.
            size = static_cast<long long>(r->pitchBytes_) * r->sizeY_ * r->sizeX_ / r->pitchPixels_;
        }
        PutResultWord(result, static_cast<long>(size));
        return 1;
    }
    case 5063: PutResultWord(result, CoreAnswer(r->coreBuffer_, item)); return 1;
    case 5067:
    case 5068: PutResultWord(result, inCore ? CoreAnswer(r->coreBuffer_, item) : 1); return 1;
    case 5076: PutResultWord(result, r->backBufferCore_[0]); return 1;
    case 5077: PutResultWord(result, r->backBufferCore_[1]); return 1;
    case 5078: {
        // The first alias wins over the second. The buffer's own core buffer is given only when
        // neither exists and the buffer is marked as exposed.
        long alias = r->aliasBuffer_[0] != 0 ? r->aliasBuffer_[0] : r->aliasBuffer_[1];
        if (alias == 0 && r->exposedMark_ != 0) {
            alias = r->coreBuffer_;
        }
        PutResultWord(result, alias);
        return 1;
    }
    case 5079: PutResultWord(result, r->modeValue_); return 1;
    case 9194:
    case 17386: {
        // Three-band buffers in these formats report a reduced width, rounded up so that an odd
        // last column is still counted: 641 becomes 321 when halved and 161 when quartered. Other
        // formats and band counts report sizeX_.
        const uint32_t f = r->attribute_ & kFormatMask;
        long width = r->sizeX_;
        if (r->bandCount_ == 3) {
            if (f == buffer_format::kYuv16 || f == buffer_format::kYuy2 ||
                f == buffer_format::kUyvy || f == 0x1600) {
                width = (r->sizeX_ + 1) / 2;
            } else if (f == buffer_format::kYuv12 || f == 0x1500) {
                width = (r->sizeX_ + 3) / 4;
            }
        }
        PutResultWord(result, width);
        return 1;
    }
    case 9195:
    case 17387: {
        // Only 0x1600 and 0x1500 reduce the height as well; the other formats narrowed in 9194
        // keep all their rows. With 481 rows the answers are 241 and 121.
        const uint32_t f = r->attribute_ & kFormatMask;
        long height = r->sizeY_;
        if (r->bandCount_ == 3 && f == 0x1600) {
            height = (r->sizeY_ + 1) / 2;
        } else if (r->bandCount_ == 3 && f == 0x1500) {
            height = (r->sizeY_ + 3) / 4;
        }
        PutResultWord(result, height);
        return 1;
    }
    case kItemPitchBytes: PutResultWord(result, r->pitchBytes_); return 1;
    case kItemPitchPixels: PutResultWord(result, r->pitchPixels_); return 1;
    case kItemHostAddress:
        // Where the core cannot use the record's address, its own answer is given. An NT video
        // surface without a core buffer gets the record's address instead, unless its values are
        // in the core, which then yields 0.
        if (NtVideoSurface(*r) && r->coreBuffer_ != 0) {
            PutResultWord(result, CoreAnswer(r->coreBuffer_, item));
        } else if (inCore) {
            PutResultWord(result, CoreAnswer(r->coreBuffer_, item));
        } else {
            PutResultWord(result, Address(r->hostAddress_));
        }
        return 1;
    // Bit 31 asks for a host address and 0x1000 shifted left by the band index picks the band, the
    // same selector that MapToCore uses for a child of one band.
    case static_cast<long>(0x80001000u): PutResultWord(result, Address(r->bandAddress_[0])); return 1;
    case static_cast<long>(0x80002000u): PutResultWord(result, Address(r->bandAddress_[1])); return 1;
    case static_cast<long>(0x80004000u): PutResultWord(result, Address(r->bandAddress_[2])); return 1;
    default: break;
    }
    InquireVgaBuffer(buffer, item, result, &rec, true);
    return 1;
}

// True means that a core buffer existed and was asked, not that it knew the item. On false the
// result is 0, and error 220/1 is recorded only if `report` is set and `rec` is not null.
bool VgaSystemBase::InquireVgaBuffer(long buffer, long item, void* result, ErrorRecord* rec,
                                     bool report) {
    VgaBufferRecord* r = vga_buffer::Lookup(*this, buffer);
    if (r != nullptr && r->coreBuffer_ != 0) {
        CoreBufInquire(r->coreBuffer_, item, result);
        return true;
    }
    PutResultWord(result, 0);
    if (report && rec != nullptr) {
        rec->SetError(220, 1);
    }
    return false;
}

// Returns 1 even when the value is refused, so callers must look at the error. The type, attribute
// and geometry items check the value, then ask the core, and change the record last, so a refusal
// leaves the record as it was.
long VgaSystemBase::ControlBuffer(long buffer, long item, double value, ErrorRecord& rec) {
    VgaBufferRecord* r = vga_buffer::Lookup(*this, buffer);
    if (r == nullptr) {
        rec.SetError(220);
        return 1;
    }
    long v = 0;
    const bool whole = Whole(value, &v);
    switch (item) {
    case 5041:
        // A device context is acquired only on a buffer that has no parent; a child gets 909/3.
        if (r->IsChild()) {
            rec.SetError(909, 3);
        } else {
            r->AcquireDc(this, rec);
        }
        return 1;
    case 5042:
        r->ReleaseDc(this, rec);
        return 1;
    case 5017:
        if (value == VALUE_ENABLE_D || value == VALUE_DEFAULT_D) {
            r->coreUseMark_ = VALUE_ENABLE;
        } else if (value == VALUE_DISABLE_D) {
            r->coreUseMark_ = VALUE_DISABLE;
        } else {
            rec.SetError(224, 2);
        }
        return 1;
    case 5079:
        if (value == 3.0 || value == VALUE_DEFAULT_D) {
            r->modeValue_ = 3;
        } else if (value == 1.0 || value == 2.0) {
            r->modeValue_ = static_cast<long>(value);
        } else {
            rec.SetError(224, 2);
        }
        return 1;
    case 1008:
    case 1013: {
        uint32_t word = 0;
        if (!Word32(value, &word)) {
            rec.SetError(224, 2);
            return 1;
        }
        if (!CoreTook(r->coreBuffer_, item, value, rec)) {
            return 1;
        }
        if (item == 1008) {
            // Only the bits above the low byte are taken, and the element size stays as typeBits_
            // has it. A value of 0x120 on a 16-bit buffer gives signFlag_ 0x100 and type_ 0x110.
            r->signFlag_ = word & ~0xFFu;
            r->type_ = static_cast<uint32_t>(r->typeBits_) | r->signFlag_;
        } else {
            r->requestedAttribute_ = word;
        }
        return 1;
    }
    case 1007:
        // Element sizes divide later conversions: 0 or less would crash them.
        if (!whole || v <= 0) {
            rec.SetError(224, 2);
            return 1;
        }
        if (CoreTook(r->coreBuffer_, item, value, rec)) {
            r->typeBits_ = v;
        }
        return 1;
    case 1002:
    case 1003:
    case kItemPitchPixels:
    case kItemPitchBytes: {
        // The geometry the value makes must keep every row inside the buffer's memory: the
        // transfers and the children write where the record's rows say.
        const long pixelBytes = buffer_bytes::PixelBytes(r->bitsPerPixel_);
        long sizeX = r->sizeX_;
        long sizeY = r->sizeY_;
        long pitchBytes = r->pitchBytes_;
        // A pitch in pixels is turned into bytes at once, so one check serves all four items: 1024
        // pixels of 2 bytes become 2048.
        const bool counted = whole && v > 0 &&
                             (item != kItemPitchPixels ||
                              buffer_bytes::Product(v, pixelBytes, &pitchBytes));
        if (counted) {
            if (item == 1002) {
                sizeX = v;
            } else if (item == 1003) {
                sizeY = v;
            } else if (item == kItemPitchBytes) {
                pitchBytes = v;
            }
        }
        // Each control changes one value while the others stay, so every step on the way must fit
        // too. With memory for 100 rows of 1000 bytes, going to 50 rows of 2000 works only if the
        // height is lowered before the pitch is raised.
        if (!counted || !RowsFit(*r, sizeX, sizeY, pitchBytes)) {
            rec.SetError(224, 2);
            return 1;
        }
        if (!CoreTook(r->coreBuffer_, item, value, rec)) {
            return 1;
        }
        r->sizeX_ = sizeX;
        r->sizeY_ = sizeY;
        r->pitchBytes_ = pitchBytes;
        // Derived from the byte pitch so that the two always agree. A remainder smaller than a
        // pixel is dropped: 2050 bytes of 3-byte pixels make 683.
        r->pitchPixels_ = pitchBytes / pixelBytes;
        return 1;
    }
    default:
        ControlVgaBuffer(buffer, item, value, &rec, true);
        return 1;
    }
}

// Passes the control on without looking at the core's answer, unlike CoreTook. True therefore
// means only that there was a core buffer to receive it.
bool VgaSystemBase::ControlVgaBuffer(long buffer, long item, double value, ErrorRecord* rec,
                                     bool report) {
    VgaBufferRecord* r = vga_buffer::Lookup(*this, buffer);
    if (r != nullptr && r->coreBuffer_ != 0) {
        CoreBufControl(r->coreBuffer_, item, value);
        return true;
    }
    if (report && rec != nullptr) {
        rec->SetError(224, 3);
    }
    return false;
}

namespace {

// The core buffer of a transfer's buffer, or 0 with 238/1 recorded.
long TransferTarget(const VgaSystemBase& system, long buffer, ErrorRecord& rec) {
    VgaBufferRecord* r = vga_buffer::Lookup(system, buffer);
    if (r == nullptr) {
        rec.SetError(220);
        return 0;
    }
    if (r->coreBuffer_ == 0) {
        rec.SetError(238, 1);
    }
    return r->coreBuffer_;
}

}  // namespace

long VgaSystemBase::TransferBufferRectA(long buffer, long x, long y, long sizeX, long sizeY,
                                        void* array, ErrorRecord& rec) {
    // TransferTarget has already recorded the reason when it returns 0, so the transfer is just
    // skipped and the method still returns 1.
    if (const long core = TransferTarget(*this, buffer, rec)) {
        CoreBufTransferRectA(core, x, y, sizeX, sizeY, array);
    }
    return 1;
}

long VgaSystemBase::TransferBufferRectB(long buffer, long x, long y, long sizeX, long sizeY,
                                        void* array, ErrorRecord& rec) {
    if (const long core = TransferTarget(*this, buffer, rec)) {
        CoreBufTransferRectB(core, x, y, sizeX, sizeY, array);
    }
    return 1;
}

long VgaSystemBase::TransferBufferRectExA(long buffer, long i1, long i2, long i3, long i4,
                                          long i5, long i6, void* array, ErrorRecord& rec) {
    if (const long core = TransferTarget(*this, buffer, rec)) {
        // The core takes the fourth argument in second place: a caller's 1, 2, 3, 4, 5, 6 arrives
        // as 1, 4, 2, 3, 5, 6. TransferBufferRectExB uses the same order.
        CoreBufTransferRectExA(core, i1, i4, i2, i3, i5, i6, array);
    }
    return 1;
}

long VgaSystemBase::TransferBufferRectExB(long buffer, long i1, long i2, long i3, long i4,
                                          long i5, long i6, void* array, ErrorRecord& rec) {
    if (const long core = TransferTarget(*this, buffer, rec)) {
        CoreBufTransferRectExB(core, i1, i4, i2, i3, i5, i6, array);
    }
    return 1;
}

void VgaSystemBase::MapBufferToCore(long buffer, ErrorRecord& rec) {
    // The allocations map their buffers themselves, so that a refused mapping fails them; this
    // finds only buffers that have their core buffer already or that get none.
    if (VgaBufferRecord* r = vga_buffer::Lookup(*this, buffer)) {
        MapToCore(r, buffer, rec);
    }
}

// True also covers a child that gets no core buffer because its parent has none; false means that
// the mapping was refused and the allocation must fail. A second call on a mapped buffer changes
// nothing.
bool VgaSystemBase::MapToCore(VgaBufferRecord* r, long buffer, ErrorRecord& rec) {
    if (r->coreBuffer_ != 0) {
        return true;
    }
    // Read before any core call, so that an error the caller already had is not cleared further
    // down.
    const long pending = CoreErrGetCode(13, 0);
    long id = 0;
    if (r->IsChild()) {
        VgaBufferRecord* parent = vga_buffer::Lookup(*this, r->parentId_);
        if (parent == nullptr || parent->coreBuffer_ == 0) {
            return true;
        }
        // The core names a single band by its selector.
        const long band = r->bandCount_ == 1 && parent->bandCount_ == 3
                              ? (0x1000L << r->bandIndex_)
                              : -1;
        // A single band taken from a three-band parent is selected by its bit, so band index 2
        // gives 0x4000. In all other cases -1 is passed.
        CoreBufChildBand(parent->coreBuffer_, band, r->offsetX_, r->offsetY_, r->sizeX_,
                         r->sizeY_, &id);
    } else {
        uint32_t words[3];
        if (ThreePlanarBands(*r)) {
            for (int i = 0; i < 3; ++i) {
                words[i] = static_cast<uint32_t>(Address(r->bandAddress_[i]));
            }
        } else {
            // The three words are filled alike, so the create call below can pass the same array
            // for any band count.
            words[0] = words[1] = words[2] = static_cast<uint32_t>(Address(r->hostAddress_));
        }
        const long attribute = static_cast<long>(r->attribute_ & kAttributesKeptByCore) | kCoreImage;
        // The physical route comes first when there is no host address or the core cannot reach
        // it. `physical` starts at 0, so without an owner or an answer this route is skipped.
        if (r->hostAddress_ == nullptr || NtVideoSurface(*r)) {
            uint32_t physical = 0;
            if (Owner() != nullptr) {
                Owner()->InquireBuffer(SystemId(), buffer, kItemPhysicalAddress, &physical, rec);
            }
            if (physical != 0) {
                CoreBufCreateOnMemory(DEFAULT_HOST_SYSTEM_ID, r->bandCount_, r->sizeX_,
                                      r->sizeY_, static_cast<long>(r->type_), attribute,
                                      kLocationPhysicalBytes, r->pitchBytes_, &physical, &id);
            }
        }
        // Used for ordinary host memory, and as the second try when the physical route gave no
        // buffer.
        if (id == 0 && r->hostAddress_ != nullptr) {
            CoreBufCreateOnMemory(DEFAULT_HOST_SYSTEM_ID, r->bandCount_, r->sizeX_, r->sizeY_,
                                  static_cast<long>(r->type_), attribute, kLocationHostBytes,
                                  r->pitchBytes_, words, &id);
        }
    }
    if (id != 0) {
        r->coreBuffer_ = id;
        // Marks the core buffer as made here, which is what lets UnmapBufferFromCore free it.
        r->ownsCoreBuffer_ = 1;
        // A physical route the core refused before the host route worked is no error.
        if (pending == 0 && CoreErrGetCode(13, 0) != 0) {
            // Runs only if no error was pending on entry, because it would otherwise wipe out one
            // that belongs to an earlier operation.
            CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
        }
        return true;
    }
    // Every transfer and core item would fail on a buffer without its core buffer: the
    // allocation fails instead, with the core's reason for the caller.
    if (CoreErrGetCode(13, 0) == 0) {
        rec.SetError(223, 1);
    }
    return false;
}

void VgaSystemBase::UnmapBufferFromCore(long buffer, ErrorRecord& rec) {
    VgaBufferRecord* r = vga_buffer::Lookup(*this, buffer);
    // A free that will be refused keeps the buffer, and its children, as they are.
    if (r == nullptr || FreeRefusal(buffer) != 0) {
        return;
    }
    // The core frees no buffer that still has children: a parent freed before its children
    // takes their core buffers first.
    const long capacity = BufferCapacity();
    // Children are known only by their parentId_, so all ids are scanned, and the recursion takes
    // grandchildren before children. Leaving out `r` itself keeps a record that names itself as
    // parent from recursing without end.
    for (long id = 1; id <= capacity; ++id) {
        VgaBufferRecord* child = vga_buffer::Lookup(*this, id);
        if (child != nullptr && child != r && child->parentId_ == buffer) {
            UnmapBufferFromCore(id, rec);
        }
    }
    // A core buffer that the record neither owns nor keeps its values in is left alone. If the
    // core refuses the free, the id and the ownership mark stay, so a later call can try again.
    if (r->coreBuffer_ != 0 && (r->ownsCoreBuffer_ != 0 || r->Has(kValuesInCore)) &&
        CoreBufFree(r->coreBuffer_) != -1) {
        r->coreBuffer_ = 0;
        r->ownsCoreBuffer_ = 0;
    }
}
