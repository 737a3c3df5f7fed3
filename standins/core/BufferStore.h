// The stand-in core's own buffers, those of the default host system 0x10000001, and the
// buffer-modified hooks of every buffer id (the core's and the VGA driver's).
//
// A buffer is 1 or 3 bands of sizeX x sizeY elements of 8, 16 or 32 bits (type bits 0-7, bit
// 31 signed), of 32-bit floats (0xC0000020) or of 1 bit (type 1; the stand-in keeps each
// element in a byte of its own, 0 or 1, since only the core's own operations read them). Three bands are packed when the attribute has 0x20000 (and not 0x40000): then a
// pixel holds all three, its size given by the attribute's format field (bits 8-13: 2 bytes
// for the 15- and 16-bit and YUV formats, 3 for the 24-bit, 4 for the 32-bit ones, else three
// elements), and element operations take the pixel as one raw value. Otherwise each band is a
// plane of its own. Rows are pitchBytes apart; band k's element (x, y) is at
// band[k] + y * pitchBytes + x * pixelBytes, with y counted from the top: a bottom-up buffer
// (attribute 0x10000) keeps row y at memory row sizeY - 1 - y, and its children at the memory
// rows of their image rows.
//
// Memory is the core's own (allocations: zeroed, rows padded to 4 bytes, planes one after the
// other), the caller's (over host memory) or mapped physical memory (PhysicalMap.h). Children
// lie inside their parent and share its memory; a buffer cannot be freed while it has
// children, so no child ever points into freed memory. Ids are library-wide buffer ids of the
// core (0x3000nnnn), handed out round so that a freed id is not soon used again.
//
// Every function takes the state lock; errors become the calling thread's pending error.
#pragma once

#include <cstdint>

#include "command/CoreApi.h"
#include "standins/core/app/QorTestApi.h"

namespace standin {

// What element operations need of a buffer.
struct BufferView {
    long id;         // the buffer named, the core's or a VGA buffer
    long memoryId;   // the core's buffer whose memory it is
    long sizeX;
    long sizeY;
    int bands;       // bands the operations walk: 1 for a packed buffer
    int unitBytes;   // bytes of one element as the operations see it (a packed pixel is one)
    bool isSigned;
    bool isFloat;
    // Bits of an element's value range: 1, 8, 16 or 32 (a packed pixel's bits).
    int valueBits;
    bool packed;
    long format;     // attribute & 0x3F00
    long pitchBytes;
    uint8_t* band[3];
    // Row y is memory row sizeY - 1 - y (attribute 0x10000): rows are image rows, the top one 0,
    // as the driver's own children and its painted rectangles count them.
    bool bottomUp;
    long rootX;      // place in the top-level buffer, for the modified rectangles
    long rootY;
};

struct BufferShape {
    long bands;
    long sizeX;
    long sizeY;
    long type;
    long attribute;
};

// Location flags of buffers over memory: where the address words point and what the pitch
// counts. Exactly one of host and physical; bytes, else pixels.
constexpr long kLocationHost = static_cast<long>(0x80000000u);
constexpr long kLocationPhysical = 0x40000000;
constexpr long kLocationPitchBytes = 0x08000000;

// A new buffer in the core's memory; its id, or 0.
long AllocHostBuffer(const BufferShape& shape, const char* caller);
// A buffer over memory: one address word per band for three planar bands, else one. Without
// address words the core allocates the memory, as AllocHostBuffer.
long CreateHostBufferOver(const BufferShape& shape, long location, long pitch,
                          const uint32_t* words, const char* caller);
// A child over a rectangle of `parent`; band -1 takes every band, 0x1000, 0x2000 and 0x4000
// one band of a planar parent.
long MakeHostChild(long parent, long band, long offsetX, long offsetY, long sizeX, long sizeY,
                   const char* caller);
bool FreeHostBuffer(long id);
bool IsHostBuffer(long id);
// The answer to an inquiry item; false (error pending) for an item the core does not keep.
bool InquireHostBuffer(long id, long item, long* value);
// Buffer inquiry 5028 of a buffer of the core's own: the 100-byte block whose first word the
// caller set to 100 (else nothing is written). +4 size X, +8 size Y, +16 bits of an element,
// +24 the kind (bit 31 the second field of a frame, 0x100 a LUT), +28 the attribute (its
// format bits), +60 and +64 the row pitch in bytes, +84 the physical address of band 0 (0
// outside the map), +88 the id. False for no such buffer.
bool DescribeHostBuffer(long id, void* block);
// Marks a buffer of the core's own as the second field of a frame (kind bit 31), as the
// library marks the field buffers a grab fills; false for no such buffer.
bool SetHostBufferSecondField(long id, bool on);
// What inquiry 5014 of a buffer of the core's own answers; false for no such buffer.
bool SetHostBufferItem5014(long id, long value);
bool ControlHostBuffer(long id, long item, double value);
// The DirectDraw surface that inquiry 1022 answers; false for an id that is no core buffer.
bool SetHostBufferSurface(long id, void* surface);
bool ViewHostBuffer(long id, BufferView* view, const char* caller);
// Swaps memory and geometry; ids (and their hooks) stay.
bool ExchangeHostBuffers(long first, long second);

long HostBufferCount();
bool GetHostBufferInfo(long id, QorTestBufferInfo* info);
// Whether a buffer's memory lies in [host, host + size).
bool HostMemoryInUse(uintptr_t host, uint32_t size);
void FreeAllHostBuffers();

// ---- Hooks (event type 0x2000000, modified)
bool InstallModifiedHook(long id, CoreHookFunction function, void* userData);
bool RemoveModifiedHook(long id, CoreHookFunction function, void* userData);
// Calls the hooks of the buffer and of each ancestor with the rectangle, outside the lock.
void FireModified(long id, long x, long y, long sizeX, long sizeY);
// An item of an event whose hooks are running; false when there is no such event or item.
bool ModifiedEventItem(long eventId, long item, long* value);

// VGA buffers made through the core, so that their hooks reach their parents and go with them;
// a child's offsets are those it was made with.
void NoteVgaBuffer(long id, long parent, long offsetX, long offsetY);
// Where a VGA buffer made through the core lies in its top-level buffer (0, 0 for others).
void VgaBufferPlace(long id, long* rootX, long* rootY);
void ForgetVgaBuffer(long id);
void ForgetVgaBuffersOf(long system);
void ClearHooks();

}  // namespace standin
