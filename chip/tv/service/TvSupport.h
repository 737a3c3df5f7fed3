// What the TV service's operations share: the test for the external encoder, its own
// registers one at a time (16-bit ones low byte first), and the variant's DAC output mode
// and pixel clock source, which every programming routine sets to one code.
#pragma once

#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/tv/TvEncoderAccess.h"

// Peripheral detection sets one of the two when it finds the external encoder.
constexpr uint32_t kFoundTvEncoder = 0x80;
constexpr uint32_t kFoundTvEncoderOption = 0x100;

inline bool HasExternalEncoder(const ChipContext* context) {
    return (context->FoundDevices & (kFoundTvEncoder | kFoundTvEncoderOption)) != 0;
}

inline const TvServiceTable* Tv(const ChipContext* context) { return context->Services.Tv; }

inline uint8_t ExtRead(ChipContext* context, uint8_t reg) {
    uint8_t value = 0;
    ExtEncoderReadRegs(context, reg, &value, 1);
    return value;
}

inline void ExtWrite(ChipContext* context, uint8_t reg, uint8_t value) {
    ExtEncoderWriteRegs(context, reg, &value, 1);
}

// Read, keep the bits of keep, OR in set, write; nothing is written after a failed read.
inline void ExtUpdate(ChipContext* context, uint8_t reg, uint8_t keep, uint8_t set) {
    const uint8_t value = ExtRead(context, reg);
    if (!IsChipError(context->Status)) {
        ExtWrite(context, reg, static_cast<uint8_t>((value & keep) | set));
    }
}

inline uint32_t ExtRead16(ChipContext* context, uint8_t reg) {
    uint8_t bytes[2] = {0, 0};
    ExtEncoderReadRegs(context, reg, bytes, 2);
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8;
}

inline void ExtWrite16(ChipContext* context, uint8_t reg, uint32_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    ExtEncoderWriteRegs(context, reg, bytes, 2);
}

// DAC output mode and pixel clock source, both to the same code.
inline void SetTvOutputs(ChipContext* context, uint32_t code) {
    if (IsChipError(context->Status)) {
        return;
    }
    context->Ops.SetDacOutputMode(context, code);
    if (!IsChipError(context->Status)) {
        context->Ops.SetPixelClockSource(context, code);
    }
}
