// The TV encoder built into PvkG and PvkJ, through the chip's encoder port: the NTSC and PAL
// families, output formats 1, 8 and 9, the chroma subcarrier, a filter mode, and contrast,
// brightness, saturation and hue. It keeps an image of every register it programs and writes
// whole registers from it; register 62 holds the encoder's updates around every standard and
// output-format change.
#pragma once

#include <cstdint>

#include "chip/core/ChipContext.h"
#include "dualhead/hardware/RegisterAccess.h"
#include "dualhead/tv/TvEncoderInterface.h"

class TvEncoder : public TvEncoderInterface, public RegisterAccess {
public:
    // Kind 3 for a TV output of type 5, 2 otherwise: how the DAC's output is routed.
    TvEncoder(const ChipContext* context, uint8_t kind);
    ~TvEncoder() override;

    uint32_t Enable() override;
    uint32_t Disable() override;
    uint32_t SetStandard(uint32_t code) override;
    uint32_t SetOutputFormat(uint32_t format) override;
    uint32_t GetFilterMode() override { return filterValue_; }
    uint32_t SetFilterMode(int32_t value) override;
    uint32_t SetContrast(uint32_t value) override;
    uint32_t SetBrightness(uint32_t value) override;
    uint32_t SetSaturation(uint32_t value) override;
    uint32_t SetHue(uint32_t value) override;
    int32_t GetContrast() override;
    int32_t GetBrightness() override;
    int32_t GetSaturation() override;
    int32_t GetHue() override;

    uint32_t Standard() const { return standard_; }
    uint32_t OutputFormat() const override { return outputFormat_; }
    bool IsEnabled() const override { return enabled_ != 0; }
    uint8_t Image(uint8_t reg) const { return image_[reg]; }

private:
    void Initialize();
    uint32_t RouteOutput(uint32_t on);
    uint32_t SetChromaSubcarrier(int32_t value);
    void Write(uint8_t reg);
    void Set(uint8_t reg, uint8_t value);
    void Change(uint8_t reg, uint8_t keep, uint8_t add);
    // Black, white and blank levels (10 bits).
    uint32_t Level(uint8_t high) const;
    void SetLevel(uint8_t high, uint32_t level);

    uint8_t kind_;
    uint32_t enabled_ = 0;
    uint32_t standard_ = 0;
    uint32_t outputFormat_ = 1;
    uint8_t image_[256] = {};
    uint8_t savedBlank61_ = 0;
    uint8_t savedBlank60_ = 0;
    uint32_t savedRouting42_ = 0;
    uint32_t savedRouting43_ = 0;
    // Not set by the encoder before the first filter setting.
    uint32_t filterValue_ = 0x40000000;
};
