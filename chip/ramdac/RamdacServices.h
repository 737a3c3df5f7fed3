// The external RAMDAC of PvkA and PvkC (DacType 0x3026): a mode's pixel path and clocks, the
// return to VGA mode and the monitor's DDC lines, for the RAMDAC whose identification reads
// 0x26 or 0x30 and for the 0x33 kind with its own pixel path, PLL scheme and lines.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct ModeRecord;

ChipStatus ExtDacReadIndexed(ChipContext* context, uint8_t index, uint8_t* value);
ChipStatus ExtDacWriteIndexed(ChipContext* context, uint8_t index, uint8_t value);

ChipStatus ExtDacSetupMode(ChipContext* context, ModeRecord* mode);
ChipStatus ExtDacRestoreVgaMode(ChipContext* context);
// The pixel and loop PLLs for the mode's pixel clock; nothing for a clock that the search
// refuses.
ChipStatus ExtDacProgramClocks(ChipContext* context, ModeRecord* mode);
// n, m and p for the clock, at most PixelPllLimit (a larger clock records
// kRamdacClockAboveLimit and is searched at the limit); a clock whose VCO cannot reach the
// searched range records kRamdacClockTooLow and leaves them.
ChipStatus ExtDacSearchPixelPll(ChipContext* context, uint32_t khz, uint8_t* n, uint8_t* m,
                                uint8_t* p);

// The 0x33 kind. Its depth values are layer-wide: two such boards must not set modes at once.
ChipStatus ExtDacSetupModeAlt(ChipContext* context, ModeRecord* mode);
ChipStatus ExtDacProgramClocksAlt(ChipContext* context, ModeRecord* mode);
ChipStatus ExtDacRestoreVgaModeAlt(ChipContext* context);
ChipStatus ExtDacAltInitDepth(ChipContext* context, ModeRecord* mode);
// Divider and multiplier for the clock (already doubled `shift` times into the VCO range);
// the result is the clock they give, shifted back.
bool ExtDacAltSearchPll(uint32_t* divider, uint32_t* multiplier, uint32_t shift, uint32_t khz,
                        uint32_t* resultKhz);
bool ExtDacAltWritePll(ChipContext* context, ModeRecord* mode, uint32_t divider,
                       uint32_t multiplier, uint32_t shift, uint8_t dataIndex);
bool ExtDacAltSetupLoopPll(ChipContext* context, ModeRecord* mode, uint32_t khz);

// DDC lines, bus 0 only: on the RAMDAC's pins, and on the chip bytes of the 0x33 kind.
ChipStatus ExtDacSetI2cClockLine(ChipContext* context, uint32_t bus, uint32_t level);
ChipStatus ExtDacGetI2cClockLine(ChipContext* context, uint32_t bus, uint32_t* level);
ChipStatus ExtDacSetI2cDataLine(ChipContext* context, uint32_t bus, uint32_t level);
ChipStatus ExtDacGetI2cDataLine(ChipContext* context, uint32_t bus, uint32_t* level);
ChipStatus ExtDacGetI2cBusSpeed(ChipContext* context, uint32_t bus, uint32_t* speed);
ChipStatus MmioSetI2cClockLine(ChipContext* context, uint32_t bus, uint32_t level);
ChipStatus MmioGetI2cClockLine(ChipContext* context, uint32_t bus, uint32_t* level);
ChipStatus MmioSetI2cDataLine(ChipContext* context, uint32_t bus, uint32_t level);
ChipStatus MmioGetI2cDataLine(ChipContext* context, uint32_t bus, uint32_t* level);

// The system-clock step of these variants: nothing to program.
ChipStatus SystemClockHook(ChipContext* context, uint32_t khz);
ChipStatus ReturnStatus(ChipContext* context);
// Slot SenseMonitor of PvkA and PvkC: a monitor is always reported.
ChipStatus ReportMonitorPresent(ChipContext* context, uint8_t* present);
