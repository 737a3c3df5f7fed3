// What a PvkF board does beyond the common board model: configuration space with the side
// effects its driver relies on (subsystem-id write register 0x4C read back at 0x2C; dword 0xE0
// written 3 then 0 resets configuration space and chip), the set-up mark in status bit 31
// (clear at power-on and after a reset), and the memory reset of revision 1 (byte 0x1E4D
// answers after a number of pulses of 0x1E4C = 8 then 0, or stays 0 until a configuration
// reset). Configuration space is the PCI bus's; the owner routes each configuration write
// here after the bus took it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "standins/boards/RegisterModel.h"
#include "standins/boards/SimBoard.h"

namespace standin::boards {

struct ConfigWrite {
    uint32_t offset;
    uint32_t value;
    uint8_t bytes;  // 1 or 4
};

class SimPvkF : public RegisterModel {
public:
    static constexpr uint32_t kResetControl = 0x1E4C;
    static constexpr uint32_t kResetAnswer = 0x1E4D;

    // Reads a configuration dword as the bus holds it, and sets one past the bus's rules.
    using ConfigRead = std::function<uint32_t(uint32_t offset)>;
    using ConfigSetRaw = std::function<void(uint32_t offset, uint32_t value)>;

    // Installs itself on the board, which must outlive it; the configuration space as it is
    // now is what a reset brings back.
    SimPvkF(SimBoard& board, ConfigRead read, ConfigSetRaw setRaw);
    SimPvkF(const SimPvkF&) = delete;
    SimPvkF& operator=(const SimPvkF&) = delete;

    // The memory's answer: `answer` from the `pulses`-th pulse on; with afterReset, only once
    // a configuration reset has happened (0 before). An answer of 0 never answers.
    void SetMemoryAnswer(uint8_t answer, uint32_t pulses, bool afterReset = false);
    void KeepPowerOnConfig();  // the configuration space now is what a reset brings back

    // A configuration write that reached the bus.
    void ConfigWritten(uint32_t offset, uint32_t value, uint8_t bytes);

    const std::vector<ConfigWrite>& ConfigWrites() const { return configWrites_; }
    uint32_t Pulses() const { return pulses_; }
    uint32_t Resets() const { return resets_; }
    void ClearLog() { configWrites_.clear(); }

    bool Read(uint32_t offset, uint8_t* value) override;
    bool Write(uint32_t offset, uint8_t value) override;

private:
    void ControlWritten(uint8_t low);
    void Reset();

    SimBoard& board_;
    ConfigRead read_;
    ConfigSetRaw setRaw_;
    std::vector<uint32_t> powerOn_;
    std::vector<ConfigWrite> configWrites_;
    uint8_t answer_ = 0;
    uint32_t pulsesNeeded_ = 1;
    bool afterReset_ = false;
    bool armed_ = false;  // 8 written, waiting for the 0
    uint32_t pulses_ = 0;
    uint32_t resets_ = 0;
    uint32_t lastE0_ = 0;
};

}  // namespace standin::boards
