// The common registers on whichever encoder the board has: the external one when detection
// found it, else the integrated one of PvkG and PvkJ.
#include "chip/core/ChipContext.h"
#include "chip/dac/DacRegs.h"
#include "chip/dac/DacServices.h"
#include "chip/tv/TvEncoderAccess.h"
#include "chip/tv/TvEncoderRegs.h"
#include "vga/adapters/ChipIds.h"

namespace {

// Sends each register access to one of two encoders. A nonzero EncoderVersion picks the external
// one; otherwise the chip must have the integrated one, reached through a pair of the DAC's
// indexed registers, or an absent status is recorded. EncoderSetUpdate and EncoderCopyReg16Levels
// are built on the same two entry points and so work with either.
constexpr uint32_t kPvkGFirstRevision = 0x80;

// Every PvkJ qualifies, but a PvkG only from revision 0x80: 0x7F is refused.
bool HasIntegratedEncoder(const ChipContext* context) {
    const uint32_t vendor = ChipVendorId(context);
    const uint32_t device = ChipDeviceId(context);
    if (vendor != chip_ids::kMakerVendor) {
        return false;
    }
    return device == chip_ids::kPvkJ ||
           (device == chip_ids::kPvkG && context->Revision >= kPvkGFirstRevision);
}

void SelectIntegrated(ChipContext* context, uint8_t reg) {
    DacWriteIndexed(context, kDacTvEncoderIndex, reg);
}

}  // namespace

ChipStatus EncoderReadRegs(ChipContext* context, uint8_t first, uint8_t* buffer, uint8_t count) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (context->EncoderVersion != 0) {
        return ExtEncoderReadRegs(context, first, buffer, count);
    }
    if (!HasIntegratedEncoder(context)) {
        return SetStatus(context, kTvEncoderReadAbsent);
    }
    // The register is selected again for every byte, so nothing depends on the index advancing by
    // itself. A count of 0 does nothing.
    for (uint32_t i = 0; i < count; ++i) {
        SelectIntegrated(context, static_cast<uint8_t>(first + i));
        DacReadIndexed(context, kDacTvEncoderData, &buffer[i]);
    }
    return context->Status;
}

ChipStatus EncoderWriteRegs(ChipContext* context, uint8_t first, const uint8_t* buffer,
                            uint8_t count) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (context->EncoderVersion != 0) {
        return ExtEncoderWriteRegs(context, first, buffer, count);
    }
    if (!HasIntegratedEncoder(context)) {
        return SetStatus(context, kTvEncoderWriteAbsent);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t reg = static_cast<uint8_t>(first + i);
        SelectIntegrated(context, reg);
        DacWriteIndexed(context, kDacTvEncoderData, buffer[i]);
        // Starts as the complement, so a read that leaves the byte untouched cannot pass for a
        // match.
        uint8_t readBack = static_cast<uint8_t>(~buffer[i]);
        // EncoderVersion is 0 at this point, so the call takes the integrated path and selects the
        // register again.
        if (IsChipError(EncoderReadRegs(context, reg, &readBack, 1))) {
            break;
        }
        if (readBack != buffer[i]) {
            return SetStatus(context, kTvEncoderReadBackDiffers);
        }
    }
    return context->Status;
}

ChipStatus EncoderSetUpdate(ChipContext* context, uint8_t release) {
    // The register has the opposite sense of the argument: release 0 writes 1, any other value
    // writes 0.
    const uint8_t hold = release == 0 ? 1 : 0;
    return EncoderWriteRegs(context, kTvRegHold, &hold, 1);
}

ChipStatus EncoderCopyReg16Levels(ChipContext* context) {
    uint8_t levels[2] = {0, 0};
    // If this read fails, the recorded error stops the writes below, so the initial zeros are not
    // copied out as levels.
    EncoderReadRegs(context, kTvRegLevels, levels, 2);
    EncoderWriteRegs(context, kTvRegLevels14, levels, 2);
    EncoderWriteRegs(context, kTvRegLevels30, levels, 2);
    const uint8_t zero = 0;
    EncoderWriteRegs(context, kTvReg32, &zero, 1);
    return EncoderWriteRegs(context, kTvReg34, &zero, 1);
}
