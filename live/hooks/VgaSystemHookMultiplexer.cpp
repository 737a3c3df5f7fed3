// The hook multiplexer: the core gives a display one hook per window-event phase, the engine
// and the user need several. One dispatcher per phase on the library display calls the four
// user slots and the internal slot of the display's state in order, on the thread that raised
// the event.
#include <cstdint>
#include <cstring>

#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "command/ErrorRecord.h"
#include "command/SystemCall.h"
#include "command/WindowEventRecord.h"
#include "display/window/hooks/AwaitedPaint.h"
#include "live/VgaSystem.h"
#include "live/hooks/HeldSystemCallback.h"
#include "live/hooks/HookTable.h"
#include "live/state/DisplayState.h"
#include "live/system/LockTries.h"
#include "vga/driver/VgaDriver.h"

using namespace hook_table;

namespace {

struct PhaseHook {
    WindowEventHook function;
    void* data;
};

void Put(void* result, long value) {
    if (result != nullptr) {
        const int32_t word = static_cast<int32_t>(value);
        std::memcpy(result, &word, sizeof(word));
    }
}

// The user data is the system; the core may call with it after the system was freed, or go
// on calling the copied slots while another thread frees it: the call holds it throughout.
void Dispatch(const WindowEventRecord* info, void* userData) {
    WithHeldSystem(info, userData, [info, userData](VgaSystem* system, ErrorRecord& rec) {
        system->DispatchHooks(info, userData, rec);
    });
}

void __stdcall HookDispatcherBefore(const WindowEventRecord* info, void* userData) {
    Dispatch(info, userData);
}

void __stdcall HookDispatcherAfter(const WindowEventRecord* info, void* userData) {
    Dispatch(info, userData);
}

bool PhaseEmpty(const long* table, bool before, bool withInternal) {
    const int functions = before ? kBeforeFunctions : kAfterFunctions;
    for (int i = 0; i < kSlots; ++i) {
        if (table[functions + i] != 0) {
            return false;
        }
    }
    return !withInternal || table[before ? kInternalBefore : kInternalAfter] == 0;
}

}  // namespace

long* VgaSystem::GetHookTable(ErrorRecord* rec, long display, int mode) {
    DisplayState* state = GetDisplayState(rec, display, mode);
    return state != nullptr ? state->hookTable_ : nullptr;
}

// Installs or removes one word pair of the table and the phase's dispatcher. `functionWord`
// and `dataWord` index the pair; the internal pair counts when the user slots decide removal.
static long SetTableHook(VgaSystem* system, DisplayState* state, long type, void* function,
                         void* data, int functionWord, int dataWord, bool internal) {
    long* table = state->hookTable_;
    const bool before = (type & kBeforePhase) != 0;
    const int installed = before ? kBeforeInstalled : kAfterInstalled;
    const long previous = table[functionWord];
    if (function != nullptr && (type & kRemoveBit) == 0) {
        // Stored before the dispatcher can see it.
        table[dataWord] = static_cast<long>(reinterpret_cast<uintptr_t>(data));
        table[functionWord] = static_cast<long>(reinterpret_cast<uintptr_t>(function));
        if (table[installed] == 0) {
            const auto dispatcher = before ? &HookDispatcherBefore : &HookDispatcherAfter;
            CoreDispHookFunction(state->libraryDisplay_, type,
                                 reinterpret_cast<CoreHookFunction>(dispatcher), system);
            table[installed] = 1;
        }
        return previous;
    }
    table[functionWord] = 0;
    table[dataWord] = 0;
    if (table[installed] != 0 && PhaseEmpty(table, before, !internal)) {
        CoreDispHookFunction(state->libraryDisplay_, type, nullptr, nullptr);
        table[installed] = 0;
    }
    return 0;
}

long VgaSystem::SetDisplayHook(long display, long type, void* function, void* data, int slot,
                               ErrorRecord& rec) {
    ScopedLock lock(surfaces_.Lock());
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr || slot < 0 || slot >= kSlots) {
        return 0;
    }
    if ((type & kMultiplexedBit) == 0) {
        return CoreDispHookFunction(state->libraryDisplay_, type,
                                    reinterpret_cast<CoreHookFunction>(function), data);
    }
    const bool before = (type & kBeforePhase) != 0;
    const int functions = (before ? kBeforeFunctions : kAfterFunctions) + slot;
    const int datas = (before ? kBeforeData : kAfterData) + slot;
    return SetTableHook(this, state, type, function, data, functions, datas, false);
}

long VgaSystem::SetPassThroughHook(long display, long type, void* function, void* data,
                                   ErrorRecord& rec) {
    ScopedLock lock(surfaces_.Lock());
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return 0;
    }
    if ((type & kMultiplexedBit) == 0) {
        return CoreDispHookFunction(state->libraryDisplay_, type,
                                    reinterpret_cast<CoreHookFunction>(function), data);
    }
    const bool before = (type & kBeforePhase) != 0;
    return SetTableHook(this, state, type, function, data,
                        before ? kInternalBefore : kInternalAfter,
                        before ? kInternalBeforeData : kInternalAfterData, true);
}

void VgaSystem::DispatchHooks(const WindowEventRecord* info, void*, ErrorRecord& rec) {
    if (info == nullptr) {
        return;
    }
    const bool before = info->hookType == kBeforeType;
    if (!before && info->hookType != kAfterType) {
        return;
    }
    PhaseHook hooks[kSlots + 1] = {};
    // A command thread that waits for this thread's paint holds the lock until it is done.
    if (!TryLockBounded(surfaces_.Lock(), &AwaitedPaint::IsAwaitedThread)) {
        return;
    }
    if (const long* table = GetHookTable(&rec, info->libraryDisplay, 2)) {
        const int functions = before ? kBeforeFunctions : kAfterFunctions;
        const int datas = before ? kBeforeData : kAfterData;
        for (int i = 0; i < kSlots; ++i) {
            hooks[i].function = reinterpret_cast<WindowEventHook>(
                static_cast<uintptr_t>(table[functions + i]));
            hooks[i].data = reinterpret_cast<void*>(static_cast<uintptr_t>(table[datas + i]));
        }
        hooks[kSlots].function = reinterpret_cast<WindowEventHook>(
            static_cast<uintptr_t>(table[before ? kInternalBefore : kInternalAfter]));
        hooks[kSlots].data = reinterpret_cast<void*>(
            static_cast<uintptr_t>(table[before ? kInternalBeforeData : kInternalAfterData]));
    }
    LeaveCriticalSection(&surfaces_.Lock());
    // Called without any lock of the engine: a hook may call the driver again.
    for (const PhaseHook& hook : hooks) {
        if (hook.function != nullptr) {
            hook.function(info, hook.data);
        }
    }
}

long VgaSystem::InquireUserHook(long display, long item, void* result, int slot,
                                ErrorRecord& rec) {
    ScopedLock lock(surfaces_.Lock());
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr || slot < 0 || slot >= kSlots) {
        return -1;
    }
    const long* table = state->hookTable_;
    switch (item) {
    case 0x20000C36: Put(result, table[kBeforeFunctions + slot]); return 1;
    case 0x20000C39: Put(result, table[kBeforeData + slot]); return 1;
    case 0x10000C36: Put(result, table[kAfterFunctions + slot]); return 1;
    case 0x10000C39: Put(result, table[kAfterData + slot]); return 1;
    default:
        CoreDispInquire(state->libraryDisplay_, item, result);
        return 1;
    }
}

long VgaSystem::InquireInternalHook(long display, long item, void* result, ErrorRecord& rec) {
    ScopedLock lock(surfaces_.Lock());
    DisplayState* state = GetDisplayState(&rec, display, 1);
    if (state == nullptr) {
        return -1;
    }
    const long* table = state->hookTable_;
    switch (item) {
    case 0x20000C36: Put(result, table[kInternalBefore]); return 1;
    case 0x20000C39: Put(result, table[kInternalBeforeData]); return 1;
    case 0x10000C36: Put(result, table[kInternalAfter]); return 1;
    case 0x10000C39: Put(result, table[kInternalAfterData]); return 1;
    default:
        CoreDispInquire(state->libraryDisplay_, item, result);
        return 1;
    }
}
