// Test-only controls of the stand-in core QOR.DLL, exported by name at ordinals of their own
// (qor-test-exports.def). The core's own functions are in command/CoreApi.h.
#pragma once

#include "command/CoreApi.h"

// Error codes of the stand-in core itself (the driver's codes stay below 9000).
constexpr long QOR_STANDIN_ERROR_NOT_SUPPORTED = 9001;  // a call the stand-in does not model
constexpr long QOR_STANDIN_ERROR_INVALID_ID = 9002;     // no object of that kind has that id
constexpr long QOR_STANDIN_ERROR_DRIVER = 9003;         // DIVEDU.DLL could not be loaded
constexpr long QOR_STANDIN_ERROR_ARGUMENT = 9004;       // a device name, size or block it refuses
constexpr long QOR_STANDIN_ERROR_INJECTED = 9005;       // the usual code of an injected failure

// Where a pending error came from.
constexpr long QOR_ERROR_FROM_REPORT = 1;  // CoreErrReport
constexpr long QOR_ERROR_FROM_DRIVER = 2;  // fetched from the driver after a nested command
constexpr long QOR_ERROR_FROM_CORE = 3;    // the stand-in's own, injected failures included

extern "C" {

// The calling thread's pending error. Texts are cut to 127 characters. From CoreErrReport:
// text and subTexts[0] are its two texts. From the driver: its code, sub-codes, message and
// sub-messages (kinds 1 and 2 of the error fetch).
struct QorTestError {
    long code;
    long subCodes[3];
    long source;  // QOR_ERROR_FROM_..., 0 when none is pending
    long scope;   // CoreErrReport's first argument
    char text[128];
    char subTexts[3][128];
};

struct QorTestState {
    double coreVersion;
    long driverLoaded;      // DIVEDU.DLL is loaded by the core
    long driverPinned;      // held by QorTestSendPacket until QorTestReleaseDriver or reset
    long vgaSystems;        // VGA systems allocated through CoreSysAlloc and not yet freed
    long callsInDriver;     // calls of the driver's decoder in progress, all threads
    long memoryBlocks;      // CoreMemAlloc blocks not yet freed
};

// 4.0, 4.9, 5.0, 6.1, 6.12 or 7.0 (the default): 1, and CoreAppInquire(1) answers it from now
// on. Any other value: 0, the version stays.
long QOR_CALL QorTestSetCoreVersion(double version);

// The log: one line per core call with its arguments, one per error that becomes pending or
// is cleared ("error: ..."), one per command routed into the driver and per load or unload of
// the driver ("driver: ..."). Integers print in decimal when below 100000 in size, else as
// 0x%08lX; addresses as 0x%08lX (null as 0), doubles with %g, texts quoted. For example
//   CoreSysInquire(0x10000001, 2000, 0x0022FE10)
//   driver: 0x0001 on system 0 -> status 3
//   error: 237 (0, 0, 0) from driver: "Cannot allocate system: ..." "" "" ""
// Copies the log (cut to size - 1, terminated) and returns its whole length.
long QOR_CALL QorTestGetLog(char* buffer, long size);
void QOR_CALL QorTestClearLog(void);

// The next count calls of the named core function fail at once: 0, -1 or null as the function
// fails, 0 written through an out-id address, nothing else written, the driver not called.
// A non-zero errorCode also becomes the calling thread's pending error. CoreErrGetCode and
// CoreErrReport cannot be made to fail. 1, or 0 for a name that is no core function; a count
// of 0 cancels.
long QOR_CALL QorTestInjectFailure(const char* function, long count, long errorCode);

// The calling thread's pending error into *error (when not null); returns its code.
long QOR_CALL QorTestGetError(QorTestError* error);
void QOR_CALL QorTestGetState(QorTestState* state);

// Calls the driver's decoder with the packet on this thread, as the core does, loading the
// driver first when needed. The driver then stays loaded (pinned) until QorTestReleaseDriver
// or QorTestReset. 1 when sent, 0 when the driver could not be loaded (QOR_STANDIN_ERROR_DRIVER
// pending).
long QOR_CALL QorTestSendPacket(void* packet);
// Unpins the driver; it is unloaded once no VGA system and no call into it is left.
void QOR_CALL QorTestReleaseDriver(void);

// Back to a fresh core: version 7.0, empty log, no injected failures, no pending error for the
// calling thread, the core's VGA systems forgotten and the driver unpinned, so that it is
// unloaded (and its state with it) once no call runs inside it.
void QOR_CALL QorTestReset(void);

}  // extern "C"
