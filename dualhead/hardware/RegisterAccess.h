// Bit fields of one board's registers for the dual-head objects (TV encoder, second CRTC,
// video PLL, memory priorities), through the hardware layer's plain functions on a copy of
// the head's chip context: register aperture, indexed DAC, PCI configuration space and the
// registers of either TV encoder. Write-only memory-mapped registers read back from the
// RegisterShadow.
//
// Every accessor answers 0: the hardware objects do not act on the layer's status. Without a
// context every accessor does nothing; its DAC, I2C and encoder reads give 0, its PCI and
// memory-mapped reads leave the result as it was.
#pragma once

#include <cstdint>

#include "chip/core/ChipContext.h"

// A field descriptor: shift in bits 0-4, width (1 to 32) in bits 5-10, and the flags below.
// A width of 0 or above 32 names no field: nothing is written, a read gives 0.
namespace register_field {

constexpr uint32_t kI2cWide = 1u << 16;       // callers' mark on the I2C encoder's register 2
constexpr uint32_t kDac = 1u << 20;           // callers' mark on DAC registers
constexpr uint32_t kCrtcExtension = 1u << 21; // reached through index 0x1FDE and data 0x1FDF
constexpr uint32_t kWriteOnly = 1u << 29;     // reads come from the RegisterShadow

constexpr uint32_t Shift(uint32_t descriptor) { return descriptor & 0x1F; }
constexpr uint32_t Width(uint32_t descriptor) { return (descriptor >> 5) & 0x3F; }
// 0 for a width that names no field.
constexpr uint32_t Mask(uint32_t descriptor) {
    return Width(descriptor) == 0 || Width(descriptor) > 32
               ? 0
               : (0xFFFFFFFFu >> (32 - Width(descriptor))) << Shift(descriptor);
}

}  // namespace register_field

class RegisterAccess {
public:
    // Copies the whole context (null: none); later changes of the head's context are not seen.
    explicit RegisterAccess(const ChipContext* context);
    virtual ~RegisterAccess() = default;
    RegisterAccess(const RegisterAccess&) = delete;
    RegisterAccess& operator=(const RegisterAccess&) = delete;

    // Configuration dword at offset & 0x3FFF; the value also goes into the shadow slot.
    long WritePciConfig(uint32_t offset, uint32_t value);
    // With bit 29 in the offset: the shadow slot; else the configuration dword.
    long ReadPciConfig(uint32_t offset, uint32_t* value);
    long WriteMmioField(uint32_t offset, uint32_t descriptor, uint32_t value);
    long ReadMmioField(uint32_t offset, uint32_t descriptor, uint32_t* value);
    long WriteDacField(uint8_t index, uint32_t descriptor, uint32_t value);
    long ReadDacField(uint8_t index, uint32_t descriptor, uint32_t* value);
    // The TV encoder on the I2C bus; register 2 is its 32-bit register.
    long WriteI2cField(uint8_t reg, uint32_t descriptor, uint32_t value);
    long ReadI2cField(uint8_t reg, uint32_t descriptor, uint32_t* value);
    // The chip's own TV encoder port.
    long WriteTvEncoderField(uint8_t reg, uint32_t descriptor, uint32_t value);
    long ReadTvEncoderField(uint8_t reg, uint32_t descriptor, uint32_t* value);

    bool HasContext() const { return hasContext_ != 0; }
    // The copy, for the derived classes' own layer calls.
    ChipContext* Context() { return &context_; }

private:
    // The copy's status cleared for the next layer call: one error held in it (copied from the
    // head, or left by a failed read-back) would otherwise turn every later DAC, encoder and
    // PCI access of this object into a silent no-op.
    ChipContext* Fresh();
    // The context's platform table: the register and configuration accessors of slots 0-3
    // and 6-9, as the layer's own register code reaches them.
    const PlatformServiceTable* Platform() const;
    uint8_t ReadDacByte(uint8_t index);
    uint32_t ReadMmio(uint32_t offset, uint32_t descriptor);

    ChipContext context_{};
    uint32_t hasContext_ = 0;
};
