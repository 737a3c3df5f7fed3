// Hardware pan and zoom of base displays: the maker's display drivers zoom the desktop through
// a private escape, and pan it by following the cursor to the edges of the visible part.
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "command/ErrorRecord.h"
#include "display/record/VgaDisplay.h"
#include "vga/adapters/DisplayEscapes.h"
#include "vga/info/VgaInfo.h"
#include "vga/system/VgaSystemBase.h"

namespace {

constexpr long kErrZoomFactor = 233;
constexpr long kErrHardwareView = 903;

bool Supports(HDC dc, int escape) {
    return ExtEscape(dc, QUERYESCSUPPORT, sizeof(escape), reinterpret_cast<LPCSTR>(&escape), 0,
                     nullptr) > 0;
}

// Which of the two zoom escapes the display driver answers: 1 the maker's, 2 the NT 4
// driver's, 0 neither (also when no DC could be made).
int ZoomWay() {
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (dc == nullptr) {
        return 0;
    }
    const int way = Supports(dc, display_escapes::kDesktopZoom)     ? 1
                    : Supports(dc, display_escapes::kDesktopZoomNt) ? 2
                                                                    : 0;
    DeleteDC(dc);
    return way;
}

}  // namespace

long VgaSystemBase::HardwarePan(VgaDisplay* record, long x, long y, ErrorRecord& rec) {
    if (ZoomWay() == 0) {
        rec.SetError(kErrHardwareView, 1);
        return 0;
    }
    POINT saved = {0, 0};
    GetCursorPos(&saved);
    SetCursorPos(x, y);
    uint32_t desktopWidth = 0, desktopHeight = 0, viewWidth = 0, viewHeight = 0, bits = 0,
             pitch = 0;
    GetDesktopGeometry(&desktopWidth, &desktopHeight, &viewWidth, &viewHeight, &bits, &pitch);
    const long zoomX = std::max(1L, record->zoomX_);
    const long zoomY = std::max(1L, record->zoomY_);
    const long visibleWidth = std::max(1L, static_cast<long>(viewWidth) / zoomX);
    const long visibleHeight = std::max(1L, static_cast<long>(viewHeight) / zoomY);
    SetCursorPos(x + visibleWidth, y + visibleHeight);
    SetCursorPos(x, y);
    SetCursorPos(std::clamp(saved.x, x, x + visibleWidth - 1),
                 std::clamp(saved.y, y, y + visibleHeight - 1));
    return 1;
}

long VgaSystemBase::HardwareZoom(VgaDisplay* /*record*/, long factorX, long factorY,
                                 ErrorRecord& rec) {
    const int way = ZoomWay();
    if (way == 0) {
        rec.SetError(kErrHardwareView, 2);
        return 0;
    }
    if (factorX != factorY || (factorX != 1 && factorX != 2 && factorX != 4)) {
        rec.SetError(kErrZoomFactor, 2);
        return 0;
    }
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (dc == nullptr) {
        return 1;
    }
    const uint32_t factor = static_cast<uint32_t>(factorX);
    if (way == 1) {
        const uint32_t input[2] = {vga_info::kMakerDriverTag, factor};
        uint32_t output = 0;
        ExtEscape(dc, display_escapes::kDesktopZoom, sizeof(input),
                  reinterpret_cast<LPCSTR>(input), sizeof(output), reinterpret_cast<LPSTR>(&output));
    } else {
        ExtEscape(dc, display_escapes::kDesktopZoomNt, sizeof(factor),
                  reinterpret_cast<LPCSTR>(&factor), 0, nullptr);
    }
    DeleteDC(dc);
    return 1;
}
