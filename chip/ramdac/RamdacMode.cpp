// The external RAMDAC's registers, its pixel path for a mode and its return to VGA mode, and
// the empty steps of the variants that carry it.
#include <initializer_list>

#include "chip/core/ChipContext.h"
#include "chip/platform/RegAccess.h"
#include "chip/ramdac/RamdacRegs.h"
#include "chip/ramdac/RamdacServices.h"

namespace {

// Programs the external RAMDAC for a graphics mode and puts it back to VGA settings.
// ExtDacSetupMode reads the identification first and takes its pixel path from PathFor or, for the
// 0x33 kind, from WriteAltPath; ExtDacSetupModeAlt uses WriteAltPath without asking. Both share
// SetSyncAndGeneral and load an identity palette for depths other than 8. Indexed accesses go
// through ExtDacReadIndexed and ExtDacWriteIndexed, which do nothing once the context's status
// holds an error, so a sequence can run on and report at its end.
uint32_t PackingOf(const ModeRecord* mode) {
    return (mode->Flags & kModePackingMask) >> kModePackingShift;
}

// With an error already recorded the result is 0, which matches neither kind constant.
uint8_t Identification(ChipContext* context) {
    uint8_t id = 0;
    ExtDacReadIndexed(context, kRamdacIdentification, &id);
    return id;
}

// Clears the bits missing from keep, then raises those in set; the other bits of the register stay
// as they were.
void UpdateIndexed(ChipContext* context, uint8_t index, uint8_t keep, uint8_t set) {
    uint8_t value = 0;
    ExtDacReadIndexed(context, index, &value);
    ExtDacWriteIndexed(context, index, static_cast<uint8_t>((value & keep) | set));
}

// Direct colour runs through the palette: each component maps to itself.
void IdentityRamp(ChipContext* context) {
    // The index is written once, so the 768 data writes rely on the DAC moving to the next entry
    // after every third component.
    WriteReg8(context, kRegDacIndex, 0);
    for (uint32_t i = 0; i < 256; ++i) {
        for (int component = 0; component < 3; ++component) {
            WriteReg8(context, kRegDacPaletteData, static_cast<uint8_t>(i));
        }
    }
}

// Cursor control and general control, the same on every kind.
void SetSyncAndGeneral(ChipContext* context, const ModeRecord* mode, uint8_t general) {
    const bool interlaced = (mode->TimingFlags & kTimingInterlaced) != 0;
    // The interlace bit is cleared before it is set again, so a progressive mode does not inherit
    // it: 0x23 becomes 0x13, with bit 4 always raised.
    UpdateIndexed(context, kRamdacCursorControl, static_cast<uint8_t>(~kCursorControlInterlaced),
                  static_cast<uint8_t>(kCursorControlBit4 |
                                       (interlaced ? kCursorControlInterlaced : 0)));
    // The register is built from the caller's base value and written whole, not merged. Positive
    // horizontal and negative vertical sync with DacOptions 0 give 0x21 from base 0, or 0x29 from
    // base 0x08.
    general |= (mode->TimingFlags & kTimingPositiveHSync) != 0 ? 0x01 : 0;
    general |= (mode->TimingFlags & kTimingPositiveVSync) != 0 ? 0x02 : 0;
    general |= (context->DacOptions & 0x01) != 0 ? 0x10 : 0;
    // This option works the other way round: a set 0x40 leaves 0x20 out.
    general |= (context->DacOptions & 0x40) == 0 ? 0x20 : 0;
    ExtDacWriteIndexed(context, kRamdacGeneralControl, general);
}

// One row of PathFor's choices; the three bytes belong together and go to the true-colour,
// multiplex and latch registers.
struct PathBytes {
    uint8_t trueColour;
    uint8_t multiplex;
    uint8_t latch;
};

// The pixel path of the RAMDAC kinds other than 0x33, by depth and packing 01 or not.
bool PathFor(uint32_t bits, bool packed, bool kind30, bool revision, PathBytes* path) {
    // The kind matters only for unpacked 8-bit modes and the revision only for the latch byte at
    // 24 bits. For any other depth the result is false and path is left as it was.
    switch (bits) {
    case 8:
        *path = packed ? PathBytes{0x80, 0x4C, 6} : kind30 ? PathBytes{7, 0x5D, 6}
                                                           : PathBytes{0x80, 0x4B, 6};
        return true;
    case 15: *path = packed ? PathBytes{0x44, 0x54, 6} : PathBytes{0x44, 0x53, 7}; return true;
    case 16: *path = packed ? PathBytes{0x45, 0x54, 6} : PathBytes{0x45, 0x53, 7}; return true;
    // A set revision moves the latch byte from 7 to 6 when packed and from 7 to 8 when not.
    case 24:
        *path = packed ? PathBytes{0x56, 0x5C, static_cast<uint8_t>(revision ? 6 : 7)}
                       : PathBytes{0x56, 0x5B, static_cast<uint8_t>(revision ? 8 : 7)};
        return true;
    case 32: *path = packed ? PathBytes{0x46, 0x5C, 7} : PathBytes{0x46, 0x5B, 8}; return true;
    default: return false;
    }
}

// The 0x33 kind's true-colour and multiplex bytes.
bool AltPathFor(const ModeRecord* mode, uint8_t* x, uint8_t* y) {
    switch (mode->BitsPerPixel) {
    case 8: *x = 0; *y = 0; break;
    case 15: *x = 4; *y = 0x21; break;
    case 16: *x = 4; *y = 0x63; break;
    case 24: *x = 8; *y = 0x81; break;
    case 32: *x = 0x0C; *y = 0x22; break;
    default: return false;
    }
    // The packing is merged by OR, not added: 15 bits with packing 2 gives 6 and 0x23, while at 16
    // bits 0x63 already has both low bits and does not change. A packing other than 1 or 2 changes
    // nothing.
    const uint32_t packing = PackingOf(mode);
    const uint8_t add = packing == 1 ? 1 : packing == 2 ? 2 : 0;
    *x |= add;
    *y |= add;
    return true;
}

// Steps 5 and 6 of the 0x33 kind's path; false for a depth it has no bytes for.
bool WriteAltPath(ChipContext* context, const ModeRecord* mode) {
    uint8_t x = 0;
    uint8_t y = 0;
    // The depth is checked before the first write, so a refused depth leaves all four registers
    // alone.
    if (!AltPathFor(mode, &x, &y)) {
        SetStatus(context, kRamdacDepthUnsupported);
        return false;
    }
    ExtDacWriteIndexed(context, kRamdacTrueColour, x);
    ExtDacWriteIndexed(context, kRamdacMultiplex, y);
    ExtDacWriteIndexed(context, kRamdacAltTrueColour, x);
    ExtDacWriteIndexed(context, kRamdacAltMultiplex, y);
    return true;
}

// Bit 6 is raised for every depth but 8: path 2 becomes 0x42 at 16 bits and stays 2 at 8 bits.
uint8_t AltControlFor(const ModeRecord* mode, uint8_t path) {
    return static_cast<uint8_t>(mode->BitsPerPixel == 8 ? path : path | 0x40);
}

}  // namespace

// On an earlier error value is not written, so callers initialise it first.
ChipStatus ExtDacReadIndexed(ChipContext* context, uint8_t index, uint8_t* value) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // The palette load uses the same index register, so each access selects its register anew and
    // cannot rely on an earlier selection.
    WriteReg8(context, kRegDacIndex, index);
    *value = ReadReg8(context, kRegDacData);
    return context->Status;
}

ChipStatus ExtDacWriteIndexed(ChipContext* context, uint8_t index, uint8_t value) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    WriteReg8(context, kRegDacIndex, index);
    WriteReg8(context, kRegDacData, value);
    return context->Status;
}

ChipStatus ExtDacSetupMode(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t id = Identification(context);
    WriteReg8(context, kRegDacPixelMask, 0xFF);
    // Both negative-sync bits are requested whatever the mode; the mode's own polarity goes into
    // the RAMDAC's general control just below.
    UpdateMiscOutput(context, 0xFF, kMiscNegativeHSync | kMiscNegativeVSync);
    if (id == kRamdacKind30) {
        // The 0x30 kind keeps bits 4-7 and gets 0x0C in the low four: 0x53 becomes 0x5C. Other
        // kinds have the whole byte replaced.
        UpdateIndexed(context, kRamdacMiscControl, 0xFC, 0x0C);
    } else {
        ExtDacWriteIndexed(context, kRamdacMiscControl, 0x0C);
    }
    SetSyncAndGeneral(context, mode, 0);
    // Only packing 1 counts as packed here; packing 2 takes the unpacked choice, though AltPathFor
    // still tells it apart.
    const bool packed = PackingOf(mode) == 1;
    if (id == kRamdacKind33) {
        uint8_t control = 0;
        ExtDacReadIndexed(context, kRamdacAltControl, &control);
        // The two low bits are replaced and the rest kept: 0x81 for an unpacked mode becomes 0x82,
        // and AltControlFor makes it 0xC2 at 16 bits.
        const uint8_t path = static_cast<uint8_t>((control & ~3u) | (packed ? 1 : 2));
        ExtDacWriteIndexed(context, kRamdacAltControl, AltControlFor(mode, path));
        if (!WriteAltPath(context, mode)) {
            return context->Status;
        }
    } else {
        ExtDacWriteIndexed(context, kRamdacClockSelect, 0x75);
        PathBytes path{};
        if (!PathFor(mode->BitsPerPixel, packed, id == kRamdacKind30,
                     context->DacRevisionFlag != 0, &path)) {
            return SetStatus(context, kRamdacDepthUnsupported);
        }
        ExtDacWriteIndexed(context, kRamdacTrueColour, path.trueColour);
        ExtDacWriteIndexed(context, kRamdacMultiplex, path.multiplex);
        ExtDacWriteIndexed(context, kRamdacLatchControl, path.latch);
        // Goes with the 7, 0x5D path that PathFor gives this same case.
        if (mode->BitsPerPixel == 8 && !packed && id == kRamdacKind30) {
            ExtDacWriteIndexed(context, kRamdacAltPalette, 0xFC);
        }
    }
    // An 8-bit mode looks its colours up in the palette, so an identity ramp would overwrite them.
    if (mode->BitsPerPixel != 8) {
        IdentityRamp(context);
    }
    // Also reports an error from any earlier step, since the write returns the recorded status
    // without touching the register.
    return ExtDacWriteIndexed(context, kRamdacKeyControl, 0);
}

ChipStatus ExtDacRestoreVgaMode(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (Identification(context) == kRamdacKind30) {
        // Again only the low four bits change on the 0x30 kind: 0x5C becomes 0x54.
        UpdateIndexed(context, kRamdacMiscControl, 0xF0, 0x04);
    } else {
        ExtDacWriteIndexed(context, kRamdacMiscControl, 0x04);
    }
    ExtDacWriteIndexed(context, kRamdacGeneralControl, 0);
    ExtDacWriteIndexed(context, kRamdacClockSelect, 0x70);
    ExtDacWriteIndexed(context, kRamdacTrueColour, 0x80);
    ExtDacWriteIndexed(context, kRamdacMultiplex, 0x98);
    // Only bits 3-4, the memory clock's, are left set in loop control.
    ExtDacWriteIndexed(context, kRamdacLoopControl, 0x18);
    return ExtDacWriteIndexed(context, kRamdacCursorControl, 0);
}

ChipStatus ExtDacSetupModeAlt(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ExtDacWriteIndexed(context, kRamdacMiscControl, 0);
    WriteReg8(context, kRegDacPixelMask, 0xFF);
    SetSyncAndGeneral(context, mode, 0x08);
    const bool packed = PackingOf(mode) == 1;
    // This index and data pair is separate from the DAC's; the index must be written before each
    // data byte it selects.
    WriteReg8(context, kRegAltIndex, kAltPathIndex);
    const uint8_t data = ReadReg8(context, kRegAltData);
    // Bit 0 is clear for packed modes and set for the others; the remaining bits are kept, so 0x06
    // becomes 0x07 when unpacked.
    WriteReg8(context, kRegAltData, static_cast<uint8_t>(packed ? data & ~1u : data | 1u));
    WriteReg8(context, kRegAltIndex, kAltEnableIndex);
    WriteReg8(context, kRegAltData, 1);
    // The control byte is written whole here, where ExtDacSetupMode merges it with the old one:
    // packed 8-bit gives 1, unpacked 32-bit gives 0x42.
    ExtDacWriteIndexed(context, kRamdacAltControl, AltControlFor(mode, packed ? 1 : 2));
    // For an unsupported depth WriteAltPath has already recorded the status, so the ramp is
    // skipped and the return below carries the error.
    if (WriteAltPath(context, mode) && mode->BitsPerPixel != 8) {
        IdentityRamp(context);
    }
    return context->Status;
}

ChipStatus ExtDacRestoreVgaModeAlt(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // Raises bit 7 and keeps every other bit of the control register.
    UpdateIndexed(context, kRamdacAltControl, 0xFF, 0x80);
    for (uint8_t index : {kRamdacLoopControl, kRamdacAltTrueColour, kRamdacAltMultiplex,
                          kRamdacGeneralControl, kRamdacCursorControl}) {
        ExtDacWriteIndexed(context, index, 0);
    }
    return context->Status;
}

ChipStatus SystemClockHook(ChipContext* context, uint32_t) { return context->Status; }

// Fills a step that has no work, yet passes an earlier error on to the caller.
ChipStatus ReturnStatus(ChipContext* context) { return context->Status; }

// The answer is stored even when the status already holds an error.
ChipStatus ReportMonitorPresent(ChipContext* context, uint8_t* present) {
    *present = 1;
    return context->Status;
}
