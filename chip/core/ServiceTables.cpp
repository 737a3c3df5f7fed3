// The process-wide service tables. Null entries belong to later groups of the layer; no
// variant is bound to a table whose code would call them.
#include "chip/core/ServiceTables.h"

#include <cstring>

#include "chip/bios/BiosServices.h"
#include "chip/core/ChipContext.h"
#include "chip/crtc/CrtcServices.h"
#include "chip/detect/DetectServices.h"
#include "chip/detect/DeviceServices.h"
#include "chip/dac/DacServices.h"
#include "chip/edid/EdidServices.h"
#include "chip/i2c/I2cEngine.h"
#include "chip/i2c/I2cLines.h"
#include "chip/monitor/MonitorServices.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/pll/PllServices.h"
#include "chip/tv/TvEncoderAccess.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"

BoardServiceTable g_boardServices = {
    .CombineStatus = CombineStatus,
    .SetStatus = SetStatus,
    .SaveVgaState = SaveVgaState,
    .RestoreVgaState = RestoreVgaState,
    .ReadBiosParameterBlock = ReadBiosParameterBlock,
};

PlatformServiceTable g_platformServices = {
    .PciConfigReadByte = PciConfigReadByte,
    .PciConfigReadDword = PciConfigReadDword,
    .PciConfigWriteByte = PciConfigWriteByte,
    .PciConfigWriteDword = PciConfigWriteDword,
    .MapRegisterAperture = MapRegisterAperture,
    .UnmapRegisterAperture = UnmapRegisterAperture,
    .RegReadByte = RegReadByte,
    .RegReadDword = RegReadDword,
    .RegWriteByte = RegWriteByte,
    .RegWriteDword = RegWriteDword,
    .MapFrameBuffer = MapFrameBuffer,
    .UnmapFrameBuffer = UnmapFrameBuffer,
    .FrameBufferReadByte = FrameBufferReadByte,
    .FrameBufferReadDword = FrameBufferReadDword,
    .FrameBufferWriteByte = FrameBufferWriteByte,
    .FrameBufferWriteDword = FrameBufferWriteDword,
    .PlatformBiosBlockHook = PlatformBiosBlockHook,
    .PlatformEdidHook = PlatformEdidHook,
    .PlatformCapabilityHook = PlatformCapabilityHook,
};

DacServiceTable g_dacServices = {
    .DacPowerUp = DacPowerUp,
    .WaitVerticalRetrace = WaitVerticalRetrace,
    .IsScreenOn = IsScreenOn,
    .ScreenOff = ScreenOff,
    .ScreenOn = ScreenOn,
    .ProgramPixelPll = ProgramPixelPll,
    .ProgramSystemPll = ProgramSystemPll,
    .DacSetPixelDepth = DacSetPixelDepth,
    .ComputePllParams = ComputePllParams,
    .DacReadIndexed = DacReadIndexed,
    .DacWriteIndexed = DacWriteIndexed,
    .SetI2cClockLine = SetI2cClockLine,
    .GetI2cClockLine = GetI2cClockLine,
    .GetI2cClockLineAlt = GetI2cClockLineAlt,
    .SetI2cDataLine = SetI2cDataLine,
    .GetI2cDataLine = GetI2cDataLine,
    .GetI2cDataLineAlt = GetI2cDataLineAlt,
    .GetI2cBusSpeed = GetI2cBusSpeed,
    .SetDisplayZoom = SetDisplayZoom,
    .SenseMonitorLoad = SenseMonitorLoad,
    .DacOutputOff = DacOutputOff,
    .CheckClockSeparation = CheckClockSeparation,
};

Crtc1ServiceTable g_crtc1Services = {
    .CheckDoubleScan = CheckDoubleScan,
    .CrtcSetTiming = CrtcSetTiming,
    .CrtcLockTimingRegs = CrtcLockTimingRegs,
    .CrtcUnlockTimingRegs = CrtcUnlockTimingRegs,
    .CrtcSetDisplayStart = CrtcSetDisplayStart,
    .CrtcSetPitch = CrtcSetPitch,
    .CrtcEnterNativeMode = CrtcEnterNativeMode,
    .CrtcSetMemoryPriority = CrtcSetMemoryPriority,
    .DisplayOff = DisplayOff,
    .DisplayOn = DisplayOn,
    .AdjustHTotalForFifo = AdjustHTotalForFifo,
    .IsTimingRunning = IsTimingRunning,
    .IsModeAlreadySet = IsModeAlreadySet,
};

Crtc2ServiceTable g_crtc2Services = {
    .Crtc2SetTiming = Crtc2SetTiming,
    .Crtc2SetStartAddress = Crtc2SetStartAddress,
    .Crtc2SetPitch = Crtc2SetPitch,
    .Crtc2SetPreload = Crtc2SetPreload,
    .Crtc2Stop = Crtc2Stop,
};

I2cServiceTable g_i2cServices = {
    .I2cTransfer = I2cTransfer,
    .I2cReadStep = I2cReadStep,
    .I2cWriteStep = I2cWriteStep,
    .I2cNackStep = I2cNackStep,
    .I2cStopStep = I2cStopStep,
    .I2cStop = I2cStop,
    .I2cStart = I2cStart,
    .I2cSendAck = I2cSendAck,
    .I2cSendNack = I2cSendNack,
    .I2cReadBits = I2cReadBits,
    .I2cWriteBits = I2cWriteBits,
    .I2cReadAck = I2cReadAck,
};

// The encoder register access; the TV output operations come with the TV output service.
TvServiceTable g_tvServices = {
    .TvGetModeTiming = nullptr,
    .TvGetModeTimingStep = nullptr,
    .TvAdjustOutput = nullptr,
    .TvGetPictureSettings = nullptr,
    .TvSetPictureSettings = nullptr,
    .TvLookupHead2Timing = nullptr,
    .TvCheckMode = nullptr,
    .TvCheckStandard = nullptr,
    .TvSetStandard = nullptr,
    .TvSelectConnector = nullptr,
    .TvSenseConnection = nullptr,
    .TvDisableOutput = nullptr,
    .TvProgramMode = nullptr,
    .TvProgramModeAlt = nullptr,
    .TvProgramFromMode = nullptr,
    .TvProgramCurrentMode = nullptr,
    .TvProgramStandardOnlyB = nullptr,
    .TvToggleControlB9 = nullptr,
    .TvSetControlB9 = nullptr,
    .TvSelectOutputPath = nullptr,
    .ExtEncoderReadRegs = ExtEncoderReadRegs,
    .ExtEncoderWriteRegs = ExtEncoderWriteRegs,
    .PackEncoderField = PackEncoderField,
    .UnpackEncoderField = UnpackEncoderField,
    .TvWriteReg95 = nullptr,
    .TvEncoderSoftReset = nullptr,
    .EncoderWriteRegisterSet1 = EncoderWriteRegisterSet1,
    .EncoderWriteRegisterSet2 = EncoderWriteRegisterSet2,
    .EncoderSetUpdate = EncoderSetUpdate,
    .TvWriteRegB3 = nullptr,
    .TvWriteRegisterSet3 = nullptr,
    .TvWriteClockRegisters = nullptr,
    .TvPulseRegD4 = nullptr,
    .TvProgramFromModeB = nullptr,
    .TvApplyModeAdjustments = nullptr,
    .TvComputeAdjustments = nullptr,
    .TvCheckAdjustments = nullptr,
    .TvReadControlB9 = nullptr,
    .ReadPortDevice = ReadPortDevice,
    .WritePortDevice = WritePortDevice,
    .TvEncoderPllSearch = nullptr,
    .TvAlignRegAA = nullptr,
    .TvProgramHead2Native = nullptr,
    .TvLookupRegisterSet1 = nullptr,
    .TvLookupRegisterSet2 = nullptr,
    .TvLookupRegisterSet3 = nullptr,
    .TvBuildRegisterSet3 = nullptr,
    .TvLookupSetting6Record = nullptr,
    .TvLookupControlRecord = nullptr,
    .TvLookupRegisterSet3ByStandard = nullptr,
    .TvGetEncoderKind = nullptr,
    .TvWriteSetting6 = nullptr,
    .TvWriteWindow = nullptr,
    .TvWriteWindowChecked = nullptr,
    .TvWriteSetting5 = nullptr,
    .TvWriteLevelSetting = nullptr,
    .TvWriteLevelByFlags = nullptr,
    .TvWriteSubcarrier = nullptr,
    .TvWriteFlagBit0 = nullptr,
    .TvWriteSetting1 = nullptr,
    .TvApplySet2Variant = nullptr,
    .TvProgramStandardOnly = nullptr,
};

// The byte and register reads; enabling, routing and the chip's register 9 come with the
// output switching.
SecondOutputServiceTable g_secondOutputServices = {
    .SecondDeviceEnable = SecondDeviceEnable,
    .SecondDeviceRouteDac = SecondDeviceRouteDac,
    .SecondDeviceReadByte = SecondDeviceReadByte,
    .SecondDeviceWriteByte = SecondDeviceWriteByte,
    .SecondDeviceIsReady = nullptr,
    .SecondDeviceReadReg = SecondDeviceReadReg,
    .SecondDeviceWriteReg = SecondDeviceWriteReg,
    .SecondDeviceReadId = SecondDeviceReadId,
    .SecondDeviceSetReg9Mode = nullptr,
    .SecondDeviceCheckReg9 = nullptr,
};

DetectionServiceTable g_detectionServices = {
    .DetectPeripherals = DetectPeripherals,
    .DetectTvEncoder = DetectTvEncoder,
    .DetectD8Device = DetectD8Device,
    .DetectSecondDevicePort = DetectSecondDevicePort,
    .SetD8DeviceFlags = SetD8DeviceFlags,
    .DetectIdDevice = DetectIdDevice,
    .Detect3E40Device = Detect3E40Device,
    .SetD8DeviceFlagsHigh = SetD8DeviceFlagsHigh,
    .DetectC0Device = DetectC0Device,
    .Detect40Device = Detect40Device,
    .DetectSecondDeviceChip = DetectSecondDeviceChip,
};

// With the PvkG set.

EdidServiceTable g_edidServices = {
    .CountEdid1EstablishedModes = CountEdid1EstablishedModes,
    .CountEdid1StandardModes = CountEdid1StandardModes,
    .CountEdid1DetailedModes = CountEdid1DetailedModes,
    .GetEdid1EstablishedMode = GetEdid1EstablishedMode,
    .GetEdid1StandardMode = GetEdid1StandardMode,
    .GetEdid1DetailedMode = GetEdid1DetailedMode,
    .FindSmallestEdid1Mode = FindSmallestEdid1Mode,
    .FindLargestEdid1Mode = FindLargestEdid1Mode,
    .GetEdid1AspectClasses = GetEdid1AspectClasses,
    .DecodeEdid2TimingMap = DecodeEdid2TimingMap,
    .CountEdid2DetailedModes = CountEdid2DetailedModes,
    .CountEdid2TimingCodeModes = CountEdid2TimingCodeModes,
    .GetEdid2DetailedMode = GetEdid2DetailedMode,
    .GetEdid2TimingCodeMode = GetEdid2TimingCodeMode,
    .DetailedTimingToMode = DetailedTimingToMode,
    .TimingCodeToMode = TimingCodeToMode,
    .FindSmallestEdid2Mode = FindSmallestEdid2Mode,
    .FindLargestEdid2Mode = FindLargestEdid2Mode,
    .GetEdid2AspectClasses = GetEdid2AspectClasses,
    .ConvertEdid2ToEdid1 = ConvertEdid2ToEdid1,
    .GetAspectClass = GetAspectClass,
    .IdentifyMonitor = IdentifyMonitor,
    .DecodeMonitorInfo = DecodeMonitorInfo,
    .DecodeDetailedTimings = DecodeDetailedTimings,
    .CountEstablishedModes = CountEstablishedModes,
    .CountStandardModes = CountStandardModes,
    .CountDetailedModes = CountDetailedModes,
    .GetEstablishedMode = GetEstablishedMode,
    .GetStandardMode = GetStandardMode,
    .GetDetailedMode = GetDetailedMode,
    .DetectLinkedI2cLines = DetectLinkedI2cLines,
    .IdentifyMonitorHead0 = IdentifyMonitorHead0,
    .IdentifyMonitorHead1 = IdentifyMonitorHead1,
    .TvSenseConnectionNone = TvSenseConnectionNone,
    .ReadEdidBlock = ReadEdidBlock,
    .DdcReadTransfer = DdcReadTransfer,
    .FindSmallestMode = FindSmallestMode,
    .FindLargestMode = FindLargestMode,
    .GetAspectClasses = GetAspectClasses,
    .GetEdidVersion = GetEdidVersion,
};

// The PvkF set comes with its own work; until then its bind steps report the chip as not
// supported.
PvkFServiceTable g_pvkFServices = {
    .Slots0To9 = {},
    .PvkFMapApertures = ChipNotSupported,
    .PvkFProbeBoard = ChipNotSupported,
    .PvkFInstallOpTable = ChipNotSupported,
    .Slots13To53 = {},
};

namespace {

template <typename Table>
constexpr uint32_t SlotsOf() {
    static_assert(sizeof(Table) % sizeof(ChipService) == 0, "a table is pointer slots");
    return sizeof(Table) / sizeof(ChipService);
}

static_assert(SlotsOf<BoardServiceTable>() == 5, "board table");
static_assert(SlotsOf<PlatformServiceTable>() == 19, "platform table");
static_assert(SlotsOf<DacServiceTable>() == 22, "DAC table");
static_assert(SlotsOf<Crtc1ServiceTable>() == 13, "CRTC 1 table");
static_assert(SlotsOf<Crtc2ServiceTable>() == 5, "CRTC 2 table");
static_assert(SlotsOf<I2cServiceTable>() == 12, "I2C table");
static_assert(SlotsOf<TvServiceTable>() == 62, "TV table");
static_assert(SlotsOf<SecondOutputServiceTable>() == 10, "second output table");
static_assert(SlotsOf<DetectionServiceTable>() == 11, "detection table");
static_assert(SlotsOf<EdidServiceTable>() == 40, "EDID table");
static_assert(SlotsOf<PvkGServiceTable>() == 93, "PvkG table");
static_assert(SlotsOf<PvkFServiceTable>() == 54, "PvkF table");

struct KindTable {
    void* table;
    uint32_t slots;
};

KindTable TableOfKind(uint32_t kind) {
    switch (kind) {
    case kServiceKindPlatform: return {&g_platformServices, SlotsOf<PlatformServiceTable>()};
    case kServiceKindDac: return {&g_dacServices, SlotsOf<DacServiceTable>()};
    case kServiceKindCrtc1: return {&g_crtc1Services, SlotsOf<Crtc1ServiceTable>()};
    case kServiceKindCrtc2: return {&g_crtc2Services, SlotsOf<Crtc2ServiceTable>()};
    case kServiceKindI2c: return {&g_i2cServices, SlotsOf<I2cServiceTable>()};
    case kServiceKindTv: return {&g_tvServices, SlotsOf<TvServiceTable>()};
    case kServiceKindSecondOutput:
        return {&g_secondOutputServices, SlotsOf<SecondOutputServiceTable>()};
    case kServiceKindDetection: return {&g_detectionServices, SlotsOf<DetectionServiceTable>()};
    case kServiceKindEdid: return {&g_edidServices, SlotsOf<EdidServiceTable>()};
    case kServiceKindPvkG: return {&g_pvkGServices, SlotsOf<PvkGServiceTable>()};
    case kServiceKindPvkF: return {&g_pvkFServices, SlotsOf<PvkFServiceTable>()};
    default: return {nullptr, 0};
    }
}

}  // namespace

uint32_t ServiceSlotCount(uint32_t kind) { return TableOfKind(kind).slots; }

ChipStatus SetServiceSlot(ChipContext* context, uint32_t kind, uint32_t slot,
                          ChipService function) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const KindTable target = TableOfKind(kind);
    if (slot >= target.slots) {
        return context->Status;
    }
    // Every slot is one function pointer of the same size; the caller vouches that the
    // function has the slot's own type, as a C table of the layer would take it.
    std::memcpy(static_cast<unsigned char*>(target.table) + slot * sizeof(ChipService),
                &function, sizeof function);
    return context->Status;
}
