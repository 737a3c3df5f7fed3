// Priority levels 1 to 31 of a display's window thread, as one number for the process's
// priority class and the thread's priority within it.
#pragma once

#include <windows.h>

class ErrorRecord;

// Sets the process's class first, then the thread's priority; level 32 and above change
// nothing, and a level of the idle class without a thread priority of its own leaves the
// thread's alone.
void SetThreadPriorityLevel(HANDLE thread, long level, ErrorRecord* rec);
// The level of the current class and the thread's priority; 0 for a pair no level gives.
long GetThreadPriorityLevel(HANDLE thread, ErrorRecord* rec);
// Major version, minor version, build number and platform code (2 Win32s, 3 Windows 9x,
// 4 Windows NT, 0 other) into the four words; the same address.
long* ReadOsVersionRecord(long* words);
