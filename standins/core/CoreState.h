// The stand-in core's shared state: its lock, the call log, the version it reports, injected
// failures, the per-thread pending errors and the memory blocks it handed out.
#pragma once

#include <initializer_list>
#include <string>

#include "standins/core/app/QorTestApi.h"

namespace standin {

// Set up and torn down by the DLL's process entry.
void InitState();
void FreeState();

// Holds the core's one re-entrant lock for the scope. Never held while the driver runs, so
// that commands of other threads and nested calls of the driver do not wait on each other.
class StateLock {
public:
    StateLock();
    ~StateLock();
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;
};

// One argument of a logged call.
struct Arg {
    enum Kind { kInt, kAddress, kDouble, kText } kind;
    long integer;
    const void* address;
    double real;
    const char* text;

    static Arg Int(long value) { return Arg{kInt, value, nullptr, 0.0, nullptr}; }
    static Arg Ptr(const void* value) { return Arg{kAddress, 0, value, 0.0, nullptr}; }
    static Arg Dbl(double value) { return Arg{kDouble, 0, nullptr, value, nullptr}; }
    static Arg Str(const char* value) { return Arg{kText, 0, nullptr, 0.0, value}; }
};

// Appends "name(arg, arg, ...)".
void LogCall(const char* name, std::initializer_list<Arg> args);
void LogLine(const std::string& line);
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
long CopyLog(char* buffer, long size);
void ClearLog();

double CoreVersion();
bool SetCoreVersion(double version);

// True when this call of the function is to fail; then the injected error, if any, is pending.
bool InjectedFailure(const char* function);
bool InjectFailure(const char* function, long count, long errorCode);

// The calling thread's pending error. Setting one replaces what was pending.
void SetPendingError(const QorTestError& error);
void ReportCoreError(long code, const char* text, const char* subText);
void ClearPendingError();
long PendingErrorCode();
void GetPendingError(QorTestError* error);
// Frees the calling thread's record; its thread is ending.
void FreeThreadError();

// Blocks of CoreMemAlloc, so that a free of anything else is refused and tests see leaks.
void* AllocBlock(long size);
bool FreeBlock(void* block);
long BlockCount();

// The answer a test gave for an item of the default host system; false when none was given.
bool HostSystemItem(long item, long* value);
void SetHostSystemItem(long item, long value);

// The system the library's default 0x10000000 stands for: the application's default system,
// the default host system until a test sets another.
long ApplicationDefaultSystem();
void SetApplicationDefaultSystem(long system);

// The overlay keys CoreDispOverlayKey kept, per display (CoreDisplays.cpp).
void ClearDisplayKeys();
bool DisplayKeyOf(long display, long* mode, long* condition, long* mask, long* colour);

// The window-event hooks kept for displays and the answer of QdispControlEx (CoreDisplayHooks.cpp).
void ClearWindowHooks();

// Version, log, injections, host-system answers and the calling thread's error back to a
// fresh core's.
void ResetState();

}  // namespace standin
