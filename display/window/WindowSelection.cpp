// Selecting a buffer into the display's own window, and taking over its description.
#include "command/CriticalSection.h"
#include "display/window/DisplayWindow.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/ddraw/DDrawSurface.h"

namespace {

// Asked only for buffers without a surface. 15 passes here, and SelectBufferInWindow then stores
// it as 16 in imageBits_ while imageBitsOrig_ keeps the 15.
bool PaintableDepth(long bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 15 || bits == 16 || bits == 24 ||
           bits == 32;
}

}  // namespace

// Moves selectState_ on. kSelectExternal and kSelectUserWindow become their displayed forms
// without a window being opened here, and from then on each call returns 0, even one with a null
// buffer. The remaining states go through the window thread and end in kSelectOwnWindow.
long DisplayWindow::SelectInOwnWindow(VgaBufferRecord* buffer) {
    ScopedLock lock(selectionLock_);
    if (selectState_ == kSelectExternalDisplayed || selectState_ == kSelectUserWindowDisplayed) {
        return 0;
    }
    if (buffer == nullptr) {
        // Raised before CloseWindow, so the event carries the image size as it stood before the
        // close.
        RaiseHookEvent(1, 6, 0, 0, imageWidth_, imageHeight_, 0, 0);
        const long result = CloseWindow(1, 1);
        selectState_ = kSelectNone;
        FillHookInfoIds(nullptr);
        return result;
    }
    FillHookInfoIds(buffer);
    selectThreadId_ = GetCurrentThreadId();
    if (selectState_ == kSelectExternal) {
        selectState_ = kSelectExternalDisplayed;
    } else if (selectState_ == kSelectUserWindow) {
        selectState_ = kSelectUserWindowDisplayed;
    } else {
        // The first call creates the thread and waits while it runs SelectBufferInWindow; with a
        // thread already there, the selection runs on the calling thread. selectionLock_ is held
        // throughout, so taking it inside SelectBufferInWindow would block the new thread while
        // this one waits for it. On failure selectState_ keeps its old value.
        if (StartWindowThread(buffer, -9997, nullptr) != 1) {
            return 0;
        }
        selectState_ = kSelectOwnWindow;
    }
    RaiseHookEvent(1, 5, 0, 0, imageWidth_, imageHeight_, 0, 0);
    return 1;
}

// Mode -9997 opens a window if there is none and repaints it. With another mode the buffer is only
// described and its image updated, which is how SelectWithoutWindow uses it.
long DisplayWindow::SelectBufferInWindow(VgaBufferRecord* buffer, long mode, HWND userWindow) {
    ddrawFailed_ = -9999;
    if (buffer == nullptr) {
        return 0;
    }
    const long width = buffer->sizeX_;
    long height = buffer->sizeY_;
    // A negative height marks rows stored top-down, as in a Windows bitmap header. A top-down 640
    // by 480 buffer gives imageHeightSigned_ -480 and imageHeight_ 480.
    if (buffer->surface_ != nullptr || buffer->Has(buffer_attr::kTopDown)) {
        height = -height;
    }
    // GDI expects bitmap rows padded to four bytes: a pitch of 644 passes, 642 leaves a remainder
    // of 2 and is refused. Buffers with a surface skip both tests.
    if (buffer->surface_ == nullptr &&
        (!PaintableDepth(buffer->bitsPerPixel_) || buffer->pitchBytes_ % 4 != 0)) {
        return 0;
    }
    if (window_ == nullptr && mode == -9997) {
        if (OpenWindow(width, height, userWindow) == 0) {
            return 0;
        }
    }
    // Selecting the buffer already shown skips the whole description and goes straight to the
    // image update below.
    if (buffer != shownBuffer_) {
        bool layoutDue;
        bool paletteDue;
        bool described;
        {
            ScopedLock paint(paintLock_);
            VgaBufferRecord* previous = shownBuffer_;
            ReleaseShownBuffer();
            const long absHeight = height < 0 ? -height : height;
            layoutDue = previous == nullptr || (width != imageWidth_ && absHeight != imageHeight_);
            // Counting 15 as 16 keeps a change between those two depths from rebuilding the
            // palette, while a change from 8 to 24 does rebuild it.
            const long bits = buffer->bitsPerPixel_ == 15 ? 16 : buffer->bitsPerPixel_;
            paletteDue = previous == nullptr || bits != imageBits_;
            shownDibOffsetX_ = buffer->rootOffsetX_;
            shownDibOffsetY_ = buffer->rootOffsetY_;
            shownBuffer_ = buffer;
            imageWidth_ = width;
            imageHeight_ = absHeight;
            imageWidthSigned_ = width;
            imageHeightSigned_ = height;
            imageBits_ = bits;
            imageBitsOrig_ = buffer->bitsPerPixel_;
            imagePitch_ = buffer->pitchBytes_;
            imageHostAddress_ = buffer->hostAddress_;
            shownBufferBitmapInfo_ = buffer->bitmapInfo_;
            if (buffer->surface_ != nullptr) {
                buffer->surface_->SetClipWindow(window_);
            }
            imageDataPtr_ = buffer->hostAddress_;
            SetImageInfo(8, reinterpret_cast<uintptr_t>(imageDataPtr_));
            SetImageInfo(32, reinterpret_cast<uintptr_t>(imageDataPtr_));
            described = BuildBitmapInfo(buffer->dibSection_) != 0;
        }
        // Not under the paint lock: realising a palette sends messages to the window thread.
        if (described && paletteDue) {
            described = BuildPalette() != 0;
        }
        if (!described) {
            CloseWindow(1, 1);
            return 0;
        }
        if (layoutDue) {
            LayoutWindow(6, 1, 0);
        }
    }
    UpdateShownImage(0, 0, imageWidth_, imageHeight_, 3);
    ReduceToColorCube(0, 0, imageWidth_, imageHeight_);
    if (mode != -9997) {
        return 1;
    }
    if (window_ == nullptr) {
        return 0;
    }
    InvalidateRect(window_, nullptr, EraseOnInvalidate());
    if (updateWindowAfterInvalidate_ == -9997) {
        UpdateWindow(window_);
    }
    return 1;
}

long DisplayWindow::SelectWithoutWindow(VgaBufferRecord* buffer, int32_t* block) {
    const auto answer = [block](const void* address) {
        if (block != nullptr) {
            *block = static_cast<int32_t>(reinterpret_cast<uintptr_t>(address));
        }
    };
    if (selectState_ == kSelectOwnWindow || selectState_ == kSelectUserWindowDisplayed) {
        answer(nullptr);
        return 0;
    }
    // A null buffer ends the selection. With a window still open, the description stays and only
    // the state is reset.
    if (buffer == nullptr) {
        // The description of a buffer handed out without a window goes with its use: the
        // buffer may be freed next, and a later selection releases what is described.
        if (window_ == nullptr) {
            ScopedLock paint(paintLock_);
            ReleaseShownBuffer();
            shownBuffer_ = nullptr;
            imageHostAddress_ = nullptr;
            shownBufferBitmapInfo_ = nullptr;
            imageDataPtr_ = nullptr;
            SetImageInfo(8, 0);
            SetImageInfo(32, 0);
        }
        selectState_ = kSelectNone;
        answer(displayInfo_);
        return 1;
    }
    // Mode -9999 keeps this from opening a window. If it fails, selectState_ is left as it was and
    // the caller's block receives 0.
    if (SelectBufferInWindow(buffer, -9999, nullptr) != 1) {
        answer(nullptr);
        return 0;
    }
    selectState_ = kSelectExternal;
    answer(displayInfo_);
    return 1;
}
