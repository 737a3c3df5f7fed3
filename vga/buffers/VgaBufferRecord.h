// The record of one buffer of a VGA system: its geometry and type, its attribute word, where
// its pixels are, its place in a parent buffer, the core buffer that mirrors it, and what holds
// its memory (a GDI DIB section, a DirectDraw surface or a block of a video-memory heap). The
// system's buffer table owns the records by id; the buffer operations fill them and release
// what they hold before the record goes. The record also hands out one GDI DC per buffer.
//
// The display code reads the fields from its own threads without a lock, so they are plain
// public words.
#pragma once

#include <windows.h>

#include <cstdint>

#include "command/RecordBases.h"

class DDrawSurface;
class ErrorRecord;
class VgaSystemBase;

// Bits of the BufferAttribute word.
namespace buffer_attr {
constexpr uint32_t kImage = 0x4;
constexpr uint32_t kRefused1 = 0x8;
constexpr uint32_t kHeadGeometry = 0x20;
constexpr uint32_t kOffscreen = 0x80;
constexpr uint32_t kFormatMask = 0x3F00;
constexpr uint32_t kValuesInCore = 0x4000;
constexpr uint32_t kBottomUp = 0x10000;
constexpr uint32_t kPacked = 0x20000;
constexpr uint32_t kPlanar = 0x40000;
constexpr uint32_t kVideoMemory = 0x80000;
constexpr uint32_t kHostMemory = 0x100000;
constexpr uint32_t kVideoCompanion = 0x200000;
constexpr uint32_t kDib = 0x400000;
constexpr uint32_t kDirectDraw = 0x800000;
constexpr uint32_t kHostCompanion = 0x2000000;
constexpr uint32_t kTopDown = 0x4000000;
constexpr uint32_t kRefused2 = 0x8000000;
constexpr uint32_t kFlipChain = 0x10000000;
constexpr uint32_t kOverlay = 0x40000000;
}  // namespace buffer_attr

// Pixel formats of the attribute's format field that buffers are made in.
namespace buffer_format {
constexpr uint32_t kMono8 = 0x200;
constexpr uint32_t kRgb15 = 0x600;
constexpr uint32_t kRgb16 = 0x700;
constexpr uint32_t kRgb24 = 0x800;
constexpr uint32_t kBgr24 = 0x1000;
constexpr uint32_t kBgr32 = 0x1100;
constexpr uint32_t kYuv16 = 0x1700;
constexpr uint32_t kYuy2 = 0x1C00;
constexpr uint32_t kUyvy = 0x1D00;
constexpr uint32_t kYuv12 = 0x1F00;
}  // namespace buffer_format

class VgaBufferRecord : public PendingReleaseList {
public:
    // Writes 0 to the status word.
    explicit VgaBufferRecord(long* status);
    // Gives back a DC still out, without reporting; everything else the record holds is
    // released by the buffer operations before it goes.
    ~VgaBufferRecord() override;

    // The buffer's one DC: 910/1 when one is out already, 909/1 when none can be made (a
    // buffer without a surface or DIB section). True when a DC was handed out.
    bool AcquireDc(VgaSystemBase* system, ErrorRecord& rec);
    // 910/2 when no DC is out, 909/2 when it could not be given back. True when given back.
    bool ReleaseDc(VgaSystemBase* system, ErrorRecord& rec);

    // A child buffer: over a rectangle or band of another buffer of the system.
    bool IsChild() const { return parentId_ != 0 && parentId_ != Id(); }
    bool Has(uint32_t bits) const { return (attribute_ & bits) != 0; }

    // --- The buffer description ---
    long sizeX_ = 0;
    long sizeY_ = 0;
    long bandCount_ = 0;
    long typeBits_ = 0;               // element size in bits
    uint32_t signFlag_ = 0;           // 0x80000000 for signed elements
    uint32_t type_ = 0;               // typeBits_ | signFlag_
    uint32_t requestedAttribute_ = 0;
    uint32_t attribute_ = 0;          // completed, or the surface's own word
    long offsetX_ = 0;                // in the parent
    long offsetY_ = 0;
    long bandIndex_ = 0;
    long rootOffsetX_ = 0;            // in the top-level buffer
    long rootOffsetY_ = 0;
    long rootBand_ = 0;
    long rootReserved_ = 0;           // inquiry 5038; 0 for buffers of this driver
    long pitchPixels_ = 0;
    long pitchBytes_ = 0;
    uint8_t* hostAddress_ = nullptr;
    uint8_t* bandAddress_[3] = {nullptr, nullptr, nullptr};
    uint32_t physicalAddress_ = 0;    // 0 until known
    void* callerMemory_ = nullptr;    // the caller's memory word, when the memory is theirs
    long modeValue_ = 3;              // 1, 2 or 3 (item 5079)
    long rootId_ = 0;
    long parentId_ = 0;
    long coreBuffer_ = 0;             // the core's buffer over the same memory
    long coreUseMark_ = -9997;        // item 5017
    long aliasBuffer_[2] = {0, 0};    // item 5078; never set by the buffer operations
    long backBufferCore_[2] = {0, 0}; // core buffers over a flip chain's back buffers
    uint8_t exposedMark_ = 0;         // item 5078 answers the core buffer when set
    // The library buffers of an explicit pixel format, kept by the extended system: the one a
    // buffer was made over, and the one of the requested format mapped over it.
    long formatSource_ = 0;
    long formatView_ = 0;
    uint8_t ownsCoreBuffer_ = 0;      // the core mapping made coreBuffer_ and frees it

    // --- What holds the memory ---
    long bandSelector_ = -1;          // 0x1000, 0x2000, 0x4000 or -1
    HBITMAP dibSection_ = nullptr;    // 0 also for a DIB over the caller's memory
    BITMAPINFO* bitmapInfo_ = nullptr;  // the DIB header's, or the surface's
    long displayHookCount_ = 0;
    long conversionFormat_ = 0;       // inquiry 5010 of a colour-conversion buffer
    long formatBands_ = 0;
    long bitsPerPixel_ = 0;           // 8, 15, 16, 24 or 32
    DDrawSurface* surface_ = nullptr; // owned
    long libraryBufferId_ = 0;
    long overlayUse_ = 0;             // the display using it as its overlay buffer
    long flickerFreeUse_ = 0;         // the display using it as its flicker-free buffer
    HDC dc_ = nullptr;
    // Set once the heap block at physicalAddress_ was taken from the adapter's heap, so that
    // exactly that block goes back.
    uint8_t ownsHeapBlock_ = 0;
    // One past the last byte the buffer's rows may reach: the end of its DIB section, surface,
    // heap block or the caller's rows (a child's is its parent's). Geometry controls keep the
    // rows before it; 0 when unknown, and then they change nothing.
    uintptr_t memoryEnd_ = 0;

private:
    // Gives the DC back; true when it went.
    bool GiveBackDc();
};
