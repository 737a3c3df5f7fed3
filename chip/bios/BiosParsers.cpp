// The parsers of the parameter block's layouts, the old block's conversion and the clock
// records built from option dwords.
#include <cstring>
#include <initializer_list>

#include "chip/bios/BiosBlock.h"
#include "chip/bios/BiosServices.h"
#include "chip/core/ChipContext.h"
#include "vga/adapters/ChipIds.h"

namespace {

// Clock limits and references are in kHz, and so are the results of the byte conversions below.
constexpr uint32_t kDefaultPllLimitKhz = 230000;
constexpr uint32_t kReference14318 = 14318;
constexpr uint32_t kReference27000 = 27000;
constexpr uint32_t kDefaultOptionWord0 = 0x01250A21;
constexpr uint32_t kDefaultOptionWord6 = 0x20002;
constexpr char kNoSerial[] = "*** NO SERIAL NUMBER ***";
static_assert(sizeof kNoSerial == 25, "the text and its terminator fill BoardSerial");

constexpr uint32_t kMegabyte = 1u << 20;
constexpr uint32_t kCapClockSetupDual = 1u << 8;
constexpr uint32_t kCapClockSetupDualLate = 1u << 9;
constexpr uint32_t kPvkGLateRevision = 130;

// Low byte first and free of alignment needs. The caller must keep at + 1 inside the block, and at
// + 3 for Dword.
uint32_t Word16(const uint8_t* block, uint32_t at) {
    return block[at] | uint32_t{block[at + 1]} << 8;
}

uint32_t Dword(const uint8_t* block, uint32_t at) {
    return Word16(block, at) | Word16(block, at + 2) << 16;
}

// A clock byte of layouts 1 and 2: (b + 100) MHz, else the fallback.
uint32_t HundredsClock(uint8_t b, uint32_t otherwise) {
    // Byte 75 gives 175000 kHz; 255 gives the fallback.
    return b == kClockNotGiven ? otherwise : (b + 100u) * 1000;
}

void ReadSerial(ChipContext* context) {
    const uint8_t first = context->BiosParams[kBlockSerial];
    // Only the first byte decides whether a serial number is present. If it is, 16 bytes are
    // copied as they stand and terminated at index 16.
    if (first < 32 || first > 128) {
        std::memcpy(context->BoardSerial, kNoSerial, sizeof kNoSerial);
        return;
    }
    std::memcpy(context->BoardSerial, context->BiosParams + kBlockSerial, kBlockSerialLength);
    context->BoardSerial[kBlockSerialLength] = 0;
}

void ReadCommonFields(ChipContext* context) {
    const uint8_t* block = context->BiosParams;
    context->BiosField6 = Dword(block, kBlockField6);
    context->BiosField10 = Word16(block, kBlockField10);
    const uint32_t low = block[kBlockBiosVersion];
    const uint32_t high = block[kBlockBiosVersion + 1];
    // The low byte's nibbles are split apart: low 0x21 and high 0x01 give (0x100 + 0x20) << 12,
    // plus 1, which is 0x120001.
    context->BiosVersion = (((high << 8) + (low & 0xF0)) << 12) + (low & 0x0F);
    ReadSerial(context);
}

void ReadField3(ChipContext* context) { context->BiosField3 = context->BiosParams[kBlockField3] & 0x1F; }

void RunCapabilityHook(ChipContext* context) {
    // Starts at 0 and is only ORed in, so the hook can add capabilities but not remove any.
    uint32_t flags = 0;
    context->Services.Platform->PlatformCapabilityHook(context, &flags);
    context->Capabilities |= flags;
}

// Two bytes into the option word of the memory timing (layouts 2 and 3).
uint32_t OptionWord5Of(uint8_t low, uint8_t high) {
    // The high byte's bits 4-7 move to 25-28 and its bits 0-1 to 22-23; the low byte's bits 4-7
    // move to 5-8 and its bits 0-3 stay. Low 0x35 with high 0x52 gives 0x0A800065.
    return (uint32_t{high} & 0xF0) << 21 | (uint32_t{high} & 3) << 22 |
           (uint32_t{low} & 0xF0) << 1 | (low & 0x0F);
}

// Ratio codes: memory clock over system clock, high nibble over low nibble. Codes 6 and 7 are
// not defined; they run 1:1 rather than dividing by a nibble of nothing.
uint8_t RatioCode(uint32_t field) {
    // The mask lets callers pass a shifted dword without trimming it. No high nibble is 0, which
    // MakeClockRecordV3 relies on when it divides by it.
    constexpr uint8_t kCodes[8] = {0x13, 0x25, 0x49, 0x12, 0x23, 0x11, 0x11, 0x11};
    return kCodes[field & 7];
}

// Bytes 12-17 of a five-word record.
void PutRecordByte(SystemClockRecord* record, uint32_t at, uint8_t value) {
    uint32_t& word = record->Words[at / 4];
    const uint32_t shift = 8 * (at % 4);
    // Replaces the byte instead of ORing it in, so a record can be filled again. Byte 13, for
    // example, is bits 8-15 of Words[3].
    word = (word & ~(0xFFu << shift)) | uint32_t{value} << shift;
}

// A 255 byte of layout 4 takes the value named for it.
uint8_t Given(uint8_t* block, uint32_t at, uint32_t otherwise) {
    if (block[at] == kClockNotGiven) {
        // The substitute is written back into the block, so later calls that name this byte as
        // their own fallback see the resolved value. It must already be in the byte's unit.
        block[at] = static_cast<uint8_t>(otherwise);
    }
    return block[at];
}

// Words[2] onward follow the order of the list, not of the offsets, so reordering a caller's list
// changes which word gets which dword. Four entries fill Words[2] to Words[5].
void ClockSetup(PvkGClockSetup* setup, const uint8_t* block, uint32_t clock0, uint32_t clock1,
                std::initializer_list<uint32_t> dwords) {
    setup->Words[0] = block[clock0] * 4000u;
    setup->Words[1] = block[clock1] * 4000u;
    uint32_t i = 2;
    for (uint32_t at : dwords) {
        setup->Words[i++] = Dword(block, at);
    }
}

uint32_t MemoryTypeV4(uint8_t b) {
    // Bits 5-6 equal to 1 pick the first value of each row, and bits 3-4 pick the row: 0x28 gives
    // 9, 0x08 gives 7.
    const bool first = ((b >> 5) & 3) == 1;
    switch ((b >> 3) & 3) {
    case 0: return first ? 8 : 5;
    case 1: return first ? 9 : 7;
    case 2: return first ? 11 : 10;
    default: return 5;
    }
}

}  // namespace

// Does nothing to a block without the old mark, so ParseBiosParamsV1 can call it unconditionally,
// and a second call changes nothing.
ChipStatus ConvertBiosParamsV0(ChipContext* context, uint8_t* block) {
    if (block[0] != kOldBlockMark) {
        return context->Status;
    }
    const uint8_t* old = block;
    // Built aside because old points into the very block that is replaced at the end.
    uint8_t converted[kOldBlockLength];
    // Bytes the old block has no source for: clock bytes "not given", the rest 0.
    std::memset(converted, 0, sizeof converted);
    std::memset(converted + 36, kClockNotGiven, 4);
    std::memset(converted + 55, kClockNotGiven, 8);
    const auto hundreds = [old](uint32_t at) {
        // Turns a word in units of 10 kHz into the byte HundredsClock reads: 22000 gives 120,
        // which reads back as 220000 kHz.
        return static_cast<int32_t>(Word16(old, at) / 100) - 100;
    };
    converted[0] = kBlockMark0;
    converted[1] = kBlockMark1;
    converted[2] = kOldBlockLength;
    converted[4] = old[0x38];
    converted[5] = old[0x39];
    std::memcpy(converted + 6, old + 0x2A, 4);
    std::memcpy(converted + 12, old + 4, 10);
    std::memcpy(converted + 22, old + 0x2E, 4);
    converted[34] = old[0x12];
    converted[35] = old[0x13];
    converted[40] = 0x26;
    uint8_t pll = 0;
    if (Word16(old, 0x18) != 0) {
        pll = static_cast<uint8_t>(hundreds(0x18));
    } else {
        // Without a stored limit, byte 0x16 picks one: 1 gives 220 MHz, 2 gives 240 MHz, anything
        // else 175 MHz.
        pll = old[0x16] == 1 ? 0x78 : old[0x16] == 2 ? 0x8C : 0x4B;
    }
    // Bytes 41 and 42 get the same value, so the layout 1 parser ends up with equal pixel and
    // depth limits.
    converted[41] = converted[42] = pll;
    converted[43] = Word16(old, 0x1C) != 0 ? static_cast<uint8_t>(hundreds(0x1C)) : 0x32;
    converted[44] = 0xFF;
    // Each missing clock takes the one before it, so 43, 45 and 46 must be filled in this order.
    converted[45] = Word16(old, 0x1E) != 0 ? static_cast<uint8_t>(hundreds(0x1E)) : converted[43];
    converted[46] = Word16(old, 0x20) != 0 ? static_cast<uint8_t>(hundreds(0x20)) : converted[45];
    converted[47] = static_cast<uint8_t>(hundreds(0x22));
    std::memset(converted + 48, 0xFF, 4);
    // Bit 6 has the opposite sense in the new layout; the parser takes this byte as DacOptions.
    converted[52] = old[0x3A] ^ 0x40;
    converted[53] = converted[54] = 0xFF;
    uint8_t sum = 0;
    for (uint32_t i = 0; i < kOldBlockLength - 1; ++i) {
        sum = static_cast<uint8_t>(sum + converted[i]);
    }
    // Makes all 64 bytes add up to 0 modulo 256, the same rule the ROM scan applies: a sum of 0x30
    // gives 0xD0.
    converted[kOldBlockLength - 1] = static_cast<uint8_t>(-sum);
    std::memcpy(block, converted, sizeof converted);
    return context->Status;
}

ChipStatus ParseBiosParamsV1(ChipContext* context) {
    uint8_t* block = context->BiosParams;
    // Must come before any field is read, since all offsets below are those of the converted
    // layout.
    ConvertBiosParamsV0(context, block);
    ReadCommonFields(context);
    context->PixelPllLimit = HundredsClock(block[41], kDefaultPllLimitKhz);
    const uint32_t depth = HundredsClock(block[42], context->PixelPllLimit);
    for (uint32_t& limit : context->DepthClockLimit) {
        limit = depth;
    }
    const uint8_t options = block[51];
    // Spreads four flags over the option word: bits 0, 1, 2 and 3 go to bits 0, 8, 16 and 17, so
    // 0x0F gives 0x30101.
    context->OptionWord0 = (options & 1u) | (options & 2u) << 7 | (options & 4u) << 14 |
                           (options & 8u) << 14;
    context->DacOptions = block[52];
    context->SystemPllLimit = context->PixelPllLimit;
    context->MemoryType = 0;
    context->OptionWord1 = 0;
    context->PllReference = kReference14318;
    // Runs after the parsed fields are stored, so the hook finds them filled in.
    RunCapabilityHook(context);
    return context->Status;
}

ChipStatus ParseBiosParamsV2(ChipContext* context) {
    uint8_t* block = context->BiosParams;
    ReadCommonFields(context);
    ReadField3(context);
    context->PixelPllLimit = HundredsClock(block[36], kDefaultPllLimitKhz);
    for (uint32_t i = 0; i < 4; ++i) {
        // A missing depth limit takes the pixel PLL limit directly; layouts 3 and 4 take the
        // previous depth's limit instead.
        context->DepthClockLimit[i] = HundredsClock(block[37 + i], context->PixelPllLimit);
    }
    const uint32_t option0 = Dword(block, 48);
    context->OptionWord0 = option0 == 0xFFFFFFFF ? kDefaultOptionWord0 : option0;
    context->PllReference = (block[52] & 0x20) != 0 ? kReference14318 : kReference27000;
    context->DacOptions = block[53];
    context->OptionWord1 = block[54];
    const uint8_t memory = block[55];
    // Bits 3-5 move to 16-18 and bits 0-2 stay: 0x12 gives 0x20002, the same as the default for
    // 0xFF.
    context->OptionWord6 = memory == 0xFF ? kDefaultOptionWord6
                                          : ((memory & 0x38u) << 13) + (memory & 7u);
    const uint32_t sizes[4] = {2 * kMegabyte, 4 * kMegabyte, 8 * kMegabyte, 2 * kMegabyte};
    // Codes 0 and 3 both mean 2 MB, so a byte of 0xFF also ends up there.
    context->MemorySize = sizes[memory >> 6];
    context->OptionWord5 = OptionWord5Of(block[56], block[57]);
    context->OptionWord4 = uint32_t{block[58]} << 12;
    context->BoardOptions = block[59];
    context->SystemPllLimit = context->PixelPllLimit;
    context->MemoryType = 0;
    RunCapabilityHook(context);
    return context->Status;
}

ChipStatus UnpackBiosParamsV3(ChipContext* context, BiosParamsV3* params) {
    const uint8_t* block = context->BiosParams;
    std::memcpy(params->Head, block, sizeof params->Head);
    params->Options46 = Dword(block, 46);
    const uint32_t clocks[3] = {55, 65, 75};
    // The clock records are 10 bytes apart. The first has its clock at 55, its options at 57-60
    // and its further word at 61-64.
    for (uint32_t i = 0; i < 3; ++i) {
        params->ClockBytes[i] = block[clocks[i]];
        params->ClockOptions[i] = Dword(block, clocks[i] + 2);
        params->ClockWord2[i] = Dword(block, clocks[i] + 6);
    }
    std::memcpy(params->Bytes50To55, block + 50, sizeof params->Bytes50To55);
    std::memcpy(params->Bytes85To92, block + 85, sizeof params->Bytes85To92);
    params->Byte127 = block[127];
    return context->Status;
}

ChipStatus ParseBiosParamsV3(ChipContext* context) {
    BiosParamsV3 params{};
    UnpackBiosParamsV3(context, &params);
    ReadCommonFields(context);
    ReadField3(context);
    const uint8_t* head = params.Head;
    // A step is 4 MHz: byte 55 gives 220000 kHz.
    const auto fourThousands = [](uint8_t b, uint32_t otherwise) {
        return b == kClockNotGiven ? otherwise : b * 4000u;
    };
    context->PixelPllLimit = fourThousands(head[39], kDefaultPllLimitKhz);
    context->SystemPllLimit = fourThousands(head[38], context->PixelPllLimit);
    uint32_t previous = context->PixelPllLimit;
    for (uint32_t i = 0; i < 4; ++i) {
        // Each missing limit inherits the one before it, the first inheriting the pixel PLL's:
        // bytes 60, 255, 50, 255 give 240, 240, 200 and 200 MHz.
        previous = context->DepthClockLimit[i] = fourThousands(head[40 + i], previous);
    }
    const uint32_t options = params.Bytes50To55[53 - 50];
    // Bit 6 moves to 28, bit 7 to 22 and bits 3-5 to 10-12.
    context->OptionWord3 = (options & 0x40) << 22 | (options & 0x80) << 15 | (options & 0x38) << 7;
    for (uint32_t i = 0; i < 3; ++i) {
        MakeClockRecordV3(context, params.ClockBytes[i], params.ClockOptions[i],
                          &context->BiosClocks[i]);
        // MakeClockRecordV3 fills Words[0], Words[3] and part of Words[4], so this word comes
        // straight from the block.
        context->BiosClocks[i].Words[2] = params.ClockWord2[i];
    }
    const uint8_t* tail = params.Bytes85To92;
    context->OptionWord5 = OptionWord5Of(tail[86 - 85], tail[87 - 85]);
    context->DacOptions = tail[90 - 85];
    context->BoardOptions = tail[91 - 85];
    const uint8_t board = tail[92 - 85];
    context->PllReference = (board & 1) != 0 ? kReference14318 : kReference27000;
    // Codes 0 to 3 give 4, 8, 16 and 32 MB.
    context->MemorySize = (4u * kMegabyte) << ((board >> 2) & 3);
    context->MemoryType = (board & 0x10) != 0 ? 5 : 2;
    RunCapabilityHook(context);
    return context->Status;
}

ChipStatus ParseBiosParamsV4(ChipContext* context) {
    uint8_t* block = context->BiosParams;
    ReadCommonFields(context);
    ReadField3(context);
    const uint32_t structure = Word16(block, kBlockStructureVersion);
    // The same byte means different clocks by structure version: 48 is 384000 kHz from 0x0501 on
    // and 288000 before.
    const uint32_t unit = structure >= 0x0501 ? 8000 : 6000;
    context->SystemPllLimit = context->VideoPllLimit = block[36] * unit;
    context->PixelPllLimit = block[38] * unit;
    // Back to the 4 MHz unit of the depth bytes, so that Given can store it: 300000 kHz becomes
    // 75.
    uint32_t previous = context->PixelPllLimit / 4000;
    for (uint32_t i = 0; i < 4; ++i) {
        previous = Given(block, 39 + i, previous);
        context->DepthClockLimit[i] = previous * 4000;
    }
    // The order of these calls matters: 44 copies 43, 119 copies 118 and 125 copies 44, each after
    // its source has been resolved. Bytes 118 and 124 rely on the depth loop above having filled
    // 39 and 42.
    Given(block, 43, context->VideoPllLimit / 4000);
    Given(block, 44, block[43]);
    Given(block, 118, block[39]);
    Given(block, 119, block[118]);
    Given(block, 124, block[42]);
    Given(block, 125, block[44]);
    context->OptionWord3 = Dword(block, 48);
    context->OptionWord4 = Dword(block, 52);
    if ((context->BiosVersion >> 16) > 1000) {
        // Adds 6000 to the upper half: a high version byte of 0x40 with a low byte of 0 gives 1024
        // there, which becomes 7024.
        context->BiosVersion += 0x17700000;
    }
    ClockSetup(&context->ClockSetupVga, block, 56, 57, {58, 66, 70, 62});
    ClockSetup(&context->ClockSetupSingle, block, 74, 75, {76, 84, 88, 80});
    // The dual setup has a single clock byte, so 92 serves both words.
    ClockSetup(&context->ClockSetupDual, block, 92, 92, {94, 102, 106, 98});
    const uint32_t dual = Dword(block, 94);
    // Tests whether any of three two-bit fields, at bits 0, 10 and 20, reads 3. SetClockRatioBytes
    // takes the same fields from this dword.
    if ((dual & 0x3) == 0x3 || (dual & 0xC00) == 0xC00 || (dual & 0x300000) == 0x300000) {
        const bool late = ChipDeviceId(context) == chip_ids::kPvkJ ||
                          (ChipDeviceId(context) == chip_ids::kPvkG &&
                           context->Revision >= kPvkGLateRevision);
        context->Capabilities |= late ? kCapClockSetupDualLate : kCapClockSetupDual;
    }
    const uint8_t memory = block[114];
    context->MemoryType = MemoryTypeV4(memory);
    const uint32_t sizes[8] = {8, 16, 24, 32, 8, 8, 8, 8};
    // Codes 4 to 7 fall back to 8 MB.
    context->MemorySize = sizes[memory & 7] * kMegabyte;
    context->DacOptions = 0;
    const uint32_t options = Dword(block, 110);
    context->PllReference = (options & 1) != 0 ? kReference14318 : kReference27000;
    // Starts with all bits set; each clear option bit 1, 2 or 3 clears board bit 5, 4 or 3. With
    // all three clear the result is 0xC7.
    uint8_t board = 0xFF;
    board &= (options & 2) != 0 ? 0xFF : ~0x20;
    board &= (options & 4) != 0 ? 0xFF : ~0x10;
    board &= (options & 8) != 0 ? 0xFF : ~0x08;
    context->BoardOptions = board;
    // Moves option bits 27-29 to capability bits 5-7.
    context->Capabilities |= (options >> 22) & 0xE0;
    const struct {
        uint32_t clock;
        uint32_t options;
    } records[3] = {{56, 58}, {92, 94}, {74, 76}};
    for (uint32_t i = 0; i < 3; ++i) {
        context->BiosClocks[i].Words[0] = block[records[i].clock] * 4000u;
        SetClockRatioBytes(context, Dword(block, records[i].options), &context->BiosClocks[i]);
    }
    return context->Status;
}

// Fills three byte pairs, each a ratio code followed by a byte with a two-bit field above a
// four-bit one. Options 0x4A give 0x25 in byte 12 (ratio field 1) and 0x21 in byte 13. The other
// words of the record are left alone.
ChipStatus SetClockRatioBytes(ChipContext* context, uint32_t options, SystemClockRecord* record) {
    PutRecordByte(record, 12, RatioCode(options >> 3));
    PutRecordByte(record, 13, static_cast<uint8_t>((options & 3) << 4 | ((options >> 6) & 0xF)));
    PutRecordByte(record, 14, RatioCode(options >> 13));
    PutRecordByte(record, 15, static_cast<uint8_t>(((options >> 16) & 0xF) |
                                                   ((options >> 6) & 0x30)));
    PutRecordByte(record, 16, RatioCode(options >> 23));
    PutRecordByte(record, 17, static_cast<uint8_t>(((options >> 26) & 0xF) |
                                                   ((options >> 16) & 0x30)));
    return context->Status;
}

ChipStatus MakeClockRecordV3(ChipContext* context, uint8_t clock, uint32_t options,
                             SystemClockRecord* record) {
    record->Words[0] = clock * 1000u;
    SetClockRatioBytes(context, options, record);
    // With this selection the clock byte is scaled by the inverse of the ratio. Clock 100 with
    // options 0x09 has code 0x25, so Words[0] becomes 100000 * 5 / 2 = 250000. Multiplying first
    // keeps the integer division from losing precision.
    if ((options & 3) == 1) {
        const uint8_t code = RatioCode(options >> 3);
        record->Words[0] = clock * 1000u * (code & 0xF) / (code >> 4);
    }
    return context->Status;
}
