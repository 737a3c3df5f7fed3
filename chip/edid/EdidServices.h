// EDID decoding (monitor service table, kind 9, slots 0 to 20 and 39): which modes of a size a
// head's block lists, the n-th of them as a complete ModeRecord, the smallest and largest
// listed mode and the aspect classes, for version 1 and version 2 blocks, and the rewrite of a
// version 2 block as a version 1 block. Every operation reads the head's raw block (head 0 or
// 1), sets its out values to their starting values first, refuses on an error held and
// returns the status. A size query names the size in words 0 and 1; the n-th-mode operations
// fill words 7 to 18 and leave the others as the caller set them.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct ModeRecord;
struct Edid2TimingMap;

// Slots 0 to 8: version 1 blocks.
ChipStatus CountEdid1EstablishedModes(ChipContext* context, const ModeRecord* query,
                                      uint32_t head, uint32_t* count);
ChipStatus CountEdid1StandardModes(ChipContext* context, const ModeRecord* query, uint32_t head,
                                   uint32_t* count);
ChipStatus CountEdid1DetailedModes(ChipContext* context, const ModeRecord* query, uint32_t head,
                                   uint32_t* count);
ChipStatus GetEdid1EstablishedMode(ChipContext* context, ModeRecord* mode, uint32_t head,
                                   uint32_t n);
ChipStatus GetEdid1StandardMode(ChipContext* context, ModeRecord* mode, uint32_t head,
                                uint32_t n);
ChipStatus GetEdid1DetailedMode(ChipContext* context, ModeRecord* mode, uint32_t head,
                                uint32_t n);
// The smallest of at least 640 x 480 (0xFFFFFFFF x 0xFFFFFFFF when none), the largest (0 x 0
// when none); ties keep the later candidate.
ChipStatus FindSmallestEdid1Mode(ChipContext* context, uint32_t head, uint32_t* width,
                                 uint32_t* height);
ChipStatus FindLargestEdid1Mode(ChipContext* context, uint32_t head, uint32_t* width,
                                uint32_t* height);
ChipStatus GetEdid1AspectClasses(ChipContext* context, uint32_t head, uint32_t* classes);

// Slots 9 to 19: version 2 blocks.
ChipStatus DecodeEdid2TimingMap(ChipContext* context, const uint8_t* block, Edid2TimingMap* map);
ChipStatus CountEdid2DetailedModes(ChipContext* context, const ModeRecord* query, uint32_t head,
                                   uint32_t* count);
ChipStatus CountEdid2TimingCodeModes(ChipContext* context, const ModeRecord* query,
                                     uint32_t head, uint32_t* count);
ChipStatus GetEdid2DetailedMode(ChipContext* context, ModeRecord* mode, uint32_t head,
                                uint32_t n);
ChipStatus GetEdid2TimingCodeMode(ChipContext* context, ModeRecord* mode, uint32_t head,
                                  uint32_t n);
// Words 0, 1 and 7 to 18 from an 18-byte detailed timing. A timing whose totals multiply to 0
// gets refresh and horizontal frequency 0.
ChipStatus DetailedTimingToMode(ChipContext* context, ModeRecord* mode, const uint8_t* timing);
// Width, height, refresh and flags 0 from a 4-byte timing code; a code without an aspect
// (byte 2 of 0) records kEdidTimingCodeNoAspect and gets no height.
ChipStatus TimingCodeToMode(ChipContext* context, ModeRecord* mode, const uint8_t* code);
ChipStatus FindSmallestEdid2Mode(ChipContext* context, uint32_t head, uint32_t* width,
                                 uint32_t* height);
ChipStatus FindLargestEdid2Mode(ChipContext* context, uint32_t head, uint32_t* width,
                                uint32_t* height);
ChipStatus GetEdid2AspectClasses(ChipContext* context, uint32_t head, uint32_t* classes);
// Overwrites the first 128 bytes of the 256-byte block with an equivalent version 1 block.
ChipStatus ConvertEdid2ToEdid1(ChipContext* context, uint8_t* block);

// Slot 20: 1 (4:3 and small sizes), 2 (below 0.6, wide), 4 (below 0.72, 16:10), 0 for an
// empty size. No context.
uint32_t GetAspectClass(uint32_t width, uint32_t height);

// Slot 39: 0x10 + revision behind the version 1 header, else the block's first byte.
ChipStatus GetEdidVersion(ChipContext* context, const uint8_t* block, uint32_t* version);

// The active size of an 18-byte detailed timing.
uint32_t DetailedWidth(const uint8_t* timing);
uint32_t DetailedHeight(const uint8_t* timing);
// A version 1 descriptor that is a timing (its clock bytes are not both 0).
bool IsDetailedTiming(const uint8_t* descriptor);
