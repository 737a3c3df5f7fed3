// The bind steps of PvkF: the apertures from its BARs, the probe of the layout-3 BIOS block
// and the memory, and the operation table with the wiring of bus 0's DDC lines.
#include "chip/bios/BiosServices.h"
#include "chip/core/SharedOpSlots.h"
#include "chip/dac/DacRegs.h"
#include "chip/memory/MemoryServices.h"
#include "chip/platform/RegAccess.h"
#include "chip/variants/pvkf/PvkFAccess.h"

namespace {

using namespace pvkf;

constexpr uint32_t kRegisterBarMask = ~0x3FFFu;
constexpr uint32_t kFrameBufferBarMask = ~0xFFFFFFu;
constexpr uint32_t kFrameBufferSize = 32u << 20;
constexpr uint32_t kSecondLimitKhz = 135000;
constexpr uint32_t kMemoryBandwidth = 1740000;
constexpr uint32_t kFeatureBase = 0x1FB;
constexpr uint32_t kFeatureLate = 0x3FB;  // revision 3 and later
constexpr uint32_t kFeatureNotType5 = 0x800;
constexpr uint32_t kFeatureCommon = 0x1EFF7000;
constexpr uint8_t kPinsReleased = 0;
constexpr uint8_t kPinOneDriven = 2;
constexpr uint8_t kPinsHighButOne = 0xFC;
constexpr uint8_t kPinZero = 1u << 0;
constexpr uint8_t kPinOne = 1u << 1;

// Both bind steps come through here. The first pass maps whatever the BARs hold. The remap pass
// touches an aperture only when its BAR reads non-zero and differs from the recorded base, so an
// unmoved aperture keeps its mapping. Results of the platform calls reach the caller only through
// context->Status.
ChipStatus Map(ChipContext* context, bool remap) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PlatformServiceTable* platform = context->Services.Platform;
    // The masks strip the BAR's flag bits and round the base down, to 16 KB for the registers and
    // 16 MB for the frame buffer: a BAR0 of 0xF4000008 gives 0xF4000000.
    const uint32_t registers = ReadConfig(context, kPciBar1) & kRegisterBarMask;
    const uint32_t frameBuffer = ReadConfig(context, kPciBar0) & kFrameBufferBarMask;
    if (!remap) {
        context->RegisterAperturePhys = registers;
        platform->MapRegisterAperture(context, registers, kRegisterApertureSize);
        context->FrameBufferPhys = frameBuffer;
        platform->MapFrameBuffer(context, frameBuffer, kFrameBufferSize);
        return context->Status;
    }
    // A base of zero means the BAR holds no address, so the old mapping and the recorded base stay
    // as they are.
    if (registers != 0 && registers != context->RegisterAperturePhys) {
        context->RegisterAperturePhys = registers;
        platform->UnmapRegisterAperture(context);
        platform->MapRegisterAperture(context, registers, kRegisterApertureSize);
    }
    if (frameBuffer != 0 && frameBuffer != context->FrameBufferPhys) {
        context->FrameBufferPhys = frameBuffer;
        platform->UnmapFrameBuffer(context);
        platform->MapFrameBuffer(context, frameBuffer, kFrameBufferSize);
    }
    return context->Status;
}

// Boards whose bus-0 clock and data pins are tied together read the clock through the data
// pin's neighbour; driving pin 1 low shows it on pin 0.
bool HasLinkedBus0Pins(ChipContext* context) {
    // The pins are shared with whatever drives the lines, so both registers are saved here and put
    // back before returning, whatever the test finds.
    const uint8_t direction = ReadDac(context, kDacPinDirection);
    const uint8_t data = ReadDac(context, kDacPinData);
    WriteDac(context, kDacPinDirection, kPinsReleased);
    // 0xFC leaves bits 0 and 1 low in the data register, so pin 1 pulls low as soon as the
    // direction register makes it an output.
    WriteDac(context, kDacPinData, kPinsHighButOne);
    // Pin 0 reading low with no pin driven already counts as linked, and the driving test is then
    // skipped.
    bool linked = (ReadDac(context, kDacPinData) & kPinZero) == 0;
    if (!linked) {
        WriteDac(context, kDacPinDirection, kPinOneDriven);
        // Only pin 1 is driven, so pin 0 can follow it down only through a connection; both bits
        // must read 0.
        linked = (ReadDac(context, kDacPinData) & (kPinZero | kPinOne)) == 0;
    }
    WriteDac(context, kDacPinDirection, direction);
    WriteDac(context, kDacPinData, data);
    return linked;
}

}  // namespace

ChipStatus PvkFMapApertures(ChipContext* context) { return Map(context, false); }
ChipStatus PvkFRemapApertures(ChipContext* context) { return Map(context, true); }

// The BIOS parameters are parsed first because the memory controller's set-up takes its register
// words from the context, and the memory is measured last, once the controller runs.
ChipStatus PvkFProbeBoardDetails(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t version = 0;
    context->Services.Board->ReadBiosParameterBlock(context, &version);
    ParseBiosParamsV3(context);
    // Power-up sets this status bit as its last step. A chip that already shows it keeps its
    // running memory configuration.
    if ((ReadReg32(context, kRegStatus) & kStatusSetUp) == 0) {
        Table(context)->PvkFInitMemoryController(context);
    }
    context->MemorySizeExtra = 0;
    // Without this capability no sizing is done and MemorySize keeps its earlier value.
    if ((context->Capabilities & kCapBiosBlockRead) != 0) {
        uint32_t size = 0;
        SizeFrameBuffer(context, kFrameBufferSize, &size);
        context->MemorySize = size;
    }
    context->MemoryBandwidth = kMemoryBandwidth;
    return context->Status;
}

ChipStatus PvkFProbeBoard(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    Table(context)->PvkFProbeBoardDetails(context);
    const uint32_t* limit = context->DepthClockLimit;
    // Four parsed limits fill five published entries, the first one twice: {a, b, c, d} becomes
    // {a, a, b, c, d}.
    const uint32_t published[5] = {limit[0], limit[0], limit[1], limit[2], limit[3]};
    for (int i = 0; i < 5; ++i) {
        context->PublishedClockLimits[i] = published[i];
        context->Head2ClockLimits[i] = kSecondLimitKhz;
    }
    context->DacType = kDacOwn;
    context->DacRevisionFlag = 0;
    // Entries 5 and 6 are not clocks: they repeat the DAC type and revision flag stored just
    // above.
    context->Head2ClockLimits[5] = kDacOwn;
    context->Head2ClockLimits[6] = 0;
    context->PciInterrupt = ReadConfig(context, kPciInterrupt);
    // For revision 3 with a memory type other than 5 the mask comes to 0x3FB | 0x800 | 0x1EFF7000
    // = 0x1EFF7BFB.
    uint32_t features = context->Revision >= 3 ? kFeatureLate : kFeatureBase;
    if (context->MemoryType != 5) {
        features |= kFeatureNotType5;
    }
    context->FeatureMask = features | kFeatureCommon;
    // Both heads start out recorded as off, so later code finds defined flags before any mode has
    // been set.
    context->CurrentMode[0].Flags = kPvkFHead1OffFlags;
    context->CurrentMode[1].Flags = kPvkFHead2OffFlags;
    return context->Status;
}

ChipStatus PvkFInstallOpTable(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    // The pin test drives the DAC's lines, so it runs once here, and its answer decides how the
    // DAC line slots are wired below.
    const bool linked = HasLinkedBus0Pins(context);
    ChipOpTable& ops = context->Ops;
    const PvkFServiceTable* pvkF = Table(context);
    ops.PowerControl = pvkF->PvkFPowerControl;
    ops.CheckModeMemory = pvkF->PvkFCheckModeMemory;
    ops.CheckModeClock = pvkF->PvkFCheckModeClock;
    ops.RestoreVga = pvkF->PvkFRestoreVga;
    ops.SetMode = pvkF->PvkFSetMode;
    ops.SetSystemClock = pvkF->PvkFSetSystemClock;
    ops.SetDisplayStart = pvkF->PvkFSetDisplayStart;
    ops.SetHeadStartOffset = PvkFSetHeadStartOffset;

    InstallTvSlots(context, true);
    InstallDacLineSlots(context, linked);

    // These assignments follow the two Install calls, so they stand whatever those calls put in
    // the same slots.
    ops.ReadMonitorEdid = PvkFReadMonitorEdid;
    ops.InitBoardPeripherals = PvkFInitBoardPeripherals;
    ops.SetDacOutputMode = pvkF->PvkFSetDacOutputMode;
    ops.SetPixelClockSource = pvkF->PvkFSetPixelClockSource;
    ops.EnterNativeMode = pvkF->PvkFEnterNativeMode;
    ops.RemapApertures = pvkF->PvkFRemapApertures;
    ops.SetControlFields = pvkF->PvkFSetControlFields;
    ops.BoardControl = PvkFBoardControl;
    ops.CheckDualHeadBandwidth = PvkFCheckDualHeadBandwidth;
    ops.GetModeByteRate = PvkFGetModeByteRate;
    return context->Status;
}
