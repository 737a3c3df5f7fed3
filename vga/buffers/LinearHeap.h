// First-fit allocator of one board's off-screen video memory, in blocks of a fixed size. One
// map byte per block: 0 free, 1 used, 8 the last block of a used run; one more byte after the
// last block holds 1 and ends every search.
#pragma once

#include <cstdint>

class LinearHeap {
public:
    static constexpr uint8_t kFree = 0;
    static constexpr uint8_t kUsed = 1;
    static constexpr uint8_t kRunEnd = 8;

    // Manages [base, base + size) in blocks of `blockSize` bytes (the size is truncated to whole
    // blocks). A block size of 0, a range past 4 GB or a map that cannot be allocated leaves a
    // heap that answers 0 to every allocation.
    LinearHeap(uint32_t base, uint32_t size, uint32_t blockSize);
    ~LinearHeap();
    LinearHeap(const LinearHeap&) = delete;
    LinearHeap& operator=(const LinearHeap&) = delete;

    // The first free run that holds `size` bytes, taken from its first block: its address, or
    // 0 when no run is large enough (or size is 0).
    uint32_t Alloc(uint32_t size);
    // Gives back the run that starts at `address`. Only the exact address of a used run's
    // first block frees anything: any other address, inside the heap or outside it, and a
    // second free of the same run change nothing and answer false.
    bool Free(uint32_t address);

    uint32_t Base() const { return base_; }
    uint32_t Size() const { return size_; }
    uint32_t BlockSize() const { return blockSize_; }
    uint32_t BlockCount() const { return blockCount_; }
    // The map byte of a block; kUsed for the end byte and past it, as the searches see them.
    uint8_t BlockState(uint32_t block) const;

private:
    uint32_t base_;
    uint32_t size_;
    uint32_t blockSize_;
    uint32_t blockCount_ = 0;
    uint8_t* blockMap_ = nullptr;
    uint8_t* mapEnd_ = nullptr;
};

// The bytes of a heap block for a buffer of sizeX x sizeY pixels of `bitsPerPixel`, laid out
// over an area of `width` x `height` pixels in rows of `pitch` pixels (the head's geometry, or
// the request's own). A pitch of 0 means the width. False, with nothing written, when the
// block could not hold the buffer's rows: a pitch below the width, a request wider or higher
// than the area, a size that is not positive, or more than 4 GB. The buffer allocation records
// 222/2 for a refusal. At least 1 byte.
bool HeapBlockBytes(long bitsPerPixel, long sizeX, long sizeY, long width, long height,
                    long pitch, uint32_t* bytes);
