// The operation set of PvkG (the PvkF id from revision 0x80) and PvkJ: the services of the
// PvkG service table and the records they share. Every service takes the context first,
// returns its status word and does nothing while the context holds an error.
#pragma once

#include "chip/dac/DacIndexedAccess.h"
#include "chip/platform/ConfigAccess.h"
#include "chip/platform/RegAccess.h"
#include <cstdint>

#include "chip/core/ChipContext.h"

// Declares the flags, codes, records and services through which the PvkG sources work together. A
// mode's flags word names its head and outputs; the output services turn it into register writes,
// after RoutedFlags has exchanged the two analog bits on boards with swapped buses. Callers in the
// set reach one another through the service table, and since a held error turns later services
// into no-ops, a sequence can run on and report its first failure at the end. Records such as
// PvkGDdcSave carry state from one service to its counterpart.
struct TvRegisterSet1;
struct TvRegisterSet2;

// Mode flags (word 5) as PvkG reads them.
constexpr uint32_t kPvkGHead2 = 1u << 19;
// The same bit as kPvkGHead1Off. Without kPvkGHead2 beside it, it means head 1.
constexpr uint32_t kPvkGHeadOff = 1u << 20;
constexpr uint32_t kPvkGGroup1 = 1u << 21;
constexpr uint32_t kPvkGGroup2 = 1u << 22;
constexpr uint32_t kPvkGTvTiming = 1u << 23;
// RoutedFlags exchanges this bit with kPvkGAnalog2 on swapped boards. Test the routed word, not
// the mode's own flags, before touching output registers.
constexpr uint32_t kPvkGAnalog1 = 1u << 24;
constexpr uint32_t kPvkGTvOut = 1u << 26;
constexpr uint32_t kPvkGAnalog2 = 1u << 27;
constexpr uint32_t kPvkGDigitalOther = 1u << 28;
constexpr uint32_t kPvkGDigital1 = 1u << 29;
constexpr uint32_t kPvkGDigital2 = 1u << 30;
// Equals 0x70000000. The three kinds share one set of output registers, so code that switches the
// digital path tests for this group.
constexpr uint32_t kPvkGDigitalAny = kPvkGDigitalOther | kPvkGDigital1 | kPvkGDigital2;
// Covers kPvkGTvOut, kPvkGAnalog2 and kPvkGDigitalOther along with bit 25, but neither
// kPvkGAnalog1 nor the digital bits 29 and 30.
constexpr uint32_t kPvkGGroup2Outputs = 0x1E000000;  // bits 25-28
constexpr uint32_t kPvkGHead1Off = 0x100000;
// kPvkGHead2 and kPvkGHeadOff together: 0x080000 + 0x100000.
constexpr uint32_t kPvkGHead2Off = 0x180000;

// Timing flags (word 18) beyond ModeRecord.h.
constexpr uint32_t kTimingNarrow = 1u << 8;
constexpr uint32_t kTimingDoubled = 1u << 9;
constexpr uint32_t kTimingNarrowBits = kTimingNarrow | kTimingDoubled;

// Capabilities bits of the PvkG set.
constexpr uint32_t kPvkGCapBusesSwapped = 1u << 4;
// Changes at run time: PvkGReadDigitalMonitorEdid sets it while both monitor records are digital
// and clears it otherwise. Head 2 then takes clock source 1, unless the TV clock or
// kPvkGCapHead2SystemPll comes first.
constexpr uint32_t kPvkGCapCommonTiming = 1u << 8;
// Gives head 2 clock source 2. It is tested before kPvkGCapCommonTiming and after the TV case, so
// with both capability bits set this one wins.
constexpr uint32_t kPvkGCapHead2SystemPll = 1u << 9;
constexpr uint32_t kPvkGCapClass32Limit11 = 1u << 11;
constexpr uint32_t kPvkGCapByte117Bit7 = 1u << 12;
constexpr uint32_t kPvkGCapClass32Limit13 = 1u << 13;
// A three-bit field in bits 14-16, mask 0x1C000; shifted down by 14 it gives 0 to 7.
constexpr uint32_t kPvkGCapMemoryClassMask = 7u << 14;

// OutputCapabilities.
constexpr uint32_t kPvkGOutAnalog1 = 1u << 0;
constexpr uint32_t kPvkGOutAnalog2 = 1u << 1;
constexpr uint32_t kPvkGOutDigital1 = 1u << 2;
constexpr uint32_t kPvkGOutTv = 1u << 3;
constexpr uint32_t kPvkGOutTv2 = 1u << 4;
constexpr uint32_t kPvkGOutSecondPair = 1u << 16;
constexpr uint32_t kPvkGOutDualBandwidth = 1u << 17;
constexpr uint32_t kPvkGOutAnyDigital = 1u << 18;
constexpr uint32_t kPvkGOutDigital2 = 1u << 21;

// PLL kinds and the setting word.
constexpr uint32_t kPllPixel = 1;
constexpr uint32_t kPllSystem = 2;
constexpr uint32_t kPllVideo = 3;
constexpr uint32_t kPllNoSetting = 0xFFFFFFFF;
constexpr uint8_t kPllBypass = 0x40;
// Size of the Candidates array in PvkGPllSearch, so the number of entries stored there must not go
// beyond it.
constexpr uint32_t kPllCandidates = 64;

// Status codes.
constexpr ChipStatus kPvkGEngineNotIdle = 0xB180C211;
constexpr ChipStatus kPvkGEngineBusy = 0xB180C210;
constexpr ChipStatus kPvkGBoardControlCode = 0xB1825065;
constexpr ChipStatus kPvkGModeSize = 0xB1901112;
constexpr ChipStatus kPvkGModeOutput = 0xB1901060;
constexpr ChipStatus kPvkGModeZoom = 0xB19010F0;
constexpr ChipStatus kPvkGModeDepth = 0xB1901100;
constexpr ChipStatus kPvkGModeMemory = 0xB1901020;
constexpr ChipStatus kPvkGModeTiming = 0xB1902070;
constexpr ChipStatus kPvkGModeClockHigh = 0xB1902030;
constexpr ChipStatus kPvkGModeClockLow = 0xB1902031;
constexpr ChipStatus kPvkGModeInterlace = 0xB19021D0;
constexpr ChipStatus kPvkGDualBandwidth = 0xB190A190;
constexpr ChipStatus kPvkGPitch = 0xB181A141;
// Set by PvkGProgramHeadTiming for a head 1 depth other than 8, 15, 16, 24 or 32. The CRTC timing
// is already written by then, but the screen is not yet switched on.
constexpr ChipStatus kPvkGDacDepth = 0xB18081D0;
constexpr ChipStatus kPvkGTvStandard = 0xB1A02130;
constexpr ChipStatus kPvkGTvConnector = 0xB1A01130;
constexpr ChipStatus kPvkGTvLineCounter = 0xB1A03210;
// Set by PvkGReadMonitorEdid for a code other than 0, 1, 2 or 4.
constexpr ChipStatus kPvkGMonitorCode = 0xB181F130;

// Power-control codes.
constexpr uint32_t kPvkGSuspend = 0x80000008;
constexpr uint32_t kPvkGResume = 0x80000000;

// The search record of one PLL programming.
struct PvkGPllSearch {
    uint32_t Kind;
    uint32_t Target;
    uint32_t VcoMin;
    uint32_t VcoMax;
    // Two 16-bit values packed in one word, so replacing one half has to keep the other.
    uint32_t ToleranceAbove;  // low half: largest error enumerated; high half: smallest listed
    uint32_t ToleranceBelow;
    uint8_t MMin;
    uint8_t MMax;
    uint8_t PMin;
    uint8_t PMax;
    uint32_t Count;
    uint32_t Candidates[kPllCandidates];
};

// What PvkGPrepareDdcOutput changed, for PvkGRestoreDdcOutput.
struct PvkGDdcSave {
    // Bit 0 switches the second output on and off, so this byte brings back its state from before
    // the preparation.
    uint8_t SecondOutput;
    uint8_t MiscControl;
    uint8_t Routing;
    // 1 if the preparation had to set the built-in mode because no timing was running. The restore
    // then turns head 1 off after writing the registers back; with 0 it writes the registers only.
    uint8_t ModeSet;
    // The value before any change. The preparation also judges from it whether CRTC 2 is running.
    uint32_t Crtc2Control;
};

// Bind steps and board (PvkGBind.cpp, PvkGBoard.cpp).
ChipStatus PvkGMapApertures(ChipContext* context);
ChipStatus PvkGRemapApertures(ChipContext* context);
ChipStatus PvkGProbeBoard(ChipContext* context);
ChipStatus PvkGProbeBoardDetails(ChipContext* context);
ChipStatus PvkGInstallOpTable(ChipContext* context);
ChipStatus PvkGWaitEngineIdle(ChipContext* context);
ChipStatus PvkGProgramClocks(ChipContext* context, const PvkGClockSetup* setup);
ChipStatus PvkGInitMemoryController(ChipContext* context, const PvkGClockSetup* setup);
ChipStatus PvkGPowerUp(ChipContext* context);
ChipStatus PvkGEnterNativeMode(ChipContext* context);
ChipStatus PvkGSetSystemClockNoOp(ChipContext* context, const SystemClockRecord* clock);
ChipStatus PvkGSetDisplayStart(ChipContext* context, uint32_t x, uint32_t y, uint32_t head);
ChipStatus PvkGBoardControl(ChipContext* context, uint32_t code, uint32_t* argument);
ChipStatus PvkGInitBoardPeripherals(ChipContext* context);
ChipStatus PvkGSetControlFields(ChipContext* context, uint32_t value, uint32_t mask);
// The current clock state after a programming with that selection value.
void PvkGUpdateClockState(ChipContext* context, const PvkGClockSetup* setup);

// Power (PvkGPower.cpp).
ChipStatus PvkGPowerControl(ChipContext* context, uint32_t code);
ChipStatus PvkGSuspendResume(ChipContext* context, uint32_t code);
ChipStatus PvkGPowerStateNoOp(ChipContext* context, uint32_t code);
ChipStatus PvkGSetOutputPowerState(ChipContext* context, uint32_t code);
ChipStatus PvkGRestoreVga(ChipContext* context);

// Mode checks and memory arbitration (PvkGModeChecks.cpp, PvkGPriorities.cpp).
ChipStatus PvkGCheckModeMemory(ChipContext* context, ModeRecord* mode);
ChipStatus PvkGCheckModeClock(ChipContext* context, ModeRecord* mode);
ChipStatus PvkGCheckDualHeadBandwidth(ChipContext* context, ModeRecord* head1,
                                      ModeRecord* head2);
ChipStatus PvkGGetModeByteRate(ChipContext* context, ModeRecord* mode, uint32_t* rate);
ChipStatus PvkGModeNoOp(ChipContext* context);
ChipStatus PvkGSetModeAlignment(ChipContext* context, ModeRecord* mode);
ChipStatus PvkGComputePitch(ChipContext* context, ModeRecord* mode);
ChipStatus PvkGComputeStartOffset(ChipContext* context, ModeRecord* mode);
ChipStatus PvkGComputeMemoryPriorities(ChipContext* context, const ModeRecord* head1,
                                       const ModeRecord* head2, uint32_t* priority1,
                                       uint32_t* priority2, uint32_t* possible);

// Mode setting (PvkGSetMode.cpp) and outputs (PvkGOutputs.cpp).
ChipStatus PvkGSetMode(ChipContext* context, ModeRecord* mode);
ChipStatus PvkGEnsureNativeMode(ChipContext* context);
ChipStatus PvkGSelectClockSetup(ChipContext* context, const ModeRecord* mode);
ChipStatus PvkGGetOutputConfig(ChipContext* context, ModeRecord* mode, uint32_t* index);
ChipStatus PvkGStoreCurrentMode(ChipContext* context, ModeRecord* mode);
ChipStatus PvkGSetZoom(ChipContext* context, const ModeRecord* mode);
ChipStatus PvkGSetMemoryPriorities(ChipContext* context, const ModeRecord* mode);
ChipStatus PvkGCheckPllBeat(ChipContext* context, uint8_t* ok);
ChipStatus PvkGSeparateVideoPll(ChipContext* context);
// Takes a writable mode because the pitch, start offset and, on head 1, the horizontal total may
// be adjusted in it before the registers are written. Pass a copy if the caller's record has to
// stay as it is.
ChipStatus PvkGProgramHeadTiming(ChipContext* context, ModeRecord* mode);
// Of the mode, just the head matters. CRTC 2 is shut down fully, while head 1 is only blanked.
ChipStatus PvkGTurnOffHead(ChipContext* context, const ModeRecord* mode);
// Turns off the mode's own outputs and those the other head isn't using. A nonzero routing
// argument also detaches the analog paths; the digital path is detached either way.
ChipStatus PvkGDisableOutputs(ChipContext* context, const ModeRecord* mode, uint32_t routing);
// One call can switch on several outputs, one after another, as the mode's flags name them.
ChipStatus PvkGEnableOutputs(ChipContext* context, const ModeRecord* mode);
ChipStatus PvkGSetSyncPolarity(ChipContext* context, const ModeRecord* mode);
// The arguments count as switches: nonzero turns that sync off. The output is 1 or 2 for the
// analog ones and 3 for the digital one; other numbers change nothing.
ChipStatus PvkGSetSyncEnables(ChipContext* context, uint32_t output, uint32_t hsyncOff,
                              uint32_t vsyncOff);
// Source 1 or 2 is the CRTC and output 1 to 3 the path. Source 3 has an effect with output 2 only.
ChipStatus PvkGRouteOutput(ChipContext* context, uint32_t source, uint32_t output);
// The source codes differ between the CRTCs: for CRTC 1, 1 is one choice and any other value the
// second; for CRTC 2 the codes are 1, 2, 3 and 5.
ChipStatus PvkGSelectPixelClock(ChipContext* context, uint32_t source, uint32_t crtc);

// Integrated TV encoder (PvkGTv.cpp).
ChipStatus PvkGTvSetPictureSettings(ChipContext* context, uint32_t* settings, uint32_t mask);
ChipStatus PvkGTvSelectConnector(ChipContext* context, uint8_t connector);
ChipStatus PvkGTvSetStandard(ChipContext* context, uint8_t standard);
ChipStatus PvkGTvSenseConnection(ChipContext* context, uint8_t* connected);
ChipStatus PvkGStartTvOutput(ChipContext* context);

// Monitors (PvkGMonitor.cpp).
ChipStatus PvkGReadMonitorEdid(ChipContext* context, uint32_t code);
// Returns kChipOk whether or not a monitor answers, unless an error was held on entry. The result
// is in the flags of Monitor[head].
ChipStatus PvkGReadAnalogMonitorEdid(ChipContext* context, uint32_t head);
ChipStatus PvkGReadDigitalMonitorEdid(ChipContext* context, uint32_t head);
// Disturbs the picture for about a frame, as the palette turns grey and the output is rerouted. It
// also stores its result in the context's TvSense.
ChipStatus PvkGSenseAnalogLoad(ChipContext* context, uint32_t output, uint8_t* present);
// Pair it with PvkGRestoreDdcOutput and the same record. If an error is held, the record isn't
// filled in, so start from a zeroed one.
ChipStatus PvkGPrepareDdcOutput(ChipContext* context, uint32_t output, PvkGDdcSave* save);
// Clear the context's status first if the work in between may have failed; with an error held,
// nothing is restored.
ChipStatus PvkGRestoreDdcOutput(ChipContext* context, const PvkGDdcSave* save);

// PLL search (PvkGPllSearch.cpp) and measurement (PvkGPllMeasure.cpp).
ChipStatus PvkGPllApplyPostDivider(ChipContext* context, uint8_t p, uint32_t* khz);
ChipStatus PvkGPllUndoPostDivider(ChipContext* context, uint8_t p, uint32_t* khz);
ChipStatus PvkGPllVcoFrequency(ChipContext* context, uint32_t setting, uint32_t* khz);
ChipStatus PvkGPllRelativeError(ChipContext* context, uint32_t target, uint32_t khz,
                                uint32_t* error);
ChipStatus PvkGPllNextCandidate(ChipContext* context, PvkGPllSearch* search, uint32_t* setting);
ChipStatus PvkGPllFirstCandidate(ChipContext* context, PvkGPllSearch* search,
                                 uint32_t* setting);
ChipStatus PvkGPllWriteSetting(ChipContext* context, uint32_t setting);
ChipStatus PvkGPllReadSetting(ChipContext* context, uint32_t* setting);
ChipStatus PvkGPllSampleLock(ChipContext* context, uint32_t kind, uint8_t* locked);
ChipStatus PvkGPllCompareCandidates(ChipContext* context, uint32_t target, uint32_t a,
                                    uint32_t b, int32_t* order);
ChipStatus PvkGPllInitLimits(ChipContext* context, PvkGPllSearch* search);
ChipStatus PvkGPllBuildCandidates(ChipContext* context, PvkGPllSearch* search);
ChipStatus PvkGPllTryCandidate(ChipContext* context, PvkGPllSearch* search, uint32_t index,
                               uint32_t* setting);
ChipStatus PvkGPllTryCandidates(ChipContext* context, PvkGPllSearch* search, uint32_t* khz);
ChipStatus PvkGProgramPll(ChipContext* context, uint32_t khz, uint32_t kind);
ChipStatus PvkGPllCheckFrequency(ChipContext* context, uint32_t kind, uint32_t setting,
                                 uint8_t* ok);
ChipStatus PvkGMeasureSystemPll(ChipContext* context, uint32_t* khz);
ChipStatus PvkGMeasureVideoPll(ChipContext* context, uint32_t* khz);
ChipStatus PvkGMeasurePixelPll(ChipContext* context, uint32_t* khz);

// The small accessors the set's files share (PvkGAccess.cpp).
namespace pvkg {

// DAC index = (value AND NOT clear) OR set.
void UpdateDac(ChipContext* context, uint8_t index, uint8_t clear, uint8_t set);
// Clear comes before set, as for UpdateDac: (kCrtc2Bit20, 0) drops the bit and (0, kCrtc2Reset)
// raises it.
void UpdateReg(ChipContext* context, uint32_t offset, uint32_t clear, uint32_t set);
uint8_t TvReg(ChipContext* context, uint8_t reg);
void SetTvReg(ChipContext* context, uint8_t reg, uint8_t value);
void Wait(ChipContext* context, uint32_t microseconds);
// The guard at the top of the services. It lets a caller issue several calls in a row without
// testing each one, but register writes placed between them need a check of their own.
bool Failed(const ChipContext* context);
// The flags word with bits 24 and 27 exchanged when the buses are swapped and it names one.
uint32_t RoutedFlags(const ChipContext* context, uint32_t flags);
// Decides which CurrentMode entry belongs to a mode: 1 for head 2, 0 for head 1.
bool IsHead2(const ModeRecord* mode);
// Bytes per pixel of a depth (1, 2, 2, 3, 4), 0 for anything else.
uint32_t BytesPerPixel(uint32_t depth);
bool IsPackedFormat(uint32_t depth);
uint32_t MemoryTypeBits(const ChipContext* context);  // BIOS byte 114 bits 5-6
uint8_t RatioCode(uint32_t field);

}  // namespace pvkg
