// The optional devices of the dual-head boards that the layer probes for on bus 1: devices of
// 8-bit registers (the D8 and C0 address groups, and the second output's register chip with
// its id in registers 0-3), the device of 16-bit registers that is spoken to in command
// bytes, and the device that answers on general-purpose pin 6 when the board's select
// register strobes it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "standins/boards/I2cBus.h"
#include "standins/boards/I2cSlaves.h"

namespace standin::boards {

class SimBoard;

// The second output's register chip: its 32-bit id in registers 0-3, low byte first.
class SecondOutputChip : public RegisterDevice8 {
public:
    static constexpr uint8_t kAddress = 0x70;
    explicit SecondOutputChip(uint32_t id);
};

// The synthesizer behind the second output's port device: it takes the port's bit 2 on each
// rise of bit 7 and, when bit 3 rises, loads the last 24 bits taken (the first taken lowest).
// It watches the port from construction and must outlive the port's writes.
class SerialSynthesizer {
public:
    static constexpr uint8_t kData = 1u << 2;
    static constexpr uint8_t kLatch = 1u << 3;
    static constexpr uint8_t kClock = 1u << 7;

    explicit SerialSynthesizer(PortDevice& port);

    // The words loaded, in order.
    const std::vector<uint32_t>& Loaded() const { return loaded_; }

private:
    void OnLatch(uint8_t before, uint8_t now);

    uint32_t shift_ = 0;
    std::vector<uint32_t> loaded_;
};

// A device of 16-bit registers. After its address the master sends a command byte: 0x12 and a
// register number and value (16 bits each, most significant byte first) write the register;
// 0x13 and a register number select it for reading; 0x00 and a 16-bit value set the control
// word, whose bit 15 resets every register but the id. A read sends the selected register,
// most significant byte first, and goes on with the next one. Its id is in registers 0x1E
// (high half) and 0x1F.
class CommandRegisterDevice : public I2cSlave {
public:
    static constexpr uint8_t kCommandControl = 0x00;
    static constexpr uint8_t kCommandWrite = 0x12;
    static constexpr uint8_t kCommandSelect = 0x13;
    static constexpr uint16_t kIdHigh = 0x1E;
    static constexpr uint16_t kIdLow = 0x1F;
    static constexpr uint16_t kControlReset = 0x8000;

    struct Access {
        bool control;  // a control word, else a register write
        uint16_t reg;
        uint16_t value;
    };

    CommandRegisterDevice(uint8_t address8, uint32_t id);

    uint16_t Register(uint16_t reg) const { return registers_[reg & 0xFF]; }
    // Control words and register writes in the order they came.
    const std::vector<Access>& Accesses() const { return accesses_; }

    uint8_t Address() const override { return address_; }
    bool Begin(bool read) override;
    bool SendsNext() const override { return reading_; }
    bool Receive(uint8_t byte) override;
    uint8_t Send() override;
    void Acknowledged(bool) override {}
    void End() override {}

private:
    void Complete();

    uint8_t address_;
    uint32_t id_;
    std::array<uint16_t, 256> registers_{};  // the numbers this device decodes
    uint16_t selected_ = 0;
    bool lowNext_ = false;
    bool reading_ = false;
    bool haveCommand_ = false;
    uint8_t command_ = 0;
    std::vector<uint8_t> operands_;
    std::vector<Access> accesses_;
};

// The device on pin 6: byte registers 0x3E40 (bit 0 selects it) and 0x3E43 of the aperture.
// A select that ends while 0x3E43 bit 2 is clear asks it to answer: it pulls pin 6 low. A
// pulse of 0x3E43 bit 6 while it is selected lets the pin go, and that select asks nothing.
class PinSixDevice {
public:
    static constexpr uint32_t kSelect = 0x3E40;
    static constexpr uint32_t kControl = 0x3E43;
    static constexpr uint8_t kPin = 6;

    explicit PinSixDevice(SimBoard& board);

    bool Answering() const { return answering_; }
    uint32_t Answers() const { return answers_; }

private:
    void OnSelect(uint8_t value);
    void OnControl(uint8_t value);

    SimBoard& board_;
    uint8_t select_ = 0;
    uint8_t control_ = 0;
    bool answering_ = false;
    bool released_ = false;
    uint32_t answers_ = 0;
};

}  // namespace standin::boards
