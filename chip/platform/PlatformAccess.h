// Everything the layer does to hardware: PCI configuration space, the two core mappings and
// their byte and dword accessors (the platform service table, kind 1), and the one timed wait.
// All of it is the library core's work: CorePciAccess, buffers over physical memory and the
// application timer.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

// Slots 0-3: the status, refusing on an error held.
ChipStatus PciConfigReadByte(ChipContext* context, uint32_t offset, uint8_t* value);
ChipStatus PciConfigReadDword(ChipContext* context, uint32_t offset, uint32_t* value);
ChipStatus PciConfigWriteByte(ChipContext* context, uint32_t offset, uint8_t value);
ChipStatus PciConfigWriteDword(ChipContext* context, uint32_t offset, uint32_t value);

// Slots 4, 5, 10, 11. A mapping that the core does not give leaves handle and base 0 and
// records kChipRegisterMapFailed or kChipFrameBufferMapFailed, which it also returns; else 0.
ChipStatus MapRegisterAperture(ChipContext* context, uint32_t physical, uint32_t size);
ChipStatus UnmapRegisterAperture(ChipContext* context);
ChipStatus MapFrameBuffer(ChipContext* context, uint32_t physical, uint32_t size);
ChipStatus UnmapFrameBuffer(ChipContext* context);

// Slots 6-9 and 12-15: one load or store at base + offset; 0. On an unmapped aperture a read
// gives 0 and a write is dropped.
ChipStatus RegReadByte(ChipContext* context, uint32_t offset, uint8_t* value);
ChipStatus RegReadDword(ChipContext* context, uint32_t offset, uint32_t* value);
ChipStatus RegWriteByte(ChipContext* context, uint32_t offset, uint8_t value);
ChipStatus RegWriteDword(ChipContext* context, uint32_t offset, uint32_t value);
ChipStatus FrameBufferReadByte(ChipContext* context, uint32_t offset, uint8_t* value);
ChipStatus FrameBufferReadDword(ChipContext* context, uint32_t offset, uint32_t* value);
ChipStatus FrameBufferWriteByte(ChipContext* context, uint32_t offset, uint8_t value);
ChipStatus FrameBufferWriteDword(ChipContext* context, uint32_t offset, uint32_t value);

// Slots 16-18: a platform's chance to adjust what the layer read; nothing here.
ChipStatus PlatformBiosBlockHook(ChipContext* context, uint8_t* block, uint32_t value);
ChipStatus PlatformEdidHook(ChipContext* context, uint8_t* buffer, uint32_t head);
ChipStatus PlatformCapabilityHook(ChipContext* context, uint32_t* flags);
// Called by PvkG's map step once both apertures are mapped; nothing here.
ChipStatus PlatformMappedHook(ChipContext* context);

// The layer's only delay, through the core's timer; 0, whatever the status holds.
ChipStatus WaitMicroseconds(ChipContext* context, uint32_t microseconds);

// Every register poll of the layer stops after this many reads.
constexpr uint32_t kRegisterPollReads = 10000000;
