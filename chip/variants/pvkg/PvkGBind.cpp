// The bind steps of PvkG and PvkJ: the apertures from their BARs, the probe of the BIOS
// parameters with the clock limits of both heads and the memory class, and the operation
// table.
#include "chip/bios/BiosServices.h"
#include "chip/core/ChipContext.h"
#include "chip/core/SharedOpSlots.h"
#include "chip/platform/ApertureRegs.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/variants/pvkg/PvkGOps.h"
#include "chip/variants/pvkg/PvkGServiceTable.h"

namespace {

// Takes a chip from its PCI base addresses to a filled operation table. Mapping records the
// physical addresses that a later remap compares against; probing reads the BIOS parameters and
// turns single bytes into clock limits in kHz, a feature mask and a bandwidth figure; installing
// points the operation slots at the service table's entries. The memory class is worked out after
// the detailed probe, because it reads the parameters which that probe loads. Each public step
// returns at once when the context already holds an error, so the steps can be chained and the
// first failure stops the rest.
constexpr uint32_t kMB = 1u << 20;
// Clears the low 14 bits, which leaves a 16 KB aligned address without the flag bits a BAR carries
// at its low end.
constexpr uint32_t kRegisterBarMask = ~0x3FFFu;
constexpr uint32_t kFrameBufferBarMask = ~0xFFFFFFu;
constexpr uint32_t kFrameBufferSize = 32 * kMB;
constexpr uint32_t kLimitUnitKhz = 4000;
constexpr uint32_t kBandwidthUnitKhz = 16000;
constexpr uint32_t kFeatureMaskBase = 0x3FB;
// Differs from the base mask in bit 11 alone, so the finished feature mask is 0x1EFF73FB without
// the option bit and 0x1EFF7BFB with it.
constexpr uint32_t kFeatureMaskOption14 = 0xBFB;
constexpr uint32_t kFeatureMaskHigh = 0x1EFF7000;
constexpr uint32_t kOptionFeatureBit = 1u << 14;
constexpr uint32_t kVersionNewClasses = 0x502;

constexpr uint32_t kClassA = 1u << 14;
constexpr uint32_t kClassB = 1u << 15;
constexpr uint32_t kClassC = 1u << 16;

uint32_t Byte(const ChipContext* context, uint32_t at) { return context->BiosParams[at]; }

struct Bars {
    uint32_t registers;
    uint32_t frameBuffer;
};

Bars ReadBars(ChipContext* context) {
    return {ReadConfig(context, kPciBar1) & kRegisterBarMask,
            ReadConfig(context, kPciBar0) & kFrameBufferBarMask};
}

// The memory clock that the single-head set-up runs, by its clock-1 source and ratio.
uint32_t SingleHeadMemoryClock(const PvkGClockSetup& setup) {
    const uint32_t selection = setup.Words[2];
    // Source 1 selects the frequency in word 0, and other sources fall back to word 1. The ratios
    // then work on half of it: with f = 288000, m is 144000, ratio 0 gives 48000, ratio 3 gives
    // 72000, ratio 4 gives 96000, and ratios 5 to 7 leave 144000.
    const uint32_t f = ((selection >> 10) & 3) == 1 ? setup.Words[0] : setup.Words[1];
    const uint32_t m = f / 2;
    switch ((selection >> 13) & 7) {
    case 0: return m / 3;
    case 1: return 2 * m / 5;
    case 2: return 4 * m / 9;
    case 3: return f / 4;
    case 4: return 2 * m / 3;
    default: return m;
    }
}

// Memory type 0 is class B whatever the clock, and types 2 and 3 get no class bit. Type 1 is
// sorted by the single-head memory clock, with rules that depend on the BIOS parameter version.
uint32_t MemoryClass(const ChipContext* context) {
    const uint32_t m = SingleHeadMemoryClock(context->ClockSetupSingle);
    const uint32_t type = pvkg::MemoryTypeBits(context);
    if (type == 0) {
        return kClassB;
    }
    if (type != 1) {
        return 0;
    }
    // Low byte first: byte 4 = 0x02 and byte 5 = 0x05 give 0x502, the first version under the
    // newer rules.
    const uint32_t version = Byte(context, 4) | Byte(context, 5) << 8;
    if (version < kVersionNewClasses) {
        // These three clocks match exactly or not at all: 150000 is class A, while 145000 drops
        // through to class C.
        if (m == 144000 || m == 150000 || m == 160000) {
            return kClassA;
        }
        return m < 140000 ? kClassA | kClassB : kClassC;
    }
    if (m < 140000) {
        return kClassA | kClassB;
    }
    // From 140000 upwards, a value of 11 in byte 10 gives class A at other clocks too, where the
    // older rules look at the clock alone.
    return m == 144000 || Byte(context, 10) == 11 ? kClassA : kClassC;
}

}  // namespace

// The physical addresses are stored before the mapping calls, and the mapped hook runs only if
// both calls left the status good.
ChipStatus PvkGMapApertures(ChipContext* context) {
    if (pvkg::Failed(context)) {
        return context->Status;
    }
    PlatformServiceTable* platform = context->Services.Platform;
    const Bars bars = ReadBars(context);
    context->RegisterAperturePhys = bars.registers;
    context->FrameBufferPhys = bars.frameBuffer;
    platform->MapRegisterAperture(context, bars.registers, kRegisterApertureSize);
    platform->MapFrameBuffer(context, bars.frameBuffer, kFrameBufferSize);
    if (!pvkg::Failed(context)) {
        PlatformMappedHook(context);
    }
    return context->Status;
}

ChipStatus PvkGRemapApertures(ChipContext* context) {
    if (pvkg::Failed(context)) {
        return context->Status;
    }
    PlatformServiceTable* platform = context->Services.Platform;
    const Bars bars = ReadBars(context);
    // A BAR that reads zero has no address to map, so the existing mapping stays. An unchanged
    // address is skipped as well, which keeps pointers into the aperture from being replaced for
    // nothing.
    if (bars.registers != 0 && bars.registers != context->RegisterAperturePhys) {
        context->RegisterAperturePhys = bars.registers;
        platform->UnmapRegisterAperture(context);
        platform->MapRegisterAperture(context, bars.registers, kRegisterApertureSize);
    }
    if (bars.frameBuffer != 0 && bars.frameBuffer != context->FrameBufferPhys) {
        context->FrameBufferPhys = bars.frameBuffer;
        platform->UnmapFrameBuffer(context);
        platform->MapFrameBuffer(context, bars.frameBuffer, kFrameBufferSize);
    }
    return context->Status;
}

ChipStatus PvkGProbeBoardDetails(ChipContext* context) {
    if (pvkg::Failed(context)) {
        return context->Status;
    }
    uint32_t version = 0;
    context->Services.Board->ReadBiosParameterBlock(context, &version);
    // The byte look-ups below rely on this parse, so a failure here must return before limits are
    // built from the parameters.
    ParseBiosParamsV4(context);
    if (pvkg::Failed(context)) {
        return context->Status;
    }
    uint32_t* head1 = context->PublishedClockLimits;
    // Entry 0 is the limit that the mode check applies to the analog output; entries 1 to 4 serve
    // 8, 15/16, 24 and 32 bits per pixel. A byte of 75 becomes 300000 kHz.
    head1[0] = Byte(context, 118) * kLimitUnitKhz;
    for (uint32_t i = 0; i < 4; ++i) {
        head1[1 + i] = Byte(context, 39 + i) * kLimitUnitKhz;
    }
    context->DacType = kDacOwn;
    context->DacRevisionFlag = 0;
    uint32_t* head2 = context->Head2ClockLimits;
    head2[0] = Byte(context, 119) * kLimitUnitKhz;
    // The zeros stand at the 8 and 24 bit places, depths that the second head does not accept. The
    // clock check reads a zero as no limit, so the refusal has to come from the depth check.
    head2[1] = 0;
    head2[2] = Byte(context, 43) * kLimitUnitKhz;
    head2[3] = 0;
    head2[4] = Byte(context, 44) * kLimitUnitKhz;
    head2[5] = kDacOwn;
    head2[6] = 0;
    context->PciInterrupt = ReadConfig(context, kPciInterrupt);
    context->FeatureMask =
        ((context->OptionWord3 & kOptionFeatureBit) != 0 ? kFeatureMaskOption14
                                                         : kFeatureMaskBase) |
        kFeatureMaskHigh;
    context->MemorySizeExtra = 0;
    context->CurrentMode[0].Flags = kPvkGHead1Off;
    context->CurrentMode[1].Flags = kPvkGHead2Off;
    // The dual-head check uses the same two bytes with a 4000 kHz unit, because it counts load in
    // 32-bit pixels; this unit is four times larger. Bytes adding up to 60 give 960000 here and
    // 240000 there.
    context->MemoryBandwidth = (Byte(context, 124) + Byte(context, 125)) * kBandwidthUnitKhz;
    return context->Status;
}

ChipStatus PvkGProbeBoard(ChipContext* context) {
    if (pvkg::Failed(context)) {
        return context->Status;
    }
    PvkG(context).PvkGProbeBoardDetails(context);
    if (pvkg::Failed(context)) {
        return context->Status;
    }
    // The old class bits are cleared first, so that probing again cannot leave two results merged.
    context->Capabilities =
        (context->Capabilities & ~kPvkGCapMemoryClassMask) | MemoryClass(context);
    return context->Status;
}

ChipStatus PvkGInstallOpTable(ChipContext* context) {
    if (pvkg::Failed(context)) {
        return context->Status;
    }
    ChipOpTable& ops = context->Ops;
    const PvkGServiceTable& pvkG = PvkG(context);
    const TvServiceTable* tv = context->Services.Tv;
    ops.PowerControl = pvkG.PvkGPowerControl;
    ops.CheckModeMemory = pvkG.PvkGCheckModeMemory;
    ops.CheckModeClock = pvkG.PvkGCheckModeClock;
    ops.RestoreVga = pvkG.PvkGRestoreVga;
    ops.SetMode = pvkG.PvkGSetMode;
    // The slot is filled with a call that leaves the hardware alone, so a caller of the operation
    // gets the current status back.
    ops.SetSystemClock = pvkG.PvkGSetSystemClockNoOp;
    ops.SetDisplayStart = pvkG.PvkGSetDisplayStart;
    // The TV output service's timing and settings look-ups, unless a test emptied them.
    if (tv->TvGetModeTiming != nullptr) {
        ops.TvGetModeTiming = tv->TvGetModeTiming;
    }
    if (tv->TvGetPictureSettings != nullptr) {
        ops.TvGetPictureSettings = tv->TvGetPictureSettings;
    }
    ops.TvSetPictureSettings = pvkG.PvkGTvSetPictureSettings;
    ops.TvSetStandard = pvkG.PvkGTvSetStandard;
    ops.TvSelectConnector = pvkG.PvkGTvSelectConnector;
    ops.TvSenseConnection = pvkG.PvkGTvSenseConnection;
    InstallDacLineSlots(context, false);
    ops.ReadMonitorEdid = pvkG.PvkGReadMonitorEdid;
    ops.InitBoardPeripherals = pvkG.PvkGInitBoardPeripherals;
    ops.EnterNativeMode = pvkG.PvkGEnterNativeMode;
    ops.RemapApertures = pvkG.PvkGRemapApertures;
    ops.SetControlFields = pvkG.PvkGSetControlFields;
    ops.BoardControl = pvkG.PvkGBoardControl;
    ops.CheckDualHeadBandwidth = pvkG.PvkGCheckDualHeadBandwidth;
    ops.GetModeByteRate = pvkG.PvkGGetModeByteRate;
    return context->Status;
}
