// The record of one base display in its system's display table: the display attributes that
// inquiries answer, the hardware pan and zoom state, the keying state with its OverlayKey, the
// display's LUT and the display's DisplayWindow. AllocDisplay makes it, FreeDisplay deletes it.
#pragma once

#include <cstdint>

#include "command/RecordBases.h"

class DisplayWindow;
class ErrorRecord;
class OverlayKey;

class VgaDisplay : public DisplayRecordBase {
public:
    // 202 in the status word when the format text cannot be copied, else 0.
    VgaDisplay(const char* format, long displayNumber, long initFlags, long* status);
    // Frees the LUT and the head colour buffer and deletes the key record; the window object
    // is released by the free operation before.
    ~VgaDisplay() override;

    // The floating zoom factors (-1.0 keeps a factor; a negative f stands for -1.0 / f), given
    // to the window; the integer factors follow them. A refused zoom keeps the old factors.
    void SetZoomFactors(double zoomX, double zoomY, ErrorRecord& rec);

    uint32_t linkWord_ = 0;
    DisplayWindow* window_ = nullptr;
    long hardwarePanMode_ = -9999;
    long hardwareZoomMode_ = -9999;
    long hardwarePanX_ = 0, hardwarePanY_ = 0;
    long hardwareZoomX_ = 0, hardwareZoomY_ = 0;
    OverlayKey* keyRecord_ = nullptr;
    long keySet_ = 0;
    long libraryBufferIdOfSelected_ = 0;
    long lutId_ = 0;
    long conversionMode_ = -9999;
    long underlayMode_ = -9997;
    uint32_t underlayModeExplicit_ = 0;
    long conversionBuffer_ = 0;
    long underlayBuffer_ = 0;
    long displayLut_ = 0;
    long adapterIndex_ = 0;
    long headColorBuffer_ = 0;
    // The key of the conversion buffer's hook, 0 when none.
    uintptr_t conversionHookKey_ = 0;
    // The shown buffer (library id) this display counts a modified hook on, 0 when none.
    long hookedBuffer_ = 0;
    // The conversion buffer (library id) the board head shows under the scaler's keyed image,
    // 0 when the head shows something else or nothing.
    long conversionOnHead_ = 0;
};
