/*
 * Keeps the index written to the index port and sends data port accesses through ReadIndexed and
 * WriteIndexed. There 0x2D to 0x2F go to the PLL registers, at the position held in register 0x2C,
 * and other indexes use registers_. Pin writes, or the two MMIO bytes on the 0x33 kind, end in
 * DriveBus, and reads of those lines take their levels from bus_ and not from the last value
 * written.
 */
#include "standins/boards/SimRamdac.h"

namespace standin::boards {
namespace {

constexpr uint32_t kIndexPort = 0x3C00;
constexpr uint32_t kDataPort = 0x3C0A;
constexpr uint32_t kApertureIndex = 0x3E02;
constexpr uint32_t kApertureData = 0x3E08;
constexpr uint32_t kMmioClock = 0x3F80;
constexpr uint32_t kMmioData = 0x3FC0;

constexpr uint8_t kRevision = 0x01;
constexpr uint8_t kPinDirection = 0x2A;
constexpr uint8_t kPinData = 0x2B;
constexpr uint8_t kPllAddress = 0x2C;
constexpr uint8_t kPixelPllData = 0x2D;
constexpr uint8_t kLoopPllData = 0x2F;
constexpr uint8_t kIdentification = 0x3F;
constexpr uint8_t kClockPin = 1u << 4;
constexpr uint8_t kDataPin = 1u << 2;
constexpr uint8_t kAltKind = 0x33;
constexpr int kStatusIndex = 3;
constexpr uint8_t kLocked = 1u << 6;
constexpr uint8_t kAltLocked = 1u << 4;

}  // namespace

SimRamdac::SimRamdac(uint8_t id, uint8_t revision, MicrosecondClock clock)
    : id_(id), bus_(std::move(clock)) {
    registers_[kIdentification] = id;
    registers_[kRevision] = revision;
}

uint32_t SimRamdac::PixelPllKhz() const {
    const auto& pll = pll_[kPixel];
    if (id_ == kAltKind) {
        // Divider, multiplier, post-shift.
        const uint64_t d = pll[0] == 0 ? 1 : pll[0];
        // Adding d / 2 rounds the division to nearest, and a divider of 0 counts as 1. Divider 2,
        // multiplier 28 and shift 1 give 200452 >> 1 = 100226 kHz.
        return static_cast<uint32_t>((uint64_t{kReferenceKhz} * pll[1] + d / 2) / d >>
                                     (pll[2] & 7));
    }
    // Six bits keep 65 - n between 2 and 65, so the divisor is never 0. N = 61, M = 45 and shift 2
    // give 572720 >> 2 = 143180 kHz.
    const uint64_t n = pll[0] & 0x3F;
    const uint64_t m = pll[1] & 0x3F;
    return static_cast<uint32_t>(uint64_t{8} * kReferenceKhz * (65 - m) / (65 - n) >>
                                 (pll[2] & 3));
}

bool SimRamdac::Read(uint32_t offset, uint8_t* value) {
    switch (offset) {
    case kDataPort: *value = ReadIndexed(index_); return true;
    case kApertureData:
        if (id_ != kAltKind) {
            return false;
        }
        *value = aperture_[apertureIndex_];
        return true;
    case kMmioClock:
    case kMmioData:
        if (id_ != kAltKind) {
            return false;
        }
        *value = (offset == kMmioClock ? bus_.Clock() : bus_.Data()) ? 1 : 0;
        return true;
    default: return false;
    }
}

bool SimRamdac::Write(uint32_t offset, uint8_t value) {
    switch (offset) {
    case kIndexPort:
        index_ = value;
        return false;  // the palette's write address as well
    case kDataPort: WriteIndexed(index_, value); return true;
    case kApertureIndex:
    case kApertureData:
        if (id_ != kAltKind) {
            return false;
        }
        (offset == kApertureIndex ? apertureIndex_ : aperture_[apertureIndex_]) = value;
        return true;
    case kMmioClock:
    case kMmioData:
        if (id_ != kAltKind) {
            return false;
        }
        (offset == kMmioClock ? mmioClockLow_ : mmioDataLow_) = (value & 1) == 0;
        DriveBus();
        return true;
    default: return false;
    }
}

uint8_t SimRamdac::ReadIndexed(uint8_t index) {
    if (index >= kPixelPllData && index <= kLoopPllData) {
        // Relies on the Pll values 0 to 2 following the order of the data registers 0x2D to 0x2F.
        const Pll pll = static_cast<Pll>(index - kPixelPllData);
        const int at = IndexOf(pll);
        if (at != kStatusIndex) {
            // A read leaves the PLL's index where it is; only writes advance it.
            return pll_[pll][at];
        }
        ++statusReads_[pll];
        // With a limit of 2, two status reads after a register write show unlocked and the third
        // shows locked. The count is raised only when the limit is not kNever.
        const bool locked = lockAfter_[pll] != kNever && ++readsSinceWrite_[pll] > lockAfter_[pll];
        return locked ? (id_ == kAltKind ? kAltLocked : kLocked) : 0;
    }
    if (index == kPinData && id_ != kAltKind) {
        // The other bits read as stored; only the clock and data pins are replaced by the line
        // levels.
        uint8_t levels = registers_[kPinData];
        levels = static_cast<uint8_t>(bus_.Clock() ? levels | kClockPin : levels & ~kClockPin);
        return static_cast<uint8_t>(bus_.Data() ? levels | kDataPin : levels & ~kDataPin);
    }
    return registers_[index];
}

void SimRamdac::WriteIndexed(uint8_t index, uint8_t value) {
    // Logged before the read-only check, so writes that change nothing appear in the log too.
    writes_.push_back({index, value});
    if (index == kIdentification || index == kRevision) {
        return;  // read only
    }
    if (index >= kPixelPllData && index <= kLoopPllData) {
        const Pll pll = static_cast<Pll>(index - kPixelPllData);
        const int at = IndexOf(pll);
        // A write at the status position stores nothing and does not restart the lock count, but
        // the index still moves on.
        if (at != kStatusIndex) {
            pll_[pll][at] = value;
            readsSinceWrite_[pll] = 0;
        }
        // The PLL's index advances within the address register.
        const uint8_t shift = static_cast<uint8_t>(2 * pll);
        // Only this PLL's two bits change, and index 3 wraps to 0. From index 0, three writes fill
        // registers 0, 1 and 2, and a fourth falls on the status position.
        registers_[kPllAddress] = static_cast<uint8_t>((registers_[kPllAddress] & ~(3u << shift)) |
                                                       (((at + 1) & 3u) << shift));
        return;
    }
    registers_[index] = value;
    // Either register can change which lines are pulled, so both update the bus.
    if ((index == kPinDirection || index == kPinData) && id_ != kAltKind) {
        DriveBus();
    }
}

// A pin pulls its line low while it is driven with a 0.
void SimRamdac::DriveBus() {
    if (id_ == kAltKind) {
        bus_.Drive(mmioClockLow_, mmioDataLow_);
        return;
    }
    // Direction 0x14 with data 0x10 leaves 0x04: the data line is pulled low and the clock
    // released.
    const uint8_t pulled = static_cast<uint8_t>(registers_[kPinDirection] & ~registers_[kPinData]);
    bus_.Drive((pulled & kClockPin) != 0, (pulled & kDataPin) != 0);
}

}  // namespace standin::boards
