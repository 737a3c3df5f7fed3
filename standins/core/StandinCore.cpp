// The stand-in core QOR.DLL: the application, error, object-id, system and memory calls, and
// the test controls. Calls on the default host system are answered here; calls on a VGA
// system go into DIVEDU.DLL as nested commands on the calling thread. Buffers are in
// CoreBuffers.cpp, PCI in CorePci.cpp.

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "standins/core/BufferStore.h"
#include "standins/core/CorePci.h"
#include "standins/core/CoreState.h"
#include "standins/core/DriverLink.h"
#include "standins/core/PhysicalMap.h"
#include "standins/core/hosting/HostedBoards.h"
#include "standins/core/app/CommandPacket.h"
#include "standins/core/app/ObjectIds.h"
#include "standins/core/app/QorTestApi.h"

using standin::Arg;

namespace {

constexpr char kVgaDeviceName[] = "\\\\.\\Q_SYSTEM_VGA";
constexpr long kInquireSystemType = 2000;
constexpr long kErrorItemCode = 13;
constexpr long kTimerWait = 6;
// The physical address of the host address in the word the caller gives.
constexpr long kInquireHostToPhysical = 1018;

// Virtual time: waits add to a clock and return at once. Under the state lock.
bool g_virtualTime = false;
uint64_t g_virtualMicroseconds = 0;

bool IsVgaSystem(long id) {
    return qor::KindOf(id) == qor::kKindSystem && qor::SystemTypeOf(id) == qor::kTypeVga;
}

void StoreLong(void* at, long value) { std::memcpy(at, &value, sizeof value); }

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        standin::InitState();
        break;
    case DLL_THREAD_DETACH:
        standin::FreeThreadError();
        break;
    case DLL_PROCESS_DETACH:
        standin::FreeThreadError();
        // At process exit other threads may still hold the lock when they were cut off.
        if (reserved == nullptr) {
            standin::FreeState();
        }
        break;
    default:
        break;
    }
    return TRUE;
}

// ---- Application

extern "C" long QOR_CALL CoreAppInquire(long item, double* result) {
    standin::LogCall("CoreAppInquire", {Arg::Int(item), Arg::Ptr(result)});
    if (standin::InjectedFailure("CoreAppInquire")) {
        return 0;
    }
    // The version is the only item the driver asks; every other item answers 0.
    const double value = item == 1 ? standin::CoreVersion() : 0.0;
    if (result != nullptr) {
        *result = value;
    }
    return static_cast<long>(value);
}

extern "C" long QOR_CALL CoreAppTimer(long operation, double* seconds) {
    standin::LogCall("CoreAppTimer",
                     {Arg::Int(operation), seconds ? Arg::Dbl(*seconds) : Arg::Ptr(nullptr)});
    if (standin::InjectedFailure("CoreAppTimer")) {
        return -1;
    }
    if (operation != kTimerWait || seconds == nullptr) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_NOT_SUPPORTED,
                                 "Not supported by the stand-in core.", "CoreAppTimer");
        return -1;
    }
    {
        standin::StateLock lock;
        if (g_virtualTime) {
            if (*seconds > 0.0) {
                g_virtualMicroseconds += static_cast<uint64_t>(std::llround(*seconds * 1e6));
            }
            return 1;
        }
    }
    if (*seconds > 0.0) {
        Sleep(static_cast<DWORD>(std::ceil(*seconds * 1000.0)));
    }
    return 1;
}

extern "C" void QOR_CALL QorTestSetVirtualTime(long on) {
    standin::StateLock lock;
    g_virtualTime = on != 0;
    g_virtualMicroseconds = 0;
}

extern "C" unsigned long long QOR_CALL QorTestVirtualMicroseconds(void) {
    standin::StateLock lock;
    return g_virtualMicroseconds;
}

// ---- Errors

extern "C" long QOR_CALL CoreErrGetCode(long item, long reserved) {
    standin::LogCall("CoreErrGetCode", {Arg::Int(item), Arg::Int(reserved)});
    return item == kErrorItemCode ? standin::PendingErrorCode() : 0;
}

extern "C" long QOR_CALL CoreErrReport(long scope, long code, const char* text,
                                       const char* subText, long reserved1, long reserved2) {
    standin::LogCall("CoreErrReport", {Arg::Int(scope), Arg::Int(code), Arg::Str(text),
                                       Arg::Str(subText), Arg::Int(reserved1),
                                       Arg::Int(reserved2)});
    if (code == 0) {
        standin::ClearPendingError();
        return 1;
    }
    QorTestError error{};
    error.code = code;
    error.source = QOR_ERROR_FROM_REPORT;
    error.scope = scope;
    if (text != nullptr) {
        lstrcpynA(error.text, text, sizeof error.text);
    }
    if (subText != nullptr) {
        lstrcpynA(error.subTexts[0], subText, sizeof error.subTexts[0]);
    }
    standin::SetPendingError(error);
    return 1;
}

// ---- Object ids (ObjectIds.h documents the scheme)

extern "C" long QOR_CALL CoreObjLocalId(long libraryId) {
    standin::LogCall("CoreObjLocalId", {Arg::Int(libraryId)});
    if (standin::InjectedFailure("CoreObjLocalId")) {
        return 0;
    }
    return qor::LocalNumberOf(libraryId);
}

extern "C" long QOR_CALL CoreObjLibraryId(long systemType, long localSystem, long kind,
                                          long localNumber) {
    standin::LogCall("CoreObjLibraryId", {Arg::Int(systemType), Arg::Int(localSystem),
                                          Arg::Int(kind), Arg::Int(localNumber)});
    if (standin::InjectedFailure("CoreObjLibraryId")) {
        return 0;
    }
    const long id = qor::MakeLibraryId(systemType, localSystem, kind, localNumber);
    if (id == 0) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_ARGUMENT, "No library id for that object.",
                                 "CoreObjLibraryId");
    }
    return id;
}

extern "C" long QOR_CALL CoreObjInquireKind(long reserved, long libraryId) {
    standin::LogCall("CoreObjInquireKind", {Arg::Int(reserved), Arg::Int(libraryId)});
    if (standin::InjectedFailure("CoreObjInquireKind")) {
        return -1;
    }
    return qor::KindOf(libraryId);
}

// ---- Systems

extern "C" long QOR_CALL CoreSysAlloc(const char* deviceName, long deviceNumber, long flags,
                                      long* newId) {
    standin::LogCall("CoreSysAlloc", {Arg::Str(deviceName), Arg::Int(deviceNumber),
                                      Arg::Int(flags), Arg::Ptr(newId)});
    if (newId != nullptr) {
        *newId = 0;
    }
    if (standin::InjectedFailure("CoreSysAlloc")) {
        return 0;
    }
    if (deviceName == nullptr || lstrcmpiA(deviceName, kVgaDeviceName) != 0) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_ARGUMENT,
                                 "Cannot allocate system: the stand-in core knows only VGA.",
                                 deviceName);
        return 0;
    }
    qor::Packet700 packet(qor::kOpSysAlloc, 3);
    packet.PutInt(0, deviceNumber);
    packet.PutInt(1, flags);
    packet.PutIdOut(2, 0);
    standin::DriverUse driver;
    if (!driver.Ok()) {
        return 0;
    }
    const int32_t status = driver.Route(packet);
    const long local = packet.GetInt(2);
    if (status == qor::kStatusFailed || local == 0) {
        return 0;
    }
    const long id = qor::MakeLibraryId(qor::kTypeVga, local, qor::kKindSystem, local);
    if (id == 0) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_INVALID_ID,
                                 "The driver answered a system id the core cannot name.",
                                 "CoreSysAlloc");
        return 0;
    }
    standin::AddVgaSystem(id);
    if (newId != nullptr) {
        *newId = id;
    }
    return id;
}

extern "C" long QOR_CALL CoreSysFree(long system) {
    standin::LogCall("CoreSysFree", {Arg::Int(system)});
    if (standin::InjectedFailure("CoreSysFree")) {
        return -1;
    }
    if (system == qor::kDefaultHostSystem) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_ARGUMENT,
                                 "The default host system cannot be freed.", "CoreSysFree");
        return -1;
    }
    if (!IsVgaSystem(system)) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_INVALID_ID, "Invalid system id.",
                                 "CoreSysFree");
        return -1;
    }
    qor::Packet700 packet(qor::kOpSysFree, 0, static_cast<uint32_t>(qor::LocalNumberOf(system)));
    standin::DriverUse driver;
    if (!driver.Ok()) {
        return -1;
    }
    const int32_t status = driver.Route(packet);
    // Status 3 is a free done with an error recorded; only -1 keeps the system allocated.
    if (status != qor::kStatusFailed) {
        standin::ForgetVgaBuffersOf(system);
        standin::RemoveVgaSystem(system);
    }
    return status;
}

extern "C" long QOR_CALL CoreSysInquire(long system, long item, void* result) {
    standin::LogCall("CoreSysInquire", {Arg::Int(system), Arg::Int(item), Arg::Ptr(result)});
    if (standin::InjectedFailure("CoreSysInquire")) {
        return 0;
    }
    if (system == qor::kDefaultHostSystem) {
        long value = item == kInquireSystemType ? qor::kTypeHost : 0;
        if (item == kInquireHostToPhysical && result != nullptr) {
            uint32_t host;
            std::memcpy(&host, result, sizeof host);
            value = static_cast<long>(standin::HostToPhysical(host));
        }
        standin::HostSystemItem(item, &value);
        if (result != nullptr) {
            StoreLong(result, value);
        }
        return value;
    }
    if (!IsVgaSystem(system)) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_INVALID_ID, "Invalid system id.",
                                 "CoreSysInquire");
        return 0;
    }
    // The value is also the call's result, so the driver always gets somewhere to write it.
    long own[4] = {0, 0, 0, 0};
    void* to = result != nullptr ? result : own;
    qor::Packet700 packet(qor::kOpSysInquire, 2,
                          static_cast<uint32_t>(qor::LocalNumberOf(system)));
    packet.PutInt(0, item);
    packet.PutAddress(1, to, qor::kAttributeOut);
    standin::DriverUse driver;
    if (!driver.Ok()) {
        return 0;
    }
    if (driver.Route(packet) == qor::kStatusFailed) {
        return 0;
    }
    long value;
    std::memcpy(&value, to, sizeof value);
    return value;
}

extern "C" long QOR_CALL CoreSysControl(long system, long item, long value) {
    standin::LogCall("CoreSysControl", {Arg::Int(system), Arg::Int(item), Arg::Int(value)});
    if (standin::InjectedFailure("CoreSysControl")) {
        return -1;
    }
    if (system == qor::kDefaultHostSystem) {
        // The host system has no controls that the stand-in models; each is taken as done.
        return 1;
    }
    if (!IsVgaSystem(system)) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_INVALID_ID, "Invalid system id.",
                                 "CoreSysControl");
        return -1;
    }
    qor::Packet700 packet(qor::kOpSysControl, 2,
                          static_cast<uint32_t>(qor::LocalNumberOf(system)));
    packet.PutInt(0, item);
    packet.PutInt(1, value);
    standin::DriverUse driver;
    if (!driver.Ok()) {
        return -1;
    }
    return driver.Route(packet);
}

// ---- Memory

extern "C" void* QOR_CALL CoreMemAlloc(long size, long flags) {
    standin::LogCall("CoreMemAlloc", {Arg::Int(size), Arg::Int(flags)});
    if (standin::InjectedFailure("CoreMemAlloc")) {
        return nullptr;
    }
    void* block = size > 0 ? standin::AllocBlock(size) : nullptr;
    if (block == nullptr) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_ARGUMENT, "Cannot allocate memory.",
                                 "CoreMemAlloc");
    }
    return block;
}

extern "C" long QOR_CALL CoreMemFree(void* address) {
    standin::LogCall("CoreMemFree", {Arg::Ptr(address)});
    if (standin::InjectedFailure("CoreMemFree")) {
        return -1;
    }
    if (!standin::FreeBlock(address)) {
        standin::ReportCoreError(QOR_STANDIN_ERROR_ARGUMENT, "Not a block of the core.",
                                 "CoreMemFree");
        return -1;
    }
    return 1;
}

// ---- Test controls

extern "C" long QOR_CALL QorTestSetCoreVersion(double version) {
    return standin::SetCoreVersion(version) ? 1 : 0;
}

extern "C" long QOR_CALL QorTestGetLog(char* buffer, long size) {
    return standin::CopyLog(buffer, size);
}

extern "C" void QOR_CALL QorTestClearLog(void) { standin::ClearLog(); }

extern "C" long QOR_CALL QorTestInjectFailure(const char* function, long count, long errorCode) {
    return standin::InjectFailure(function, count, errorCode) ? 1 : 0;
}

extern "C" long QOR_CALL QorTestGetError(QorTestError* error) {
    standin::GetPendingError(error);
    return standin::PendingErrorCode();
}

extern "C" void QOR_CALL QorTestGetState(QorTestState* state) {
    if (state == nullptr) {
        return;
    }
    *state = QorTestState{};
    state->coreVersion = standin::CoreVersion();
    state->memoryBlocks = standin::BlockCount();
    standin::GetDriverState(state);
}

extern "C" long QOR_CALL QorTestSendPacket(void* packet) {
    standin::DriverUse driver;
    if (!driver.Ok()) {
        return 0;
    }
    standin::PinDriver();
    driver.Send(packet);
    return 1;
}

extern "C" void QOR_CALL QorTestReleaseDriver(void) { standin::UnpinDriver(); }

extern "C" void QOR_CALL QorTestSetHostSystemItem(long item, long value) {
    standin::SetHostSystemItem(item, value);
}

extern "C" void QOR_CALL QorTestSetDecoder(void(__stdcall* decoder)(void* packet)) {
    standin::SetTestDecoder(decoder);
}

extern "C" void QOR_CALL QorTestReset(void) {
    standin::SetTestDecoder(nullptr);
    standin::ForgetVgaSystems();
    standin::UnpinDriver();
    standin::FreeAllHostBuffers();
    standin::ClearHooks();
    standin::hosting::UnhostAll();
    standin::ClearPhysicalMap();
    standin::ClearPciBus();
    QorTestSetVirtualTime(0);
    standin::ClearDisplayKeys();
    standin::ClearWindowHooks();
    standin::ResetState();
}
