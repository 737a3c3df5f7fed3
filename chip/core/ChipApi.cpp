/*
 * Gives callers a flat set of functions over the operation table that ChipInitContext binds into
 * the context. ChipProbeDevice and ChipInitContext read PCI configuration themselves; nearly all
 * the others zero the status and forward to one slot of context->Ops, so initialisation must have
 * run first. The status word in the context carries errors between the steps of one call. A few
 * entries also keep state around the slot call: the user clock, the suspended mark and the last
 * control value and mask.
 */
#include "chip/core/ChipApi.h"

#include <cstring>

#include "chip/core/ChipBind.h"
#include "chip/core/ChipContext.h"
#include "chip/detect/DetectServices.h"
#include "chip/detect/DeviceServices.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/platform/RegAccess.h"
#include "vga/adapters/ChipIds.h"

namespace {

constexpr uint32_t kLayerVersion = 1;

// Second-output devices found by detection, which carry the feature bit on their port.
constexpr uint32_t kFoundSecondOutputPort = kFoundSecondDevice | kFoundSecondDeviceOption;
constexpr uint8_t kPortFeatureBits = 0xA8;

// Takes the ids as PCI dword 0 holds them, vendor in the low half and device in the high half.
// Passing here does not promise an operation set: kPvkE is accepted, yet binding refuses it later.
bool IsLayerDevice(uint32_t ids) {
    if ((ids & 0xFFFF) != chip_ids::kMakerVendor) {
        return false;
    }
    switch (ids >> 16) {
    case chip_ids::kPvkA:
    case chip_ids::kPvkB:
    case chip_ids::kPvkC:
    case chip_ids::kPvkC2:
    case chip_ids::kPvkE:
    case chip_ids::kPvkD:
    case chip_ids::kPvkD2:
    case chip_ids::kPvkF:
    case chip_ids::kPvkH:
    case chip_ids::kPvkH2:
    case chip_ids::kPvkJ: return true;
    default: return false;
    }
}

// An error left in Status makes the binding steps return without working, so the reset has to come
// before anything else in an entry.
ChipStatus Cleared(ChipContext* context) {
    context->Status = kChipOk;
    return kChipOk;
}

}  // namespace

uint32_t ChipGetLayerVersion() { return kLayerVersion; }

// The size covers the whole record, including the handles, bases and PCI location at its end that
// initialisation does not clear.
uint32_t ChipGetContextSize() { return sizeof(ChipContext); }

// Neither the probe nor the first reads of the initialisation have bound tables yet: they go
// to the platform table itself.
ChipStatus ChipProbeDevice(ChipContext* context) {
    Cleared(context);
    // PciIds is overwritten even when the device then turns out to be unknown.
    g_platformServices.PciConfigReadDword(context, kPciIds, &context->PciIds);
    if (!IsLayerDevice(context->PciIds)) {
        SetStatus(context, kChipProbeUnknownDevice);
    }
    return context->Status;
}

ChipStatus ChipInitContext(ChipContext* context) {
    Cleared(context);
    // This also wipes the bound tables, the capability bits and a user clock from an earlier
    // initialisation. Until ChipBindOperations has run, no slot in Ops can be called.
    std::memset(context, 0, kChipContextClearedBytes);
    context->ContextMark = kContextMark;
    context->ContextMark2 = kContextMark2;
    context->BoardSectionHeader[0] = kBoardSectionSize;
    context->BoardSectionHeader[1] = 1;
    context->OpSectionHeader[0] = kOpSectionSize;
    context->OpSectionHeader[1] = 1;

    uint32_t classRevision = 0;
    g_platformServices.PciConfigReadDword(context, kPciIds, &context->PciIds);
    g_platformServices.PciConfigReadDword(context, kPciSubsystemIds, &context->SubsystemIds);
    g_platformServices.PciConfigReadDword(context, kPciClassRevision, &classRevision);
    // Must be stored before the binding: ChipSelectVariant reads the ids again but takes the
    // revision from the context, and it decides between PvkF and PvkG.
    context->Revision = classRevision & kPciRevisionMask;

    ChipBindOperations(context);
    // Subclass 0 marks a VGA-class board. The bit is ORed in because the probe step may already
    // have set others, such as the one for a valid BIOS block.
    if (((classRevision >> kPciSubclassShift) & 0xFF) == 0) {
        context->Capabilities |= kCapVgaClass;
    }
    // Runs after a failed binding too: the slot refuses on the error itself.
    context->Ops.InitBoardPeripherals(context);

    const ChipStatus result = context->Status;
    // The memset zeroed these already; this second pass drops whatever the bind and peripheral
    // steps wrote since, so initialisation ends with zero sizes for both heads and a zero first
    // clock word.
    for (ModeRecord& mode : context->CurrentMode) {
        mode.Width = mode.Height = mode.VirtualWidth = mode.VirtualHeight = 0;
    }
    context->SystemClock.Words[0] = 0;
    return result;
}

ChipStatus ChipCheckModeMemory(ChipContext* context, ModeRecord* mode) {
    Cleared(context);
    return context->Ops.CheckModeMemory(context, mode);
}

ChipStatus ChipCheckModeClock(ChipContext* context, ModeRecord* mode) {
    Cleared(context);
    return context->Ops.CheckModeClock(context, mode);
}

ChipStatus ChipSetMode(ChipContext* context, ModeRecord* mode) {
    Cleared(context);
    return context->Ops.SetMode(context, mode);
}

ChipStatus ChipSetHeadStartOffset(ChipContext* context, uint32_t offset, uint32_t head) {
    Cleared(context);
    return context->Ops.SetHeadStartOffset(context, offset, head);
}

ChipStatus ChipSetDisplayStart(ChipContext* context, uint32_t x, uint32_t y, uint32_t head) {
    Cleared(context);
    return context->Ops.SetDisplayStart(context, x, y, head);
}

ChipStatus ChipRestoreVga(ChipContext* context) {
    Cleared(context);
    return context->Ops.RestoreVga(context);
}

ChipStatus ChipSetSystemClock(ChipContext* context, const SystemClockRecord* clock) {
    Cleared(context);
    // The copy and the capability bit are in place before the slot runs and stay there if it
    // fails. The slot itself gets the caller's record, not the copy.
    context->UserSystemClock = *clock;
    context->Capabilities |= kCapUserSystemClock;
    return context->Ops.SetSystemClock(context, clock);
}

ChipStatus ChipSetDefaultSystemClock(ChipContext* context) {
    Cleared(context);
    // Only the mark goes; UserSystemClock keeps its old contents, which count for nothing while
    // the bit is clear.
    context->Capabilities &= ~kCapUserSystemClock;
    return context->Ops.SetSystemClock(context, &context->BiosClocks[1]);
}

// A repeated suspend, or a resume of a running chip, returns kChipOk without reaching the slot.
// For example, two suspends in a row call the slot once if the first succeeds, and twice if it
// fails, because the mark was not set.
ChipStatus ChipPowerControl(ChipContext* context, uint32_t code) {
    Cleared(context);
    const bool suspended = (context->Capabilities & kCapSuspended) != 0;
    if (code == kPowerSuspend) {
        // A suspend that failed leaves the chip running: the next one must try again.
        if (!suspended && !IsChipError(context->Ops.PowerControl(context, code))) {
            context->Capabilities |= kCapSuspended;
        }
    } else if (code == kPowerResume) {
        if (suspended && !IsChipError(context->Ops.PowerControl(context, code))) {
            context->Capabilities &= ~kCapSuspended;
        }
    } else {
        // Codes other than these two leave the suspended mark as it is, whatever the slot reports.
        context->Ops.PowerControl(context, code);
    }
    return context->Status;
}

ChipStatus ChipEnterNativeMode(ChipContext* context) {
    Cleared(context);
    return context->Ops.EnterNativeMode(context);
}

ChipStatus ChipRemapApertures(ChipContext* context) {
    Cleared(context);
    return context->Ops.RemapApertures(context);
}

ChipStatus ChipSetControlFields(ChipContext* context, uint32_t value, uint32_t mask) {
    Cleared(context);
    const ChipStatus status = context->Ops.SetControlFields(context, value, mask);
    // Recorded after the call, so during it the context still holds the previous pair. Both are
    // stored whatever status the slot returned.
    context->ControlValue = value;
    context->ControlMask = mask;
    return status;
}

ChipStatus ChipEnableFeatureBit(ChipContext* context) {
    Cleared(context);
    if ((context->OutputCapabilities & kOutputFeatureBit) == 0) {
        return SetStatus(context, kChipFeatureBitAbsent);
    }
    if ((context->FoundDevices & kFoundSecondOutputPort) != 0) {
        // The byte operations themselves, not the second-output table: PvkH boards carry the
        // device without having the table.
        uint8_t port = 0;
        // Read, then OR, so bits already set on the port survive: a port reading 0x05 is written
        // back as 0xAD.
        SecondDeviceReadByte(context, &port);
        return SecondDeviceWriteByte(context, static_cast<uint8_t>(port | kPortFeatureBits));
    }
    // Without such a device the bit is in the chip's own control register, and the read keeps the
    // other bits of that register.
    WriteReg32(context, kRegControl, ReadReg32(context, kRegControl) | kControlFeatureBit);
    return context->Status;
}

ChipStatus ChipCheckDualHeadBandwidth(ChipContext* context, ModeRecord* mode1,
                                      ModeRecord* mode2) {
    Cleared(context);
    // On boards without these operations the answer is kChipOk and neither mode is looked at, so
    // success here does not mean that the pair was checked.
    if ((context->OutputCapabilities & kOutputDualHeadBandwidth) == 0) {
        return context->Status;
    }
    return context->Ops.CheckDualHeadBandwidth(context, mode1, mode2);
}

ChipStatus ChipGetModeByteRate(ChipContext* context, ModeRecord* mode, uint32_t* rate) {
    Cleared(context);
    // This early return leaves *rate unwritten although the status is kChipOk; a caller that may
    // run on such a board must set it beforehand.
    if ((context->OutputCapabilities & kOutputDualHeadBandwidth) == 0) {
        return context->Status;
    }
    return context->Ops.GetModeByteRate(context, mode, rate);
}
