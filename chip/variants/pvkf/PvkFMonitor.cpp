// PvkF's monitor EDID readers: the analog monitor on bus 0 (woken with the start-up mode when
// it does not answer), the second analog monitor on the linked-lines bus and the digital
// monitor behind the second output device.
#include "chip/crtc/Crtc2Regs.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/dac/DacRegs.h"
#include "chip/edid/EdidBlock.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"
#include "chip/variants/pvkf/PvkFAccess.h"

namespace {

using namespace pvkf;

// Reads monitor EDID over three routes, chosen by code in PvkFReadMonitorEdid through the service
// table. Each reader tries the bus as it stands and judges success by the EDID flag in the Monitor
// record. The two analog readers can then start a built-in mode, try again for longer and switch
// off what they started. The second analog and the digital reader share Monitor[1], and take their
// bus numbers from LinkedLinesBus and SecondMonitorBus in the context.
constexpr uint32_t kAnalogBus = 0;
constexpr uint8_t kEdidAddress = 0xA0;
constexpr uint8_t kDigitalAddresses[] = {0xA6, 0xA2, 0xA0};
constexpr uint32_t kFirstTries = 3;
constexpr uint32_t kWakeTries = 16;
constexpr uint32_t kLoadSettleUs = 35000;
constexpr uint32_t kLoadedRetryUs = 200000;
constexpr uint32_t kShortRetryUs = 1;
constexpr uint8_t kE1SyncsOff = 0x30;
constexpr uint32_t kPortAllReleased = 0x7F;
constexpr uint8_t kPortDigitalDdc = 0x20;
constexpr uint32_t kControlDdcSelect = 1u << 6;
// kPvkFSecondAnalog, kPvkFExternal and kPvkFHead2 together: bits 27, 22 and 19.
constexpr uint32_t kSecondAnalogFlags = 0x8480000;

bool HasEdid(const ChipContext* context, int head) {
    return (context->Monitor[head].Words[kMonFlags] & kMonHasEdid) != 0;
}

// Only the flags differ from the start-up mode; they select the head and output that PvkFSetMode
// drives.
ChipStatus SetBuiltInMode(ChipContext* context, uint32_t flags) {
    ModeRecord mode = BuiltInStartUpMode();
    mode.Flags = flags;
    return Table(context)->PvkFSetMode(context, &mode);
}

}  // namespace

// An unknown code reads nothing and returns the current status.
ChipStatus PvkFReadMonitorEdid(ChipContext* context, uint32_t code) {
    PvkFServiceTable* pvkF = Table(context);
    switch (code) {
    case 0: return pvkF->PvkFReadAnalogMonitorEdid(context);
    case 1: return pvkF->PvkFReadSecondMonitorEdid(context);
    case 2: return pvkF->PvkFReadDigitalMonitorEdid(context);
    default: return context->Status;
    }
}

// Once it starts work it returns kChipOk, so the outcome has to be read from Monitor[0]'s flags.
ChipStatus PvkFReadAnalogMonitorEdid(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    EdidServiceTable* edid = context->Services.Edid;
    edid->ReadEdidBlock(context, 0, kAnalogBus, kEdidAddress, kFirstTries, 0);
    if (!HasEdid(context, 0)) {
        uint8_t running = 0;
        context->Services.Crtc1->IsTimingRunning(context, &running);
        uint32_t& flags = context->Monitor[0].Words[kMonFlags];
        uint32_t between = kShortRetryUs;
        // With no timing running, a mode is needed before the load on the DAC can be sensed.
        // Timing that already runs is left alone, and the monitor is taken as present without
        // sensing.
        if (running == 0) {
            SetBuiltInMode(context, BuiltInStartUpMode().Flags);
            uint8_t loaded = 0;
            context->Services.Dac->SenseMonitorLoad(context, &loaded);
            if (loaded != 0) {
                flags |= kMonitorPresent;
                WaitMicroseconds(context, kLoadSettleUs);
                between = kLoadedRetryUs;
            } else {
                flags &= ~kMonitorPresent;
            }
        } else {
            flags |= kMonitorPresent;
        }
        // Skips the 16 further tries when no load was sensed.
        if ((flags & kMonitorPresent) != 0) {
            edid->ReadEdidBlock(context, 0, kAnalogBus, kEdidAddress, kWakeTries, between);
        }
        // Undoes only a mode set above; a screen that was already running stays on.
        if (running == 0) {
            context->Services.Dac->ScreenOff(context);
            UpdateIndexed8(context, kRegCrtcExtIndex, kCrtcExt1, 0xFF, kE1SyncsOff);
        }
    }
    // A first monitor that does not answer is no error of the caller's.
    context->Status = kChipOk;
    return context->Status;
}

// Unlike the first monitor's reader, this one leaves errors in the status for the caller.
ChipStatus PvkFReadSecondMonitorEdid(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    EdidServiceTable* edid = context->Services.Edid;
    context->PortShadow = kPortAllReleased;
    const uint32_t bus = context->LinkedLinesBus;
    edid->ReadEdidBlock(context, 1, bus, kEdidAddress, kFirstTries, 0);
    if (HasEdid(context, 1)) {
        return context->Status;
    }
    uint8_t connected = 0;
    context->Ops.TvSenseConnection(context, &connected);
    // The sense result is taken from context->TvSense; zero means nothing is connected and no mode
    // is worth setting.
    if (IsChipError(context->Status) || context->TvSense == 0) {
        return context->Status;
    }
    const uint32_t outputs = (ReadDac(context, kDacMiscControl) >> 1) & 3;
    // The second head is borrowed only while its CRTC is off and the two DAC output bits are
    // equal. A register value of 0x06 gives 3 and allows it; 0x02 gives 1 and does not, leaving
    // quick retries on the present state.
    const bool setHere = (ReadReg32(context, kRegCrtc2Control) & kCrtc2On) == 0 &&
                         (outputs == 0 || outputs == 3);
    uint32_t between = kShortRetryUs;
    if (setHere) {
        SetBuiltInMode(context, kSecondAnalogFlags);
        WaitMicroseconds(context, kLoadSettleUs);
        between = kLoadedRetryUs;
    }
    edid->ReadEdidBlock(context, 1, bus, kEdidAddress, kWakeTries, between);
    // Turns the second head off again, as it was before the borrowed mode.
    if (setHere) {
        SetBuiltInMode(context, kPvkFHead2OffFlags);
    }
    return context->Status;
}

ChipStatus PvkFReadDigitalMonitorEdid(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t control = ReadReg32(context, kRegControl);
    // The select bit stays clear during the reads; the full old value is kept in control for the
    // end.
    WriteReg32(context, kRegControl, control & ~kControlDdcSelect);
    uint8_t port = 0;
    context->Services.SecondOutput->SecondDeviceReadByte(context, &port);
    // The port image starts from the device's current byte, with bit 5 added for the DDC reads.
    context->PortShadow = uint32_t{port} | kPortDigitalDdc;
    for (uint8_t address : kDigitalAddresses) {
        // Tested before each address, so the first EDID found ends the search, and a flag already
        // set on entry means no read at all.
        if (HasEdid(context, 1)) {
            break;
        }
        context->Services.Edid->ReadEdidBlock(context, 1, context->SecondMonitorBus, address,
                                              kFirstTries, kShortRetryUs);
    }
    // The register is the chip's own: it goes back whatever the reads reported.
    const ChipStatus held = context->Status;
    // The error is set aside for the write and then put back, so the caller still sees what the
    // reads reported.
    context->Status = kChipOk;
    WriteReg32(context, kRegControl, control);
    context->Status = held;
    return context->Status;
}
