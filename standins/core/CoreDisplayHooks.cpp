// The core's display hooks on the VGA driver's displays, and QdispControlEx.
//
// A window-event hook (types 0x20000002 before and 0x10000002 after a window event) is kept
// here per display and phase; the driver's display gets, through its hook operation 0x40B, a
// relay of the core's that turns the display window's 160-byte window block into the
// WindowEventRecord the library's hook functions receive. The other hook types pass the
// caller's function straight to the driver. A test raises a window event on a display itself
// (QorTestRaiseWindowEvent) where Wine gives none.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

#include "command/WindowEventRecord.h"
#include "standins/core/CoreState.h"
#include "standins/core/DriverLink.h"
#include "standins/core/app/ObjectIds.h"
#include "standins/core/app/QorTestApi.h"

using standin::Arg;

namespace {

constexpr uint32_t kOpDispHook = 0x040B;
constexpr long kRemoveBit = 0x4000000;
constexpr long kBeforeType = 0x20000002;
constexpr long kAfterType = 0x10000002;
constexpr DWORD kRaiseThreadWaitMs = 10000;

struct WindowHook {
    WindowEventHook function;
    void* data;
};

// Under the state lock; keyed by (library display, hook type).
std::map<std::pair<long, long>, WindowHook>& WindowHooks() {
    static std::map<std::pair<long, long>, WindowHook> hooks;
    return hooks;
}

long g_controlExStatus = 1;

bool IsVgaDisplay(long id) {
    return qor::KindOf(id) == qor::kKindDisplay && qor::SystemTypeOf(id) == qor::kTypeVga;
}

bool IsWindowType(long type) { return type == kBeforeType || type == kAfterType; }

int32_t Word(const uint8_t* block, int offset) {
    int32_t value;
    std::memcpy(&value, block + offset, sizeof(value));
    return value;
}

// Calls the display's hook of that phase, outside the state lock, so that the hook may call
// the core (and the driver) again.
void CallWindowHook(long display, long type, WindowEventRecord record) {
    WindowHook hook{nullptr, nullptr};
    {
        standin::StateLock lock;
        auto found = WindowHooks().find({display, type});
        if (found != WindowHooks().end()) {
            hook = found->second;
        }
    }
    if (hook.function != nullptr) {
        record.libraryDisplay = static_cast<int32_t>(display);
        record.hookType = static_cast<int32_t>(type);
        hook.function(&record, hook.data);
    }
}

// The function the driver's display window calls: (window block, the library display).
void __stdcall WindowEventRelay(const void* block, void* data) {
    if (block == nullptr) {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(block);
    WindowEventRecord record{};
    const long type = Word(bytes, window_block::kHookType);
    record.event = Word(bytes, window_block::kEvent);
    record.parameter = record.event == 15 ? Word(bytes, window_block::kMenuCode)
                                          : Word(bytes, window_block::kFirstValue);
    record.flags = record.event == 19 ? Word(bytes, window_block::kFirstValue) : 0;
    record.window = Word(bytes, window_block::kWindow);
    for (int i = 0; i < 4; ++i) {
        record.rect[i] = Word(bytes, window_block::kRect + 4 * i);
    }
    CallWindowHook(static_cast<long>(reinterpret_cast<intptr_t>(data)), type, record);
}

int32_t RouteHook(long display, long type, const void* function, const void* data) {
    qor::Packet700 packet(kOpDispHook, 5, static_cast<uint32_t>(qor::LocalSystemOf(display)));
    packet.PutId(0, static_cast<int32_t>(qor::LocalNumberOf(display)));
    packet.PutInt(1, static_cast<int32_t>(type));
    packet.PutAddress(2, function);
    packet.PutAddress(3, data);
    packet.PutAddress(4, nullptr);
    standin::DriverUse driver;
    return driver.Ok() ? driver.Route(packet) : qor::kStatusFailed;
}

struct RaiseRequest {
    long display;
    long type;
    WindowEventRecord record;
};

// The thread owns its request, so that a hook that outlives the wait still reads it.
DWORD WINAPI RaiseThread(void* parameter) {
    const auto* request = static_cast<const RaiseRequest*>(parameter);
    CallWindowHook(request->display, request->type, request->record);
    delete request;
    return 0;
}

}  // namespace

namespace standin {

void ClearWindowHooks() {
    StateLock lock;
    WindowHooks().clear();
    g_controlExStatus = 1;
}

}  // namespace standin

extern "C" long QOR_CALL CoreDispHookFunction(long display, long type, CoreHookFunction function,
                                              void* userData) {
    standin::LogCall("CoreDispHookFunction",
                     {Arg::Int(display), Arg::Int(type),
                      Arg::Ptr(reinterpret_cast<const void*>(function)), Arg::Ptr(userData)});
    if (standin::InjectedFailure("CoreDispHookFunction")) {
        return -1;
    }
    if (!IsVgaDisplay(display)) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_NOT_SUPPORTED,
                                 "Only displays of the VGA driver are modelled.",
                                 "CoreDispHookFunction");
        return -1;
    }
    const long base = type & ~kRemoveBit;
    if (!IsWindowType(base)) {
        return RouteHook(display, type, reinterpret_cast<const void*>(function), userData);
    }
    const bool remove = (type & kRemoveBit) != 0 || function == nullptr;
    if (remove) {
        const int32_t status = RouteHook(display, base | kRemoveBit, nullptr, nullptr);
        standin::StateLock lock;
        WindowHooks().erase({display, base});
        return status;
    }
    {
        standin::StateLock lock;
        WindowHooks()[{display, base}] =
            WindowHook{reinterpret_cast<WindowEventHook>(function), userData};
    }
    return RouteHook(display, base, reinterpret_cast<const void*>(&WindowEventRelay),
                     reinterpret_cast<const void*>(static_cast<intptr_t>(display)));
}

extern "C" long QOR_CALL QorTestRaiseWindowEvent(long display, long type,
                                                 const WindowEventRecord* record,
                                                 long onNewThread) {
    const WindowEventRecord given = record != nullptr ? *record : WindowEventRecord{};
    if (onNewThread == 0) {
        CallWindowHook(display, type, given);
        return static_cast<long>(GetCurrentThreadId());
    }
    auto* request = new RaiseRequest{display, type, given};
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &RaiseThread, request, 0, &id);
    if (thread == nullptr) {
        delete request;
        return 0;
    }
    const DWORD waited = WaitForSingleObject(thread, kRaiseThreadWaitMs);
    CloseHandle(thread);
    return waited == WAIT_OBJECT_0 ? static_cast<long>(id) : 0;
}

extern "C" long QOR_CALL QorTestSetControlExStatus(long status) {
    standin::StateLock lock;
    g_controlExStatus = status;
    return 1;
}

// Exported by name only: the driver finds it with GetProcAddress. The stand-in does not model
// what the core does with the items; it answers the status a test set.
extern "C" long QOR_CALL QdispControlEx(long display, long item, double value) {
    standin::LogCall("QdispControlEx", {Arg::Int(display), Arg::Int(item), Arg::Dbl(value)});
    standin::StateLock lock;
    return g_controlExStatus;
}
