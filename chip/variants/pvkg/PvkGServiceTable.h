// The PvkG service table (kind 10): the 93 services of the operation set that PvkG and PvkJ
// share. The services call one another only through this table, so that a slot replaced at
// run time (SetServiceSlot) takes effect everywhere. Slots 20, 21 and 29 are empty.
#pragma once

#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/core/ServiceTables.h"

// A forward declaration is enough, since the table handles these two types through pointers alone.
struct PvkGPllSearch;
struct PvkGDdcSave;

using PvkGSettingsWriter = ChipStatus (*)(ChipContext*, const uint32_t* settings);

// Position is identity here: the numbers on the right count members from 0, and inserting,
// removing or moving one renumbers all that follow. That is why the empty slots keep their places.
// Most entries take the context first and report through its Status, so a caller may chain several
// calls and test for failure once at the end.
struct PvkGServiceTable {
    // An error here means that the engine stayed busy. Suspend gives up on it, while
    // PvkGEnsureNativeMode clears the error and resets the engine.
    ChipStatus (*PvkGWaitEngineIdle)(ChipContext*);                                   // 0
    // Acts on exactly two codes, kPvkGSuspend and kPvkGResume.
    ChipStatus (*PvkGSuspendResume)(ChipContext*, uint32_t code);
    ChipStatus (*PvkGPowerStateNoOp)(ChipContext*, uint32_t code);
    // Takes the head from the top byte of the code and the power state from the low byte.
    ChipStatus (*PvkGSetOutputPowerState)(ChipContext*, uint32_t code);
    // The entry point for power codes, which hands most groups on to the three slots before it.
    ChipStatus (*PvkGPowerControl)(ChipContext*, uint32_t code);
    // Takes a writable record because it may adjust it. PvkGStoreCurrentMode therefore calls it
    // before copying the record.
    ChipStatus (*PvkGSetModeAlignment)(ChipContext*, ModeRecord* mode);               // 5
    // Leaves both current-mode records with a pixel clock of 0.
    ChipStatus (*PvkGRestoreVga)(ChipContext*);
    // Resume, PvkGRestoreVga and PvkGSelectClockSetup each follow this with
    // PvkGInitMemoryController for the same set-up. Keep the pair together and in that order.
    ChipStatus (*PvkGProgramClocks)(ChipContext*, const PvkGClockSetup* setup);
    ChipStatus (*PvkGSetSystemClockNoOp)(ChipContext*, const SystemClockRecord* clock);
    // The head counts from 0, so the second one is 1.
    ChipStatus (*PvkGSetDisplayStart)(ChipContext*, uint32_t x, uint32_t y, uint32_t head);
    ChipBindStep PvkGMapApertures;                                                    // 10
    ChipBindStep PvkGRemapApertures;
    ChipBindStep PvkGProbeBoard;
    ChipBindStep PvkGInstallOpTable;
    ChipStatus (*PvkGComputePitch)(ChipContext*, ModeRecord* mode);
    ChipStatus (*PvkGComputeStartOffset)(ChipContext*, ModeRecord* mode);             // 15
    // Comes after PvkGProgramClocks, with the same set-up record.
    ChipStatus (*PvkGInitMemoryController)(ChipContext*, const PvkGClockSetup* setup);
    // Run by Resume, and by PvkGEnsureNativeMode when the status register shows that the chip
    // isn't set up.
    ChipStatus (*PvkGPowerUp)(ChipContext*);
    ChipBindStep PvkGProbeBoardDetails;
    ChipStatus (*PvkGReadMonitorEdid)(ChipContext*, uint32_t code);
    ChipService Empty20;                                                              // 20
    ChipService Empty21;
    ChipStatus (*PvkGReadDigitalMonitorEdid)(ChipContext*, uint32_t head);
    ChipStatus (*PvkGEnterNativeMode)(ChipContext*);
    // Writes both priorities even when there is no solution; possible then tells that they are the
    // fallback pair.
    ChipStatus (*PvkGComputeMemoryPriorities)(ChipContext*, const ModeRecord* head1,
                                              const ModeRecord* head2, uint32_t* priority1,
                                              uint32_t* priority2, uint32_t* possible);
    ChipStatus (*PvkGBoardControl)(ChipContext*, uint32_t code, uint32_t* argument);  // 25
    ChipStatus (*PvkGInitBoardPeripherals)(ChipContext*);
    // Resume passes the pair ControlValue and ControlMask, which Suspend has extended with saved
    // bits.
    ChipStatus (*PvkGSetControlFields)(ChipContext*, uint32_t value, uint32_t mask);
    // Takes the mode being set for one head and the stored record for the other.
    ChipStatus (*PvkGSetMemoryPriorities)(ChipContext*, const ModeRecord* mode);
    ChipService Empty29;
    ChipStatus (*PvkGCheckModeMemory)(ChipContext*, ModeRecord* mode);                // 30
    ChipStatus (*PvkGCheckModeClock)(ChipContext*, ModeRecord* mode);
    ChipStatus (*PvkGModeNoOp)(ChipContext*);
    ChipStatus (*PvkGSetMode)(ChipContext*, ModeRecord* mode);
    ChipStatus (*PvkGStartTvOutput)(ChipContext*);
    // The first step of a mode set. It may mark both heads off, so current-mode records should be
    // read after it.
    ChipStatus (*PvkGEnsureNativeMode)(ChipContext*);                                 // 35
    // Chooses between the single and dual clock set-ups and does nothing if the chosen one is
    // already current.
    ChipStatus (*PvkGSelectClockSetup)(ChipContext*, const ModeRecord* mode);
    // Called once the head has loaded, so a failed load doesn't replace the stored record.
    ChipStatus (*PvkGStoreCurrentMode)(ChipContext*, ModeRecord* mode);
    ChipStatus (*PvkGSetZoom)(ChipContext*, const ModeRecord* mode);
    // Besides looking up the index, with 0 for no match, it updates the narrow bits in the mode's
    // TimingFlags, hence the writable record.
    ChipStatus (*PvkGGetOutputConfig)(ChipContext*, ModeRecord* mode, uint32_t* index);
    ChipStatus (*PvkGPllApplyPostDivider)(ChipContext*, uint8_t p, uint32_t* khz);    // 40
    ChipStatus (*PvkGPllUndoPostDivider)(ChipContext*, uint8_t p, uint32_t* khz);
    // PvkGCheckPllBeat packs the setting with M in bits 16-23 and N in bits 8-15, leaving the low
    // byte 0.
    ChipStatus (*PvkGPllVcoFrequency)(ChipContext*, uint32_t setting, uint32_t* khz);
    ChipStatus (*PvkGPllRelativeError)(ChipContext*, uint32_t target, uint32_t khz,
                                       uint32_t* error);
    ChipStatus (*PvkGPllNextCandidate)(ChipContext*, PvkGPllSearch* search, uint32_t* setting);
    ChipStatus (*PvkGPllFirstCandidate)(ChipContext*, PvkGPllSearch* search,
                                        uint32_t* setting);                           // 45
    ChipStatus (*PvkGPllWriteSetting)(ChipContext*, uint32_t setting);
    ChipStatus (*PvkGMeasureSystemPll)(ChipContext*, uint32_t* khz);
    ChipStatus (*PvkGMeasureVideoPll)(ChipContext*, uint32_t* khz);
    ChipStatus (*PvkGMeasurePixelPll)(ChipContext*, uint32_t* khz);
    ChipStatus (*PvkGPllCompareCandidates)(ChipContext*, uint32_t target, uint32_t a,
                                           uint32_t b, int32_t* order);               // 50
    ChipStatus (*PvkGPllSampleLock)(ChipContext*, uint32_t kind, uint8_t* locked);
    ChipStatus (*PvkGPllCheckFrequency)(ChipContext*, uint32_t kind, uint32_t setting,
                                        uint8_t* ok);
    // The kind names the PLL, one of kPllPixel, kPllSystem or kPllVideo in the mode-set code.
    ChipStatus (*PvkGProgramPll)(ChipContext*, uint32_t khz, uint32_t kind);
    // Reports 0 when one VCO frequency is a power-of-two multiple of the other, equal ones
    // included.
    ChipStatus (*PvkGCheckPllBeat)(ChipContext*, uint8_t* ok);
    ChipStatus (*PvkGSeparateVideoPll)(ChipContext*);                                 // 55
    // Routing is 0 when a head is coming back with its present set-up, as in a power-down, and 1
    // when the head is being taken apart or its clock changed.
    ChipStatus (*PvkGDisableOutputs)(ChipContext*, const ModeRecord* mode, uint32_t routing);
    ChipStatus (*PvkGEnableOutputs)(ChipContext*, const ModeRecord* mode);
    ChipStatus (*PvkGSetSyncPolarity)(ChipContext*, const ModeRecord* mode);
    ChipStatus (*PvkGSetSyncEnables)(ChipContext*, uint32_t output, uint32_t hsyncOff,
                                     uint32_t vsyncOff);
    ChipStatus (*PvkGRouteOutput)(ChipContext*, uint32_t source, uint32_t output);    // 60
    ChipStatus (*PvkGSelectPixelClock)(ChipContext*, uint32_t source, uint32_t crtc);
    ChipStatus (*PvkGProgramHeadTiming)(ChipContext*, ModeRecord* mode);
    // In PvkGSetMode and PvkGRestoreVga this follows PvkGDisableOutputs, so the outputs are dark
    // before the head stops.
    ChipStatus (*PvkGTurnOffHead)(ChipContext*, const ModeRecord* mode);
    ChipStatus (*PvkGTvSetPictureSettings)(ChipContext*, uint32_t* settings, uint32_t mask);
    ChipStatus (*PvkGTvSelectConnector)(ChipContext*, uint8_t connector);             // 65
    ChipStatus (*PvkGTvSetStandard)(ChipContext*, uint8_t standard);
    ChipStatus (*PvkGTvSenseConnection)(ChipContext*, uint8_t* connected);
    ChipStatus (*PvkGReadAnalogMonitorEdid)(ChipContext*, uint32_t head);
    ChipStatus (*PvkGSenseAnalogLoad)(ChipContext*, uint32_t output, uint8_t* present);
    ChipStatus (*PvkGPrepareDdcOutput)(ChipContext*, uint32_t output, PvkGDdcSave* save);  // 70
    ChipStatus (*PvkGRestoreDdcOutput)(ChipContext*, const PvkGDdcSave* save);
    ChipStatus (*PvkGCheckDualHeadBandwidth)(ChipContext*, ModeRecord* head1, ModeRecord* head2);
    ChipStatus (*PvkGPllReadSetting)(ChipContext*, uint32_t* setting);
    ChipStatus (*PvkGPllBuildCandidates)(ChipContext*, PvkGPllSearch* search);
    ChipStatus (*PvkGPllInitLimits)(ChipContext*, PvkGPllSearch* search);             // 75
    ChipStatus (*PvkGPllTryCandidates)(ChipContext*, PvkGPllSearch* search, uint32_t* khz);
    ChipStatus (*PvkGPllTryCandidate)(ChipContext*, PvkGPllSearch* search, uint32_t index,
                                      uint32_t* setting);
    ChipStatus (*LoadTvEncoderMode)(ChipContext*);
    ChipStatus (*EncoderWriteRegisterSet1)(ChipContext*, const TvRegisterSet1* set);
    ChipStatus (*EncoderWriteRegisterSet2)(ChipContext*, const TvRegisterSet2* set);  // 80
    ChipStatus (*EncoderSetUpdate)(ChipContext*, uint8_t release);
    // The seven writers from here to TvApplySet2Variant share one signature. It carries no length,
    // so the caller must supply as many words as the chosen writer reads.
    PvkGSettingsWriter TvWriteSubcarrier;
    PvkGSettingsWriter TvWriteLevelByFlags;
    PvkGSettingsWriter TvWriteLevelSetting;
    PvkGSettingsWriter TvWriteSetting5;                                               // 85
    PvkGSettingsWriter TvWriteWindowChecked;
    PvkGSettingsWriter TvWriteWindow;
    PvkGSettingsWriter TvApplySet2Variant;
    // The buffer must hold count bytes, and the count can't exceed 255 in one call.
    ChipStatus (*EncoderWriteRegs)(ChipContext*, uint8_t first, const uint8_t* buffer,
                                   uint8_t count);
    ChipStatus (*EncoderReadRegs)(ChipContext*, uint8_t first, uint8_t* buffer,
                                  uint8_t count);                                     // 90
    ChipStatus (*EncoderCopyReg16Levels)(ChipContext*);
    ChipStatus (*PvkGGetModeByteRate)(ChipContext*, ModeRecord* mode, uint32_t* rate);
};

// The table a context bound to PvkG or PvkJ calls through.
inline const PvkGServiceTable& PvkG(const ChipContext* context) {
    // Follows the pointer without a test, so the context must already be bound to this table.
    return *context->Services.PvkG;
}
