// The small operations of PvkB, PvkD and PvkH: display start, the DAC's output mode, the
// pixel clock's source, control fields and board control.
#include "chip/core/ChipContext.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/dac/DacRegs.h"
#include "chip/dac/DacServices.h"
#include "chip/detect/DetectServices.h"
#include "chip/platform/RegAccess.h"
#include "chip/variants/pvkbdh/ClassicChipValues.h"
#include "chip/variants/pvkbdh/PvkBdhOps.h"

namespace {

// Bits 0, 3 and 4 survive a mode change; the other bits belong to the output mode or are cleared.
constexpr uint8_t kOutputKeep = 0x19;
// Indexed by the mode number. None of the values overlaps kOutputKeep, so they can simply be ORed
// in.
constexpr uint8_t kOutputModes[3] = {0x06, 0x42, 0x02};
constexpr uint32_t kPixelSourceExternal = 2;
constexpr uint8_t kE1ExternalClock = 0x88;
constexpr uint32_t kBoardControlToggle = 2;
// Either flag of a pair counts as found.
constexpr uint32_t kFoundEncoders = kFoundEncoder | kFoundEncoderOption;
constexpr uint32_t kFoundC0Devices = kFoundC0 | kFoundC0Option;

using TvToggle = ChipStatus (*)(ChipContext*, uint32_t value);

// The three chips share the first CRTC's service; their table entries differ only in name and drop
// the fourth argument.
ChipStatus SetDisplayStart(ChipContext* context, uint32_t x, uint32_t y) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    return context->Services.Crtc1->CrtcSetDisplayStart(context, x, y);
}

// Switches two places that must agree: the DAC's pixel clock control and the CRTC extension
// register. Any source other than 2 selects the internal setting.
ChipStatus SetPixelClockSource(ChipContext* context, uint32_t source) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const bool external = source == kPixelSourceExternal;
    // Bits 0-1 are replaced as a pair, by 2 for the external source and 1 otherwise; the upper six
    // bits are kept.
    DacUpdateIndexed(context, kDacPixelClockControl, static_cast<uint8_t>(~3u), external ? 2 : 1);
    // The extension register is changed between unlock and lock, so the timing registers do not
    // stay open afterwards.
    context->Services.Crtc1->CrtcUnlockTimingRegs(context);
    UpdateIndexed8(context, kRegCrtcExtIndex, kCrtcExt1, static_cast<uint8_t>(~kE1ExternalClock),
                   external ? kE1ExternalClock : 0);
    return context->Services.Crtc1->CrtcLockTimingRegs(context);
}

}  // namespace

ChipStatus PvkBSetDisplayStart(ChipContext* context, uint32_t x, uint32_t y, uint32_t) {
    return SetDisplayStart(context, x, y);
}
ChipStatus PvkDSetDisplayStart(ChipContext* context, uint32_t x, uint32_t y, uint32_t) {
    return SetDisplayStart(context, x, y);
}
ChipStatus PvkHSetDisplayStart(ChipContext* context, uint32_t x, uint32_t y, uint32_t) {
    return SetDisplayStart(context, x, y);
}

// Replaces the mode bits in one write, so no mixture of old and new mode reaches the register. The
// chip record supplies only the status reported for an unknown mode.
ChipStatus ClassicSetDacOutputMode(ChipContext* context, const ClassicChipValues& chip, uint32_t mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t value = ReadDac(context, kDacMiscControl) & kOutputKeep;
    // This also guards the table index below, since kOutputModes has three entries.
    if (mode >= 3) {
        // An unknown mode turns every output bit off rather than leave one half set.
        WriteDac(context, kDacMiscControl, value);
        return SetStatus(context, chip.outputMode);
    }
    // With 0xFF in the register and mode 1, the kept part is 0x19 and the result 0x5B.
    WriteDac(context, kDacMiscControl, value | kOutputModes[mode]);
    return context->Status;
}

ChipStatus PvkBSetDacOutputMode(ChipContext* context, uint32_t mode) {
    return ClassicSetDacOutputMode(context, kPvkBChip, mode);
}
ChipStatus PvkDSetDacOutputMode(ChipContext* context, uint32_t mode) {
    return ClassicSetDacOutputMode(context, kPvkDChip, mode);
}
ChipStatus PvkHSetDacOutputMode(ChipContext* context, uint32_t mode) {
    return ClassicSetDacOutputMode(context, kPvkHChip, mode);
}

ChipStatus PvkDSetPixelClockSource(ChipContext* context, uint32_t source) {
    return SetPixelClockSource(context, source);
}
ChipStatus PvkHSetPixelClockSource(ChipContext* context, uint32_t source) {
    return SetPixelClockSource(context, source);
}

// Fills the table slot without touching the chip: both arguments are ignored and the current
// status is handed back.
ChipStatus PvkDSetControlFields(ChipContext* context, uint32_t, uint32_t) { return context->Status; }

// Knows one code, the TV toggle; any other sets kPvkDBoardControl. The argument is a pointer
// because the table slot is shared by codes, but here it is only read.
ChipStatus PvkDBoardControl(ChipContext* context, uint32_t code, uint32_t* argument) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (code != kBoardControlToggle) {
        return SetStatus(context, kPvkDBoardControl);
    }
    const TvToggle toggle = context->Services.Tv->TvToggleControlB9;
    // The toggle needs an encoder, a C0 device, no ID device address, an installed service and an
    // argument. When one of these is missing the request ends quietly with the status unchanged.
    if (context->IdDeviceAddress == 0 && (context->FoundDevices & kFoundEncoders) != 0 &&
        (context->FoundDevices & kFoundC0Devices) != 0 && toggle != nullptr && argument != nullptr) {
        toggle(context, *argument);
    }
    return context->Status;
}

// Refuses every code with its own status, but an error that was already there is kept.
ChipStatus PvkHBoardControl(ChipContext* context, uint32_t, uint32_t*) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    return SetStatus(context, kPvkHBoardControl);
}
