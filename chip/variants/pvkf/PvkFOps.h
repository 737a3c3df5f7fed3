// The PvkF operation set (the PvkF/PvkG device below revision 0x80): its service table
// (kind 11, g_pvkFServices), the bind steps, the board services, power control and the system
// clock, the mode checks and mode setting over the chip's 19 output configurations. Calls
// between these services go through the table, so that a replaced entry takes effect.
#pragma once

#include <cstdint>

#include "chip/core/ChipContext.h"

// Mode flag word (ModeRecord::Flags) as the set reads it.
constexpr uint32_t kPvkFHead2 = 1u << 19;
constexpr uint32_t kPvkFHeadOff = 1u << 20;
constexpr uint32_t kPvkFAnalog = 1u << 21;
constexpr uint32_t kPvkFExternal = 1u << 22;
constexpr uint32_t kPvkFNativeTiming = 1u << 23;
constexpr uint32_t kPvkFOnDac = 1u << 24;
constexpr uint32_t kPvkFTv = 1u << 25;
constexpr uint32_t kPvkFNativeTv = 1u << 26;
constexpr uint32_t kPvkFSecondAnalog = 1u << 27;
constexpr uint32_t kPvkFDigital = 1u << 28;
constexpr uint32_t kPvkFExternalKinds = 0x1E000000;  // bits 25-28
constexpr uint32_t kPvkFConfigMask = 0x1FF80000;     // bits 19-28
constexpr uint32_t kPvkFHead1OffFlags = 0x100000;
constexpr uint32_t kPvkFHead2OffFlags = 0x180000;

// Capabilities bit 10: the second head and the external outputs are left alone.
constexpr uint32_t kCapPvkFSecondHeadLocked = 1u << 10;

// Status codes.
constexpr ChipStatus kPvkFDacOutputMode = 0xB0C14130;
constexpr ChipStatus kPvkFBoardControlCode = 0xB0C15065;
constexpr ChipStatus kPvkFUnknownRatio = 0xB0C091C0;
constexpr ChipStatus kPvkFPllNotLocked = 0xB0C091A2;
constexpr ChipStatus kPvkFPitchDepth = 0xB0C0E100;
constexpr ChipStatus kPvkFPitchTooWide = 0xB0C0E140;
// The bounded waits: the engine that never goes idle, the memory that never answers its reset
// through three configuration resets, the second CRTC's line counter that never shows 1 then 0.
constexpr ChipStatus kPvkFEngineNotIdle = 0xB0C171A2;
constexpr ChipStatus kPvkFMemoryResetFailed = 0xB0C181A2;
constexpr ChipStatus kPvkFLineCounterStuck = 0xB0C161A2;
constexpr ChipStatus kPvkFModeLineCounterStuck = 0xB0D041A2;
constexpr ChipStatus kPvkFTvTimingLineCounterStuck = 0xB0D131A2;
// Mode checks.
constexpr ChipStatus kPvkFNoOutputConfig = 0xB0D191D0;
constexpr ChipStatus kPvkFDeviceAbsent = 0xB0D01060;
constexpr ChipStatus kPvkFModeSize = 0xB0D01112;
constexpr ChipStatus kPvkFModeZoom = 0xB0D010F0;
constexpr ChipStatus kPvkFModeDepth = 0xB0D01100;
constexpr ChipStatus kPvkFModeMemory = 0xB0D01020;
constexpr ChipStatus kPvkFModeTiming = 0xB0D021D0;
constexpr ChipStatus kPvkFClockTooLow = 0xB0D02031;
constexpr ChipStatus kPvkFClockTooHigh = 0xB0D02030;
constexpr ChipStatus kPvkFModeRefresh = 0xB0D02070;
constexpr ChipStatus kPvkFClockDepth = 0xB0D02100;
constexpr ChipStatus kPvkFModePitch = 0xB0D02140;
// Mode setting.
constexpr ChipStatus kPvkFNoConfigRoutine = 0xB0D041D0;
constexpr ChipStatus kPvkFHead1SecondUnsupported = 0xB0D080E0;
constexpr ChipStatus kPvkFHead1TvUnsupported = 0xB0D090E0;
constexpr ChipStatus kPvkFHead2AnalogDigitalUnsupported = 0xB0D130E0;
constexpr ChipStatus kPvkFHead2AnalogSecondUnsupported = 0xB0D140E0;
constexpr ChipStatus kPvkFHead2AnalogTvUnsupported = 0xB0D150E0;
constexpr ChipStatus kPvkFHead2AnalogNativeTvUnsupported = 0xB0D160E0;
constexpr ChipStatus kPvkFHead2DigitalUnsupported = 0xB0D0F0E0;

// Power-control codes.
constexpr uint32_t kPvkFExternalOn = 0x10000000;
constexpr uint32_t kPvkFExternalOffLines1 = 0x10000001;
constexpr uint32_t kPvkFExternalOffLines4 = 0x10000004;
constexpr uint32_t kPvkFExternalOff = 0x10000008;
constexpr uint32_t kPvkFHead1Disable = 0x30000001;
constexpr uint32_t kPvkFHead2Disable = 0x30000002;
constexpr uint32_t kPvkFHead1Enable = 0x40000001;
constexpr uint32_t kPvkFHead2Enable = 0x40000002;
constexpr uint32_t kPvkFChipOn = 0x50000000;
constexpr uint32_t kPvkFChipOff = 0x50000008;
constexpr uint32_t kPvkFResume = 0x80000000;
constexpr uint32_t kPvkFSuspend = 0x80000008;

// The BIOS clock records.
constexpr int kPvkFClockFirst = 0;
constexpr int kPvkFClockSecond = 1;
constexpr int kPvkFClockThird = 2;

// Where suspend keeps its images in SavedRegisters.
enum PvkFSavedSlot : uint32_t {
    kPvkFSavedPllSetA,
    kPvkFSavedPllSetB,
    kPvkFSavedStateF8,
    kPvkFSavedSubsystem,
    kPvkFSavedConfig50,
    kPvkFSavedImage70,
    kPvkFSavedImage1C,
    kPvkFSavedImage58,
    kPvkFSavedImage50,
};

// The slots of the output-configuration routines in the service table (28-47 less 28).
enum PvkFConfigSlot : uint32_t {
    kPvkFSlotHead1Off,
    kPvkFSlotHead1Analog,
    kPvkFSlotHead1Digital,
    kPvkFSlotHead1Second,
    kPvkFSlotHead1Tv,
    kPvkFSlotHead1AnalogDigital,
    kPvkFSlotHead1AnalogSecond,
    kPvkFSlotHead1AnalogTv,
    kPvkFSlotHead2Off,
    kPvkFSlotHead2Analog,
    kPvkFSlotHead2Digital,
    kPvkFSlotHead2Second,
    kPvkFSlotHead2Tv,
    kPvkFSlotHead2NativeTv,
    kPvkFSlotHead2NativeTvRev0,
    kPvkFSlotHead2AnalogDigital,
    kPvkFSlotHead2AnalogSecond,
    kPvkFSlotHead2AnalogTv,
    kPvkFSlotHead2AnalogNativeTv,
    kPvkFSlotHead2TvTiming,
};

// What the set calls of the TV output and the second output device outside their service
// tables; a test may empty one, and a step that needs an empty one records kChipNotSupported.
struct PvkFOutsideServices {
    ChipStatus (*SecondDevicePllSearch)(ChipContext*, uint32_t khz);
    ChipStatus (*TvProgramStandardOnlyAlt)(ChipContext*);
};
extern PvkFOutsideServices g_pvkFOutside;

// ---- Bind steps and board services
ChipStatus PvkFMapApertures(ChipContext* context);
ChipStatus PvkFRemapApertures(ChipContext* context);
ChipStatus PvkFProbeBoard(ChipContext* context);
ChipStatus PvkFProbeBoardDetails(ChipContext* context);
ChipStatus PvkFInstallOpTable(ChipContext* context);
ChipStatus PvkFWaitEngineIdle(ChipContext* context);
ChipStatus PvkFInitMemoryController(ChipContext* context);
ChipStatus PvkFResetMemory(ChipContext* context);
ChipStatus PvkFPowerUp(ChipContext* context);
ChipStatus PvkFEnterNativeMode(ChipContext* context);
ChipStatus PvkFSetControlFields(ChipContext* context, uint32_t value, uint32_t mask);
ChipStatus PvkFSetConfigField50(ChipContext* context, uint32_t code);
ChipStatus PvkFSetDacOutputMode(ChipContext* context, uint32_t mode);
ChipStatus PvkFSetPixelClockSource(ChipContext* context, uint32_t source);
ChipStatus PvkFReadMonitorEdid(ChipContext* context, uint32_t code);
ChipStatus PvkFReadAnalogMonitorEdid(ChipContext* context);
ChipStatus PvkFReadSecondMonitorEdid(ChipContext* context);
ChipStatus PvkFReadDigitalMonitorEdid(ChipContext* context);
ChipStatus PvkFSetDisplayStart(ChipContext* context, uint32_t x, uint32_t y, uint32_t head);
ChipStatus PvkFSetHeadStartOffset(ChipContext* context, uint32_t offset, uint32_t head);
ChipStatus PvkFBoardControl(ChipContext* context, uint32_t code, uint32_t* argument);
ChipStatus PvkFInitBoardPeripherals(ChipContext* context);
ChipStatus PvkFCheckDualHeadBandwidth(ChipContext* context, ModeRecord* mode1, ModeRecord* mode2);
ChipStatus PvkFModeNoOp(ChipContext* context, ModeRecord* mode);

// ---- Power control, return to VGA, system clock
ChipStatus PvkFPowerControl(ChipContext* context, uint32_t code);
ChipStatus PvkFDisableOutputs(ChipContext* context, uint32_t flags);
ChipStatus PvkFEnableOutputs(ChipContext* context, uint32_t flags);
ChipStatus PvkFRestoreVga(ChipContext* context);
ChipStatus PvkFSetSystemClock(ChipContext* context, const SystemClockRecord* clock);

// ---- Mode checks and geometry
ChipStatus PvkFGetOutputConfig(ChipContext* context, ModeRecord* mode, uint32_t* index);
ChipStatus PvkFCheckModeMemory(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFCheckModeClock(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFSetModeAlignment(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFComputePitch(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFComputeStartOffset(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFGetModeByteRate(ChipContext* context, ModeRecord* mode, uint32_t* rate);

// ---- Mode setting
ChipStatus PvkFSetMode(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFHead1OutputsOff(ChipContext* context);
ChipStatus PvkFHead2OutputsOff(ChipContext* context);
ChipStatus PvkFComputeMemoryPriorities(ChipContext* context, const ModeRecord* head1,
                                       const ModeRecord* head2, uint8_t* priority1,
                                       uint8_t* priority2);
ChipStatus PvkFConfigHead1Off(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead1Analog(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead1Digital(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead1Second(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead1Tv(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead1AnalogDigital(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead1AnalogSecond(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead1AnalogTv(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead2Off(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead2Analog(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead2Digital(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead2Second(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead2Tv(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead2NativeTv(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead2NativeTvRev0(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead2AnalogDigital(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead2AnalogSecond(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead2AnalogTv(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead2AnalogNativeTv(ChipContext* context, ModeRecord* mode);
ChipStatus PvkFConfigHead2TvTiming(ChipContext* context, ModeRecord* mode);
