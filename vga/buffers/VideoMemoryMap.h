// Which video memory the driver may hand out without DirectDraw. The map pairs the maker's
// dual-head boards with the display adapters by frame-buffer address, so that a system's
// adapter index names a map entry, and keeps a heap for every entry whose memory drives no
// desktop: the boards that match no adapter (the extra entries, after the adapters) and, on
// Windows NT 4 with several adapters, the desktop boards above their first 10 MB. Made with the
// driver, after the adapter list and the board table, and destroyed with it.
#pragma once

#include <cstdint>

#include "vga/buffers/LinearHeap.h"

class AdapterList;
class BoardOutputs;
class DualScreen;

class VideoMemoryMap {
public:
    static constexpr int kMaxAdapters = 16;
    static constexpr int kMaxBoards = 16;
    static constexpr uint32_t kHeapBlockSize = 0x10000;

    // What the map is made from, as the adapter list and the board table give it.
    struct Layout {
        struct Board {
            uint32_t frameBuffer = 0;  // head 0's frame-buffer address
            uint32_t videoMemory = 0;  // bytes of video memory of head 0's chip
            long headCount = 0;        // 2 on a dual-head board
        };
        long adapterCount = 0;
        uint32_t adapterFrameBuffers[kMaxAdapters] = {};
        long boardCount = 0;
        Board boards[kMaxBoards];
        // Windows NT below 5: with several adapters the desktop boards share their memory.
        bool ntBelow5 = false;
    };

    // Over the adapter list and the board table; either null gives an empty map. The
    // two-head boards that drive a desktop get head 0 marked through `outputs` (may be null).
    VideoMemoryMap(AdapterList* adapters, DualScreen* boards, BoardOutputs* outputs = nullptr);
    // Over a layout given directly (a board table the chip layer cannot describe yet, tests).
    explicit VideoMemoryMap(const Layout& layout);
    ~VideoMemoryMap();
    VideoMemoryMap(const VideoMemoryMap&) = delete;
    VideoMemoryMap& operator=(const VideoMemoryMap&) = delete;

    long EntryCount() const { return entryCount_; }
    long AdapterCount() const { return adapterCount_; }
    long ExtraCount() const { return extraCount_; }
    long DeviceCount() const { return deviceCount_; }

    // The board index paired with an entry; -1 for an empty map, an entry outside 0 to
    // EntryCount - 1 or an entry without a board.
    long GetDevice(long entry) const;
    // As GetDevice, but -1 for every adapter entry.
    long GetExtraDevice(long entry) const;
    // What the map was made from for a board: head 0's frame-buffer address and its chip's
    // video memory; 0 for a board outside the map.
    uint32_t BoardFrameBuffer(long board) const;
    uint32_t BoardVideoMemory(long board) const;
    // The entry's heap, or null (also for an entry outside the map).
    LinearHeap* GetHeap(long entry) const;

    // Two frame buffers are the same when they agree in their upper 16 bits.
    static bool SameFrameBuffer(uint32_t a, uint32_t b) { return (a ^ b) < 0x10000; }

private:
    void Build(const Layout& layout);
    bool MatchesSomeAdapter(const Layout& layout, uint32_t frameBuffer) const;

    long entryCount_ = 0;
    long adapterCount_ = 0;
    long extraCount_ = 0;
    long deviceCount_ = 0;
    AdapterList* adapters_ = nullptr;
    DualScreen* boards_ = nullptr;
    BoardOutputs* outputs_ = nullptr;
    // EntryCount + 1 each; null while the map is empty.
    LinearHeap** heaps_ = nullptr;
    long* deviceOfEntry_ = nullptr;
    uint32_t boardFrameBuffers_[kMaxBoards] = {};
    uint32_t boardMemory_[kMaxBoards] = {};
};
