// The driver's hold on its own module while user windows carry its window procedures, and
// the frames of those procedures on each thread: a hold released while a driver procedure
// runs on the releasing thread is handed to the outermost such procedure, which gives it
// back only after its own code has finished (through its return stub, which lives outside
// the module), so that unloading never pulls code from under a running frame.
#pragma once

#include <windows.h>

// A new hold (LoadLibraryA of the driver's own file); null when none could be taken.
HMODULE TakeModuleHold();
// Gives a hold back: at once when no driver window procedure runs on this thread, else at the
// end of the outermost one.
void ReleaseModuleHold(HMODULE hold);

// Enters and leaves a driver window procedure on this thread; the leave of the outermost one
// answers the holds given back meanwhile (0 to 2^31), to be released after it returned.
void EnterProcedureFrame();
long LeaveProcedureFrame();

// The exported hook procedures enter through these return stubs; false when the stubs could
// not be made (no user window can then be subclassed).
bool HookStubsReady();
