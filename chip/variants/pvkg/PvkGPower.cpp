// Power control of PvkG and PvkJ: output power states, switching heads' outputs, suspend and
// resume of the whole chip, and the return to VGA.
#include <initializer_list>

#include "chip/core/ChipContext.h"
#include "chip/dac/DacRegs.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/variants/pvkg/PvkGOps.h"
#include "chip/variants/pvkg/PvkGRegs.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"

using namespace pvkg;

namespace {

// The suspend save area in SavedRegisters.
enum SavedSlot : uint32_t {
    // Suspend and Resume reach the two PLL slots as kSavedPllSetA + set, so B must directly follow
    // A, in the order of kPllSets. Both functions use the same slot names, so a new slot needs a
    // save in one and a write in the other.
    kSavedPllSetA,
    kSavedPllSetB,
    kSavedConfigF8,
    kSavedSubsystem,
    kSavedReg1E70,
    kSavedReg1E1C,
    kSavedReg1E58,
    kSavedReg1E50,
};

// First DAC index of each set. The loops add 0 to 2 to reach its three bytes.
constexpr uint8_t kPllSets[2] = {kPvkGDacPixelPllSetA, kPvkGDacPixelPllSetB};
// ORed into the saved word on resume, so register 0x1E70 is written with this bit set even if it
// read clear at suspend.
constexpr uint32_t kResume1E70Bit = 8;

// Standby 1, suspend 2, off 3, on 0: the two-bit sync-disable value of a power state.
uint8_t SyncOffValue(uint8_t state) {
    // Codes other than 1, 4 and 8 fall to 0, so a state of 2 is handled as on.
    switch (state) {
    case 1: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return 0;
    }
}

// Either of bits 0 and 2 is enough. Suspend and Resume both ask this, so TvState has to survive
// the time between them for the encoder to be switched on again.
bool TvRunning(const ChipContext* context) { return (context->TvState & 0x5) != 0; }

// The low two bits of the code pick the heads: 0x30000003 acts on both, 0x30000002 on the second
// alone. The action's own return value is dropped, so callers return context->Status afterwards.
void ForEachHead(ChipContext* context, uint32_t code,
                 ChipStatus (*action)(ChipContext*, const ModeRecord*)) {
    for (uint32_t head = 0; head < 2; ++head) {
        if ((code & (1u << head)) != 0) {
            action(context, &context->CurrentMode[head]);
        }
    }
}

// Copies the state that Resume needs into the context. Nothing is saved or switched off unless the
// engine goes idle first; on failure the earlier contents of SavedRegisters stay as they were.
ChipStatus Suspend(ChipContext* context) {
    const PvkGServiceTable& pvkG = PvkG(context);
    pvkG.PvkGWaitEngineIdle(context);
    if (Failed(context)) {
        return context->Status;
    }
    uint32_t* saved = context->SavedRegisters;
    for (uint32_t set = 0; set < 2; ++set) {
        uint32_t word = 0;
        // The first index ends up in the highest byte: bytes 0x12, 0x34 and 0x56 read from 0x44 to
        // 0x46 become 0x123456. Resume takes them apart with shifts of 16, 8 and 0.
        for (uint8_t i = 0; i < 3; ++i) {
            word = word << 8 | ReadDac(context, static_cast<uint8_t>(kPllSets[set] + i));
        }
        saved[kSavedPllSetA + set] = word;
    }
    saved[kSavedConfigF8] = ReadConfig(context, kPvkGPciSaved);
    // Read at the ID offset, but Resume writes the value back through a different one,
    // kPvkGPciSubsystemWrite.
    saved[kSavedSubsystem] = ReadConfig(context, kPciSubsystemIds);
    // This dword is kept in OptionWord4 and has no slot in the save area. Resume writes it back
    // from there.
    context->OptionWord4 = ReadConfig(context, kPciOption2);
    saved[kSavedReg1E70] = ReadReg32(context, kPvkGRegSaved70);
    saved[kSavedReg1E1C] = ReadReg32(context, kRegControl);
    saved[kSavedReg1E58] = ReadReg32(context, kPvkGRegSaved58);
    saved[kSavedReg1E50] = ReadReg32(context, kPvkGRegSaved50);
    const uint32_t source = ReadConfig(context, kPvkGPciControlSource);
    // Config 0xF4 travels as part of ControlValue, which Resume applies as its last step. Bits 0-2
    // move to bits 21-23 and the top byte keeps its place: 0x0A000005 contributes 0x0AA00000. The
    // mask gains bits 21-28 so that these fields count as set.
    context->ControlMask |= 0x1FE00000;
    context->ControlValue =
        (context->ControlValue & 0xE01FFFFF) | (source & 7) << 21 | (source & 0xFF000000);
    // The encoder is stopped before its bit in the second output register is cleared. Resume runs
    // the two steps in the opposite order.
    if (TvRunning(context)) {
        SetTvReg(context, kTvRegControl, TvReg(context, kTvRegControl) & ~kTvControlOn);
        UpdateDac(context, kPvkGDacSecondOutput, 0x10, 0);
    }
    return context->Status;
}

// Brings the chip up from the bottom: power, clocks, memory controller, and then the saved
// registers on top of what those steps wrote. The saved values must come last, or the set-up
// services could overwrite them. No mode is loaded here.
ChipStatus Resume(ChipContext* context) {
    const PvkGServiceTable& pvkG = PvkG(context);
    context->Services.Dac->ScreenOff(context);
    // With this bit clear, the next PvkGEnsureNativeMode enters native mode again and marks both
    // heads off, so the following mode set doesn't trust records from before the suspend.
    context->Capabilities &= ~kCapNativeMode;
    pvkG.PvkGPowerUp(context);
    pvkG.PvkGProgramClocks(context, &context->ClockSetupDual);
    pvkG.PvkGInitMemoryController(context, &context->ClockSetupDual);
    const uint32_t* saved = context->SavedRegisters;
    // The pixel clock is held off while the PLL bytes go in one at a time, because a half-written
    // set would otherwise drive it with a mixed setting.
    UpdateDac(context, kDacPixelClockControl, 0, kPixelClockOff);
    for (uint32_t set = 0; set < 2; ++set) {
        for (uint8_t i = 0; i < 3; ++i) {
            WriteDac(context, static_cast<uint8_t>(kPllSets[set] + i),
                   static_cast<uint8_t>(saved[kSavedPllSetA + set] >> (16 - 8 * i)));
        }
    }
    UpdateDac(context, kDacPixelClockControl, kPixelClockOff, 0);
    WriteConfig(context, kPvkGPciSaved, saved[kSavedConfigF8]);
    WriteConfig(context, kPvkGPciSubsystemWrite, saved[kSavedSubsystem]);
    WriteConfig(context, kPciOption2, context->OptionWord4);
    WriteReg32(context, kPvkGRegSaved70, saved[kSavedReg1E70] | kResume1E70Bit);
    WriteReg32(context, kRegControl, saved[kSavedReg1E1C]);
    WriteReg32(context, kPvkGRegSaved58, saved[kSavedReg1E58]);
    WriteReg32(context, kPvkGRegSaved50, saved[kSavedReg1E50]);
    if (TvRunning(context)) {
        UpdateDac(context, kPvkGDacSecondOutput, 0, 0x10);
        SetTvReg(context, kTvRegControl, TvReg(context, kTvRegControl) | kTvControlOn);
    }
    // Applies the fields that Suspend merged from config 0xF4, together with whatever ControlValue
    // and ControlMask held before.
    return pvkG.PvkGSetControlFields(context, context->ControlValue, context->ControlMask);
}

// Gives PvkGDisableOutputs the two-argument shape that ForEachHead expects, with routing fixed at
// 0. PvkGRestoreVga passes 1 instead.
ChipStatus DisableWithoutRouting(ChipContext* context, const ModeRecord* mode) {
    return PvkG(context).PvkGDisableOutputs(context, mode, 0);
}

ChipStatus Enable(ChipContext* context, const ModeRecord* mode) {
    return PvkG(context).PvkGEnableOutputs(context, mode);
}

}  // namespace

// The top byte of the code chooses the operation and the remaining bits are read by the service it
// leads to. An unknown top byte changes nothing and returns the present status.
ChipStatus PvkGPowerControl(ChipContext* context, uint32_t code) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    switch (code >> 24) {
    case 0x80: return pvkG.PvkGSuspendResume(context, code);
    case 0x50: return pvkG.PvkGPowerStateNoOp(context, code);
    case 0x20:
    case 0x10: return pvkG.PvkGSetOutputPowerState(context, code);
    case 0x30: ForEachHead(context, code, DisableWithoutRouting); return context->Status;
    case 0x40: ForEachHead(context, code, Enable); return context->Status;
    default: return context->Status;
    }
}

// The whole code must match one of the two constants. Any other value that reaches this service
// through the 0x80 group leaves the chip untouched.
ChipStatus PvkGSuspendResume(ChipContext* context, uint32_t code) {
    if (Failed(context)) {
        return context->Status;
    }
    if (code == kPvkGSuspend) {
        return Suspend(context);
    }
    if (code == kPvkGResume) {
        return Resume(context);
    }
    return context->Status;
}

ChipStatus PvkGPowerStateNoOp(ChipContext* context, uint32_t) { return context->Status; }

// The low byte is the state and the top byte the head; which outputs are touched follows from the
// routed flags of that head's current record. Code 0x20000004 means the first head in state 4, so
// its first analog output gets sync value 2 and its DAC output bit is cleared.
ChipStatus PvkGSetOutputPowerState(ChipContext* context, uint32_t code) {
    if (Failed(context)) {
        return context->Status;
    }
    const uint8_t state = static_cast<uint8_t>(code);
    const uint8_t off = SyncOffValue(state);
    const bool on = off == 0;
    // Top byte 0x20 is the first head, and anything else counts as the second.
    const uint32_t head = (code >> 24) == 0x20 ? 0 : 1;
    const uint32_t flags = RoutedFlags(context, context->CurrentMode[head].Flags);
    if ((flags & kPvkGAnalog1) != 0) {
        UpdateDac(context, kPvkGDacSyncControl, 0x03, off);
        UpdateDac(context, kDacMiscControl, kMiscDacOutputOn, on ? kMiscDacOutputOn : 0);
    }
    if ((flags & (kPvkGAnalog2 | kPvkGTvOut)) != 0) {
        // TV output shares enable bit 0x01 with the second analog output but has no sync bits
        // here, so a TV-only head skips this step.
        if ((flags & kPvkGAnalog2) != 0) {
            UpdateDac(context, kPvkGDacSyncControl, 0x30, static_cast<uint8_t>(off << 4));
        }
        UpdateDac(context, kPvkGDacSecondOutput, 0x01, on ? 0x01 : 0);
    }
    // The two digital paths share one set of sync bits.
    for (uint32_t digital : {kPvkGDigital1, kPvkGDigital2}) {
        if ((flags & digital) != 0) {
            UpdateDac(context, kPvkGDacDigitalSync, 0x30, static_cast<uint8_t>(off << 4));
            UpdateDac(context, kPvkGDacSecondOutput, 0x04, on ? 0x04 : 0);
        }
    }
    return context->Status;
}

// Outputs and heads go off before the clocks move to the VGA set-up, so neither head is scanning
// out while memory is reprogrammed. If anything has failed by then, the VGA register writes are
// skipped and the current-mode records keep their contents.
ChipStatus PvkGRestoreVga(ChipContext* context) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    pvkG.PvkGWaitEngineIdle(context);
    pvkG.PvkGDisableOutputs(context, &context->CurrentMode[0], 1);
    pvkG.PvkGDisableOutputs(context, &context->CurrentMode[1], 1);
    pvkG.PvkGTurnOffHead(context, &context->CurrentMode[0]);
    pvkG.PvkGTurnOffHead(context, &context->CurrentMode[1]);
    pvkG.PvkGProgramClocks(context, &context->ClockSetupVga);
    pvkG.PvkGInitMemoryController(context, &context->ClockSetupVga);
    if (Failed(context)) {
        return context->Status;
    }
    UpdateDac(context, kDacMiscControl, kMiscDepthSet, 0);
    WriteDac(context, kDacCursorControl, 0);
    WriteDac(context, kDacZoomControl, 0);
    // VGA reads the miscellaneous output register at one address and writes it at another, so
    // changing a few bits takes both.
    WriteReg8(context, kRegMiscOutputWrite,
               static_cast<uint8_t>(ReadReg8(context, kRegMiscOutputRead) & ~kMiscClockSelect));
    WriteCrtcExt(context, kCrtcExtNative, 0);
    // In the standard VGA layout these are the horizontal and vertical totals, the display ends
    // and the overflow bits. Clearing them leaves nothing of the old timing there.
    for (uint8_t index : {uint8_t{1}, uint8_t{0}, uint8_t{0x12}, uint8_t{7}, uint8_t{6}}) {
        WriteCrtc(context, index, 0);
    }
    UpdateDac(context, kPvkGDacSyncControl, 0x03, 0);
    UpdateDac(context, kPvkGDacSyncControl, 0x30, 0);
    UpdateDac(context, kDacMiscControl, 0, kMiscDacOutputOn);
    UpdateDac(context, kPvkGDacSecondOutput, 0, 0x01);
    // Clears the rest of the register too; the two updates above reach just the two sync fields.
    WriteDac(context, kPvkGDacSyncControl, 0);
    // A clock of 0 keeps a later mode set with a real pixel clock from being taken for the mode
    // already loaded.
    for (ModeRecord& mode : context->CurrentMode) {
        mode.PixelClockKhz = 0;
        mode.Flags = kPvkGHead1Off;
    }
    return context->Status;
}
