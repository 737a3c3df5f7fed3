// The bind steps of PvkB, PvkD and PvkH: the apertures from their BARs, the probe of the
// BIOS parameters, memory and clock records, and the operation table.
#include "chip/bios/BiosServices.h"
#include "chip/core/ChipContext.h"
#include "chip/core/ModeRecord.h"
#include "chip/crtc/CrtcServices.h"
#include "chip/memory/MemoryServices.h"
#include "chip/monitor/MonitorServices.h"
#include "chip/platform/RegAccess.h"
#include "chip/variants/pvkbdh/ClassicChipValues.h"
#include "chip/variants/pvkbdh/PvkBdhOps.h"

namespace {

// Maps the register and frame buffer apertures, then probes the board and fills the context with
// its memory type, memory sizes, clock records and published limits. Mapping comes first, since
// the PvkD probe already reads a status register. Each details probe parses the BIOS parameters,
// sets up the memory controller if it is cold, sizes the memory and only then builds the clock
// records, because the sizes choose which BIOS byte gives the clock. The ProbeBoard functions run
// that details probe and then publish the limits.
constexpr uint32_t kMB = 1u << 20;
constexpr uint32_t kRegisterBarMask = ~0x3FFFu;
constexpr uint32_t kFrameBufferBarMask = ~0xFFFFFFu;
constexpr uint32_t kFrameBufferSize = 16 * kMB;
constexpr uint32_t kPvkBFrameBufferSize = 8 * kMB;
constexpr uint8_t kCommandDecode = 0x3;  // I/O and memory decoding
constexpr uint32_t kPvkBSwappedBars = 3;
constexpr uint32_t kThirdClockLessKhz = 30000;  // PvkD, with extra memory

struct Apertures {
    uint32_t registers;
    uint32_t frameBuffer;
    uint32_t frameBufferSize;
};

// PvkD and PvkH have the frame buffer in BAR 0 and the registers in BAR 1. PvkB has the same order
// from revision 3 on and the opposite one before.
Apertures ReadBars(ChipContext* context, ClassicKind kind) {
    const uint32_t bar0 = ReadConfig(context, kPciBar0);
    const uint32_t bar1 = ReadConfig(context, kPciBar1);
    if (kind != ClassicKind::kPvkB) {
        // The masks strip the flag bits and align to 16 KB and 16 MB: a BAR 0 of 0xE0000008 gives
        // 0xE0000000.
        return {bar1 & kRegisterBarMask, bar0 & kFrameBufferBarMask, kFrameBufferSize};
    }
    const bool swapped = context->Revision >= kPvkBSwappedBars;
    return {swapped ? bar1 : bar0, (swapped ? bar0 : bar1) & ~0xFu, kPvkBFrameBufferSize};
}

uint8_t Bios(const ChipContext* context, int byte) { return context->BiosParams[byte]; }

// The codes belong at byte offsets 12, 14 and 16 of the record, that is the low and high halves of
// Words[3] and the low byte of Words[4]. Codes 0x13 and 0x12 give a Words[3] of 0x00120013, which
// ClockCode12 and ClockCode14 take apart again.
void SetCodes(SystemClockRecord* record, uint8_t c12, uint8_t c14, uint8_t c16) {
    record->Words[3] = uint32_t{c12} | uint32_t{c14} << 16;
    record->Words[4] = c16;
}

// One divider code of PvkD: 0x11 when the skip bit is set, else 0x23 or 0x12 by the select bit.
uint8_t PvkDCode(uint8_t skipByte, int skipBit, uint8_t selectByte, int selectBit) {
    // The shift binds tighter than the mask, so this tests the single bit skipBit.
    if ((skipByte >> skipBit & 1) != 0) {
        return 0x11;
    }
    return (selectByte >> selectBit & 1) != 0 ? 0x23 : 0x12;
}

// The byte is in MHz, and the result in kHz is one, one and a half or two times it: 50 gives 50000
// with the skip bit, 75000 with the select bit, else 100000. It tests the bits in the same order
// as PvkDCode, so clock and divider code agree when both get the same arguments.
uint32_t PvkDClock(uint8_t byte, uint8_t skipByte, int skipBit, uint8_t selectByte, int selectBit) {
    const uint32_t khz = uint32_t{byte} * 1000;
    if ((skipByte >> skipBit & 1) != 0) {
        return khz;
    }
    return (selectByte >> selectBit & 1) != 0 ? khz * 3 / 2 : khz * 2;
}

// Fills the VGA, boot and third records of PvkD and PvkH. MemorySizeExtra must be final before the
// call, since it selects the boot byte and adjusts the third clock.
void ClockRecordsDH(ChipContext* context, ClassicKind kind) {
    SystemClockRecord* clocks = context->BiosClocks;
    for (int i = 0; i < 3; ++i) {
        clocks[i] = {};
        clocks[i].Words[2] = context->OptionWord0;
    }
    // Whole megabytes of extra memory: 4194304 gives 4 and selects byte 46. Sizes other than 2, 4
    // and 8 use byte 44.
    const uint32_t m = context->MemorySizeExtra >> 20;
    uint8_t boot = m == 2 ? Bios(context, 45) : m == 4 ? Bios(context, 46)
                 : m == 8 ? Bios(context, 47) : Bios(context, 44);
    // A byte of 255 is no clock: both chips fall back to byte 44.
    if (boot == 255) {
        boot = Bios(context, 44);
    }
    // This must follow the fallback above, so that a missing VGA byte takes the corrected boot
    // byte and not 255.
    const uint8_t vga = Bios(context, 43) == 255 ? boot : Bios(context, 43);
    const uint8_t b52 = Bios(context, 52);
    const uint8_t b58 = Bios(context, 58);
    const uint8_t bytes[2] = {vga, boot};
    for (int i = 0; i < 2; ++i) {
        SystemClockRecord& record = clocks[i];
        if (kind == ClassicKind::kPvkD) {
            record.Words[0] = PvkDClock(bytes[i], b58, 2, b52, 0);
            SetCodes(&record, PvkDCode(b58, 2, b52, 0), PvkDCode(b58, 3, b52, 1),
                     PvkDCode(b58, 4, b52, 5));
        } else {
            // PvkH triples or doubles the byte by bit 0 of byte 52: 50 gives 150000 or 100000 kHz.
            // The same bit selects the first code, so the two stay matched.
            record.Words[0] = uint32_t{bytes[i]} * ((b52 & 1) != 0 ? 3000 : 2000);
            SetCodes(&record, (b52 & 1) != 0 ? 0x13 : 0x12, (b52 & 2) != 0 ? 0x11 : 0x12,
                     (b52 & 4) != 0 ? 0x12 : 0x11);
        }
    }
    SystemClockRecord& third = clocks[kClockThird];
    const uint8_t b60 = Bios(context, 60);
    // PvkH has no third clock of its own, and on PvkD a byte 60 of 255 means there is none; both
    // then reuse the finished boot record.
    if (kind == ClassicKind::kPvkH || b60 == 255) {
        third = clocks[kClockBoot];
        return;
    }
    const uint8_t b61 = Bios(context, 61);
    const uint8_t b62 = Bios(context, 62);
    uint32_t khz = PvkDClock(b60, b61, 2, b61, 7);
    uint32_t less = 0;
    if (context->MemorySizeExtra >= 800000) {
        // The upper four bits of byte 62 count steps of 2000 kHz: 0x35 adds 3 * 2000 = 6000.
        khz += (uint32_t{b62} >> 4) * 2000;
        less = kThirdClockLessKhz;
    } else if (context->MemorySizeExtra >= 400000) {
        khz += b62 != 0 ? 2000 : 0;
        less = kThirdClockLessKhz;
    }
    // A BIOS clock below what is taken off would wrap to an absurd clock: it stays at 0.
    third.Words[0] = khz > less ? khz - less : 0;
    // Here byte 61 holds both sets of bits: 2, 3 and 4 skip, and 7, 6 and 5 select.
    SetCodes(&third, PvkDCode(b61, 2, b61, 7), PvkDCode(b61, 3, b61, 6), PvkDCode(b61, 4, b61, 5));
}

// PvkB has one clock for all three records. MemorySize must be known first, as it chooses the
// byte.
void ClockRecordsB(ChipContext* context) {
    SystemClockRecord& boot = context->BiosClocks[kClockBoot];
    boot = {};
    boot.Words[2] = context->OptionWord0;
    uint8_t byte = Bios(context, 43);
    if (context->MemorySize >= 4 * kMB && Bios(context, 45) < 255) {
        byte = Bios(context, 45);
    }
    // The larger size is tested last so that it wins: 8 MB uses byte 46 if it is set, else byte
    // 45, else byte 43.
    if (context->MemorySize == 8 * kMB && Bios(context, 46) < 255) {
        byte = Bios(context, 46);
    }
    // If no byte is set, 40 stands in and gives 120000 kHz.
    boot.Words[0] = 3000 * (byte == 255 ? 40u : byte);
    boot.Words[3] = 0x00120013;
    // The copies are taken once the boot record is complete, so they carry its clock, option word
    // and codes.
    context->BiosClocks[kClockVga] = boot;
    context->BiosClocks[kClockThird] = boot;
}

// Spreads the four depth limits over five published entries, the first one twice. Changes to
// DepthClockLimit must come before this call, because it copies the values.
void PublishLimits(ChipContext* context, uint32_t featureMask) {
    const uint32_t* limit = context->DepthClockLimit;
    const uint32_t published[5] = {limit[0], limit[0], limit[1], limit[2], limit[3]};
    for (int i = 0; i < 5; ++i) {
        context->PublishedClockLimits[i] = published[i];
    }
    context->DacType = kDacOwn;
    context->DacRevisionFlag = 0;
    context->PciInterrupt = ReadConfig(context, kPciInterrupt);
    context->FeatureMask = featureMask;
}

void SizeWithExtra(ChipContext* context) {
    uint32_t size = 0;
    SizeFrameBuffer(context, kFrameBufferSize, &size);
    // MemorySize must already hold the base size: a base of 4 MB with 8 MB found gives 4 MB extra.
    // A smaller or equal find gives 0 instead of wrapping around.
    context->MemorySizeExtra = size > context->MemorySize ? size - context->MemorySize : 0;
}

}  // namespace

// On the first call it maps both apertures; on a remap it moves only those whose BAR has changed.
ChipStatus ClassicMapApertures(ChipContext* context, ClassicKind kind, bool remap) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PlatformServiceTable* platform = context->Services.Platform;
    // Decoding is switched off only for PvkB's first mapping; a remap leaves it on.
    const bool guardCommand = kind == ClassicKind::kPvkB && !remap;
    uint8_t command = 0;
    if (guardCommand) {
        // The BARs are read with decoding off, so that no access lands while they move.
        command = ReadConfigByte(context, kPciCommand);
        // A command byte of 0x07 becomes 0x04 for the BAR reads; the original value is written
        // back right after them.
        WriteConfigByte(context, kPciCommand, command & static_cast<uint8_t>(~kCommandDecode));
    }
    const Apertures bars = ReadBars(context, kind);
    if (guardCommand) {
        WriteConfigByte(context, kPciCommand, command);
    }
    if (!remap) {
        // The physical addresses are kept because a later remap compares the BARs with them.
        context->RegisterAperturePhys = bars.registers;
        context->FrameBufferPhys = bars.frameBuffer;
        platform->MapRegisterAperture(context, bars.registers, kRegisterApertureSize);
        platform->MapFrameBuffer(context, bars.frameBuffer, bars.frameBufferSize);
        return context->Status;
    }
    // A BAR that reads 0 is taken as unassigned, and the old mapping stays. The old mapping is
    // released before its address is replaced.
    if (bars.registers != 0 && bars.registers != context->RegisterAperturePhys) {
        platform->UnmapRegisterAperture(context);
        context->RegisterAperturePhys = bars.registers;
        platform->MapRegisterAperture(context, bars.registers, kRegisterApertureSize);
    }
    // Tested apart from the registers, since either aperture can move alone.
    if (bars.frameBuffer != 0 && bars.frameBuffer != context->FrameBufferPhys) {
        platform->UnmapFrameBuffer(context);
        context->FrameBufferPhys = bars.frameBuffer;
        platform->MapFrameBuffer(context, bars.frameBuffer, bars.frameBufferSize);
    }
    return context->Status;
}

ChipStatus PvkBMapApertures(ChipContext* context) {
    return ClassicMapApertures(context, ClassicKind::kPvkB, false);
}
ChipStatus PvkDMapApertures(ChipContext* context) {
    return ClassicMapApertures(context, ClassicKind::kPvkD, false);
}
ChipStatus PvkHMapApertures(ChipContext* context) {
    return ClassicMapApertures(context, ClassicKind::kPvkH, false);
}
ChipStatus PvkBRemapApertures(ChipContext* context) {
    return ClassicMapApertures(context, ClassicKind::kPvkB, true);
}
ChipStatus PvkDRemapApertures(ChipContext* context) {
    return ClassicMapApertures(context, ClassicKind::kPvkD, true);
}
ChipStatus PvkHRemapApertures(ChipContext* context) {
    return ClassicMapApertures(context, ClassicKind::kPvkH, true);
}

ChipStatus PvkBProbeBoardDetails(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t version = 0;
    context->Services.Board->ReadBiosParameterBlock(context, &version);
    ParseBiosParamsV1(context);
    context->MemoryType = 1;
    // A controller that is already set up is left alone; a cold one is started before the memory
    // is sized.
    if ((ReadOption(context) & kOptionMemoryBits) == 0) {
        PvkBSetupMemory(context);
    }
    // PvkB puts the whole size in MemorySize and counts no extra memory, which is what
    // ClockRecordsB expects.
    SizeFrameBuffer(context, 8 * kMB, &context->MemorySize);
    context->MemorySizeExtra = 0;
    ClockRecordsB(context);
    return context->Status;
}

ChipStatus PvkHProbeBoardDetails(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t version = 0;
    context->Services.Board->ReadBiosParameterBlock(context, &version);
    ParseBiosParamsV2(context);
    static const uint32_t kTypes[8] = {1, 3, 0, 0, 2, 4, 0, 0};
    // The mask 5 keeps bits 0 and 2, so only entries 0, 1, 4 and 5 can be reached: a byte 54 of 7
    // gives index 5 and type 4. Bit 4 of byte 52 overrides the table with type 5.
    context->MemoryType = (Bios(context, 52) & 0x10) != 0 ? 5 : kTypes[Bios(context, 54) & 5];
    if ((ReadOption(context) & kOptionMemoryBits) == 0) {
        PvkHInitMemoryController(context);
    }
    SizeWithExtra(context);
    ClockRecordsDH(context, ClassicKind::kPvkH);
    return context->Status;
}

ChipStatus PvkDProbeBoardDetails(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    uint32_t version = 0;
    context->Services.Board->ReadBiosParameterBlock(context, &version);
    ParseBiosParamsV2(context);
    const uint8_t b52 = Bios(context, 52);
    if ((b52 & 0x10) != 0) {
        context->MemoryType = (b52 & 0x40) != 0 ? 6 : 5;
    } else {
        // Without bit 4 of byte 52 the low three bits of byte 54 decide: 0 and 1 give type 1, 2 to
        // 7 give type 2.
        context->MemoryType = (Bios(context, 54) & 7) <= 1 ? 1 : 2;
    }
    // PvkD tells a cold controller by a status register and not by the option word, so the
    // register aperture must be mapped by now.
    if ((ReadReg32(context, kRegStatus) & kStatusMemoryReady) == 0) {
        PvkDSetupMemory(context);
    }
    // Values 0xA0 to 0xBF of byte 10 skip the sizing. The extra size of 0 then makes the clock
    // records use byte 44 and leaves the third clock unadjusted.
    if ((Bios(context, 10) & 0xE0) == 0xA0) {
        context->MemorySizeExtra = 0;
    } else {
        SizeWithExtra(context);
    }
    ClockRecordsDH(context, ClassicKind::kPvkD);
    return context->Status;
}

ChipStatus PvkBProbeBoard(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PvkBProbeBoardDetails(context);
    const bool late = context->Revision >= kPvkBSwappedBars;
    // These two limits depend on the revision, and are set after the details probe and before
    // PublishLimits copies them.
    context->DepthClockLimit[2] = late ? 192000 : 158000;
    context->DepthClockLimit[3] = late ? 144000 : 136000;
    PublishLimits(context, 0x101783B);
    return context->Status;
}

ChipStatus PvkDProbeBoard(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PvkDProbeBoardDetails(context);
    const bool special = context->MemoryType == 5 || context->MemoryType == 6;
    // The two masks differ only in bit 11, which is clear for memory types 5 and 6.
    PublishLimits(context, special ? 0x16F771FB : 0x16F779FB);
    return context->Status;
}

ChipStatus PvkHProbeBoard(ChipContext* context) {
    if (IsChipError(context->Status)) {
        return context->Status;
    }
    PvkHProbeBoardDetails(context);
    // As on PvkD, bit 11 is clear for the special memory type, which here is type 5 alone.
    PublishLimits(context, context->MemoryType == 5 ? 0x10572BB : 0x1057ABB);
    return context->Status;
}

