/*
 * Models devices that act on signal edges and byte sequences. The serial and pin devices register
 * callbacks when constructed and compare old and new values to find edges; the command device
 * collects bytes in Receive until Complete can carry out a whole command, and Send reads from the
 * selected register. The callbacks hold this, so those objects must stay in place while writes can
 * still arrive.
 */
#include "standins/boards/Peripherals.h"

#include "standins/boards/SimBoard.h"

namespace standin::boards {

namespace {
constexpr uint8_t kSelectBit = 1u << 0;
constexpr uint8_t kAskBit = 1u << 2;  // clear: the device is asked to answer
constexpr uint8_t kReleaseBit = 1u << 6;
}  // namespace

// The base class takes an 8-bit address and halves it, so 0x70 answers at the 7-bit address 0x38.
SecondOutputChip::SecondOutputChip(uint32_t id) : RegisterDevice8(kAddress) {
    for (int i = 0; i < 4; ++i) {
        Registers()[i] = static_cast<uint8_t>(id >> (8 * i));
    }
}

SerialSynthesizer::SerialSynthesizer(PortDevice& port) {
    port.OnLatch([this](uint8_t before, uint8_t now) { OnLatch(before, now); });
}

void SerialSynthesizer::OnLatch(uint8_t before, uint8_t now) {
    const auto rose = [&](uint8_t bit) { return (before & bit) == 0 && (now & bit) != 0; };
    // A latch that rises with the clock loads what was shifted before that clock.
    if (rose(kLatch)) {
        loaded_.push_back(shift_ & 0xFFFFFF);
    }
    if (rose(kClock)) {
        // Each bit enters at bit 23 and moves down, so after 24 clocks the first one taken sits in
        // bit 0. Data comes from the new latch, so it may change in the same write that raises the
        // clock.
        shift_ = (shift_ >> 1) | ((now & kData) != 0 ? 1u << 23 : 0u);
    }
}

CommandRegisterDevice::CommandRegisterDevice(uint8_t address8, uint32_t id)
    : address_(static_cast<uint8_t>(address8 >> 1)), id_(id) {
    registers_[kIdHigh] = static_cast<uint16_t>(id >> 16);
    registers_[kIdLow] = static_cast<uint16_t>(id);
}

// Leaves selected_ alone, so a register selected in one transaction can be read in the next.
bool CommandRegisterDevice::Begin(bool read) {
    reading_ = read;
    haveCommand_ = false;
    operands_.clear();
    lowNext_ = false;
    return true;
}

bool CommandRegisterDevice::Receive(uint8_t byte) {
    if (!haveCommand_) {
        if (byte != kCommandControl && byte != kCommandWrite && byte != kCommandSelect) {
            return false;
        }
        command_ = byte;
        haveCommand_ = true;
        return true;
    }
    const size_t wanted = command_ == kCommandWrite ? 4 : 2;
    if (operands_.size() >= wanted) {
        return false;  // the command is complete; nothing more belongs to it
    }
    operands_.push_back(byte);
    // Runs on the last operand and not at the stop, so a command cut short changes no register.
    if (operands_.size() == wanted) {
        Complete();
    }
    return true;
}

void CommandRegisterDevice::Complete() {
    const uint16_t first = static_cast<uint16_t>(operands_[0] << 8 | operands_[1]);
    switch (command_) {
    case kCommandWrite: {
        const uint16_t value = static_cast<uint16_t>(operands_[2] << 8 | operands_[3]);
        accesses_.push_back({false, first, value});
        // Writes to the id registers are acknowledged and logged but not stored.
        if (first != kIdHigh && first != kIdLow) {
            registers_[first & 0xFF] = value;
        }
        break;
    }
    case kCommandSelect:
        selected_ = first;
        lowNext_ = false;
        break;
    default:
        accesses_.push_back({true, 0, first});
        if ((first & kControlReset) != 0) {
            registers_.fill(0);
            registers_[kIdHigh] = static_cast<uint16_t>(id_ >> 16);
            registers_[kIdLow] = static_cast<uint16_t>(id_);
        }
        break;
    }
}

// Moves to the next register only after the low byte: with id 0x12345678 and register 0x1E
// selected, four calls give 0x12, 0x34, 0x56, 0x78.
uint8_t CommandRegisterDevice::Send() {
    const uint16_t value = registers_[selected_ & 0xFF];
    if (!lowNext_) {
        lowNext_ = true;
        return static_cast<uint8_t>(value >> 8);
    }
    lowNext_ = false;
    ++selected_;
    return static_cast<uint8_t>(value);
}

PinSixDevice::PinSixDevice(SimBoard& board) : board_(board) {
    board_.OnRegisterWrite(kSelect, [this](uint32_t value) { OnSelect(static_cast<uint8_t>(value)); });
    board_.OnRegisterWrite(kControl,
                           [this](uint32_t value) { OnControl(static_cast<uint8_t>(value)); });
}

void PinSixDevice::OnSelect(uint8_t value) {
    const bool began = (select_ & kSelectBit) == 0 && (value & kSelectBit) != 0;
    const bool ended = (select_ & kSelectBit) != 0 && (value & kSelectBit) == 0;
    select_ = value;
    if (began) {
        released_ = false;
    }
    // Bit 2 may still be clear when a select that released the pin ends; released_ keeps that end
    // from pulling the pin again.
    if (ended && !released_ && (control_ & kAskBit) == 0) {
        answering_ = true;
        ++answers_;
        board_.SetPinPull(kPin, true);
    }
}

void PinSixDevice::OnControl(uint8_t value) {
    // The release happens when bit 6 falls: during a select, writing 0x40 and then 0x00 lets the
    // pin go.
    const bool pulsed = (control_ & kReleaseBit) != 0 && (value & kReleaseBit) == 0;
    control_ = value;
    if (pulsed && (select_ & kSelectBit) != 0) {
        answering_ = false;
        released_ = true;
        board_.SetPinPull(kPin, false);
    }
}

}  // namespace standin::boards
