// The operation sets of the classic chips with their own DAC, PvkB, PvkD (with PvkD2) and
// PvkH (with PvkH2): bind steps, power, system clock, memory controller, VGA return, native
// mode, monitor EDID, peripherals, board control and the geometry that mode setting uses.
// Every operation takes the context first and returns its status word.
#pragma once

#include <cstdint>

#include "chip/core/ChipStatus.h"

struct ModeRecord;
struct SystemClockRecord;

// PowerControl codes.
constexpr uint32_t kClassicResume = 0x80000000;
constexpr uint32_t kClassicSuspend = 0x80000008;
constexpr uint32_t kPvkDDacOutputOff = 0x30000001;
constexpr uint32_t kPvkDDacOutputOn = 0x40000001;

// Status codes.
constexpr ChipStatus kPvkBUnknownDivider = 0xB14071C0;
constexpr ChipStatus kPvkDUnknownDivider = 0xB09071C0;
constexpr ChipStatus kPvkHUnknownDivider = 0xB0A071C0;
constexpr ChipStatus kPvkBPllNotLocked = 0xB14071A2;
constexpr ChipStatus kPvkDPllNotLocked = 0xB09071A2;
constexpr ChipStatus kPvkHPllNotLocked = 0xB0A071A2;
constexpr ChipStatus kPvkBOutputMode = 0xB1413130;
constexpr ChipStatus kPvkDOutputMode = 0xB0912130;
constexpr ChipStatus kPvkHOutputMode = 0xB0A13130;
constexpr ChipStatus kPvkBPitchDepth = 0xB140D100;
constexpr ChipStatus kPvkDPitchDepth = 0xB090C100;
constexpr ChipStatus kPvkHPitchDepth = 0xB0A0D100;
constexpr ChipStatus kPvkBPitchTooWide = 0xB140D140;
constexpr ChipStatus kPvkDPitchTooWide = 0xB090C140;
constexpr ChipStatus kPvkHPitchTooWide = 0xB0A0D140;
constexpr ChipStatus kPvkDBoardControl = 0xB0C15065;
constexpr ChipStatus kPvkHBoardControl = 0xB0A15065;
constexpr ChipStatus kPvkHMonitorCode = 0xB0A16130;

// Bind steps.
ChipStatus PvkBMapApertures(ChipContext* context);
ChipStatus PvkDMapApertures(ChipContext* context);
ChipStatus PvkHMapApertures(ChipContext* context);
ChipStatus PvkBProbeBoard(ChipContext* context);
ChipStatus PvkDProbeBoard(ChipContext* context);
ChipStatus PvkHProbeBoard(ChipContext* context);
ChipStatus PvkBInstallOpTable(ChipContext* context);
ChipStatus PvkDInstallOpTable(ChipContext* context);
ChipStatus PvkHInstallOpTable(ChipContext* context);
ChipStatus PvkBRemapApertures(ChipContext* context);
ChipStatus PvkDRemapApertures(ChipContext* context);
ChipStatus PvkHRemapApertures(ChipContext* context);
// What the probes read of the BIOS block and the board: memory type and size, clock records.
ChipStatus PvkBProbeBoardDetails(ChipContext* context);
ChipStatus PvkDProbeBoardDetails(ChipContext* context);
ChipStatus PvkHProbeBoardDetails(ChipContext* context);

// The memory controller from the BIOS parameters, and the power-up that runs it.
ChipStatus PvkBSetupMemory(ChipContext* context);
ChipStatus PvkDSetupMemory(ChipContext* context);
ChipStatus PvkHInitMemoryController(ChipContext* context);
ChipStatus PvkBPowerUpChip(ChipContext* context);
ChipStatus PvkDPowerUpChip(ChipContext* context);
ChipStatus PvkHPowerUpChip(ChipContext* context);

// Slots PowerControl, SetSystemClock, RestoreVga, EnterNativeMode.
ChipStatus PvkBPowerControl(ChipContext* context, uint32_t code);
ChipStatus PvkDPowerControl(ChipContext* context, uint32_t code);
ChipStatus PvkHPowerControl(ChipContext* context, uint32_t code);
ChipStatus PvkBSetSystemClock(ChipContext* context, const SystemClockRecord* clock);
ChipStatus PvkDSetSystemClock(ChipContext* context, const SystemClockRecord* clock);
ChipStatus PvkHSetSystemClock(ChipContext* context, const SystemClockRecord* clock);
ChipStatus PvkBRestoreVga(ChipContext* context);
ChipStatus PvkDRestoreVga(ChipContext* context);
ChipStatus PvkHRestoreVga(ChipContext* context);
ChipStatus PvkBEnterNativeMode(ChipContext* context);
ChipStatus PvkDEnterNativeMode(ChipContext* context);
ChipStatus PvkHEnterNativeMode(ChipContext* context);
// Until the drawing engine is idle; each of the two conditions gives up after
// kRegisterPollReads reads without a code.
ChipStatus PvkBWaitEngineIdle(ChipContext* context);
ChipStatus PvkDWaitEngineIdle(ChipContext* context);
ChipStatus PvkHWaitEngineIdle(ChipContext* context);
// Every output of head 1 off, as before a return to VGA.
ChipStatus PvkBDisableOutputs(ChipContext* context);
ChipStatus PvkDDisableOutputs(ChipContext* context);
ChipStatus PvkHDisableOutputs(ChipContext* context);

// Slots ReadMonitorEdid and InitBoardPeripherals. Codes: 0 the primary monitor, 2 the second
// output's; PvkB reads the primary one for any code.
ChipStatus PvkBReadMonitorEdid(ChipContext* context, uint32_t code);
ChipStatus PvkDReadMonitorEdid(ChipContext* context, uint32_t code);
ChipStatus PvkHReadMonitorEdid(ChipContext* context, uint32_t code);
ChipStatus PvkDReadPrimaryEdid(ChipContext* context);
ChipStatus PvkHReadPrimaryEdid(ChipContext* context);
ChipStatus PvkDReadSecondEdid(ChipContext* context);
ChipStatus PvkHReadSecondEdid(ChipContext* context);
ChipStatus PvkBInitBoardPeripherals(ChipContext* context);
ChipStatus PvkDInitBoardPeripherals(ChipContext* context);
ChipStatus PvkHInitBoardPeripherals(ChipContext* context);

// Slots SetDisplayStart, SetDacOutputMode, SetPixelClockSource, SetControlFields,
// BoardControl.
ChipStatus PvkBSetDisplayStart(ChipContext* context, uint32_t x, uint32_t y, uint32_t head);
ChipStatus PvkDSetDisplayStart(ChipContext* context, uint32_t x, uint32_t y, uint32_t head);
ChipStatus PvkHSetDisplayStart(ChipContext* context, uint32_t x, uint32_t y, uint32_t head);
ChipStatus PvkBSetDacOutputMode(ChipContext* context, uint32_t mode);
ChipStatus PvkDSetDacOutputMode(ChipContext* context, uint32_t mode);
ChipStatus PvkHSetDacOutputMode(ChipContext* context, uint32_t mode);
ChipStatus PvkDSetPixelClockSource(ChipContext* context, uint32_t source);
ChipStatus PvkHSetPixelClockSource(ChipContext* context, uint32_t source);
ChipStatus PvkDSetControlFields(ChipContext* context, uint32_t value, uint32_t mask);
ChipStatus PvkDBoardControl(ChipContext* context, uint32_t code, uint32_t* argument);
ChipStatus PvkHBoardControl(ChipContext* context, uint32_t code, uint32_t* argument);

// Geometry for mode checking and setting. The pitch steps take the mode's action as the
// chip's GetModeAction gave it (3 and 4 widen some pitches).
ChipStatus PvkBSetModeAlignment(ChipContext* context, ModeRecord* mode);
ChipStatus PvkDSetModeAlignment(ChipContext* context, ModeRecord* mode);
ChipStatus PvkHSetModeAlignment(ChipContext* context, ModeRecord* mode);
ChipStatus PvkBComputePitch(ChipContext* context, ModeRecord* mode, uint32_t action);
ChipStatus PvkDComputePitch(ChipContext* context, ModeRecord* mode, uint32_t action);
ChipStatus PvkHComputePitch(ChipContext* context, ModeRecord* mode, uint32_t action);
ChipStatus PvkBComputeStartOffset(ChipContext* context, ModeRecord* mode);
ChipStatus PvkDComputeStartOffset(ChipContext* context, ModeRecord* mode);
ChipStatus PvkHComputeStartOffset(ChipContext* context, ModeRecord* mode);
