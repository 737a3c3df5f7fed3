/*
 * Splits accesses into bytes, little-endian, and sends each through Cell, which gives an installed
 * byte or -1. Read and Write both leave their value in bus_, which later fills absent bytes. The
 * slip is applied to the value read and not to memory_, so Word shows the stored bytes unslipped.
 */
#include "standins/boards/SimMemory.h"

namespace standin::boards {
namespace {

constexpr uint32_t kDelayField = 0x0F;
constexpr uint32_t kDelayHighShift = 5;

// Rotates left within the access width: byte 0x81 becomes 0x03. Any width but 1 rotates as 32
// bits.
uint32_t SlipOne(uint32_t value, uint32_t bytes) {
    if (bytes == 1) {
        return static_cast<uint8_t>(value << 1 | value >> 7);
    }
    return value << 1 | value >> 31;
}

}  // namespace

SimMemory::SimMemory(uint32_t installedBytes, Above above, OptionRead option)
    : memory_(installedBytes, 0), above_(above), option_(std::move(option)) {}

void SimMemory::SetPassingDelays(uint32_t first, uint32_t last) {
    firstPassing_ = first;
    lastPassing_ = last;
}

int64_t SimMemory::Cell(uint32_t offset) const {
    if (offset < memory_.size()) {
        return offset;
    }
    // The empty check also keeps the modulo from dividing by zero. With 0x400000 bytes installed,
    // offset 0x400004 reaches cell 4.
    if (above_ == Above::kRepeats && !memory_.empty()) {
        return offset % memory_.size();
    }
    return -1;
}

bool SimMemory::DelayPasses() const {
    const uint32_t option = option_();
    const uint32_t low = option & kDelayField;
    const uint32_t high = (option >> kDelayHighShift) & kDelayField;
    const auto passes = [this](uint32_t delay) {
        return delay >= firstPassing_ && delay <= lastPassing_;
    };
    // Both copies must pass: option 0x45 holds 5 and 2, so a range of 3 to 6 fails.
    return passes(low) && passes(high);
}

uint32_t SimMemory::Word(uint32_t offset) const {
    uint32_t value = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        const int64_t cell = Cell(offset + i);
        value |= uint32_t{cell < 0 ? uint8_t{0} : memory_[cell]} << (8 * i);
    }
    return value;
}

bool SimMemory::Read(uint32_t offset, uint32_t bytes, uint32_t* value) {
    uint32_t read = 0;
    bool installed = true;
    for (uint32_t i = 0; i < bytes; ++i) {
        const int64_t cell = Cell(offset + i);
        installed = installed && cell >= 0;
        // An absent byte keeps its own lane of the last bus value: after 0x11223344, lane 1 reads
        // 0x33.
        const uint8_t byte = cell >= 0 ? memory_[cell] : static_cast<uint8_t>(bus_ >> (8 * i));
        read |= uint32_t{byte} << (8 * i);
    }
    if (installed && !DelayPasses()) {
        read = SlipOne(read, bytes);
    }
    *value = read;
    bus_ = read;
    return true;
}

bool SimMemory::Write(uint32_t offset, uint32_t bytes, uint32_t value) {
    for (uint32_t i = 0; i < bytes; ++i) {
        const int64_t cell = Cell(offset + i);
        if (cell >= 0) {
            memory_[cell] = static_cast<uint8_t>(value >> (8 * i));
        }
    }
    bus_ = value;
    return true;
}

}  // namespace standin::boards
