// Monitor EDID and board peripherals of PvkB, PvkD and PvkH: the primary monitor on bus 0
// (woken with the start-up mode when it does not answer), the second output's monitor behind
// the second output device, and the detection of the optional I2C devices.
#include "chip/core/ChipContext.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/detect/DetectServices.h"
#include "chip/detect/DeviceServices.h"
#include "chip/edid/EdidBlock.h"
#include "chip/monitor/MonitorServices.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"
#include "chip/variants/pvkbdh/ClassicChipValues.h"
#include "chip/variants/pvkbdh/PvkBdhOps.h"

namespace {

constexpr uint32_t kPrimaryBus = 0;
constexpr uint8_t kPrimaryAddress = 0xA0;
constexpr uint32_t kFirstTries = 3;
constexpr uint32_t kWakeTries = 16;
constexpr uint32_t kLoadSettleUs = 35000;
constexpr uint32_t kLoadedRetryUs = 200000;
constexpr uint32_t kSecondDelayUs = 1;
// Tried in this order until one of them yields an EDID.
constexpr uint8_t kSecondAddresses[] = {0xA6, 0xA2, 0xA0};
constexpr uint8_t kE1DisplayOff = 0x30;

// Bit 23 of the PCI class and revision word, the top bit of the subclass byte; it is clear for a
// VGA-compatible controller.
constexpr uint32_t kSubclassTopBit = 1u << 23;
constexpr uint8_t kPortSecondBus2 = 0x74;
constexpr uint8_t kPortSecondBus3 = 0x44;
constexpr uint32_t kFoundSecondDevices = kFoundSecondDevice | kFoundSecondDeviceOption;
constexpr uint32_t kFoundEncoders = kFoundEncoder | kFoundEncoderOption;
constexpr uint32_t kOutputsSecondDevice = 0x10005;
constexpr uint32_t kOutputsTvPvkH = 0x10009;
constexpr uint32_t kOutputsTvPvkD = 0x90009;
constexpr uint32_t kOutputsTvFlag = 0x100000;

// The monitor record is the only sign of success used here; the results returned by the reads are
// not looked at.
bool HasEdid(const ChipContext* context, int head) {
    return (context->Monitor[head].Words[0] & kMonHasEdid) != 0;
}

}  // namespace

// Tries the bus quickly first. If nothing answers and no timing is running, it sets the start-up
// mode, looks for a load on the DAC and reads again with more tries. Ops.SetMode must therefore be
// installed before this is called.
ChipStatus ClassicReadPrimaryEdid(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    EdidServiceTable* edid = context->Services.Edid;
    edid->ReadEdidBlock(context, 0, kPrimaryBus, kPrimaryAddress, kFirstTries, 0);
    if (!HasEdid(context, 0)) {
        uint8_t running = 0;
        // A display that is already running is left as it is: no mode is set, and nothing is
        // switched off afterwards.
        context->Services.Crtc1->IsTimingRunning(context, &running);
        uint8_t loaded = 0;
        if (running == 0) {
            ModeRecord startup = BuiltInStartUpMode();
            context->Ops.SetMode(context, &startup);
            context->Services.Dac->SenseMonitorLoad(context, &loaded);
        }
        // With no load sensed the 16 tries follow each other after 1 us, so an empty connector
        // costs little time. With a load, the monitor gets 35 ms to settle and 200 ms between
        // tries.
        uint32_t between = kSecondDelayUs;
        if (loaded != 0) {
            WaitMicroseconds(context, kLoadSettleUs);
            between = kLoadedRetryUs;
        }
        edid->ReadEdidBlock(context, 0, kPrimaryBus, kPrimaryAddress, kWakeTries, between);
        // Undoes the wake-up only if this call started the timing: screen off, then bits 4 and 5
        // of the extension register set.
        if (running == 0) {
            context->Services.Dac->ScreenOff(context);
            UpdateIndexed8(context, kRegCrtcExtIndex, kCrtcExt1, 0xFF, kE1DisplayOff);
        }
    }
    // Whatever the wake-up left, a monitor that did not answer is no error of the caller's.
    context->Status = kChipOk;
    return context->Status;
}

namespace {

// Reads the device's port byte into PortShadow, then looks for the monitor behind it. The read
// function is a parameter because PvkD takes it from the service table and PvkH calls it directly.
ChipStatus ReadSecondEdid(ChipContext* context, ChipStatus (*readByte)(ChipContext*, uint8_t*)) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // Starts at 0, so PortShadow gets a defined value even if the read stores nothing.
    uint8_t port = 0;
    readByte(context, &port);
    context->PortShadow = port;
    for (uint8_t address : kSecondAddresses) {
        // Checked before each address, so a head that already has an EDID is not read at all.
        if (HasEdid(context, 1)) {
            break;
        }
        // The bus is the one ClassicInitBoardPeripherals chose, so that has to run before this
        // read.
        context->Services.Edid->ReadEdidBlock(context, 1, context->SecondMonitorBus, address,
                                              kFirstTries, kSecondDelayUs);
    }
    return context->Status;
}

}  // namespace

ChipStatus PvkBReadMonitorEdid(ChipContext* context, uint32_t) {
    return ClassicReadPrimaryEdid(context);
}
ChipStatus PvkDReadPrimaryEdid(ChipContext* context) { return ClassicReadPrimaryEdid(context); }
ChipStatus PvkHReadPrimaryEdid(ChipContext* context) { return ClassicReadPrimaryEdid(context); }

ChipStatus PvkDReadSecondEdid(ChipContext* context) {
    return ReadSecondEdid(context, context->Services.SecondOutput->SecondDeviceReadByte);
}
ChipStatus PvkHReadSecondEdid(ChipContext* context) {
    return ReadSecondEdid(context, SecondDeviceReadByte);
}

// A code that is neither of the two is answered with the unchanged status and no error.
ChipStatus PvkDReadMonitorEdid(ChipContext* context, uint32_t code) {
    if (code == kEdidCodeFirstAnalog) {
        return PvkDReadPrimaryEdid(context);
    }
    if (code == kEdidCodeSecondDigital) {
        return PvkDReadSecondEdid(context);
    }
    return context->Status;
}

// Code 4, which head-0 identification asks on boards with a second output device, is not a
// monitor that PvkH reads: it answers with nothing, as PvkD does, instead of an error that
// would keep the analog monitor from being read.
ChipStatus PvkHReadMonitorEdid(ChipContext* context, uint32_t code) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    switch (code) {
    case kEdidCodeFirstAnalog: return PvkHReadPrimaryEdid(context);
    case kEdidCodeSecondDigital: return PvkHReadSecondEdid(context);
    case kEdidCodeFirstDigital: return context->Status;
    // Unlike PvkD, an unlisted code is reported.
    default: return SetStatus(context, kPvkHMonitorCode);
    }
}

// Runs the detections in a fixed order and draws three results from them: the bus of the second
// monitor, the set-up of the ID device and the output capabilities.
ChipStatus ClassicInitBoardPeripherals(ChipContext* context, ClassicKind kind) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const bool pvkD = kind == ClassicKind::kPvkD;
    // A PvkH whose subclass top bit is set is not searched, and its bus and output capabilities
    // stay as they were. PvkD is searched in any case.
    if (!pvkD && (ReadConfig(context, kPciClassRevision) & kSubclassTopBit) != 0) {
        return context->Status;
    }
    DetectionServiceTable* detect = context->Services.Detection;
    // One flag serves all detections, so each result must be used before the next call overwrites
    // it.
    uint8_t found = 0;
    detect->DetectTvEncoder(context, &found);
    detect->DetectD8Device(context, &found);
    if (found != 0) {
        detect->SetD8DeviceFlags(context, &found);
    }
    detect->Detect3E40Device(context, &found);
    detect->SetD8DeviceFlagsHigh(context, &found);
    detect->DetectSecondDevicePort(context, &found);
    if (found != 0) {
        const uint8_t port = context->SecondDeviceAddress;
        // Stays 0xFF when no rule fits. The order matters: port 0x74 gives bus 2 on both chips,
        // while port 0x44 gives bus 3 unless a PvkD has kFoundSecondDevice, which gives 0.
        uint8_t bus = 0xFF;
        if (port == kPortSecondBus2) {
            bus = 2;
        } else if (pvkD && (context->FoundDevices & kFoundSecondDevice) != 0) {
            bus = 0;
        } else if (port == kPortSecondBus3) {
            bus = 3;
        }
        context->SecondMonitorBus = bus;
    }
    detect->DetectIdDevice(context, &found);
    if (found != 0) {
        // Only a PvkD with the D8 flag takes the B set-up.
        if (pvkD && (context->FoundDevices & kFoundD8Flagged) != 0) {
            InitI2cDeviceB(context);
        } else {
            InitI2cDeviceA(context);
        }
    }
    detect->DetectC0Device(context, &found);
    const uint32_t devices = context->FoundDevices;
    // Output 1 alone is what remains when nothing was found. A second output device outranks an
    // encoder, so a board with both reports 0x10005.
    uint32_t outputs = 1;
    if ((devices & kFoundSecondDevices) != 0) {
        outputs = kOutputsSecondDevice;
    } else if ((devices & kFoundEncoders) != 0) {
        outputs = pvkD ? kOutputsTvPvkD : kOutputsTvPvkH;
    }
    // Tests the set just chosen and not the devices found, so an encoder hidden by a second device
    // does not count.
    if (pvkD && (outputs & kOutputTv) != 0) {
        outputs |= kOutputsTvFlag;
    }
    context->OutputCapabilities = outputs;
    return context->Status;
}

// PvkB searches for nothing and leaves its output capabilities alone.
ChipStatus PvkBInitBoardPeripherals(ChipContext* context) { return context->Status; }
ChipStatus PvkDInitBoardPeripherals(ChipContext* context) {
    return ClassicInitBoardPeripherals(context, ClassicKind::kPvkD);
}
ChipStatus PvkHInitBoardPeripherals(ChipContext* context) {
    return ClassicInitBoardPeripherals(context, ClassicKind::kPvkH);
}
