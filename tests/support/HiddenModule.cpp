#include "support/HiddenModule.h"

namespace test {
namespace {

using LoadFn = HMODULE(WINAPI*)(LPCSTR);
const char* volatile g_hidden = nullptr;
LoadFn g_load = &LoadLibraryA;

HMODULE WINAPI HidingLoadLibraryA(LPCSTR name) {
    const char* hidden = g_hidden;
    if (hidden != nullptr && name != nullptr && lstrcmpiA(name, hidden) == 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return g_load(name);
}

}  // namespace

HiddenModule::HiddenModule(const char* name)
    : patch_(nullptr, "KERNEL32.DLL", "LoadLibraryA",
             reinterpret_cast<void*>(&HidingLoadLibraryA)) {
    g_load = reinterpret_cast<LoadFn>(patch_.Original());
    g_hidden = name;
}

HiddenModule::~HiddenModule() { g_hidden = nullptr; }

void HiddenModule::Hide(const char* name) { g_hidden = name; }

}  // namespace test
