// The layer's ways to the register aperture, all through the context's platform table so
// that nothing else touches the hardware: plain reads and writes, and the index/data port
// protocols of the VGA sequencer, the CRTC and its extension registers.
#pragma once

#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/platform/ApertureRegs.h"

inline uint8_t ReadReg8(ChipContext* context, uint32_t offset) {
    uint8_t value = 0;
    context->Services.Platform->RegReadByte(context, offset, &value);
    return value;
}

inline uint32_t ReadReg32(ChipContext* context, uint32_t offset) {
    uint32_t value = 0;
    context->Services.Platform->RegReadDword(context, offset, &value);
    return value;
}

inline void WriteReg8(ChipContext* context, uint32_t offset, uint8_t value) {
    context->Services.Platform->RegWriteByte(context, offset, value);
}

inline void WriteReg32(ChipContext* context, uint32_t offset, uint32_t value) {
    context->Services.Platform->RegWriteDword(context, offset, value);
}

inline uint8_t ReadIndexed8(ChipContext* context, uint32_t indexPort, uint8_t index) {
    WriteReg8(context, indexPort, index);
    return ReadReg8(context, indexPort + 1);
}

inline void WriteIndexed8(ChipContext* context, uint32_t indexPort, uint8_t index,
                          uint8_t value) {
    WriteReg8(context, indexPort, index);
    WriteReg8(context, indexPort + 1, value);
}

// Read, keep the bits of keep, OR in set, write.
inline void UpdateIndexed8(ChipContext* context, uint32_t indexPort, uint8_t index, uint8_t keep,
                           uint8_t set) {
    const uint8_t value = ReadIndexed8(context, indexPort, index);
    WriteIndexed8(context, indexPort, index, static_cast<uint8_t>((value & keep) | set));
}

inline uint8_t ReadSequencer(ChipContext* context, uint8_t index) {
    return ReadIndexed8(context, kRegSequencerIndex, index);
}
inline void UpdateSequencer(ChipContext* context, uint8_t index, uint8_t keep, uint8_t set) {
    UpdateIndexed8(context, kRegSequencerIndex, index, keep, set);
}
inline void WriteSequencer(ChipContext* context, uint8_t index, uint8_t value) {
    WriteIndexed8(context, kRegSequencerIndex, index, value);
}
inline uint8_t ReadCrtc(ChipContext* context, uint8_t index) {
    return ReadIndexed8(context, kRegCrtcIndex, index);
}
inline void WriteCrtc(ChipContext* context, uint8_t index, uint8_t value) {
    WriteIndexed8(context, kRegCrtcIndex, index, value);
}
inline uint8_t ReadCrtcExt(ChipContext* context, uint8_t index) {
    return ReadIndexed8(context, kRegCrtcExtIndex, index);
}
inline void WriteCrtcExt(ChipContext* context, uint8_t index, uint8_t value) {
    WriteIndexed8(context, kRegCrtcExtIndex, index, value);
}

// The miscellaneous output register reads and writes at different offsets.
inline void UpdateMiscOutput(ChipContext* context, uint8_t keep, uint8_t set) {
    const uint8_t value = ReadReg8(context, kRegMiscOutputRead);
    WriteReg8(context, kRegMiscOutputWrite, static_cast<uint8_t>((value & keep) | set));
}
