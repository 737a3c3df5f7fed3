/*
 * Keeps the table of host buffers, their hooks and the places of VGA buffers, and answers
 * questions about them by id. The three creating functions fill a Buffer record and Store gives it
 * an id; ViewHostBuffer then turns the record into the raw pointers that element operations work
 * on. The maps are shared and guarded by StateLock, which the same thread must be able to take
 * twice, as MakeHostChild holds it while calling Store. Hooks run and heap blocks are freed
 * outside the lock. Children use their parent's memory, so they have to be freed first.
 */
#include "standins/core/BufferStore.h"

#include <windows.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "standins/core/CoreState.h"
#include "standins/core/PhysicalMap.h"
#include "standins/core/app/ObjectIds.h"

namespace standin {
namespace {

constexpr long kBottomUp = 0x10000;
constexpr long kTopDown = 0x4000000;
constexpr long kPacked = 0x20000;
constexpr long kPlanar = 0x40000;
constexpr long kFormatMask = 0x3F00;
// Bit 31 of a type marks signed elements and the low 8 bits give the element's size in bits, so
// 0x80000008 is signed 8-bit.
constexpr uint32_t kTypeSigned = 0x80000000u;
constexpr uint32_t kTypeFloat = 0xC0000020u;
constexpr long kAllBands = -1;
constexpr long kBandSelectors[3] = {0x1000, 0x2000, 0x4000};
// Sides and sizes past these are absurd; refusing them first keeps every product in range.
constexpr long kMaxSide = 1L << 22;
// A single row may be longer: the chip layer maps each aperture, a 32 MB frame buffer among
// them, as one row of bytes.
constexpr long kMaxRow = 1L << 30;
constexpr uint64_t kMaxAllocation = uint64_t{256} << 20;
// Bands must end within 4 GB, because the ids, items and address words of this interface carry 32
// bits.
constexpr uint64_t kAddressSpace = uint64_t{1} << 32;

constexpr long kItemSystem = 1001;
constexpr long kItemSizeX = 1002;
constexpr long kItemSizeY = 1003;
constexpr long kItemBands = 1005;
constexpr long kItemTypeBits = 1007;
constexpr long kItemType = 1008;
constexpr long kItemAttribute = 1010;
constexpr long kItemRequestedAttribute = 1013;
constexpr long kItemPitchBytes = 0x08000000;
constexpr long kItemPitchPixels = 0x20000000;
constexpr long kItemPhysical = 0x40000000;
constexpr long kItemHost = static_cast<long>(0x80000000u);
// The host address item with a band selector added: 0x80000000 and 0x1000 ask for band 0. The
// casts are needed because bit 31 makes these longs negative.
constexpr long kItemBandHost[3] = {static_cast<long>(0x80001000u),
                                   static_cast<long>(0x80002000u),
                                   static_cast<long>(0x80004000u)};
constexpr long kControlWriteCombining = 5103;
// The buffer layer's own items of a core buffer.
constexpr long kItemRoot = 5001;
constexpr long kItemAncestor = 5002;
constexpr long kItemParent = 5003;
constexpr long kItemBandSelector = 5004;
constexpr long kItemRootX = 5005;
constexpr long kItemRootY = 5006;
constexpr long kItemRootBand = 5007;
constexpr long kItemValues = 5014;
constexpr long kItemCoreBuffer = 5020;
constexpr long kItemVideoMemory = 5039;
constexpr long kItemLibraryCopy = 5078;
constexpr long kItemFieldKind = 5079;
constexpr long kItemFieldControl = 5080;
constexpr long kItemSurface = 1022;
constexpr long kItem1014 = 1014;
constexpr long kControlValues = 5044;
constexpr long kFieldKindFrame = 3;
constexpr double kValueEnable = -9997.0;
constexpr double kValueDisable = -9999.0;

constexpr long kEventModified = 0x2000000;
constexpr long kEventItemX = 0x200002A;
constexpr long kEventItemY = 0x200002B;
constexpr long kEventItemSizeX = 0x200002C;
constexpr long kEventItemSizeY = 0x200002D;

// One record per id, for top-level buffers and children alike. The sizes, pitch and band addresses
// describe the memory directly, so they have to change together; ControlGeometry sees to that.
struct Buffer {
    long sizeX = 0;
    long sizeY = 0;
    long bands = 0;
    long type = 0;
    long attribute = 0;
    // Starts equal to attribute, but the control item changes this field alone, so the layout of
    // the buffer is not affected.
    long requestedAttribute = 0;
    bool packed = false;
    // Bytes from one x to the next: a whole pixel in a packed buffer, one element of one band in a
    // planar one.
    int pixelBytes = 0;
    long pitchBytes = 0;
    // The lowest address of each band, which in a bottom-up buffer is the bottom row of the
    // picture. Absent bands are 0, and a packed buffer repeats one address three times.
    uintptr_t band[3] = {0, 0, 0};
    // The memory the buffer may reach; 0 to 0 over the caller's memory, whose end is unknown.
    uintptr_t spanLow = 0;
    // A value of 0 here makes WithinSpan accept any shape.
    uintptr_t spanHigh = 0;
    // Set only for memory that AllocHostBuffer took from the heap. Null means that freeing the
    // buffer leaves the memory alone.
    void* block = nullptr;
    // The id of the direct parent, 0 for a top-level buffer.
    long parent = 0;
    // Counts direct children. While it is above 0, the buffer can neither be freed, exchanged nor
    // given a new geometry.
    long children = 0;
    // Offsets added up along the chain of parents, so they give the place in the top-level buffer
    // and not in the direct parent.
    long rootX = 0;
    long rootY = 0;
    bool writeCombining = false;
    bool secondField = false;
    // The selector a child was made with, or 0 when it took every band.
    long bandSelector = 0;
    long values5044 = 0;
    long item5014 = 0;
    long fieldControl = static_cast<long>(kValueDisable);
    // A DirectDraw surface only a test gives: the core's own buffers are in host memory.
    long surface = 0;
};

struct Hook {
    CoreHookFunction function;
    // Handed back to the function on each call, and compared when a hook is removed.
    void* userData;
};

// The rectangle of one change, kept while FireModified runs the hooks so that they can ask for it
// by event id.
struct Event {
    long buffer;
    long x;
    long y;
    long sizeX;
    long sizeY;
};

// All under the state lock.
std::map<long, Buffer> g_buffers;
long g_lastNumber = 0;
// Keyed by buffer id, for host and VGA buffers. An id without hooks has no entry, since removing
// the last hook drops the list.
std::map<long, std::vector<Hook>> g_hooks;
// What the core notes of a driver's buffer: its parent, for climbing to the parent's hooks, and
// its place in the root buffer.
struct VgaBuffer {
    long parent;
    long rootX;
    long rootY;
};
std::map<long, VgaBuffer> g_vgaBuffers;
std::map<long, Event> g_events;
long g_lastEvent = 0;

void Refuse(const char* text, const char* caller) {
    ReportCoreError(QOR_STANDIN_ERROR_ARGUMENT, text, caller);
}

void NoSuchBuffer(const char* caller) {
    ReportCoreError(QOR_STANDIN_ERROR_INVALID_ID, "Invalid buffer id.", caller);
}

// Bytes in memory of one element, or 0 for a type that is not supported; callers treat 0 as a
// refusal.
int ElementBytes(long type) {
    // The float type has to be tested first, because its bit 30 would fail the mask check that
    // follows.
    if (static_cast<uint32_t>(type) == kTypeFloat) {
        return 4;
    }
    if ((static_cast<uint32_t>(type) & ~(kTypeSigned | 0xFFu)) != 0) {
        return 0;
    }
    switch (type & 0xFF) {
    // A 1-bit element takes a whole byte and exists unsigned only.
    case 1: return (static_cast<uint32_t>(type) & kTypeSigned) == 0 ? 1 : 0;
    case 8: return 1;
    case 16: return 2;
    case 32: return 4;
    default: return 0;
    }
}

int FormatPixelBytes(long format) {
    switch (format) {
    case 0x600: case 0x700: case 0xE00: case 0xF00:
    case 0x1700: case 0x1C00: case 0x1D00: case 0x1F00:
        return 2;
    case 0x800: case 0x1000:
        return 3;
    case 0x900: case 0xA00: case 0x1100: case 0x1200:
        return 4;
    default:
        return 0;
    }
}

// A listed format decides the size whatever the element type is: 0x900 gives 4. Without one, a
// packed pixel is three elements, so 16-bit elements give 6 bytes.
int PixelBytes(bool packed, long attribute, int elementBytes) {
    if (!packed) {
        return elementBytes;
    }
    const int format = FormatPixelBytes(attribute & kFormatMask);
    return format != 0 ? format : 3 * elementBytes;
}

// One band with the packed flag set still counts as planar, since there are no colours to
// interleave.
bool IsPacked(long bands, long attribute) { return bands == 3 && (attribute & kPacked) != 0; }

// The separate stretches of memory: a packed buffer has three bands but one plane. Sizes and
// addresses are counted per plane.
int Planes(const Buffer& buffer) { return buffer.packed ? 1 : static_cast<int>(buffer.bands); }

uint64_t Extent(long sizeX, long sizeY, long pitchBytes, int pixelBytes) {
    // The last row counts without its padding: 5 one-byte pixels by 3 rows at a pitch of 8 reach 2
    // * 8 + 5 = 21 bytes. The 64-bit products cannot overflow with the sizes accepted here; sizeY
    // must be at least 1.
    return uint64_t(sizeY - 1) * uint64_t(pitchBytes) + uint64_t(sizeX) * uint64_t(pixelBytes);
}

uint64_t Extent(const Buffer& buffer) {
    return Extent(buffer.sizeX, buffer.sizeY, buffer.pitchBytes, buffer.pixelBytes);
}

// The checks every new buffer passes; its element and pixel sizes.
bool CheckShape(const BufferShape& shape, const char* caller, int* elementBytes,
                int* pixelBytes) {
    if (shape.bands != 1 && shape.bands != 3) {
        Refuse("A buffer has 1 or 3 bands.", caller);
        return false;
    }
    // The longer limit applies to a single row alone; with two rows or more a side ends at
    // 4194304.
    if (shape.sizeX < 1 || shape.sizeY < 1 || shape.sizeY > kMaxSide ||
        shape.sizeX > (shape.sizeY == 1 ? kMaxRow : kMaxSide)) {
        Refuse("Buffer size out of range.", caller);
        return false;
    }
    *elementBytes = ElementBytes(shape.type);
    if (*elementBytes == 0) {
        Refuse("Buffer type not supported: 1 bit, 8, 16 or 32 bits signed or not, or 32-bit "
               "float.", caller);
        return false;
    }
    if ((shape.attribute & kPacked) != 0 && (shape.attribute & kPlanar) != 0) {
        Refuse("A buffer cannot be both packed and planar.", caller);
        return false;
    }
    *pixelBytes = PixelBytes(IsPacked(shape.bands, shape.attribute), shape.attribute,
                             *elementBytes);
    return true;
}

// Copies the shape only. Pitch, bands, span and block stay at their defaults, and the creating
// function has to set those it needs before Store.
Buffer NewBuffer(const BufferShape& shape, int pixelBytes) {
    Buffer buffer;
    buffer.sizeX = shape.sizeX;
    buffer.sizeY = shape.sizeY;
    buffer.bands = shape.bands;
    buffer.type = shape.type;
    buffer.attribute = shape.attribute;
    buffer.requestedAttribute = shape.attribute;
    buffer.packed = IsPacked(shape.bands, shape.attribute);
    buffer.pixelBytes = pixelBytes;
    return buffer;
}

// A packed buffer's bands all start at its pixel; a one-band buffer has no others.
void FillBands(Buffer& buffer, const uintptr_t* planes) {
    for (int k = 0; k < 3; ++k) {
        buffer.band[k] = k < buffer.bands ? planes[buffer.packed ? 0 : k] : 0;
    }
}

// Under the lock. 0 when every number is taken.
long NewId() {
    for (long tries = 0; tries < 0xFFFF; ++tries) {
        // The numbers run from 1 to 0xFFFF and then start again at 1. Since the search goes on
        // from the last number given, a freed id comes back only after a full round.
        g_lastNumber = g_lastNumber % 0xFFFF + 1;
        const long id = qor::MakeLibraryId(qor::kTypeCore, 0, qor::kKindBuffer, g_lastNumber);
        if (g_buffers.find(id) == g_buffers.end()) {
            return id;
        }
    }
    return 0;
}

// The last step of every creation: gives the record an id and enters it. On 0 nothing was stored,
// and the caller still owns the memory.
long Store(const Buffer& buffer, const char* caller) {
    StateLock lock;
    const long id = NewId();
    if (id == 0) {
        Refuse("Too many buffers allocated.", caller);
        return 0;
    }
    g_buffers[id] = buffer;
    if (buffer.parent != 0) {
        // The index operator would create an empty buffer for an unknown parent, so the parent
        // must exist here. MakeHostChild makes sure of it by holding the lock from its look-up on.
        ++g_buffers[buffer.parent].children;
    }
    return id;
}

// The pointer is good while the lock is held and the entry exists. Adding other buffers does not
// move it, as map entries stay in place.
Buffer* Find(long id) {
    const auto found = g_buffers.find(id);
    return found == g_buffers.end() ? nullptr : &found->second;
}

bool WithinSpan(const Buffer& buffer) {
    if (buffer.spanHigh == 0) {
        return true;
    }
    const uint64_t extent = Extent(buffer);
    // Each band is tested with the full extent of the new shape. For a packed buffer this repeats
    // the same test three times.
    for (int k = 0; k < buffer.bands; ++k) {
        if (buffer.band[k] < buffer.spanLow || buffer.band[k] + extent > buffer.spanHigh) {
            return false;
        }
    }
    return true;
}

// NaN fails both comparisons, so this also keeps it away from the integer casts that follow.
bool BoundedValue(double value, double low, double high) { return value >= low && value <= high; }

// The geometry controls: the buffer's new shape must still fit the memory it has.
bool ControlGeometry(Buffer& buffer, long item, double value) {
    // Children copied their pitch, type and addresses from this record when they were made and
    // would not follow a change.
    if (buffer.children > 0) {
        Refuse("The geometry of a buffer with child buffers cannot change.", "CoreBufControl");
        return false;
    }
    // The change is tried on a copy, so a refusal at any later step leaves the buffer as it was.
    Buffer next = buffer;
    // A type is a 32-bit word (the sign is bit 31); sizes and pitches are counts.
    const bool typeItem = item == kItemType;
    const bool sizeItem = item == kItemSizeX || item == kItemSizeY;
    const double low = typeItem ? double(LONG_MIN) : 1.0;
    // A type may arrive as a signed or an unsigned 32-bit number: signed 8-bit is 2147483656 or
    // -2147483640. Sizes and pitches have to be at least 1.
    const double high = typeItem ? double(ULONG_MAX) : sizeItem ? double(kMaxSide)
                                                                 : double(0x7FFFFFFF);
    if (!BoundedValue(value, low, high)) {
        Refuse("Control value not supported.", "CoreBufControl");
        return false;
    }
    // Going through int64_t and uint32_t brings both spellings of a type to the same 32 bits.
    const long integer =
        static_cast<long>(static_cast<uint32_t>(static_cast<int64_t>(value)));
    switch (item) {
    case kItemSizeX: next.sizeX = integer; break;
    case kItemSizeY: next.sizeY = integer; break;
    case kItemTypeBits:
        // Only the number of bits changes and the sign is kept: 0x80000008 with 16 becomes
        // 0x80000010. A float type loses its bit 30 here and becomes a signed integer type.
        next.type = static_cast<long>((static_cast<uint32_t>(buffer.type) & kTypeSigned) |
                                      static_cast<uint32_t>(integer));
        break;
    case kItemType: next.type = integer; break;
    case kItemPitchBytes: next.pitchBytes = integer; break;
    default: break;  // pitch in pixels, once the pixel size is known
    }
    const int elementBytes = ElementBytes(next.type);
    if (elementBytes == 0) {
        Refuse("Control value not supported.", "CoreBufControl");
        return false;
    }
    // A new type changes the pixel size, so this comes before the pitch in pixels is turned into
    // bytes and before the final check.
    next.pixelBytes = PixelBytes(next.packed, next.attribute, elementBytes);
    if (item == kItemPitchPixels) {
        const uint64_t bytes = uint64_t(integer) * uint64_t(next.pixelBytes);
        if (bytes > 0x7FFFFFFF) {
            Refuse("Control value not supported.", "CoreBufControl");
            return false;
        }
        next.pitchBytes = static_cast<long>(bytes);
    }
    // The pitch is not adapted to the new shape: 10 elements of 8 bits at a pitch of 12 cannot
    // become 16-bit ones, as a row would need 20 bytes. The span then limits growth to the memory
    // known to belong to the buffer.
    if (uint64_t(next.pitchBytes) < uint64_t(next.sizeX) * uint64_t(next.pixelBytes) ||
        Extent(next) >= kAddressSpace || !WithinSpan(next)) {
        Refuse("The buffer would reach past its memory.", "CoreBufControl");
        return false;
    }
    buffer = next;
    return true;
}

// Looks in both tables, so FireModified can climb chains of host buffers and of VGA buffers. The
// answer 0 ends the chain, for a top-level buffer as for an unknown id.
long ParentOf(long id) {
    if (const Buffer* buffer = Find(id)) {
        return buffer->parent;
    }
    const auto vga = g_vgaBuffers.find(id);
    return vga == g_vgaBuffers.end() ? 0 : vga->second.parent;
}

// A top-level buffer is its own root. A parent cannot be freed before its children, so the climb
// finds each link.
long RootOf(long id) {
    long root = id;
    for (const Buffer* buffer = Find(root); buffer != nullptr && buffer->parent != 0;
         buffer = Find(root)) {
        root = buffer->parent;
    }
    return root;
}

bool IsVgaBufferId(long id) {
    // Judged by the number alone: the id need not have been noted with NoteVgaBuffer.
    return qor::KindOf(id) == qor::kKindBuffer && qor::SystemTypeOf(id) == qor::kTypeVga;
}

}  // namespace

// Makes a buffer in heap memory of its own, planes one after the other, and answers its id, or 0
// with the error reported.
long AllocHostBuffer(const BufferShape& shape, const char* caller) {
    int elementBytes = 0;
    int pixelBytes = 0;
    if (!CheckShape(shape, caller, &elementBytes, &pixelBytes)) {
        return 0;
    }
    Buffer buffer = NewBuffer(shape, pixelBytes);
    // Rows padded to 4 bytes, as a DIB's.
    const uint64_t pitch = (uint64_t(shape.sizeX) * uint64_t(pixelBytes) + 3) & ~uint64_t{3};
    // A row of 5 pixels of 3 bytes is 15 bytes and gets a pitch of 16. With 4 rows a plane takes
    // 64 bytes, and three planes would take 192.
    const uint64_t plane = pitch * uint64_t(shape.sizeY);
    const uint64_t bytes = plane * uint64_t(Planes(buffer));
    // Tested in 64 bits, before the cast to SIZE_T could cut off the upper part of a large size.
    if (bytes > kMaxAllocation) {
        Refuse("Buffer too large for the stand-in core.", caller);
        return 0;
    }
    // The memory comes zeroed, so a new buffer reads as 0 throughout.
    void* block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, static_cast<SIZE_T>(bytes));
    if (block == nullptr) {
        Refuse("Not enough host memory.", caller);
        return 0;
    }
    const uintptr_t base = reinterpret_cast<uintptr_t>(block);
    // All three addresses are worked out, but with a single plane the last two lie past the block;
    // FillBands does not take them then.
    const uintptr_t planes[3] = {base, base + uintptr_t(plane), base + 2 * uintptr_t(plane)};
    buffer.pitchBytes = static_cast<long>(pitch);
    FillBands(buffer, planes);
    buffer.block = block;
    buffer.spanLow = base;
    // The span includes the padding, so the controls may later reshape the buffer anywhere inside
    // its block.
    buffer.spanHigh = base + uintptr_t(bytes);
    const long id = Store(buffer, caller);
    // Without an id nothing else knows the block, so it has to be released here.
    if (id == 0) {
        HeapFree(GetProcessHeap(), 0, block);
    }
    return id;
}

long CreateHostBufferOver(const BufferShape& shape, long location, long pitch,
                          const uint32_t* words, const char* caller) {
    // Without an address the core makes the memory itself, whatever the location flags say.
    if (words == nullptr) {
        return AllocHostBuffer(shape, caller);
    }
    int elementBytes = 0;
    int pixelBytes = 0;
    if (!CheckShape(shape, caller, &elementBytes, &pixelBytes)) {
        return 0;
    }
    const bool onHost = (location & kLocationHost) != 0;
    const bool onPhysical = (location & kLocationPhysical) != 0;
    // Exactly one of the two flags must be set; both together are refused as well as neither.
    if (onHost == onPhysical) {
        Refuse("The location flags name neither host (0x80000000) nor physical (0x40000000) "
               "memory.", caller);
        return 0;
    }
    Buffer buffer = NewBuffer(shape, pixelBytes);
    const uint64_t row = uint64_t(shape.sizeX) * uint64_t(pixelBytes);
    // A pitch of 0 means rows without padding. Otherwise the flag tells bytes from pixels: 100 in
    // pixels of 3 bytes is 300 bytes.
    const uint64_t pitchBytes = pitch == 0 ? row
                                : (location & kLocationPitchBytes) != 0
                                    ? uint64_t(pitch)
                                    : uint64_t(pitch) * uint64_t(pixelBytes);
    // A negative pitch turns into a huge unsigned number above, which is why the original argument
    // is tested as well.
    if (pitch < 0 || pitchBytes < row || pitchBytes > 0x7FFFFFFF) {
        Refuse("The pitch is shorter than a row.", caller);
        return 0;
    }
    buffer.pitchBytes = static_cast<long>(pitchBytes);
    const uint64_t extent = Extent(buffer);
    if (words == nullptr) {
        Refuse("No memory address given.", caller);
        return 0;
    }
    uintptr_t planes[3] = {0, 0, 0};
    // One address word is read per plane, so a packed buffer needs just the first word.
    for (int k = 0; k < Planes(buffer); ++k) {
        if (words[k] == 0) {
            Refuse("A band at address 0.", caller);
            return 0;
        }
        // The whole extent is passed along, not just the start, because the mapping has to cover
        // the buffer to its last byte. An answer of 0 means it does not.
        planes[k] = onPhysical ? PhysicalToHost(words[k], extent) : words[k];
        if (planes[k] == 0) {
            Refuse("The physical range is not mapped.", caller);
            return 0;
        }
        if (planes[k] + extent > kAddressSpace) {
            Refuse("The buffer would wrap past the end of memory.", caller);
            return 0;
        }
    }
    FillBands(buffer, planes);
    // Over host memory the span stays 0 to 0, as the end of the caller's memory is not known. Here
    // it runs from the lowest plane to the end of the highest one, whatever their order.
    if (onPhysical) {
        // Mapped memory ends with the range the buffer was made over.
        buffer.spanLow = planes[0];
        buffer.spanHigh = planes[0] + uintptr_t(extent);
        for (int k = 1; k < Planes(buffer); ++k) {
            buffer.spanLow = planes[k] < buffer.spanLow ? planes[k] : buffer.spanLow;
            const uintptr_t end = planes[k] + uintptr_t(extent);
            buffer.spanHigh = end > buffer.spanHigh ? end : buffer.spanHigh;
        }
    }
    return Store(buffer, caller);
}

long MakeHostChild(long parentId, long band, long offsetX, long offsetY, long sizeX, long sizeY,
                   const char* caller) {
    // Held until the child is stored, so the parent cannot be freed between the look-up and the
    // counting of its new child.
    StateLock lock;
    const Buffer* parent = Find(parentId);
    if (parent == nullptr) {
        NoSuchBuffer(caller);
        return 0;
    }
    // Subtracting the size from the parent's side avoids an overflow of offset plus size. A parent
    // 100 wide takes a child 30 wide at offsets 0 to 70.
    if (sizeX < 1 || sizeY < 1 || offsetX < 0 || offsetY < 0 || offsetX > parent->sizeX - sizeX ||
        offsetY > parent->sizeY - sizeY) {
        Refuse("A child buffer must lie inside its parent.", caller);
        return 0;
    }
    int single = -1;
    if (band != kAllBands) {
        for (int k = 0; k < 3; ++k) {
            single = band == kBandSelectors[k] ? k : single;
        }
        if (single < 0) {
            Refuse("The band selector is not -1, 0x1000, 0x2000 or 0x4000.", caller);
            return 0;
        }
        // A packed parent has its colours interleaved, so one of them cannot be a buffer with the
        // parent's pitch and element size.
        if (single >= parent->bands || parent->packed) {
            Refuse("The parent has no such band of its own.", caller);
            return 0;
        }
    }
    // The copy brings along type, attribute, pitch, pixel size and span. The fields that differ in
    // a child have to be set again below, above all block and children.
    Buffer child = *parent;
    child.sizeX = sizeX;
    child.sizeY = sizeY;
    // A bottom-up parent keeps its image row offsetY + sizeY - 1 lowest in memory: the child's
    // memory starts there.
    const long firstRow =
        (parent->attribute & kBottomUp) != 0 ? parent->sizeY - offsetY - sizeY : offsetY;
    // In a bottom-up parent of 10 rows, a child of 3 rows at offsetY 2 starts at memory row 10 - 2
    // - 3 = 5. Its top row is then memory row 7, which is also the parent's image row 2.
    const uintptr_t offset =
        uintptr_t(firstRow) * uintptr_t(parent->pitchBytes) + uintptr_t(offsetX) * parent->pixelBytes;
    uintptr_t planes[3] = {0, 0, 0};
    child.bandSelector = single >= 0 ? band : 0;
    if (single >= 0) {
        // The selected band becomes band 0 of the child, whichever number it had in the parent.
        child.bands = 1;
        child.packed = false;
        planes[0] = parent->band[single] + offset;
    } else {
        for (int k = 0; k < parent->bands; ++k) {
            planes[k] = parent->band[k] + offset;
        }
    }
    FillBands(child, planes);
    // The memory belongs to the buffer at the top; a pointer copied from the parent would be freed
    // twice.
    child.block = nullptr;
    child.parent = parentId;
    child.children = 0;
    // A child at 5 inside a parent that sits at 10 in the root is at 15 in the root.
    child.rootX = parent->rootX + offsetX;
    child.rootY = parent->rootY + offsetY;
    return Store(child, caller);
}

bool FreeHostBuffer(long id) {
    void* block = nullptr;
    {
        StateLock lock;
        Buffer* buffer = Find(id);
        if (buffer == nullptr) {
            NoSuchBuffer("CoreBufFree");
            return false;
        }
        // Children point into this memory and name this id as their parent, so both have to
        // outlast them.
        if (buffer->children > 0) {
            Refuse("The buffer still has child buffers: free them first.", "CoreBufFree");
            return false;
        }
        if (Buffer* parent = Find(buffer->parent)) {
            --parent->children;
        }
        // Taken out before the erase, which destroys the record that buffer points to.
        block = buffer->block;
        g_buffers.erase(id);
        // The hooks go with the buffer; otherwise a later buffer with the same id would inherit
        // them.
        g_hooks.erase(id);
    }
    if (block != nullptr) {
        HeapFree(GetProcessHeap(), 0, block);
    }
    return true;
}

bool IsHostBuffer(long id) {
    StateLock lock;
    return Find(id) != nullptr;
}

// Answers one item of the record, or reports an error and leaves value untouched for an unknown id
// or item.
bool InquireHostBuffer(long id, long item, long* value) {
    StateLock lock;
    const Buffer* buffer = Find(id);
    if (buffer == nullptr) {
        NoSuchBuffer("CoreBufInquire");
        return false;
    }
    switch (item) {
    case kItemSystem: *value = qor::kDefaultHostSystem; return true;
    case kItemSizeX: *value = buffer->sizeX; return true;
    case kItemSizeY: *value = buffer->sizeY; return true;
    case kItemBands: *value = buffer->bands; return true;
    case kItemTypeBits: *value = buffer->type & 0xFF; return true;
    case kItemType: *value = buffer->type; return true;
    // Rows counted from the top show as the library's top-down mark.
    case kItemAttribute:
        *value = (buffer->attribute & kBottomUp) != 0 ? buffer->attribute
                                                      : buffer->attribute | kTopDown;
        return true;
    case kItemRequestedAttribute: *value = buffer->requestedAttribute; return true;
    case kItemPitchBytes: *value = buffer->pitchBytes; return true;
    // A whole-number division: a pitch of 16 bytes with 3-byte pixels answers 5.
    case kItemPitchPixels: *value = buffer->pitchBytes / buffer->pixelBytes; return true;
    case kItemPhysical: *value = static_cast<long>(HostToPhysical(buffer->band[0])); return true;
    case kItemHost: *value = static_cast<long>(buffer->band[0]); return true;
    case kItemRoot: case kItemAncestor: *value = RootOf(id); return true;
    case kItemParent: *value = buffer->parent; return true;
    case kItemBandSelector: *value = buffer->bandSelector; return true;
    case kItemRootX: *value = buffer->rootX; return true;
    case kItemRootY: *value = buffer->rootY; return true;
    case kItemValues: *value = buffer->item5014; return true;
    case kItemRootBand: case kItem1014: case kItemLibraryCopy:
        // Nothing of the core's own buffers sets these.
        *value = 0;
        return true;
    case kItemCoreBuffer: *value = id; return true;
    // Host memory is never the board's.
    case kItemVideoMemory: *value = static_cast<long>(kValueDisable); return true;
    case kItemFieldKind: *value = kFieldKindFrame; return true;
    case kItemFieldControl: *value = buffer->fieldControl; return true;
    case kItemSurface: *value = buffer->surface; return true;
    default: break;
    }
    for (int k = 0; k < 3; ++k) {
        // A band the buffer lacks answers 0, while a packed buffer gives the same address for all
        // three.
        if (item == kItemBandHost[k]) {
            *value = static_cast<long>(buffer->band[k]);
            return true;
        }
    }
    ReportCoreError(QOR_STANDIN_ERROR_NOT_SUPPORTED,
                    "Inquire type not supported by the stand-in core.", "CoreBufInquire");
    return false;
}

bool DescribeHostBuffer(long id, void* block) {
    constexpr int32_t kBlockBytes = 100;
    constexpr uint32_t kKindSecondField = 0x80000000u;
    constexpr uint32_t kKindLut = 0x100;
    // The format bits of a LUT (0x100 alone; BGR32's 0x1100 has the bit too).
    constexpr long kFormatBits = 0x3F00;
    constexpr long kLutFormat = 0x100;
    StateLock lock;
    const Buffer* buffer = Find(id);
    if (buffer == nullptr) {
        NoSuchBuffer("CoreBufInquire");
        return false;
    }
    int32_t words[kBlockBytes / 4];
    // The block is copied in, changed and copied back, so words that are not set here keep the
    // caller's content, and the block needs no alignment.
    std::memcpy(words, block, sizeof(words));
    // The first word must hold the block's size, 100. With another size nothing is filled in, yet
    // the call still counts as done.
    if (words[0] != kBlockBytes) {
        return true;
    }
    uint32_t kind = 0;
    if ((buffer->attribute & kFormatBits) == kLutFormat) {
        kind |= kKindLut;
    }
    if (buffer->secondField) {
        kind |= kKindSecondField;
    }
    words[1] = static_cast<int32_t>(buffer->sizeX);
    words[2] = static_cast<int32_t>(buffer->sizeY);
    words[4] = static_cast<int32_t>(buffer->type & 0xFF);
    words[6] = static_cast<int32_t>(kind);
    words[7] = static_cast<int32_t>(buffer->attribute);
    words[15] = static_cast<int32_t>(buffer->pitchBytes);
    words[16] = static_cast<int32_t>(buffer->pitchBytes);
    words[21] = static_cast<int32_t>(HostToPhysical(buffer->band[0]));
    words[22] = static_cast<int32_t>(id);
    std::memcpy(block, words, sizeof(words));
    return true;
}

// Answers false for an unknown id without reporting an error, unlike the inquire and control
// functions.
bool SetHostBufferSecondField(long id, bool on) {
    StateLock lock;
    Buffer* buffer = Find(id);
    if (buffer == nullptr) {
        return false;
    }
    buffer->secondField = on;
    return true;
}

bool SetHostBufferItem5014(long id, long value) {
    StateLock lock;
    Buffer* buffer = Find(id);
    if (buffer == nullptr) {
        return false;
    }
    buffer->item5014 = value;
    return true;
}

bool ControlHostBuffer(long id, long item, double value) {
    StateLock lock;
    Buffer* buffer = Find(id);
    if (buffer == nullptr) {
        NoSuchBuffer("CoreBufControl");
        return false;
    }
    switch (item) {
    case kControlWriteCombining:
        // The two switch values are compared exactly; anything else, 0 and 1 included, is refused.
        if (value != kValueEnable && value != kValueDisable) {
            Refuse("Control value not supported.", "CoreBufControl");
            return false;
        }
        buffer->writeCombining = value == kValueEnable;
        return true;
    case kControlValues:
    case kItemFieldControl:
        // The range has to be checked first, since casting a double outside the range of long is
        // undefined.
        if (!BoundedValue(value, double(LONG_MIN), double(LONG_MAX))) {
            Refuse("Control value not supported.", "CoreBufControl");
            return false;
        }
        (item == kControlValues ? buffer->values5044 : buffer->fieldControl) =
            static_cast<long>(value);
        return true;
    case kItemRequestedAttribute:
        if (!BoundedValue(value, double(LONG_MIN), double(ULONG_MAX))) {
            Refuse("Control value not supported.", "CoreBufControl");
            return false;
        }
        // Values above LONG_MAX are allowed for attributes with bit 31 set, so the cast goes
        // through int64_t to keep the low 32 bits.
        buffer->requestedAttribute = static_cast<long>(static_cast<int64_t>(value));
        return true;
    case kItemSizeX: case kItemSizeY: case kItemTypeBits: case kItemType:
    case kItemPitchBytes: case kItemPitchPixels:
        return ControlGeometry(*buffer, item, value);
    default:
        ReportCoreError(QOR_STANDIN_ERROR_NOT_SUPPORTED,
                        "Control type not supported by the stand-in core.", "CoreBufControl");
        return false;
    }
}

bool SetHostBufferSurface(long id, void* surface) {
    StateLock lock;
    Buffer* buffer = Find(id);
    if (buffer == nullptr) {
        return false;
    }
    buffer->surface = static_cast<long>(reinterpret_cast<uintptr_t>(surface));
    return true;
}

// Fills a snapshot for the element operations. The lock ends with this call, so a view does not
// notice when its buffer is later freed, exchanged or reshaped.
bool ViewHostBuffer(long id, BufferView* view, const char* caller) {
    StateLock lock;
    const Buffer* buffer = Find(id);
    if (buffer == nullptr) {
        NoSuchBuffer(caller);
        return false;
    }
    view->id = id;
    view->memoryId = id;
    view->sizeX = buffer->sizeX;
    view->sizeY = buffer->sizeY;
    // Planes rather than bands: a packed buffer shows one band here, and loops over the view then
    // visit a pixel once.
    view->bands = Planes(*buffer);
    view->unitBytes = buffer->pixelBytes;
    // A packed pixel is treated as one unsigned word, so the sign and float marks of its element
    // type are hidden from the view.
    view->isSigned = !buffer->packed && (static_cast<uint32_t>(buffer->type) & kTypeSigned) != 0;
    view->isFloat = !buffer->packed && static_cast<uint32_t>(buffer->type) == kTypeFloat;
    view->valueBits = buffer->packed ? 8 * buffer->pixelBytes : static_cast<int>(buffer->type & 0xFF);
    view->packed = buffer->packed;
    view->format = buffer->attribute & kFormatMask;
    view->pitchBytes = buffer->pitchBytes;
    for (int k = 0; k < 3; ++k) {
        view->band[k] = reinterpret_cast<uint8_t*>(buffer->band[k]);
    }
    view->bottomUp = (buffer->attribute & kBottomUp) != 0;
    view->rootX = buffer->rootX;
    view->rootY = buffer->rootY;
    return true;
}

bool ExchangeHostBuffers(long first, long second) {
    StateLock lock;
    Buffer* a = Find(first);
    Buffer* b = Find(second);
    if (a == nullptr || b == nullptr) {
        NoSuchBuffer("CoreBufExchange");
        return false;
    }
    // Children would go on naming the old id while their addresses pointed into the other buffer's
    // memory, so buffers in a family are refused.
    if (a == b || a->parent != 0 || b->parent != 0 || a->children != 0 || b->children != 0) {
        Refuse("Only two top-level buffers without children can be exchanged.",
               "CoreBufExchange");
        return false;
    }
    // The records change places under the same two ids. Block and span move with them, so the
    // memory is still freed once; hooks are kept by id and stay where they were.
    std::swap(*a, *b);
    return true;
}

// Counts children as well as top-level buffers, but not VGA buffers, which have a table of their
// own.
long HostBufferCount() {
    StateLock lock;
    return static_cast<long>(g_buffers.size());
}

bool GetHostBufferInfo(long id, QorTestBufferInfo* info) {
    StateLock lock;
    const Buffer* buffer = Find(id);
    // This test precedes the general refusal below, because a VGA id has no entry among the host
    // buffers.
    if (info != nullptr && buffer == nullptr && IsVgaBufferId(id)) {
        // A driver's buffer: the core knows only the hooks installed on it.
        *info = QorTestBufferInfo{};
        const auto hooks = g_hooks.find(id);
        info->hooks = hooks != g_hooks.end() ? static_cast<long>(hooks->second.size()) : 0;
        return true;
    }
    if (buffer == nullptr || info == nullptr) {
        return false;
    }
    *info = QorTestBufferInfo{};
    info->sizeX = buffer->sizeX;
    info->sizeY = buffer->sizeY;
    info->bands = buffer->bands;
    info->type = buffer->type;
    info->attribute = buffer->attribute;
    info->packed = buffer->packed ? 1 : 0;
    info->pixelBytes = buffer->pixelBytes;
    info->pitchBytes = buffer->pitchBytes;
    for (int k = 0; k < 3; ++k) {
        info->band[k] = reinterpret_cast<void*>(buffer->band[k]);
    }
    info->physical = HostToPhysical(buffer->band[0]);
    info->parent = buffer->parent;
    info->children = buffer->children;
    info->rootX = buffer->rootX;
    info->rootY = buffer->rootY;
    info->ownsMemory = buffer->block != nullptr ? 1 : 0;
    info->writeCombining = buffer->writeCombining ? 1 : 0;
    const auto hooks = g_hooks.find(id);
    info->hooks = hooks == g_hooks.end() ? 0 : static_cast<long>(hooks->second.size());
    return true;
}

bool HostMemoryInUse(uintptr_t host, uint32_t size) {
    StateLock lock;
    for (const auto& entry : g_buffers) {
        const Buffer& buffer = entry.second;
        const uint64_t extent = Extent(buffer);
        for (int k = 0; k < buffer.bands; ++k) {
            // Two ranges overlap when each starts before the other ends. A band at 100 with 20
            // bytes does not meet a range starting at 120. Widening size to 64 bits keeps the sum
            // from wrapping near the top of memory.
            if (buffer.band[k] < host + uint64_t{size} && host < buffer.band[k] + extent) {
                return true;
            }
        }
    }
    return false;
}

// Drops every buffer at once, whatever its children. Only owners contribute a block, so shared
// memory is freed once. Hooks are left for ClearHooks.
void FreeAllHostBuffers() {
    std::vector<void*> blocks;
    {
        StateLock lock;
        for (const auto& entry : g_buffers) {
            if (entry.second.block != nullptr) {
                blocks.push_back(entry.second.block);
            }
        }
        g_buffers.clear();
    }
    for (void* block : blocks) {
        HeapFree(GetProcessHeap(), 0, block);
    }
}

bool InstallModifiedHook(long id, CoreHookFunction function, void* userData) {
    StateLock lock;
    // A host buffer has to exist, while a VGA id is accepted by its form alone.
    if (Find(id) == nullptr && !IsVgaBufferId(id)) {
        NoSuchBuffer("CoreBufHookFunction");
        return false;
    }
    if (function == nullptr) {
        Refuse("No hook function given.", "CoreBufHookFunction");
        return false;
    }
    // Hooks are called in the order they were added, and the same pair added twice is called
    // twice.
    g_hooks[id].push_back(Hook{function, userData});
    return true;
}

bool RemoveModifiedHook(long id, CoreHookFunction function, void* userData) {
    StateLock lock;
    const auto hooks = g_hooks.find(id);
    if (hooks != g_hooks.end()) {
        std::vector<Hook>& list = hooks->second;
        // Searched from the newest, so of two equal hooks the later one goes first.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (it->function == function && it->userData == userData) {
                // A reverse iterator's base lies one place behind the element it stands for;
                // stepping on by one makes the base point at the element itself.
                list.erase(std::next(it).base());
                if (list.empty()) {
                    g_hooks.erase(hooks);
                }
                return true;
            }
        }
    }
    Refuse("No such hook on the buffer.", "CoreBufHookFunction");
    return false;
}

void FireModified(long id, long x, long y, long sizeX, long sizeY) {
    // A copy, so the functions can be called without the lock and may add or remove hooks
    // themselves. A hook removed during the round is still called if it was already collected.
    std::vector<Hook> calls;
    long eventId = 0;
    {
        StateLock lock;
        // A parent chain is short; the bound only guards against a cycle of stale VGA ids.
        long at = id;
        // The buffer's own hooks come first, then those of its parent and so on up to the root.
        for (int depth = 0; at != 0 && depth < 64; ++depth) {
            const auto hooks = g_hooks.find(at);
            if (hooks != g_hooks.end()) {
                calls.insert(calls.end(), hooks->second.begin(), hooks->second.end());
            }
            at = ParentOf(at);
        }
        // Without hooks no event is made and no number used up.
        if (calls.empty()) {
            return;
        }
        // The ids run from 1 to 0x7FFFFFFF and begin again at 1, so 0 is not used as an event id.
        g_lastEvent = g_lastEvent % 0x7FFFFFFF + 1;
        eventId = g_lastEvent;
        // The rectangle is stored as it was given, in the coordinates of the changed buffer, even
        // for hooks that sit on a parent.
        g_events[eventId] = Event{id, x, y, sizeX, sizeY};
    }
    LogLine(Printf("hooks: buffer 0x%08lX modified (%ld, %ld, %ld, %ld), event %ld, %u call(s)",
                   static_cast<unsigned long>(id), x, y, sizeX, sizeY, eventId,
                   static_cast<unsigned>(calls.size())));
    for (const Hook& hook : calls) {
        hook.function(kEventModified, eventId, hook.userData);
    }
    StateLock lock;
    // The event ends with the last hook; a hook that keeps the id for later gets an error from
    // ModifiedEventItem.
    g_events.erase(eventId);
}

bool ModifiedEventItem(long eventId, long item, long* value) {
    StateLock lock;
    const auto event = g_events.find(eventId);
    if (event == g_events.end()) {
        ReportCoreError(QOR_STANDIN_ERROR_INVALID_ID, "No hook event of that id is running.",
                        "CoreBufGetHookInfo");
        return false;
    }
    switch (item) {
    case kEventItemX: *value = event->second.x; return true;
    case kEventItemY: *value = event->second.y; return true;
    case kEventItemSizeX: *value = event->second.sizeX; return true;
    case kEventItemSizeY: *value = event->second.sizeY; return true;
    default:
        ReportCoreError(QOR_STANDIN_ERROR_NOT_SUPPORTED,
                        "Hook item not supported by the stand-in core.", "CoreBufGetHookInfo");
        return false;
    }
}

void NoteVgaBuffer(long id, long parent, long offsetX, long offsetY) {
    StateLock lock;
    long rootX = offsetX;
    long rootY = offsetY;
    const auto known = g_vgaBuffers.find(parent);
    // The parent has to be noted before its children. One at 100 in the root with a child at
    // offset 20 places the child at 120, while an unknown parent adds nothing.
    if (known != g_vgaBuffers.end()) {
        rootX += known->second.rootX;
        rootY += known->second.rootY;
    }
    g_vgaBuffers[id] = VgaBuffer{parent, rootX, rootY};
}

void VgaBufferPlace(long id, long* rootX, long* rootY) {
    StateLock lock;
    const auto known = g_vgaBuffers.find(id);
    *rootX = known == g_vgaBuffers.end() ? 0 : known->second.rootX;
    *rootY = known == g_vgaBuffers.end() ? 0 : known->second.rootY;
}

// Removes the hooks too, so that a later buffer with this id starts without them.
void ForgetVgaBuffer(long id) {
    StateLock lock;
    g_vgaBuffers.erase(id);
    g_hooks.erase(id);
}

void ForgetVgaBuffersOf(long system) {
    const long local = qor::LocalSystemOf(system);
    const auto ofSystem = [local](long id) {
        return IsVgaBufferId(id) && qor::LocalSystemOf(id) == local;
    };
    StateLock lock;
    for (auto it = g_vgaBuffers.begin(); it != g_vgaBuffers.end();) {
        // Erasing returns the next entry, so the loop steps on by hand only when the entry stays.
        it = ofSystem(it->first) ? g_vgaBuffers.erase(it) : std::next(it);
    }
    // The hooks need their own pass, because a VGA id can have hooks without having been noted.
    // Hooks on host buffers fail the type test and remain.
    for (auto it = g_hooks.begin(); it != g_hooks.end();) {
        it = ofSystem(it->first) ? g_hooks.erase(it) : std::next(it);
    }
}

void ClearHooks() {
    StateLock lock;
    g_hooks.clear();
    g_vgaBuffers.clear();
    // A hook that is still running afterwards can no longer ask for its rectangle.
    g_events.clear();
}

}  // namespace standin
