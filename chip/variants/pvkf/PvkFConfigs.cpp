// The 20 output-configuration routines of PvkF's mode setting: CRTC, DAC, pixel clock and
// the external devices for each combination of a head and its outputs. Configurations that
// the chip cannot drive record their code.
#include <cstddef>
#include <cstring>

#include "chip/crtc/Crtc2Regs.h"
#include "chip/dac/DacRegs.h"
#include "chip/platform/RegAccess.h"
#include "chip/variants/pvkf/PvkFAccess.h"

namespace {

using namespace pvkf;

// Programs one head and its outputs for each configuration, mostly by calling the CRTC, DAC, TV
// and second-output services in a fixed order. A typical routine selects the TV path if it has
// one, computes the pitch, sets the CRTC timing, and then starts the pixel clock or the external
// device; on head 2 the TV routines end with a counter preload. Errors travel in the context's
// status, which each routine tests on entry, directly or through a helper. Some routines work on a
// copy of the mode with rounded porches, others change the caller's mode itself.
constexpr uint32_t kWideTvWidth = 800;
constexpr uint32_t kHead2AnalogKeep = 0xFFFFFFF5;  // bits 1 and 3 cleared
constexpr uint32_t kHead2AnalogSet = 0x100005;     // bits 0, 2 and 20
constexpr uint32_t kTvTimingClear = 0x6;           // bits 1-2
constexpr uint32_t kCrtc2ClockBits = 0xD0000000;
constexpr uint32_t kDataControlTv60 = 1u << 4;
constexpr uint8_t kPortTvSelect = 1u << 7;
constexpr uint8_t kMiscDigital = 1u << 3;
constexpr uint32_t kTvLineKhz = 31;
constexpr uint32_t kTvClockKhz = 66000;
constexpr uint32_t kTvWidth = 720;
// The TV line is 2096 pixels of the 66 MHz clock in both standards: 1310833 / 625 and
// 1101100 / 525, rounded down to 8, less the width.
constexpr uint32_t kTvFrontPorch = 1376;

// Bit 0 is set for every mode, and bits 6 and 7 mark a horizontal or vertical sync that is not
// positive. A mode with positive horizontal sync alone gives 0x81.
uint8_t SyncByte(const ModeRecord& mode) {
    uint8_t sync = 1;
    if ((mode.TimingFlags & kTimingPositiveHSync) == 0) {
        sync |= 0x40;
    }
    if ((mode.TimingFlags & kTimingPositiveVSync) == 0) {
        sync |= 0x80;
    }
    return sync;
}

// Subtraction that stops at zero: a back porch of 8 less 16 gives 0 instead of a huge unsigned
// value.
uint32_t Less(uint32_t value, uint32_t amount) { return value > amount ? value - amount : 0; }

// The order carries the data: the FIFO adjustment may change the mode's horizontal total, and the
// pitch must be stored before the CRTC is set from the same record. The screen comes on last,
// after a vertical retrace, when depth and pixel clock are in place.
ChipStatus Head1Timing(ChipContext* context, ModeRecord* mode) {
    Crtc1ServiceTable* crtc = context->Services.Crtc1;
    DacServiceTable* dac = context->Services.Dac;
    crtc->AdjustHTotalForFifo(context, mode);
    Table(context)->PvkFComputePitch(context, mode);
    crtc->CrtcSetTiming(context, mode);
    dac->DacSetPixelDepth(context, mode);
    dac->ProgramPixelPll(context, mode);
    dac->WaitVerticalRetrace(context);
    return dac->ScreenOn(context);
}

// Passes the masked flag bits as they are, so a positive sync arrives as some nonzero value, not
// necessarily 1.
ChipStatus PathSelectSync(ChipContext* context, const ModeRecord& mode) {
    return TvSelectOutputPath(context, mode.TimingFlags & kTimingPositiveHSync,
                              mode.TimingFlags & kTimingPositiveVSync);
}

ChipStatus PathSelectBoth(ChipContext* context) { return TvSelectOutputPath(context, 1, 1); }

// A TV encoder behind the port device takes its picture only with the port's bit 7 clear.
ChipStatus PortDeviceStep(ChipContext* context) {
    if (IsChipError(context->Status) || (context->FoundDevices & 0x100) == 0) {
        return context->Status;
    }
    uint8_t port = 0;
    context->Services.Tv->ReadPortDevice(context, &port);
    // Writes back the value just read with one bit cleared, so the port's other bits keep their
    // state.
    return context->Services.Tv->WritePortDevice(context, static_cast<uint8_t>(port & ~kPortTvSelect));
}

// Rounds the horizontal words down to multiples of 8, so a front porch of 45 becomes 40. The
// vertical words stay as they are, and so does the caller's record.
ModeRecord RoundedPorches(const ModeRecord& mode) {
    ModeRecord copy = mode;
    copy.HFrontPorch &= ~7u;
    copy.HSync &= ~7u;
    copy.HBackPorch &= ~7u;
    return copy;
}

// A timing service with the displayed width grown and the back porch shrunk by as much, the
// mode's own words as they were afterwards.
template <typename Service>
ChipStatus WithWidenedLine(ChipContext* context, ModeRecord* mode, uint32_t backLess,
                           Service service) {
    // With backLess at 8 the line total is unchanged; with 16 the line comes out 8 pixels shorter,
    // unless the porch is clipped at zero. Only these two words are restored, so other changes
    // that the service makes to the mode remain.
    const uint32_t width = mode->Width;
    const uint32_t back = mode->HBackPorch;
    mode->Width = width + 8;
    mode->HBackPorch = Less(back, backLess);
    service(context, mode);
    mode->Width = width;
    mode->HBackPorch = back;
    return context->Status;
}

// Without an encoder the clock comes from a hook supplied from outside, and a null hook gives
// kChipNotSupported instead of a call. With an encoder the TV service programs it from the whole
// mode.
ChipStatus ProgramDigitalClock(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    if (!HasEncoder(context)) {
        if (g_pvkFOutside.SecondDevicePllSearch == nullptr) {
            return SetStatus(context, kChipNotSupported);
        }
        return g_pvkFOutside.SecondDevicePllSearch(context, mode->PixelClockKhz);
    }
    return TvModeService(context, context->Services.Tv->TvProgramFromModeB, mode);
}

void WriteCrtc2(ChipContext* context, uint32_t value) {
    WriteReg32(context, kRegCrtc2Control, value);
}

// Keeps an error that is already recorded, so a failed path selection is not hidden behind the
// configuration's own code.
ChipStatus Unsupported(ChipContext* context, ChipStatus code) {
    return IsChipError(context->Status) ? context->Status : SetStatus(context, code);
}

}  // namespace

ChipStatus PvkFConfigHead1Off(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    context->Services.Crtc1->DisplayOff(context);
    // Replaces the whole flag word, so the output bits of the earlier mode are gone afterwards.
    mode->Flags = kPvkFHead1OffFlags;
    return context->Status;
}

ChipStatus PvkFConfigHead1Analog(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    Head1Timing(context, mode);
    // The second output is brought up as well when bit 6 of the second monitor record's first word
    // is set; otherwise the routine ends with head 1 alone. The sync byte is written from revision
    // 1 on.
    if ((context->Monitor[1].Words[0] & (1u << 6)) != 0) {
        if (context->Revision >= 1) {
            WriteDac(context, kDacSyncControl, SyncByte(*mode));
        }
        context->Services.SecondOutput->SecondDeviceRouteDac(context, 1);
        context->Services.SecondOutput->SecondDeviceEnable(context, 1);
    }
    return context->Status;
}

// Uses the same head 1 sequence as the analog routine, but routes and enables the second device
// without asking the monitor record. The enable comes last, after routing and sync polarity are
// set.
ChipStatus PvkFConfigHead1AnalogDigital(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    Head1Timing(context, mode);
    context->Services.SecondOutput->SecondDeviceRouteDac(context, 1);
    if (context->Revision >= 1) {
        WriteDac(context, kDacSyncControl, SyncByte(*mode));
    }
    return context->Services.SecondOutput->SecondDeviceEnable(context, 1);
}

// The FIFO adjustment works on the caller's mode and comes before the copy, so the copy inherits
// its result. From then on the copy is used, and the pitch computed for it does not reach the
// caller's record.
ChipStatus PvkFConfigHead1AnalogSecond(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PathSelectSync(context, *mode);
    context->Services.Crtc1->AdjustHTotalForFifo(context, mode);
    ModeRecord copy = RoundedPorches(*mode);
    Table(context)->PvkFComputePitch(context, &copy);
    // The CRTC alone sees the widened line. The DAC and TV calls below get the copy with its own
    // width and back porch restored.
    WithWidenedLine(context, &copy, 16, context->Services.Crtc1->CrtcSetTiming);
    DacServiceTable* dac = context->Services.Dac;
    dac->DacSetPixelDepth(context, &copy);
    dac->ProgramPixelPll(context, &copy);
    dac->WaitVerticalRetrace(context);
    dac->ScreenOn(context);
    TvToggleControlB9(context, 0);
    PortDeviceStep(context);
    return TvModeService(context, context->Services.Tv->TvProgramFromMode, &copy);
}

ChipStatus PvkFConfigHead1AnalogTv(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PathSelectBoth(context);
    PvkFServiceTable* pvkF = Table(context);
    pvkF->PvkFComputePitch(context, mode);
    // From a width of 800 up the CRTC gets 8 more pixels of display and 8 fewer of back porch,
    // which keeps the line total: 800 with a back porch of 88 is set as 808 with 80.
    if (mode->Width >= kWideTvWidth) {
        WithWidenedLine(context, mode, 8, context->Services.Crtc1->CrtcSetTiming);
    } else {
        context->Services.Crtc1->CrtcSetTiming(context, mode);
    }
    DacServiceTable* dac = context->Services.Dac;
    dac->DacSetPixelDepth(context, mode);
    dac->ProgramPixelPll(context, mode);
    dac->WaitVerticalRetrace(context);
    // Needs the pitch computed above and runs before the screen comes on. It changes the mode's
    // start offset, so the TV service below receives the adjusted record.
    pvkF->PvkFComputeStartOffset(context, mode);
    dac->ScreenOn(context);
    TvToggleControlB9(context, 1);
    PortDeviceStep(context);
    return TvModeService(context, context->Services.Tv->TvProgramMode, mode);
}

// Does not go through Head1Timing: the pixel mask, the multiplexer and the clock are set here,
// because the clock comes from the encoder or the second device and not from the DAC's pixel PLL.
ChipStatus PvkFConfigHead1Digital(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    Crtc1ServiceTable* crtc = context->Services.Crtc1;
    crtc->AdjustHTotalForFifo(context, mode);
    WriteReg8(context, kRegDacPixelMask, 0xFF);
    DacUpdateIndexed(context, kDacMiscControl, 0xFF, kMiscDigital);
    uint8_t mux = 0;
    // A depth outside this list, packed formats included, ends the routine before the pitch and
    // the CRTC timing are touched.
    switch (mode->BitsPerPixel) {
    case 8: mux = kMux8; break;
    case 15: mux = kMux15; break;
    case 16: mux = kMux16; break;
    case 24: mux = kMux24; break;
    case 32: mux = kMux32; break;
    default: return SetStatus(context, kDacDepthUnsupported);
    }
    WriteDac(context, kDacMultiplexControl, mux);
    Table(context)->PvkFComputePitch(context, mode);
    crtc->CrtcSetTiming(context, mode);
    crtc->DisplayOn(context);
    ProgramDigitalClock(context, mode);
    if (context->Revision >= 1 && !IsChipError(context->Status)) {
        WriteDac(context, kDacSyncControl, SyncByte(*mode));
    }
    // The output mode and the clock source take the same number, 5 for head 1; the head 2 routine
    // uses 6 for both.
    context->Ops.SetDacOutputMode(context, 5);
    context->Ops.SetPixelClockSource(context, 5);
    return context->Services.SecondOutput->SecondDeviceEnable(context, 1);
}

// The path selection and the FIFO adjustment still run before the configuration is refused, so
// both the path and the caller's mode may have changed when the code comes back.
ChipStatus PvkFConfigHead1Second(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PathSelectSync(context, *mode);
    context->Services.Crtc1->AdjustHTotalForFifo(context, mode);
    return Unsupported(context, kPvkFHead1SecondUnsupported);
}

ChipStatus PvkFConfigHead1Tv(ChipContext* context, ModeRecord*) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PathSelectBoth(context);
    return Unsupported(context, kPvkFHead1TvUnsupported);
}

ChipStatus PvkFConfigHead2Off(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // Stops the second CRTC first and then replaces the whole flag word, as the head 1 routine
    // does.
    context->Services.Crtc2->Crtc2Stop(context);
    mode->Flags = kPvkFHead2OffFlags;
    return context->Status;
}

ChipStatus PvkFConfigHead2Analog(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    Table(context)->PvkFComputePitch(context, mode);
    context->Services.Crtc2->Crtc2SetTiming(context, mode);
    DacServiceTable* dac = context->Services.Dac;
    dac->DacSetPixelDepth(context, mode);
    dac->ProgramPixelPll(context, mode);
    dac->WaitVerticalRetrace(context);
    if (!IsChipError(context->Status)) {
        // Read, mask and set, so the bits outside the two masks survive: a register value of 0x0A
        // becomes 0x100005. The write is skipped after an error, which leaves the control register
        // as it was.
        WriteCrtc2(context, (ReadReg32(context, kRegCrtc2Control) & kHead2AnalogKeep) |
                                kHead2AnalogSet);
    }
    return context->Status;
}

// Refused without touching the hardware, unlike the TV and second-output variants below, which
// select the output path first.
ChipStatus PvkFConfigHead2AnalogDigital(ChipContext* context, ModeRecord*) {
    return Unsupported(context, kPvkFHead2AnalogDigitalUnsupported);
}

ChipStatus PvkFConfigHead2AnalogSecond(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PathSelectSync(context, *mode);
    return Unsupported(context, kPvkFHead2AnalogSecondUnsupported);
}

ChipStatus PvkFConfigHead2AnalogTv(ChipContext* context, ModeRecord*) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PathSelectBoth(context);
    return Unsupported(context, kPvkFHead2AnalogTvUnsupported);
}

ChipStatus PvkFConfigHead2AnalogNativeTv(ChipContext* context, ModeRecord*) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PathSelectBoth(context);
    return Unsupported(context, kPvkFHead2AnalogNativeTvUnsupported);
}

ChipStatus PvkFConfigHead2Digital(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // Revision 0 is refused, revision 1 needs an encoder, and later revisions pass without one, in
    // which case the clock comes from the outside hook. The sync byte below needs no revision test
    // because revision 0 has already left.
    if (context->Revision == 0 || (context->Revision == 1 && !HasEncoder(context))) {
        return SetStatus(context, kPvkFHead2DigitalUnsupported);
    }
    Table(context)->PvkFComputePitch(context, mode);
    context->Services.Crtc2->Crtc2SetTiming(context, mode);
    ProgramDigitalClock(context, mode);
    if (!IsChipError(context->Status)) {
        WriteDac(context, kDacSyncControl, SyncByte(*mode));
    }
    context->Ops.SetDacOutputMode(context, 6);
    context->Ops.SetPixelClockSource(context, 6);
    return context->Services.SecondOutput->SecondDeviceEnable(context, 1);
}

// Like the head 1 second-output routine it works on a rounded copy, so the caller's porches and
// pitch stay untouched. The second CRTC is set first, then the encoder, and the preload comes
// last.
ChipStatus PvkFConfigHead2Second(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PathSelectSync(context, *mode);
    ModeRecord copy = RoundedPorches(*mode);
    Table(context)->PvkFComputePitch(context, &copy);
    WithWidenedLine(context, &copy, 16, context->Services.Crtc2->Crtc2SetTiming);
    TvToggleControlB9(context, 0);
    PortDeviceStep(context);
    TvModeService(context, context->Services.Tv->TvProgramFromMode, &copy);
    // Computed from the restored width and the rounded porch: 1024 with a front porch of 24 gives
    // 1071, and 768 lines with a porch of 3 give 771.
    return context->Services.Crtc2->Crtc2SetPreload(context, copy.Width + copy.HFrontPorch + 23,
                                                     copy.Height + copy.VFrontPorch);
}

// Works on the caller's record, so the pitch is stored there. Modes 800 pixels wide or more get
// the widened line, as on head 1.
ChipStatus PvkFConfigHead2Tv(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PathSelectBoth(context);
    Table(context)->PvkFComputePitch(context, mode);
    if (mode->Width >= kWideTvWidth) {
        WithWidenedLine(context, mode, 8, context->Services.Crtc2->Crtc2SetTiming);
    } else {
        context->Services.Crtc2->Crtc2SetTiming(context, mode);
    }
    TvToggleControlB9(context, 1);
    PortDeviceStep(context);
    TvModeService(context, context->Services.Tv->TvProgramModeAlt, mode);
    // The porch was not rounded beforehand, so it is rounded inside the sum: 800 with a porch of
    // 44 gives 800 + 40 + 23 = 863. The vertical value is two lines more than height plus porch,
    // so 600 with 1 gives 603.
    return context->Services.Crtc2->Crtc2SetPreload(
        context, mode->Width + (mode->HFrontPorch & ~7u) + 23,
        mode->Height + mode->VFrontPorch + 2);
}

// Makes no CRTC timing call of its own: the TV service gets the mode and handles head 2's native
// timing. The pitch has to be in the record before that call.
ChipStatus PvkFConfigHead2NativeTv(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PathSelectBoth(context);
    Table(context)->PvkFComputePitch(context, mode);
    TvModeService(context, context->Services.Tv->TvProgramHead2Native, mode);
    TvToggleControlB9(context, 1);
    PortDeviceStep(context);
    return context->Services.Crtc2->Crtc2SetPreload(context, 0, 0);
}

ChipStatus PvkFConfigHead2NativeTvRev0(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PathSelectBoth(context);
    // The native TV timing is looked up by the mode's own size.
    ModeRecord timing{};
    timing.Width = mode->Width;
    timing.Height = mode->Height;
    timing.Flags = kPvkFNativeTiming;
    CallTv<TvWithModeStandard>(context, context->Services.Tv->TvGetModeTiming, &timing,
                               context->TvStandard);
    // Leaves before anything is copied, so a size without a timing does not overwrite the caller's
    // mode.
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    mode->Width = timing.Width;
    mode->Height = timing.Height;
    constexpr size_t kFirst = offsetof(ModeRecord, RefreshHz);
    constexpr size_t kEnd = offsetof(ModeRecord, TimingFlags) + sizeof timing.TimingFlags;
    // Copies every field declared from RefreshHz up to and including TimingFlags, so the set
    // depends on the order of declaration in ModeRecord. A field moved into or out of that range
    // changes what is copied. Width and height are assigned separately above.
    std::memcpy(reinterpret_cast<unsigned char*>(mode) + kFirst,
                reinterpret_cast<const unsigned char*>(&timing) + kFirst, kEnd - kFirst);
    context->Services.Crtc2->Crtc2SetTiming(context, mode);
    Table(context)->PvkFComputePitch(context, mode);
    if (!IsChipError(context->Status)) {
        // The hook is tested after the CRTC timing has been set, so a missing hook returns
        // kChipNotSupported with head 2 already programmed.
        if (g_pvkFOutside.TvProgramStandardOnlyAlt == nullptr) {
            return SetStatus(context, kChipNotSupported);
        }
        g_pvkFOutside.TvProgramStandardOnlyAlt(context);
    }
    // Example: a 720 by 480 timing gives 760 and 479. Less keeps a height of 0 from wrapping.
    return context->Services.Crtc2->Crtc2SetPreload(context, mode->Width + 40,
                                                     Less(mode->Height, 1));
}

// Ignores the timing that came in: size, rates, porches and sync words are replaced by fixed
// values for the TV standard, where 0 selects 576 lines at 50 Hz and anything else 480 lines at 60
// Hz. The caller's mode holds these values afterwards.
ChipStatus PvkFConfigHead2TvTiming(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const bool pal = context->TvStandard == 0;
    mode->Width = kTvWidth;
    mode->Height = pal ? 576 : 480;
    mode->VFrontPorch = pal ? 21 : 22;
    mode->RefreshHz = pal ? 50 : 60;
    // Follows from the clock and the line length: 66000 kHz over 720 + 1376 = 2096 pixels is about
    // 31.5 kHz, stored as 31.
    mode->HorizontalRate = kTvLineKhz;
    mode->PixelClockKhz = kTvClockKhz;
    mode->HFrontPorch = kTvFrontPorch;
    mode->HSync = mode->HBackPorch = mode->HBorder = 0;
    mode->VSync = mode->VBackPorch = mode->VBorder = 0;
    mode->TimingFlags = pal ? kTimingInterlaced : 0x11;
    Table(context)->PvkFComputePitch(context, mode);
    context->Services.Crtc2->Crtc2SetTiming(context, mode);
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t data = ReadReg32(context, kRegCrtc2DataControl);
    data = pal ? data & ~kDataControlTv60 : data | kDataControlTv60;
    WriteReg32(context, kRegCrtc2DataControl, data);
    // The register is read once and the value is then carried through each write, so every step
    // adds one change to the last: timing bits cleared, clock bits set, CRTC on, reset released.
    // Merging the writes would lose that sequence.
    uint32_t control = ReadReg32(context, kRegCrtc2Control) & ~kTvTimingClear;
    WriteCrtc2(context, control);
    control |= kCrtc2ClockBits;
    WriteCrtc2(context, control);
    control |= kCrtc2On;
    WriteCrtc2(context, control);
    control &= ~kCrtc2Reset;
    WriteCrtc2(context, control);
    // The interlaced picture starts with a frame: bit 25 goes on at the counter's wrap.
    if (!WaitLineCounter(context, true)) {
        // On this exit the CRTC is already running with its reset released; bit 25 and the preload
        // are what has not been written.
        return SetStatus(context, kPvkFTvTimingLineCounterStuck);
    }
    WriteCrtc2(context, control | kCrtc2Bit25);
    return context->Services.Crtc2->Crtc2SetPreload(context, 0, 0);
}
