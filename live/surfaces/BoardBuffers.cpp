/*
 * Builds each buffer wholly in its constructor: the board's adapter record gives the size, pitch
 * and format, and the core lays a buffer over existing memory or, for the shadow, allocates one.
 * The core call stands between NotePending and RestorePending, so a failed creation shows only as
 * buffer_ at 0 and adds no error of its own. A board without a record gets no buffer.
 */
#include "live/surfaces/BoardBuffers.h"

#include <cstdint>

#include "command/CoreApi.h"
#include "live/surfaces/SurfaceTable.h"
#include "vga/adapters/AdapterList.h"

namespace {

constexpr long kAttributeImageDisplay = 20;
constexpr long kAttributeWordView = 28;
constexpr long kShadowAttribute = 0x8003C;
constexpr long kLocationPhysicalBytes = 0x48000000;
constexpr long kLocationPhysical = 0x60000000;
constexpr long kItemPhysical = 0x40000000;

const AdapterRecord* Board(long board) {
    AdapterList* list = GetAdapterList();
    return list != nullptr ? list->GetRecord(board) : nullptr;
}

long LocationOf(const AdapterRecord& record) {
    return record.EnumeratedByDirectDraw != 0 ? kLocationPhysicalBytes : kLocationPhysical;
}

}  // namespace

BufferHolder::~BufferHolder() {
    if (buffer_ != 0) {
        CoreBufFree(buffer_);
        buffer_ = 0;
    }
}

bool BufferHolder::NotePending() const { return CoreErrGetCode(13, 0) != 0; }

// Acts only when the creation failed and no error was pending before it. An error that was already
// there belongs to an earlier call and must stay for whoever reads it.
void BufferHolder::RestorePending(bool pending) const {
    if (buffer_ == 0 && !pending) {
        CoreErrReport(0, 0, nullptr, nullptr, 0, 0);
        CoreSysControl(table_->LibrarySystem(), 2099, -9997);
    }
}

ScreenMemoryBuffer::ScreenMemoryBuffer(SurfaceTable* table, long board) : BufferHolder(table) {
    const bool pending = NotePending();
    if (const AdapterRecord* record = Board(board)) {
        const uint32_t address = record->FrameBufferAddress;
        CoreBufCreateOnMemory(table->LibrarySystem(), record->GetBandCount(), record->Width,
                              record->Height, 8,
                              static_cast<long>(record->GetFormat() & ~0x8u) | kAttributeImageDisplay,
                              LocationOf(*record), record->Pitch, &address, &buffer_);
    }
    RestorePending(pending);
}

ScreenMemoryWordView::ScreenMemoryWordView(SurfaceTable* table, long board)
    : BufferHolder(table) {
    // Two neighbouring 8-bit pixels become one 16-bit element, so a board 1024 wide gives a view
    // 512 wide. That pairing needs a single band; other boards keep buffer_ at 0.
    const AdapterRecord* record = Board(board);
    if (record == nullptr || record->GetBandCount() != 1) {
        return;
    }
    const bool pending = NotePending();
    const uint32_t address = record->FrameBufferAddress;
    CoreBufCreateOnMemory(table->LibrarySystem(), 1, record->Width / 2, record->Height, 16,
                          kAttributeWordView, LocationOf(*record), record->Pitch / 2, &address,
                          &buffer_);
    RestorePending(pending);
}

ShadowBuffer::ShadowBuffer(SurfaceTable* table, long board) : BufferHolder(table) {
    const bool pending = NotePending();
    if (const AdapterRecord* record = Board(board)) {
        CoreBufAllocBands(table->LibrarySystem(), record->GetBandCount(), record->Width,
                          record->Height, 8, kShadowAttribute, &buffer_);
    }
    RestorePending(pending);
}

ShadowWordView::ShadowWordView(SurfaceTable* table, long board, long shadow)
    : BufferHolder(table) {
    const AdapterRecord* record = Board(board);
    if (record == nullptr || record->GetBandCount() != 1 || shadow == 0) {
        return;
    }
    // The view lies over the shadow's own memory, not the board's, so the address is asked of the
    // shadow, while the record still gives the size. An address of 0 leaves nothing to lay a view
    // on.
    const uint32_t address = static_cast<uint32_t>(CoreBufInquire(shadow, kItemPhysical, nullptr));
    if (address == 0) {
        return;
    }
    const bool pending = NotePending();
    CoreBufCreateOnMemory(table->LibrarySystem(), 1, record->Width / 2, record->Height, 16,
                          kAttributeWordView, LocationOf(*record), record->Pitch / 2, &address,
                          &buffer_);
    RestorePending(pending);
}
