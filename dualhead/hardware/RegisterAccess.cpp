/*
 * Reads and writes register fields through the platform table and the layer's DAC and encoder
 * functions. Each public accessor checks for a context and then holds a RegisterShadow::Guard
 * until it returns, so a read, merge and write fall under one guard. Field writes merge into the
 * value read back, except for I2C register 2. Aperture dword and PCI writes also store their value
 * in the RegisterShadow, which answers the reads marked write-only.
 */
#include "dualhead/hardware/RegisterAccess.h"

#include "chip/dac/DacServices.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/core/ServiceTables.h"
#include "chip/tv/TvEncoderAccess.h"
#include "dualhead/hardware/RegisterShadow.h"

using namespace register_field;

namespace {

constexpr uint8_t kI2cWideRegister = 2;
constexpr uint32_t kDwordLimit = RegisterShadow::kSlots - 4;

// An oversized value is cut to the field: 3 through descriptor 0x21 sets bit 1 alone. A mask of 0
// returns the old value, which would still cost a register write, so the field writers test the
// mask first.
uint32_t Merge(uint32_t old, uint32_t descriptor, uint32_t value) {
    const uint32_t mask = Mask(descriptor);
    return (old & ~mask) | ((value << Shift(descriptor)) & mask);
}

// 0xEC through descriptor 0xA0 (bits 0-4) gives 12.
uint32_t Field(uint32_t registerValue, uint32_t descriptor) {
    return (registerValue & Mask(descriptor)) >> Shift(descriptor);
}

uint8_t MergeByte(uint8_t old, uint32_t descriptor, uint32_t value) {
    return static_cast<uint8_t>(Merge(old, descriptor, value & 0xFF));
}

// A dword that would run past the 16 KB aperture is no register.
bool DwordInAperture(uint32_t offset) { return (offset & RegisterShadow::kSlotMask) <= kDwordLimit; }

}  // namespace

// Without a usable context the copy stays empty, yet Context() still returns its address, so
// derived classes must ask HasContext() first.
RegisterAccess::RegisterAccess(const ChipContext* context) {
    // A context that was never initialised has no accessors to call: it counts as none.
    if (context != nullptr && context->Services.Platform != nullptr) {
        context_ = *context;
        hasContext_ = 1;
    }
}

const PlatformServiceTable* RegisterAccess::Platform() const {
    return context_.Services.Platform;
}

ChipContext* RegisterAccess::Fresh() {
    context_.Status = kChipOk;
    return &context_;
}

// Replaces the whole dword: a caller changing a few bits must read and merge them itself.
long RegisterAccess::WritePciConfig(uint32_t offset, uint32_t value) {
    if (!HasContext()) {
        return 0;
    }
    RegisterShadow::Guard guard;
    Platform()->PciConfigWriteDword(Fresh(), offset & RegisterShadow::kSlotMask, value);
    RegisterShadow::Write(offset, value);
    return 0;
}

long RegisterAccess::ReadPciConfig(uint32_t offset, uint32_t* value) {
    if (!HasContext()) {
        return 0;
    }
    RegisterShadow::Guard guard;
    // Offset 0x20000054 reads the shadow of register 84 and leaves configuration space alone.
    if ((offset & kWriteOnly) != 0) {
        *value = RegisterShadow::Read(offset);
        return 0;
    }
    uint32_t dword = 0;
    Platform()->PciConfigReadDword(Fresh(), offset & RegisterShadow::kSlotMask, &dword);
    *value = dword;
    return 0;
}

long RegisterAccess::WriteMmioField(uint32_t offset, uint32_t descriptor, uint32_t value) {
    if (!HasContext() || Mask(descriptor) == 0) {
        return 0;
    }
    RegisterShadow::Guard guard;
    // The low 8 bits of the offset select the register, and nothing on this path goes into the
    // shadow.
    if ((descriptor & kCrtcExtension) != 0) {
        const uint8_t index = static_cast<uint8_t>(offset);
        uint8_t data = 0;
        Platform()->RegWriteByte(Fresh(), kRegCrtcExtIndex, index);
        Platform()->RegReadByte(Fresh(), kRegCrtcExtData, &data);
        // Selected again so that the write does not depend on the index surviving the data read.
        Platform()->RegWriteByte(Fresh(), kRegCrtcExtIndex, index);
        Platform()->RegWriteByte(Fresh(), kRegCrtcExtData, MergeByte(data, descriptor, value));
        return 0;
    }
    if (!DwordInAperture(offset)) {
        return 0;
    }
    // Always read first: write-only registers are written whole (0x20000400), so what they
    // read back does not reach the result.
    const uint32_t at = offset & RegisterShadow::kSlotMask;
    uint32_t old = 0;
    Platform()->RegReadDword(Fresh(), at, &old);
    const uint32_t merged = Merge(old, descriptor, value);
    Platform()->RegWriteDword(Fresh(), at, merged);
    // The full merged dword is kept, so a later write-only read can extract a different field from
    // it.
    RegisterShadow::Write(at, merged);
    return 0;
}

// Returns the register unshifted; ReadMmioField extracts the field. It checks neither context nor
// guard, so the caller must have both. The shadow test comes first: bit 29 in either argument
// overrides the CRTC extension flag.
uint32_t RegisterAccess::ReadMmio(uint32_t offset, uint32_t descriptor) {
    if (((offset | descriptor) & kWriteOnly) != 0) {
        return RegisterShadow::Read(offset);
    }
    if ((descriptor & kCrtcExtension) != 0) {
        uint8_t data = 0;
        Platform()->RegWriteByte(Fresh(), kRegCrtcExtIndex, static_cast<uint8_t>(offset));
        Platform()->RegReadByte(Fresh(), kRegCrtcExtData, &data);
        return data;
    }
    if (!DwordInAperture(offset)) {
        return 0;
    }
    uint32_t dword = 0;
    Platform()->RegReadDword(Fresh(), offset & RegisterShadow::kSlotMask, &dword);
    return dword;
}

long RegisterAccess::ReadMmioField(uint32_t offset, uint32_t descriptor, uint32_t* value) {
    if (!HasContext()) {
        return 0;
    }
    RegisterShadow::Guard guard;
    *value = Field(ReadMmio(offset, descriptor), descriptor);
    return 0;
}

uint8_t RegisterAccess::ReadDacByte(uint8_t index) {
    uint8_t byte = 0;
    DacReadIndexed(Fresh(), index, &byte);
    return byte;
}

long RegisterAccess::WriteDacField(uint8_t index, uint32_t descriptor, uint32_t value) {
    if (!HasContext() || Mask(descriptor) == 0) {
        return 0;
    }
    RegisterShadow::Guard guard;
    // Bits outside the field survive: 1 written through 0x21 to a register holding 0x01 gives
    // 0x03.
    DacWriteIndexed(Fresh(), index, MergeByte(ReadDacByte(index), descriptor, value));
    return 0;
}

long RegisterAccess::ReadDacField(uint8_t index, uint32_t descriptor, uint32_t* value) {
    *value = 0;
    if (!HasContext()) {
        return 0;
    }
    RegisterShadow::Guard guard;
    *value = Field(ReadDacByte(index), descriptor);
    return 0;
}

long RegisterAccess::WriteI2cField(uint8_t reg, uint32_t descriptor, uint32_t value) {
    if (!HasContext() || Mask(descriptor) == 0) {
        return 0;
    }
    RegisterShadow::Guard guard;
    // The register number selects the 32-bit path, not the kI2cWide flag. Nothing is read first,
    // so bits outside the field go out as 0: 0x12 through descriptor 0x108 sends 00 12 00 00,
    // lowest byte first.
    if (reg == kI2cWideRegister) {
        const uint32_t field = (value << Shift(descriptor)) & Mask(descriptor);
        const uint8_t bytes[4] = {static_cast<uint8_t>(field), static_cast<uint8_t>(field >> 8),
                                  static_cast<uint8_t>(field >> 16),
                                  static_cast<uint8_t>(field >> 24)};
        ExtEncoderWriteRegs(Fresh(), reg, bytes, 4);
        return 0;
    }
    uint8_t byte = 0;
    ExtEncoderReadRegs(Fresh(), reg, &byte, 1);
    byte = MergeByte(byte, descriptor, value);
    ExtEncoderWriteRegs(Fresh(), reg, &byte, 1);
    return 0;
}

long RegisterAccess::ReadI2cField(uint8_t reg, uint32_t descriptor, uint32_t* value) {
    *value = 0;
    if (!HasContext()) {
        return 0;
    }
    RegisterShadow::Guard guard;
    // The descriptor is ignored here: the caller gets all 32 bits, unshifted.
    if (reg == kI2cWideRegister) {
        uint8_t bytes[4] = {};
        ExtEncoderReadRegs(Fresh(), reg, bytes, 4);
        *value = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                 uint32_t{bytes[3]} << 24;
        return 0;
    }
    uint8_t byte = 0;
    ExtEncoderReadRegs(Fresh(), reg, &byte, 1);
    *value = Field(byte, descriptor);
    return 0;
}

// Works like the one-byte I2C path: the merge is cut to a byte, so field bits above 7 are dropped.
long RegisterAccess::WriteTvEncoderField(uint8_t reg, uint32_t descriptor, uint32_t value) {
    if (!HasContext() || Mask(descriptor) == 0) {
        return 0;
    }
    RegisterShadow::Guard guard;
    uint8_t byte = 0;
    EncoderReadRegs(Fresh(), reg, &byte, 1);
    byte = MergeByte(byte, descriptor, value);
    EncoderWriteRegs(Fresh(), reg, &byte, 1);
    return 0;
}

// One byte is read, so a field that starts at bit 8 or higher gives 0.
long RegisterAccess::ReadTvEncoderField(uint8_t reg, uint32_t descriptor, uint32_t* value) {
    *value = 0;
    if (!HasContext()) {
        return 0;
    }
    RegisterShadow::Guard guard;
    uint8_t byte = 0;
    EncoderReadRegs(Fresh(), reg, &byte, 1);
    *value = Field(byte, descriptor);
    return 0;
}
