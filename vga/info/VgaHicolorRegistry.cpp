// The registry source of VGA identification: the maker's Windows 9x display settings tell
// whether its 16-bit modes are 555 or 565.
#include <windows.h>

#include <cstring>

#include "vga/info/VgaInfoInternal.h"

namespace {

constexpr uint32_t kRgb15 = 0x20600;
constexpr uint32_t kRgb16 = 0x20700;
constexpr DWORD kValueRoom = 80;

// The current settings key of the maker's display drivers, under either of its product names.
constexpr const char* kSettingsKeys[] = {
    "SOFTWARE\\Ostrel\\Kantivo\\Current Settings",
    "SOFTWARE\\Ostrel\\Sarvant\\Current Settings",
};

}  // namespace

namespace vga_info {

uint32_t HicolorFormatFromRegistry() {
    HKEY key = nullptr;
    for (const char* name : kSettingsKeys) {
        if (RegOpenKeyA(HKEY_LOCAL_MACHINE, name, &key) == ERROR_SUCCESS) {
            break;
        }
        key = nullptr;
    }
    if (key == nullptr) {
        return kRgb16;
    }
    char value[kValueRoom + 1] = {};
    DWORD size = kValueRoom;
    DWORD type = 0;
    uint32_t format = kRgb16;
    if (RegQueryValueExA(key, "HicolorMode", nullptr, &type, reinterpret_cast<BYTE*>(value),
                         &size) == ERROR_SUCCESS) {
        // The stored text need not be terminated; the spare byte is.
        value[size < kValueRoom ? size : kValueRoom] = '\0';
        if (std::strcmp(value, "0") == 0) {
            format = kRgb15;
        }
    }
    RegCloseKey(key);
    return format;
}

}  // namespace vga_info
