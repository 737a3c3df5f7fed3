// The base display operations that change what the display's window shows of its buffer:
// zoom, pan, the display LUT and the region of interest (remote function 0x6007), and the
// dispatch of the remote functions.
#include <cstdint>
#include <cstring>

#include "command/CommandContext.h"
#include "command/ErrorRecord.h"
#include "command/RemoteRequest.h"
#include "display/record/VgaDisplay.h"
#include "display/window/DisplayWindow.h"
#include "vga/system/VgaSystemBase.h"

namespace {

constexpr long kErrZoomFactor = 217;
constexpr long kErrDisplayConfiguration = 218;
constexpr long kErrPanFactor = 219;
constexpr long kErrSettingLut = 267;
constexpr long kErrLutNotSupported = 273;
constexpr long kErrRoi = 902;
constexpr long kNotSupported = -1;

long WindowValue(DisplayWindow* w, long item) {
    int32_t value = 0;
    w->Inquire(item, &value);
    return value;
}

}  // namespace

long VgaSystemBase::ZoomDisplay(long display, long zoomX, long zoomY, ErrorRecord& rec) {
    VgaDisplay* record = DisplayRecord(display);
    if (record == nullptr || record->window_ == nullptr) {
        rec.SetError(kErrDisplayConfiguration);
        return 1;
    }
    DisplayWindow* w = record->window_;
    const bool hardware = record->hardwareZoomMode_ == -9997;
    const long oldX = hardware ? record->hardwareZoomX_ : record->zoomX_;
    const long oldY = hardware ? record->hardwareZoomY_ : record->zoomY_;
    if (zoomX == oldX && zoomY == oldY) {
        return 1;
    }
    if (zoomX > WindowValue(w, 3190) || zoomY > WindowValue(w, 3192) ||
        zoomX < WindowValue(w, 3191) || zoomY < WindowValue(w, 3193)) {
        rec.SetError(kErrZoomFactor, 2);
        return 1;
    }
    if (hardware) {
        record->hardwareZoomX_ = zoomX;
        record->hardwareZoomY_ = zoomY;
        if (HardwareZoom(record, zoomX, zoomY, rec) == 0) {
            record->hardwareZoomX_ = oldX;
            record->hardwareZoomY_ = oldY;
            rec.SetError(kErrZoomFactor);
        }
        return 1;
    }
    record->zoomX_ = zoomX;
    record->zoomY_ = zoomY;
    if (w->Zoom(zoomX, zoomY) <= 0) {
        record->zoomX_ = oldX;
        record->zoomY_ = oldY;
        rec.SetError(kErrZoomFactor);
        return 1;
    }
    record->zoomFactorX_ = zoomX >= 1 ? zoomX : -1.0 / zoomX;
    record->zoomFactorY_ = zoomY >= 1 ? zoomY : -1.0 / zoomY;
    return 1;
}

long VgaSystemBase::PanDisplay(long display, long panX, long panY, ErrorRecord& rec) {
    VgaDisplay* record = DisplayRecord(display);
    if (record == nullptr || record->window_ == nullptr) {
        rec.SetError(kErrDisplayConfiguration);
        return 1;
    }
    const bool hardware = record->hardwarePanMode_ == -9997;
    const long oldX = hardware ? record->hardwarePanX_ : record->panX_;
    const long oldY = hardware ? record->hardwarePanY_ : record->panY_;
    if (panX == oldX && panY == oldY) {
        return 1;
    }
    if (hardware) {
        record->hardwarePanX_ = panX;
        record->hardwarePanY_ = panY;
        if (HardwarePan(record, panX, panY, rec) == 0) {
            record->hardwarePanX_ = oldX;
            record->hardwarePanY_ = oldY;
            rec.SetError(kErrPanFactor);
        }
        return 1;
    }
    record->panX_ = panX;
    record->panY_ = panY;
    if (record->window_->Pan(panX, panY) <= 0) {
        record->panX_ = oldX;
        record->panY_ = oldY;
        rec.SetError(kErrPanFactor);
    }
    return 1;
}

long VgaSystemBase::SetDisplayLut(long display, long bands, long first, long count, void* lut,
                                  ErrorRecord& rec) {
    VgaDisplay* record = DisplayRecord(display);
    if (record == nullptr || record->window_ == nullptr) {
        rec.SetError(kErrDisplayConfiguration);
        return 1;
    }
    const long result =
        record->window_->UpdatePalette(bands, first, count, static_cast<const uint8_t*>(lut));
    if (result == 2) {
        rec.SetError(kErrLutNotSupported);
    } else if (result != 1) {
        rec.SetError(kErrSettingLut);
    }
    return 1;
}

long VgaSystemBase::ExecuteRemoteFunction(CommandContext& context, ErrorRecord& rec) {
    switch (context.GetFunctionCode() & 0xFFFF) {
    case 0x6001: {
        const auto* request = static_cast<const RemoteDisplayRequest*>(context.GetAddressParam(0));
        auto* block = static_cast<int32_t*>(context.GetAddressParam(1));
        if (request == nullptr) {
            if (block != nullptr) {
                *block = 0;
            }
            rec.SetError(kErrDisplayConfiguration);
            return 1;
        }
        return RemoteSelectWithoutWindow(request->localDisplay, request->buffer, block, rec);
    }
    case 0x6002: {
        const auto* request = static_cast<const RemoteDisplayRequest*>(context.GetAddressParam(0));
        if (request == nullptr) {
            rec.SetError(kErrDisplayConfiguration);
            return 1;
        }
        const long display = request->localDisplay;
        HookDisplayFunction(display, context.GetIntParam(1), context.GetAddressParam(2),
                            context.GetAddressParam(3), nullptr, rec);
        if (void* result = context.GetAddressParam(4)) {
            const int32_t word = static_cast<int32_t>(display);
            std::memcpy(result, &word, sizeof(word));
        }
        return 1;
    }
    case 0x6003:
        return RemoteSelectInWindowRequest(context, rec);
    case 0x6004:
        return ControlDisplay(context.GetIdParam(0), context.GetIntParam(1),
                              context.GetIntParam(2), rec);
    case 0x6008:
        return ControlDisplay(context.GetIdParam(0), 3119,
                              static_cast<long>(reinterpret_cast<uintptr_t>(context.GetAddressParam(1))),
                              rec);
    case 0x6005:
        return RemoteCopyScreen(context.GetIdParam(0), context.GetIntParam(1),
                                context.GetIntParam(2), context.GetIntParam(3),
                                context.GetIntParam(4), context.GetIntParam(5),
                                context.GetIntParam(6), rec);
    case 0x6006:
        return InquireDisplay(context.GetIdParam(0), context.GetIntParam(1),
                              context.GetAddressParam(2), rec);
    case 0x6007: {
        VgaDisplay* record = DisplayRecord(context.GetIdParam(0));
        if (record == nullptr || record->window_ == nullptr) {
            rec.SetError(kErrDisplayConfiguration);
            return 1;
        }
        if (record->window_->SetRoi(context.GetIntParam(1), context.GetIntParam(2),
                                    context.GetIntParam(3), context.GetIntParam(4)) != 1) {
            rec.SetError(kErrRoi, 1);
        }
        return 1;
    }
    default:
        return kNotSupported;
    }
}
