// The driver's switches in qor.ini, section "Vga", read through the Windows profile functions
// under the bare file name, so from the Windows directory.
#pragma once

#include <windows.h>

// The key's integer value; -1 when the key is absent, which keeps the built-in default.
inline long ReadVgaSetting(const char* key) {
    return static_cast<long>(GetPrivateProfileIntA("Vga", key, -1, "qor.ini"));
}

// A switch that is on when absent (-1) or non-zero.
inline bool VgaSettingOnByDefault(const char* key) { return ReadVgaSetting(key) != 0; }
