// The keying state of a display: the key mode and the key colour, both as given and as the
// pixel value the display shows for it, which overlay updates and keyed blits use.
#pragma once

#include <windows.h>

#include <ddraw.h>

#include <cstdint>

class DDrawDevice;

class OverlayKey {
public:
    static constexpr long kKeyOnColour = 1;
    static constexpr long kHidden = 2;
    static constexpr long kNoKey = 3;
    // A colour with this bit is RGB (0x00BBGGRR); without it its low byte is a grey level.
    static constexpr uint32_t kRgbColour = 0x40000000;

    OverlayKey();
    virtual ~OverlayKey();
    OverlayKey(const OverlayKey&) = delete;
    OverlayKey& operator=(const OverlayKey&) = delete;

    bool Ok() const { return ok_ != 0; }
    long ErrorCode() const { return errorCode_; }
    long ErrorSubCode() const { return errorSubCode_; }

    long KeyMode() const { return keyMode_; }
    uint32_t KeyColor() const { return keyColor_; }
    // The key as the display's pixel value (the destination colour key).
    const DDCOLORKEY& PixelKey() const { return fx_.ddckDestColorkey; }
    // The colour as given without bit 30 (the source colour key).
    const DDCOLORKEY& ColourKey() const { return fx_.ddckSrcColorkey; }

    // Modes 2 and 3 are taken as they are; mode 1 needs condition 3 (equal) and finds the
    // pixel value on `device`'s primary surface. 1 when accepted, 0 (nothing changed) when
    // not. The mask is not used.
    long SetKey(long mode, long condition, long mask, uint32_t colour, DDrawDevice* device);

private:
    long ok_ = 1;
    long errorCode_ = 0;
    long errorSubCode_ = 0;
    long keyMode_ = kNoKey;
    DDBLTFX fx_;
    uint32_t keyColor_ = 0;
    CRITICAL_SECTION lock_;
};
