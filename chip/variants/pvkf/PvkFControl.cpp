// PvkF's display start on either head, the head's start offset, the board-control dispatcher
// and the peripherals with the output capabilities they give.
#include "chip/crtc/CrtcRegs.h"
#include "chip/detect/DetectServices.h"
#include "chip/detect/DeviceServices.h"
#include "chip/platform/RegAccess.h"
#include "chip/tv/TvEncoderAccess.h"
#include "chip/variants/pvkf/PvkFAccess.h"

namespace {

using namespace pvkf;

// Moves either head's display start and turns the devices found on the board into output
// capabilities. PvkFInitBoardPeripherals runs Detect, or ForgetPeripherals when the BIOS bit is
// clear, then builds OutputCapabilities from FoundDevices. PvkFBoardControl changes the
// second-head lock and asks the op table to initialise the peripherals again, so that the
// capabilities follow. PvkFSetHeadStartOffset stores an offset in CurrentMode, from which
// PvkFSetDisplayStart works out the CRTC address. An error already in context->Status makes the
// entry points return it without further work.
constexpr uint8_t kCrtcExt8 = 8;
constexpr uint8_t kExt0Keep = 0xB0;  // bits 4, 5 and 7

constexpr uint32_t kPictureMaskLevels = 0x0C;
constexpr uint8_t kBiosPeripheralByte = 93;
constexpr uint8_t kBiosPeripherals = 1u << 5;
constexpr uint8_t kBiosNoLinkedBus = 1u << 2;
// Clears bits 5-16 and 18. Bit 17, kFoundLinkedBus, survives, but the capability code looks at it
// only when an encoder bit (7 or 8) is set, and those are cleared here.
constexpr uint32_t kFoundKeptWithout = 0xFFFA001F;
constexpr uint32_t kFoundLinkedBus = 1u << 17;
constexpr uint32_t kFoundExternalTv = 0x60000;  // bits 17-18
constexpr uint32_t kFoundD8Any = kFoundD8Flagged | kFoundD8Plain;
constexpr uint32_t kFoundC0Any = kFoundC0 | kFoundC0Option;

constexpr uint32_t kSecondDeviceLimitKhz = 110000;
constexpr uint32_t kOutputsBase = 0x11;
constexpr uint32_t kOutputsSecondDevice = 0x30015;
constexpr uint32_t kOutputsEncoder = 0xB0008;
constexpr uint32_t kOutputsEncoderSecond = 2;
constexpr uint32_t kOutputsFeature = 0x40000;
// Drops bits 1-4 and 16-19, which leaves just bit 0 of the values built in
// PvkFInitBoardPeripherals.
constexpr uint32_t kOutputsLockedKeep = 0xFFF0FFE1;
constexpr uint32_t kOutputsTvBit = 1u << 3;
constexpr uint32_t kOutputsTvFlag = 0x100000;

// The same bus is reached through different device addresses by revision: 0x74 means bus 6 on
// revision 0 but gives 0xFF, no known bus, on later ones.
uint8_t SecondMonitorBusOf(const ChipContext* context) {
    const uint8_t address = context->SecondDeviceAddress;
    if (context->Revision == 0) {
        return address == 0x74 || address == 0x44 ? 6 : 0xFF;
    }
    if (address == 0x4E || address == 0x4C) {
        return 6;
    }
    return address == 0x70 ? 0 : 0xFF;
}

// Order matters: the linked-bus choice and the IdDevice set-up read FoundDevices bits, so the
// encoder and D8 steps come first.
void Detect(ChipContext* context) {
    DetectionServiceTable* detect = context->Services.Detection;
    uint8_t found = 0;
    detect->DetectTvEncoder(context, &found);
    detect->DetectD8Device(context, &found);
    // found is not cleared between the two calls above, so this tests what both of them leave in
    // it.
    if (found != 0) {
        detect->SetD8DeviceFlags(context, &found);
    }
    detect->Detect3E40Device(context, &found);
    detect->SetD8DeviceFlagsHigh(context, &found);
    found = 0;
    detect->DetectSecondDevicePort(context, &found);
    if (found != 0) {
        context->SecondMonitorBus = SecondMonitorBusOf(context);
    }
    found = 0;
    detect->Detect40Device(context, &found);
    if (found != 0) {
        // A device found here takes the linked lines itself, on bus 4 up to revision 1 and bus 7
        // from revision 2, so the linked-bus flag goes.
        context->LinkedLinesBus = context->Revision <= 1 ? 4 : 7;
        context->FoundDevices &= ~kFoundLinkedBus;
    } else if (context->Revision >= 1 && (context->FoundDevices & kFoundEncoder) != 0) {
        // Without that device, an encoder on revision 1 or later gets bus 5, unless a flagged D8
        // device and the BIOS bit together rule it out. On revision 0 both the flag and the bus
        // number stay as they were.
        const bool noLinkedBus = (context->FoundDevices & kFoundD8Flagged) != 0 &&
                                 (context->BiosParams[kBiosPeripheralByte] & kBiosNoLinkedBus) != 0;
        if (noLinkedBus) {
            context->FoundDevices &= ~kFoundLinkedBus;
        } else {
            context->FoundDevices |= kFoundLinkedBus;
            context->LinkedLinesBus = 5;
        }
    }
    found = 0;
    detect->DetectIdDevice(context, &found);
    if (found != 0) {
        if ((context->FoundDevices & kFoundD8Flagged) != 0) {
            InitI2cDeviceB(context);
        } else {
            InitI2cDeviceA(context);
        }
    }
    detect->DetectC0Device(context, &found);
}

// The bus numbers are left alone; only addresses, ids and found bits are reset.
void ForgetPeripherals(ChipContext* context) {
    context->EncoderAddress = 0;
    context->EncoderVersion = 0;
    context->D8DeviceAddress = 0;
    context->D8DeviceFlag = 0;
    context->SecondDeviceAddress = 0;
    context->IdDeviceAddress = 0;
    context->IdDeviceId = 0;
    context->C0DeviceAddress = 0;
    context->PortDeviceAddress = 0;
    context->SecondDeviceId = 0;
    context->FoundDevices &= kFoundKeptWithout;
}

}  // namespace

// A head above 1 is ignored and reports no new error. Head 1 goes to the second CRTC's service, or
// nowhere while the second head is locked; head 0 is programmed here.
ChipStatus PvkFSetDisplayStart(ChipContext* context, uint32_t x, uint32_t y, uint32_t head) {
    if (IsChipError(context->Status) || head > 1) {
        return context->Status;
    }
    if (head == 1) {
        if (!SecondHeadLocked(context)) {
            context->Services.Crtc2->Crtc2SetStartAddress(context, x, y);
        }
        return context->Status;
    }
    ModeRecord& current = context->CurrentMode[0];
    // Only the start's low 22 bits reach the CRTC; the sum is kept wide so that a large pitch
    // or offset cannot wrap into a small start.
    uint64_t start = uint64_t{current.Pitch} * y + current.StartOffset + x;
    // Turns a pixel count into units of 8 bytes. With a pitch of 1024, y = 10, x = 16, no offset
    // and 32 bits per pixel, 10256 pixels become 5128, or 0x1408.
    switch (current.BitsPerPixel) {
    case 15:
    case 16: start /= 4; break;
    case 24: start = start * 3 / 8; break;
    case 32: start /= 2; break;
    default: start /= 8; break;
    }
    const uint32_t address = static_cast<uint32_t>(start & 0x3FFFFF);
    UpdateIndexed8(context, kRegCrtcExtIndex, kCrtcExt8, 0xFE,
                   static_cast<uint8_t>((address >> 21) & 1));
    WriteCrtc(context, kCrtcStartLow, static_cast<uint8_t>(address));
    WriteCrtc(context, kCrtcStartHigh, static_cast<uint8_t>(address >> 8));
    // Address bits 16-19 go to bits 0-3 and bit 20 to bit 6; bit 21 went to extension register 8
    // above. Address 0x312345 gives 0x41 here, 1 there, 0x23 in the high byte and 0x45 in the low
    // one.
    UpdateIndexed8(context, kRegCrtcExtIndex, kCrtcExt0, kExt0Keep,
                   static_cast<uint8_t>(((address >> 16) & 0xF) | ((address >> 20) & 1) << 6));
    // After a failed write the record keeps the last start that was set without error.
    if (!IsChipError(context->Status)) {
        current.DisplayStartX = x;
        current.DisplayStartY = y;
    }
    return context->Status;
}

// The offset is tried on a copy, so a mode that fails the memory check leaves CurrentMode
// untouched.
ChipStatus PvkFSetHeadStartOffset(ChipContext* context, uint32_t offset, uint32_t head) {
    if (IsChipError(context->Status) || head > 1) {
        return context->Status;
    }
    ModeRecord copy = context->CurrentMode[head];
    copy.StartOffset = offset;
    PvkFCheckModeMemory(context, &copy);
    if (!IsChipError(context->Status)) {
        // Must come before the call below, which reads StartOffset from CurrentMode.
        context->CurrentMode[head] = copy;
        PvkFSetDisplayStart(context, 0, 0, head);
    }
    return context->Status;
}

// The meaning of argument depends on code: a 32-bit value for 1-4, a single byte for 100 and a
// whole ModeRecord for 101-103. The other codes ignore it.
ChipStatus PvkFBoardControl(ChipContext* context, uint32_t code, uint32_t* argument) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const bool known = code == 1 || code == 2 || code == 3 || code == 4 || code == 100 ||
                       code == 101 || code == 102 || code == 103 || code == 201 ||
                       code == 202 || code == 301 || code == 302;
    if (!known) {
        return SetStatus(context, kPvkFBoardControlCode);
    }
    const bool needsArgument = code <= 4 || (code >= 100 && code <= 103);
    // A null argument makes the request do nothing, and no new error is recorded.
    if (needsArgument && argument == nullptr) {
        return context->Status;
    }
    ChipOpTable& ops = context->Ops;
    ModeRecord* mode = reinterpret_cast<ModeRecord*>(argument);
    switch (code) {
    case 1: return Table(context)->PvkFSetConfigField50(context, *argument);
    case 2:
        if (context->IdDeviceAddress == 0 && HasEncoder(context) &&
            (context->FoundDevices & kFoundC0Any) != 0) {
            TvToggleControlB9(context, *argument);
        }
        return context->Status;
    case 3: *argument = context->SystemClock.Words[0]; return context->Status;
    case 4: {
        SystemClockRecord clock{};
        clock.Words[0] = *argument;
        clock.Words[2] = context->SystemClock.Words[2];
        clock.Words[3] = context->SystemClock.Words[3];
        clock.Words[4] = context->SystemClock.Words[4] & 0xFFFF;
        // The clock is remembered as the user's before it is programmed, so the record and its
        // capability bit stay even if programming fails.
        context->UserSystemClock = clock;
        context->Capabilities |= kCapUserSystemClock;
        return Table(context)->PvkFSetSystemClock(context, &clock);
    }
    case 100: return ops.TvSetStandard(context, *reinterpret_cast<uint8_t*>(argument));
    case 101: return ops.SetMode(context, mode);
    case 102: return ops.CheckModeMemory(context, mode);
    case 103: return ops.CheckModeClock(context, mode);
    case 201:
        // The lock bit has to change first, because the peripheral step reads it to decide on
        // detection and to mask the outputs.
        context->Capabilities |= kCapPvkFSecondHeadLocked;
        return ops.InitBoardPeripherals(context);
    case 202:
        context->Capabilities &= ~kCapPvkFSecondHeadLocked;
        return ops.InitBoardPeripherals(context);
    case 301: return EncoderCopyReg16Levels(context);
    default: return ops.TvSetPictureSettings(context, context->TvPictureSettings, kPictureMaskLevels);
    }
}

ChipStatus PvkFInitBoardPeripherals(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // The BIOS bit wins over the lock: without it the devices are forgotten even when the second
    // head is locked. With it, a locked head skips detection and keeps the earlier FoundDevices.
    if ((context->BiosParams[kBiosPeripheralByte] & kBiosPeripherals) == 0) {
        ForgetPeripherals(context);
    } else if (!SecondHeadLocked(context)) {
        Detect(context);
    }
    const uint32_t found = context->FoundDevices;
    uint32_t outputs = kOutputsBase;
    if ((found & 0x6000) != 0) {
        for (int i = 0; i < 5; ++i) {
            context->Head2ClockLimits[i] = kSecondDeviceLimitKhz;
        }
        // Replaces the base value rather than adding to it; 0x30015 already contains 0x11.
        outputs = kOutputsSecondDevice;
    }
    if ((found & 0x180) != 0) {
        outputs |= kOutputsEncoder;
        if ((found & kFoundExternalTv) != 0) {
            outputs |= kOutputsEncoderSecond;
        }
    }
    if ((outputs & kOutputFeatureBit) != 0 && (found & kFoundD8Any) == 0) {
        outputs |= kOutputsFeature;
    }
    if (SecondHeadLocked(context)) {
        outputs &= kOutputsLockedKeep;
    }
    // Tested after the lock mask, which clears bit 3, so a locked board never gets the flag. An
    // encoder alone gives 0x11 | 0xB0008 = 0xB0019 and then at least 0x1B0019; locked, the result
    // is 1.
    if ((outputs & kOutputsTvBit) != 0) {
        outputs |= kOutputsTvFlag;
    }
    context->OutputCapabilities = outputs;
    return context->Status;
}

// Reads neither mode, so any pair passes and an earlier error is handed on.
ChipStatus PvkFCheckDualHeadBandwidth(ChipContext* context, ModeRecord*, ModeRecord*) {
    return context->Status;
}

ChipStatus PvkFModeNoOp(ChipContext* context, ModeRecord*) { return context->Status; }
