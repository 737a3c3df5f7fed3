// PvkF's mode setting: one head at a time, dispatched on the output configuration that the
// mode's flags name, with the power-up, the system clock, the head's previous outputs off,
// the head's current mode, and the two CRTCs' memory request priorities.
#include <algorithm>

#include "chip/crtc/Crtc2Regs.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/detect/DetectServices.h"
#include "chip/platform/RegAccess.h"
#include "chip/variants/pvkf/PvkFAccess.h"

namespace {

using namespace pvkf;

// A mode is prepared, matched to a numbered output configuration and handed to that
// configuration's routine in the service table, after the head's old outputs are shut down. On
// success the adjusted mode becomes the head's CurrentMode entry, and outputs the other head also
// claimed are struck from that head's flags. The memory priorities are balanced last, because they
// depend on both updated entries. Errors gather in context->Status, which gates the later steps,
// and the caller's mode record is handed back as it came.
constexpr uint32_t kCrtc2PriorityClear = 0xFFFFF88F;  // bits 4-6 and 8-10
constexpr uint8_t kExt6PriorityMask = 0x77;
constexpr uint8_t kE1SyncsOff = 0x30;
constexpr uint32_t kExternalLost = 0xE1BFFFFF;  // bits 22 and 25-28
constexpr uint32_t kAnalogLost = 0xFEDFFFFF;    // bits 21 and 24
constexpr uint32_t kTvKinds = 0xE000000;        // bits 25-27
constexpr uint8_t kTvStateHeld = 7;
// Keeps bits 2 and 4-7 and so clears 0, 1 and 3; the set value then forces bit 2 on.
constexpr uint8_t kOutputControlKeep = 0xF4;
constexpr uint8_t kOutputControlSet = 4;
constexpr uint8_t kPriorityUnknown = 0x27;

// The service-table slot of each output configuration (1 to 19); 18 has a revision-0 twin.
constexpr PvkFConfigSlot kConfigSlots[] = {
    kPvkFSlotHead1Off,          kPvkFSlotHead1Off,           kPvkFSlotHead1Analog,
    kPvkFSlotHead1AnalogDigital, kPvkFSlotHead1AnalogSecond, kPvkFSlotHead1AnalogTv,
    kPvkFSlotHead1Digital,      kPvkFSlotHead1Second,        kPvkFSlotHead1Tv,
    kPvkFSlotHead2Off,          kPvkFSlotHead2Analog,        kPvkFSlotHead2AnalogDigital,
    kPvkFSlotHead2AnalogSecond, kPvkFSlotHead2AnalogTv,      kPvkFSlotHead2AnalogNativeTv,
    kPvkFSlotHead2Digital,      kPvkFSlotHead2Second,        kPvkFSlotHead2Tv,
    kPvkFSlotHead2NativeTv,     kPvkFSlotHead2TvTiming,
};

bool IsOff(const ModeRecord& mode) { return (mode.Flags & kPvkFHeadOff) != 0; }

// A user clock overrides the BIOS records. Otherwise 8 and 24 bits take the second record, as does
// 32 bits wider than 1024: 1280 at 32 bits gets the second, 1024 at 32 bits or 1280 at 16 the
// third. The pointer refers into the context.
const SystemClockRecord* Head1Clock(const ChipContext* context, const ModeRecord& mode) {
    if ((context->Capabilities & kCapUserSystemClock) != 0) {
        return &context->UserSystemClock;
    }
    const uint32_t bits = mode.BitsPerPixel;
    if (bits == 8 || bits == 24 || (bits == 32 && mode.Width > 1024)) {
        return &context->BiosClocks[kPvkFClockSecond];
    }
    return &context->BiosClocks[kPvkFClockThird];
}

// An output claimed by both heads goes to the mode just set, and the other head's record loses the
// related bits. Later outputs-off calls read those flags, so a stale claim would keep or stop the
// wrong output.
void DropTakenOutputs(const ModeRecord& mode, uint32_t* otherFlags) {
    if ((mode.Flags & kPvkFExternal) != 0 && (*otherFlags & kPvkFExternal) != 0) {
        *otherFlags &= kExternalLost;
    }
    if ((mode.Flags & kPvkFAnalog) != 0 && (*otherFlags & kPvkFAnalog) != 0) {
        *otherFlags &= kAnalogLost;
    }
}

// What the mode leaves of the budget; a mode larger than it leaves nothing, not a wrapped
// remainder.
void NoteModeMemory(ChipContext* context, const ModeRecord& mode) {
    // Formats without a byte size, for which BytesPerPixel gives 0, are counted as one byte per
    // pixel.
    const uint64_t bytes = std::max<uint32_t>(BytesPerPixel(mode.BitsPerPixel), 1);
    // Pitch and start offset are in pixels. A pitch of 1024 with 768 lines at 16 bits uses
    // 1,572,864 bytes, which leaves 6,815,744 of 8 MB.
    const uint64_t used =
        (uint64_t{mode.Pitch} * std::max(mode.Height, mode.VirtualHeight) + mode.StartOffset) *
        bytes;
    const uint64_t budget = uint64_t{context->MemorySize} + context->MemorySizeExtra;
    context->ModeMemory[0] = static_cast<uint32_t>(std::min<uint64_t>(used, UINT32_MAX));
    context->ModeMemory[1] = static_cast<uint32_t>(used < budget ? budget - used : 0);
    context->ModeMemory[2] = 0;
    context->ModeMemory[3] = 0;
}

ChipStatus RunConfiguration(ChipContext* context, ModeRecord* mode, uint32_t c) {
    // Entry 0 of the slot table is a filler that keeps the configuration numbers usable as
    // indexes; it is refused here together with numbers past the end.
    if (c == 0 || c > 19) {
        return SetStatus(context, kPvkFNoConfigRoutine);
    }
    PvkFServiceTable* pvkF = Table(context);
    // Configuration 9 is head 2 off. With head 1 still showing a picture, the change waits for its
    // vertical retrace.
    if (c == 9 && !IsOff(context->CurrentMode[0])) {
        context->Services.Dac->WaitVerticalRetrace(context);
    }
    PvkFConfigSlot slot = kConfigSlots[c];
    if (c == 18 && context->Revision == 0) {
        slot = kPvkFSlotHead2NativeTvRev0;
    }
    return pvkF->PvkFConfigRoutines[slot](context, mode);
}

// Expects both CurrentMode entries to be up to date, and crtc2Cleared to be the second CRTC's
// control value with its priority fields zeroed. With both heads off it writes nothing.
void BalancePriorities(ChipContext* context, uint32_t crtc2Cleared) {
    const ModeRecord& head1 = context->CurrentMode[0];
    const ModeRecord& head2 = context->CurrentMode[1];
    if (!IsOff(head1) && !IsOff(head2)) {
        uint8_t q1 = 0;
        uint8_t q2 = 0;
        Table(context)->PvkFComputeMemoryPriorities(context, &head1, &head2, &q1, &q2);
        DacServiceTable* dac = context->Services.Dac;
        // The screen is blanked around the change, so an unchanged priority skips the write and
        // its visible blink.
        if ((ReadCrtcExt(context, kCrtcExt6) & kExt6PriorityMask) != q1) {
            dac->WaitVerticalRetrace(context);
            dac->ScreenOff(context);
            WriteIndexed8(context, kRegCrtcExtIndex, kCrtcExt6, q1);
            dac->ScreenOn(context);
        }
        // The low digit of q2 lands in bits 4-6 and the high digit in bits 8-10: 0x12 becomes
        // 0x120. Masking with 0xF7 keeps bit 7 of the register out of it.
        const uint32_t wanted = crtc2Cleared | uint32_t{static_cast<uint8_t>(q2 & 0xF7)} << 4;
        const uint32_t now = ReadReg32(context, kRegCrtc2Control);
        if (wanted != now) {
            // The second CRTC is stopped with its old settings, given the new ones while stopped,
            // and then restarted if crtc2Cleared had the on bit.
            WriteReg32(context, kRegCrtc2Control, now & ~kCrtc2On);
            WriteReg32(context, kRegCrtc2Control, wanted & ~kCrtc2On);
            WriteReg32(context, kRegCrtc2Control, wanted);
        }
    } else if (!IsOff(head1)) {
        context->Services.Crtc1->CrtcSetMemoryPriority(context);
    } else if (!IsOff(head2)) {
        // A lone second head needs no balancing, so its priority fields stay 0, again changed with
        // the CRTC stopped.
        WriteReg32(context, kRegCrtc2Control, crtc2Cleared & ~kCrtc2On);
        WriteReg32(context, kRegCrtc2Control, crtc2Cleared);
    }
}

// Packs a level into two digits: 2 gives 0x12 and 5 gives 0x25. Negative levels and those above 7
// get 0x27, the same byte as level 7.
uint8_t PriorityByte(int64_t k) {
    if (k == 0) {
        return 0;
    }
    if (k >= 1 && k <= 3) {
        return static_cast<uint8_t>(0x10 + k);
    }
    if (k >= 4 && k <= 7) {
        return static_cast<uint8_t>(0x20 + k);
    }
    return kPriorityUnknown;
}

// A depth missing here yields 0, which makes the caller's divisor 0 and leads to the lowest
// priorities.
int64_t Head1Factor(uint32_t bits) {
    switch (bits) {
    case 8: return 48;
    case 15: return 24;
    case 16: return 26;
    case 24: return 16;
    case 32: return 12;
    default: return 0;
    }
}

// Packed formats weigh the same as 15 and 16 bits; 8 and 24 bits have no factor on this head.
int64_t Head2Factor(uint32_t bits) {
    if (bits == 15 || bits == 16 || IsPackedFormat(bits)) {
        return 8;
    }
    return bits == 32 ? 4 : 0;
}

}  // namespace

// Both results are preset to the lowest priority, so every early return leaves usable values. The
// two heads are solved together because each one's level depends on the other's load.
ChipStatus PvkFComputeMemoryPriorities(ChipContext* context, const ModeRecord* head1,
                                       const ModeRecord* head2, uint8_t* priority1,
                                       uint8_t* priority2) {
    *priority1 = *priority2 = kPriorityUnknown;
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // The chip's formula in 32-bit integers, with the products kept wide; any divisor of 0 (a
    // depth without a factor, no pixel clock or one above 1 GHz, no system clock since a
    // suspend or power-down, or a Y of 1) gives the lowest priorities instead.
    const int64_t f1 = Head1Factor(head1->BitsPerPixel);
    const int64_t f2 = Head2Factor(head2->BitsPerPixel);
    const int64_t clock1 = head1->PixelClockKhz;
    const int64_t clock2 = head2->PixelClockKhz;
    // Bits 16-23 of Words[3] hold a multiplier in the low digit and a divisor in the high one.
    // With 0x28 and a Words[0] of 200000, m is 8 * 1000000 / 400000 = 20.
    const uint32_t r = (context->SystemClock.Words[3] >> 16) & 0xFF;
    const int64_t memoryDivisor = int64_t{r >> 4} * context->SystemClock.Words[0];
    if (clock1 == 0 || clock2 == 0 || memoryDivisor == 0) {
        return context->Status;
    }
    // Periods in whole nanoseconds: 65000 kHz gives 15, and a clock above 1000000 kHz gives 0,
    // caught by the a1 and a2 test.
    const int64_t p1 = 1000000 / clock1;
    const int64_t p2 = 1000000 / clock2;
    const int64_t m = int64_t{r & 15} * 1000000 / memoryDivisor;
    const int64_t a1 = 8 * p1 * f1;
    const int64_t a2 = 8 * p2 * f2;
    if (a1 == 0 || a2 == 0) {
        return context->Status;
    }
    // Divisions truncate toward zero at each step, so regrouping the terms would change results.
    // For 32 bits at 65000 kHz on both heads and m = 20, a1 is 1440 and a2 is 480, giving u = 37,
    // x = 305, w = 37 and s = -305.
    const int64_t u = 2700 * m / a1;
    const int64_t x = -(((1 - 46 * f2) * p2 + 64 * m) * 100 / a2);
    const int64_t w = 900 * m / a2;
    const int64_t s = ((3 - 46 * f1) * p1 + 192 * m) * 100 / a1;
    const int64_t bigX = -(x * u / 100);
    const int64_t y = w * u / 10000;
    if (1 - y == 0) {
        return context->Status;
    }
    // Continuing those numbers, bigX is -112 and y is 0, so z is 193 and bigW is 305 - 71 = 234.
    // Dropping the scale of 100 leaves levels 1 and 2, bytes 0x11 and 0x12.
    const int64_t z = (bigX - s) / (1 - y);
    const int64_t bigW = x - z * w / 100;
    *priority1 = PriorityByte(z / 100);
    *priority2 = PriorityByte(bigW / 100);
    return context->Status;
}

ChipStatus PvkFHead1OutputsOff(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // These are head 2's flags on purpose: a shared output is switched off here when head 2 is not
    // using it.
    const uint32_t flags = context->CurrentMode[1].Flags;
    UpdateIndexed8(context, kRegCrtcExtIndex, kCrtcExt1, 0xFF, kE1SyncsOff);
    if ((flags & kPvkFOnDac) == 0) {
        context->Services.Dac->DacOutputOff(context);
    }
    if (!SecondHeadLocked(context)) {
        if ((flags & kPvkFDigital) == 0 && HasSecondDevice(context)) {
            context->Services.SecondOutput->SecondDeviceEnable(context, 0);
        }
        // A TvState of 7 keeps the TV output from being touched; any other nonzero state needs the
        // B9 toggle before the output is disabled.
        if ((flags & kTvKinds) == 0 && context->TvState != kTvStateHeld && HasEncoder(context)) {
            if (context->TvState != 0) {
                TvToggleControlB9(context, 1);
            }
            TvDisableOutput(context);
        }
        // The DAC mode and pixel clock source are reset just when head 2 is off too, since it
        // could depend on them.
        if ((flags & kPvkFHeadOff) != 0) {
            context->Ops.SetDacOutputMode(context, 0);
            context->Ops.SetPixelClockSource(context, 0);
        }
    }
    return context->Services.Crtc1->DisplayOff(context);
}

// Tests the same flags as the head 1 version the other way round, stopping what head 2 itself
// drives. Crtc2Stop runs even for a locked head, so both callers check the lock first.
ChipStatus PvkFHead2OutputsOff(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint32_t flags = context->CurrentMode[1].Flags;
    if ((flags & kPvkFOnDac) != 0) {
        context->Services.Dac->DacOutputOff(context);
    }
    if (!SecondHeadLocked(context)) {
        if ((flags & kPvkFDigital) != 0) {
            context->Services.SecondOutput->SecondDeviceEnable(context, 0);
            context->Ops.SetDacOutputMode(context, 0);
            context->Ops.SetPixelClockSource(context, 0);
        }
        if ((flags & kTvKinds) != 0) {
            if (context->TvState != 0) {
                TvToggleControlB9(context, 1);
            }
            TvDisableOutput(context);
        }
    }
    return context->Services.Crtc2->Crtc2Stop(context);
}

ChipStatus PvkFSetMode(ChipContext* context, ModeRecord* mode) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const bool head2 = IsHead2(*mode);
    // A mode for a locked second head is accepted without effect and reported as success.
    if (head2 && SecondHeadLocked(context)) {
        return kChipOk;
    }
    // The steps below adjust the record in place; this copy restores the caller's values at the
    // end, on failure too.
    const ModeRecord kept = *mode;
    PvkFServiceTable* pvkF = Table(context);
    if ((ReadReg32(context, kRegStatus) & kStatusSetUp) == 0) {
        pvkF->PvkFPowerUp(context);
        // Power-up discards the picture, so the recorded head 1 mode must not pass for one still
        // shown.
        context->CurrentMode[0].Width = 0;
    }
    // Stays true on the first entry into native mode, where there is no earlier native picture to
    // compare with.
    bool isNew = true;
    if ((context->Capabilities & kCapNativeMode) == 0) {
        context->Capabilities |= kCapNativeMode;
        pvkF->PvkFEnterNativeMode(context);
    } else {
        uint8_t same = 0;
        context->Services.Crtc1->IsModeAlreadySet(context, mode, &same);
        isNew = same == 0;
    }
    pvkF->PvkFSetModeAlignment(context, mode);
    pvkF->PvkFComputeStartOffset(context, mode);
    uint32_t c = 0;
    pvkF->PvkFGetOutputConfig(context, mode, &c);
    if (!head2) {
        // The clock choice reads width and depth, so it follows the alignment step that may adjust
        // the mode.
        pvkF->PvkFSetSystemClock(context, Head1Clock(context, *mode));
        context->Services.Crtc1->CrtcEnterNativeMode(context);
        // A repeated mode leaves its outputs on and just blanks the display at a retrace, avoiding
        // a full output shutdown.
        if (isNew) {
            pvkF->PvkFHead1OutputsOff(context);
        } else {
            context->Services.Dac->WaitVerticalRetrace(context);
            context->Services.Crtc1->DisplayOff(context);
        }
    } else {
        pvkF->PvkFHead2OutputsOff(context);
    }
    if (!IsChipError(context->Status)) {
        RunConfiguration(context, mode, c);
    }
    if (!head2) {
        NoteModeMemory(context, *mode);
    }
    if (!IsChipError(context->Status)) {
        // Read after the configuration routine, so the value carries what that routine programmed
        // into the second CRTC.
        const uint32_t crtc2Cleared = ReadReg32(context, kRegCrtc2Control) & kCrtc2PriorityClear;
        if (!head2) {
            context->Services.Crtc1->CrtcSetPitch(context, mode);
            // Recorded only after success; a failed set leaves the previous entry in place.
            context->CurrentMode[0] = *mode;
            context->Services.Dac->SetDisplayZoom(context, mode->Zoom);
            pvkF->PvkFSetDisplayStart(context, 0, 0, 0);
            DropTakenOutputs(*mode, &context->CurrentMode[1].Flags);
        } else {
            context->Services.Crtc2->Crtc2SetPitch(context, mode);
            context->CurrentMode[1] = *mode;
            pvkF->PvkFSetDisplayStart(context, 0, 0, 1);
            WriteReg32(context, kRegCrtc2Control, crtc2Cleared);
            DropTakenOutputs(*mode, &context->CurrentMode[0].Flags);
        }
        BalancePriorities(context, crtc2Cleared);
    }
    if (context->Revision >= 1) {
        DacUpdateIndexed(context, kDacOutputControl, kOutputControlKeep, kOutputControlSet);
    }
    if (!SecondHeadLocked(context) && (c == 14 || c == 18)) {
        // The native TV picture is pulsed on at the second CRTC's first line; a counter that
        // never gets there is reported, after an error of the set too.
        if (WaitLineCounter(context, false)) {
            TvPulseRegD4(context);
        } else {
            SetStatus(context, kPvkFModeLineCounterStuck);
        }
    }
    *mode = kept;
    return context->Status;
}
