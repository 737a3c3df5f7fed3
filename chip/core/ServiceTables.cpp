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
#include "chip/tv/TvServices.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"

// The entries are function addresses, which are constants, so these tables are filled before any
// constructor of a global object runs. The designators have to follow the order of the struct's
// fields, and a field left out would become null without a compile error. TableOfKind knows no
// kind for this table, so SetServiceSlot cannot change its slots as it can those of kinds 1 to 11.
BoardServiceTable g_boardServices = {
    .CombineStatus = CombineStatus,
    .SetStatus = SetStatus,
    .SaveVgaState = SaveVgaState,
    .RestoreVgaState = RestoreVgaState,
    .ReadBiosParameterBlock = ReadBiosParameterBlock,
};

// A slot number is the position in this list, counted from 0: PciConfigReadByte is slot 0,
// RegReadByte slot 6 and PlatformCapabilityHook slot 18, the last. SetServiceSlot with kind 1 and
// slot 16 therefore replaces PlatformBiosBlockHook for the whole process.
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

// The I2C line functions stand here at slots 11 to 17, not in the I2C table. Five of them share
// name and type with slots 19 to 23 of ChipOpTable, so one function can serve both tables; the two
// Alt readers have no slot there.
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

// CrtcSetDisplayStart and CrtcSetPitch are slots 4 and 5 here, while their counterparts of the
// same types are slots 1 and 2 of the CRTC 2 table. A slot number therefore means nothing without
// its kind.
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

// These entries all have the type I2cService, so the compiler would accept two functions swapped.
// Only the matching of each designator with the function's name shows that an entry is in its
// place.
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

// TvProgramFromMode (slot 14) and TvProgramFromModeB (slot 33) have the same type, so exchanging
// them would compile. TvProgramStandardOnlyB (slot 16) and TvProgramStandardOnly (slot 61) differ,
// as only the second takes a variant.
TvServiceTable g_tvServices = {
    .TvGetModeTiming = TvGetModeTiming,
    .TvGetModeTimingStep = TvGetModeTimingStep,
    .TvAdjustOutput = TvAdjustOutput,
    .TvGetPictureSettings = TvGetPictureSettings,
    .TvSetPictureSettings = TvSetPictureSettings,
    .TvLookupHead2Timing = TvLookupHead2Timing,
    .TvCheckMode = TvCheckMode,
    .TvCheckStandard = TvCheckStandard,
    .TvSetStandard = TvSetStandard,
    .TvSelectConnector = TvSelectConnector,
    .TvSenseConnection = TvSenseConnection,
    .TvDisableOutput = TvDisableOutput,
    .TvProgramMode = TvProgramMode,
    .TvProgramModeAlt = TvProgramModeAlt,
    .TvProgramFromMode = TvProgramFromMode,
    .TvProgramCurrentMode = TvProgramCurrentMode,
    .TvProgramStandardOnlyB = TvProgramStandardOnlyB,
    .TvToggleControlB9 = TvToggleControlB9,
    .TvSetControlB9 = TvSetControlB9,
    .TvSelectOutputPath = TvSelectOutputPath,
    .ExtEncoderReadRegs = ExtEncoderReadRegs,
    .ExtEncoderWriteRegs = ExtEncoderWriteRegs,
    .PackEncoderField = PackEncoderField,
    .UnpackEncoderField = UnpackEncoderField,
    .TvWriteReg95 = TvWriteReg95,
    .TvEncoderSoftReset = TvEncoderSoftReset,
    .EncoderWriteRegisterSet1 = EncoderWriteRegisterSet1,
    .EncoderWriteRegisterSet2 = EncoderWriteRegisterSet2,
    .EncoderSetUpdate = EncoderSetUpdate,
    .TvWriteRegB3 = TvWriteRegB3,
    .TvWriteRegisterSet3 = TvWriteRegisterSet3,
    .TvWriteClockRegisters = TvWriteClockRegisters,
    .TvPulseRegD4 = TvPulseRegD4,
    .TvProgramFromModeB = TvProgramFromModeB,
    .TvApplyModeAdjustments = TvApplyModeAdjustments,
    .TvComputeAdjustments = TvComputeAdjustments,
    .TvCheckAdjustments = TvCheckAdjustments,
    .TvReadControlB9 = TvReadControlB9,
    .ReadPortDevice = ReadPortDevice,
    .WritePortDevice = WritePortDevice,
    .TvEncoderPllSearch = TvEncoderPllSearch,
    .TvAlignRegAA = TvAlignRegAA,
    .TvProgramHead2Native = TvProgramHead2Native,
    .TvLookupRegisterSet1 = TvLookupRegisterSet1,
    .TvLookupRegisterSet2 = TvLookupRegisterSet2,
    .TvLookupRegisterSet3 = TvLookupRegisterSet3,
    .TvBuildRegisterSet3 = TvBuildRegisterSet3,
    .TvLookupSetting6Record = TvLookupSetting6Record,
    .TvLookupControlRecord = TvLookupControlRecord,
    .TvLookupRegisterSet3ByStandard = TvLookupRegisterSet3ByStandard,
    .TvGetEncoderKind = TvGetEncoderKind,
    .TvWriteSetting6 = TvWriteSetting6,
    .TvWriteWindow = TvWriteWindow,
    .TvWriteWindowChecked = TvWriteWindowChecked,
    .TvWriteSetting5 = TvWriteSetting5,
    .TvWriteLevelSetting = TvWriteLevelSetting,
    .TvWriteLevelByFlags = TvWriteLevelByFlags,
    .TvWriteSubcarrier = TvWriteSubcarrier,
    .TvWriteFlagBit0 = TvWriteFlagBit0,
    .TvWriteSetting1 = TvWriteSetting1,
    .TvApplySet2Variant = TvApplySet2Variant,
    .TvProgramStandardOnly = TvProgramStandardOnly,
};

SecondOutputServiceTable g_secondOutputServices = {
    .SecondDeviceEnable = SecondDeviceEnable,
    .SecondDeviceRouteDac = SecondDeviceRouteDac,
    .SecondDeviceReadByte = SecondDeviceReadByte,
    .SecondDeviceWriteByte = SecondDeviceWriteByte,
    .SecondDeviceIsReady = SecondDeviceIsReady,
    .SecondDeviceReadReg = SecondDeviceReadReg,
    .SecondDeviceWriteReg = SecondDeviceWriteReg,
    .SecondDeviceReadId = SecondDeviceReadId,
    .SecondDeviceSetReg9Mode = SecondDeviceSetReg9Mode,
    .SecondDeviceCheckReg9 = SecondDeviceCheckReg9,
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

// g_pvkFServices and g_pvkGServices are defined with their operation sets (chip/variants).

namespace {

// Counts slots by size, which works for fields of different function types because function
// pointers have one size on the platforms this layer builds for. With 8-byte pointers the CRTC 2
// table takes 40 bytes, and 40 / 8 gives 5. An array member counts once for each element.
template <typename Table>
constexpr uint32_t SlotsOf() {
    static_assert(sizeof(Table) % sizeof(ChipService) == 0, "a table is pointer slots");
    return sizeof(Table) / sizeof(ChipService);
}

// The counts below stop the build when a table gains or loses a slot, also when a small field that
// is no pointer is padded out to a whole slot. They do not notice two slots that trade places, so
// the order has to be kept by hand: SetServiceSlot finds a slot by number alone.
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
// Taking the size needs the complete type, which ServiceTables.h only declares; that is why
// PvkGServiceTable.h is included here.
static_assert(SlotsOf<PvkGServiceTable>() == 93, "PvkG table");
// 34 single pointers and the array of 20 configuration routines make 54.
static_assert(SlotsOf<PvkFServiceTable>() == 54, "PvkF table");

// A table with its type erased. Since the pointer no longer tells how long the table is, the slot
// count has to travel with it and is the only bound on an access.
struct KindTable {
    void* table;
    uint32_t slots;
};

// The one place that ties a kind number to its table. ServiceSlotCount and SetServiceSlot both go
// through it, so the count a caller is told is also the limit that a store is checked against. A
// new kind needs a case here as well as its constant and its field in ChipServiceSet.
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
    // Reached for kind 0, the board table, and for 12 and above. The count of 0 makes
    // SetServiceSlot turn down whatever slot it is given, so the null pointer is never used.
    default: return {nullptr, 0};
    }
}

}  // namespace

// Lets a caller test a slot beforehand, as SetServiceSlot does not report one it ignores. Kind 4
// gives 5, so its slots run from 0 to 4.
uint32_t ServiceSlotCount(uint32_t kind) { return TableOfKind(kind).slots; }

// The context supplies only its status and must not be null; the store itself goes to the
// process-wide table. The returned status is the one held on entry in every case, so it does not
// tell whether the slot was written. No lock is taken, so callers on several threads have to keep
// this apart from calls through the same table.
ChipStatus SetServiceSlot(ChipContext* context, uint32_t kind, uint32_t slot,
                          ChipService function) {
    // An error already held blocks the store, like any later step of a failed sequence. A warning
    // such as kChipI2cSpeedLowered (0x40302080) has the top bits 01, is no error and lets it go
    // on.
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const KindTable target = TableOfKind(kind);
    // This has to come before the address is computed. For kind 4 slot 4 passes and slot 5 is
    // ignored. Because the count is 0 for an unknown kind, the same test covers the null table,
    // and because slot is unsigned, a negative number converted to it is too large for any table.
    if (slot >= target.slots) {
        return context->Status;
    }
    // Every slot is one function pointer of the same size; the caller vouches that the
    // function has the slot's own type, as a C table of the layer would take it.
    std::memcpy(static_cast<unsigned char*>(target.table) + slot * sizeof(ChipService),
                &function, sizeof function);
    // The status here is not an error, but it can still be a warning from an earlier step, so a
    // caller should not compare it with kChipOk to learn whether the store took place.
    return context->Status;
}
