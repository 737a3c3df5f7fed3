// The I2C devices of the boards: devices of 8-bit registers and the 24C02-style EEPROMs that
// hold monitor EDID, the external TV encoder with its own way of reading, and 8-bit port
// devices whose pins carry further buses.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "standins/boards/I2cBus.h"

namespace standin::boards {

// 256 registers behind a one-byte register number: a write sets the number and stores the
// bytes after it, a read sends from the number on; the number advances with each byte, wraps
// at 256 and stays across a repeated start. Stored bytes advance it only within their write
// page (256 bytes unless a device says less).
class RegisterDevice8 : public I2cSlave {
public:
    explicit RegisterDevice8(uint8_t address8, uint8_t writePageMask = 0xFF)
        : address_(static_cast<uint8_t>(address8 >> 1)), writePageMask_(writePageMask) {}

    std::array<uint8_t, 256>& Registers() { return registers_; }

    uint8_t Address() const override { return address_; }
    bool Begin(bool read) override;
    bool SendsNext() const override { return reading_; }
    bool Receive(uint8_t byte) override;
    uint8_t Send() override { return registers_[pointer_++]; }
    void Acknowledged(bool) override {}
    void End() override {}

private:
    uint8_t address_;
    uint8_t writePageMask_;
    std::array<uint8_t, 256> registers_{};
    uint8_t pointer_ = 0;
    bool reading_ = false;
    bool pointerNext_ = false;
};

// A 24C02-style EEPROM: 256 bytes whose writes roll over within 8-byte pages.
class Eeprom24C02 : public RegisterDevice8 {
public:
    explicit Eeprom24C02(uint8_t address7 = 0x50)
        : RegisterDevice8(static_cast<uint8_t>(address7 << 1), kPageMask) {}

    std::array<uint8_t, 256>& Memory() { return Registers(); }

private:
    static constexpr uint8_t kPageMask = 0x07;
};

// The external TV encoder: 256 registers addressed by a one-byte number that the master
// writes first in either direction, so a read is the read address, the register number, then
// the bytes, in one transaction. The register number advances with each byte and wraps. What
// the test sets is the register file and the load-sense comparators, which register 0xB8
// reads in bits 0-3 (a bit set: no load on that line); every write is logged in order.
class ExternalTvEncoder : public I2cSlave {
public:
    static constexpr uint8_t kVersionRegister = 0xB2;
    static constexpr uint8_t kLoadSenseRegister = 0xB8;

    struct Write {
        uint8_t reg;
        uint8_t value;
    };

    ExternalTvEncoder(uint8_t address7, uint8_t version);

    std::array<uint8_t, 256>& Registers() { return registers_; }
    void SetLoadSense(uint8_t bits) { loadSense_ = bits & 0x0F; }
    const std::vector<Write>& Writes() const { return writes_; }
    // The values written to one register, in order.
    std::vector<uint8_t> WritesTo(uint8_t reg) const;
    void ClearWrites() { writes_.clear(); }
    // Holds the clock after each acknowledge for this long.
    void SetStretch(uint32_t microseconds) { stretch_ = microseconds; }

    uint8_t Address() const override { return address_; }
    bool Begin(bool read) override;
    bool SendsNext() const override { return reading_ && havePointer_; }
    bool Receive(uint8_t byte) override;
    uint8_t Send() override;
    void Acknowledged(bool) override {}
    void End() override {}
    uint32_t StretchMicroseconds() const override { return stretch_; }

private:
    uint8_t address_;
    std::array<uint8_t, 256> registers_{};
    uint8_t loadSense_ = 0;
    std::vector<Write> writes_;
    uint8_t pointer_ = 0;
    bool reading_ = false;
    bool havePointer_ = false;
    uint32_t stretch_ = 0;
};

// An 8-bit output port: a write latches the byte on its pins, a read answers the pins as they
// are: a pin latched high reads low when something outside pulls it. Two of its pins may
// carry a bus of their own (open drain, like every I2C line), and a device behind the pins may
// watch each latched byte.
class PortDevice : public I2cSlave {
public:
    PortDevice(uint8_t address7, MicrosecondClock clock);

    // The pins of the bus it carries (bit numbers).
    void CarryBus(uint8_t clockBit, uint8_t dataBit);
    I2cBus& CarriedBus() { return carried_; }
    uint8_t Latch() const { return latch_; }
    uint32_t Writes() const { return writes_; }
    // The latched bytes in order.
    const std::vector<uint8_t>& Latched() const { return latched_; }
    // Pins that the outside holds low (a bit set: pulled).
    void SetPulledLow(uint8_t pins) { pulledLow_ = pins; }
    // Called with the previous and the new latch after each write.
    void OnLatch(std::function<void(uint8_t before, uint8_t now)> watcher) {
        watcher_ = std::move(watcher);
    }

    uint8_t Address() const override { return address_; }
    bool Begin(bool read) override;
    bool SendsNext() const override { return reading_; }
    bool Receive(uint8_t byte) override;
    uint8_t Send() override;
    void Acknowledged(bool) override {}
    void End() override {}

private:
    void DriveCarried();

    uint8_t address_;
    uint8_t latch_ = 0xFF;
    uint8_t pulledLow_ = 0;
    bool reading_ = false;
    uint32_t writes_ = 0;
    std::vector<uint8_t> latched_;
    std::function<void(uint8_t, uint8_t)> watcher_;
    bool carries_ = false;
    uint8_t clockBit_ = 0;
    uint8_t dataBit_ = 1;
    I2cBus carried_;
};

}  // namespace standin::boards
