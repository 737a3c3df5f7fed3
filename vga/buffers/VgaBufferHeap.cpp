// Buffers in blocks of an adapter's video-memory heap, for boards that DirectDraw does not
// serve. The core buffer over the block is the buffer's own and goes with it.
#include <cstdint>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "vga/buffers/LinearHeap.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/driver/VgaDriver.h"
#include "vga/system/VgaSystemBase.h"
#include "vga/buffers/VideoMemoryMap.h"

namespace {

// Physical address words, pitch in pixels.
constexpr long kLocationPhysicalPixels = 0x60000000;
constexpr uint32_t kCoreAttributeMask = 0xBFF7FF7Fu;
constexpr long kItemHostAddress = static_cast<long>(0x80000000u);
constexpr long kItemPitchBytes = 0x08000000;

LinearHeap* HeapOf(VgaDriver* owner, long adapter) {
    VideoMemoryMap* map = owner != nullptr ? owner->GetVideoMemoryMap() : nullptr;
    if (map == nullptr || map->GetDevice(adapter) == -1) {
        return nullptr;
    }
    return map->GetHeap(adapter);
}

}  // namespace

long VgaSystemBase::AllocHeapBuffer(VgaBufferRecord* record, long sizeX, long sizeY,
                                    uint32_t w, long pitch, bool, ErrorRecord& rec) {
    LinearHeap* heap = HeapOf(Owner(), AdapterIndex());
    if (heap == nullptr) {
        rec.SetError(222, 2);
        return 0;
    }
    // A block sized from a pitch that does not hold the rows would overlap the next buffer's.
    uint32_t bytes = 0;
    if (!HeapBlockBytes(record->bitsPerPixel_, sizeX, sizeY, sizeX, sizeY, pitch, &bytes)) {
        rec.SetError(222, 2);
        return 0;
    }
    const uint32_t block = heap->Alloc(bytes);
    if (block == 0) {
        // An exhausted heap is no error: the caller falls back to host memory.
        return 0;
    }
    record->physicalAddress_ = block;
    record->ownsHeapBlock_ = 1;
    const long pitchPixels = pitch != 0 ? pitch : sizeX;
    long id = 0;
    CoreBufCreateOnMemory(DEFAULT_HOST_SYSTEM_ID, record->formatBands_, sizeX, sizeY, 8,
                          static_cast<long>((w & kCoreAttributeMask) | buffer_attr::kImage),
                          kLocationPhysicalPixels, pitchPixels, &block, &id);
    if (id == 0) {
        // Refused by the core: the block goes back with the record (DestroyBuffer).
        return 0;
    }
    record->coreBuffer_ = id;
    uint32_t host = 0;
    long pitchBytes = 0;
    CoreBufInquire(id, kItemHostAddress, &host);
    CoreBufInquire(id, kItemPitchBytes, &pitchBytes);
    record->hostAddress_ = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(host));
    record->pitchBytes_ = pitchBytes;
    record->memoryEnd_ = static_cast<uintptr_t>(host) + bytes;
    return 1;
}

void VgaSystemBase::ReleaseHeapBlock(VgaBufferRecord* record) {
    if (record->ownsHeapBlock_ == 0) {
        return;
    }
    record->ownsHeapBlock_ = 0;
    if (LinearHeap* heap = HeapOf(Owner(), AdapterIndex())) {
        heap->Free(record->physicalAddress_);
    }
}
