// The stand-in system-hook DLL's test functions (exported by name).
#pragma once

extern "C" {
// Copies the log (one line per call: "register 0x47", "set <option> <value> <flag>",
// "unregister") into the buffer, zero-terminated; answers its full length.
int __stdcall DurezareTestLog(char* buffer, int size);
void __stdcall DurezareTestClearLog();
// Registrations not yet removed.
int __stdcall DurezareTestRegistrations();
}
