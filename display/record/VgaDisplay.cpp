#include "display/record/VgaDisplay.h"

#include <windows.h>

#include <new>

#include "command/CoreApi.h"
#include "vga/ddraw/OverlayKey.h"

namespace {

constexpr long kDefaultHostSystem = 0x10000001;
constexpr long kLutAttribute = 256;

// An identity ramp whose ten lowest entries are 0 and ten highest 255: the pixel values of the
// reserved system colours of a palette screen show black and white.
long MakeDisplayLut() {
    long lut = 0;
    if (CoreBufAlloc1d(kDefaultHostSystem, 256, 8, kLutAttribute, &lut) == 0 || lut == 0) {
        return 0;
    }
    CoreBufLutRamp(lut, 0, 0.0, 255, 255.0);
    CoreBufLutRamp(lut, 0, 0.0, 9, 0.0);
    CoreBufLutRamp(lut, 246, 255.0, 255, 255.0);
    return lut;
}

}  // namespace

VgaDisplay::VgaDisplay(const char* format, long displayNumber, long initFlags, long* status)
    : DisplayRecordBase(format, displayNumber, initFlags, status) {
    HDC screen = GetDC(nullptr);
    if (screen != nullptr) {
        sizeX_ = GetDeviceCaps(screen, HORZRES);
        sizeY_ = GetDeviceCaps(screen, VERTRES);
        ReleaseDC(nullptr, screen);
    }
    value1006_ = 3;
    value1005_ = 3;
    value1007_ = 8;
    zoomX_ = 1;
    zoomY_ = 1;
    panX_ = 0;
    panY_ = 0;
    zoomFactorX_ = 1.0;
    zoomFactorY_ = 1.0;
    selectedBuffer_ = 0;
    keyMode_ = 1;
    keyCondition_ = 3;
    keyMask_ = 255;
    keyColor_ = 8;
    reserved3_ = 0;
    keyRecord_ = new (std::nothrow) OverlayKey();
    if (keyRecord_ != nullptr && !keyRecord_->Ok()) {
        delete keyRecord_;
        keyRecord_ = nullptr;
    }
    displayLut_ = MakeDisplayLut();
}

VgaDisplay::~VgaDisplay() {
    if (displayLut_ != 0) {
        CoreBufFree(displayLut_);
    }
    if (headColorBuffer_ != 0) {
        CoreBufFree(headColorBuffer_);
    }
    delete keyRecord_;
}
