// One display head of one of the maker's boards: the board's hardware-layer context and the
// head's mode record. It reads a display mode from a VCF file, checks it through the layer,
// sets it with the display start at a buffer of the board's frame buffer, blanks the head
// and loads its palette.
#pragma once

#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/core/ModeRecord.h"

class VgaHeadContext {
public:
    static constexpr uint32_t kVcfKeys = 13;

    VgaHeadContext(uint32_t instance, uint32_t deviceId);

    // False when the file was read into the VCF values, true when the name could not be
    // resolved or the file could not be opened.
    bool ReadVcfFile(const char* modeName);
    void BuildModeFromVcf(uint32_t head);
    // 0, 1 when the file could not be read or holds no usable mode, or a check's status.
    uint32_t LoadVcfMode(const char* modeName, uint32_t head);
    // Addresses as the core answers buffer inquiry 0x40000000.
    uint32_t GetBufferAddress(uint32_t* address);
    uint32_t SetStartAddress(uint32_t address);
    uint32_t SelectBuffer(uint32_t address, uint32_t head);
    uint32_t DeselectBuffer(uint32_t head);
    // Index 100 loads the grey ramp instead.
    uint32_t LoadPalette(const uint32_t* colour, uint32_t index);

    ChipContext& Chip() { return chip_; }
    ModeRecord& Mode() { return mode_; }
    // The value of a VCF key ("Pixel_clk" .. "BPP"), by its place in the table.
    int32_t VcfValue(uint32_t key) const { return key < kVcfKeys ? values_[key] : 0; }

private:
    // A file's values make a mode: totals and their product not 0, at least 8 bits a pixel.
    bool VcfValuesUsable() const;

    ChipContext chip_;
    ModeRecord mode_;
    int32_t values_[kVcfKeys];
    uint32_t savedFlags_[2];
};
