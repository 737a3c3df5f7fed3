// Programming the external encoder for a standard alone, the head's picture going through as
// it comes: the three members the output configurations use, and the native picture of the
// second CRTC, which starts by programming that CRTC from its TV timing.
#include "chip/crtc/Crtc2Regs.h"
#include "chip/platform/RegAccess.h"
#include "chip/tv/TvEncoderRegs.h"
#include "chip/tv/TvRegisterSets.h"
#include "chip/tv/TvServices.h"
#include "chip/tv/program/TvProgramSupport.h"
#include "chip/tv/service/TvSupport.h"

namespace {

constexpr uint32_t kOutputsStandardOnly = 1;
constexpr uint32_t kOutputsNative = 4;
constexpr uint8_t kReg33Value = 0x15;
constexpr uint8_t kReg33 = 0x33;
// Goes to both horizontal total registers, and only when TvStandard is 1.
constexpr uint32_t kHTotal60Hz = 0x06B2;
constexpr uint8_t kD4Bit60Hz = 1u << 1;

// The head-2 formats (mode word 4): the second CRTC's format bits, data-control byte and
// the bytes of a pixel.
struct Head2Format {
    uint32_t code;
    uint32_t control;
    uint32_t dataControl;
    uint32_t factor;
};
constexpr Head2Format kHead2Formats[] = {
    {15, 0x200000, 0, 2},       {16, 0x400000, 0, 2},       {32, 0x800000, 0, 4},
    {0x10000, 0x800000, 0, 4},  {0x20000, 0xE00000, 7, 2},  {0x30000, 0xE00000, 7, 2},
    {0x40000, 0xA00000, 0x87, 2}, {0x50000, 0xA00000, 7, 2}, {0x60000, 0x800000, 0, 2},
    {0x70000, 0xE00000, 7, 1},  {0x80000, 0xE00000, 7, 1},  {0x90000, 0xA00000, 0x87, 1},
    {0xA0000, 0xA00000, 7, 1},
};

// An unlisted code is no error: it yields zero format and data-control bits and a factor of 1, so
// a code of 8 clears both masked fields and writes the pitch unscaled.
Head2Format FormatOf(uint32_t code) {
    for (const Head2Format& format : kHead2Formats) {
        if (format.code == code) {
            return format;
        }
    }
    return {code, 0, 0, 1};
}

// After the hold and set 1's lookup: set 2 of the standard (variant 0), the soft reset
// unless skipped, both sets and register 0xB3.
void LoadStandard(ChipContext* context, TvRegisterSet1* set1, bool reset) {
    const TvServiceTable* tv = Tv(context);
    TvRegisterSet2 set2{};
    // The local set starts zeroed, and the lookup comes before the reset, so the reset and the two
    // writes follow one another without a table search between them.
    tv->TvLookupRegisterSet2(context, context->TvStandard, 0, &set2);
    if (reset) {
        tv->TvEncoderSoftReset(context);
    }
    tv->EncoderWriteRegisterSet1(context, set1);
    tv->EncoderWriteRegisterSet2(context, &set2);
    tv->TvWriteRegB3(context, 1);
}

// The control registers of a standard alone, after 0x94 and what comes before it.
void StandardControls(ChipContext* context, uint8_t reg33) {
    ExtWrite(context, kReg33, reg33);
    ExtUpdate(context, kExtControl8D, 0x08, 0x03);
    ExtUpdate(context, kExtControlB9, 0xF9, 0);
    ExtUpdate(context, kExtControlBF, 0xFF, 0x02);
}

// The hold and set 1 of the standard; a failed lookup leaves the encoder held.
ChipStatus HoldAndLookupSet1(ChipContext* context, TvRegisterSet1* set1) {
    // The hold has to come first: the callers go on to write the sets whatever this returns, and
    // rely on context->Status to carry a failure to Finish.
    Tv(context)->EncoderSetUpdate(context, 0);
    return Tv(context)->TvLookupRegisterSet1(context, context->TvStandard, set1);
}

// The B member's registers and tail; the native picture shares them with its own 0x33.
void ProgramStandardOnlyB(ChipContext* context, TvRegisterSet1* set1, bool reset,
                          uint8_t reg33) {
    LoadStandard(context, set1, reset);
    // The value differs from the closing 0x20 in bit 7 alone, so that bit is set while the
    // controls, picture settings and outputs are programmed and drops just before the release.
    // This is the register that clock word 2 goes to elsewhere.
    ExtWrite(context, kExtPllP, 0xA0);
    ExtUpdate(context, kExtControlD3, 0xFD, 0x01);
    ExtUpdate(context, kExtControl8C, 0x0F, 0x10);
    ExtUpdate(context, kExtControl94, 0x0F, 0xA0);
    StandardControls(context, reg33);
    // The picture settings and the connector are applied while the encoder is still held; the
    // other two sequences release it first.
    ReapplyTvSettings(context);
    Tv(context)->TvSelectConnector(context, context->TvConnector);
    SetTvOutputs(context, kOutputsNative);
    ExtWrite(context, kExtPllP, 0x20);
    Tv(context)->EncoderSetUpdate(context, 1);
}

// TvState changes only when no step has failed; otherwise it still names the state before the
// call.
void Finish(ChipContext* context, uint8_t state) {
    if (!IsChipError(context->Status)) {
        context->TvState = state;
    }
}

}  // namespace

// Variant 0 and all other variants differ in registers 0xD3 and 0x94, in the PLL P byte and in the
// state recorded. The outputs are switched before the hold here, not near the end as in the Alt
// and B members.
ChipStatus TvProgramStandardOnly(ChipContext* context, uint32_t variant) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (!HasExternalEncoder(context)) {
        return SetStatus(context, kTvStandardOnlyAbsent);
    }
    SetTvOutputs(context, kOutputsStandardOnly);
    TvRegisterSet1 set1{};
    HoldAndLookupSet1(context, &set1);
    LoadStandard(context, &set1, true);
    if (variant != 0) {
        ExtWrite(context, kExtControlD3, 0);
    }
    const uint8_t control94 = ExtRead(context, kExtControl94);
    // The low four bits are kept and the high four replaced: 0x35 becomes 0x85 for variant 0 and
    // 0xC5 for any other.
    const uint8_t written = static_cast<uint8_t>((control94 & 0x0F) | (variant == 0 ? 0x80 : 0xC0));
    // The new value rests on a read, so it is written only if nothing has failed up to and
    // including that read.
    if (!IsChipError(context->Status)) {
        ExtWrite(context, kExtControl94, written);
    }
    ExtWrite(context, kExtPllP, variant == 0 ? 0x20 : written);
    StandardControls(context, kReg33Value);
    Tv(context)->EncoderSetUpdate(context, 1);
    ReapplyTvSettings(context);
    Tv(context)->TvSelectConnector(context, context->TvConnector);
    Tv(context)->TvPulseRegD4(context);
    Finish(context, variant == 0 ? kTvStateStandardOnly : kTvStateStandardOnlyB);
    return context->Status;
}

// Records the same kTvStateNative as the B member and the native picture, so TvState alone does
// not tell which of the three ran.
ChipStatus TvProgramStandardOnlyAlt(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (!HasExternalEncoder(context)) {
        return SetStatus(context, kTvStandardOnlyAltAbsent);
    }
    TvRegisterSet1 set1{};
    HoldAndLookupSet1(context, &set1);
    LoadStandard(context, &set1, true);
    ExtWrite(context, kExtPllP, 0xA0);
    ExtUpdate(context, kExtControl8C, 0x0F, 0x10);
    ExtUpdate(context, kExtControl94, 0x0F, 0xB0);
    StandardControls(context, kReg33Value);
    Tv(context)->EncoderSetUpdate(context, 1);
    ReapplyTvSettings(context);
    Tv(context)->TvSelectConnector(context, context->TvConnector);
    // Standard 1 is the 60 Hz case; it matches bit 4 of a mode's TimingFlags, which ModeStandard
    // reads as 1.
    const bool sixty = context->TvStandard == 1;
    if (sixty) {
        // No register set 3 is loaded on this path, so the two totals, words 8 and 15 of that set,
        // are written directly.
        ExtWrite16(context, kExtHTotal, kHTotal60Hz);
        ExtWrite16(context, kExtHTotal2, kHTotal60Hz);
        ExtUpdate(context, kExtConnector, 0x7F, 0);
        // Takes back bit 4, which the update of this register further up has set for both
        // standards.
        ExtUpdate(context, kExtControl8C, 0xEF, 0);
    }
    // Written for both standards, so that a bit left over from an earlier 60 Hz setup is cleared
    // when the standard is another one.
    ExtUpdate(context, kExtControlD4, static_cast<uint8_t>(~kD4Bit60Hz), sixty ? kD4Bit60Hz : 0);
    if (sixty) {
        Tv(context)->TvWriteReg95(context);
    }
    SetTvOutputs(context, kOutputsNative);
    Tv(context)->TvPulseRegD4(context);
    Finish(context, kTvStateNative);
    return context->Status;
}

ChipStatus TvProgramStandardOnlyB(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (!HasExternalEncoder(context)) {
        return SetStatus(context, kTvStandardOnlyAltAbsent);
    }
    TvRegisterSet1 set1{};
    HoldAndLookupSet1(context, &set1);
    ProgramStandardOnlyB(context, &set1, true, kReg33Value);
    Finish(context, kTvStateNative);
    return context->Status;
}

ChipStatus TvProgramHead2Native(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t g[8] = {};
    // The lookup precedes every register access, so a mode without a timing record leaves both the
    // CRTC and the encoder as they were. It also fills all eight words used below.
    if (IsChipError(Tv(context)->TvLookupHead2Timing(context, mode, g))) {
        return context->Status;
    }
    const Head2Format format = FormatOf(mode->BitsPerPixel);
    // The format fields are cleared here and filled from the table entry below; the remaining bits
    // of both registers are carried over.
    const uint32_t control = ReadReg32(context, kRegCrtc2Control) & ~kCrtc2FormatMask;
    const uint32_t dataControl = ReadReg32(context, kRegCrtc2DataControl) & ~kCrtc2DataControlMask;
    const uint32_t lines = ReadReg32(context, kRegCrtc2Lines);
    WriteReg32(context, kRegCrtc2Control, control | format.control);
    WriteReg32(context, kRegCrtc2DataControl, dataControl | format.dataControl);
    WriteReg32(context, kRegCrtc2Horizontal, g[0] << 16 | g[1]);
    WriteReg32(context, kRegCrtc2HSync, 0);
    WriteReg32(context, kRegCrtc2Vertical, g[2] << 16 | g[3]);
    WriteReg32(context, kRegCrtc2VSync, 0);
    // The pitch is scaled by the format's factor: 640 with code 32 is written as 2560.
    WriteReg32(context, kRegCrtc2Offset, mode->Pitch * format.factor);
    // Only bits 16 to 27 are replaced, so g[2] + 2 has to fit in twelve bits. With g[2] = 480 and
    // 0x30001234 read, 0x31E21234 is written.
    WriteReg32(context, kRegCrtc2Lines, (g[2] + 2) << 16 | (lines & 0xF000FFFF));
    // The encoder takes the CRTC's active line, sync and back porch for its own.
    TvRegisterSet1 set1{};
    HoldAndLookupSet1(context, &set1);
    // These words must be replaced after the lookup, which fills the set, and before
    // ProgramStandardOnlyB, which writes it to the encoder.
    set1.Words[7] = g[4];
    set1.Words[11] = g[5];
    set1.Words[13] = g[6];
    // The soft reset is skipped here, and the timing record supplies the value of register 0x33 in
    // place of the fixed one.
    ProgramStandardOnlyB(context, &set1, false, static_cast<uint8_t>(g[7]));
    Finish(context, kTvStateNative);
    return context->Status;
}
