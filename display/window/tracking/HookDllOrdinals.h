// The exports of the system-hook DLL DUREZARE.dll, imported by ordinal only. The build turns
// this table into the driver's import library and the stand-in DLL's exports.
// X(name, ordinal, argument bytes)
#pragma once

#define DIVEDU_HOOK_DLL_ORDINALS(X)   \
    X(HookDllRegister,   100, 32)     \
    X(HookDllUnregister, 101,  4)     \
    X(HookDllSetOption,  102, 16)     \
    X(HookDllGetOption,  103, 16)
