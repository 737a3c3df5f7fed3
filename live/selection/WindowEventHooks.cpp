/*
 * Carries before and after window events from the display hooks into the VgaSystem that comes back
 * as user data. Each callback goes through WithHeldSystem to a Run method, which takes the
 * system's display lock with a bounded try and drops the event if the try fails. The window-event
 * path then looks up the DisplayState and chooses a full or light handler, while the window-state
 * path goes straight to the tracking methods. The grab-hook lock is counted per level in
 * grabHookState_[0], so an entry and its leave belong on the same thread.
 */
#include "live/selection/WindowEventHooks.h"

#include <windows.h>

#include <cstdint>

#include "command/CoreApi.h"
#include "command/ErrorRecord.h"
#include "command/SystemCall.h"
#include "command/WindowEventRecord.h"
#include "display/window/hooks/AwaitedPaint.h"
#include "live/VgaSystem.h"
#include "live/hooks/HeldSystemCallback.h"
#include "live/state/DisplayState.h"
#include "live/system/LockTries.h"

namespace {

constexpr long kBeforeType = 0x20000002;
constexpr long kAfterType = 0x10000002;
constexpr int kEventSlot = 3;
constexpr int kStateSlot = 0;
constexpr int kBefore = 0;
constexpr int kAfter = 1;

}  // namespace

void __stdcall WindowEventPreHook(const WindowEventRecord* event, void* system) {
    WithHeldSystem(event, system, [event](VgaSystem* s, ErrorRecord& rec) {
        s->RunWindowEventHook(event, kBefore, rec);
    });
}

void __stdcall WindowEventPostHook(const WindowEventRecord* event, void* system) {
    WithHeldSystem(event, system, [event](VgaSystem* s, ErrorRecord& rec) {
        s->RunWindowEventHook(event, kAfter, rec);
    });
}

void __stdcall WindowStatePreHook(const WindowEventRecord* event, void* system) {
    WithHeldSystem(event, system, [event](VgaSystem* s, ErrorRecord& rec) {
        s->RunWindowStateHook(event, kBefore, rec);
    });
}

void __stdcall WindowStatePostHook(const WindowEventRecord* event, void* system) {
    WithHeldSystem(event, system, [event](VgaSystem* s, ErrorRecord& rec) {
        s->RunWindowStateHook(event, kAfter, rec);
    });
}

void EnterGrabHookLock(DisplayState* state) {
    // Bounded: another thread that holds it across its own window change may need the
    // system's lock, which this one holds, before it can leave.
    if (!TryLockBounded(state->grabHookLock_, &AwaitedPaint::IsAwaitedThread)) {
        // Giving up changes neither holder nor depth, so the matching leave on a thread that holds
        // no level finds another id, or 0, and releases nothing.
        return;
    }
    // A repeated entry by the same thread writes the same id again and raises the depth, which
    // follows the recursion count of the critical section.
    state->grabHookHolder_ = GetCurrentThreadId();
    ++state->grabHookState_[0];
}

void LeaveGrabHookLock(DisplayState* state, bool everyLevel) {
    // Windows requires that only the owning thread leaves a critical section, so any other caller
    // is turned away here.
    if (state->grabHookHolder_ != GetCurrentThreadId()) {
        return;
    }
    long& depth = state->grabHookState_[0];
    // The start count is copied because depth shrinks in the loop. At depth 3, everyLevel releases
    // three levels; otherwise one is released and depth stays at 2. At depth 0 nothing is
    // released.
    for (long left = everyLevel ? depth : 1; left > 0 && depth > 0; --left) {
        --depth;
        LeaveCriticalSection(&state->grabHookLock_);
    }
    if (depth <= 0) {
        depth = 0;
        state->grabHookHolder_ = 0;
    }
}

void VgaSystem::RunWindowEventHook(const WindowEventRecord* event, int phase, ErrorRecord& rec) {
    // The state lives while the system's display lock is held: a free takes it too.
    if (!TryLockBounded(surfaces_.Lock(), &AwaitedPaint::IsAwaitedThread)) {
        return;
    }
    // Without a state no handler runs, but control still reaches the release of the lock below.
    if (DisplayState* state = GetDisplayState(&rec, event->libraryDisplay, 2)) {
        // LightHooks() is asked only when alternativeDrawing_ is set; both must hold for the light
        // handlers.
        const bool light = alternativeDrawing_ != 0 && link_.LightHooks();
        if (phase == kBefore) {
            light ? HandlePreWindowEventLight(state, event, rec)
                  : HandlePreWindowEvent(state, event, rec);
        } else {
            light ? HandlePostWindowEventLight(state, event, rec)
                  : HandlePostWindowEvent(state, event, rec);
        }
    }
    LeaveCriticalSection(&surfaces_.Lock());
}

void VgaSystem::RunWindowStateHook(const WindowEventRecord* event, int phase, ErrorRecord& rec) {
    if (!TryLockBounded(surfaces_.Lock(), &AwaitedPaint::IsAwaitedThread)) {
        return;
    }
    phase == kBefore ? TrackPreWindowEvent(event, rec) : TrackPostWindowEvent(event, rec);
    LeaveCriticalSection(&surfaces_.Lock());
}

void VgaSystem::RegisterWindowEventHooks(long display, ErrorRecord& rec) {
    SetDisplayHook(display, kBeforeType, reinterpret_cast<void*>(&WindowEventPreHook), this,
                   kEventSlot, rec);
    SetDisplayHook(display, kAfterType, reinterpret_cast<void*>(&WindowEventPostHook), this,
                   kEventSlot, rec);
}

// Goes in the reverse order of registration, with the same types and slot, so the before hook is
// the last to be taken out.
void VgaSystem::UnregisterWindowEventHooks(long display, ErrorRecord& rec) {
    SetDisplayHook(display, kAfterType, nullptr, nullptr, kEventSlot, rec);
    SetDisplayHook(display, kBeforeType, nullptr, nullptr, kEventSlot, rec);
}

// Uses the same two event types as RegisterWindowEventHooks; only the slot, 0 here and 3 there,
// keeps the two pairs apart.
void VgaSystem::InstallWindowStateHooks(long display, ErrorRecord& rec) {
    SetDisplayHook(display, kBeforeType, reinterpret_cast<void*>(&WindowStatePreHook), this,
                   kStateSlot, rec);
    SetDisplayHook(display, kAfterType, reinterpret_cast<void*>(&WindowStatePostHook), this,
                   kStateSlot, rec);
}

void VgaSystem::RemoveWindowStateHooks(long display, ErrorRecord& rec) {
    SetDisplayHook(display, kAfterType, nullptr, nullptr, kStateSlot, rec);
    SetDisplayHook(display, kBeforeType, nullptr, nullptr, kStateSlot, rec);
}
