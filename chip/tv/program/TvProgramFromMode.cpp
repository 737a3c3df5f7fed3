// Programming the external encoder from a mode's own timing, without the TV tables: set 3
// from the mode's porches and syncs, the clock from the chip's own PLL search. Neither member
// holds the encoder or re-applies the picture settings.
#include "chip/tv/TvEncoderRegs.h"
#include "chip/tv/TvRegisterSets.h"
#include "chip/tv/TvServices.h"
#include "chip/tv/program/TvProgramSupport.h"
#include "chip/tv/service/TvSupport.h"

namespace {

constexpr uint32_t kPllSelectorTv = 2;
constexpr uint32_t kPllSelectorPixel = 0;
constexpr uint32_t kVOffset = 46;

// Words 0-2 from the chip's search for the mode's pixel clock.
void ClockFromMode(ChipContext* context, const ModeRecord* mode, uint32_t selector,
                   TvRegisterSet3* set) {
    uint8_t m = 0, n = 0, p = 0, s = 0;
    context->Services.Dac->ComputePllParams(context, mode->PixelClockKhz, selector, &m, &n, &p,
                                            &s);
    set->Words[0] = m;
    set->Words[1] = n;
    set->Words[2] = 0x80u | uint32_t{s} << 3 | p;
}

// The words both formulas share, with the horizontal sync, back porch and total given.
void TimingFromMode(const ModeRecord* mode, uint32_t sync, uint32_t back, uint32_t total,
                    TvRegisterSet3* set) {
    uint32_t* s = set->Words;
    const uint32_t lines = mode->VSync + mode->VFrontPorch + mode->Height + mode->VBackPorch;
    s[3] = s[4] = 0;
    s[5] = sync;
    s[6] = sync + back - 4;
    s[7] = mode->Width + back + sync;
    s[10] = mode->VBackPorch + mode->VSync;
    s[11] = mode->Height + mode->VBackPorch + mode->VSync;
    s[12] = lines - 1;
    s[13] = s[14] = 0;
    s[16] = total - 34;
    s[17] = lines - 2;
    s[18] = kVOffset;
    s[19] = 0;
}

}  // namespace

ChipStatus TvProgramFromMode(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const TvServiceTable* tv = Tv(context);
    tv->TvEncoderSoftReset(context);
    ExtWrite(context, kExtConnector, 0x03);
    ExtUpdate(context, kExtControlB9, 0xFB, 0x02);
    ExtUpdate(context, kExtControlBF, 0xFF, 0x22);
    ExtUpdate(context, kExtControl8D, 0x0C, 0);
    ExtWrite(context, kExtControl8C, 0x20);
    ExtUpdate(context, kExtControl94, 0x0F, 0xB0);
    // The encoder counts the line in character cells of eight.
    const uint32_t sync = mode->HSync & ~7u;
    const uint32_t back = mode->HBackPorch & ~7u;
    const uint32_t front = mode->HFrontPorch & ~7u;
    const uint32_t total = sync + mode->Width + front + back;
    TvRegisterSet3 set{};
    ClockFromMode(context, mode, kPllSelectorTv, &set);
    TimingFromMode(mode, sync, back, total, &set);
    set.Words[8] = ((total + 1) & ~7u) - 2;
    set.Words[9] = mode->VSync - 1;
    set.Words[15] = set.Words[8];
    tv->TvWriteClockRegisters(context, &set);
    tv->TvWriteRegisterSet3(context, mode, &set);
    tv->TvWriteRegB3(context, 1);
    SetTvOutputs(context, (mode->Flags & kTvFlagOtherPath) == 0 ? 2 : 3);
    tv->TvAlignRegAA(context, mode);
    if (!IsChipError(context->Status)) {
        context->TvState = kTvStateFromMode;
    }
    return context->Status;
}

ChipStatus TvProgramFromModeB(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (!HasExternalEncoder(context)) {
        return SetStatus(context, kTvFromModeBAbsent);
    }
    const TvServiceTable* tv = Tv(context);
    tv->TvEncoderSoftReset(context);
    const uint32_t total = mode->HSync + mode->Width + mode->HFrontPorch + mode->HBackPorch;
    TvRegisterSet3 set{};
    ClockFromMode(context, mode, kPllSelectorPixel, &set);
    TimingFromMode(mode, mode->HSync, mode->HBackPorch, total, &set);
    set.Words[8] = total + 1;
    set.Words[9] = 14;
    set.Words[15] = total;
    tv->TvWriteClockRegisters(context, &set);
    tv->TvWriteRegisterSet3(context, mode, &set);
    tv->TvWriteRegB3(context, 1);
    ExtWrite(context, kExtControl8C, 0x20);
    ExtUpdate(context, kExtControl94, 0x0F, 0xA0);
    if (!IsChipError(context->Status)) {
        context->TvState = kTvStateFromModeB;
    }
    return context->Status;
}
