// Overlay-attribute buffers: DirectDraw shows their overlay surface itself, so the window only
// starts and stops the overlay.
#include "command/CriticalSection.h"
#include "display/window/DisplayWindow.h"
#include "vga/buffers/VgaBufferRecord.h"
#include "vga/ddraw/DDrawSurface.h"

// A null buffer, a missing surface or a refused overlay returns 0 and leaves shownBuffer_ as it
// was, so painting keeps its earlier source.
long DisplayWindow::ShowOverlayBuffer(VgaBufferRecord* buffer) {
    ScopedLock lock(selectionLock_);
    if (buffer == nullptr || buffer->surface_ == nullptr) {
        return 0;
    }
    const RECT whole = {0, 0, buffer->sizeX_, buffer->sizeY_};
    if (buffer->surface_->UpdateOverlay(&whole, &whole, true, overlayKeyRecord_) != 1) {
        return 0;
    }
    shownBuffer_ = buffer;
    return 1;
}

long DisplayWindow::HideOverlayBuffer(VgaBufferRecord* buffer) {
    ScopedLock lock(selectionLock_);
    if (buffer == nullptr || buffer->surface_ == nullptr) {
        return 0;
    }
    if (buffer->surface_->UpdateOverlay(nullptr, nullptr, false, nullptr) != 1) {
        return 0;
    }
    // Cleared after UpdateOverlay has reported 1, whichever record was shown before; after a
    // failure the field keeps its value and the caller gets 0.
    shownBuffer_ = nullptr;
    return 1;
}
