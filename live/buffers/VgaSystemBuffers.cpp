// The extended buffer operations: buffers delegated to the default host system, children of
// them and of formatted buffers, and the buffer inquiries of the live display engine.
#include <cstdint>
#include <cstring>
#include <new>

#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"
#include "live/buffers/HostBufferRecord.h"
#include "live/displays/ExtendedDisplayRecord.h"
#include "live/state/DisplayState.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/driver/OsVersion.h"

namespace {

// The system id handed to CoreBufCreateOnMemory for delegated buffers, so that the core creates
// them on that system and not on this one.
constexpr long kDefaultHostSystem = 0x10000001;
constexpr long kErrNoMemory = 202;
constexpr long kErrTableFull = 203;
// A system item that must answer 0 for plain image requests to be delegated; another answer sends
// them to the base allocation first.
constexpr long kItemNoDelegation = 2006;
// Band value with which AllocHostChildBuffer reuses the band version.
constexpr long kAllBands = -1;

namespace attr {
// Bits of the 32-bit attribute word. They are tested on an unsigned copy, because long is signed
// and the word can have its top bits set.
constexpr uint32_t kImage = 0x4;
constexpr uint32_t kRefused = 0x8;
constexpr uint32_t kDisplay = 0x20;
constexpr uint32_t kOffscreen = 0x80;
constexpr uint32_t kValuesInCore = 0x4000;
constexpr uint32_t kPacked = 0x20000;
constexpr uint32_t kVideoMemory = 0x80000;
constexpr uint32_t kFormatA = 0x200000;
constexpr uint32_t kFormatB = 0x400000;
constexpr uint32_t kDirectDraw = 0x800000;
constexpr uint32_t kHostCompanion = 0x1000000;
// Two bits in one constant: 0x40000000 and kDirectDraw (0x800000). Adding it therefore also
// changes the outcome of later tests for kDirectDraw.
constexpr uint32_t kLiveTarget = 0x40800000;
}  // namespace attr

// Location flags under which Windows 9x makes a VGA buffer over the caller's memory.
constexpr long kLocationPhysical = 0x60000000;
// Locations are compared for equality with these two values, so a location that carries an
// additional bit does not count as physical.
constexpr long kLocationPhysicalBytes = 0x48000000;

// Writes exactly 32 bits, whatever the width of long, and copies bytes so that the caller's
// pointer needs no particular alignment. A null result is ignored.
void Put(void* result, long value) {
    if (result != nullptr) {
        const int32_t word = static_cast<int32_t>(value);
        std::memcpy(result, &word, sizeof(word));
    }
}

// With a null result pointer the answer is taken from the return value, which suits items that fit
// in a long.
long Inquire(long buffer, long item) { return CoreBufInquire(buffer, item, nullptr); }

// When no version object is available the answer is false, so AllocBuffer then takes the path for
// other Windows versions.
bool Win9x() {
    OsVersion* os = GetOsVersion();
    return os != nullptr && os->Win9x();
}

// memoryWord points to a 32-bit word that holds the address; it is not the address itself. A null
// pointer and a word of 0 both mean that the caller supplied no memory.
bool AddressGiven(void* memoryWord) {
    if (memoryWord == nullptr) {
        return false;
    }
    uint32_t word = 0;
    std::memcpy(&word, memoryWord, sizeof(word));
    return word != 0;
}

// Fills a host-delegated record from its host buffer, in the record's order.
void FillHostRecord(HostBufferRecord* record, long host, long bands, long type, long attribute,
                    void* address, bool child) {
    // Geometry and addresses are asked from the host buffer and not copied from the request, so
    // the record holds what was really allocated, such as a pitch the core chose.
    record->sizeX_ = Inquire(host, 1002);
    record->sizeY_ = Inquire(host, 1003);
    // A child may cover a single band of its parent, so its count comes from the core and the
    // bands argument is ignored. A top-level buffer keeps the requested count.
    record->bandCount_ = child ? Inquire(host, 1005) : bands;
    // Keeps the low byte alone: a type of 0x108 gives 8. The full value stays in type_.
    record->typeBits_ = type & 0xFF;
    record->value1014_ = Inquire(host, 1014);
    record->type_ = type;
    record->requestedAttribute_ = attribute;
    record->hostAttribute_ = Inquire(host, 1010);
    if (child) {
        // Items 5003 to 5007 land in reserved_[0] to reserved_[4]; the other three words keep
        // their zeros.
        for (int i = 0; i < 5; ++i) {
            record->reserved_[i] = Inquire(host, 5003 + i);
        }
    }
    record->pitchPixels_ = Inquire(host, 0x20000000);
    record->pitchBytes_ = Inquire(host, 0x08000000);
    // The item number has its top bit set, so it is written as unsigned and cast; with a 32-bit
    // long it becomes a negative number with the same bits.
    record->hostAddress_ = Inquire(host, static_cast<long>(0x80000000u));
    record->bandAddress_[0] = Inquire(host, static_cast<long>(0x80001000u));
    record->bandAddress_[1] = Inquire(host, static_cast<long>(0x80002000u));
    record->bandAddress_[2] = Inquire(host, static_cast<long>(0x80004000u));
    record->physicalAddress_ = Inquire(host, 0x40000000);
    // Stores the pointer passed in, that is the address of the caller's word and not the word's
    // content. Children pass null.
    record->callerAddress_ = address;
    // Both callers register the record through AdoptHostBuffer before filling it, so Id() is read
    // after the record has entered the table.
    record->id1_ = record->Id();
    record->id2_ = record->Id();
    record->hostBuffer_ = host;
    record->hostDelegated_ = 1;
    record->coreBufferMark_ = 0;
    record->attribute_ = attribute;
}

}  // namespace

// The cast tells the two kinds of buffer apart: it gives null for a VGA record as well as for a
// null entry. The methods below use that null to choose the base path.
HostBufferRecord* VgaSystem::HostRecord(long buffer) const {
    return dynamic_cast<HostBufferRecord*>(GetBuffer(buffer));
}

// The caller's id stays 0: the base writes its id to a local variable that is then dropped. The
// base is still called with the caller's error record, so an error it sets there reaches the
// caller.
long VgaSystem::CreateBuffer(long sizeX, long sizeY, long format, long attribute, long* newId,
                             void* data, ErrorRecord& rec) {
    if (newId != nullptr) {
        *newId = 0;
    }
    long refused = 0;
    VgaSystemBase::CreateBuffer(sizeX, sizeY, format, attribute, &refused, data, rec);
    return 1;
}

// Chooses between the base allocation, a formatted buffer and a buffer on the default host system.
// The return value does not tell success from failure on the formatted and host paths, which
// return 1 either way; the id does, and 0 means that nothing was made.
long VgaSystem::AllocBuffer(long bands, long sizeX, long sizeY, long type, long attribute,
                            long location, long pitch, void* memoryWord, long* newId,
                            ErrorRecord& rec) {
    long scratch = 0;
    long* out = newId != nullptr ? newId : &scratch;
    *out = 0;
    // AllocFormattedBuffer stores its thread id here while the core makes the library buffer.
    // Comparing threads, and not just a flag, lets requests from other threads take their normal
    // route meanwhile.
    if (formattedSourceThread_.load() == GetCurrentThreadId()) {
        return VgaSystemBase::AllocBuffer(bands, sizeX, sizeY, type, attribute, location, pitch,
                                          memoryWord, out, rec);
    }
    uint32_t a = static_cast<uint32_t>(attribute);
    // A display image in video memory becomes a live target unless the system is a grabber:
    // 0x80024 turns into 0x40880024. It now carries kDirectDraw, so it goes to the base allocation
    // and is not retried on the host if that fails.
    if ((a & attr::kImage) != 0 && (a & attr::kDisplay) != 0 && (a & attr::kVideoMemory) != 0 &&
        (a & (attr::kDirectDraw | attr::kValuesInCore)) == 0 && !GrabberSystem()) {
        a |= attr::kLiveTarget;
    }
    // AllocFormattedBuffer calls AllocBuffer again for the underlying buffer, but with kFormatB
    // cleared on both of its paths. The inner call thus fails this test and the recursion ends.
    if ((a & attr::kImage) != 0 && (a & attr::kFormatB) != 0 && (a & attr::kFormatA) != 0 &&
        (a & attr::kValuesInCore) == 0) {
        AllocFormattedBuffer(bands, sizeX, sizeY, type, static_cast<long>(a), location, pitch,
                             memoryWord, out, rec);
        return 1;
    }
    // Remembered before any attempt, so that an error which was already in the record on entry is
    // not wiped by the retry below.
    const bool hadError = rec.GetErrorCode() != 0;
    // Plain images go to the host directly. Any of the listed bits rules that out, and the system
    // item is asked last, so it is not queried for requests the bits have already excluded.
    bool delegate =
        (a & attr::kImage) != 0 &&
        (a & (attr::kRefused | attr::kValuesInCore | attr::kFormatA | attr::kFormatB |
              attr::kDirectDraw | attr::kHostCompanion | attr::kVideoMemory)) == 0 &&
        InquireSystemValue(kItemNoDelegation, rec) == 0;
    const bool placed = location == kLocationPhysical || location == kLocationPhysicalBytes;
    // A delegable request still goes to the base when three things hold together: an address is
    // given, the location is one of the two physical values, and the system is Windows 9x. With
    // the same request on another Windows version, the host gets it.
    if (!(delegate && (!AddressGiven(memoryWord) || !placed || !Win9x()))) {
        delegate = false;
        VgaSystemBase::AllocBuffer(bands, sizeX, sizeY, type, static_cast<long>(a), location,
                                   pitch, memoryWord, out, rec);
        // The id and not the returned status decides whether the base succeeded.
        if (*out != 0) {
            return 1;
        }
        const bool imageDisplay = (a & attr::kImage) != 0 && (a & attr::kDisplay) != 0 &&
                                  (a & attr::kRefused) == 0;
        // A refused display image may still live in host memory. With kValuesInCore it is retried
        // in any case; without it, kFormatB or kDirectDraw makes the refusal final. A request of
        // 0x24 is retried, 0x800024 is not.
        const bool retry = imageDisplay && ((a & attr::kValuesInCore) != 0 ||
                                            (a & (attr::kFormatB | attr::kDirectDraw)) == 0);
        if (!retry) {
            return 1;
        }
    }
    if (!hadError) {
        // Clears what the failed attempt may have left, so that a successful retry does not come
        // back with an error.
        rec.SetError(0, 0, 0, 0);
    }
    // The host is asked for a buffer without the display and offscreen bits; they are put back
    // into the record afterwards. A request of 0x24 creates a host buffer with 0x4.
    AllocHostBuffer(bands, sizeX, sizeY, type,
                    static_cast<long>(a & ~(attr::kDisplay | attr::kOffscreen)), location, pitch,
                    memoryWord, out, rec);
    const uint32_t displayBits = a & (attr::kDisplay | attr::kOffscreen);
    // Gives null when the host allocation failed and the id is still 0.
    HostBufferRecord* record = HostRecord(*out);
    if (record != nullptr && displayBits != 0) {
        record->requestedAttribute_ |= static_cast<long>(displayBits);
        record->attribute_ |= static_cast<long>(displayBits);
        // Tells the core the full attribute once the buffer exists: 0x24 is sent as 36.0. A double
        // holds each 32-bit integer exactly, so no bit is lost.
        CoreBufControl(record->hostBuffer_, 1013, static_cast<double>(record->requestedAttribute_));
    }
    return 1;
}

// Takes over the host buffer. On success the registered record owns it; on failure it is freed
// here, so a caller that gets null must not free it again.
HostBufferRecord* VgaSystem::AdoptHostBuffer(long host, long* id, ErrorRecord& rec) {
    long status = 0;
    auto* record = new (std::nothrow) HostBufferRecord(&status);
    // Two failures share this branch: no memory for the record, or a nonzero status from its
    // constructor. Deleting a null pointer does nothing, so one cleanup serves both.
    if (record == nullptr || status != 0) {
        rec.SetError(record == nullptr ? kErrNoMemory : status);
        delete record;
        CoreBufFree(host);
        return nullptr;
    }
    *id = AddBuffer(record);
    // Id 0 means that the table took no record, so the record is still ours to delete.
    if (*id == 0) {
        rec.SetError(kErrTableFull);
        delete record;
        CoreBufFree(host);
        return nullptr;
    }
    return record;
}

// Needs a non-null newId, which AllocBuffer ensures with its scratch variable. The id is published
// last, after the record is filled.
long VgaSystem::AllocHostBuffer(long bands, long sizeX, long sizeY, long type, long attribute,
                                long location, long pitch, void* memoryWord, long* newId,
                                ErrorRecord& rec) {
    *newId = 0;
    long host = 0;
    CoreBufCreateOnMemory(kDefaultHostSystem, bands, sizeX, sizeY, type,
                          attribute & ~static_cast<long>(attr::kDisplay), location, pitch,
                          memoryWord, &host);
    // No error is set at this point; the caller sees the failure by the id of 0.
    if (host == 0) {
        return 1;
    }
    long id = 0;
    HostBufferRecord* record = AdoptHostBuffer(host, &id, rec);
    if (record == nullptr) {
        return 1;
    }
    FillHostRecord(record, host, bands, type, attribute, memoryWord, false);
    *newId = id;
    return 1;
}

// Offsets come before sizes here, as in the core's call, while the public AllocChildBufferBand
// takes sizes first. The callers swap the pairs.
long VgaSystem::AllocHostChildBufferBand(long parent, long band, long offsetX, long offsetY,
                                         long sizeX, long sizeY, long* newId, ErrorRecord& rec) {
    *newId = 0;
    HostBufferRecord* owner = HostRecord(parent);
    if (owner == nullptr) {
        return 1;
    }
    long host = 0;
    CoreBufChildBand(owner->hostBuffer_, band, offsetX, offsetY, sizeX, sizeY, &host);
    if (host == 0) {
        return 1;
    }
    long id = 0;
    HostBufferRecord* record = AdoptHostBuffer(host, &id, rec);
    if (record == nullptr) {
        return 1;
    }
    // Type and attribute are inherited from the parent's record; sizes, pitch and addresses are
    // the child's own.
    FillHostRecord(record, host, owner->bandCount_, owner->type_, owner->requestedAttribute_,
                   nullptr, true);
    // This is the parent's id in this system's table, not the core's id. A nonzero value marks the
    // record as a child for ReleaseHostBuffers.
    record->parentId_ = parent;
    *newId = id;
    return 1;
}

long VgaSystem::AllocHostChildBuffer(long parent, long offsetX, long offsetY, long sizeX,
                                     long sizeY, long* newId, ErrorRecord& rec) {
    return AllocHostChildBufferBand(parent, kAllBands, offsetX, offsetY, sizeX, sizeY, newId, rec);
}

long VgaSystem::AllocChildBufferBand(long parent, long band, long sizeX, long sizeY, long offsetX,
                                     long offsetY, long* newId, ErrorRecord& rec) {
    long scratch = 0;
    long* out = newId != nullptr ? newId : &scratch;
    *out = 0;
    // A child must be made where its parent lives, so a host parent leaves before the base is
    // reached.
    if (HostRecord(parent) != nullptr) {
        return AllocHostChildBufferBand(parent, band, offsetX, offsetY, sizeX, sizeY, out, rec);
    }
    const long status =
        VgaSystemBase::AllocChildBufferBand(parent, band, sizeX, sizeY, offsetX, offsetY, out, rec);
    auto* owner = dynamic_cast<VgaBufferRecord*>(GetBuffer(parent));
    auto* child = dynamic_cast<VgaBufferRecord*>(GetBuffer(*out));
    // The parent's companion buffers get children over the same band and rectangle. Without them,
    // inquiries that InquireBuffer redirects to a companion would not be redirected for the child.
    if (*out != 0 && owner != nullptr && child != nullptr) {
        if (owner->formatSource_ != 0) {
            CoreBufChildBand(owner->formatSource_, band, offsetX, offsetY, sizeX, sizeY,
                             &child->formatSource_);
        }
        if (owner->formatView_ != 0) {
            CoreBufChildBand(owner->formatView_, band, offsetX, offsetY, sizeX, sizeY,
                             &child->formatView_);
        }
    }
    return status;
}

// Works like the band version, but the companions are divided with the core's two-dimensional
// child call, which takes no band.
long VgaSystem::AllocChildBuffer(long parent, long sizeX, long sizeY, long offsetX, long offsetY,
                                 long* newId, ErrorRecord& rec) {
    long scratch = 0;
    long* out = newId != nullptr ? newId : &scratch;
    *out = 0;
    if (HostRecord(parent) != nullptr) {
        return AllocHostChildBuffer(parent, offsetX, offsetY, sizeX, sizeY, out, rec);
    }
    const long status =
        VgaSystemBase::AllocChildBuffer(parent, sizeX, sizeY, offsetX, offsetY, out, rec);
    auto* owner = dynamic_cast<VgaBufferRecord*>(GetBuffer(parent));
    auto* child = dynamic_cast<VgaBufferRecord*>(GetBuffer(*out));
    if (*out != 0 && owner != nullptr && child != nullptr) {
        if (owner->formatSource_ != 0) {
            CoreBufChild2d(owner->formatSource_, offsetX, offsetY, sizeX, sizeY,
                           &child->formatSource_);
        }
        if (owner->formatView_ != 0) {
            CoreBufChild2d(owner->formatView_, offsetX, offsetY, sizeX, sizeY,
                           &child->formatView_);
        }
    }
    return status;
}

// The order matters: first the display lets go of the buffer, then the companions are freed, and
// the buffer itself goes last.
long VgaSystem::FreeBuffer(long buffer, ErrorRecord& rec) {
    long display = 0;
    if (FindDisplaysShowingBuffer(rec, buffer, &display, nullptr, nullptr, nullptr, nullptr, 0) !=
        0) {
        // Selecting buffer 0 detaches the display while the buffer still exists. The search has
        // released its lock by now, so SelectDisplay does not run under it.
        SelectDisplay(display, 0, 0, rec);
    }
    if (auto* record = dynamic_cast<VgaBufferRecord*>(GetBuffer(buffer))) {
        // The library buffers over the buffer's memory go before it.
        if (record->formatSource_ != 0) {
            CoreBufFree(record->formatSource_);
            record->formatSource_ = 0;
        }
        if (record->formatView_ != 0) {
            CoreBufFree(record->formatView_);
            record->formatView_ = 0;
        }
    }
    // Looked up separately, since a formatted request can end in a host buffer whose record
    // carries companions as well.
    if (HostBufferRecord* host = HostRecord(buffer)) {
        if (host->formatSource_ != 0) {
            CoreBufFree(host->formatSource_);
            host->formatSource_ = 0;
        }
        if (host->formatView_ != 0) {
            CoreBufFree(host->formatView_);
            host->formatView_ = 0;
        }
        FreeHostBuffer(host);
        return 1;
    }
    return VgaSystemBase::FreeBuffer(buffer, rec);
}

// The record is deleted here, so the caller's pointer is invalid afterwards. It leaves the table
// first, because its id must be read while it still exists and no lookup should find a deleted
// record.
void VgaSystem::FreeHostBuffer(HostBufferRecord* record) {
    if (record->hostBuffer_ != 0) {
        CoreBufFree(record->hostBuffer_);
    }
    record->hostBuffer_ = 0;
    record->coreBufferMark_ = 0;
    RemoveBuffer(record->Id());
    delete record;
}

void VgaSystem::ReleaseHostBuffers() {
    // Children first: the core keeps a buffer that still has children.
    for (int pass = 0; pass < 2; ++pass) {
        // Ids start at 1 and the capacity itself is a valid id. One ascending pass would not do:
        // with a parent at id 1 and its child at id 2, the parent would be freed first.
        for (long id = 1; id <= BufferCapacity(); ++id) {
            HostBufferRecord* record = HostRecord(id);
            // Pass 0 takes the records that have a parent, pass 1 takes whatever is left.
            if (record != nullptr && (pass == 1 || record->parentId_ != 0)) {
                FreeHostBuffer(record);
            }
        }
    }
}

long VgaSystem::TransferBufferRectB(long buffer, long x, long y, long sizeX, long sizeY,
                                    void* array, ErrorRecord& rec) {
    // The core's outcome is not passed on: a host transfer returns 1 and leaves the error record
    // alone. The other three transfers follow the same pattern.
    if (HostBufferRecord* host = HostRecord(buffer)) {
        CoreBufTransferRectB(host->hostBuffer_, x, y, sizeX, sizeY, array);
        return 1;
    }
    return VgaSystemBase::TransferBufferRectB(buffer, x, y, sizeX, sizeY, array, rec);
}

long VgaSystem::TransferBufferRectA(long buffer, long x, long y, long sizeX, long sizeY,
                                    void* array, ErrorRecord& rec) {
    if (HostBufferRecord* host = HostRecord(buffer)) {
        CoreBufTransferRectA(host->hostBuffer_, x, y, sizeX, sizeY, array);
        return 1;
    }
    return VgaSystemBase::TransferBufferRectA(buffer, x, y, sizeX, sizeY, array, rec);
}

long VgaSystem::TransferBufferRectExB(long buffer, long i1, long i2, long i3, long i4, long i5,
                                      long i6, void* array, ErrorRecord& rec) {
    // The six numbers go to the core in the order received, with only the buffer id replaced by
    // the host's.
    if (HostBufferRecord* host = HostRecord(buffer)) {
        CoreBufTransferRectExB(host->hostBuffer_, i1, i2, i3, i4, i5, i6, array);
        return 1;
    }
    return VgaSystemBase::TransferBufferRectExB(buffer, i1, i2, i3, i4, i5, i6, array, rec);
}

long VgaSystem::TransferBufferRectExA(long buffer, long i1, long i2, long i3, long i4, long i5,
                                      long i6, void* array, ErrorRecord& rec) {
    if (HostBufferRecord* host = HostRecord(buffer)) {
        CoreBufTransferRectExA(host->hostBuffer_, i1, i2, i3, i4, i5, i6, array);
        return 1;
    }
    return VgaSystemBase::TransferBufferRectExA(buffer, i1, i2, i3, i4, i5, i6, array, rec);
}

// Answers in stages: item 5015 from the live grab, a few items from a companion buffer, and the
// rest from the host buffer or the base.
long VgaSystem::InquireBuffer(long buffer, long item, void* result, ErrorRecord& rec) {
    HostBufferRecord* host = HostRecord(buffer);
    auto* record = dynamic_cast<VgaBufferRecord*>(GetBuffer(buffer));
    if (item == 5015 && (host != nullptr || record != nullptr)) {
        long answer = 0;
        // Live buffers are reported just for the buffer that is the source of the running grab;
        // for others the answer stays 0 and falls through to the library id.
        if (liveGrab_.Running() && liveGrab_.sourceBuffer == buffer) {
            const long mode = liveGrab_.grabMode;
            if (liveGrab_.liveBuffer != 0 &&
                (mode == 8 || mode == 14 || mode == 4 ||
                 (mode == 13 && liveGrab_.pseudoLiveMode != 0))) {
                answer = liveGrab_.liveBuffer;
            } else if (liveGrab_.pseudoLive.active != 0) {
                // Picks the frame buffer that is not current: frame 0 gives index 1, any other
                // value gives index 0.
                answer = liveGrab_.pseudoLive.frameBuffers[liveGrab_.pseudoLive.currentFrame == 0 ? 1 : 0];
            }
        }
        // Also reached when the grab runs but has no buffer to report.
        if (answer == 0) {
            answer = CoreObjLibraryId(SystemType(), SystemId(), 4, buffer);
        }
        Put(result, answer);
        return 1;
    }
    long copy = 0;
    uint32_t own = 0;
    if (record != nullptr) {
        // The first companion present wins: source, then view, then the core buffer if it is
        // marked as exposed. With none, copy stays 0 and the redirection below is skipped.
        copy = record->formatSource_ != 0 ? record->formatSource_
               : record->formatView_ != 0 ? record->formatView_
               : record->exposedMark_ != 0 ? record->coreBuffer_
                                              : 0;
        own = record->attribute_;
    } else if (host != nullptr) {
        copy = host->formatSource_ != 0 ? host->formatSource_ : host->formatView_;
        own = static_cast<uint32_t>(host->attribute_);
    }
    if (copy != 0) {
        switch (item) {
        case 5078:
            Put(result, copy);
            return 1;
        case 5039:
        case 5043:
        case 1022:
        case 3154:
            CoreBufInquire(copy, item, result);
            return 1;
        case 1010: {
            // A packed buffer with code 0x1700 is reported as 0x1C00: 0x21724 becomes 0x21C24. The
            // local copy changes, not the record.
            if ((own & 0x3F00) == 0x1700 && (own & attr::kPacked) != 0) {
                own = (own & ~0x3F00u) | 0x1C00;
            }
            // Merges the buffer's own attribute bits with the companion's, so bits known to either
            // side show up in the answer.
            Put(result, static_cast<long>(own | static_cast<uint32_t>(Inquire(copy, 1010))));
            return 1;
        }
        default:
            break;
        }
    }
    if (host != nullptr) {
        CoreBufInquire(host->hostBuffer_, item, result);
        return 1;
    }
    return VgaSystemBase::InquireBuffer(buffer, item, result, rec);
}

long VgaSystem::InquireBufferValue(long buffer, long item, ErrorRecord& rec) {
    // Four zeroed words leave room for items that write more than one, up to 16 bytes. If nothing
    // is written the result is 0, and only the first word is returned.
    int32_t value[4] = {0, 0, 0, 0};
    InquireBuffer(buffer, item, value, rec);
    return value[0];
}

long VgaSystem::ControlBuffer(long buffer, long item, double value, ErrorRecord& rec) {
    HostBufferRecord* host = HostRecord(buffer);
    // These two items act on the companion of a VGA buffer. A host buffer has no such redirection
    // here and receives them itself, like its other items.
    if (item == 5041 || item == 5042) {
        long copy = 0;
        if (auto* record = dynamic_cast<VgaBufferRecord*>(GetBuffer(buffer))) {
            copy = record->formatSource_ != 0 ? record->formatSource_
                   : record->formatView_ != 0 ? record->formatView_
                   : record->exposedMark_ != 0 ? record->coreBuffer_
                                                  : 0;
        }
        if (copy != 0) {
            CoreBufControl(copy, item, value);
            return 1;
        }
    }
    if (host != nullptr) {
        CoreBufControl(host->hostBuffer_, item, value);
        return 1;
    }
    return VgaSystemBase::ControlBuffer(buffer, item, value, rec);
}

// Returns the lowest id of a display that has the buffer selected, or 0. Each output pointer may
// be null.
long VgaSystem::FindDisplaysShowingBuffer(ErrorRecord&, long buffer, long* display,
                                          long* offsetX, long* offsetY, long* count,
                                          long* sameSize, long mode) {
    long* outs[5] = {display, offsetX, offsetY, count, sameSize};
    // Outputs are cleared before the early return, so a caller can read them whatever the result.
    for (long* out : outs) {
        if (out != nullptr) {
            *out = 0;
        }
    }
    // Mode 1 (by ancestor and rectangle) has no caller in the engine.
    if (mode != 0 || buffer == 0) {
        // Buffer 0 must stop here, since it would otherwise match a display whose selected buffer
        // is 0.
        return 0;
    }
    // Held during the whole scan and released on each return, so the answer describes the moment
    // of the search.
    ScopedLock lock(surfaces_.Lock());
    for (long id = 1; id <= DisplayTableSize(); ++id) {
        ExtendedDisplayRecord* record = ExtendedRecord(id);
        if (record != nullptr && record->state_ != nullptr &&
            record->state_->selectedBuffer_ == buffer) {
            if (display != nullptr) {
                *display = id;
            }
            if (count != nullptr) {
                *count = 1;
            }
            // Stops at the first match, so count is at most 1; the offsets and sameSize keep their
            // zeros.
            return id;
        }
    }
    return 0;
}
