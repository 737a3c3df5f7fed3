// PvkF's system clock: the three derived clocks of a clock record as the selection value of
// configuration dword 0x54, the memory-clock field of the option dword 0x40, and the system
// PLL behind DAC indexes 0x2C-0x2F.
#include <algorithm>

#include "chip/dac/DacRegs.h"
#include "chip/platform/PlatformAccess.h"
#include "chip/platform/RegAccess.h"
#include "chip/variants/pvkf/PvkFAccess.h"

namespace {

using namespace pvkf;

// Moves the chip to the system clock that a clock record describes. The record is first turned
// into a selection value and a memory field; the clock sources are then set to zero, the PLL is
// loaded and given time to lock, and the full selection is written back, all with the screen off.
// Each change of the selection happens while the gate bit of the option dword is set. The context
// keeps the last record that was set without any status, and an equal request returns early.
constexpr uint8_t kDacSystemPllM = 0x2C;
constexpr uint8_t kDacSystemPllN = 0x2D;
constexpr uint8_t kDacSystemPllP = 0x2E;
constexpr uint32_t kPllSelectSystem = 1;

constexpr uint32_t kOptionClockGate = 1u << 2;
constexpr uint32_t kOptionMemoryFieldShift = 15;
// Clears bits 15-20, six bits, which is why the field is capped at 63.
constexpr uint32_t kOptionMemoryFieldKeep = 0xFFE07FFF;
constexpr uint32_t kMemoryFieldMax = 63;
// The three two-bit source fields at bits 0, 10 and 20, matching the source shifts in SelectionOf.
constexpr uint32_t kClockSources = 0x00300C03;
constexpr uint32_t kLockRetryWaitUs = 10000;

struct Ratio {
    uint8_t code;
    uint32_t encoding;
};
// A code holds numerator and denominator as hex digits: 0x25 is 2/5 and 0x49 is 4/9.
constexpr Ratio kRatios[] = {{0x13, 0}, {0x25, 1}, {0x49, 2}, {0x12, 3}, {0x23, 4}, {0x11, 5}};

// Byte 0 is the low byte of word 0 whatever the host's byte order, so byte 14 is bits 16-23 of
// word 3.
uint8_t RecordByte(const SystemClockRecord& record, int byte) {
    return static_cast<uint8_t>(record.Words[byte / 4] >> (byte % 4 * 8));
}

// An unknown code gives encoding 0, which is also the encoding of 0x13, so callers need the return
// value to tell them apart.
bool Encode(uint8_t code, uint32_t* encoding) {
    for (const Ratio& ratio : kRatios) {
        if (ratio.code == code) {
            *encoding = ratio.encoding;
            return true;
        }
    }
    *encoding = 0;
    return false;
}

// Compares just the parts listed here. Records that differ elsewhere, for instance in word 1,
// count as the same clock and are not programmed again.
bool SameClock(const SystemClockRecord& a, const SystemClockRecord& b) {
    if (a.Words[0] != b.Words[0] || a.Words[2] != b.Words[2]) {
        return false;
    }
    for (int byte = 12; byte <= 17; ++byte) {
        if (RecordByte(a, byte) != RecordByte(b, byte)) {
            return false;
        }
    }
    return true;
}

// The clock-selection value of dword 0x54; known is false when a ratio code is unknown.
uint32_t SelectionOf(const SystemClockRecord& record, bool* known) {
    struct Clock {
        int ratioByte;
        uint32_t sourceShift;
        uint32_t ratioShift;
        uint32_t fieldShift;
    };
    constexpr Clock kClocks[] = {{12, 0, 3, 6}, {14, 10, 13, 16}, {16, 20, 23, 26}};
    uint32_t value = 0;
    *known = true;
    for (const Clock& clock : kClocks) {
        uint32_t encoding = 0;
        *known = Encode(RecordByte(record, clock.ratioByte), &encoding) && *known;
        const uint8_t field = RecordByte(record, clock.ratioByte + 1);
        // Example for the first clock: ratio 0x12 and field byte 0x15 give source 1, encoding 3 at
        // bit 3 and 5 at bit 6, together 0x159.
        value |= uint32_t{(field >> 4) & 3u} << clock.sourceShift | encoding << clock.ratioShift |
                 uint32_t{field & 0xFu} << clock.fieldShift;
    }
    return value;
}

uint32_t MemoryClockKhz(uint32_t khz, uint8_t code) {
    const uint64_t f = khz;
    switch (code) {
    case 0x11: return khz;
    case 0x12: return khz / 2;
    case 0x13: return khz / 3;
    case 0x23: return static_cast<uint32_t>(f * 2 / 3);
    case 0x25: return static_cast<uint32_t>(f * 2 / 5);
    case 0x49: return static_cast<uint32_t>(f * 4 / 9);
    default: return khz;
    }
}

// The memory-clock field counts 4266688 Hz steps above 66667 Hz; a clock below the base gives
// 0 rather than a wrapped maximum.
uint32_t MemoryField(uint32_t memoryKhz) {
    const uint64_t hertz = uint64_t{memoryKhz} * 1000;
    // Example: 100000 kHz gives (100000000 - 66667) / 4266688, rounded down to 23.
    const uint64_t steps = hertz > 66667 ? (hertz - 66667) / 4266688 : 0;
    return static_cast<uint32_t>(std::min<uint64_t>(steps, kMemoryFieldMax));
}

// Selects the status index once and then polls the data register, so no other DAC index may be
// selected in between.
bool PllLockedWithin(ChipContext* context, uint32_t reads) {
    WriteReg8(context, kRegDacIndex, kDacSystemPllStatus);
    for (uint32_t read = 0; read < reads; ++read) {
        if ((ReadReg8(context, kRegDacData) & kPllLocked) != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

ChipStatus PvkFSetSystemClock(ChipContext* context, const SystemClockRecord* clock) {
    if (IsChipError(context->Status) || clock == nullptr ||
        SameClock(*clock, context->SystemClock)) {
        return context->Status;
    }
    const SystemClockRecord record = *clock;
    const uint32_t option = ReadConfig(context, kPciOption);
    const bool on = ScreenNoteOff(context);

    // An unknown ratio and a PLL that does not lock are recorded at the end: the clock is
    // still programmed as far as it can be.
    bool known = true;
    const uint32_t selection = SelectionOf(record, &known);
    ChipStatus failure = known ? kChipOk : kPvkFUnknownRatio;
    const uint32_t memoryField = MemoryField(MemoryClockKhz(record.Words[0], RecordByte(record, 14)));
    const uint32_t gated = (option & kOptionMemoryFieldKeep) |
                           memoryField << kOptionMemoryFieldShift | kOptionClockGate;
    const uint32_t running = gated & ~kOptionClockGate;
    WriteConfig(context, kPciOption, gated);
    WriteConfig(context, kPciClockSelect, selection & ~kClockSources);
    WriteConfig(context, kPciOption, running);

    uint8_t m = 0;
    uint8_t n = 0;
    uint8_t p = 0;
    uint8_t s = 0;
    context->Services.Dac->ComputePllParams(context, record.Words[0], kPllSelectSystem, &m, &n,
                                            &p, &s);
    if (IsChipError(context->Status)) {
        ScreenBack(context, on);
        return context->Status;
    }
    WriteDac(context, kDacSystemPllM, m);
    WriteDac(context, kDacSystemPllN, n);
    // One byte carries both values, s from bit 3 up: p = 3 and s = 1 give 0x0B.
    WriteDac(context, kDacSystemPllP, static_cast<uint8_t>(p | s << 3));
    // A PLL that has not locked gets one more try: its wait bit is dropped and set again with 10
    // ms after each write, then the status is read once. An unknown ratio found earlier stays the
    // reported failure.
    if (!PllLockedWithin(context, kRegisterPollReads)) {
        WriteConfig(context, kPciOption, running & ~kOptionSystemPllWait);
        WaitMicroseconds(context, kLockRetryWaitUs);
        WriteConfig(context, kPciOption, running | kOptionSystemPllWait);
        WaitMicroseconds(context, kLockRetryWaitUs);
        if (!PllLockedWithin(context, 1) && failure == kChipOk) {
            failure = kPvkFPllNotLocked;
        }
    }
    WriteConfig(context, kPciOption, gated);
    WriteConfig(context, kPciClockSelect, selection);
    WriteConfig(context, kPciOption, running);
    if (failure != kChipOk) {
        SetStatus(context, failure);
    } else if (context->Status == kChipOk) {
        // Stored only after a run without any status, so a failed clock does not match the next
        // request and is programmed again.
        context->SystemClock = record;
    }
    ScreenBack(context, on);
    return context->Status;
}
