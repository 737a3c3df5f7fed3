// The window-display controls and inquiries: the settings the display operations pass on,
// and the values other parts of the display window read through them.
#include <cstring>
#include <new>

#include "command/FunctionCodes.h"
#include "display/window/DisplayWindow.h"
#include "vga/ddraw/DDrawDevice.h"
#include "vga/ddraw/DDrawSurface.h"
#include "vga/ddraw/OverlayKey.h"

namespace {

volatile LONG g_controlStamp = 0;

void Put(void* result, long value) {
    if (result != nullptr) {
        const int32_t word = static_cast<int32_t>(value);
        std::memcpy(result, &word, sizeof(word));
    }
}

bool DrawDibComplete(const DisplayWindow& w) {
    return w.drawDibModule_ != nullptr && w.pDrawDibOpen_ != nullptr &&
           w.pDrawDibClose_ != nullptr && w.pDrawDibSetPalette_ != nullptr &&
           w.pDrawDibRealize_ != nullptr && w.pDrawDibDraw_ != nullptr && w.drawDib_ != nullptr;
}

// The display driver's image region (the maker's private escapes): where on the screen it may
// keep the image, and when to refresh it. The query's code is this driver's own choice beside
// the two the display driver is known to answer.
constexpr DWORD kEscSetImageRegion = 0x4F535521;
constexpr DWORD kEscQueryImageRegion = 0x4F535522;
constexpr DWORD kEscRefreshImageRegion = 0x4F535524;

// {enabled, x, y, width, height, 0, 0}
struct ImageRegion {
    int32_t words[7];
};

bool EscapeSupported(HDC dc, DWORD code) {
    return ExtEscape(dc, QUERYESCSUPPORT, sizeof(code), reinterpret_cast<LPCSTR>(&code), 0,
                     nullptr) != 0;
}

void SendImageRegion(const long* rect, bool enabled) {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return;
    }
    if (EscapeSupported(screen, kEscSetImageRegion)) {
        ImageRegion region = {};
        if (enabled) {
            region.words[0] = 1;
            for (int i = 0; i < 4; ++i) {
                region.words[i + 1] = static_cast<int32_t>(rect[i]);
            }
        }
        ExtEscape(screen, static_cast<int>(kEscSetImageRegion), sizeof(region),
                  reinterpret_cast<LPCSTR>(&region), 0, nullptr);
        if (enabled) {
            ExtEscape(screen, static_cast<int>(kEscRefreshImageRegion), 0, nullptr, 0, nullptr);
        }
    }
    ReleaseDC(nullptr, screen);
}

long QueryImageRegion() {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return 0;
    }
    int32_t answer = 0;
    const bool known =
        EscapeSupported(screen, kEscQueryImageRegion) &&
        ExtEscape(screen, static_cast<int>(kEscQueryImageRegion), 0, nullptr, sizeof(answer),
                  reinterpret_cast<LPSTR>(&answer)) > 0;
    ReleaseDC(nullptr, screen);
    return known && answer != 0 ? 1 : 0;
}

}  // namespace

void DisplayWindow::UpdateEraseFlags() {
    if (ctl3055_ == -9999) {
        drawImageFlag_ = -9999;
        fillOutsideFlag_ = -9999;
        fillBackgroundFlag_ = ctl3079_;
        return;
    }
    drawImageFlag_ = ctl3078_ == -9999 ? -9997 : -9999;
    fillOutsideFlag_ = -9997;
    fillBackgroundFlag_ = ctl3078_ == -9997 && ctl3079_ == -9999 ? -9999 : -9997;
}

// The plain settings and the settings with a repaint, by type; null for other types.
static long* PlainField(DisplayWindow& w, long type, char* effect) {
    *effect = 0;
    switch (type) {
    case -2: return &w.freeWindowSize_;
    case 3019: return &w.vsyncTargetLine_;
    case 3051: return &w.ctl3051_;
    case 3061: return &w.ctl3061_;
    case 3077: return &w.ctl3077_;
    case 3090: return &w.ctl3090_;
    case 3108: return &w.ctl3108_;
    case 3155: return &w.ctl3155_;
    case 3175: return &w.ctl3175_;
    case 3180: return &w.ctl3180_;
    case 3194: return &w.ctl3194_;
    case 3073: return &w.ctl3073_;
    case 3074: return &w.invalidateOnUpdate_;
    case 3087: return &w.updateWindowAfterInvalidate_;
    case 3165: return &w.ctl3165_;
    case 3168: return &w.updateMode_;
    case 3088: return &w.windowX_;
    case 3089: return &w.windowY_;
    case 3094: return &w.ctl3094_;
    case 3101: return &w.subclassParents_;
    case 3102: return &w.systemHookTracking_;
    case 3169: return &w.ctl3169_;
    case 3189: return &w.ctl3189_;
    }
    *effect = 'R';
    switch (type) {
    case 3025: return &w.ctl3025_;
    case 3026: return &w.ctl3026_;
    case 3065: return &w.ctl3065_;
    case 3070: return &w.ctl3070_;
    case 3071: return &w.ctl3071_;
    case 3072: return &w.ctl3072_;
    case 3080: return &w.ctl3080_;
    case 3091: return &w.ctl3091_;
    case 3171: return &w.ctl3171_;
    }
    *effect = 'E';
    switch (type) {
    case 3055: return &w.ctl3055_;
    case 3078: return &w.ctl3078_;
    case 3079: return &w.ctl3079_;
    }
    *effect = 'D';
    switch (type) {
    case 3082: return &w.ctl3082_;
    case 3085: return &w.ctl3085_;
    }
    *effect = 'I';
    switch (type) {
    case 3092: return &w.ctl3092_;
    }
    return nullptr;
}

long DisplayWindow::Control(long type, long value, long repaint, long* previous) {
    const LONG stamp = InterlockedIncrement(&g_controlStamp);
    if (type == 3053) {
        activationStamp_ = static_cast<uint32_t>(stamp);
    }
    const bool allowed = repaint != 0 && ctl3073_ == -9997;
    const auto Repaint = [&]() {
        if (allowed && window_ != nullptr) {
            InvalidateRect(window_, nullptr, EraseOnInvalidate());
        }
    };
    char effect = 0;
    if (long* field = PlainField(*this, type, &effect)) {
        const long old = *field;
        *field = type == 3026 && value == VALUE_DEFAULT ? -9997 : value;
        if (previous != nullptr && type != 3189) {
            *previous = old;
        }
        switch (effect) {
        case 'R':
            Repaint();
            break;
        case 'E':
            UpdateEraseFlags();
            if (drawImageFlag_ == -9997 || (type == 3079 && fillBackgroundFlag_ == -9997)) {
                Repaint();
            }
            break;
        case 'D':
            if (value == -9999) {
                Repaint();
            }
            break;
        case 'I':
            if (allowed) {
                ShowModifiedArea(0, 0, imageWidth_, imageHeight_);
            }
            break;
        }
        return 1;
    }
    switch (type) {
    case 3159:
        if (previous != nullptr) {
            *previous = vsyncWaitNamedEvent_;
        }
        SetVSyncGate(value);
        return 1;
    case 3160:
        ReleaseVSyncGate();
        return 1;
    case 3024: {
        if (previous != nullptr) {
            *previous = static_cast<long>(windowModeBits_);
        }
        const uint32_t bits = static_cast<uint32_t>(value);
        drawDibCoordMode_ = (bits & 0x400) != 0 ? 10 : 11;
        paletteModeDeep_ = (bits & 0x1000) != 0 ? 1 : (bits & 0x2000) != 0 ? 2 : 0;
        if ((paletteModeDeep_ == 0 || (bits & 0x800) != 0) && !DrawDibComplete(*this)) {
            paletteModeDeep_ = 1;
        }
        paletteModeLow_ = 2;
        if (screenBitsPixel_ > 8) {
            paletteModeDeep_ = 2;
        }
        windowModeBits_ = (drawDibCoordMode_ == 10 ? 0x400u : 0u) |
                          (paletteModeDeep_ == 1 ? 0x1000u : 0u) |
                          (paletteModeDeep_ == 2 ? 0x2000u : 0u) | (usePalIndices_ == 1 ? 0x20000u : 0u);
        Repaint();
        return 1;
    }
    case 3054:
        if (previous != nullptr) {
            *previous = ctl3054_;
        }
        {
            const bool changed = ctl3054_ != value;
            ctl3054_ = value;
            ctl3054Set_ = -9997;
            if (changed) {
                LayoutWindow(4, 1, 0);
            }
        }
        return 1;
    case 3057:
        if (previous != nullptr) {
            *previous = ctl3057_;
        }
        ctl3057_ = value;
        if ((value == -9997) != ((windowStyle_ & WS_DLGFRAME) != 0)) {
            ToggleTitleBar();
        }
        return 1;
    case 3058:
        if (previous != nullptr) {
            *previous = ctl3058_;
        }
        ctl3058_ = value;
        if ((value == -9997) != (menuBarShown_ != 0)) {
            ToggleMenuBar();
        }
        return 1;
    case 3059:
    case 3060: {
        long& field = type == 3059 ? titleToggleSwitch_ : menuBarSwitch_;
        if (previous != nullptr) {
            *previous = field;
        }
        field = value;
        UpdateSystemMenuItems(0);
        return 1;
    }
    case 3062:
    case 3063:
    case 3064: {
        long& field = type == 3062 ? captionSwitch_ : type == 3063 ? minimizeBoxSwitch_ : maximizeBoxSwitch_;
        if (previous != nullptr) {
            *previous = field;
        }
        field = value;
        RestoreTitleBar();
        return 1;
    }
    case 3066:
        if (previous != nullptr) {
            *previous = static_cast<long>(backgroundBrush_);
        }
        backgroundBrush_ = static_cast<COLORREF>(value);
        if (ctl3065_ == -9997) {
            Repaint();
        }
        return 1;
    case 3081:
        if (previous != nullptr) {
            *previous = ctl3081_;
        }
        ctl3081_ = value;
        Repaint();
        return 1;
    case 3097:
        if (previous != nullptr) {
            *previous = static_cast<long>(reinterpret_cast<uintptr_t>(overlayKeyRecord_));
        }
        overlayKeyRecord_ = reinterpret_cast<OverlayKey*>(static_cast<uintptr_t>(value));
        if (allowed) {
            ShowModifiedArea(0, 0, imageWidth_, imageHeight_);
        }
        return 1;
    case 3119: {
        const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(value));
        if (text == nullptr) {
            return 1;
        }
        const size_t size = std::strlen(text) + 1;
        char* copy = new (std::nothrow) char[size];
        if (copy == nullptr) {
            return 0;
        }
        std::memcpy(copy, text, size);
        delete[] title_;
        title_ = copy;
        if (HWND outer = OuterWindow()) {
            SetWindowTextA(outer, title_);
        }
        return 1;
    }
    case 3164:
        if (value == 0) {
            std::memset(ctl3164_, 0, sizeof(ctl3164_));
        } else {
            std::memcpy(ctl3164_, reinterpret_cast<const void*>(static_cast<uintptr_t>(value)),
                        sizeof(ctl3164_));
        }
        return 1;
    case 3172:
        if (previous != nullptr) {
            *previous = ctl3172_;
        }
        ctl3172_ = value;
        if (allowed && window_ != nullptr) {
            InvalidateRect(window_, nullptr, EraseOnInvalidate() || value == -9999);
        }
        return 1;
    case 3190:
        if (value < zoomMinX_ || value > 16) {
            return 0;
        }
        zoomMaxX_ = value;
        return 1;
    case 3191:
        if (value > zoomMaxX_ || value < -16) {
            return 0;
        }
        zoomMinX_ = value;
        return 1;
    case 3192:
        if (value < zoomMinY_ || value > 16) {
            return 0;
        }
        zoomMaxY_ = value;
        return 1;
    case 3193:
        if (value > zoomMaxY_ || value < -16) {
            return 0;
        }
        zoomMinY_ = value;
        return 1;
    case 3197:
        SendImageRegion(imageScreenRect_, value == -9997);
        driverEscapeRefresh_ = value;
        return 1;
    case 3202:
        if (value == -9997) {
            if (window_ != nullptr && !IsWindowVisible(window_)) {
                ShowWindow(window_, SW_SHOW);
            }
            activateOnShow_ = 1;
        } else {
            if (window_ != nullptr && IsWindowVisible(window_)) {
                ShowWindow(window_, SW_HIDE);
            }
            activateOnShow_ = 0;
        }
        return 1;
    }
    long applied = 0;
    if (ControlView(type, value, repaint, previous, &applied) ||
        ControlComposition(type, value, repaint, previous, &applied) ||
        ControlWindowState(type, value, repaint, previous, &applied) ||
        ControlTracking(type, value, previous, &applied)) {
        return applied;
    }
    return 0;
}

long DisplayWindow::Inquire(long type, void* result) {
    char effect = 0;
    if (long* field = PlainField(*this, type, &effect)) {
        long value = *field;
        if (type == 3165 && value == VALUE_DEFAULT) {
            value = -9997;
        }
        Put(result, value);
        return 1;
    }
    long value = 0;
    switch (type) {
    case 1002: value = screenHorzRes_; break;
    case 1003: value = screenVertRes_; break;
    case 1005:
    case 1006: value = 3; break;
    case 1007: value = 8; break;
    case 1020: value = 1; break;
    case 3000: value = panX_; break;
    case 3001: value = panY_; break;
    case 3002: value = zoomX_; break;
    case 3003: value = zoomY_; break;
    case 3117: value = windowZoomX_; break;
    case 3118: value = windowZoomY_; break;
    case 3024: value = static_cast<long>(windowModeBits_); break;
    case 3033: value = screenBitsPixel_ <= 8 || imageBits_ <= 8 ? 1 : 0; break;
    case 3057: value = ctl3057_; break;
    case 3058: value = ctl3058_; break;
    case 3059: value = titleToggleSwitch_; break;
    case 3060: value = menuBarSwitch_; break;
    case 3062: value = captionSwitch_; break;
    case 3063: value = minimizeBoxSwitch_; break;
    case 3064: value = maximizeBoxSwitch_; break;
    case 3054: value = ctl3054_; break;
    case 3053: value = ctl3053_; break;
    case 3052: value = ctl3052_; break;
    case 3056: value = ctl3056_; break;
    case 3066: value = static_cast<long>(backgroundBrush_); break;
    case 3068: value = ctl3068_ == 13 ? -9997 : -9999; break;
    case 3069: value = paletteModeCube_ == 4 ? -9997 : -9999; break;
    case 3075: value = alignStepX_; break;
    case 3076: value = alignStepY_; break;
    case 3081: value = ctl3081_ == VALUE_DEFAULT ? ctl3081Auto_ : ctl3081_; break;
    case 3083: value = ctl3083_; break;
    case 3096: value = ctl3096_; break;
    case 3093: value = static_cast<long>(reinterpret_cast<uintptr_t>(overlayBuffer_)); break;
    case 3095: value = static_cast<long>(reinterpret_cast<uintptr_t>(underlayBuffer_)); break;
    case 3097: value = static_cast<long>(reinterpret_cast<uintptr_t>(overlayKeyRecord_)); break;
    case 3098:
    case 3099:
    case 3100: value = ctl3098_; break;
    case 3110: value = static_cast<long>(reinterpret_cast<uintptr_t>(window_)); break;
    case 3111: value = imageScreenRect_[0]; break;
    case 3112: value = imageScreenRect_[1]; break;
    case 3113: value = imageScreenRect_[2]; break;
    case 3114: value = imageScreenRect_[3]; break;
    case 3115: value = scrollX_; break;
    case 3116: value = scrollY_; break;
    case 3119:
        if (result != nullptr) {
            const char* text = title_ != nullptr ? title_ : "";
            std::memcpy(result, text, std::strlen(text) + 1);
        }
        return 1;
    case 3156:
    case 3157: return InquireClipRegion(type, result);
    case 3166: value = title_ != nullptr ? static_cast<long>(std::strlen(title_)) : 0; break;
    case 3138: value = static_cast<long>(reinterpret_cast<uintptr_t>(topLevelWindow_)); break;
    case 3139: value = static_cast<long>(reinterpret_cast<uintptr_t>(containerWindow_)); break;
    case 3140: value = static_cast<long>(reinterpret_cast<uintptr_t>(frameWindow_)); break;
    case 3141:
    case 3142:
    case 3145:
    case 3146: {
        const int index = type == 3141 ? 0 : type == 3142 ? 1 : type == 3145 ? 2 : 3;
        if (clipBoxRect_[index] == 0 || clipBoxStale_ != 0) {
            clipBoxStale_ = 0;
            ComputeVisibleClipList();
        }
        value = clipBoxRect_[index];
        break;
    }
    case 3147:
    case 3161: value = static_cast<long>(reinterpret_cast<uintptr_t>(shownBitmap_)); break;
    case 3148: value = static_cast<long>(reinterpret_cast<uintptr_t>(lutDibSection_)); break;
    case 3151: value = static_cast<long>(reinterpret_cast<uintptr_t>(palette_)); break;
    case 3154: value = static_cast<long>(reinterpret_cast<uintptr_t>(bitmapInfo_)); break;
    case 3149: {
        HWND foreground = GetForegroundWindow();
        value = window_ != nullptr && foreground == window_ ? -9997 : -9999;
        break;
    }
    case 3150: value = window_ != nullptr && IsWindowEnabled(window_) ? -9997 : -9999; break;
    case 3152: value = static_cast<long>(reinterpret_cast<uintptr_t>(windowThread_)); break;
    case 3153: value = static_cast<long>(windowThreadId_); break;
    case 3167: {
        HDC screen = GetDC(nullptr);
        value = screen != nullptr ? GetDeviceCaps(screen, BITSPIXEL) : 0;
        if (screen != nullptr) {
            ReleaseDC(nullptr, screen);
        }
        break;
    }
    case 3174: value = selectState_; break;
    case 3158: value = (clipMode_ == 1 ? 3 : 2) | (clipPseudoFlag_ != 0 ? 4 : 0); break;
    case 3198: value = QueryImageRegion(); break;
    case 3159: value = vsyncWaitNamedEvent_; break;
    case 3190: value = zoomMaxX_; break;
    case 3191: value = zoomMinX_; break;
    case 3192: value = zoomMaxY_; break;
    case 3193: value = zoomMinY_; break;
    case 3200: value = inSizeMove_; break;
    case 3202: value = activateOnShow_; break;
    case 3203:
    case 3204:
        if (result != nullptr) {
            const double d = type == 3203 ? zoomXFloat_ : zoomYFloat_;
            std::memcpy(result, &d, sizeof(d));
        }
        return 1;
    case 3160: value = static_cast<long>(reinterpret_cast<uintptr_t>(vsyncNamedEvent_)); break;
    case 3173: {
        const long drag = DragFullWindowsControl();
        value = drag == VALUE_DEFAULT ? -9997 : drag;
        break;
    }
    case 3186:
        value = ddrawDev_ != nullptr
                    ? static_cast<long>(reinterpret_cast<uintptr_t>(&ddrawDev_->DriverCaps()))
                    : 0;
        break;
    case 3195: value = ddrawDev_ != nullptr ? ddrawDev_->DriverCaps().dwMaxOverlayStretch : 0; break;
    case 3196: value = ddrawDev_ != nullptr ? ddrawDev_->DriverCaps().dwMinOverlayStretch : 0; break;
    default:
        if (InquireHook(type, &value) || InquireTracking(type, &value)) {
            break;
        }
        Put(result, 0);
        return 0;
    }
    Put(result, value);
    return 1;
}
