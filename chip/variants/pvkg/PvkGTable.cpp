// The PvkG service table. The TV picture-setting writers are the TV output service's: each
// entry here passes its call on to that service's slot of the same name, so that the TV
// table's contents (and what a test puts there) are what PvkG runs.
#include "chip/tv/TvEncoderAccess.h"
#include "chip/tv/TvRegisterSets.h"
#include "chip/tv/TvServices.h"
#include "chip/variants/pvkg/PvkGOps.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"

namespace {

template <auto Slot>
ChipStatus ThroughTvService(ChipContext* context, const uint32_t* settings) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const auto entry = context->Services.Tv->*Slot;
    if (entry == nullptr) {
        return ChipNotSupported(context);
    }
    return entry(context, settings);
}

}  // namespace

PvkGServiceTable g_pvkGServices = {
    .PvkGWaitEngineIdle = PvkGWaitEngineIdle,
    .PvkGSuspendResume = PvkGSuspendResume,
    .PvkGPowerStateNoOp = PvkGPowerStateNoOp,
    .PvkGSetOutputPowerState = PvkGSetOutputPowerState,
    .PvkGPowerControl = PvkGPowerControl,
    .PvkGSetModeAlignment = PvkGSetModeAlignment,
    .PvkGRestoreVga = PvkGRestoreVga,
    .PvkGProgramClocks = PvkGProgramClocks,
    .PvkGSetSystemClockNoOp = PvkGSetSystemClockNoOp,
    .PvkGSetDisplayStart = PvkGSetDisplayStart,
    .PvkGMapApertures = PvkGMapApertures,
    .PvkGRemapApertures = PvkGRemapApertures,
    .PvkGProbeBoard = PvkGProbeBoard,
    .PvkGInstallOpTable = PvkGInstallOpTable,
    .PvkGComputePitch = PvkGComputePitch,
    .PvkGComputeStartOffset = PvkGComputeStartOffset,
    .PvkGInitMemoryController = PvkGInitMemoryController,
    .PvkGPowerUp = PvkGPowerUp,
    .PvkGProbeBoardDetails = PvkGProbeBoardDetails,
    .PvkGReadMonitorEdid = PvkGReadMonitorEdid,
    .Empty20 = nullptr,
    .Empty21 = nullptr,
    .PvkGReadDigitalMonitorEdid = PvkGReadDigitalMonitorEdid,
    .PvkGEnterNativeMode = PvkGEnterNativeMode,
    .PvkGComputeMemoryPriorities = PvkGComputeMemoryPriorities,
    .PvkGBoardControl = PvkGBoardControl,
    .PvkGInitBoardPeripherals = PvkGInitBoardPeripherals,
    .PvkGSetControlFields = PvkGSetControlFields,
    .PvkGSetMemoryPriorities = PvkGSetMemoryPriorities,
    .Empty29 = nullptr,
    .PvkGCheckModeMemory = PvkGCheckModeMemory,
    .PvkGCheckModeClock = PvkGCheckModeClock,
    .PvkGModeNoOp = PvkGModeNoOp,
    .PvkGSetMode = PvkGSetMode,
    .PvkGStartTvOutput = PvkGStartTvOutput,
    .PvkGEnsureNativeMode = PvkGEnsureNativeMode,
    .PvkGSelectClockSetup = PvkGSelectClockSetup,
    .PvkGStoreCurrentMode = PvkGStoreCurrentMode,
    .PvkGSetZoom = PvkGSetZoom,
    .PvkGGetOutputConfig = PvkGGetOutputConfig,
    .PvkGPllApplyPostDivider = PvkGPllApplyPostDivider,
    .PvkGPllUndoPostDivider = PvkGPllUndoPostDivider,
    .PvkGPllVcoFrequency = PvkGPllVcoFrequency,
    .PvkGPllRelativeError = PvkGPllRelativeError,
    .PvkGPllNextCandidate = PvkGPllNextCandidate,
    .PvkGPllFirstCandidate = PvkGPllFirstCandidate,
    .PvkGPllWriteSetting = PvkGPllWriteSetting,
    .PvkGMeasureSystemPll = PvkGMeasureSystemPll,
    .PvkGMeasureVideoPll = PvkGMeasureVideoPll,
    .PvkGMeasurePixelPll = PvkGMeasurePixelPll,
    .PvkGPllCompareCandidates = PvkGPllCompareCandidates,
    .PvkGPllSampleLock = PvkGPllSampleLock,
    .PvkGPllCheckFrequency = PvkGPllCheckFrequency,
    .PvkGProgramPll = PvkGProgramPll,
    .PvkGCheckPllBeat = PvkGCheckPllBeat,
    .PvkGSeparateVideoPll = PvkGSeparateVideoPll,
    .PvkGDisableOutputs = PvkGDisableOutputs,
    .PvkGEnableOutputs = PvkGEnableOutputs,
    .PvkGSetSyncPolarity = PvkGSetSyncPolarity,
    .PvkGSetSyncEnables = PvkGSetSyncEnables,
    .PvkGRouteOutput = PvkGRouteOutput,
    .PvkGSelectPixelClock = PvkGSelectPixelClock,
    .PvkGProgramHeadTiming = PvkGProgramHeadTiming,
    .PvkGTurnOffHead = PvkGTurnOffHead,
    .PvkGTvSetPictureSettings = PvkGTvSetPictureSettings,
    .PvkGTvSelectConnector = PvkGTvSelectConnector,
    .PvkGTvSetStandard = PvkGTvSetStandard,
    .PvkGTvSenseConnection = PvkGTvSenseConnection,
    .PvkGReadAnalogMonitorEdid = PvkGReadAnalogMonitorEdid,
    .PvkGSenseAnalogLoad = PvkGSenseAnalogLoad,
    .PvkGPrepareDdcOutput = PvkGPrepareDdcOutput,
    .PvkGRestoreDdcOutput = PvkGRestoreDdcOutput,
    .PvkGCheckDualHeadBandwidth = PvkGCheckDualHeadBandwidth,
    .PvkGPllReadSetting = PvkGPllReadSetting,
    .PvkGPllBuildCandidates = PvkGPllBuildCandidates,
    .PvkGPllInitLimits = PvkGPllInitLimits,
    .PvkGPllTryCandidates = PvkGPllTryCandidates,
    .PvkGPllTryCandidate = PvkGPllTryCandidate,
    .LoadTvEncoderMode = LoadTvEncoderMode,
    .EncoderWriteRegisterSet1 = EncoderWriteRegisterSet1,
    .EncoderWriteRegisterSet2 = EncoderWriteRegisterSet2,
    .EncoderSetUpdate = EncoderSetUpdate,
    .TvWriteSubcarrier = ThroughTvService<&TvServiceTable::TvWriteSubcarrier>,
    .TvWriteLevelByFlags = ThroughTvService<&TvServiceTable::TvWriteLevelByFlags>,
    .TvWriteLevelSetting = ThroughTvService<&TvServiceTable::TvWriteLevelSetting>,
    .TvWriteSetting5 = ThroughTvService<&TvServiceTable::TvWriteSetting5>,
    .TvWriteWindowChecked = ThroughTvService<&TvServiceTable::TvWriteWindowChecked>,
    .TvWriteWindow = ThroughTvService<&TvServiceTable::TvWriteWindow>,
    .TvApplySet2Variant = ThroughTvService<&TvServiceTable::TvApplySet2Variant>,
    .EncoderWriteRegs = EncoderWriteRegs,
    .EncoderReadRegs = EncoderReadRegs,
    .EncoderCopyReg16Levels = EncoderCopyReg16Levels,
    .PvkGGetModeByteRate = PvkGGetModeByteRate,
};
