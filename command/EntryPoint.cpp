// The driver's front door: the exported decoder, the DLL's process entry and the
// process-wide state they own.
#include <windows.h>

#include <new>

#include "command/CommandContext.h"
#include "command/CoreApi.h"
#include "command/CriticalSection.h"
#include "command/Dispatcher.h"
#include "command/DriverGlobals.h"
#include "command/FunctionCodes.h"
#include "command/SystemCall.h"
#include "vga/driver/VgaDriver.h"
#include "vga/driver/VgaErrorMessages.h"

VgaDriver* DriverSingleton = nullptr;
CRITICAL_SECTION* CommandLock = nullptr;
CRITICAL_SECTION DisplayListLock;
CRITICAL_SECTION PendingUnsubclassLock;
HMODULE ResourceModule = nullptr;
long LoadedAsDll = 0;
volatile LONG CommandsInProgress = 0;

namespace {
// "Not enough host memory."
constexpr long kErrorNoHostMemory = 202;
// Static mode (the driver linked into a program, without DLL notifications) sets the locks up
// once and keeps them for the life of the process: commands of several threads may arrive at
// once, and attach and detach would not be serialised between them.
volatile LONG StaticModeAttached = 0;
}  // namespace

void ProcessAttach() {
    CommandLock = new (std::nothrow) CRITICAL_SECTION;
    if (CommandLock != nullptr) {
        InitializeCriticalSection(CommandLock);
    }
    InitializeCriticalSection(&DisplayListLock);
    InitializeCriticalSection(&PendingUnsubclassLock);
    if (LoadedAsDll == 0) {
        ResourceModule = LoadLibraryA("QORRES.DLL");
    }
}

void ProcessDetach() {
    // A driver that still exists may still be in use by a thread the loader has not stopped:
    // its locks stay.
    if (DriverSingleton != nullptr) {
        return;
    }
    if (CommandLock != nullptr) {
        DeleteCriticalSection(CommandLock);
        delete CommandLock;
        CommandLock = nullptr;
    }
    DeleteCriticalSection(&DisplayListLock);
    DeleteCriticalSection(&PendingUnsubclassLock);
    if (LoadedAsDll == 0 && ResourceModule != nullptr) {
        FreeLibrary(ResourceModule);
        ResourceModule = nullptr;
    }
}

void DestroyDriverIfLastCommand() {
    // Another command still inside the driver keeps it, and keeps its thread's record with the
    // error that command may not have fetched yet; it does not destroy the driver when it
    // leaves either, unless it passes the destroy test itself.
    if (CommandsInProgress != 1 || DriverSingleton == nullptr ||
        DriverSingleton->CountSystems() != 0) {
        return;
    }
    VgaDriver* driver = DriverSingleton;
    DriverSingleton = nullptr;
    delete driver;
}

CallbackSystemCall::CallbackSystemCall(const InstanceTables* system) {
    if (CommandLock == nullptr || system == nullptr) {
        return;
    }
    ScopedLock lock(*CommandLock);
    if (DriverSingleton == nullptr) {
        return;
    }
    system_ = DriverSingleton->AcquireSystemAt(system);
    if (system_ != nullptr) {
        driver_ = DriverSingleton;
        InterlockedIncrement(&CommandsInProgress);
    }
}

CallbackSystemCall::~CallbackSystemCall() {
    if (system_ != nullptr) {
        // A system freed meanwhile is deleted here, while the driver is still counted busy.
        driver_->ReleaseSystem(system_);
        InterlockedDecrement(&CommandsInProgress);
    }
}

void ReportCommandOutOfMemory() {
    CoreErrReport(0, kErrorNoHostMemory, FindErrorMessages(kErrorNoHostMemory).message, nullptr,
                  0, 0);
}

namespace {

// Creates the driver when there is none; false (and status -1) when that fails.
bool EnsureDriver(CommandContext& context) {
    if (DriverSingleton != nullptr) {
        return true;
    }
    long status = 0;
    VgaDriver* driver = new (std::nothrow) VgaDriver(&status);
    if (driver == nullptr) {
        // The constructor reports its own failures to the core; this one it never saw.
        ReportCommandOutOfMemory();
    } else if (status != 0) {
        delete driver;
        driver = nullptr;
    }
    DriverSingleton = driver;
    if (driver == nullptr) {
        context.SetStatus(STATUS_NOT_SUPPORTED);
        return false;
    }
    return true;
}

void RunCommand(CommandContext& context) {
    ErrorRecord* record = nullptr;
    {
        ScopedLock lock(*CommandLock);
        if (!EnsureDriver(context)) {
            return;
        }
        const uint32_t opcode = context.GetFunctionCode() & OPCODE_MASK;
        if (opcode == OP_DRV_RELEASE) {
            ParamStream& stream = *context.Stream();
            const long key = context.GetIdParam(0);
            const long flags = context.GetIntParam(1);
            if (!stream.IsMalformed() && !stream.HasReadFault()) {
                DriverSingleton->ReleaseCallerResources(key, flags);
            }
            return;
        }
        const long systemKey = opcode == OP_SYS_ALLOC ? 0 : static_cast<long>(context.GetSystemId());
        record = DriverSingleton->GetThreadErrorRecord(systemKey, context.GetBindingKey());
        if (record == nullptr) {
            // Without a record the operation would have nowhere to report.
            ReportCommandOutOfMemory();
            context.SetStatus(STATUS_NOT_SUPPORTED);
            return;
        }
        InterlockedIncrement(&CommandsInProgress);
    }
    DispatchCommand(&DriverSingleton, context, *record);
    InterlockedDecrement(&CommandsInProgress);
}

}  // namespace

extern "C" void __stdcall QDVgaCommandDecoder(void* packet) {
    if (packet == nullptr) {
        return;
    }
    if (LoadedAsDll == 0 && InterlockedCompareExchange(&StaticModeAttached, 1, 0) == 0) {
        ProcessAttach();
    }
    const int format = *static_cast<const int16_t*>(packet);
    // The context lives for this call only; on the stack it costs no allocation.
    CommandContext context(packet, format);
    if (context.Stream() == nullptr) {
        return;
    }
    if (CommandLock == nullptr) {
        // Static mode whose attach found no memory for the command lock: nothing can run
        // safely without it.
        ReportCommandOutOfMemory();
        context.SetStatus(STATUS_NOT_SUPPORTED);
        return;
    }
    RunCommand(context);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    ResourceModule = instance;
    LoadedAsDll = 1;
    if (reason == DLL_PROCESS_ATTACH) {
        ProcessAttach();
        if (CommandLock == nullptr) {
            return FALSE;
        }
    } else if (reason == DLL_PROCESS_DETACH) {
        ProcessDetach();
    }
    return TRUE;
}
