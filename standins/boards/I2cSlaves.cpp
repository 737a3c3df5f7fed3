/*
 * Implements the byte-level behaviour of three kinds of I2C slave. Begin notes the direction,
 * Receive takes a register number or data, and Send answers reads; register pointers and the
 * port's latch outlive a transaction. The port device also turns two latch bits into the lines of
 * a second bus, so a write on one bus can drive another.
 */
#include "standins/boards/I2cSlaves.h"

namespace standin::boards {

// A read leaves pointerNext_ clear, so it sends from wherever the last write or read left
// pointer_.
bool RegisterDevice8::Begin(bool read) {
    reading_ = read;
    pointerNext_ = !read;
    return true;
}

bool RegisterDevice8::Receive(uint8_t byte) {
    if (pointerNext_) {
        pointer_ = byte;
        pointerNext_ = false;
        return true;
    }
    registers_[pointer_] = byte;
    // Only the bits under the mask count up: with mask 0x07, 0x0F is followed by 0x08, not 0x10.
    pointer_ = static_cast<uint8_t>((pointer_ & ~writePageMask_) |
                                    ((pointer_ + 1) & writePageMask_));
    return true;
}

ExternalTvEncoder::ExternalTvEncoder(uint8_t address7, uint8_t version) : address_(address7) {
    registers_[kVersionRegister] = version;
}

// Clears havePointer_ for reads too; SendsNext then stays false until Receive has taken the
// register number.
bool ExternalTvEncoder::Begin(bool read) {
    reading_ = read;
    havePointer_ = false;
    return true;
}

bool ExternalTvEncoder::Receive(uint8_t byte) {
    if (!havePointer_) {
        pointer_ = byte;
        havePointer_ = true;
        return true;
    }
    writes_.push_back({pointer_, byte});
    registers_[pointer_++] = byte;
    return true;
}

uint8_t ExternalTvEncoder::Send() {
    uint8_t value = registers_[pointer_];
    if (pointer_ == kLoadSenseRegister) {
        value = static_cast<uint8_t>((value & 0xF0) | loadSense_);
    }
    ++pointer_;
    return value;
}

std::vector<uint8_t> ExternalTvEncoder::WritesTo(uint8_t reg) const {
    std::vector<uint8_t> values;
    for (const Write& write : writes_) {
        if (write.reg == reg) {
            values.push_back(write.value);
        }
    }
    return values;
}

PortDevice::PortDevice(uint8_t address7, MicrosecondClock clock)
    : address_(address7), carried_(std::move(clock)) {}

// Drives at once, so the carried lines match the current latch before the first write.
void PortDevice::CarryBus(uint8_t clockBit, uint8_t dataBit) {
    carries_ = true;
    clockBit_ = clockBit;
    dataBit_ = dataBit;
    DriveCarried();
}

bool PortDevice::Begin(bool read) {
    reading_ = read;
    return true;
}

bool PortDevice::Receive(uint8_t byte) {
    const uint8_t before = latch_;
    latch_ = byte;
    ++writes_;
    latched_.push_back(byte);
    // Driven before the watcher is called, so the carried bus has already been given the new
    // levels by then.
    DriveCarried();
    if (watcher_) {
        watcher_(before, byte);
    }
    return true;
}

// A pin that the latch lets go reads low when a device on the carried bus pulls it.
uint8_t PortDevice::Send() {
    uint8_t pins = static_cast<uint8_t>(latch_ & ~pulledLow_);
    if (carries_) {
        if (!carried_.Clock()) {
            pins = static_cast<uint8_t>(pins & ~(1u << clockBit_));
        }
        if (!carried_.Data()) {
            pins = static_cast<uint8_t>(pins & ~(1u << dataBit_));
        }
    }
    return pins;
}

void PortDevice::DriveCarried() {
    if (carries_) {
        carried_.Drive(((latch_ >> clockBit_) & 1) == 0, ((latch_ >> dataBit_) & 1) == 0);
    }
}

}  // namespace standin::boards
