// The probes of the optional devices. Each tries its addresses in order with a fixed sequence
// of steps; a step that fails ends the try, which is closed and followed by a pause before the
// next address.
#include <cstddef>

#include "chip/core/ChipContext.h"
#include "chip/dac/DacRegs.h"
#include "chip/dac/DacServices.h"
#include "chip/detect/BusSteps.h"
#include "chip/detect/DetectServices.h"
#include "chip/detect/DeviceServices.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"

namespace {

// Finds the optional devices by running small tables of bus steps against lists of candidate
// addresses. FindAddress walks a Probe's addresses and TryAddress plays its steps at one of them;
// the Detect functions turn the address that answered into context fields and FoundDevices bits.
// The pin-6 device is found through registers and a DAC pin instead, and the 16-bit-register
// device through its id. DetectPeripherals calls the probes through the service table, in an order
// that matters because later steps use the fields and bits that earlier ones left.
constexpr uint32_t kSpeed = kI2cCallerSpeed;
constexpr uint32_t kPauseMicroseconds = 500;

// The pin-6 device's select and control byte registers.
constexpr uint32_t kRegPinSixSelect = 0x3E40;
constexpr uint32_t kRegPinSixControl = 0x3E43;
constexpr uint8_t kPinSixSelect = 1u << 0;
constexpr uint8_t kPinSixAsk = 1u << 2;
constexpr uint8_t kPinSixRelease = 1u << 6;
constexpr uint8_t kPinSix = 1u << 6;

constexpr uint8_t kEncoderVersionRegister = 0xB2;
constexpr uint8_t kSecondChipAddress = 0x70;
constexpr uint8_t kPort40Address = 0x40;

// What a step sends: the probed address, its read form, or a fixed byte.
enum class Send { kAddress, kReadAddress, kByte, kNothing };

// One bus step of a probe. The byte field is sent only for Send::kByte; a read step sends nothing
// and ignores it.
struct ProbeStep {
    uint32_t kind;
    Send send;
    uint8_t byte;
    uint32_t control;
};

// Holds pointers, not copies, so the address and step arrays must outlive the probe. Those used
// here are constants at namespace scope.
struct Probe {
    const uint8_t* addresses;
    size_t addressCount;
    const ProbeStep* steps;
    size_t stepCount;
    // The control flags for the closing step after a failed try, which differ between probes.
    uint32_t closeControl;
};

constexpr uint32_t kStartAck = kI2cStart | kI2cAck;
constexpr uint32_t kNackStop = kI2cNoAck | kI2cStopAfter;

constexpr uint8_t kEncoderAddresses[] = {0x36, 0x34};
constexpr ProbeStep kEncoderSteps[] = {
    {.kind = kI2cStepWrite, .send = Send::kReadAddress, .byte = 0, .control = kStartAck},
    {.kind = kI2cStepWrite, .send = Send::kByte, .byte = kEncoderVersionRegister, .control = kI2cAck},
    {.kind = kI2cStepRead, .send = Send::kNothing, .byte = 0, .control = kNackStop},
};

constexpr uint8_t kD8Addresses[] = {0xD8, 0xDA, 0xDC, 0xDE};
// The register number is written in a transaction of its own with a stop, and the read starts a
// fresh one. kRegisterSteps differs here: it starts again without a stop.
constexpr ProbeStep kD8Steps[] = {
    {.kind = kI2cStepWrite, .send = Send::kAddress, .byte = 0, .control = kStartAck},
    {.kind = kI2cStepWrite, .send = Send::kByte, .byte = 0, .control = kI2cAck | kI2cStopAfter},
    {.kind = kI2cStepWrite, .send = Send::kReadAddress, .byte = 0, .control = kStartAck},
    {.kind = kI2cStepRead, .send = Send::kNothing, .byte = 0, .control = kI2cStopAfter},
};

constexpr uint8_t kPortAddresses[] = {0x44, 0x74, 0x4C, 0x4E};
constexpr uint8_t kPort40Addresses[] = {kPort40Address};
// Shared by the four-address port probe and the single-address probe at 0x40: the device only has
// to accept its read address and deliver one byte.
constexpr ProbeStep kPortSteps[] = {
    {.kind = kI2cStepWrite, .send = Send::kReadAddress, .byte = 0, .control = kStartAck},
    {.kind = kI2cStepRead, .send = Send::kNothing, .byte = 0, .control = kNackStop},
};

// A register read of register 0 in a write and a read transaction.
constexpr uint8_t kC0Addresses[] = {0xC0, 0xC2, 0xC4, 0xC6};
constexpr uint8_t kSecondChipAddresses[] = {kSecondChipAddress};
constexpr ProbeStep kRegisterSteps[] = {
    {.kind = kI2cStepWrite, .send = Send::kAddress, .byte = 0, .control = kStartAck},
    {.kind = kI2cStepWrite, .send = Send::kByte, .byte = 0, .control = kI2cAck},
    {.kind = kI2cStepWrite, .send = Send::kReadAddress, .byte = 0, .control = kStartAck},
    {.kind = kI2cStepRead, .send = Send::kNothing, .byte = 0, .control = kNackStop},
};

// Takes the arrays by reference so that both counts come from their types and cannot drift from
// the tables.
template <size_t A, size_t S>
constexpr Probe MakeProbe(const uint8_t (&addresses)[A], const ProbeStep (&steps)[S],
                          uint32_t closeControl) {
    return {addresses, A, steps, S, closeControl};
}

constexpr Probe kEncoderProbe = MakeProbe(kEncoderAddresses, kEncoderSteps, kNackStop);
constexpr Probe kD8Probe = MakeProbe(kD8Addresses, kD8Steps, kI2cStopAfter);
constexpr Probe kPortProbe = MakeProbe(kPortAddresses, kPortSteps, kNackStop);
constexpr Probe kPort40Probe = MakeProbe(kPort40Addresses, kPortSteps, kNackStop);
constexpr Probe kC0Probe = MakeProbe(kC0Addresses, kRegisterSteps, kNackStop);
constexpr Probe kSecondChipProbe = MakeProbe(kSecondChipAddresses, kRegisterSteps, kNackStop);

// One address: true when every step was done; *read holds the last byte read.
bool TryAddress(ChipContext* context, const Probe& probe, uint8_t address, uint8_t* read) {
    for (size_t i = 0; i < probe.stepCount; ++i) {
        const ProbeStep& s = probe.steps[i];
        // The listed addresses are even write forms, so adding 1 gives the read form: 0xDA becomes
        // 0xDB.
        const uint32_t data = s.send == Send::kAddress       ? address
                              : s.send == Send::kReadAddress ? address + 1u
                                                             : s.byte;
        const bool done = s.kind == kI2cStepRead ? BusRead(context, read, s.control, kSpeed)
                                                 : BusWrite(context, data, s.control, kSpeed);
        // The close and the pause belong to the failure path only; after a full sequence the last
        // step's own stop has ended the transaction.
        if (!done) {
            BusClose(context, probe.closeControl, kSpeed);
            WaitMicroseconds(context, kPauseMicroseconds);
            return false;
        }
    }
    return true;
}

// The first address that answers, 0 when none does (or a line error ends the search).
uint8_t FindAddress(ChipContext* context, const Probe& probe, uint8_t* read) {
    for (size_t i = 0; i < probe.addressCount; ++i) {
        // Checked before each address, because BusWrite and BusRead also fail on a held error and
        // every remaining try would be pointless.
        if (IsChipError(context->Status)) {
            break;
        }
        if (TryAddress(context, probe, probe.addresses[i], read)) {
            // The order of the table decides when several devices answer: later addresses are not
            // tried. Since 0 means nothing was found, it cannot be a listed address.
            return probe.addresses[i];
        }
    }
    return 0;
}

// Picks which of two FoundDevices bits records a device, by whether the board option is set.
uint32_t Choose(const ChipContext* context, uint8_t option, uint32_t withOption,
                uint32_t without) {
    return (context->BoardOptions & option) != 0 ? withOption : without;
}

// Read, mask, then set: with keep 0xBF and set 0, a register holding 0x41 becomes 0x01. Bits in
// set win over keep.
void UpdateReg8(ChipContext* context, uint32_t offset, uint8_t keep, uint8_t set) {
    WriteReg8(context, offset, static_cast<uint8_t>((ReadReg8(context, offset) & keep) | set));
}

// The complement is computed as an int, so it is cut back to eight bits: Not(0x40) is 0xBF.
constexpr uint8_t Not(uint8_t bits) { return static_cast<uint8_t>(~bits); }

}  // namespace

ChipStatus DetectPeripherals(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // Going through the table means that whatever is installed in a slot is what runs. The results
    // of the probes are not checked here, since the functions in this file return at once, with
    // found 0, when an error is held.
    const DetectionServiceTable& detect = *context->Services.Detection;
    uint8_t found = 0;
    detect.DetectTvEncoder(context, &found);
    detect.DetectD8Device(context, &found);
    // DetectD8Device only stores the address and the flag; the FoundDevices bits come from this
    // second call, which has to precede the choice of initial registers below.
    if (found != 0) {
        detect.SetD8DeviceFlags(context, &found);
    }
    // One found byte serves all the probes. Each clears it on entry, so a value left by the
    // previous probe does not carry over.
    detect.Detect3E40Device(context, &found);
    detect.SetD8DeviceFlagsHigh(context, &found);
    detect.DetectSecondDevicePort(context, &found);
    detect.DetectIdDevice(context, &found);
    // Here found belongs to DetectIdDevice, which has just stored the address that both
    // initialisers write to.
    if (found != 0) {
        if ((context->FoundDevices & kFoundD8Flagged) == 0) {
            InitI2cDeviceA(context);
        } else {
            InitI2cDeviceB(context);
        }
    }
    detect.DetectC0Device(context, &found);
    return context->Status;
}

ChipStatus DetectTvEncoder(ChipContext* context, uint8_t* found) {
    *found = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t version = 0;
    // The last step of the sequence reads one byte, and that byte is kept as the version.
    const uint8_t address = FindAddress(context, kEncoderProbe, &version);
    if (address == 0) {
        // An absent encoder clears what an earlier detection may have stored, including both forms
        // of its FoundDevices bit.
        context->EncoderAddress = 0;
        context->EncoderVersion = 0;
        context->FoundDevices &= ~(kFoundEncoder | kFoundEncoderOption);
        return context->Status;
    }
    context->EncoderAddress = address;
    context->EncoderVersion = version;
    context->FoundDevices |= Choose(context, kBoardOptionEncoder, kFoundEncoderOption, kFoundEncoder);
    *found = 1;
    return context->Status;
}

ChipStatus DetectD8Device(ChipContext* context, uint8_t* found) {
    *found = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t read = 0;
    const uint8_t address = FindAddress(context, kD8Probe, &read);
    // Stored even when it is 0, which is how the two flag functions learn that no device answered.
    context->D8DeviceAddress = address;
    // 0xDA and 0xDC give 1; 0xD8, 0xDE and no device give 0.
    context->D8DeviceFlag = address == 0xDA || address == 0xDC ? 1 : 0;
    *found = address != 0 ? 1 : 0;
    return context->Status;
}

// Does no bus access: it turns the address and flag left by DetectD8Device into bit 5 or 6, so it
// must run after it.
ChipStatus SetD8DeviceFlags(ChipContext* context, uint8_t* found) {
    *found = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (context->D8DeviceAddress == 0) {
        context->FoundDevices &= ~(kFoundD8Flagged | kFoundD8Plain);
        return context->Status;
    }
    context->FoundDevices |= context->D8DeviceFlag != 0 ? kFoundD8Flagged : kFoundD8Plain;
    *found = 1;
    return context->Status;
}

// Repeats the flagging in bits 9 and 10, but takes the board option into account. A device at 0xDE
// sets bit 10; one at 0xDC sets bit 9 only if kBoardOptionD8 is clear. With that option set, a
// flagged device reports found 0 and leaves the bits as they are.
ChipStatus SetD8DeviceFlagsHigh(ChipContext* context, uint8_t* found) {
    *found = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (context->D8DeviceAddress == 0) {
        context->FoundDevices &= ~(kFoundD8FlaggedHigh | kFoundD8PlainHigh);
    } else if (context->D8DeviceFlag == 0) {
        context->FoundDevices |= kFoundD8PlainHigh;
        *found = 1;
    } else if ((context->BoardOptions & kBoardOptionD8) == 0) {
        context->FoundDevices |= kFoundD8FlaggedHigh;
        *found = 1;
    }
    return context->Status;
}

ChipStatus Detect3E40Device(ChipContext* context, uint8_t* found) {
    *found = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if ((context->BoardOptions & kBoardOptionPinSix) != 0) {
        // Ask the device, then let the pin go and see whether it holds it.
        UpdateReg8(context, kRegPinSixSelect, 0xFF, kPinSixSelect);
        // The request is made by clearing the bit, and only between selecting and deselecting the
        // device.
        UpdateReg8(context, kRegPinSixControl, Not(kPinSixAsk), 0);
        UpdateReg8(context, kRegPinSixSelect, Not(kPinSixSelect), 0);
        // The direction bit is cleared before the data is read, so that the level seen is not one
        // driven from this side.
        DacUpdateIndexed(context, kDacPinDirection, Not(kPinSix), 0);
        uint8_t pins = kPinSix;
        // The pin starts out as high, which means absent, so a read that leaves the byte alone is
        // not taken for a device. Present means that the pin reads low.
        context->Services.Dac->DacReadIndexed(context, kDacPinData, &pins);
        if ((pins & kPinSix) == 0 && !IsChipError(context->Status)) {
            context->FoundDevices |= kFoundPinSix;
            *found = 1;
            // A release pulse while it is selected lets the pin go again.
            UpdateReg8(context, kRegPinSixSelect, 0xFF, kPinSixSelect);
            // Set and then cleared to form the pulse; the select bit is dropped only afterwards.
            UpdateReg8(context, kRegPinSixControl, 0xFF, kPinSixRelease);
            UpdateReg8(context, kRegPinSixControl, Not(kPinSixRelease), 0);
            UpdateReg8(context, kRegPinSixSelect, Not(kPinSixSelect), 0);
            return context->Status;
        }
    }
    // Reached when the board lacks the option as well as when the pin stayed high or an error came
    // up; the success path has already returned.
    context->FoundDevices &= ~(kFoundPinSixCleared | kFoundPinSix);
    return context->Status;
}

ChipStatus DetectSecondDevicePort(ChipContext* context, uint8_t* found) {
    *found = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t read = 0;
    const uint8_t address = FindAddress(context, kPortProbe, &read);
    // No port device: the same output may be a register chip instead, so that probe takes over and
    // fills in found.
    if (address == 0) {
        return context->Services.Detection->DetectSecondDeviceChip(context, found);
    }
    context->SecondDeviceAddress = address;
    // An id of 0 marks the port type; SecondDeviceEnable chooses between port byte and registers
    // by it.
    context->SecondDeviceId = 0;
    context->FoundDevices |=
        Choose(context, kBoardOptionSecondDevice, kFoundSecondDeviceOption, kFoundSecondDevice);
    *found = 1;
    return context->Status;
}

ChipStatus DetectSecondDeviceChip(ChipContext* context, uint8_t* found) {
    *found = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t read = 0;
    uint32_t id = 0;
    const SecondOutputServiceTable* second = context->Services.SecondOutput;
    // The address is probed first, whether or not there is a second-output table. Without the
    // table the id stays 0 and the chip counts as absent.
    if (FindAddress(context, kSecondChipProbe, &read) != 0 && second != nullptr) {
        // The id registers are read at the device's own address.
        context->SecondDeviceAddress = kSecondChipAddress;
        second->SecondDeviceReadId(context, &id);
        // An answer at the address is not enough. An id of 0x50001, for example, is treated like
        // no device at all.
        if (id != kSecondChipIdA && id != kSecondChipIdB) {
            id = 0;
        }
    }
    context->SecondDeviceId = id;
    if (id == 0) {
        context->SecondDeviceAddress = 0;
        context->FoundDevices &= ~(kFoundSecondDevice | kFoundSecondDeviceOption);
        return context->Status;
    }
    context->SecondDeviceAddress = kSecondChipAddress;
    context->FoundDevices |=
        Choose(context, kBoardOptionSecondDevice, kFoundSecondDeviceOption, kFoundSecondDevice);
    *found = 1;
    return context->Status;
}

ChipStatus DetectIdDevice(ChipContext* context, uint8_t* found) {
    *found = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    constexpr uint8_t kIdDeviceAddresses[] = {0x80, 0x84, 0x88};
    // Cleared first, so that a search without a result does not leave an earlier device's address
    // or id behind.
    context->IdDeviceAddress = 0;
    context->IdDeviceId = 0;
    for (uint8_t address : kIdDeviceAddresses) {
        uint32_t id = 0;
        ReadI2cDeviceId(context, address, &id);
        // Any non-zero id counts, even if only one half is non-zero, and the first address that
        // gives one ends the search. With an error held, ReadI2cDeviceId returns without touching
        // id, so the remaining rounds find 0.
        if (id != 0) {
            context->IdDeviceAddress = address;
            context->IdDeviceId = id;
            *found = 1;
            break;
        }
    }
    return context->Status;
}

ChipStatus DetectC0Device(ChipContext* context, uint8_t* found) {
    *found = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t read = 0;
    // The byte read is not used; the address answering the whole sequence is the proof of
    // presence.
    const uint8_t address = FindAddress(context, kC0Probe, &read);
    context->C0DeviceAddress = address;
    if (address == 0) {
        context->FoundDevices &= ~(kFoundC0 | kFoundC0Option);
        return context->Status;
    }
    context->FoundDevices |= Choose(context, kBoardOptionC0, kFoundC0Option, kFoundC0);
    *found = 1;
    return context->Status;
}

ChipStatus Detect40Device(ChipContext* context, uint8_t* found) {
    *found = 0;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint8_t read = 0;
    const uint8_t address = FindAddress(context, kPort40Probe, &read);
    // Holds 0x40 or 0, as the probe has a single address.
    context->PortDeviceAddress = address;
    if (address == 0) {
        context->FoundDevices &= ~kFoundPort40;
        return context->Status;
    }
    context->FoundDevices |= kFoundPort40;
    *found = 1;
    return context->Status;
}
