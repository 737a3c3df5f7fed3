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
// raised under the command lock. The driver is destroyed only when this count is 0, so that
// no command still running inside it is left with freed objects.
extern volatile LONG CommandsInProgress;
// A destroy that had to wait for running commands to leave.
extern volatile bool DestroyPending;

// Destroys the driver now when no command runs inside it, else when the last one leaves.
// Called under the command lock.
void RequestDriverDestroy();
// Deletes the driver when a destroy is pending and it is still without systems.
void DestroyDriverIfPending();

void ProcessAttach();
void ProcessDetach();
