// Peripheral detection (service table kind 8): probes for the optional devices on bus 1 and
// the device on pin 6, recorded in FoundDevices and the context's peripheral address bytes.
// Absent devices are no error; only a line error reaches the status. Every probe but the
// first reports through its found byte (1 found, 0 not).
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

// FoundDevices.
constexpr uint32_t kFoundD8Flagged = 1u << 5;    // at 0xDA or 0xDC
constexpr uint32_t kFoundD8Plain = 1u << 6;      // at 0xD8 or 0xDE
constexpr uint32_t kFoundEncoder = 1u << 7;
constexpr uint32_t kFoundEncoderOption = 1u << 8;
constexpr uint32_t kFoundD8FlaggedHigh = 1u << 9;
constexpr uint32_t kFoundD8PlainHigh = 1u << 10;
constexpr uint32_t kFoundPinSixCleared = 1u << 11;  // only ever cleared
constexpr uint32_t kFoundPinSix = 1u << 12;
constexpr uint32_t kFoundSecondDevice = 1u << 13;
constexpr uint32_t kFoundSecondDeviceOption = 1u << 14;
constexpr uint32_t kFoundC0 = 1u << 15;
constexpr uint32_t kFoundC0Option = 1u << 16;
constexpr uint32_t kFoundPort40 = 1u << 18;

// BoardOptions.
constexpr uint8_t kBoardOptionEncoder = 1u << 0;
constexpr uint8_t kBoardOptionPinSix = 1u << 1;
constexpr uint8_t kBoardOptionD8 = 1u << 2;
constexpr uint8_t kBoardOptionC0 = 1u << 4;
constexpr uint8_t kBoardOptionSecondDevice = 1u << 6;

// Slot 0: every probe, in the boards' order, and the 16-bit-register device's initial
// registers when it is there.
ChipStatus DetectPeripherals(ChipContext* context);
// Slots 1 to 10.
ChipStatus DetectTvEncoder(ChipContext* context, uint8_t* found);
ChipStatus DetectD8Device(ChipContext* context, uint8_t* found);
ChipStatus DetectSecondDevicePort(ChipContext* context, uint8_t* found);
ChipStatus SetD8DeviceFlags(ChipContext* context, uint8_t* found);
ChipStatus DetectIdDevice(ChipContext* context, uint8_t* found);
ChipStatus Detect3E40Device(ChipContext* context, uint8_t* found);
ChipStatus SetD8DeviceFlagsHigh(ChipContext* context, uint8_t* found);
ChipStatus DetectC0Device(ChipContext* context, uint8_t* found);
ChipStatus Detect40Device(ChipContext* context, uint8_t* found);
ChipStatus DetectSecondDeviceChip(ChipContext* context, uint8_t* found);
