/*
 * Follows two streams of writes: configuration writes passed to ConfigWritten, and reset control
 * values that come through the board's write hook. A configuration reset restores the snapshot
 * held in powerOn_ and starts the pulse count again, and that count decides what the answer byte
 * reads.
 */
#include "standins/boards/SimPvkF.h"

namespace standin::boards {
namespace {

constexpr uint32_t kConfigDwords = 64;
constexpr uint32_t kSubsystem = 0x2C;
constexpr uint32_t kSubsystemWrite = 0x4C;
constexpr uint32_t kChipReset = 0xE0;
constexpr uint32_t kStatus = 0x1E14;
constexpr uint32_t kSetUpMark = 1u << 31;
constexpr uint8_t kPulse = 8;

}  // namespace

SimPvkF::SimPvkF(SimBoard& board, ConfigRead read, ConfigSetRaw setRaw)
    : board_(board), read_(std::move(read)), setRaw_(std::move(setRaw)) {
    board_.AttachRegisterModel(this);
    board_.OnRegisterWrite(kResetControl, [this](uint32_t value) {
        ControlWritten(static_cast<uint8_t>(value));
    });
    KeepPowerOnConfig();
}

void SimPvkF::SetMemoryAnswer(uint8_t answer, uint32_t pulses, bool afterReset) {
    answer_ = answer;
    pulsesNeeded_ = pulses;
    afterReset_ = afterReset;
}

void SimPvkF::KeepPowerOnConfig() {
    powerOn_.assign(kConfigDwords, 0);
    for (uint32_t i = 0; i < kConfigDwords; ++i) {
        powerOn_[i] = read_(i * 4);
    }
}

void SimPvkF::ConfigWritten(uint32_t offset, uint32_t value, uint8_t bytes) {
    configWrites_.push_back({offset, value, bytes});
    // Byte writes are logged but have no side effect, and they leave lastE0_ alone.
    if (bytes != 4) {
        return;
    }
    if (offset == kSubsystemWrite) {
        setRaw_(kSubsystem, value);
    } else if (offset == kChipReset) {
        // The 3 must be the dword written to 0xE0 just before the 0: 3, 1, 0 does not reset.
        // Writes to other offsets may come between.
        if (lastE0_ == 3 && value == 0) {
            Reset();
        }
        lastE0_ = value;
    }
}

// Byte 0x1E4D reads the memory's answer; the rest of the aperture is the board's.
bool SimPvkF::Read(uint32_t offset, uint8_t* value) {
    if (offset != kResetAnswer) {
        return false;
    }
    // Since a reset clears pulses_, with afterReset_ the needed pulses must all come after the
    // latest reset.
    const bool answering = answer_ != 0 && pulses_ >= pulsesNeeded_ && (!afterReset_ || resets_ != 0);
    *value = answering ? answer_ : 0;
    return true;
}

// Writes of 0x1E4C, byte or dword, reach the pulse count through the board's write hook.
bool SimPvkF::Write(uint32_t, uint8_t) { return false; }

void SimPvkF::ControlWritten(uint8_t low) {
    // Other values leave armed_ as it is: 8, 1, 0 is one pulse, and a second 0 adds none.
    if (low == kPulse) {
        armed_ = true;
    } else if (low == 0 && armed_) {
        armed_ = false;
        ++pulses_;
    }
}

void SimPvkF::Reset() {
    // Not cleared by a reset, so the afterReset_ condition stays met from the first one on.
    ++resets_;
    pulses_ = 0;
    armed_ = false;
    for (uint32_t i = 0; i < kConfigDwords; ++i) {
        setRaw_(i * 4, powerOn_[i]);
    }
    board_.SetDword(kStatus, board_.Dword(kStatus) & ~kSetUpMark);
}

}  // namespace standin::boards
