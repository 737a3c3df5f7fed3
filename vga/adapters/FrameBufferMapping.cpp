// Write combining over the adapters' frame buffers, through one core buffer per frame buffer.
#include "command/CoreApi.h"
#include "command/FunctionCodes.h"
#include "vga/adapters/AdapterList.h"

namespace {

constexpr long kErrorItemCode = 13;
constexpr long kBufferItemWriteCombining = 5103;
// Where the core finds the frame buffer: through DirectDraw's view of it, or the physical
// address that the display driver reported.
constexpr long kLocationDirectDraw = 0x48000000;
constexpr long kLocationPhysical = 0x60000000;
constexpr long kImageBuffer = 4;

bool CoreErrorPending() { return CoreErrGetCode(kErrorItemCode, 0) != 0; }
void ClearCoreError() { CoreErrReport(0, 0, nullptr, nullptr, 0, 0); }

}  // namespace

FrameBufferMapping::FrameBufferMapping(AdapterList* owner) : owner_(owner) {}

FrameBufferMapping::~FrameBufferMapping() {
    DisableWriteCombining();
    for (uint32_t& id : bufferIds_) {
        if (id != 0) {
            CoreBufFree(static_cast<long>(id));
            id = 0;
        }
    }
}

uint32_t FrameBufferMapping::BufferId(long index) const {
    return index >= 0 && index < AdapterList::kMaxRecords ? bufferIds_[index] : 0;
}

bool FrameBufferMapping::EnableWriteCombining() {
    active_ = 0;
    bool answer = false;
    for (long i = 0; i < AdapterList::kMaxRecords; ++i) {
        AdapterRecord* record = owner_->GetRecord(i);
        if (record == nullptr) {
            break;
        }
        if (record->FrameBufferAddress == 0 || record->VideoMemorySize == 0 ||
            record->Width <= 0 || record->BitsPerPixel < 8) {
            continue;
        }
        const bool pendingBefore = CoreErrorPending();
        if (bufferIds_[i] == 0) {
            // As wide as the desktop and as high as the memory allows.
            const long height = static_cast<long>(record->VideoMemorySize /
                                                  static_cast<uint32_t>(record->Width) /
                                                  static_cast<uint32_t>(record->BitsPerPixel / 8));
            long id = 0;
            CoreBufCreateOnMemory(DEFAULT_HOST_SYSTEM_ID, record->GetBandCount(), record->Width,
                                  height, 8, static_cast<long>(record->GetFormat() | kImageBuffer),
                                  record->EnumeratedByDirectDraw != 0 ? kLocationDirectDraw
                                                                      : kLocationPhysical,
                                  record->Pitch, &record->FrameBufferAddress, &id);
            bufferIds_[i] = static_cast<uint32_t>(id);
        }
        if (bufferIds_[i] == 0) {
            if (!pendingBefore) {
                ClearCoreError();
            }
            continue;
        }
        CoreBufControl(static_cast<long>(bufferIds_[i]), kBufferItemWriteCombining,
                       static_cast<double>(VALUE_ENABLE));
        if (!CoreErrorPending()) {
            active_ = 1;
            answer = true;
        } else if (!pendingBefore) {
            ClearCoreError();
        }
    }
    return answer;
}

void FrameBufferMapping::DisableWriteCombining() {
    if (active_ != 0) {
        for (uint32_t id : bufferIds_) {
            if (id != 0) {
                CoreBufControl(static_cast<long>(id), kBufferItemWriteCombining,
                               static_cast<double>(VALUE_DISABLE));
            }
        }
    }
    active_ = 0;
}
