// The layer's monitor entries. Each clears the status first and returns it. The mode entries
// answer from the head's MonitorRecord: kMonNoEdid without a valid block (or, for the three
// with a head argument, a head other than 0 and 1), kMonModeNone when the size is not listed,
// kMonModePast when n is past the listed modes.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct ModeRecord;

// Mode flags (word 5) bit 22 names the head; n counts the established, then the standard (or
// timing-code), then the detailed matches.
ChipStatus ChipGetMonitorMode(ChipContext* context, ModeRecord* mode, uint32_t n);
ChipStatus ChipGetDetailedMonitorMode(ChipContext* context, ModeRecord* mode, uint32_t head,
                                      uint32_t n);
ChipStatus ChipGetStandardMonitorMode(ChipContext* context, ModeRecord* mode, uint32_t head,
                                      uint32_t n);
ChipStatus ChipGetEstablishedMonitorMode(ChipContext* context, ModeRecord* mode, uint32_t head,
                                         uint32_t n);

// Heads 0 and 1; another head records kIdentifyBadHead.
ChipStatus ChipIdentifyMonitor(ChipContext* context, uint32_t head);
// Half 0 or 1 of the block at 0xA0 on bus 0; copied out only when it was read whole with a
// byte sum of 0.
ChipStatus ChipReadEdid(ChipContext* context, uint32_t half, uint8_t* out);
// The version 1 rewrite of a 256-byte version 2 block; the input is not changed.
ChipStatus ChipConvertEdid2Block(ChipContext* context, uint8_t* out, const uint8_t* block);

// Mode flags bit 22: the query is for head 1.
constexpr uint32_t kModeHead1 = 1u << 22;
