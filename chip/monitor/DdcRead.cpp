// Monitor EDID over the DDC lines: one read transaction at either step speed, and the read of
// a head's whole block with retries, the slower speed for the late tries and, on the buses
// behind port devices, the reuse of a block that has not changed.
#include <cstring>

#include "chip/core/ChipContext.h"
#include "chip/edid/EdidBlock.h"
#include "chip/i2c/I2cStep.h"
#include "chip/monitor/MonitorApi.h"
#include "chip/monitor/MonitorServices.h"
#include "chip/platform/PlatformAccess.h"

namespace {

constexpr uint32_t kDdcFastSpeed = 5000;
constexpr uint32_t kDdcSlowSpeed = 2500;
constexpr uint32_t kDdcOffsetSettleMicroseconds = 500;
constexpr uint32_t kDdcCloseMicroseconds = 500;
// Tries count from 0, so the first 14 run at the fast speed, and a caller that allows 14 or fewer
// never reaches the slow one.
constexpr uint32_t kSlowFromTry = 14;
// The prefix that tells an unchanged monitor on a port-device bus from another.
constexpr uint32_t kCompareBytesVersion1 = 20;
constexpr uint32_t kCompareBytesVersion2 = 56;
constexpr uint8_t kChipEdidAddress = 0xA0;
constexpr uint32_t kChipEdidBus = 0;

// Only on these buses may ReadEdidBlock reuse a stored block; on any other it reads the block in
// full at each try.
bool IsCompareBus(uint32_t bus) {
    return bus == 2 || bus == 3 || bus == 4 || bus == 6 || bus == 7;
}

// The sum wraps at 256, and a good block comes to 0: bytes 0xF0 and 0x10 add up to 0x100, which is
// 0 here. A count of 0 gives 0 as well, so ReadEdidBlock rules out an unknown length before it
// asks.
uint8_t ByteSum(const uint8_t* bytes, uint32_t count) {
    uint8_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    return sum;
}

// The block's length by its version, 0 for neither.
uint32_t BlockBytes(ChipContext* context, const uint8_t* block) {
    uint32_t version = 0;
    context->Services.Edid->GetEdidVersion(context, block, &version);
    switch (EdidGeneration(version)) {
    case kEdidVersion1: return kEdid1Bytes;
    case kEdidVersion2: return kEdidBlockBytes;
    default: return 0;
    }
}

// Runs one step on the bus. The byte goes in as the data to send and, for a read step only, comes
// back as the data received, even if the step failed. True needs both a finished step and a status
// without error.
bool Acknowledged(ChipContext* context, uint32_t bus, uint32_t kind, uint32_t control,
                  uint32_t speed, uint8_t* byte) {
    I2cStep step{kind, *byte, control, 0, speed};
    context->Services.I2c->I2cTransfer(context, bus, &step);
    if (kind == kI2cStepRead) {
        *byte = static_cast<uint8_t>(step.Data);
    }
    return step.Result == kI2cResultDone && !IsChipError(context->Status);
}

// One random-access read: device address, offset, a second start with the read address, then the
// bytes. Each stage runs only if the one before was acknowledged. A count of 0 causes no bus
// traffic. After a failure the buffer may hold the bytes read up to that point.
ChipStatus Transfer(ChipContext* context, uint32_t bus, uint8_t address, uint8_t offset,
                    uint8_t* buffer, uint32_t count, uint32_t speed) {
    if (IsChipError(context->Status) || count == 0) {
        return context->Status;
    }
    uint8_t byte = address;
    bool ok = Acknowledged(context, bus, kI2cStepWrite, kI2cStart | kI2cAck | kI2cRequireClock,
                           speed, &byte);
    if (ok) {
        byte = offset;
        ok = Acknowledged(context, bus, kI2cStepWrite, kI2cAck | kI2cRequireClock, speed, &byte);
        WaitMicroseconds(context, kDdcOffsetSettleMicroseconds);
    }
    // A device that takes the offset but not the read address sends nothing: the read fails
    // rather than taking the idle bus for the block's first byte.
    if (ok) {
        // Bit 0 of an I2C address byte selects reading: 0xA0 becomes 0xA1.
        byte = static_cast<uint8_t>(address | 1);
        ok = Acknowledged(context, bus, kI2cStepWrite, kI2cStart | kI2cAck | kI2cRequireClock,
                          speed, &byte);
    }
    // All bytes but the last are acknowledged, which asks the device for another: 127 of 128. With
    // a count of 1 the loop does nothing.
    for (uint32_t i = 0; ok && i + 1 < count; ++i) {
        ok = Acknowledged(context, bus, kI2cStepRead, kI2cAck, speed, &buffer[i]);
    }
    // The last byte is refused and followed by a stop, so that the device ends its sending and
    // lets go of the bus.
    if (ok) {
        ok = Acknowledged(context, bus, kI2cStepRead, kI2cNoAck | kI2cStopAfter, speed,
                          &buffer[count - 1]);
    }
    if (ok) {
        return context->Status;
    }
    // Closes the broken transaction so that the next one does not start in the middle of it. The
    // outcome of this step is ignored; the read has failed either way.
    uint8_t none = 0;
    Acknowledged(context, bus, kI2cStepNack, kI2cNoAck | kI2cStopAfter, speed, &none);
    WaitMicroseconds(context, kDdcCloseMicroseconds);
    return SetStatus(context, kDdcReadFailed);
}

}  // namespace

ChipStatus DdcReadTransfer(ChipContext* context, uint32_t bus, uint8_t address, uint8_t offset,
                           uint8_t* buffer, uint32_t count) {
    return Transfer(context, bus, address, offset, buffer, count, kDdcFastSpeed);
}

// The same transaction as DdcReadTransfer, at the slow speed.
ChipStatus DdcReadTransferAlt(ChipContext* context, uint32_t bus, uint8_t address,
                              uint8_t offset, uint8_t* buffer, uint32_t count) {
    return Transfer(context, bus, address, offset, buffer, count, kDdcSlowSpeed);
}

// Past the entry check the status returned is never an error: callers learn the outcome from the
// head's kMonFlags and kMonVersion. The block itself goes to the head's record, which also serves
// as the reference for the next comparison.
ChipStatus ReadEdidBlock(ChipContext* context, uint32_t head, uint32_t bus, uint8_t address,
                         uint32_t tries, uint32_t delayMicroseconds) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t* words = context->Monitor[head].Words;
    uint8_t* record = MonitorBlock(context, head);
    uint8_t buffer[kEdidBlockBytes] = {};
    bool valid = false;
    context->Services.Platform->PlatformEdidHook(context, buffer, head);
    // The platform may supply the block. It is taken over only if its version is known, and with a
    // byte sum of 0 the loop below never touches the bus.
    if (const uint32_t bytes = BlockBytes(context, buffer)) {
        std::memcpy(record, buffer, bytes);
        valid = ByteSum(buffer, bytes) == 0;
    }
    for (uint32_t attempt = 0; attempt < tries && !valid; ++attempt) {
        bool compare = IsCompareBus(bus);
        uint32_t first = kEdid1Bytes;
        // The stored block's version sets how much is read first, 56 or 20 bytes. Without a known
        // stored version there is nothing to compare with, and the first part is a plain 128
        // bytes.
        if (compare) {
            switch (BlockBytes(context, record)) {
            case kEdidBlockBytes: first = kCompareBytesVersion2; break;
            case kEdid1Bytes: first = kCompareBytesVersion1; break;
            default: compare = false; break;
            }
        }
        if (attempt < kSlowFromTry) {
            DdcReadTransfer(context, bus, address, 0, buffer, first);
        } else {
            DdcReadTransferAlt(context, bus, address, 0, buffer, first);
        }
        const bool unchanged = compare && !IsChipError(context->Status) &&
                               std::memcmp(buffer, record, first) == 0;
        const uint32_t bytes = IsChipError(context->Status) ? 0 : BlockBytes(context, buffer);
        if (bytes != 0) {
            // A matching prefix stands for the whole block, and the rest comes from the record:
            // 200 bytes for version 2, 108 for version 1. After a change from a version 2 to a
            // version 1 monitor, 56 bytes are already here and the other 72 are read from offset
            // 56.
            if (unchanged) {
                std::memcpy(buffer + first, record + first, bytes - first);
            } else if (bytes > first) {
                // Only what remains: a whole version 1 block was read in the first part.
                DdcReadTransfer(context, bus, address, static_cast<uint8_t>(first),
                                buffer + first, bytes - first);
            }
            if (!IsChipError(context->Status)) {
                std::memcpy(record, buffer, bytes);
                valid = ByteSum(buffer, bytes) == 0;
            }
        }
        // Transfer refuses to start on an error status, so a failed try must be wiped before the
        // next one.
        if (IsChipError(context->Status)) {
            context->Status = kChipOk;
        }
        WaitMicroseconds(context, delayMicroseconds);
    }
    if (valid) {
        uint32_t version = 0;
        context->Services.Edid->GetEdidVersion(context, record, &version);
        words[kMonVersion] = version;
        words[kMonFlags] |= kMonPresentAndEdid;
    } else {
        words[kMonVersion] = 0;
        // Only the EDID bit goes; whether a monitor is present may be known by other means and is
        // left alone.
        words[kMonFlags] &= ~kMonHasEdid;
    }
    if (IsChipError(context->Status)) {
        context->Status = kChipOk;
    }
    return context->Status;
}

// Works in its own buffer, so the caller's bytes stay untouched on a bad half, a failed read or a
// wrong sum. Half 1 starts at offset 128, and each half is summed separately.
ChipStatus ChipReadEdid(ChipContext* context, uint32_t half, uint8_t* out) {
    context->Status = kChipOk;
    if (half > 1) {
        return SetStatus(context, kReadEdidBadHalf);
    }
    uint8_t buffer[kEdid1Bytes] = {};
    context->Services.Edid->DdcReadTransfer(context, kChipEdidBus, kChipEdidAddress,
                                            static_cast<uint8_t>(half * kEdid1Bytes), buffer,
                                            kEdid1Bytes);
    if (!IsChipError(context->Status) && ByteSum(buffer, kEdid1Bytes) != 0) {
        SetStatus(context, kReadEdidBadSum);
    }
    if (!IsChipError(context->Status)) {
        std::memcpy(out, buffer, kEdid1Bytes);
    }
    return context->Status;
}
