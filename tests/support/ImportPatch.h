// Swaps the import-address-table entries of one function in a loaded module for the time of a
// scope, so that a test can stand between the driver and a Windows DLL without changing the
// driver.
//
// Which module to patch:
// - white-box tests link the driver's code into the test program itself: patch the program's
//   own imports (module null). Everything in the program that calls the function through its
//   import table (gtest and the C runtime too) then reaches the replacement, which should pass
//   on what it does not mean to change;
// - black-box tests patch DIVEDU.DLL: load it first (LoadLibraryA), so that it stays loaded
//   while the stand-in core sends it commands, and pass its handle.
//
// Only calls through the import table are reached: functions the module looks up with
// GetProcAddress, or calls that Windows DLLs make among themselves, are not.
#pragma once

#include <windows.h>

#include <vector>

namespace test {

class ImportPatch {
public:
    // Every import of `functionName` from `dllName` (case-insensitive, e.g. "KERNEL32.DLL") in
    // `module` (null: the program) now calls `replacement`. Installed() says whether any entry
    // was found.
    ImportPatch(HMODULE module, const char* dllName, const char* functionName, void* replacement);
    // Puts the original entries back.
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    bool Installed() const { return !slots_.empty(); }
    // The function the entries held before, for the replacement to pass calls on to; the
    // real export when the module had no such import.
    void* Original() const { return original_; }

private:
    struct Slot {
        void** entry;
        void* previous;
    };
    static void Write(void** entry, void* value);

    std::vector<Slot> slots_;
    void* original_ = nullptr;
};

}  // namespace test
