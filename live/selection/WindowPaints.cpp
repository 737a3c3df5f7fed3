/*
 * Drops or delivers waiting paint messages and tracks where a display's window lies among the
 * adapters. Both message loops work on the calling thread's own queue, since PeekMessageA sees no
 * other, and both stop after kMostPaints turns. The position code is stored in the DisplayState,
 * so a change is measured against the last successful call.
 */
#include "live/selection/WindowPaints.h"

#include <windows.h>

#include <cstdint>

#include "command/CoreApi.h"
#include "live/state/DisplayState.h"
#include "live/system/CoreValues.h"
#include "vga/adapters/AdapterList.h"

namespace {

// A window keeps no more paints than this pending; the loop never runs on without end.
constexpr int kMostPaints = 64;


}  // namespace

void FlushWindowPaints(DisplayState* state, ErrorRecord&) {
    if (state == nullptr || state->selectionWindow_ == 0 || state->windowThreadA_ == 0 ||
        state->windowThreadA_ != GetCurrentThreadId()) {
        return;
    }
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(state->selectionWindow_));
    MSG message;
    for (int turn = 0; turn < kMostPaints; ++turn) {
        RECT update = {0, 0, 0, 0};
        GetUpdateRect(window, &update, FALSE);
        // Windows makes WM_PAINT from the window's update region, so removing the message alone
        // would not end it; validating the whole client area does. The region is read first
        // because it is empty afterwards.
        ValidateRect(window, nullptr);
        const bool removed =
            PeekMessageA(&message, window, WM_PAINT, WM_PAINT, PM_REMOVE) != FALSE;
        if (!removed || IsRectEmpty(&update)) {
            return;
        }
    }
}

void DispatchPendingPaints() {
    MSG message;
    // The turn test comes first, so at the limit no message is taken from the queue without being
    // dispatched.
    for (int turn = 0; turn < kMostPaints &&
                       PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE);
         ++turn) {
        DispatchMessageA(&message);
    }
}

bool UpdateScreenPositionCode(DisplayState* state) {
    AdapterList* list = GetAdapterList();
    if (state == nullptr || list == nullptr || !list->SeveralAdapters()) {
        return false;
    }
    const long library = state->libraryDisplay_;
    const long x = CoreDisplayValue(library, 3141);
    const long y = CoreDisplayValue(library, 3142);
    const long board = list->FindAdapterForRect(x, y, CoreDisplayValue(library, 3145), CoreDisplayValue(library, 3146));
    const AdapterRecord* record = list->GetRecord(board);
    // Guards the divisions below, and leaves the stored code as it was.
    if (record == nullptr || record->Width <= 0 || record->Height <= 0) {
        return false;
    }
    const long code = 10 * y / record->Height + x / record->Width;
    const bool changed = code != state->screenPositionCode_;
    state->screenPositionCode_ = code;
    return changed;
}
