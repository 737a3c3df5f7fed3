// The system clock of the classic chips with their own DAC: the record's divider codes as
// option-word bits, the system PLL behind DAC registers 0x2C-0x2F, and the memory-clock field
// of the option word.
#include <algorithm>

#include "chip/core/ChipContext.h"
#include "chip/dac/DacRegs.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/pll/PllServices.h"
#include "chip/variants/pvkbdh/ClassicChipValues.h"

namespace {

constexpr uint8_t kDacSystemPllM = 0x2C;
constexpr uint8_t kDacSystemPllN = 0x2D;
constexpr uint8_t kDacSystemPllP = 0x2E;
// Passed to ComputePllParams so that it computes for the system PLL.
constexpr uint32_t kPllSelectSystem = 1;

constexpr uint32_t kOptionClockGate = 1u << 2;
constexpr uint32_t kOptionCode12 = 1u << 3;
constexpr uint32_t kOptionCode14 = 1u << 4;
constexpr uint32_t kOptionCode16 = 1u << 7;
constexpr uint32_t kOptionClockSelect = 1u << 0;
constexpr uint32_t kOption2Code12 = 1u << 14;
constexpr uint32_t kOption2Code14 = 1u << 15;
constexpr uint32_t kOption2Code16 = 1u << 16;
constexpr uint32_t kOption2Code16Fast = 1u << 17;
// Bits 14-17, the four divider bits PvkD keeps in its second option word; they are cleared
// together before the new ones go in.
constexpr uint32_t kOption2CodeMask = 0xFu << 14;

constexpr uint32_t kLockRetryWaitUs = 10000;
constexpr uint32_t kFeatureFastMemory = 1u << 29;
constexpr uint32_t kCapMemoryKindMask = 0x7u << 5;
constexpr uint32_t kCapMemoryKindSlow = 0x4u << 5;

// The memory-clock field, bits 15-20: the memory clock (Hz) in steps of 4266688 above 66667.
constexpr uint32_t kMemoryFieldShift = 15;
constexpr uint32_t kMemoryFieldMax = 63;

// What one clock record means for one chip: the bits to set in the two option words and the two
// clocks that follow from the codes. Only PvkD and PvkH put memoryKhz in the option word, and only
// PvkD looks at fifoKhz.
struct Translation {
    uint32_t option = 0;
    uint32_t option2 = 0;
    uint32_t memoryKhz;    // f'
    uint32_t fifoKhz;      // f''
    // Turns false on a code the chip has no bits for; the bits of the other codes are still
    // collected.
    bool known = true;
};

// The product is formed in 64 bits, so tripling a large clock does not wrap before the halving:
// 100000 gives 150000.
uint32_t ThreeHalves(uint32_t khz) { return static_cast<uint32_t>(uint64_t{khz} * 3 / 2); }

// Each chip accepts its own set of codes, and some accepted codes set no bit because the cleared
// bit is their encoding (0x13 in code 12 on PvkB). On PvkD, f = 100000 with code 14 = 0x23 sets
// option bit 4 and gives a memory clock of 150000; with 0x12 it sets no bit and gives 50000.
Translation Translate(ClassicKind kind, const SystemClockRecord& clock) {
    const uint32_t f = clock.Words[0];
    Translation t{0, 0, f, f, true};
    const uint8_t c12 = ClockCode12(clock);
    const uint8_t c14 = ClockCode14(clock);
    const uint8_t c16 = ClockCode16(clock);
    switch (kind) {
    // Code 16 is not examined on PvkB, which is why SameClock leaves it out there too.
    case ClassicKind::kPvkB:
        if (c12 == 0x11) t.option |= kOptionCode12;
        else if (c12 != 0x13) t.known = false;
        if (c14 == 0x11) t.option |= kOptionCode14;
        else if (c14 != 0x12) t.known = false;
        break;
    case ClassicKind::kPvkD:
        // On PvkD code 0x11 lives in the second option word and 0x23 in the first, so both words
        // must be written for a change to be complete.
        if (c12 == 0x11) t.option2 |= kOption2Code12;
        else if (c12 == 0x23) t.option |= kOptionCode12;
        else if (c12 != 0x12) t.known = false;
        if (c14 == 0x11) t.option2 |= kOption2Code14;
        else if (c14 == 0x12) t.memoryKhz = f / 2;
        else if (c14 == 0x23) { t.option |= kOptionCode14; t.memoryKhz = ThreeHalves(f); }
        else t.known = false;
        if (c16 == 0x11) t.option2 |= kOption2Code16;
        else if (c16 == 0x12) t.fifoKhz = f / 2;
        else if (c16 == 0x23) { t.option2 |= kOption2Code16Fast; t.fifoKhz = ThreeHalves(f); }
        else t.known = false;
        break;
    case ClassicKind::kPvkH:
        if (c12 == 0x13) t.option |= kOptionCode12;
        else if (c12 != 0x12) t.known = false;
        if (c14 == 0x12) t.memoryKhz = f / 2;
        else if (c14 == 0x13) {
            t.option |= kOptionCode14;
            // Tripled in 64 bits and capped, so an extreme clock ends at the top of the memory
            // field instead of wrapping to a low one.
            t.memoryKhz = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{f} * 3, UINT32_MAX));
        } else t.known = false;
        if (c16 == 0x12) t.option |= kOptionCode16;
        else if (c16 != 0x11) t.known = false;
        break;
    }
    return t;
}

// Decides whether programming can be skipped. Zeroing Words[0] of the recorded clock, as suspend
// does, makes the next request with a non-zero clock differ and so be programmed in full.
bool SameClock(ClassicKind kind, const SystemClockRecord& a, const SystemClockRecord& b) {
    return a.Words[0] == b.Words[0] && a.Words[2] == b.Words[2] &&
           ClockCode12(a) == ClockCode12(b) && ClockCode14(a) == ClockCode14(b) &&
           (kind == ClassicKind::kPvkB || ClockCode16(a) == ClockCode16(b));
}

// Reads back to back, without a wait between reads, and gives up after kRegisterPollReads, so a
// dead PLL cannot hang the caller.
bool SystemPllLocked(ChipContext* context) {
    for (uint32_t read = 0; read < kRegisterPollReads; ++read) {
        if ((ReadDac(context, kDacSystemPllStatus) & kPllLocked) != 0) {
            return true;
        }
    }
    return false;
}

// A memory clock below the field's base gives 0 rather than a wrapped maximum.
uint32_t MemoryField(uint32_t memoryKhz) {
    const uint64_t hertz = uint64_t{memoryKhz} * 1000;
    // 143000 kHz is 143000000 Hz: less 66667 and divided by 4266688 this gives 33. From about
    // 268.9 MHz upwards the result stays at 63, the most six bits can hold.
    const uint64_t steps = hertz > 66667 ? (hertz - 66667) / 4266688 : 0;
    return static_cast<uint32_t>(std::min<uint64_t>(steps, kMemoryFieldMax));
}

// The screen comes back on whatever was reported.
ChipStatus RestoreScreen(ChipContext* context, uint8_t screenOn) {
    if (screenOn != 0) {
        // The status is set aside for the call and put back afterwards, so an earlier failure
        // neither reaches ScreenOn nor is lost through it.
        const ChipStatus held = context->Status;
        context->Status = kChipOk;
        context->Services.Dac->ScreenOn(context);
        context->Status = held;
    }
    return context->Status;
}

}  // namespace

// Darkens the screen, takes the chip off its selected clock, programs the PLL, then writes the
// divider bits and selects again. The record is kept in context->SystemClock only after a run
// without any report, so a failed request is tried again in full when repeated.
ChipStatus ClassicSetSystemClock(ChipContext* context, const ClassicChipValues& chip,
                                 const SystemClockRecord* clock) {
    if (IsChipError(context->Status) || SameClock(chip.kind, *clock, context->SystemClock)) {
        return context->Status;
    }
    DacServiceTable* dac = context->Services.Dac;
    uint8_t screenOn = 0;
    dac->IsScreenOn(context, &screenOn);
    dac->ScreenOff(context);

    // A code it does not know and a PLL that does not lock are reported at the end: the
    // clock is still programmed as far as it can be.
    const Translation t = Translate(chip.kind, *clock);
    // Held in a local and not in Status, because an error there would make the check after
    // ComputePllParams abandon the programming.
    ChipStatus failure = t.known ? kChipOk : chip.unknownDivider;
    if (chip.kind == ClassicKind::kPvkD) {
        const bool slowMemory = (context->Capabilities & kCapMemoryKindMask) == kCapMemoryKindSlow;
        // With f = 143000 and code 16 = 0x12 the value is 71500, which reaches both limits; the
        // feature bit is cleared again when a later clock falls below.
        const bool fast = t.fifoKhz >= (slowMemory ? 35000u : 68000u);
        context->FeatureMask = fast ? context->FeatureMask | kFeatureFastMemory
                                    : context->FeatureMask & ~kFeatureFastMemory;
    }

    uint32_t option = ReadOption(context);
    const uint32_t option2 = chip.kind == ClassicKind::kPvkD ? ReadConfig(context, kPciOption2) : 0;
    // The select bits change only while the gate bit is set: gate on, select off, gate off, each
    // as its own write. Merged into one write, the chip would never see the gate set around the
    // change.
    option |= kOptionClockGate;
    WriteOption(context, option);
    option &= ~(kOptionClockSelect | 2u);
    WriteOption(context, option);
    option &= ~kOptionClockGate;
    WriteOption(context, option);

    uint8_t m = 0;
    uint8_t n = 0;
    uint8_t p = 0;
    uint8_t s = 0;
    dac->ComputePllParams(context, clock->Words[0], kPllSelectSystem, &m, &n, &p, &s);
    // No PLL register has been written yet and the recorded clock is still the old one; only the
    // screen is brought back.
    if (IsChipError(context->Status)) {
        return RestoreScreen(context, screenOn);
    }
    WriteDac(context, kDacSystemPllM, m);
    WriteDac(context, kDacSystemPllN, n);
    // P takes the low three bits and S starts at bit 3: p = 3 and s = 2 give 0x13.
    WriteDac(context, kDacSystemPllP, static_cast<uint8_t>(p | (s << 3)));
    // One second chance: the wait bit is dropped and raised again with 10 ms after each write,
    // then the lock is read once.
    if (!SystemPllLocked(context)) {
        WriteOption(context, option & ~kOptionSystemPllWait);
        WaitMicroseconds(context, kLockRetryWaitUs);
        WriteOption(context, option | kOptionSystemPllWait);
        WaitMicroseconds(context, kLockRetryWaitUs);
        // The local copy must carry the bit as well, or the next write of the option word would
        // drop it.
        option |= kOptionSystemPllWait;
        // An unknown divider code found earlier takes precedence over the missing lock.
        if ((ReadDac(context, kDacSystemPllStatus) & kPllLocked) == 0 && failure == kChipOk) {
            failure = chip.pllNotLocked;
        }
    }

    option |= kOptionClockGate;
    WriteOption(context, option);
    // Only PvkH has code 16 in this word; on the other two bit 7 is left as it was found.
    const uint32_t codeBits = chip.kind == ClassicKind::kPvkH
                                  ? kOptionCode12 | kOptionCode14 | kOptionCode16
                                  : kOptionCode12 | kOptionCode14;
    option = (option & ~codeBits) | t.option;
    WriteOption(context, option);
    if (chip.kind == ClassicKind::kPvkD) {
        // Written while the gate is still set, like the bits of the first word, and before the
        // clock is selected again.
        WriteConfig(context, kPciOption2, (option2 & ~kOption2CodeMask) | t.option2);
    }
    option |= kOptionClockSelect;
    WriteOption(context, option);

    if (chip.kind == ClassicKind::kPvkB) {
        // Bit 2 is in the cleared mask, so this write also opens the gate. PvkB takes no computed
        // field: bits 16 and 19 are set, 17 and 18 cleared, 15 and 20 kept.
        option = (option & ~0x60004u) | 0x90000u;
    } else {
        // The mask clears bits 15-20 for the new field and bit 2, the gate, in the same write.
        option = (option & 0xFFE07FFBu) | MemoryField(t.memoryKhz) << kMemoryFieldShift;
    }
    WriteOption(context, option);

    if (failure != kChipOk) {
        SetStatus(context, failure);
    } else if (context->Status == kChipOk) {
        context->SystemClock = *clock;
    }
    return RestoreScreen(context, screenOn);
}
