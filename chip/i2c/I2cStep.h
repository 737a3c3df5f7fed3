// One protocol step of the bit-banged I2C engine: what the caller asks and what came of it.
#pragma once

#include <cstdint>

struct I2cStep {
    uint32_t Kind;     // kI2cStep...
    uint32_t Data;     // bits 0-7: the byte to write, or the byte read
    uint32_t Control;  // kI2c... flags
    uint32_t Result;   // kI2cResult...
    uint32_t Speed;    // requested; lowered to the bus speed
};

// Kinds.
constexpr uint32_t kI2cStepNack = 0;
constexpr uint32_t kI2cStepRead = 1;
constexpr uint32_t kI2cStepWrite = 2;
constexpr uint32_t kI2cStepNothing = 4;
constexpr uint32_t kI2cStepStop = 8;

// Control flags.
constexpr uint32_t kI2cStart = 0x01;
constexpr uint32_t kI2cStopAfter = 0x02;
constexpr uint32_t kI2cRepeatedStart = 0x04;
constexpr uint32_t kI2cAck = 0x10;           // read: acknowledge; write: require the slave's
constexpr uint32_t kI2cNoAck = 0x20;         // read: do not acknowledge; kind 0: one nack clock
constexpr uint32_t kI2cRequireClock = 0x40;  // write: the clock must rise during the ack bit
constexpr uint32_t kI2cExtraClock = 0x80;    // stop: one more clock pulse after it

// Results.
constexpr uint32_t kI2cResultDone = 0;
constexpr uint32_t kI2cResultBusy = 2;  // data held low at start, unknown kind, no speed
constexpr uint32_t kI2cResultNoAck = 3;
constexpr uint32_t kI2cResultClockLow = 0xB1;

// The speed that every bus of the layer reports, and the one its callers step at.
constexpr uint32_t kI2cBusSpeed = 100000;
constexpr uint32_t kI2cCallerSpeed = 5000;
