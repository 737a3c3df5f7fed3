// Mode setting on PvkG and PvkJ: native-mode entry, the clock set-up for one or two heads,
// loading a head and its outputs, the current-mode records, memory priorities and keeping the
// video PLL off the pixel PLL's beat.
#include <initializer_list>

#include "chip/core/ChipContext.h"
#include "chip/crtc/Crtc2Regs.h"
#include "chip/dac/DacRegs.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/variants/pvkg/PvkGOps.h"
#include "chip/variants/pvkg/PvkGRegs.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"

using namespace pvkg;

namespace {

constexpr uint32_t kEngineResetWaitUs = 200;
constexpr uint32_t kDigitalStartWaitUs = 10;
// Drops the flags that play no part in the lookup. A new key in kOutputConfigs that uses a bit
// outside this mask could match only as one of the head-off values, which bypass it.
constexpr uint32_t kFlagsKeyMask = 0x6D980000;
constexpr uint32_t kSeparationStepKhz = 500;
// The lowest head-2 clock the checks admit: the separation stops there.
constexpr uint32_t kSeparationFloorKhz = 16000;

// Keys match as whole values, not bit by bit, and several keys may lead to the same index.
struct ConfigKey {
    uint32_t key;
    uint32_t index;
};
// No key occurs twice, so the order doesn't matter. Combinations have entries of their own:
// 0x1000000 and 0x8000000 each give 2, but both together, 0x9000000, give 5.
constexpr ConfigKey kOutputConfigs[] = {
    {0x100000, 1},     {0x1000000, 2},    {0x8000000, 2},    {0x20000000, 4},
    {0x40000000, 4},   {0x9000000, 5},    {0x21000000, 6},   {0x41000000, 6},
    {0x28000000, 7},   {0x48000000, 7},   {0x29000000, 8},   {0x49000000, 8},
    {0x180000, 9},     {0x1080000, 10},   {0x8080000, 11},   {0x20080000, 12},
    {0x40080000, 12},  {0x880000, 13},    {0x4880000, 14},   {0x9080000, 15},
    {0x21080000, 16},  {0x41080000, 16},  {0x28080000, 17},  {0x48080000, 17},
    {0x29080000, 18},  {0x49080000, 18},
};

// A head that is off is looked up by its off value alone, whatever output flags it still carries.
// An unlisted combination yields 0, which is not an error.
uint32_t OutputConfigIndex(const ChipContext* context, const ModeRecord* mode) {
    const uint32_t flags = RoutedFlags(context, mode->Flags);
    uint32_t key = flags & kFlagsKeyMask;
    if ((flags & kPvkGHeadOff) != 0) {
        key = IsHead2(mode) ? kPvkGHead2Off : kPvkGHead1Off;
    }
    for (const ConfigKey& entry : kOutputConfigs) {
        if (entry.key == key) {
            return entry.index;
        }
    }
    return 0;
}

// Word 1 takes no part: set-ups that differ there alone count as equal and cause no reprogramming.
bool SameSetup(const PvkGClockSetup& a, const PvkGClockSetup& b) {
    for (uint32_t word : {0u, 2u, 3u, 4u, 5u}) {
        if (a.Words[word] != b.Words[word]) {
            return false;
        }
    }
    return true;
}

// The seven words that a doubled-horizontal mode programs at twice their value.
uint32_t* DoubledWords(ModeRecord* mode, uint32_t i) {
    // The constructor and destructor both walk this one list, so they can't disagree about which
    // words to scale. The index must stay below 7.
    uint32_t* words[7] = {&mode->Width, &mode->VirtualWidth, &mode->HFrontPorch, &mode->HSync,
                          &mode->HBackPorch, &mode->HBorder, &mode->PixelClockKhz};
    return words[i];
}

// Doubles a word-18-bit-9 mode for programming and halves it back whatever happens, so that
// the caller's record leaves as it came.
class DoubledForProgramming {
public:
    // A width of 320 at 12587 kHz becomes 640 at 25174 kHz. Doubling leaves no remainder, so
    // halving restores the exact value as long as each word is below 2^31. The flag is cleared so
    // that the services called meanwhile see an ordinary mode.
    explicit DoubledForProgramming(ModeRecord* mode) : mode_(mode) {
        for (uint32_t i = 0; i < 7; ++i) {
            *DoubledWords(mode_, i) *= 2;
        }
        mode_->TimingFlags &= ~kTimingDoubled;
    }
    ~DoubledForProgramming() {
        for (uint32_t i = 0; i < 7; ++i) {
            *DoubledWords(mode_, i) /= 2;
        }
        mode_->TimingFlags |= kTimingDoubled;
    }
    // A second object on the same record would halve it twice.
    DoubledForProgramming(const DoubledForProgramming&) = delete;
    DoubledForProgramming& operator=(const DoubledForProgramming&) = delete;

private:
    // Borrowed from the caller, and must outlive this object.
    ModeRecord* mode_;
};

// Loads PLL, timing and outputs in that order, so the outputs open on a head that is already
// running its new timing. For an ordinary mode the PLL is left alone when nothing changed.
void LoadHead1(ChipContext* context, ModeRecord* mode, bool changed) {
    const PvkGServiceTable& pvkG = PvkG(context);
    UpdateDac(context, kDacMiscControl, 0, kMiscDepthSet);
    if ((mode->TimingFlags & kTimingDoubled) == 0) {
        if (changed) {
            pvkG.PvkGProgramPll(context, mode->PixelClockKhz, kPllPixel);
        }
        pvkG.PvkGProgramHeadTiming(context, mode);
        pvkG.PvkGEnableOutputs(context, mode);
        return;
    }
    // Needs its name: an unnamed temporary would be destroyed at the end of this line, and the
    // calls below would see the undoubled record.
    const DoubledForProgramming doubled(mode);
    pvkG.PvkGProgramPll(context, mode->PixelClockKhz, kPllPixel);
    pvkG.PvkGProgramHeadTiming(context, mode);
    pvkG.PvkGEnableOutputs(context, mode);
}

// Handles switching the head off as well as loading it. The mode record can change here: under
// common timing it takes over the first head's values, and the caller then stores that result.
void LoadHead2(ChipContext* context, ModeRecord* mode, uint32_t index, bool changed) {
    const PvkGServiceTable& pvkG = PvkG(context);
    ModeRecord& current = context->CurrentMode[1];
    if (index == 9) {
        pvkG.PvkGDisableOutputs(context, &current, 1);
        pvkG.PvkGTurnOffHead(context, &current);
        current.Flags = kPvkGHead1Off;
        return;
    }
    const uint32_t caps = context->Capabilities;
    // A head under common timing runs on the first head's clock, so no PLL is set for it.
    // Otherwise the capability decides between the system and the video PLL.
    if (changed && (caps & kPvkGCapCommonTiming) == 0) {
        pvkG.PvkGProgramPll(context, mode->PixelClockKhz,
                            (caps & kPvkGCapHead2SystemPll) != 0 ? kPllSystem : kPllVideo);
    }
    if ((caps & kPvkGCapCommonTiming) != 0) {
        // The second head keeps its own width, height and depth but takes rates, clock, porches,
        // syncs and borders from the first. This must happen before the timing is programmed
        // below.
        const ModeRecord& head1 = context->CurrentMode[0];
        mode->RefreshHz = head1.RefreshHz;
        mode->HorizontalRate = head1.HorizontalRate;
        mode->PixelClockKhz = head1.PixelClockKhz;
        mode->HFrontPorch = head1.HFrontPorch;
        mode->HSync = head1.HSync;
        mode->HBackPorch = head1.HBackPorch;
        mode->HBorder = head1.HBorder;
        mode->VFrontPorch = head1.VFrontPorch;
        mode->VSync = head1.VSync;
        mode->VBackPorch = head1.VBackPorch;
        mode->VBorder = head1.VBorder;
        mode->TimingFlags = head1.TimingFlags;
    }
    pvkG.PvkGProgramHeadTiming(context, mode);
    pvkG.PvkGEnableOutputs(context, mode);
    // TV output starts after the head has its timing and its outputs are enabled.
    if ((mode->Flags & kPvkGTvOut) != 0) {
        pvkG.PvkGStartTvOutput(context);
    }
    // An output group belongs to one head at a time. When the second head takes a group that the
    // first head's record still claims, the claim is removed from that record, so later power or
    // mode calls for the first head don't act on it. No register is written here.
    uint32_t& head1Flags = context->CurrentMode[0].Flags;
    if ((mode->Flags & kPvkGGroup2) != 0 && (head1Flags & kPvkGGroup2) != 0) {
        head1Flags &= ~(kPvkGGroup2 | kPvkGGroup2Outputs);
    }
    if ((mode->Flags & kPvkGGroup1) != 0 && (head1Flags & kPvkGGroup1) != 0) {
        head1Flags &= ~(kPvkGGroup1 | kPvkGAnalog1);
    }
}

}  // namespace

// The order is: ensure native mode, darken and stop the head, choose clocks, load the head, store
// the record, then set start address, zoom and priorities. The later steps read the stored
// records, so storing can't move to the end. A failure while loading returns before the record is
// replaced.
ChipStatus PvkGSetMode(ChipContext* context, ModeRecord* mode) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    pvkG.PvkGEnsureNativeMode(context);
    uint32_t index = 0;
    pvkG.PvkGGetOutputConfig(context, mode, &index);
    const bool head2 = IsHead2(mode);
    const ModeRecord& current = context->CurrentMode[head2 ? 1 : 0];
    // Compared after PvkGEnsureNativeMode, which may have just marked the heads off; a comparison
    // made earlier could take a lost mode for one still loaded.
    const bool same = mode->Flags == current.Flags && mode->PixelClockKhz == current.PixelClockKhz;
    // A TV mode counts as unchanged even when it differs, so its outputs are disabled with routing
    // 0 and no PLL is programmed for an undoubled mode.
    const bool changed = !same && (mode->Flags & kPvkGTvOut) == 0;
    pvkG.PvkGDisableOutputs(context, mode, changed ? 1 : 0);
    pvkG.PvkGTurnOffHead(context, mode);
    pvkG.PvkGSelectClockSetup(context, mode);
    context->Services.Crtc1->CrtcEnterNativeMode(context);
    if (Failed(context)) {
        return context->Status;
    }
    if (!head2) {
        // Index 1 loads nothing: the head was already turned off above.
        if (index != 1) {
            LoadHead1(context, mode, changed);
        }
    } else {
        LoadHead2(context, mode, index, changed);
    }
    if (Failed(context)) {
        return context->Status;
    }
    pvkG.PvkGStoreCurrentMode(context, mode);
    // Tests the stored record, not the incoming mode, so this digital start-up also runs after a
    // mode set on the first head while the second drives that output.
    if ((context->CurrentMode[1].Flags & kPvkGDigital2) != 0) {
        WriteDac(context, kPvkGDacOutputControl,
               static_cast<uint8_t>((ReadDac(context, kPvkGDacOutputControl) & 0xF0) | 0x20));
        WriteCrtcExt(context, kCrtcExtDigital, ReadCrtcExt(context, kCrtcExtDigital) | 0x88);
        UpdateReg(context, kRegCrtc2Control, 0, kCrtc2DigitalBits);
        // The two writes differ in bit 4 alone, which is high for the wait and then drops.
        WriteDac(context, kPvkGDacOutputControl, 0x3D);
        Wait(context, kDigitalStartWaitUs);
        WriteDac(context, kPvkGDacOutputControl, 0x2D);
    }
    if (!head2) {
        pvkG.PvkGSetDisplayStart(context, 0, 0, 0);
        pvkG.PvkGSetZoom(context, mode);
    } else {
        pvkG.PvkGSetDisplayStart(context, 0, 0, 1);
    }
    pvkG.PvkGSetMemoryPriorities(context, mode);
    // Under common timing the second head has no PLL setting of its own to move away.
    if ((context->Capabilities & kPvkGCapCommonTiming) == 0) {
        pvkG.PvkGSeparateVideoPll(context);
    }
    return context->Status;
}

// Brings the chip to a state where a mode can be loaded, from a hung engine, a chip not yet set up
// or a chip still in VGA. The error from the idle wait has to be cleared, because the services
// test the status on entry and would return at once.
ChipStatus PvkGEnsureNativeMode(ChipContext* context) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    if (IsChipError(pvkG.PvkGWaitEngineIdle(context))) {
        // A drawing engine that never comes idle is reset, and the mode set goes on.
        context->Status = kChipOk;
        WriteReg32(context, kPvkGRegEngineReset, 1);
        Wait(context, kEngineResetWaitUs);
        WriteReg32(context, kPvkGRegEngineReset, 0);
        Wait(context, kEngineResetWaitUs);
    }
    // After power-up or native entry the records describe modes that are no longer loaded. Marking
    // both off makes the next comparison in PvkGSetMode start fresh.
    const auto markOff = [context] {
        context->CurrentMode[0].Flags = kPvkGHead1Off;
        context->CurrentMode[1].Flags = kPvkGHead2Off;
    };
    if ((ReadReg32(context, kRegStatus) & kStatusChipSetUp) == 0) {
        pvkG.PvkGPowerUp(context);
        markOff();
    }
    // Resume clears this bit, so the first mode set after a suspend comes through here.
    if ((context->Capabilities & kCapNativeMode) == 0) {
        context->Capabilities |= kCapNativeMode;
        pvkG.PvkGEnterNativeMode(context);
        markOff();
    }
    return context->Status;
}

// The second head decides the set-up: dual when it drives group 1 or group 2 and not TV output.
// For a mode on the first head its flags come from the stored record, otherwise from the mode
// being set.
ChipStatus PvkGSelectClockSetup(ChipContext* context, const ModeRecord* mode) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    const uint32_t head2Flags = IsHead2(mode) ? mode->Flags : context->CurrentMode[1].Flags;
    const bool dual = (head2Flags & (kPvkGGroup1 | kPvkGGroup2)) != 0 &&
                      (head2Flags & kPvkGTvOut) == 0;
    const PvkGClockSetup& setup = dual ? context->ClockSetupDual : context->ClockSetupSingle;
    // Stops here when the set-up is unchanged, which spares an ordinary mode set the retrace wait
    // and a new start of the memory controller.
    if (SameSetup(setup, context->ClockSetupCurrent)) {
        return context->Status;
    }
    pvkG.PvkGWaitEngineIdle(context);
    // Waits for the first head's retrace when that head is on; an off head has none to wait for.
    if ((context->CurrentMode[0].Flags & kPvkGHeadOff) == 0) {
        context->Services.Dac->WaitVerticalRetrace(context);
    }
    pvkG.PvkGProgramClocks(context, &setup);
    pvkG.PvkGInitMemoryController(context, &setup);
    // Depth code for the memory access register: 0 for 8 bits, 1 for 15 and 16, 3 for 24 and 2 for
    // 32. It is taken from the first head's stored record and written after the memory controller
    // is set up.
    uint32_t access = 0;
    switch (context->CurrentMode[0].BitsPerPixel) {
    case 15:
    case 16: access = 1; break;
    case 24: access = 3; break;
    case 32: access = 2; break;
    default: break;
    }
    WriteReg32(context, kPvkGRegMemoryAccess, access);
    return context->Status;
}

ChipStatus PvkGGetOutputConfig(ChipContext* context, ModeRecord* mode, uint32_t* index) {
    if (Failed(context)) {
        return context->Status;
    }
    *index = OutputConfigIndex(context, mode);
    if (IsHead2(mode)) {
        mode->TimingFlags &= ~kTimingNarrowBits;
    } else if (mode->Width < 400 && mode->Width <= mode->VirtualWidth) {
        mode->TimingFlags |= kTimingNarrowBits;
    }
    return context->Status;
}

// Alignment and start offset are worked out first because both may change the record, and the copy
// must hold the final values.
ChipStatus PvkGStoreCurrentMode(ChipContext* context, ModeRecord* mode) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    pvkG.PvkGSetModeAlignment(context, mode);
    pvkG.PvkGComputeStartOffset(context, mode);
    const bool head2 = IsHead2(mode);
    context->CurrentMode[head2 ? 1 : 0] = *mode;
    if (!head2) {
        // Pitch counts pixels. A pitch of 1024 with 768 lines at two bytes and offset 0 shows
        // 1572864 bytes, so 8388608 bytes of memory leave 6815744. The products are taken in 64
        // bits so that a large mode can't wrap; one larger than memory is cut to all of it, with 0
        // left.
        const uint64_t lines = mode->Height > mode->VirtualHeight ? mode->Height : mode->VirtualHeight;
        const uint64_t shown =
            (uint64_t{mode->Pitch} * lines + mode->StartOffset) * BytesPerPixel(mode->BitsPerPixel);
        const uint64_t memory = uint64_t{context->MemorySize} + context->MemorySizeExtra;
        context->ModeMemory[0] = static_cast<uint32_t>(shown > memory ? memory : shown);
        context->ModeMemory[1] = static_cast<uint32_t>(shown > memory ? 0 : memory - shown);
        context->ModeMemory[2] = 0;
        context->ModeMemory[3] = 0;
    }
    return context->Status;
}

ChipStatus PvkGSetZoom(ChipContext* context, const ModeRecord* mode) {
    if (Failed(context) || IsHead2(mode)) {
        return context->Status;
    }
    // A doubled mode is programmed at twice its width, so the zoom register is set to 1 here and
    // mode->Zoom is ignored.
    if ((mode->TimingFlags & kTimingDoubled) != 0) {
        WriteDac(context, kDacZoomControl, 1);
        return context->Status;
    }
    return context->Services.Dac->SetDisplayZoom(context, mode->Zoom);
}

ChipStatus PvkGSetMemoryPriorities(ChipContext* context, const ModeRecord* mode) {
    if (Failed(context)) {
        return context->Status;
    }
    const bool head2 = IsHead2(mode);
    const ModeRecord* head1Mode = head2 ? &context->CurrentMode[0] : mode;
    const ModeRecord* head2Mode = head2 ? mode : &context->CurrentMode[1];
    // These stand when the second head runs TV timing, for which the priorities aren't computed.
    // In other cases both are overwritten, by the fallback pair if there is no solution.
    uint32_t priority1 = 0x30;
    uint32_t priority2 = 0x12;
    if ((head2Mode->Flags & kPvkGTvTiming) == 0) {
        uint32_t possible = 0;
        PvkG(context).PvkGComputeMemoryPriorities(context, head1Mode, head2Mode, &priority1,
                                                  &priority2, &possible);
    }
    // The register is written only when the code differs, because the write blanks a lit screen
    // from the next retrace on. A screen that was already off stays off.
    if ((ReadCrtcExt(context, kCrtcExtPriority) & 0x77) != priority1) {
        uint8_t on = 0;
        const DacServiceTable* dac = context->Services.Dac;
        dac->IsScreenOn(context, &on);
        if (on != 0) {
            dac->WaitVerticalRetrace(context);
            dac->ScreenOff(context);
        }
        WriteCrtcExt(context, kCrtcExtPriority, static_cast<uint8_t>(priority1));
        if (on != 0) {
            dac->ScreenOn(context);
        }
    }
    const uint32_t old = ReadReg32(context, kRegCrtc2Control);
    // Moves both digits up by four bits: 0x23 becomes 0x230 inside mask 0x770.
    const uint32_t wanted = (old & ~kCrtc2PriorityMask) | (priority2 & 0xF7) << 4;
    if (wanted != old) {
        // The second CRTC is stopped while its priority changes. The next write carries its on bit
        // as first read, so a stopped CRTC isn't started.
        WriteReg32(context, kRegCrtc2Control, old & ~kCrtc2On);
        WriteReg32(context, kRegCrtc2Control, wanted);
    }
    return context->Status;
}

// Reads both PLLs' M and N back from the DAC, so it judges what is really programmed and not what
// was asked for.
ChipStatus PvkGCheckPllBeat(ChipContext* context, uint8_t* ok) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    uint32_t pixel = 0;
    uint32_t video = 0;
    pvkG.PvkGPllVcoFrequency(context,
                             uint32_t{ReadDac(context, kPvkGDacPixelPllM)} << 16 |
                                 uint32_t{ReadDac(context, kPvkGDacPixelPllN)} << 8,
                             &pixel);
    pvkG.PvkGPllVcoFrequency(context,
                             uint32_t{ReadDac(context, kPvkGDacVideoPllM)} << 16 |
                                 uint32_t{ReadDac(context, kPvkGDacVideoPllN)} << 8,
                             &video);
    uint32_t larger = pixel > video ? pixel : video;
    const uint32_t smaller = pixel > video ? video : pixel;
    // Halves the larger until it no longer exceeds the smaller. 400000 against 200000 ends equal,
    // so ok is 0; 410000 goes to 205000 and 102500, so ok is 1. Equal inputs skip the loop and
    // give 0.
    while (larger > smaller) {
        larger /= 2;
    }
    *ok = larger != smaller ? 1 : 0;
    return context->Status;
}

ChipStatus PvkGSeparateVideoPll(ChipContext* context) {
    if (Failed(context)) {
        return context->Status;
    }
    const PvkGServiceTable& pvkG = PvkG(context);
    ModeRecord& head2 = context->CurrentMode[1];
    // An off head or one with TV timing is left alone.
    if ((head2.Flags & (kPvkGHeadOff | kPvkGTvTiming)) != 0) {
        return context->Status;
    }
    uint8_t ok = 0;
    pvkG.PvkGCheckPllBeat(context, &ok);
    if (ok != 0 || Failed(context)) {
        return context->Status;
    }
    // Outputs stay dark while the PLL moves. The first attempt repeats the nominal clock, since a
    // fresh search may already settle on another VCO frequency.
    pvkG.PvkGDisableOutputs(context, &head2, 1);
    uint32_t target = head2.PixelClockKhz;
    pvkG.PvkGProgramPll(context, target, kPllVideo);
    pvkG.PvkGCheckPllBeat(context, &ok);
    // Each step moves the target down; a PLL that takes none of them stops at the floor.
    while (ok == 0 && !Failed(context) && target >= kSeparationFloorKhz + kSeparationStepKhz) {
        // From 108000 this tries 107500, then 107000 and so on. The loop condition needs at least
        // 16500 before a step, so the target can't go below 16000. The stored record keeps its
        // nominal clock.
        target -= kSeparationStepKhz;
        pvkG.PvkGProgramPll(context, target, kPllVideo);
        pvkG.PvkGCheckPllBeat(context, &ok);
    }
    // The outputs come back whether or not a separate frequency was found.
    return pvkG.PvkGEnableOutputs(context, &head2);
}
