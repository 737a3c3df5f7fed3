// The operation tables of PvkB, PvkD and PvkH, and the per-chip values their shared
// operations run with.
#include "chip/core/ChipContext.h"
#include "chip/core/SharedOpSlots.h"
#include "chip/modeset/ClassicMode.h"
#include "chip/variants/pvkbdh/ClassicChipValues.h"
#include "chip/variants/pvkbdh/PvkBdhOps.h"

// Binds the shared operations to a chip in two ways: a constant record per chip, and a table of
// function pointers filled in the context. The record's kind picks the branches in shared code,
// its status values tell which chip reported a failure, and its two function pointers let that
// code call back into the chip's own operations. Callers then go through context->Ops, whose thin
// wrappers hand the matching record to the shared code. An installer writes only the slots its
// chip has and leaves the others as they were.
const ClassicChipValues kPvkBChip = {
    .kind = ClassicKind::kPvkB,
    .unknownDivider = kPvkBUnknownDivider,
    .pllNotLocked = kPvkBPllNotLocked,
    .outputMode = kPvkBOutputMode,
    .pitchDepth = kPvkBPitchDepth,
    .pitchTooWide = kPvkBPitchTooWide,
    .setSystemClock = PvkBSetSystemClock,
    .disableOutputs = PvkBDisableOutputs,
};

// Passed to the shared suspend, resume and VGA code as well as to clock and pitch; the kind must
// match the functions named here, since shared code branches on one and calls the other.
const ClassicChipValues kPvkDChip = {
    .kind = ClassicKind::kPvkD,
    .unknownDivider = kPvkDUnknownDivider,
    .pllNotLocked = kPvkDPllNotLocked,
    .outputMode = kPvkDOutputMode,
    .pitchDepth = kPvkDPitchDepth,
    .pitchTooWide = kPvkDPitchTooWide,
    .setSystemClock = PvkDSetSystemClock,
    .disableOutputs = PvkDDisableOutputs,
};

// The kind here also leads shared code to PvkH's own steps, such as the latency timer of 248.
const ClassicChipValues kPvkHChip = {
    .kind = ClassicKind::kPvkH,
    .unknownDivider = kPvkHUnknownDivider,
    .pllNotLocked = kPvkHPllNotLocked,
    .outputMode = kPvkHOutputMode,
    .pitchDepth = kPvkHPitchDepth,
    .pitchTooWide = kPvkHPitchTooWide,
    .setSystemClock = PvkHSetSystemClock,
    .disableOutputs = PvkHDisableOutputs,
};

// Stands both in the operation table and in kPvkBChip.setSystemClock, so a direct request and the
// return to VGA take the same path and share the recorded clock.
ChipStatus PvkBSetSystemClock(ChipContext* context, const SystemClockRecord* clock) {
    return ClassicSetSystemClock(context, kPvkBChip, clock);
}
ChipStatus PvkDSetSystemClock(ChipContext* context, const SystemClockRecord* clock) {
    return ClassicSetSystemClock(context, kPvkDChip, clock);
}
ChipStatus PvkHSetSystemClock(ChipContext* context, const SystemClockRecord* clock) {
    return ClassicSetSystemClock(context, kPvkHChip, clock);
}

// Does nothing when an error is pending, so the table then keeps its former entries. PvkB gets no
// slots for pixel clock source, control fields or board control.
ChipStatus PvkBInstallOpTable(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ChipOpTable& ops = context->Ops;
    ops.PowerControl = PvkBPowerControl;
    ops.RestoreVga = PvkBRestoreVga;
    ops.CheckModeMemory = PvkBCheckModeMemory;
    ops.CheckModeClock = PvkBCheckModeClock;
    ops.SetMode = PvkBSetMode;
    ops.SetSystemClock = PvkBSetSystemClock;
    ops.SetDisplayStart = PvkBSetDisplayStart;
    ops.ReadMonitorEdid = PvkBReadMonitorEdid;
    ops.InitBoardPeripherals = PvkBInitBoardPeripherals;
    ops.EnterNativeMode = PvkBEnterNativeMode;
    ops.RemapApertures = PvkBRemapApertures;
    ops.SetDacOutputMode = PvkBSetDacOutputMode;
    // Copied from the service table at this moment, so the Edid services must be in place before
    // the installer runs. PvkB takes this single entry where the other two call InstallTvSlots.
    ops.TvSenseConnection = context->Services.Edid->TvSenseConnectionNone;
    InstallDacLineSlots(context, false);
    return context->Status;
}

ChipStatus PvkDInstallOpTable(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ChipOpTable& ops = context->Ops;
    ops.PowerControl = PvkDPowerControl;
    ops.RestoreVga = PvkDRestoreVga;
    ops.CheckModeMemory = PvkDCheckModeMemory;
    ops.CheckModeClock = PvkDCheckModeClock;
    // Must be in place before EnterNativeMode or an EDID read is called, because both can set the
    // start-up mode through this slot.
    ops.SetMode = PvkDSetMode;
    ops.SetSystemClock = PvkDSetSystemClock;
    ops.SetDisplayStart = PvkDSetDisplayStart;
    ops.ReadMonitorEdid = PvkDReadMonitorEdid;
    ops.InitBoardPeripherals = PvkDInitBoardPeripherals;
    ops.EnterNativeMode = PvkDEnterNativeMode;
    ops.RemapApertures = PvkDRemapApertures;
    ops.SetDacOutputMode = PvkDSetDacOutputMode;
    ops.SetPixelClockSource = PvkDSetPixelClockSource;
    ops.SetControlFields = PvkDSetControlFields;
    ops.BoardControl = PvkDBoardControl;
    // The choice is made once, here, so Revision has to be known before installation; the other
    // two chips always pass false.
    InstallDacLineSlots(context, context->Revision >= 3);
    InstallTvSlots(context, true);
    return context->Status;
}

ChipStatus PvkHInstallOpTable(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ChipOpTable& ops = context->Ops;
    ops.PowerControl = PvkHPowerControl;
    ops.RestoreVga = PvkHRestoreVga;
    ops.CheckModeMemory = PvkHCheckModeMemory;
    ops.CheckModeClock = PvkHCheckModeClock;
    // The primary EDID read calls this slot to wake a silent monitor.
    ops.SetMode = PvkHSetMode;
    ops.SetSystemClock = PvkHSetSystemClock;
    ops.SetDisplayStart = PvkHSetDisplayStart;
    ops.ReadMonitorEdid = PvkHReadMonitorEdid;
    ops.InitBoardPeripherals = PvkHInitBoardPeripherals;
    ops.EnterNativeMode = PvkHEnterNativeMode;
    ops.RemapApertures = PvkHRemapApertures;
    ops.SetDacOutputMode = PvkHSetDacOutputMode;
    ops.SetPixelClockSource = PvkHSetPixelClockSource;
    ops.BoardControl = PvkHBoardControl;
    InstallDacLineSlots(context, false);
    // PvkH passes false where PvkD passes true, and it leaves the SetControlFields slot alone.
    InstallTvSlots(context, false);
    return context->Status;
}
