// What the PvkF services share below their operations: the registers and configuration
// dwords they touch, small accessors over the platform and DAC tables, the PvkF table itself,
// and typed calls of the TV output's slots (an empty slot is an operation the TV output does
// not provide: kChipNotSupported).
#pragma once

#include "chip/dac/DacIndexedAccess.h"
#include "chip/platform/ConfigAccess.h"
#include <cstdint>

#include "chip/core/ChipContext.h"
#include "chip/core/ModeRecord.h"
#include "chip/core/ServiceTables.h"
#include "chip/dac/DacServices.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/variants/pvkf/PvkFOps.h"

namespace pvkf {

// Aperture registers.
constexpr uint32_t kRegMemoryAccess = 0x1C04;
constexpr uint32_t kRegMemoryControl = 0x1C08;
constexpr uint32_t kRegEngine0C = 0x1C0C;
constexpr uint32_t kRegPlaneWriteMask = 0x1C1C;
constexpr uint32_t kRegControlFields = 0x1E4C;  // byte 0: the memory reset pulse
constexpr uint32_t kRegMemoryResetAnswer = 0x1E4D;
constexpr uint32_t kRegImage50 = 0x1E50;
constexpr uint32_t kRegImage58 = 0x1E58;
constexpr uint32_t kRegImage70 = 0x1E70;
constexpr uint32_t kRegCrtc2Counter = 0x3C48;
constexpr uint32_t kStatusSetUp = 1u << 31;
constexpr uint32_t kRegCrtc2ControlByte = 0x3C10;  // its low byte, as power control writes it

// Configuration space beyond the common header.
constexpr uint32_t kPciLatencyTimer = 0x0D;
constexpr uint32_t kPciSubsystemWrite = 0x4C;
constexpr uint32_t kPciClockSelect = 0x54;
constexpr uint32_t kPciChipReset = 0xE0;
constexpr uint32_t kPciStrapsF4 = 0xF4;
constexpr uint32_t kPciStateF8 = 0xF8;

// DAC indexes beyond DacRegs.h.
constexpr uint8_t kDacSyncControl = 0x1F;
constexpr uint8_t kDacOutputControl = 0x20;
constexpr uint8_t kDacPllSetA = 0x44;
constexpr uint8_t kDacPllSetB = 0x48;

inline PvkFServiceTable* Table(ChipContext* context) { return context->Services.PvkF; }


// The screen's state before it is turned off, and turning it back on.
bool ScreenNoteOff(ChipContext* context);
void ScreenBack(ChipContext* context, bool on);

// Reads the second CRTC's line counter until it has shown 1 and then 0 (first_one) or just 0;
// false when kRegisterPollReads reads did not get there.
bool WaitLineCounter(ChipContext* context, bool firstOne);

// Bytes per pixel of a depth of the budget (8, 15, 16, 24, 32), else 0.
uint32_t BytesPerPixel(uint32_t bits);
bool IsPackedFormat(uint32_t bits);

inline bool IsHead2(const ModeRecord& mode) { return (mode.Flags & kPvkFHead2) != 0; }
inline bool HasEncoder(const ChipContext* context) {
    return (context->FoundDevices & 0x180) != 0;
}
inline bool HasSecondDevice(const ChipContext* context) {
    return (context->FoundDevices & 0x6000) != 0;
}
inline bool SecondHeadLocked(const ChipContext* context) {
    return (context->Capabilities & kCapPvkFSecondHeadLocked) != 0;
}

// TV output services by the types the TV output gives them.
using TvPlain = ChipStatus (*)(ChipContext*);
using TvWithWord = ChipStatus (*)(ChipContext*, uint32_t);
using TvWithTwoWords = ChipStatus (*)(ChipContext*, uint32_t, uint32_t);
using TvWithMode = ChipStatus (*)(ChipContext*, ModeRecord*);
using TvWithModeStandard = ChipStatus (*)(ChipContext*, ModeRecord*, uint8_t);

template <typename Function, typename... Args>
ChipStatus CallTv(ChipContext* context, Function entry, Args... args) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (entry == nullptr) {
        return SetStatus(context, kChipNotSupported);
    }
    return entry(context, args...);
}

inline ChipStatus TvToggleControlB9(ChipContext* context, uint32_t pulse) {
    return CallTv<TvWithWord>(context, context->Services.Tv->TvToggleControlB9, pulse);
}
inline ChipStatus TvSelectOutputPath(ChipContext* context, uint32_t a, uint32_t b) {
    return CallTv<TvWithTwoWords>(context, context->Services.Tv->TvSelectOutputPath, a, b);
}
inline ChipStatus TvDisableOutput(ChipContext* context) {
    return CallTv<TvPlain>(context, context->Services.Tv->TvDisableOutput);
}
inline ChipStatus TvPulseRegD4(ChipContext* context) {
    return CallTv<TvPlain>(context, context->Services.Tv->TvPulseRegD4);
}
inline ChipStatus TvModeService(ChipContext* context, TvWithMode entry, ModeRecord* mode) {
    return CallTv<TvWithMode>(context, entry, mode);
}

}  // namespace pvkf
