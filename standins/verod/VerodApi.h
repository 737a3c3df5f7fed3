// The image-processing functions of the stand-in VEROD.DLL, exported by name, over the core's
// buffers. Results are objects of the module's own that hold two values: slot 0 the minimum
// and slot 1 the maximum that QimFindExtreme found (kind 1 the maximum, 2 the minimum, 3 both).
#pragma once

#include <windows.h>

extern "C" {

// A result object of two values; its id, also written through newId (0 when none).
long __stdcall QimAllocResult(long system, long count, long kind, long* newId);
long __stdcall QimFree(long result);
long __stdcall QimFindExtreme(long source, long result, long kind);
// Copies count values from slot first on into values.
long __stdcall QimGetResult1d(long result, long first, long count, double* values);
// destination := source op value: 0x8000 add, 0x8100 multiply, 0x8101 divide; the result is
// converted to the destination's element type, integers rounded toward zero and clamped.
long __stdcall QimArith(long source, double value, long destination, long code);

// Test controls: the calls made, one a line ("QimArith(...)"); copies and returns the length.
long __stdcall VerodTestGetLog(char* buffer, long size);
void __stdcall VerodTestClearLog(void);
}
