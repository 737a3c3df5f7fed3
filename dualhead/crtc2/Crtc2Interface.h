// The TV output's view of the chip's second CRTC: interlaced TV timing, pixel format, pitch,
// start and plane addresses, a 16-entry YCbCr LUT and data-control bits. Results: 0, 294 for
// a refused value, 0x40000000 for a value the operation does not know.
#pragma once

#include <cstdint>

#include "dualhead/hardware/PreciseTimer.h"

class Crtc2Interface {
public:
    virtual ~Crtc2Interface() = default;
    Crtc2Interface(const Crtc2Interface&) = delete;
    Crtc2Interface& operator=(const Crtc2Interface&) = delete;

    virtual uint32_t Enable() = 0;
    virtual uint32_t Disable() = 0;
    virtual uint32_t ReadVerticalCounter() = 0;
    virtual uint32_t SetDataControlBit3(int32_t value) = 0;
    virtual uint32_t SetStandard(uint32_t code) = 0;
    virtual uint32_t SetPitch(uint32_t bytes) = 0;
    virtual uint32_t SetPixelFormat(uint32_t format) = 0;
    virtual uint32_t SetStartAddress(uint32_t address, uint32_t field) = 0;
    virtual uint32_t SetPlane1Address(uint32_t address) = 0;
    virtual uint32_t SetPlane2Address(uint32_t address) = 0;
    virtual uint32_t SetSecondFieldStart(uint32_t address) = 0;
    virtual uint32_t SetLowHalfValue(int32_t enable, uint32_t value) = 0;
    virtual uint32_t SetHighHalfValue(int32_t enable, uint32_t value) = 0;
    virtual uint32_t SetLutEntry(uint32_t index, uint32_t colour) = 0;
    virtual uint32_t SetDataControlMode(int32_t value) = 0;
    // -9997 (or the default) and -9999 are kept; other values 0x40000000.
    virtual uint32_t SetEnableState(int32_t value);
    virtual int32_t GetEnableState();

    uint32_t IsEnabled() const { return enabled_; }
    uint32_t Pitch() const { return pitch_; }
    uint32_t PixelFormat() const { return pixelFormat_; }
    uint32_t Plane1Address() const { return plane1Address_; }
    int32_t DataMode() const { return dataMode_; }
    uint32_t LutSize() const { return lutSize_; }
    uint32_t ClockMode() const { return clockMode_; }
    void SetClockMode(uint32_t mode) { clockMode_ = mode; }

protected:
    Crtc2Interface(uint8_t variant, uint32_t clockMode);

    uint8_t variant_;
    PreciseTimer timer_;
    uint32_t enabled_ = 0;
    uint32_t interlaced_ = 1;
    uint32_t clockMode_;  // 3 the TV pixel PLL, 1 the other source, 4 the third selection
    uint32_t standard_ = 0;
    uint32_t pixelFormat_ = 0;
    uint32_t pitch_ = 0;
    int32_t dataMode_ = 0x10000000;
    uint32_t startAddress_ = 0;
    uint32_t plane1Address_ = 0;
    uint32_t secondFieldStart_ = 0;
    uint32_t lutSize_ = 16;
    int32_t enableState_ = -9997;
};
