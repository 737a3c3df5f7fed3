// Board table T0, slots 2-4 (the VGA register state and the BIOS parameter block), and the
// parsers of the block's layouts that the variants' probe steps run after reading it.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct SystemClockRecord;

// The VGA state in 59 bytes: sequencer 1-4, miscellaneous output, CRTC 0-24, attribute
// controller 0-19, graphics controller 0-8.
constexpr uint32_t kVgaStateBytes = 59;
ChipStatus SaveVgaState(ChipContext* context, uint8_t* state);
ChipStatus RestoreVgaState(ChipContext* context, const uint8_t* state);
// The standard 80 x 25 text mode in that layout, with the screen off.
extern const uint8_t kVgaTextModeState[kVgaStateBytes];

// Shows the expansion ROM in the frame-buffer aperture, copies the parameter block into
// BiosParams and gives the ROM's version; PCI 0x30 and 0x40 end as they began. A valid block
// sets Capabilities bit 3; no ROM or no block is no error.
ChipStatus ReadBiosParameterBlock(ChipContext* context, uint32_t* version);
// The version part alone; kBiosVersionMissing without the ROM's signature or PCI data.
ChipStatus ReadBiosVersion(ChipContext* context, uint32_t* version);
// A built-in block in BiosParams.
ChipStatus SetBiosDefaults(ChipContext* context);

// Layout 3's packed block in an aligned record: the bytes and dwords that its parser reads.
struct BiosParamsV3 {
    uint8_t Head[46];  // bytes 0-45 as they are
    uint32_t Options46;
    uint32_t ClockOptions[3];  // dwords 57, 67, 77
    uint32_t ClockWord2[3];    // dwords 61, 71, 81
    uint8_t Bytes50To55[6];
    uint8_t ClockBytes[3];     // 55, 65, 75
    uint8_t Bytes85To92[8];
    uint8_t Byte127;
};
ChipStatus UnpackBiosParamsV3(ChipContext* context, BiosParamsV3* params);

// Layout 1 (PvkA, PvkB, PvkC, the old block converted first), 2 (PvkH, PvkD), 3 (PvkF) and 4
// (PvkG, PvkJ).
ChipStatus ParseBiosParamsV1(ChipContext* context);
ChipStatus ParseBiosParamsV2(ChipContext* context);
ChipStatus ParseBiosParamsV3(ChipContext* context);
ChipStatus ParseBiosParamsV4(ChipContext* context);
// The old 64-byte block (first byte 0x40) rewritten in the current layout; others unchanged.
ChipStatus ConvertBiosParamsV0(ChipContext* context, uint8_t* block);
// A clock record from a clock byte and an option dword (layout 3), and its ratio bytes alone.
ChipStatus MakeClockRecordV3(ChipContext* context, uint8_t clock, uint32_t options,
                             SystemClockRecord* record);
ChipStatus SetClockRatioBytes(ChipContext* context, uint32_t options, SystemClockRecord* record);
