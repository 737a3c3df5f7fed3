// The application side of the stand-in core, for tests and the demo: commands sent to the
// driver's decoder through the core the way the core sends them, and the core's test
// controls. Ids here are the driver's own (system 1 to 16), as they travel in packets; the
// core's library-wide ids are those of CoreSysAlloc and ObjectIds.h.
#pragma once

#include <cstdint>
#include <string>

#include "standins/core/app/CommandPacket.h"
#include "standins/core/app/QorTestApi.h"

namespace qor::app {

// ---- Commands to the driver

// A driver's decoder: the one the stand-in core loaded, or one linked into a test.
using Decoder = void(__stdcall*)(void* packet);

struct SystemAllocation {
    int32_t status;
    long id;  // the driver's new system id, 0 when none
};

struct DisplayAllocation {
    int32_t status;
    long id;  // the driver's new display id on the system, 0 when none
};

// The calling thread's error as the driver holds it: kinds 1 and 2 of the fetch. Kind 3 (the
// module name) is apart because it may destroy a driver that has no system left.
struct DriverError {
    int32_t status;  // of the kind-1 fetch
    long code;
    long subCodes[3];
    std::string message;
    std::string subMessages[3];
};

// Commands sent to one decoder. Each returns the command's status word (or -1 when nothing
// could be sent).
class Commands {
public:
    // Without a decoder, through the stand-in core (QorTestSendPacket).
    explicit Commands(Decoder decoder = nullptr) : decoder_(decoder) {}

    // Hands the packet to the decoder; false when the driver could not be loaded.
    bool Send(void* packet) const;
    bool Send(Packet700& packet) const { return Send(packet.Data()); }
    bool Send(Packet610& packet) const { return Send(packet.Data()); }

    SystemAllocation AllocVgaSystem(long deviceNumber = 0, long flags = 0) const;
    int32_t FreeVgaSystem(long system) const;
    int32_t InquireSystem(long system, long item, void* result) const;
    int32_t ControlSystem(long system, long item, long value) const;
    // Display commands on a system of the driver; ids are the driver's own.
    DisplayAllocation AllocDisplay(long system, const char* format, long displayNumber,
                                   long initFlags) const;
    int32_t FreeDisplay(long system, long display) const;
    // Buffer 0 deselects.
    int32_t SelectDisplay(long system, long display, long buffer, long extra = 0) const;
    int32_t InquireDisplay(long system, long display, long item, void* result) const;
    int32_t UpdateDisplay(long system, long display, long x, long y, long sizeX,
                          long sizeY) const;
    int32_t ControlDisplay(long system, long display, long item, long value) const;
    int32_t ControlDisplayDouble(long system, long display, long item, double value) const;
    int32_t SetDisplayKey(long system, long display, long mode, long condition, long mask,
                          long colour) const;
    // Remote display functions, with their parameters as the core passes them: 0x6001 and
    // 0x6002 name the display through a request block (RemoteRequest.h), the others by id.
    // 0x6001: the buffer handed out without a window (0 ends that); the address of the
    // display's information block is written to `block`.
    int32_t SelectWithoutWindow(long system, long display, long buffer, int32_t* block) const;
    // 0x6002: a hook function of the display; the display's id is written to `answer`.
    int32_t RemoteHook(long system, long display, long type, const void* function, void* data,
                       int32_t* answer) const;
    // 0x6004 and 0x6006: a display control and inquiry.
    int32_t RemoteControl(long system, long display, long item, long value) const;
    int32_t RemoteInquire(long system, long display, long item, void* result) const;
    // 0x6005: the screen rectangle (x, y, width, height) into the shown buffer at (destX, destY).
    int32_t CopyScreen(long system, long display, long x, long y, long width, long height,
                       long destX, long destY) const;
    // 0x6007: the region of interest; 0x6008: the window's title.
    int32_t SetRoi(long system, long display, long x, long y, long width, long height) const;
    int32_t SetTitle(long system, long display, const char* title) const;
    // OP_DRV_INQUIRE of a type, the result written at the address.
    int32_t InquireDriver(long type, void* result) const;
    // OP_DRV_GET_ERROR of a kind with its four result addresses.
    int32_t FetchError(long kind, void* address1, void* address2 = nullptr,
                       void* address3 = nullptr, void* address4 = nullptr) const;
    DriverError FetchDriverError() const;
    std::string FetchErrorModule() const;
    // OP_DRV_RELEASE, which the driver never answers: the status word the packet still holds
    // afterwards (statusBefore unless something wrote it).
    int32_t ReleaseCaller(long key, long flags, int32_t statusBefore = kStatusDone) const;

private:
    int32_t SendForStatus(Packet700& packet) const;

    Decoder decoder_;
};

// The same commands through the stand-in core.
inline bool Send(void* packet) { return Commands().Send(packet); }
inline bool Send(Packet700& packet) { return Commands().Send(packet); }
inline bool Send(Packet610& packet) { return Commands().Send(packet); }
inline SystemAllocation AllocVgaSystem(long deviceNumber = 0, long flags = 0) {
    return Commands().AllocVgaSystem(deviceNumber, flags);
}
inline int32_t FreeVgaSystem(long system) { return Commands().FreeVgaSystem(system); }
inline int32_t InquireSystem(long system, long item, void* result) {
    return Commands().InquireSystem(system, item, result);
}
inline int32_t ControlSystem(long system, long item, long value) {
    return Commands().ControlSystem(system, item, value);
}
inline int32_t InquireDriver(long type, void* result) { return Commands().InquireDriver(type, result); }
inline int32_t FetchError(long kind, void* address1, void* address2 = nullptr,
                          void* address3 = nullptr, void* address4 = nullptr) {
    return Commands().FetchError(kind, address1, address2, address3, address4);
}
inline DriverError FetchDriverError() { return Commands().FetchDriverError(); }
inline std::string FetchErrorModule() { return Commands().FetchErrorModule(); }
inline void ReleaseCaller(long key, long flags) { Commands().ReleaseCaller(key, flags); }

// ---- The stand-in core

void ResetCore();
bool SetCoreVersion(double version);
std::string CoreLog();
void ClearCoreLog();
bool InjectCoreFailure(const char* function, long count,
                       long errorCode = QOR_STANDIN_ERROR_INJECTED);
QorTestError PendingCoreError();
QorTestState CoreState();
// Unpins the driver that Send loaded; it goes once no VGA system of the core is left.
void ReleaseDriver();

}  // namespace qor::app
