// The PvkF service table (kind 11) and the helpers its services share.
#include "chip/detect/DeviceServices.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"
#include "chip/tv/TvServices.h"
#include "chip/variants/pvkf/PvkFAccess.h"

// Binds the PvkF functions into tables of pointers, through which the mode and power code makes
// its calls, and supplies the small helpers they share. The named entries can be matched by eye,
// but the configuration routines are positional: RunConfiguration indexes them by PvkFConfigSlot,
// so their order must follow that enumeration. ScreenNoteOff and ScreenBack work as a pair around
// steps that must not be seen.
PvkFServiceTable g_pvkFServices = {
    .PvkFPowerUp = PvkFPowerUp,
    .PvkFInitMemoryController = PvkFInitMemoryController,
    .PvkFPowerControl = PvkFPowerControl,
    .PvkFCheckModeMemory = PvkFCheckModeMemory,
    .PvkFCheckModeClock = PvkFCheckModeClock,
    .PvkFModeNoOp = PvkFModeNoOp,
    .PvkFRestoreVga = PvkFRestoreVga,
    .PvkFSetMode = PvkFSetMode,
    .PvkFSetSystemClock = PvkFSetSystemClock,
    .PvkFSetDisplayStart = PvkFSetDisplayStart,
    .PvkFMapApertures = PvkFMapApertures,
    .PvkFProbeBoard = PvkFProbeBoard,
    .PvkFInstallOpTable = PvkFInstallOpTable,
    .PvkFComputePitch = PvkFComputePitch,
    .PvkFComputeStartOffset = PvkFComputeStartOffset,
    .PvkFProbeBoardDetails = PvkFProbeBoardDetails,
    .PvkFReadMonitorEdid = PvkFReadMonitorEdid,
    .PvkFReadAnalogMonitorEdid = PvkFReadAnalogMonitorEdid,
    .PvkFReadSecondMonitorEdid = PvkFReadSecondMonitorEdid,
    .PvkFReadDigitalMonitorEdid = PvkFReadDigitalMonitorEdid,
    .PvkFSetModeAlignment = PvkFSetModeAlignment,
    .PvkFSetDacOutputMode = PvkFSetDacOutputMode,
    .PvkFSetPixelClockSource = PvkFSetPixelClockSource,
    .PvkFWaitEngineIdle = PvkFWaitEngineIdle,
    .PvkFSetControlFields = PvkFSetControlFields,
    .PvkFGetOutputConfig = PvkFGetOutputConfig,
    .PvkFHead1OutputsOff = PvkFHead1OutputsOff,
    .PvkFHead2OutputsOff = PvkFHead2OutputsOff,
    .PvkFConfigRoutines = {
        PvkFConfigHead1Off,
        PvkFConfigHead1Analog,
        PvkFConfigHead1Digital,
        PvkFConfigHead1Second,
        PvkFConfigHead1Tv,
        PvkFConfigHead1AnalogDigital,
        PvkFConfigHead1AnalogSecond,
        PvkFConfigHead1AnalogTv,
        PvkFConfigHead2Off,
        PvkFConfigHead2Analog,
        PvkFConfigHead2Digital,
        PvkFConfigHead2Second,
        PvkFConfigHead2Tv,
        PvkFConfigHead2NativeTv,
        PvkFConfigHead2NativeTvRev0,
        PvkFConfigHead2AnalogDigital,
        PvkFConfigHead2AnalogSecond,
        PvkFConfigHead2AnalogTv,
        PvkFConfigHead2AnalogNativeTv,
        PvkFConfigHead2TvTiming,
    },
    .PvkFSetConfigField50 = PvkFSetConfigField50,
    .PvkFEnterNativeMode = PvkFEnterNativeMode,
    .PvkFBoardControl = PvkFBoardControl,
    .PvkFInitBoardPeripherals = PvkFInitBoardPeripherals,
    .PvkFComputeMemoryPriorities = PvkFComputeMemoryPriorities,
    .PvkFRemapApertures = PvkFRemapApertures,
};

// Held apart from the service table and not const, so an entry can be pointed elsewhere at run
// time.
PvkFOutsideServices g_pvkFOutside = {
    .SecondDevicePllSearch = SecondDevicePllSearch,
    .TvProgramStandardOnlyAlt = TvProgramStandardOnlyAlt,
};

namespace pvkf {

// The state is read before the screen goes off, and the result belongs in the matching ScreenBack
// call. If the query leaves the preset 0 alone, the screen counts as having been off and stays
// dark.
bool ScreenNoteOff(ChipContext* context) {
    uint8_t on = 0;
    context->Services.Dac->IsScreenOn(context, &on);
    context->Services.Dac->ScreenOff(context);
    return on != 0;
}

// The screen comes back on whatever the steps between reported.
void ScreenBack(ChipContext* context, bool on) {
    if (on) {
        // The pending error is set aside so ScreenOn does not see it, then put back, which also
        // drops any status ScreenOn itself reported.
        const ChipStatus held = context->Status;
        context->Status = kChipOk;
        context->Services.Dac->ScreenOn(context);
        context->Status = held;
    }
}

// Polls the low 12 bits of the second CRTC's line counter until they read 0. With firstOne set, a
// 0 counts only after a 1 was seen: readings 0, 1, 2, 0 succeed at the last one, without it at the
// first. The limit is a number of reads, not a time, and a timeout returns false without setting a
// status.
bool WaitLineCounter(ChipContext* context, bool firstOne) {
    bool seenOne = !firstOne;
    for (uint32_t read = 0; read < kRegisterPollReads; ++read) {
        const uint32_t line = ReadReg32(context, kRegCrtc2Counter) & 0xFFF;
        if (!seenOne) {
            seenOne = line == 1;
        } else if (line == 0) {
            return true;
        }
    }
    return false;
}

// 15-bit pixels occupy two bytes like 16-bit ones. Packed formats and unknown depths give 0, so a
// caller that multiplies or divides by the result has to handle that.
uint32_t BytesPerPixel(uint32_t bits) {
    switch (bits) {
    case 8: return 1;
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}

// These codes lie above 0xFFFF and so cannot be confused with a plain depth such as 32. The list
// has a gap: 0x60000 is not accepted, and Head2Factor then gives it no factor.
bool IsPackedFormat(uint32_t bits) {
    switch (bits) {
    case 0x20000:
    case 0x30000:
    case 0x40000:
    case 0x50000:
    case 0x70000:
    case 0x80000:
    case 0x90000:
    case 0xA0000: return true;
    default: return false;
    }
}

}  // namespace pvkf
