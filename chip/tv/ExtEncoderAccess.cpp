// The external TV encoder's registers over I2C bus 1, and the TV port device beside it.
#include "chip/core/ChipContext.h"
#include "chip/i2c/I2cEngine.h"
#include "chip/i2c/I2cStep.h"
#include "chip/tv/TvEncoderAccess.h"
#include "chip/tv/TvEncoderRegs.h"

namespace {

// One step of a transaction; false when it failed (any result but done, or an error).
bool Step(ChipContext* context, uint32_t kind, uint32_t control, uint8_t* byte) {
    // The caller's byte supplies the data to send; without one, as in Abandon, 0 is used.
    I2cStep step{kind, byte != nullptr ? *byte : 0u, control, 0, kExtEncoderSpeed};
    context->Services.I2c->I2cTransfer(context, kTvEncoderBus, &step);
    // The byte is stored even when the step failed, so its content counts only if the result is
    // true.
    if (kind == kI2cStepRead && byte != nullptr) {
        *byte = static_cast<uint8_t>(step.Data);
    }
    // Both are checked because a step can end in another result without an error in the context.
    return step.Result == kI2cResultDone && !IsChipError(context->Status);
}

bool Write(ChipContext* context, uint8_t value, uint32_t control) {
    return Step(context, kI2cStepWrite, control, &value);
}

// Ends a failed transaction and records why.
ChipStatus Abandon(ChipContext* context, uint32_t stopControl, ChipStatus failure) {
    // The stop has to go out before returning, or the bus would stay in the middle of a
    // transaction for the next attempt. Its own result is ignored, as the transaction has failed
    // anyway.
    Step(context, kI2cStepNack, stopControl, nullptr);
    return SetStatus(context, failure);
}

// A template, so that reads with a writable buffer and writes with a const one share the same
// loop. The block is repeated as a whole, from the start condition on.
template <typename Block, typename Buffer>
ChipStatus WithRetries(ChipContext* context, Block block, uint8_t first, Buffer buffer,
                       uint8_t count) {
    // Must come before the loop, which clears the status and would otherwise erase an error that
    // some earlier work recorded.
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    for (int attempt = 0; attempt < kExtEncoderAttempts; ++attempt) {
        // The block returns at once when the status holds an error, so the previous attempt's
        // failure has to be cleared. After the last attempt it stays and is returned.
        context->Status = kChipOk;
        if (!IsChipError(block(context, first, buffer, count))) {
            break;
        }
    }
    return context->Status;
}

}  // namespace

ChipStatus ExtEncoderReadBlock(ChipContext* context, uint8_t first, uint8_t* buffer,
                               uint8_t count) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // A count of 0 is handled as 1, so buffer needs room for at least one byte. With a count of 3,
    // bytes 0 and 1 are acknowledged and byte 2 ends the transfer.
    const uint8_t last = count == 0 ? 0 : static_cast<uint8_t>(count - 1);
    // This encoder reads from the register number sent after the read address, in the same
    // transaction: no write phase and no second start.
    if (!Write(context, static_cast<uint8_t>(context->EncoderAddress | 1), kI2cStart | kI2cAck) ||
        !Write(context, first, kI2cAck)) {
        return Abandon(context, kI2cNoAck | kI2cStopAfter, kExtEncoderReadFailed);
    }
    for (uint8_t i = 0; i < last; ++i) {
        if (!Step(context, kI2cStepRead, kI2cAck, &buffer[i])) {
            return Abandon(context, kI2cNoAck | kI2cStopAfter, kExtEncoderReadFailed);
        }
    }
    // Withholding the acknowledge tells the encoder to stop sending, which frees the data line for
    // the stop condition.
    if (!Step(context, kI2cStepRead, kI2cNoAck | kI2cStopAfter, &buffer[last])) {
        return Abandon(context, kI2cNoAck | kI2cStopAfter, kExtEncoderReadFailed);
    }
    return context->Status;
}

ChipStatus ExtEncoderWriteBlock(ChipContext* context, uint8_t first, const uint8_t* buffer,
                                uint8_t count) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // As in the read, a count of 0 still sends buffer[0].
    const uint8_t last = count == 0 ? 0 : static_cast<uint8_t>(count - 1);
    // The address goes out as stored, while the read sets its bit 0; in I2C that bit gives the
    // direction.
    if (!Write(context, context->EncoderAddress, kI2cStart | kI2cAck) ||
        !Write(context, first, kI2cAck)) {
        return Abandon(context, kI2cStopAfter, kExtEncoderWriteFailed);
    }
    for (uint8_t i = 0; i < last; ++i) {
        if (!Write(context, buffer[i], kI2cAck)) {
            return Abandon(context, kI2cStopAfter, kExtEncoderWriteFailed);
        }
    }
    // The last byte's acknowledge is not asked for.
    if (!Write(context, buffer[last], kI2cStopAfter)) {
        return Abandon(context, kI2cStopAfter, kExtEncoderWriteFailed);
    }
    return context->Status;
}

ChipStatus ExtEncoderReadRegs(ChipContext* context, uint8_t first, uint8_t* buffer,
                              uint8_t count) {
    // A retry reads every byte again, so bytes stored by a failed attempt are overwritten.
    return WithRetries(context, ExtEncoderReadBlock, first, buffer, count);
}

ChipStatus ExtEncoderWriteRegs(ChipContext* context, uint8_t first, const uint8_t* buffer,
                               uint8_t count) {
    // A retry sends the whole block again, including bytes the encoder had already accepted.
    return WithRetries(context, ExtEncoderWriteBlock, first, buffer, count);
}

ChipStatus ReadPortDevice(ChipContext* context, uint8_t* value) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    *value = 0;
    // Adding 1 turns the stored write address into the read address. No register number follows:
    // the device returns its byte directly.
    I2cStep address{kI2cStepWrite, context->PortDeviceAddress + 1u, kI2cStart | kI2cAck, 0,
                    kExtEncoderSpeed};
    context->Services.I2c->I2cTransfer(context, kTvEncoderBus, &address);
    // When the device does not answer, value stays 0 and no failure code is added here, so the
    // status alone does not show it.
    if (address.Result != kI2cResultDone || IsChipError(context->Status)) {
        return context->Status;
    }
    I2cStep read{kI2cStepRead, 0, kI2cNoAck | kI2cStopAfter, 0, kExtEncoderSpeed};
    I2cRunStep(context, kTvEncoderBus, &read);
    if (read.Result == kI2cResultDone && !IsChipError(context->Status)) {
        *value = static_cast<uint8_t>(read.Data);
    }
    return context->Status;
}

// Makes a single attempt, without the retries that the encoder's registers get.
ChipStatus WritePortDevice(ChipContext* context, uint8_t value) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    I2cStep address{kI2cStepWrite, context->PortDeviceAddress, kI2cStart | kI2cAck, 0,
                    kExtEncoderSpeed};
    context->Services.I2c->I2cTransfer(context, kTvEncoderBus, &address);
    // The data byte is sent only after the address step is done.
    if (address.Result != kI2cResultDone || IsChipError(context->Status)) {
        return context->Status;
    }
    // The stop travels with the data byte, so no separate step closes the transaction.
    I2cStep write{kI2cStepWrite, value, kI2cNoAck | kI2cStopAfter, 0, kExtEncoderSpeed};
    I2cRunStep(context, kTvEncoderBus, &write);
    return context->Status;
}
