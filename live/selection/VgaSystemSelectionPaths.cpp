// The selection paths of extended displays. A buffer that the library display can show by
// itself is selected on it through the core; any other is taken over: its properties go into
// the display's state, it is converted and drawn into the grab buffer (the display buffer),
// and that buffer is selected into the library display's window. A buffer of the same shape
// replacing the shown one keeps the hooks and counts, and the old buffers go only after the
// new one is drawn.
#include <cstdint>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "live/VgaSystem.h"
#include "live/displays/DisplayFlags.h"
#include "live/grab/GrabBuffers.h"
#include "live/selection/WindowPaints.h"
#include "live/state/DisplayState.h"
#include "live/system/CoreValues.h"
#include "vga/adapters/AdapterList.h"

namespace {

constexpr long kItemShown = 3006;
// The smallest depth that needs a conversion buffer: 8 bits does without one, 10 bits does not.
constexpr long kDeepBits = 9;
constexpr long kPlainView = 3;
// Attribute bits of the selected buffer that keep it from the library display's own window.
constexpr long kSeparateCopy = 0x4000;
constexpr long kVideoMemory = 0x800000;
constexpr long kPhysical = 0x40000000;
constexpr long kConversionAttribute = 20;
constexpr long kHostLocation = static_cast<long>(0x88000000u);
constexpr long kItemPitch = 0x08000000;
// The inquiry item for the address of each band, indexed by band number.
constexpr long kBandItems[3] = {static_cast<long>(0x80001000u), static_cast<long>(0x80002000u),
                                static_cast<long>(0x80004000u)};



void* AsWindow(long window) { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }

// Zeroing the id makes a second call on the same field do nothing, so callers need not track what
// has already been freed.
void FreeAndClear(long* buffer) {
    if (*buffer != 0) {
        CoreBufFree(*buffer);
        *buffer = 0;
    }
}

// Whatever the library display shows goes.
void RemoveLibrarySelection(long library) {
    CoreDispDeselect(library, CoreDisplayValue(library, kItemShown));
}

// Without an adapter list the answer is no.
bool EightBitDesktop() {
    AdapterList* list = GetAdapterList();
    return list != nullptr && list->DepthPresent(8);
}

// Rounds up to whole bytes: 8 bits give 15 / 8 = 1, 10 bits give 17 / 8 = 2, 16 bits give 23 / 8 =
// 2.
long BytesPerElement(const DisplayState* state) { return (state->bufferBits_ + 7) / 8; }

// The buffers of the selection that a same-shaped buffer replaces: kept until the new one is
// drawn, then freed as the grab buffers' owner would.
struct SetAside {
    long grabBuffer = 0;
    long grabHostView = 0;
    long associated = 0;
    long outer = 0;
    long conversion8 = 0;
    long conversion16 = 0;
    unsigned char borrowed = 0;

    // Moves the ids out of the state instead of copying them. The zeroed fields are then free for
    // the new selection, and no later release through the state can free the old buffers a second
    // time.
    void Take(DisplayState* state) {
        grabBuffer = state->grabBuffer_;
        grabHostView = state->grabHostView_;
        associated = state->associatedBuffer_;
        outer = state->outerGrabBuffer_;
        borrowed = state->borrowed_;
        conversion8 = state->conversionBuffer8_;
        conversion16 = state->conversionBuffer16_;
        state->grabBuffer_ = 0;
        state->grabHostView_ = 0;
        state->associatedBuffer_ = 0;
        state->outerGrabBuffer_ = 0;
        state->borrowed_ = 0;
        state->conversionBuffer8_ = 0;
        state->conversionBuffer16_ = 0;
    }
    // On a struct that took nothing every id is 0 and this does nothing, so ShowTakenOver calls it
    // in all cases.
    void Free() {
        FreeAndClear(&conversion8);
        FreeAndClear(&conversion16);
        // Borrowed grab buffers are left to their owner. The conversion buffers above are freed
        // either way.
        if (borrowed != 0) {
            return;
        }
        FreeAndClear(&grabHostView);
        // The grab buffer of an associated buffer is that buffer's host copy, which it owns.
        FreeAndClear(associated != 0 ? &associated : &grabBuffer);
        FreeAndClear(&outer);
    }
};

}  // namespace

// Chooses between the core path, where the library display shows the buffer itself, and the
// takeover by SelectTakenOver. The result is 1 on every path; a refused buffer shows only in the
// error record.
long VgaSystem::SelectOnWindowedDisplay(long display, long buffer, long window, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return 1;
    }
    const long library = state->libraryDisplay_;
    // An id of no buffer changes nothing that is shown.
    if (buffer != 0 && GetBuffer(buffer) == nullptr) {
        rec.SetError(display_errors::kBufferNotShowable);
        return 1;
    }
    if (buffer != 0) {
        const long attribute = InquireBufferValue(buffer, 1010, rec);
        // The attribute rules out the core path only if both kVideoMemory and kPhysical are set
        // and kSeparateCopy is not: 0x40800000 is taken over, while 0x40804000 or 0x00800000 alone
        // can go to the core.
        if (HostRecord(buffer) == nullptr && state->viewMode_ == VALUE_DEFAULT &&
            ((attribute & kSeparateCopy) != 0 || (attribute & kVideoMemory) == 0 ||
             (attribute & kPhysical) == 0)) {
            // A buffer taken over earlier has to leave first, with its hooks, grab buffer and
            // count. The inner call passes buffer 0 and so cannot come back to this branch.
            if (state->libraryBuffer_ != 0) {
                SelectOnWindowedDisplay(display, 0, 0, rec);
            }
            CoreDispSelectWindow(library,
                                 CoreObjLibraryId(CORE_SYSTEM_TYPE_VGA, SystemId(),
                                                  CORE_KIND_BUFFER, buffer),
                                 AsWindow(window));
            return 1;
        }
        // With nothing taken over, the state holds no record of what the library display shows, so
        // it is removed here. A buffer that was taken over stays, because ShowTakenOver may
        // replace it in place.
        if (state->libraryBuffer_ == 0) {
            RemoveLibrarySelection(library);
        }
    } else if (state->selectedBuffer_ == 0) {
        RemoveLibrarySelection(library);
        return 1;
    }
    SelectTakenOver(state, buffer, window, false, rec);
    return 1;
}

// Differs from the windowed path in three ways: the buffer's attribute is not looked at, a
// no-tearing child display forces the takeover, and the takeover runs as plain, without keying or
// window-event hooks.
long VgaSystem::SelectOnSecondKindDisplay(long display, long buffer, long window,
                                          ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return 1;
    }
    const long library = state->libraryDisplay_;
    // An id of no buffer changes nothing that is shown.
    if (buffer != 0 && GetBuffer(buffer) == nullptr) {
        rec.SetError(display_errors::kBufferNotShowable);
        return 1;
    }
    if (buffer != 0) {
        if (HostRecord(buffer) == nullptr && state->viewMode_ == VALUE_DEFAULT &&
            state->noTearing_.ChildDisplay() == 0) {
            if (state->libraryBuffer_ != 0) {
                SelectOnSecondKindDisplay(display, 0, 0, rec);
            }
            CoreDispSelectWindow(library,
                                 CoreObjLibraryId(CORE_SYSTEM_TYPE_VGA, SystemId(),
                                                  CORE_KIND_BUFFER, buffer),
                                 AsWindow(window));
            return 1;
        }
        if (state->libraryBuffer_ == 0) {
            RemoveLibrarySelection(library);
        }
    } else if (state->selectedBuffer_ == 0 && state->passThroughBuffer_ == 0 &&
               state->selectCache_[1] == 0) {
        // Reached only if no pass-through selection is pending either. A pass-through buffer still
        // has a grab buffer to release, and a set selectCache_[1] must reach SelectTakenOver to be
        // used up.
        RemoveLibrarySelection(library);
        return 1;
    }
    SelectTakenOver(state, buffer, window, true, rec);
    return 1;
}

// Decides under the state's ordinary lock whether anything has to change, then shows or deselects.
// Each return has to release that lock.
void VgaSystem::SelectTakenOver(DisplayState* state, long buffer, long window, bool plain,
                                ErrorRecord& rec) {
    if (state->selectedBuffer_ != 0) {
        // Runs before the state's lock is taken, and only when a buffer is selected.
        FlushWindowPaints(state, rec);
    }
    state->Lock(DisplayState::kLockOrdinary);
    // A pass-through selection has just done what the request that follows it asks for.
    long* skip = plain ? &state->selectCache_[buffer != 0 ? 0 : 1] : nullptr;
    // Each mark is good for one request. After a pass-through select sets entry 0, the next plain
    // select returns here and the one after it runs in full; entry 1 does the same for deselects.
    if (skip != nullptr && *skip != 0) {
        *skip = 0;
        state->Unlock(DisplayState::kLockOrdinary);
        return;
    }
    // Asking for what is already shown, or for nothing when nothing is shown, ends here.
    const long shown = InquireDisplayValue(state->displayId_, kItemShown, rec);
    if ((buffer == 0 && shown == 0) || (buffer != 0 && buffer == shown)) {
        state->Unlock(DisplayState::kLockOrdinary);
        return;
    }
    // No live grab runs in this system, so none has a grab block to keep here.
    if (buffer == 0) {
        DeselectTakenOver(state, plain, rec);
    } else {
        ShowTakenOver(state, buffer, window, shown, plain, rec);
    }
    state->Unlock(DisplayState::kLockOrdinary);
}

// The order matters: load the buffer's properties, build the conversion and grab buffers, draw,
// put the grab buffer into the window, and only then free the old buffers. The caller holds the
// state's lock.
void VgaSystem::ShowTakenOver(DisplayState* state, long buffer, long window, long shown,
                              bool plain, ErrorRecord& rec) {
    const long display = state->displayId_;
    const long library = state->libraryDisplay_;
    bool nothingBefore = shown == 0;
    // A buffer of another shape cannot reuse the hooks and the count, so the old selection is
    // fully removed and the rest runs as a first selection.
    if (!nothingBefore && !IsSameBufferShown(buffer, state, rec)) {
        SelectDisplay(display, 0, 0, rec);
        nothingBefore = true;
    }
    const bool sameShaped = !nothingBefore;
    SetAside aside;
    if (sameShaped) {
        aside.Take(state);
    } else {
        state->directDrawing_ = 0;
    }
    state->surfaceFailure_ = 0;
    state->selectedBuffer_ = buffer;
    state->libraryBuffer_ =
        CoreObjLibraryId(CORE_SYSTEM_TYPE_VGA, SystemId(), CORE_KIND_BUFFER, buffer);
    // The sizes are asked of the core with the library id, the other properties of this system
    // with its own id.
    state->bufferSizeX_ = CoreBufferValue(state->libraryBuffer_, 1002);
    state->bufferSizeY_ = CoreBufferValue(state->libraryBuffer_, 1003);
    state->bufferBits_ = InquireBufferValue(buffer, 1007, rec);
    state->bufferBands_ = InquireBufferValue(buffer, 1005, rec);
    long type = InquireBufferValue(buffer, 1008, rec);
    // On a plain display type 5 is stored as 8, and 0x80000005 as 0x80000008.
    if (plain && (type == 5 || type == static_cast<long>(0x80000005u))) {
        type += 3;
    }
    state->bufferType_ = type;
    state->buffer1013_ = InquireBufferValue(buffer, 1013, rec);
    state->bufferAttribute_ = InquireBufferValue(buffer, 1010, rec);
    LoadImageModules(state, rec);
    // TrackPreWindowEvent fills this field only while it is 0, so clearing it lets a new selection
    // learn its thread again.
    if (nothingBefore) {
        state->windowThreadB_ = 0;
    }

    if (state->bufferBits_ >= kDeepBits && state->activeViewMode_ == kPlainView) {
        // Two bands count as one and four as three, which keeps the index within the three-entry
        // arrays.
        const long bands = state->bufferBands_ >= 3 ? 3 : 1;
        int32_t addresses[3] = {0, 0, 0};
        for (long band = 0; band < bands; ++band) {
            addresses[band] = static_cast<int32_t>(InquireBufferValue(buffer, kBandItems[band], rec));
        }
        const long pitch = InquireBufferValue(buffer, kItemPitch, rec);
        // A buffer with this bit gets a separate 16-bit host buffer. Otherwise one is laid over
        // the buffer's own addresses, and without a first address there is none.
        if ((state->bufferAttribute_ & kSeparateCopy) != 0) {
            CoreBufAllocBands(DEFAULT_HOST_SYSTEM_ID, state->bufferBands_, state->bufferSizeX_,
                              state->bufferSizeY_, 16, kConversionAttribute,
                              &state->conversionBuffer16_);
        } else if (addresses[0] != 0) {
            // The width is counted in bytes because the new buffer has 8-bit elements: 640 pixels
            // of 16 bits become 1280 elements. The pitch is that of the source buffer.
            CoreBufCreateOnMemory(DEFAULT_HOST_SYSTEM_ID, state->bufferBands_,
                                  BytesPerElement(state) * state->bufferSizeX_,
                                  state->bufferSizeY_, 8, kConversionAttribute, kHostLocation,
                                  pitch, addresses, &state->conversionBuffer8_);
        }
    }
    SelectForLiveGrab(state, rec);
    // Either way the picture is drawn before the grab buffer is selected into the window below.
    if (sameShaped && !plain) {
        UpdateDisplayRegion(display, 0, 0, state->bufferSizeX_, state->bufferSizeY_, rec);
    } else {
        DrawRegionGdi(display, 0, 0, state->bufferSizeX_, state->bufferSizeY_, rec);
    }

    if (plain) {
        // A same-shaped replacement still has its hooks from the first selection.
        if (nothingBefore) {
            InstallWindowStateHooks(display, rec);
        }
        state->selectionWindow_ = window;
        CoreDispSelectWindow(library, state->grabBuffer_, AsWindow(window));
    } else {
        const bool eightBit = EightBitDesktop();
        // On an 8-bit desktop a colour display buffer takes its key from the palette, which
        // the library display has only once the buffer is in its window.
        const bool keyAfter = (state->liveEnabled_ != 0 || state->keyingByFill_ == 0) &&
                              eightBit && state->grabBands_ == 3;
        // SetupKeyColor runs once per selection: here for a first selection whose key does not
        // depend on the palette, otherwise after the buffer is in the window.
        if (nothingBefore) {
            if (!keyAfter) {
                SetupKeyColor(display, 1, rec);
            }
            InstallWindowStateHooks(display, rec);
            RegisterWindowEventHooks(display, rec);
        }
        if (state->keying_ != 0) {
            CoreDispControl(library, 3102, VALUE_DISABLE);
        }
        state->selectionWindow_ = window;
        CoreDispSelectWindow(library, state->grabBuffer_, AsWindow(window));
        CoreDispControl(library, 3024, eightBit && state->grabBands_ == 3 ? 0 : 8192);
        if (sameShaped || (nothingBefore && keyAfter)) {
            SetupKeyColor(display, 1, rec);
        }
    }
    if (CoreDisplayValue(library, 3121) == VALUE_ENABLE) {
        state->library3121_ = 1;
    } else {
        state->library3121_ = 0;
        link_.ClearLightHooks();
    }
    // A display counts once however often its buffer is replaced in place. DeselectTakenOver takes
    // the count back.
    if (nothingBefore) {
        ++(plain ? plainDisplaysShowing_ : surfaceDisplaysShowing_);
    }
    if (!plain) {
        UpdateAfterWindowEvent(display, nullptr, 0, rec);
    }
    // Set late because the window-event handlers redraw only while it is set: events raised by the
    // steps above cause no redraw of a half-built selection.
    state->bufferShown_ = 1;
    aside.Free();
}

// Undoes ShowTakenOver: stops redraws and hooks first, empties the window, frees the buffers, and
// clears the ids last because earlier steps still read them.
void VgaSystem::DeselectTakenOver(DisplayState* state, bool plain, ErrorRecord& rec) {
    const long display = state->displayId_;
    const long library = state->libraryDisplay_;
    state->bufferShown_ = 0;
    if (!plain) {
        UnregisterWindowEventHooks(display, rec);
    }
    RemoveWindowStateHooks(display, rec);
    if (!plain && state->directDrawing_ != 0) {
        state->directDrawing_ = 0;
        state->redrawAfterDirect_ = 1;
    }
    // The library display has to let go of the grab buffer before FreeGrabBuffers below releases
    // it.
    if (state->grabBuffer_ != 0) {
        RemoveLibrarySelection(library);
        state->selectionWindow_ = 0;
        if (!plain) {
            CoreDispControl(library, 3189, VALUE_ENABLE);
        }
    }
    if (!plain) {
        CoreDispControl(library, 3065, VALUE_DISABLE);
    }
    if (plain && state->noTearing_.ChildDisplay() != 0) {
        state->noTearing_.Stop();
    }
    // Worked out before the buffers go and while libraryBuffer_ is still set. The slot is released
    // only if it targets this very buffer, so one that serves another buffer stays.
    const bool slotTarget = !plain && state->keying_ != 0 && state->libraryBuffer_ != 0 &&
                            surfaces_.GetSlotTarget(library) == state->libraryBuffer_;
    FreeGrabBuffers(state, rec);
    FreeAndClear(&state->conversionBuffer8_);
    FreeAndClear(&state->conversionBuffer16_);
    FreeAndClear(&state->windowRegionBuffer_);
    if (slotTarget) {
        surfaces_.ReleaseSlot(library);
    }
    // A pass-through buffer shown through the grab buffer went with it.
    state->passThroughBuffer_ = 0;
    state->passThroughLibraryBuffer_ = 0;
    // A deselect can arrive for a pass-through buffer alone, with selectedBuffer_ at 0. That
    // selection was never counted, so it must not lower the count.
    const bool counted = state->selectedBuffer_ != 0;
    state->selectedBuffer_ = 0;
    state->libraryBuffer_ = 0;
    CopyViewSettings(state, rec);
    long& showing = plain ? plainDisplaysShowing_ : surfaceDisplaysShowing_;
    if (counted && showing > 0) {
        --showing;
    }
}
