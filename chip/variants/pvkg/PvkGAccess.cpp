// The VGA's indexed registers, read-modify-write of registers and DAC, and the integrated
// encoder's registers, as the PvkG set reads and writes them.
#include "chip/core/ChipContext.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"
#include "chip/variants/pvkg/PvkGOps.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"

namespace pvkg {

// Small helpers that the rest of the set builds on: masked updates of registers and DAC bytes,
// one-byte encoder access through the service table, and decoders for depth, memory type and clock
// ratio fields. The two update helpers read, clear and then set, so a bit named in both masks ends
// up set. Nothing is cached here; what the helpers know comes from the context or from the
// hardware.
void UpdateDac(ChipContext* context, uint8_t index, uint8_t clear, uint8_t set) {
    WriteDac(context, index, static_cast<uint8_t>((ReadDac(context, index) & ~clear) | set));
}

void UpdateReg(ChipContext* context, uint32_t offset, uint32_t clear, uint32_t set) {
    WriteReg32(context, offset, (ReadReg32(context, offset) & ~clear) | set);
}

uint8_t TvReg(ChipContext* context, uint8_t reg) {
    uint8_t value = 0;
    PvkG(context).EncoderReadRegs(context, reg, &value, 1);
    return value;
}

void SetTvReg(ChipContext* context, uint8_t reg, uint8_t value) {
    PvkG(context).EncoderWriteRegs(context, reg, &value, 1);
}

void Wait(ChipContext* context, uint32_t microseconds) { WaitMicroseconds(context, microseconds); }

bool Failed(const ChipContext* context) { return IsChipError(context->Status); }

// With the buses swapped, a lone analog flag moves to the other output: kPvkGAnalog1 comes back as
// kPvkGAnalog2. Both flags together, or neither, pass unchanged, as do the other bits.
uint32_t RoutedFlags(const ChipContext* context, uint32_t flags) {
    if ((context->Capabilities & kPvkGCapBusesSwapped) == 0) {
        return flags;
    }
    const uint32_t analog = flags & (kPvkGAnalog1 | kPvkGAnalog2);
    if (analog == kPvkGAnalog1 || analog == kPvkGAnalog2) {
        flags ^= kPvkGAnalog1 | kPvkGAnalog2;
    }
    return flags;
}

bool IsHead2(const ModeRecord* mode) { return (mode->Flags & kPvkGHead2) != 0; }

uint32_t BytesPerPixel(uint32_t depth) {
    switch (depth) {
    case 8: return 1;
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}

bool IsPackedFormat(uint32_t depth) {
    switch (depth) {
    case 0x20000:
    case 0x30000:
    case 0x40000:
    case 0x50000:
    case 0x70000:
    case 0x80000:
    case 0x90000:
    case 0xA0000: return true;
    default: return false;
    }
}

uint32_t MemoryTypeBits(const ChipContext* context) { return (context->BiosParams[114] >> 5) & 3; }

// The mask lets callers pass a shifted selection word with higher bits still in it. Fields 5 to 7
// share code 0x11.
uint8_t RatioCode(uint32_t field) {
    constexpr uint8_t kCodes[8] = {0x13, 0x25, 0x49, 0x12, 0x23, 0x11, 0x11, 0x11};
    return kCodes[field & 7];
}

}  // namespace pvkg
