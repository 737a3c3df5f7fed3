#include "vga/buffers/LinearHeap.h"

#include <cstring>
#include <new>

namespace {

constexpr uint64_t kAddressSpace = uint64_t(1) << 32;

}  // namespace

LinearHeap::LinearHeap(uint32_t base, uint32_t size, uint32_t blockSize)
    : base_(base), size_(size), blockSize_(blockSize) {
    if (blockSize == 0 || uint64_t(base) + size > kAddressSpace) {
        return;
    }
    const uint32_t count = size / blockSize;
    uint8_t* map = new (std::nothrow) uint8_t[size_t(count) + 1];
    if (map == nullptr) {
        return;
    }
    std::memset(map, kFree, count);
    map[count] = kUsed;
    blockCount_ = count;
    blockMap_ = map;
    mapEnd_ = map + count + 1;
}

LinearHeap::~LinearHeap() { delete[] blockMap_; }

uint8_t LinearHeap::BlockState(uint32_t block) const {
    return blockMap_ != nullptr && block < blockCount_ ? blockMap_[block] : kUsed;
}

uint32_t LinearHeap::Alloc(uint32_t size) {
    if (blockMap_ == nullptr || size == 0) {
        return 0;
    }
    const uint64_t needed = (uint64_t(size) + blockSize_ - 1) / blockSize_;
    uint32_t block = 0;
    while (block < blockCount_) {
        if (blockMap_[block] != kFree) {
            ++block;
            continue;
        }
        // The final used byte ends every run before the map's end.
        uint32_t end = block;
        while (blockMap_[end] == kFree) {
            ++end;
        }
        if (end - block >= needed) {
            const uint32_t last = block + static_cast<uint32_t>(needed) - 1;
            std::memset(blockMap_ + block, kUsed, last - block);
            blockMap_[last] = kRunEnd;
            return base_ + block * blockSize_;
        }
        block = end;
    }
    return 0;
}

bool LinearHeap::Free(uint32_t address) {
    if (blockMap_ == nullptr || address < base_ || address - base_ >= size_) {
        return false;
    }
    const uint32_t offset = address - base_;
    if (offset % blockSize_ != 0) {
        return false;
    }
    const uint32_t first = offset / blockSize_;
    // A run starts where a used block follows a free block or the end of another run; freeing
    // from the middle of a run, or a run already given back, would clear a neighbour's blocks.
    if (first >= blockCount_ || blockMap_[first] == kFree ||
        (first > 0 && blockMap_[first - 1] == kUsed)) {
        return false;
    }
    uint32_t block = first;
    while (block < blockCount_ && blockMap_[block] == kUsed) {
        ++block;
    }
    if (block >= blockCount_) {
        return false;
    }
    std::memset(blockMap_ + first, kFree, block - first + 1);
    return true;
}

bool HeapBlockBytes(long bitsPerPixel, long sizeX, long sizeY, long width, long height,
                    long pitch, uint32_t* bytes) {
    if (pitch == 0) {
        pitch = width;
    }
    if (bitsPerPixel <= 0 || sizeX <= 0 || sizeY <= 0 || width < sizeX || height < sizeY ||
        pitch < width) {
        return false;
    }
    const uint64_t total = uint64_t(bitsPerPixel) * uint64_t(height) * uint64_t(pitch) / 8;
    if (total >= kAddressSpace) {
        return false;
    }
    *bytes = total == 0 ? 1 : static_cast<uint32_t>(total);
    return true;
}
