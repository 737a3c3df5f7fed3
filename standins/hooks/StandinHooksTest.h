// The stand-in system-hook DLL's test functions, found by name in the loaded DLL (the driver
// imports it; a test reaches it while the driver is loaded).
#pragma once

#include <windows.h>

namespace durezare_test {

template <typename F>
F Find(const char* name) {
    HMODULE module = GetModuleHandleA("DUREZARE.dll");
    return module != nullptr ? reinterpret_cast<F>(GetProcAddress(module, name)) : nullptr;
}

}  // namespace durezare_test

// Copies the log (one line per call: "register 0x47", "set <option> <value> <flag>",
// "unregister") into the buffer, zero-terminated; answers its full length.
inline int DurezareTestLog(char* buffer, int size) {
    auto f = durezare_test::Find<int(WINAPI*)(char*, int)>("DurezareTestLog");
    return f != nullptr ? f(buffer, size) : -1;
}
inline void DurezareTestClearLog() {
    auto f = durezare_test::Find<void(WINAPI*)()>("DurezareTestClearLog");
    if (f != nullptr) {
        f();
    }
}
// Registrations not yet removed.
inline int DurezareTestRegistrations() {
    auto f = durezare_test::Find<int(WINAPI*)()>("DurezareTestRegistrations");
    return f != nullptr ? f() : -1;
}
