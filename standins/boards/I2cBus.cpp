/*
 * Models a two-wire I2C bus as line levels and plays the slaves' side of the protocol on it. Each
 * change to what pulls a line low ends in Settle, which compares the new levels with the last ones
 * seen and turns the differences into clock edges, starts and stops. Those drive a state machine
 * that shifts bits, picks the addressed slave and sets the slave's own pull on the data line.
 * Nothing runs by itself, so time-dependent levels move on only when a caller drives or reads the
 * bus.
 */
#include "standins/boards/I2cBus.h"

#include <algorithm>
#include <cstdio>

namespace standin::boards {

// Dropping to kIgnore keeps the rule that the receive and send states have a current slave; their
// edge handlers use the pointer without a test.
void I2cBus::Detach(I2cSlave* slave) {
    slaves_.erase(std::remove(slaves_.begin(), slaves_.end(), slave), slaves_.end());
    if (current_ == slave) {
        current_ = nullptr;
        state_ = State::kIgnore;
    }
}

void I2cBus::Drive(bool clockLow, bool dataLow) {
    // Only changes are traced, so driving the same levels again adds nothing.
    if (clockLow != masterClockLow_) {
        masterTrace_ += clockLow ? "C0 " : "C1 ";
    }
    if (dataLow != masterDataLow_) {
        masterTrace_ += dataLow ? "D0 " : "D1 ";
    }
    masterClockLow_ = clockLow;
    masterDataLow_ = dataLow;
    Settle(lastClock_, lastData_);
}

bool I2cBus::Clock() {
    // A stretch may have run out since the last call; settling first lets the rising edge happen
    // before the level is reported.
    Settle(lastClock_, lastData_);
    return lastClock_;
}

bool I2cBus::Data() {
    Settle(lastClock_, lastData_);
    return lastData_;
}

void I2cBus::HoldClockLow(bool on) {
    holdClock_ = on;
    Settle(lastClock_, lastData_);
}

void I2cBus::HoldDataLow(bool on) {
    holdData_ = on;
    Settle(lastClock_, lastData_);
}

void I2cBus::LinkLines(bool on) {
    linked_ = on;
    Settle(lastClock_, lastData_);
}

void I2cBus::ClearLog() {
    events_.clear();
    masterTrace_.clear();
}

// Master bytes print in upper case and slave bytes in lower case, with + for acknowledged and -
// for not. A write to address 0x50 that is acknowledged and then stopped reads "S A0+ P".
std::string I2cBus::Transcript() const {
    std::string text;
    char byte[8];
    for (const I2cEvent& event : events_) {
        switch (event.kind) {
        case I2cEvent::kStart: text += "S "; break;
        case I2cEvent::kRepeatedStart: text += "Sr "; break;
        case I2cEvent::kStop: text += "P "; break;
        case I2cEvent::kByte:
            std::snprintf(byte, sizeof byte, event.fromSlave ? "%02x%c " : "%02X%c ", event.byte,
                          event.acked ? '+' : '-');
            text += byte;
            break;
        }
    }
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

bool I2cBus::ClockLevel() {
    // A stretch end of 0 means none; an expired one is reset to 0 here, which is why this method
    // is not const.
    const bool stretched = stretchUntil_ != 0 && clock_() < stretchUntil_;
    if (!stretched) {
        stretchUntil_ = 0;
    }
    // With the lines linked, a pull on either one takes both low.
    const bool dataPulled = linked_ && (masterDataLow_ || holdData_ || slaveDataLow_);
    return !(masterClockLow_ || holdClock_ || stretched || dataPulled);
}

bool I2cBus::DataLevel() const {
    const bool clockPulled = linked_ && (masterClockLow_ || holdClock_);
    return !(masterDataLow_ || holdData_ || slaveDataLow_ || clockPulled);
}

// The clock first, then the data line: a slave changes data only while the clock is low, so
// a data change with the clock high is the master's start or stop.
void I2cBus::Settle(bool clockBefore, bool dataBefore) {
    const bool clock = ClockLevel();
    if (clock != clockBefore) {
        lastClock_ = clock;
        if (minimumHigh_ == 0) {
            if (clock) {
                OnClockRise();
            } else {
                OnClockFall();
            }
        } else if (clock) {
            // Seen by the devices only at the fall, when the pulse was long enough.
            riseAt_ = clock_();
            risePending_ = true;
        } else if (risePending_) {
            risePending_ = false;
            // A shorter pulse is dropped whole, rise and fall, so the bit count does not move. For
            // a long enough one the rise is replayed first, while lastData_ still holds the level
            // from during the pulse.
            if (clock_() - riseAt_ >= minimumHigh_) {
                OnClockRise();
                OnClockFall();
            }
        }
    }
    // Computed after the clock edge, because OnClockFall may have changed the slave's pull on this
    // line.
    const bool data = DataLevel();
    if (data != dataBefore) {
        lastData_ = data;
        if (lastClock_) {
            if (data) {
                OnStop();
            } else {
                OnStart();
            }
        }
    }
}

void I2cBus::OnClockRise() {
    switch (state_) {
    case State::kAddress:
    case State::kReceive:
        if (bit_ < 8) {
            shift_ = static_cast<uint8_t>(shift_ << 1 | (lastData_ ? 1 : 0));
        }
        // Counts the rises within a byte: 1 to 8 are data bits, most significant first, and 9 is
        // the acknowledge.
        bit_ = std::min(bit_ + 1, 9);
        break;
    case State::kSend:
        if (bit_ == 8) {
            masterAcked_ = !lastData_;
        }
        bit_ = std::min(bit_ + 1, 9);
        break;
    default: break;
    }
}

void I2cBus::OnClockFall() {
    switch (state_) {
    case State::kAddress:
    case State::kReceive:
        // After the eighth bit the slave decides, and its acknowledge goes out while the clock is
        // low, ready for the ninth rise.
        if (bit_ == 8) {
            bool ack = false;
            if (state_ == State::kAddress) {
                for (I2cSlave* slave : slaves_) {
                    // The low bit is the direction: 0xA1 selects address 0x50 for reading. The
                    // first match wins.
                    if (slave->Address() == shift_ >> 1) {
                        current_ = slave;
                        break;
                    }
                }
                ack = current_ != nullptr && current_->Begin((shift_ & 1) != 0);
            } else {
                ack = current_->Receive(shift_);
            }
            events_.push_back({I2cEvent::kByte, shift_, ack, false});
            ackPending_ = ack;
            slaveDataLow_ = ack;
        } else if (bit_ == 9) {
            // The ninth fall ends the acknowledge. The line is released before LoadByteToSend may
            // pull it again for the first data bit.
            slaveDataLow_ = false;
            bit_ = 0;
            shift_ = 0;
            if (!ackPending_) {
                state_ = State::kIgnore;
                break;
            }
            if (const uint32_t stretch = current_->StretchMicroseconds()) {
                stretchUntil_ = clock_() + stretch;
            }
            if (current_->SendsNext()) {
                state_ = State::kSend;
                LoadByteToSend();
            } else {
                state_ = State::kReceive;
            }
        }
        break;
    case State::kSend:
        if (bit_ >= 1 && bit_ <= 7) {
            // Bit 7 went out in LoadByteToSend, so the fall after rise 1 puts out bit 6 and the
            // one after rise 7 puts out bit 0.
            slaveDataLow_ = ((sending_ >> (7 - bit_)) & 1) == 0;
        } else if (bit_ == 8) {
            slaveDataLow_ = false;  // the master's acknowledge
        } else if (bit_ == 9) {
            events_.push_back({I2cEvent::kByte, sending_, masterAcked_, true});
            current_->Acknowledged(masterAcked_);
            if (masterAcked_) {
                LoadByteToSend();
            } else {
                // After a refusal the slave lets go of the line, so that the master can form a
                // stop or another start.
                slaveDataLow_ = false;
                state_ = State::kIgnore;
            }
        }
        break;
    default: break;
    }
}

void I2cBus::LoadByteToSend() {
    sending_ = current_->Send();
    bit_ = 0;
    slaveDataLow_ = (sending_ & 0x80) == 0;
}

void I2cBus::OnStart() {
    risePending_ = false;  // the pulse of a start or stop carries no bit
    // Any state but idle counts, including kIgnore after a refused address.
    const bool repeated = state_ != State::kIdle;
    if (current_ != nullptr) {
        current_->End();
    }
    events_.push_back({repeated ? I2cEvent::kRepeatedStart : I2cEvent::kStart, 0, false, false});
    state_ = State::kAddress;
    current_ = nullptr;
    bit_ = 0;
    shift_ = 0;
    slaveDataLow_ = false;
}

void I2cBus::OnStop() {
    risePending_ = false;
    // A slave that matched but refused its address is still current, and so gets its End too.
    if (current_ != nullptr) {
        current_->End();
    }
    events_.push_back({I2cEvent::kStop, 0, false, false});
    state_ = State::kIdle;
    current_ = nullptr;
    slaveDataLow_ = false;
}

}  // namespace standin::boards
