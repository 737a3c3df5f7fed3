// The bodies of the window-event hooks: the grab-hook lock across window state, zoom and
// scroll changes, the redraw after the events that need one, and the window threads learnt
// from the window-state hooks.
#include <windows.h>

#include <cstdint>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "command/WindowEventRecord.h"
#include "live/VgaSystem.h"
#include "live/geometry/DisplayReads.h"
#include "live/geometry/Rect.h"
#include "live/selection/WindowEventHooks.h"
#include "live/state/DisplayState.h"
#include "live/system/CoreValues.h"

namespace {

constexpr long kOpened = 7;
constexpr long kState = 9;
constexpr long kZoom = 13;
constexpr long kScroll = 14;
constexpr long kPaint = 16;
constexpr long kActivate = 17;
constexpr long kClipChange = 19;

// The before- and after-handlers share this test, so that each entry into the grab-hook lock is
// matched by a leave. An event added here changes both sides.
bool ChangesWindow(long event) { return event == kState || event == kZoom || event == kScroll; }


}  // namespace

// Enters the grab-hook lock only on displays without keying. HandlePostWindowEvent leaves it
// again.
void HandlePreWindowEvent(DisplayState* state, const WindowEventRecord* event, ErrorRecord&) {
    if (state->keying_ == 0 && ChangesWindow(event->event)) {
        EnterGrabHookLock(state);
    }
}

// Enters whether or not the display is keying, which is why the after-handlers leave without
// asking.
void HandlePreWindowEventLight(DisplayState* state, const WindowEventRecord* event,
                               ErrorRecord&) {
    if (ChangesWindow(event->event)) {
        EnterGrabHookLock(state);
    }
}

// Leaves the grab-hook lock first, then works out whether the event calls for a redraw, and
// redraws at the end at most once.
void VgaSystem::HandlePostWindowEvent(DisplayState* state, const WindowEventRecord* event,
                                      ErrorRecord& rec) {
    const long number = event->event;
    const bool keying = state->keying_ != 0;
    // What the before-handler of this event entered is left, whichever handler it was (the
    // light one enters on keying displays too).
    if (ChangesWindow(number)) {
        LeaveGrabHookLock(state, false);
    }
    if (number == kOpened) {
        // No before-handler enters the lock for this event, so this is not the second half of a
        // pair like the leave above.
        LeaveGrabHookLock(state, true);
        // Stays 0 until the next state event. A paint in between counts as stale on a keying
        // display that has a slot grab buffer.
        state->surfaceCurrent_ = 0;
    } else if (number == kState) {
        state->surfaceCurrent_ = 1;
    }
    bool redraw = number == kOpened || ChangesWindow(number);
    if (number == kPaint) {
        const long library = state->libraryDisplay_;
        const long slotGrab = surfaces_.GetSlotGrabBuffer(library);
        const bool direct = state->directDrawing_ != 0;
        // The order of the tests keeps the probe from running unless the display is keying, draws
        // directly and has a slot. The other call below needs a display without keying, so one
        // paint probes at most once.
        const bool restored = keying && direct && slotGrab != 0 && lossProbe_.RestoreIfLost();
        const bool stale = keying && slotGrab != 0 && state->surfaceCurrent_ == 0;
        bool moved = false;
        if (direct) {
            Rect now;
            ReadWindowScreenRect(library, &now);
            const Rect drawn(state->windowRect_[0], state->windowRect_[1], state->windowRect_[2],
                             state->windowRect_[3]);
            // Direct drawing is tied to a place on the screen: if the window was drawn with an
            // edge at 100 and now has it at 120, the picture must be drawn again.
            moved = now.Differs(drawn);
        }
        // Without keying, a restored surface gets the shared display's overlay key set again from
        // its own current values, but does not cause a redraw by itself.
        if (!keying && lossProbe_.RestoreIfLost() && sharedDisplay_ != 0) {
            CoreDispOverlayKey(sharedDisplay_, CoreDisplayValue(sharedDisplay_, 3007),
                               CoreDisplayValue(sharedDisplay_, 3008), CoreDisplayValue(sharedDisplay_, 3009),
                               CoreDisplayValue(sharedDisplay_, 3010));
        }
        redraw = keying ? restored || stale || moved : moved;
    }
    // Only one flag bit counts for each event: a clip change with flags 6 redraws, one with flags
    // 4 does not.
    if (!keying && ((number == kActivate && (event->flags & 1) != 0) ||
                    (number == kClipChange && (event->flags & 2) != 0))) {
        redraw = true;
    }
    if (redraw && state->bufferShown_ != 0) {
        UpdateAfterWindowEvent(state->displayId_, event, 0, rec);
    }
}

// Redraws on fewer events than the full handler: opened, state, paint and activate events cause
// none here.
void VgaSystem::HandlePostWindowEventLight(DisplayState* state, const WindowEventRecord* event,
                                           ErrorRecord& rec) {
    const long number = event->event;
    if (ChangesWindow(number)) {
        LeaveGrabHookLock(state, false);
    }
    if (number == kOpened) {
        LeaveGrabHookLock(state, true);
    }
    const bool redraw = number == kZoom || number == kScroll ||
                        (number == kClipChange && (event->flags & 2) != 0);
    if (redraw && state->bufferShown_ != 0) {
        UpdateAfterWindowEvent(state->displayId_, event, 0, rec);
    }
}

void VgaSystem::TrackPreWindowEvent(const WindowEventRecord* event, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, event->libraryDisplay, 2);
    if (state == nullptr) {
        return;
    }
    if (event->event == kClipChange) {
        // Holds 4 or 0, not 1 or 0.
        state->event19_ = event->flags & 4;
        // The first thread seen is kept until a new selection clears the field.
        if (state->windowThreadB_ == 0) {
            state->windowThreadB_ = GetCurrentThreadId();
        }
    } else if (event->event == kState) {
        // Marks the time between the before- and after-hook of a state event; TrackPostWindowEvent
        // clears it.
        state->stateChange_ = 1;
    }
}

// Clip-change and opened events return early, so that they never record the current thread as
// windowThreadA_.
void VgaSystem::TrackPostWindowEvent(const WindowEventRecord* event, ErrorRecord& rec) {
    DisplayState* state = GetDisplayState(&rec, event->libraryDisplay, 2);
    if (state == nullptr) {
        return;
    }
    switch (event->event) {
    case kClipChange:
        state->event19_ = event->flags & 4;
        return;
    case kOpened:
        // The window was made on its own thread, which the library display names.
        state->windowThreadA_ = static_cast<DWORD>(CoreDisplayValue(state->libraryDisplay_, 3153));
        return;
    case kState:
        state->stateChange_ = 0;
        break;
    default:
        break;
    }
    // Fallback for a window whose opened event was not seen: the first other event supplies the
    // thread, and a later opened event overwrites it.
    if (state->windowThreadA_ == 0) {
        state->windowThreadA_ = GetCurrentThreadId();
    }
}
