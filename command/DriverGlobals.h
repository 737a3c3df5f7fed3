// Process-wide state of the command side: the driver singleton and the three locks that
// live from process attach to process detach.
#pragma once

#include <windows.h>

class VgaDriver;

extern VgaDriver* DriverSingleton;
// Serialises driver creation and destruction, the record and binding lists and the system
// table; never held while an operation runs.
extern CRITICAL_SECTION* CommandLock;
extern CRITICAL_SECTION DisplayListLock;
extern CRITICAL_SECTION PendingUnsubclassLock;
// Where the driver's own resources come from: this DLL, or QORRES.DLL in static mode.
extern HMODULE ResourceModule;
// 1 once the DLL's process entry has run; 0 when the code runs linked into a program.
extern long LoadedAsDll;

// Commands of any thread between the decoder's driver look-up and the end of their dispatch;
// raised under the command lock. The driver is destroyed only by a command that finds itself
// the only one inside it, so that no command still running is left with freed objects.
extern volatile LONG CommandsInProgress;

// The destroy step of a command that passed the destroy test: deletes the driver when it is
// still without systems and no other command runs inside it. Called under the command lock.
void DestroyDriverIfLastCommand();
// Tells the core that a command could not run for want of memory (error 202), for the
// failures that have no error record to carry them.
void ReportCommandOutOfMemory();

void ProcessAttach();
void ProcessDetach();
