// The TV output service (service table kind 6): encoder kinds and the TV tables keyed by
// them, mode and standard checks, connector, load sensing, switching off, programming a mode
// into the external encoder and the eight picture settings. Every operation takes the context
// first, returns its status word and does nothing while the status holds an error.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct ModeRecord;
struct TvRegisterSet1;
struct TvRegisterSet2;
struct TvRegisterSet3;

// Encoder kinds: 0 none that the tables know, 1-4 the external encoder by chip and version,
// 5 the integrated encoder.
constexpr uint8_t kEncoderKindNone = 0;
constexpr uint8_t kEncoderKindIntegrated = 5;

// TvState.
constexpr uint8_t kTvStateOff = 0;
constexpr uint8_t kTvStateTableMode = 1;
constexpr uint8_t kTvStateCurrentMode = 2;
constexpr uint8_t kTvStateStandardOnly = 3;
constexpr uint8_t kTvStateFromMode = 4;
constexpr uint8_t kTvStateNative = 5;
constexpr uint8_t kTvStateStandardOnlyB = 6;
constexpr uint8_t kTvStateFromModeB = 7;

// The picture settings.
constexpr uint32_t kTvSettings = 8;
constexpr uint8_t kTvWhichMinimum = 0;
constexpr uint8_t kTvWhichDefault = 1;
constexpr uint8_t kTvWhichMaximum = 2;
constexpr uint8_t kTvWhichStep = 3;
constexpr uint8_t kTvWhichInForce = 4;
constexpr uint8_t kTvWhichPreset = 5;
constexpr uint8_t kTvWhichOffered = 6;

// ---- Lookups and checks
constexpr ChipStatus kTvNoModeTiming = 0xB0501070;
constexpr ChipStatus kTvNoRegisterSet1 = 0xB0502071;
constexpr ChipStatus kTvNoRegisterSet2 = 0xB0503071;
constexpr ChipStatus kTvNoRegisterSet3 = 0xB0504071;
constexpr ChipStatus kTvNoRegisterSet3ByStandard = 0xB0505071;
constexpr ChipStatus kTvNoPictureRecord = 0xB0506071;
constexpr ChipStatus kTvNoControlRecord = 0xB0507071;
constexpr ChipStatus kTvNoSetting6Record = 0xB0508071;
constexpr ChipStatus kTvNoStep = 0xB050A070;
constexpr ChipStatus kTvNoHead2Timing = 0xB050B070;
constexpr ChipStatus kTvCheckModeAbsent = 0xB0701060;
constexpr ChipStatus kTvCheckModeSize = 0xB0701112;
constexpr ChipStatus kTvCheckModeZoom = 0xB07010F0;
constexpr ChipStatus kTvCheckModeVirtual = 0xB0701113;
constexpr ChipStatus kTvCheckStandardRefresh = 0xB0703111;
constexpr ChipStatus kTvCheckStandardUnknown = 0xB0703114;
constexpr ChipStatus kTvSetStandardAbsent = 0xB0706060;
constexpr ChipStatus kTvSetStandardUnknown = 0xB0706130;
constexpr ChipStatus kTvConnectorAbsent = 0xB0707060;
constexpr ChipStatus kTvConnectorUnknown = 0xB0707130;
constexpr ChipStatus kTvDisableAbsent = 0xB070D060;
constexpr ChipStatus kTvControlB9Absent = 0xB071A060;
constexpr ChipStatus kTvReadControlB9Absent = 0xB071D060;
// ---- Programming
constexpr ChipStatus kTvProgramAbsent = 0xB0709060;
constexpr ChipStatus kTvProgramStandardDiffers = 0xB0709114;
constexpr ChipStatus kTvProgramCurrentAbsent = 0xB070A060;
constexpr ChipStatus kTvStandardOnlyAbsent = 0xB070B060;
constexpr ChipStatus kTvStandardOnlyAltAbsent = 0xB0718060;
constexpr ChipStatus kTvFromModeBAbsent = 0xB071B060;
constexpr ChipStatus kTvAdjustmentOutOfRange = 0xB071C115;
constexpr ChipStatus kTvAdjustNothing = 0xB071E0E0;
constexpr ChipStatus kTvAdjustAtLimit = 0xB071E130;
// A frequency the encoder's PLL cannot make (above 110,000,000 kHz).
constexpr ChipStatus kTvPllOutOfReach = 0xB071F1C0;
// ---- Picture settings
constexpr ChipStatus kTvPictureAbsent = 0xB0601060;
// Setting 1 offers 0, 1 and 2 only.
constexpr ChipStatus kTvSetting1Unknown = 0xB0605130;

// ---- Encoder kind, timing and register-set lookups
ChipStatus TvGetEncoderKind(ChipContext* context, uint8_t* kind);
// ModeRecord words 7-22 of the TV timing for the mode's size (the native table with flag
// bit 23); the mode is left as it was when there is none.
ChipStatus TvGetModeTiming(ChipContext* context, ModeRecord* mode, uint8_t standard);
ChipStatus TvLookupRegisterSet1(ChipContext* context, uint8_t standard, TvRegisterSet1* set);
ChipStatus TvLookupRegisterSet2(ChipContext* context, uint8_t standard, uint8_t variant,
                                TvRegisterSet2* set);
// Sets 1 and 2 of the standard in force, between hold and release; a failed lookup leaves
// the encoder held.
ChipStatus LoadTvEncoderMode(ChipContext* context);

// ---- Checks, standard, connector, sensing and switching off
ChipStatus TvCheckMode(ChipContext* context, ModeRecord* mode);
ChipStatus TvCheckStandard(ChipContext* context, ModeRecord* mode);
ChipStatus TvSetStandard(ChipContext* context, uint8_t standard);
ChipStatus TvSelectConnector(ChipContext* context, uint8_t connector);
ChipStatus TvSenseConnection(ChipContext* context, uint8_t* connected);
ChipStatus TvDisableOutput(ChipContext* context);

// ---- Small encoder controls that the programming routines share
ChipStatus TvSetControlB9(ChipContext* context, uint32_t on);
// Pulse 0: one off; any other value: four off/on pairs.
ChipStatus TvToggleControlB9(ChipContext* context, uint32_t pulse);
ChipStatus TvReadControlB9(ChipContext* context, uint32_t* value);
ChipStatus TvSelectOutputPath(ChipContext* context, uint32_t a, uint32_t b);
ChipStatus TvWriteReg95(ChipContext* context);
ChipStatus TvEncoderSoftReset(ChipContext* context);
ChipStatus TvWriteRegB3(ChipContext* context, uint8_t on);
ChipStatus TvPulseRegD4(ChipContext* context);

// ---- Programming
ChipStatus TvProgramMode(ChipContext* context, ModeRecord* mode);
ChipStatus TvProgramModeAlt(ChipContext* context, ModeRecord* mode);
ChipStatus TvProgramCurrentMode(ChipContext* context);
ChipStatus TvProgramStandardOnly(ChipContext* context, uint32_t variant);
ChipStatus TvProgramStandardOnlyAlt(ChipContext* context);
ChipStatus TvProgramStandardOnlyB(ChipContext* context);
ChipStatus TvProgramHead2Native(ChipContext* context, ModeRecord* mode);
ChipStatus TvProgramFromMode(ChipContext* context, ModeRecord* mode);
ChipStatus TvProgramFromModeB(ChipContext* context, ModeRecord* mode);

// ---- Register set 3
ChipStatus TvWriteClockRegisters(ChipContext* context, const TvRegisterSet3* set);
ChipStatus TvWriteRegisterSet3(ChipContext* context, const ModeRecord* mode,
                               const TvRegisterSet3* set);
ChipStatus TvBuildRegisterSet3(ChipContext* context, uint8_t standard, const ModeRecord* mode,
                               TvRegisterSet3* set);
ChipStatus TvLookupRegisterSet3(ChipContext* context, uint8_t standard, uint32_t width,
                                uint32_t height, TvRegisterSet3* set);
ChipStatus TvLookupRegisterSet3ByStandard(ChipContext* context, uint8_t standard,
                                          TvRegisterSet3* set);
// G0..G7 of the second CRTC for a native mode.
ChipStatus TvLookupHead2Timing(ChipContext* context, const ModeRecord* mode, uint32_t* timing);
// ModeRecord words 7-18 and 20 of the stepped timing for the mode's size and word 22.
ChipStatus TvGetModeTimingStep(ChipContext* context, ModeRecord* mode, uint8_t standard);
ChipStatus TvEncoderPllSearch(ChipContext* context, uint32_t khz, uint8_t* m, uint8_t* n,
                              uint8_t* p, uint8_t* range);

// ---- Position and size adjustments (ModeRecord words 19-22)
ChipStatus TvApplyModeAdjustments(ChipContext* context, ModeRecord* mode);
ChipStatus TvComputeAdjustments(ChipContext* context, const ModeRecord* mode,
                                TvRegisterSet3* set);
ChipStatus TvCheckAdjustments(ChipContext* context, const ModeRecord* mode,
                              const TvRegisterSet3* set);
// Changes the mode record only; the change takes effect when the mode is next programmed.
ChipStatus TvAdjustOutput(ChipContext* context, ModeRecord* mode, uint32_t command);
ChipStatus TvAlignRegAA(ChipContext* context, const ModeRecord* mode);

// ---- Picture settings (eight words each)
ChipStatus TvSetPictureSettings(ChipContext* context, uint32_t* settings, uint32_t mask);
ChipStatus TvGetPictureSettings(ChipContext* context, uint32_t* settings, uint8_t standard,
                                uint8_t which);
ChipStatus TvLookupControlRecord(ChipContext* context, uint8_t standard, uint32_t* record);
ChipStatus TvLookupSetting6Record(ChipContext* context, uint8_t key, uint32_t* record);
ChipStatus TvWriteFlagBit0(ChipContext* context, const uint32_t* settings);
ChipStatus TvWriteSubcarrier(ChipContext* context, const uint32_t* settings);
ChipStatus TvWriteLevelByFlags(ChipContext* context, const uint32_t* settings);
ChipStatus TvWriteSetting1(ChipContext* context, const uint32_t* settings);
ChipStatus TvWriteLevelSetting(ChipContext* context, const uint32_t* settings);
ChipStatus TvWriteSetting5(ChipContext* context, const uint32_t* settings);
ChipStatus TvWriteWindow(ChipContext* context, const uint32_t* settings);
ChipStatus TvWriteWindowChecked(ChipContext* context, const uint32_t* settings);
ChipStatus TvWriteSetting6(ChipContext* context, const uint32_t* settings);
ChipStatus TvApplySet2Variant(ChipContext* context, const uint32_t* settings);
