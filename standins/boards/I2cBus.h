// An I2C bus at the level of its two open-drain lines, as a bit-banging master sees it: the
// lines are high unless someone pulls them low, slaves answer on the clock's edges with the
// real protocol (start, address and acknowledge, bytes, stop), and a slave may stretch the
// clock or hold the data line. The bus records every transaction and the master's line
// changes. Time comes from the owner's clock, in microseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace standin::boards {

using MicrosecondClock = std::function<uint64_t()>;

// A device on the bus. The bus decodes the protocol; the slave sees whole bytes.
class I2cSlave {
public:
    virtual ~I2cSlave() = default;
    // The 7-bit address.
    virtual uint8_t Address() const = 0;
    // A transaction to this slave starts (read: the address's bit 0); false leaves it
    // unacknowledged.
    virtual bool Begin(bool read) = 0;
    // Whether the slave sends the next byte (else the master writes it).
    virtual bool SendsNext() const = 0;
    // A byte from the master; the answer is the acknowledge.
    virtual bool Receive(uint8_t byte) = 0;
    // The next byte to send; then whether the master acknowledged it.
    virtual uint8_t Send() = 0;
    virtual void Acknowledged(bool more) = 0;
    // The transaction ended (stop, or a new start).
    virtual void End() = 0;
    // Microseconds the slave holds the clock low after each acknowledge it gives.
    virtual uint32_t StretchMicroseconds() const { return 0; }
};

struct I2cEvent {
    enum Kind { kStart, kRepeatedStart, kByte, kStop };
    Kind kind;
    uint8_t byte;     // kByte: the byte on the bus
    bool acked;       // kByte: acknowledged by the receiver
    bool fromSlave;   // kByte: sent by a slave
};

class I2cBus {
public:
    explicit I2cBus(MicrosecondClock clock) : clock_(std::move(clock)) {}

    void Attach(I2cSlave* slave) { slaves_.push_back(slave); }
    void Detach(I2cSlave* slave);

    // The master pulls the clock or data line low, or lets it go.
    void Drive(bool clockLow, bool dataLow);
    // The levels now (1 high, 0 low).
    bool Clock();
    bool Data();

    // A misbehaving slave: holds the clock low (for ever) or the data line low.
    void HoldClockLow(bool on);
    void HoldDataLow(bool on);
    // Slow devices: a clock pulse counts only when it stays high this long (0: every pulse).
    void SetMinimumClockHigh(uint32_t microseconds) { minimumHigh_ = microseconds; }
    // Lines joined by a fault of the wiring: whatever pulls one line low pulls both.
    void LinkLines(bool on);

    const std::vector<I2cEvent>& Events() const { return events_; }
    // The transactions as text: "S 6D+ 80+ P" (start, bytes with + for acknowledged and - for
    // not, slave bytes in lower case, Sr repeated start, P stop).
    std::string Transcript() const;
    // The master's line changes: "C0 D1 C1 ..." (clock or data, new drive: 0 pulled, 1 let go).
    const std::string& MasterTrace() const { return masterTrace_; }
    void ClearLog();

private:
    enum class State { kIdle, kAddress, kReceive, kSend, kIgnore };

    bool ClockLevel();
    bool DataLevel() const;
    void Settle(bool clockBefore, bool dataBefore);
    void OnClockRise();
    void OnClockFall();
    void OnStart();
    void OnStop();
    void LoadByteToSend();

    MicrosecondClock clock_;
    std::vector<I2cSlave*> slaves_;
    bool masterClockLow_ = false;
    bool masterDataLow_ = false;
    bool holdClock_ = false;
    bool holdData_ = false;
    uint64_t stretchUntil_ = 0;
    uint32_t minimumHigh_ = 0;
    bool linked_ = false;
    uint64_t riseAt_ = 0;
    bool risePending_ = false;
    bool lastClock_ = true;
    bool lastData_ = true;

    State state_ = State::kIdle;
    I2cSlave* current_ = nullptr;
    int bit_ = 0;  // clock rises seen in this byte frame (9 with the acknowledge)
    uint8_t shift_ = 0;
    uint8_t sending_ = 0;
    bool ackPending_ = false;
    bool masterAcked_ = false;
    bool slaveDataLow_ = false;

    std::vector<I2cEvent> events_;
    std::string masterTrace_;
};

}  // namespace standin::boards
