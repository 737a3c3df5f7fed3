// The bind steps of PvkA and PvkC: the apertures from their BARs, the board's details from the
// BIOS block, the RAMDAC and the memory, and the operation table.
#include <cstdint>

#include "chip/bios/BiosServices.h"
#include "chip/core/ChipContext.h"
#include "chip/crtc/CrtcRegs.h"
#include "chip/modeset/ClassicMode.h"
#include "chip/modeset/ClassicModeSupport.h"
#include "chip/monitor/MonitorServices.h"
#include "chip/memory/MemoryServices.h"
#include "chip/platform/RegAccess.h"
#include "chip/variants/pvkac/PvkAcOps.h"

namespace {

// Brings up either chip through one set of shared functions, with the differences held in a
// PvkAcTraits record or chosen by its pvkC flag. The apertures are mapped from the PCI BARs, the
// board probe reads the BIOS block and sizes memory, and the operation table is then filled with
// the chip's functions. Results pass through the ChipContext, and its Status is the common error
// state: a step that finds an error there returns at once. PVKAC_BIND makes the per-chip entry
// points at the end.
constexpr uint32_t kMegabyte = 1u << 20;
// Clears the low bits of a BAR, which hold flags and not address. This works as a mask only while
// the aperture size is a power of two.
constexpr uint32_t kApertureAddressMask = ~(kRegisterApertureSize - 1);
constexpr uint32_t kOptionPoweredUp = 1u << 21;
constexpr uint32_t kRamdacRevision = 0x01;
// The two patterns are bitwise complements, so the second write drives each data line to the
// opposite level.
constexpr uint32_t kSizingWord = 0x55AA55AA;
constexpr uint32_t kSizingNeighbour = 0xAA55AA55;
constexpr uint8_t kBiosBootClock2Mb = 43;
constexpr uint8_t kBiosBootClock4Mb = 45;
constexpr uint8_t kBiosBootClock8Mb = 46;
constexpr uint32_t kClockUnitKhz = 3000;
constexpr uint32_t kBootRecord = 1;

// The value starts at 0, so a read that stores nothing looks like an unassigned BAR.
uint32_t ReadBar(ChipContext* context, uint32_t bar) {
    uint32_t value = 0;
    context->Services.Platform->PciConfigReadDword(context, bar, &value);
    return value;
}

ChipStatus MapApertures(ChipContext* context, const PvkAcTraits& chip) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const PlatformServiceTable* platform = context->Services.Platform;
    context->RegisterAperturePhys = ReadBar(context, chip.registerBar) & kApertureAddressMask;
    platform->MapRegisterAperture(context, context->RegisterAperturePhys, kRegisterApertureSize);
    // The size doubles as the alignment: 8 MB keeps the bits of 0xFF800000 and 16 MB those of
    // 0xFF000000, so frameBufferSize has to stay a power of two.
    context->FrameBufferPhys = ReadBar(context, chip.frameBufferBar) & ~(chip.frameBufferSize - 1);
    platform->MapFrameBuffer(context, context->FrameBufferPhys, chip.frameBufferSize);
    return context->Status;
}

// Maps again only what has moved. A BAR that reads 0 after masking is taken as unassigned and
// leaves the old mapping in place. The comparison uses the masked address, so a BAR of 0xE0000008
// does not count as a move from 0xE0000000. The two apertures are handled independently.
ChipStatus RemapApertures(ChipContext* context, const PvkAcTraits& chip) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const PlatformServiceTable* platform = context->Services.Platform;
    const uint32_t registers = ReadBar(context, chip.registerBar) & kApertureAddressMask;
    if (registers != 0 && registers != context->RegisterAperturePhys) {
        context->RegisterAperturePhys = registers;
        platform->UnmapRegisterAperture(context);
        platform->MapRegisterAperture(context, registers, kRegisterApertureSize);
    }
    const uint32_t frameBuffer =
        ReadBar(context, chip.frameBufferBar) & ~(chip.frameBufferSize - 1);
    if (frameBuffer != 0 && frameBuffer != context->FrameBufferPhys) {
        context->FrameBufferPhys = frameBuffer;
        platform->UnmapFrameBuffer(context);
        platform->MapFrameBuffer(context, frameBuffer, chip.frameBufferSize);
    }
    return context->Status;
}

// The boot clock of the BIOS block for the memory installed; a byte of 255 is unset.
uint32_t BootClockKhz(const ChipContext* context) {
    // Later tests override earlier ones, so an 8 MB board whose byte 46 is unset falls back to
    // byte 45, and then to byte 43. A byte of 50 gives 150000 kHz; if the chosen byte is 255, 40
    // units give 120000 kHz. MemorySize must be set before the call.
    const uint8_t* block = context->BiosParams;
    uint8_t units = block[kBiosBootClock2Mb];
    if (context->MemorySize >= 4 * kMegabyte && block[kBiosBootClock4Mb] < 255) {
        units = block[kBiosBootClock4Mb];
    }
    if (context->MemorySize == 8 * kMegabyte && block[kBiosBootClock8Mb] < 255) {
        units = block[kBiosBootClock8Mb];
    }
    return (units == 255 ? 40u : units) * kClockUnitKhz;
}

// The order matters: the BIOS block is read before it is parsed, the chip is powered up before its
// memory is sized, and the size is stored before BootClockKhz uses it to pick a byte.
ChipStatus ProbeBoardDetails(ChipContext* context, const PvkAcTraits& chip) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    const uint8_t id = chip.pvkC ? ExtDacId(context) : 0;
    uint32_t version = 0;
    context->Services.Board->ReadBiosParameterBlock(context, &version);
    ParseBiosParamsV1(context);
    uint32_t option = 0;
    context->Services.Platform->PciConfigReadDword(context, kPciOption, &option);
    if ((option & kOptionPoweredUp) == 0) {
        PvkAcPowerUpChip(context, chip);
    }
    // This default stands for PvkA with the 0x30 kind of RAMDAC, which is not sized at all.
    uint32_t size = 2 * kMegabyte;
    if (chip.pvkC) {
        PvkCSizeMemory(context, &size);
        // With this RAMDAC half of the sized memory is reported, so 4 MB found becomes 2 MB.
        if (id == kExtDacKind33) {
            size /= 2;
        }
    } else if (ExtDacId(context) != kExtDacKind30) {
        SizeFrameBuffer(context, 8 * kMegabyte, &size);
    }
    context->MemorySize = size;
    context->MemorySizeExtra = 0;

    SystemClockRecord& boot = context->BiosClocks[kBootRecord];
    // Clearing the record first keeps words that are not set below from carrying over old values.
    boot = SystemClockRecord{};
    boot.Words[0] = BootClockKhz(context);
    boot.Words[2] = context->OptionWord0;
    boot.Words[3] = 0x00120013;
    // Records 0, 1 and 2 all start out equal to the boot record.
    context->BiosClocks[0] = boot;
    context->BiosClocks[2] = boot;
    return context->Status;
}

ChipStatus ProbeBoard(ChipContext* context, const PvkAcTraits& chip) {
    ProbeBoardDetails(context, chip);
    // The result of ProbeBoardDetails is not taken from its return value, so the status is tested
    // here before more of the context is filled in.
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    context->DepthClockLimit[2] = 192000;
    context->DepthClockLimit[3] = 144000;
    // Five published limits come from four depth limits: entry 0 is used twice, and the last two
    // repeat the fixed values just stored.
    const uint32_t limits[5] = {context->DepthClockLimit[0], context->DepthClockLimit[0],
                                context->DepthClockLimit[1], 192000, 144000};
    for (int i = 0; i < 5; ++i) {
        context->PublishedClockLimits[i] = limits[i];
    }
    context->DacType = kDacExternalRamdac;
    uint8_t revision = 0;
    ExtDacReadIndexed(context, kRamdacRevision, &revision);
    context->DacRevisionFlag = revision >= 0x20 ? 1 : 0;
    context->Services.Platform->PciConfigReadDword(context, kPciInterrupt, &context->PciInterrupt);
    context->FeatureMask = chip.featureMask;
    context->CurrentMode[0].Flags = 0x100000;
    context->CurrentMode[1].Flags = 0x180000;
    return context->Status;
}

// On an earlier error no entry of the table is touched. Otherwise each entry is assigned, either
// by chip, by who drives the monitor's lines, or with one function for both chips.
ChipStatus InstallOpTable(ChipContext* context, const PvkAcTraits& chip) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    ChipOpTable& ops = context->Ops;
    const bool pvkC = chip.pvkC;
    ops.PowerControl = pvkC ? PvkCPowerControl : PvkAPowerControl;
    ops.CheckModeMemory = pvkC ? PvkCCheckModeMemory : PvkACheckModeMemory;
    ops.CheckModeClock = pvkC ? PvkCCheckModeClock : PvkACheckModeClock;
    ops.SetMode = pvkC ? PvkCSetMode : PvkASetMode;
    ops.RestoreVga = pvkC ? PvkCRestoreVga : PvkARestoreVga;
    ops.SetSystemClock = pvkC ? PvkCSetSystemClock : PvkASetSystemClock;
    ops.SetDisplayStart = pvkC ? PvkCSetDisplayStart : PvkASetDisplayStart;
    // The 0x33 kind carries the monitor's lines on the chip's own bytes.
    const bool chipLines = pvkC && ExtDacId(context) == kExtDacKind33;
    ops.SetI2cClockLine = chipLines ? MmioSetI2cClockLine : ExtDacSetI2cClockLine;
    ops.GetI2cClockLine = chipLines ? MmioGetI2cClockLine : ExtDacGetI2cClockLine;
    ops.SetI2cDataLine = chipLines ? MmioSetI2cDataLine : ExtDacSetI2cDataLine;
    ops.GetI2cDataLine = chipLines ? MmioGetI2cDataLine : ExtDacGetI2cDataLine;
    ops.GetI2cBusSpeed = ExtDacGetI2cBusSpeed;
    ops.ReadMonitorEdid = pvkC ? PvkCReadMonitorEdid : PvkAReadMonitorEdid;
    ops.InitBoardPeripherals = pvkC ? PvkCInitBoardPeripherals : PvkAInitBoardPeripherals;
    ops.SenseMonitor = ReportMonitorPresent;
    ops.TvSenseConnection = TvSenseConnectionNone;
    ops.EnterNativeMode = pvkC ? PvkCEnterNativeMode : PvkAEnterNativeMode;
    ops.RemapApertures = pvkC ? PvkCRemapApertures : PvkARemapApertures;
    return context->Status;
}

}  // namespace

// The two chips have their BARs the other way round: PvkA's registers are at BAR 0 and its frame
// buffer at BAR 1. The two split values are the statuses ComputeSplitOffset reports.
const PvkAcTraits kPvkATraits = {
    .pvkC = false,
    .registerBar = kPciBar0,
    .frameBufferBar = kPciBar1,
    .frameBufferSize = 8 * kMegabyte,
    .featureMask = 0x16806,
    .splitWrongDepth = 0xB170E100,
    .splitMisaligned = 0xB170E200,
};

const PvkAcTraits kPvkCTraits = {
    .pvkC = true,
    .registerBar = kPciBar1,
    .frameBufferBar = kPciBar0,
    .frameBufferSize = 16 * kMegabyte,
    .featureMask = 0x101683B,
    .splitWrongDepth = 0xB150E100,
    .splitMisaligned = 0xB150E200,
};

// Finds the memory size by writing a pattern just past the size assumed so far, in steps of 2 MB.
// The first 2 MB are taken for granted, so the result lies between 2 and 16 MB. On a 4 MB board
// the word at 2 MB reads back and the word at 4 MB does not, which ends the loop with 4 MB.
ChipStatus PvkCSizeMemory(ChipContext* context, uint32_t* bytes) {
    const PlatformServiceTable* platform = context->Services.Platform;
    const uint8_t ext3 = ReadCrtcExt(context, kCrtcExt3);
    const bool vga = (ext3 & kExt3NativeMode) == 0;
    uint8_t sequencerIndex = 0;
    uint8_t clocking = 0;
    uint8_t ext1 = 0;
    // From VGA mode the chip is switched to native mode for the test, with the screen off and the
    // timing held. Each register touched is saved first so that it can be put back.
    if (vga) {
        // Saved before the sequencer is used, because reaching a sequencer register overwrites
        // this index.
        sequencerIndex = ReadReg8(context, kRegSequencerIndex);
        clocking = ReadSequencer(context, kSeqClockingMode);
        UpdateSequencer(context, kSeqClockingMode, 0xFF, kSeqScreenOff);
        ext1 = ReadCrtcExt(context, kCrtcExt1);
        WriteIndexed8(context, kRegCrtcExtIndex, kCrtcExt1, ext1 | kExt1TimingHeld);
        WriteIndexed8(context, kRegCrtcExtIndex, kCrtcExt3, ext3 | kExt3NativeMode);
    }
    uint32_t size = 2 * kMegabyte;
    for (; size < 16 * kMegabyte; size += 2 * kMegabyte) {
        uint32_t keptAt = 0;
        uint32_t keptNeighbour = 0;
        platform->FrameBufferReadDword(context, size, &keptAt);
        platform->FrameBufferReadDword(context, size + 256, &keptNeighbour);
        platform->FrameBufferWriteDword(context, size, kSizingWord);
        platform->FrameBufferWriteDword(context, size + 256, kSizingNeighbour);
        // Other traffic on the data lines, so that a missing bank cannot echo the word.
        for (uint32_t at = 0; at < 256; ++at) {
            uint32_t value = 0;
            platform->FrameBufferReadDword(context, at, &value);
            platform->FrameBufferWriteDword(context, at, value);
        }
        // The value is not needed. A read from the device makes the writes posted before it
        // complete first.
        ReadReg32(context, kRegStatus);
        uint32_t found = 0;
        platform->FrameBufferReadDword(context, size, &found);
        // Both words are put back before the result is tested, so leaving the loop does not leave
        // a pattern in memory.
        platform->FrameBufferWriteDword(context, size, keptAt);
        platform->FrameBufferWriteDword(context, size + 256, keptNeighbour);
        if (found != kSizingWord) {
            break;
        }
    }
    if (vga) {
        // Undone in the reverse order of the setup: native mode goes off first, then the timing is
        // released, then the screen returns. The sequencer index comes last, since the write of
        // the clocking register changes it.
        WriteIndexed8(context, kRegCrtcExtIndex, kCrtcExt3, ext3);
        WriteIndexed8(context, kRegCrtcExtIndex, kCrtcExt1, ext1);
        WriteIndexed8(context, kRegSequencerIndex, kSeqClockingMode, clocking);
        WriteReg8(context, kRegSequencerIndex, sequencerIndex);
    }
    *bytes = size;
    return context->Status;
}

// Pastes the chip's name into both the function names and the traits name, so PvkAMapApertures
// calls the shared MapApertures with kPvkATraits. A text search for the full names does not find
// these definitions.
#define PVKAC_BIND(Chip)                                                              \
    ChipStatus Chip##MapApertures(ChipContext* context) {                             \
        return MapApertures(context, k##Chip##Traits);                                \
    }                                                                                 \
    ChipStatus Chip##RemapApertures(ChipContext* context) {                           \
        return RemapApertures(context, k##Chip##Traits);                              \
    }                                                                                 \
    ChipStatus Chip##ProbeBoardDetails(ChipContext* context) {                        \
        return ProbeBoardDetails(context, k##Chip##Traits);                           \
    }                                                                                 \
    ChipStatus Chip##ProbeBoard(ChipContext* context) {                               \
        return ProbeBoard(context, k##Chip##Traits);                                  \
    }                                                                                 \
    ChipStatus Chip##InstallOpTable(ChipContext* context) {                           \
        return InstallOpTable(context, k##Chip##Traits);                              \
    }
PVKAC_BIND(PvkA)
PVKAC_BIND(PvkC)
#undef PVKAC_BIND
