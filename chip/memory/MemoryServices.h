// Display-memory sizing through the frame-buffer aperture, and PvkD's calibration of the
// memory controller's read delay against a pattern at the top of every 4 MB of memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chip/core/ChipStatus.h"

// The installed memory in 2 MB steps up to the limit: the first step whose test word does not
// read back or wraps around to offset 0, else the first step at or above the limit (2 MB for
// a limit of 2 MB or less). The words tested and a chip in VGA mode are put back.
ChipStatus SizeFrameBuffer(ChipContext* context, uint32_t limit, uint32_t* size);

// Tries read delays against the pattern and keeps one from the middle of those that pass, in
// 0x1E44 and OptionWord5; a memory that fails every delay keeps the BIOS's. The pattern stays.
ChipStatus PvkDInitMemoryController(ChipContext* context);

uint32_t NextTestPattern(uint32_t value);
// Over every whole chunk of the memory budget (MemorySize + MemorySizeExtra): the pattern,
// from the seed in each chunk, in the chunk's last `tail` bytes (a tail longer than the chunk
// is the whole chunk). The sum is over all chunks; without a chunk (a chunk size of 0, or one
// larger than the budget) it stays as the caller had it.
ChipStatus WriteTestPattern(ChipContext* context, uint32_t tail, uint32_t chunk, uint32_t* sum);
// ok 1 when every chunk's tail sums to `expected` (and when there is no chunk), else 0.
ChipStatus CheckTestPattern(ChipContext* context, uint32_t tail, uint32_t chunk,
                            uint32_t expected, uint8_t* ok);
ChipStatus SetReadDelay(ChipContext* context, uint32_t delay);

// One byte at a time, front to back, so that overlapping copies forward repeat a pattern.
void* CopyBytes(void* destination, const void* source, size_t count);
