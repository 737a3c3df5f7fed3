// The TV output's view of a TV encoder: enabling, the video standard, the output format, a
// filter mode and the picture adjustments (values 0 to 255). Results: 0, 294 for a refused
// value; getters answer the value. The operations an encoder lacks do nothing and answer 0.
#pragma once

#include <cstdint>

class TvEncoderInterface {
public:
    virtual ~TvEncoderInterface() = default;
    TvEncoderInterface(const TvEncoderInterface&) = delete;
    TvEncoderInterface& operator=(const TvEncoderInterface&) = delete;

    virtual uint32_t Enable() = 0;
    virtual uint32_t Disable() = 0;
    virtual uint32_t SetStandard(uint32_t code) = 0;
    virtual uint32_t SetOutputFormat(uint32_t format) = 0;
    virtual uint32_t OutputFormat() const = 0;
    virtual bool IsEnabled() const = 0;
    virtual uint32_t GetControl1030() { return 0; }
    virtual uint32_t GetControl1029() { return 0; }
    virtual uint32_t GetFilterMode() { return 0; }
    virtual uint32_t GetControl12() { return 0; }
    virtual uint32_t SetControl1030(int32_t) { return 0; }
    virtual uint32_t SetControl1029(int32_t) { return 0; }
    virtual uint32_t SetFilterMode(int32_t) { return 0; }
    virtual uint32_t SetControl12(int32_t) { return 0; }
    virtual uint32_t SetContrast(uint32_t) { return 0; }
    virtual uint32_t SetBrightness(uint32_t) { return 0; }
    virtual uint32_t SetSaturation(uint32_t) { return 0; }
    virtual uint32_t SetHue(uint32_t) { return 0; }
    virtual int32_t GetContrast() { return 0; }
    virtual int32_t GetBrightness() { return 0; }
    virtual int32_t GetSaturation() { return 0; }
    virtual int32_t GetHue() { return 0; }

protected:
    TvEncoderInterface() = default;
};
