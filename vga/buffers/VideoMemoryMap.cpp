#include "vga/buffers/VideoMemoryMap.h"

#include <new>

#include "dualhead/DualScreen.h"
#include "dualhead/outputs/BoardOutputs.h"
#include "vga/adapters/AdapterList.h"
#include "vga/driver/OsVersion.h"

namespace {

// On NT 4 the first 10 MB of a desktop board hold the desktop and what its display driver
// keeps off-screen; only boards of 16 MB or more have memory to spare above that.
constexpr uint32_t kDesktopReserve = 0xA00000;
constexpr uint32_t kSmallestSharedBoard = 0x1000000;
// A VCF mode on the head, marked loaded only.
constexpr uint32_t kDesktopHeadFlags = 0x40010;

}  // namespace

VideoMemoryMap::VideoMemoryMap(AdapterList* adapters, DualScreen* boards, BoardOutputs* outputs)
    : adapters_(adapters), boards_(boards), outputs_(outputs) {
    if (adapters == nullptr || boards == nullptr) {
        return;
    }
    Layout layout;
    layout.adapterCount = adapters->RecordCount();
    if (layout.adapterCount > kMaxAdapters) {
        layout.adapterCount = kMaxAdapters;
    }
    for (long a = 0; a < layout.adapterCount; ++a) {
        const AdapterRecord* record = adapters->GetRecord(a);
        layout.adapterFrameBuffers[a] = record != nullptr ? record->FrameBufferAddress : 0;
    }
    layout.boardCount = boards->BoardCount();
    if (layout.boardCount > kMaxBoards) {
        layout.boardCount = kMaxBoards;
    }
    for (long b = 0; b < layout.boardCount; ++b) {
        Layout::Board& board = layout.boards[b];
        board.frameBuffer = boards->GetFrameBufferAddress(b);
        board.videoMemory = boards->VideoMemorySize(b);
        const DualScreen::BoardRecord* record = boards->Board(b);
        if (record != nullptr) {
            board.headCount = record->headCount;
        }
    }
    const OsVersion* os = GetOsVersion();
    layout.ntBelow5 = os != nullptr && os->NtBelow5();
    Build(layout);
}

VideoMemoryMap::VideoMemoryMap(const Layout& layout) { Build(layout); }

VideoMemoryMap::~VideoMemoryMap() {
    if (heaps_ != nullptr) {
        for (long e = 0; e <= entryCount_; ++e) {
            delete heaps_[e];
        }
    }
    delete[] heaps_;
    delete[] deviceOfEntry_;
}

bool VideoMemoryMap::MatchesSomeAdapter(const Layout& layout, uint32_t frameBuffer) const {
    for (long a = 0; a < adapterCount_; ++a) {
        if (SameFrameBuffer(frameBuffer, layout.adapterFrameBuffers[a])) {
            return true;
        }
    }
    return false;
}

void VideoMemoryMap::Build(const Layout& layout) {
    adapterCount_ = layout.adapterCount < 0 ? 0
                    : layout.adapterCount > kMaxAdapters ? kMaxAdapters
                                                         : layout.adapterCount;
    deviceCount_ = layout.boardCount < 0 ? 0
                   : layout.boardCount > kMaxBoards ? kMaxBoards
                                                    : layout.boardCount;
    for (long b = 0; b < deviceCount_; ++b) {
        boardFrameBuffers_[b] = layout.boards[b].frameBuffer;
        boardMemory_[b] = layout.boards[b].videoMemory;
    }
    long extras = 0;
    for (long b = 0; b < deviceCount_; ++b) {
        if (!MatchesSomeAdapter(layout, layout.boards[b].frameBuffer)) {
            ++extras;
        }
    }
    const long entries = adapterCount_ + extras;
    if (entries == 0) {
        return;
    }
    heaps_ = new (std::nothrow) LinearHeap*[entries + 1]();
    deviceOfEntry_ = new (std::nothrow) long[entries + 1];
    if (heaps_ == nullptr || deviceOfEntry_ == nullptr) {
        // Without its tables the map stays empty, so no buffer is placed in a heap.
        delete[] heaps_;
        delete[] deviceOfEntry_;
        heaps_ = nullptr;
        deviceOfEntry_ = nullptr;
        return;
    }
    extraCount_ = extras;
    entryCount_ = entries;
    for (long e = 0; e <= entries; ++e) {
        deviceOfEntry_[e] = -1;
    }

    // Pairing: each board goes to at most one entry, and a board whose frame buffer an earlier
    // entry already holds is a second view of that board, not a board of its own.
    for (long e = 0; e < entries; ++e) {
        for (long b = 0; b < deviceCount_; ++b) {
            const uint32_t frameBuffer = layout.boards[b].frameBuffer;
            bool taken = false;
            for (long earlier = 0; earlier < e && !taken; ++earlier) {
                const long other = deviceOfEntry_[earlier];
                taken = other >= 0 && SameFrameBuffer(layout.boards[other].frameBuffer, frameBuffer);
            }
            if (taken) {
                continue;
            }
            if (boards_ != nullptr && outputs_ != nullptr && layout.boards[b].headCount == 2 &&
                MatchesSomeAdapter(layout, frameBuffer)) {
                // A two-head board that drives a desktop shows it on head 0: the head is
                // marked as holding a mode, without a file read.
                outputs_->AllocateBoardOutput(boards_, b, 0, "Q_DEFAULT", kDesktopHeadFlags, 0);
            }
            const bool fits = e < adapterCount_
                                  ? SameFrameBuffer(frameBuffer, layout.adapterFrameBuffers[e])
                                  : !MatchesSomeAdapter(layout, frameBuffer);
            if (fits) {
                deviceOfEntry_[e] = b;
                break;
            }
        }
    }

    // Heaps: the boards that drive no desktop, and on NT 4 with several adapters the desktop
    // boards' memory above the desktop's reserve.
    const bool sharedDesktopBoards = layout.ntBelow5 && adapterCount_ > 1;
    for (long e = 0; e < entries; ++e) {
        const long board = sharedDesktopBoards ? GetDevice(e) : GetExtraDevice(e);
        if (board < 0) {
            continue;
        }
        uint32_t base = layout.boards[board].frameBuffer;
        uint32_t size = layout.boards[board].videoMemory;
        if (sharedDesktopBoards && e < adapterCount_) {
            if (size < kSmallestSharedBoard) {
                continue;
            }
            base += kDesktopReserve;
            size -= kDesktopReserve;
        }
        if (size != 0) {
            heaps_[e] = new (std::nothrow) LinearHeap(base, size, kHeapBlockSize);
        }
    }
}

long VideoMemoryMap::GetDevice(long entry) const {
    if (deviceOfEntry_ == nullptr || entry < 0 || entry >= entryCount_) {
        return -1;
    }
    return deviceOfEntry_[entry];
}

uint32_t VideoMemoryMap::BoardFrameBuffer(long board) const {
    return board >= 0 && board < deviceCount_ ? boardFrameBuffers_[board] : 0;
}

uint32_t VideoMemoryMap::BoardVideoMemory(long board) const {
    return board >= 0 && board < deviceCount_ ? boardMemory_[board] : 0;
}

long VideoMemoryMap::GetExtraDevice(long entry) const {
    return entry < adapterCount_ ? -1 : GetDevice(entry);
}

LinearHeap* VideoMemoryMap::GetHeap(long entry) const {
    if (heaps_ == nullptr || entry < 0 || entry >= entryCount_) {
        return nullptr;
    }
    return heaps_[entry];
}
