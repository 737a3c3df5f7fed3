#include <windows.h>

#include <cctype>
#include <cstring>

#include "command/RecordBases.h"

namespace {

// Whether the thread information block marks the process as debugged: the word at offset 0x20
// of the current thread's block, on Windows versions without IsDebuggerPresent.
bool ThreadBlockSaysDebugged() {
    uint32_t word = 0;
    __asm__ volatile("movl %%fs:0x20, %0" : "=r"(word));
    return word != 0;
}

bool Is(char c, char upper) { return std::toupper(static_cast<unsigned char>(c)) == upper; }

}  // namespace

// V, B, any one character, ".EXE", in either case; what follows is not looked at.
bool IsDevelopmentHostName(const char* file) {
    return std::strlen(file) >= 7 && Is(file[0], 'V') && Is(file[1], 'B') && file[3] == '.' &&
           Is(file[4], 'E') && Is(file[5], 'X') && Is(file[6], 'E');
}

bool IsDebugHost() {
    bool debugged = false;
    HMODULE kernel = LoadLibraryA("KERNEL32");
    using IsDebuggerPresentFn = BOOL(WINAPI*)();
    IsDebuggerPresentFn present =
        kernel != nullptr
            ? reinterpret_cast<IsDebuggerPresentFn>(GetProcAddress(kernel, "IsDebuggerPresent"))
            : nullptr;
    if (present != nullptr) {
        debugged = present() != 0;
    } else {
        debugged = ThreadBlockSaysDebugged();
    }
    if (kernel != nullptr) {
        FreeLibrary(kernel);
    }
    if (debugged) {
        return true;
    }
    char path[1024];
    std::memset(path, 0, sizeof(path));
    GetModuleFileNameA(nullptr, path, sizeof(path) - 1);
    const char* file = std::strrchr(path, '\\');
    return IsDevelopmentHostName(file != nullptr ? file + 1 : path);
}
