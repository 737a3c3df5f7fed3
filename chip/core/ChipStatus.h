// The hardware layer's status word: class (bits 31-28), module (27-20), operation (19-12) and
// reason (11-0). The first error of an operation sequence stays in the context until an API
// entry point clears it; a warning lets later steps run.
#pragma once

#include <cstdint>

using ChipStatus = uint32_t;

struct ChipContext;

constexpr ChipStatus kChipOk = 0;

// Classes.
constexpr ChipStatus kChipClassMask = 0xF0000000;
constexpr ChipStatus kChipClassWarning = 0x40000000;

// Codes of the layer API, the binder and the default operation, the platform access and the
// I2C engine.
constexpr ChipStatus kChipProbeUnknownDevice = 0xA0203060;
constexpr ChipStatus kChipFeatureBitAbsent = 0xA020C060;
constexpr ChipStatus kChipBindUnsupportedDevice = 0xB0302060;
constexpr ChipStatus kChipNotSupported = 0xB0303065;
constexpr ChipStatus kChipRegisterMapFailed = 0xA0304060;
constexpr ChipStatus kChipFrameBufferMapFailed = 0xA0305060;
constexpr ChipStatus kChipI2cSpeedLowered = 0x40302080;
constexpr ChipStatus kChipI2cUnknownStepKind = 0x80302090;

// An error or a fatal status; a warning (top bits 01) is not one.
constexpr bool IsChipError(ChipStatus status) {
    return status > 0x3FFFFFFF && (status >> 30) != 1;
}

// Board table T0, slots 0 and 1.
ChipStatus CombineStatus(ChipStatus old, ChipStatus incoming);
ChipStatus SetStatus(ChipContext* context, ChipStatus code);
