// Monitor identification (monitor service table, kind 9, slots 21 to 38): reading a head's
// EDID over DDC with retries and two speeds, filling its MonitorRecord, exchanging the two
// heads' records, and the version dispatch of the mode questions. Every operation refuses on
// an error held and returns the status.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct ModeRecord;

// ReadMonitorEdid codes: which output a chip reads.
constexpr uint32_t kEdidCodeFirstAnalog = 0;
constexpr uint32_t kEdidCodeSecondAnalog = 1;
constexpr uint32_t kEdidCodeSecondDigital = 2;
constexpr uint32_t kEdidCodeFirstDigital = 4;

// OutputCapabilities: the board's outputs.
constexpr uint32_t kOutputFirstAnalog = 1u << 0;
constexpr uint32_t kOutputSecondAnalog = 1u << 1;
constexpr uint32_t kOutputTv = 1u << 3;
constexpr uint32_t kOutputOwnDigital = 1u << 21;
constexpr uint32_t kOutputDigital = 0x200004;  // a second output device or the chip's own

// Capabilities bits of identification.
constexpr uint32_t kCapHeadsExchanged = 1u << 4;
constexpr uint32_t kCapCommonMode = 1u << 8;
constexpr uint32_t kCapIdentifyBoth = 1u << 12;

// Slots 21 to 23.
ChipStatus IdentifyMonitor(ChipContext* context, uint32_t head);
ChipStatus DecodeMonitorInfo(ChipContext* context, uint32_t head);
ChipStatus DecodeDetailedTimings(ChipContext* context, uint32_t head);
// Slots 24 to 29: by the high nibble of the head's word 1.
ChipStatus CountEstablishedModes(ChipContext* context, const ModeRecord* query, uint32_t head,
                                 uint32_t* count);
ChipStatus CountStandardModes(ChipContext* context, const ModeRecord* query, uint32_t head,
                              uint32_t* count);
ChipStatus CountDetailedModes(ChipContext* context, const ModeRecord* query, uint32_t head,
                              uint32_t* count);
ChipStatus GetEstablishedMode(ChipContext* context, ModeRecord* mode, uint32_t head, uint32_t n);
ChipStatus GetStandardMode(ChipContext* context, ModeRecord* mode, uint32_t head, uint32_t n);
ChipStatus GetDetailedMode(ChipContext* context, ModeRecord* mode, uint32_t head, uint32_t n);
// Slot 30: 1 when the clock of the linked-lines bus follows its data line.
ChipStatus DetectLinkedI2cLines(ChipContext* context, uint8_t* linked);
// Slots 31 to 33.
ChipStatus IdentifyMonitorHead0(ChipContext* context);
ChipStatus IdentifyMonitorHead1(ChipContext* context);
ChipStatus TvSenseConnectionNone(ChipContext* context, uint8_t* connected);
// Slot 34: never leaves an error behind; a monitor that does not answer leaves the head
// without EDID.
ChipStatus ReadEdidBlock(ChipContext* context, uint32_t head, uint32_t bus, uint8_t address,
                         uint32_t tries, uint32_t delayMicroseconds);
// Slot 35: count bytes from offset in one read transaction (step speed 5000); a count of 0
// reads nothing. Failure: kDdcReadFailed.
ChipStatus DdcReadTransfer(ChipContext* context, uint32_t bus, uint8_t address, uint8_t offset,
                           uint8_t* buffer, uint32_t count);
// The same at step speed 2500, for monitors that do not follow the faster clock.
ChipStatus DdcReadTransferAlt(ChipContext* context, uint32_t bus, uint8_t address,
                              uint8_t offset, uint8_t* buffer, uint32_t count);
// Slots 36 to 38: words 76-77, 78-79, 80.
ChipStatus FindSmallestMode(ChipContext* context, uint32_t head);
ChipStatus FindLargestMode(ChipContext* context, uint32_t head);
ChipStatus GetAspectClasses(ChipContext* context, uint32_t head);

// The two records exchanged whole; Capabilities bit 4 toggled.
ChipStatus SwapMonitorRecords(ChipContext* context);
// Pin 6 of the DAC's general-purpose port pulsed through its seven steps.
ChipStatus PulseGpioPin6(ChipContext* context);
