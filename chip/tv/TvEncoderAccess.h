// One way to the registers of either TV encoder: the external one on I2C bus 1 and the
// integrated one of PvkG and PvkJ behind DAC registers 0x87 and 0x88; field packing, the two
// register-set writers, the hold register and the TV port device.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct TvRegisterSet1;
struct TvRegisterSet2;

// The external encoder: one transaction each, and with up to three attempts. A count of 0
// moves one byte.
ChipStatus ExtEncoderReadBlock(ChipContext* context, uint8_t first, uint8_t* buffer,
                               uint8_t count);
ChipStatus ExtEncoderWriteBlock(ChipContext* context, uint8_t first, const uint8_t* buffer,
                                uint8_t count);
ChipStatus ExtEncoderReadRegs(ChipContext* context, uint8_t first, uint8_t* buffer,
                              uint8_t count);
ChipStatus ExtEncoderWriteRegs(ChipContext* context, uint8_t first, const uint8_t* buffer,
                               uint8_t count);

// The one-byte port device that switches the TV outputs on some boards; an absent device
// reads 0, and neither records a code.
ChipStatus ReadPortDevice(ChipContext* context, uint8_t* value);
ChipStatus WritePortDevice(ChipContext* context, uint8_t value);

// Common registers on whichever encoder the board has. Register numbers wrap at 256 on the
// integrated path, where a count of 0 moves nothing.
ChipStatus EncoderReadRegs(ChipContext* context, uint8_t first, uint8_t* buffer, uint8_t count);
ChipStatus EncoderWriteRegs(ChipContext* context, uint8_t first, const uint8_t* buffer,
                            uint8_t count);

// A field of 8, 10, 11, 15, 16 or 32 bits into consecutive registers, most significant part
// first; any other width writes nothing.
void PackEncoderField(uint32_t value, uint32_t width, uint8_t* bytes);
void UnpackEncoderField(const uint8_t* bytes, uint32_t width, uint32_t* value);
// The registers a field of that width takes, 0 for a width that has no packing.
uint32_t EncoderFieldBytes(uint32_t width);

ChipStatus EncoderWriteRegisterSet1(ChipContext* context, const TvRegisterSet1* set);
ChipStatus EncoderWriteRegisterSet2(ChipContext* context, const TvRegisterSet2* set);
// Register 62: release 0 holds the encoder (1), any other value lets it go (0).
ChipStatus EncoderSetUpdate(ChipContext* context, uint8_t release);
// The level pair at 16 copied to the pairs at 14 and 30; registers 32 and 34 cleared.
ChipStatus EncoderCopyReg16Levels(ChipContext* context);
