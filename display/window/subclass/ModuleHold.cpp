#include "display/window/subclass/ModuleHold.h"

#include <cstdint>
#include <cstring>

#include "command/CriticalSection.h"
#include "display/window/DisplayWindow.h"

namespace {

// Threads that run a driver window procedure at the same time: the GUI threads of the
// application and the displays' window threads.
constexpr int kFrameSlots = 64;

struct ThreadFrames {
    DWORD thread;
    long depth;
    long deferred;
};

CRITICAL_SECTION g_framesLock;
LONG g_framesLockState = 0;  // 0 not made, 1 being made, 2 made
ThreadFrames g_frames[kFrameSlots];

CRITICAL_SECTION* FramesLock() {
    if (InterlockedCompareExchange(&g_framesLockState, 1, 0) == 0) {
        InitializeCriticalSection(&g_framesLock);
        InterlockedExchange(&g_framesLockState, 2);
    }
    while (g_framesLockState != 2) {
        Sleep(0);
    }
    return &g_framesLock;
}

ThreadFrames* FramesOf(DWORD thread, bool make) {
    ThreadFrames* free = nullptr;
    for (ThreadFrames& f : g_frames) {
        if (f.thread == thread) {
            return &f;
        }
        if (free == nullptr && f.thread == 0) {
            free = &f;
        }
    }
    if (make && free != nullptr) {
        *free = ThreadFrames{thread, 0, 0};
        return free;
    }
    return nullptr;
}

}  // namespace

HMODULE TakeModuleHold() {
    char file[512] = {};
    if (GetModuleFileNameA(DriverCodeModule(), file, sizeof(file)) == 0) {
        return nullptr;
    }
    return LoadLibraryA(file);
}

void EnterProcedureFrame() {
    ScopedLock lock(*FramesLock());
    if (ThreadFrames* f = FramesOf(GetCurrentThreadId(), true)) {
        ++f->depth;
    }
}

long LeaveProcedureFrame() {
    ScopedLock lock(*FramesLock());
    ThreadFrames* f = FramesOf(GetCurrentThreadId(), false);
    if (f == nullptr) {
        return 0;
    }
    if (--f->depth > 0) {
        return 0;
    }
    const long deferred = f->deferred;
    *f = ThreadFrames{0, 0, 0};
    return deferred;
}

void ReleaseModuleHold(HMODULE hold) {
    if (hold == nullptr) {
        return;
    }
    {
        ScopedLock lock(*FramesLock());
        ThreadFrames* f = FramesOf(GetCurrentThreadId(), false);
        if (f != nullptr && f->depth > 0) {
            ++f->deferred;
            return;
        }
        // A table without room (more threads in procedures than slots) never got a frame:
        // releasing then is what the caller asked for.
    }
    FreeLibrary(hold);
}

// --- Return stubs
//
// Each exported hook procedure jumps to its stub, which calls the procedure's body with one
// more argument, the address of a count of holds to release; when the body leaves a count, the
// stub releases that many holds itself and returns 0 to the system without coming back into
// the module. The stubs stay
// allocated for the life of the process: one may be running while the module unloads.

extern "C" {
LRESULT CALLBACK HookWndProcBody(HWND, UINT, WPARAM, LPARAM, long*);
LRESULT CALLBACK HookMDIFrameProcBody(HWND, UINT, WPARAM, LPARAM, long*);
LRESULT CALLBACK HookParentWndProcBody(HWND, UINT, WPARAM, LPARAM, long*);
LRESULT CALLBACK HookMDIClientWndProcBody(HWND, UINT, WPARAM, LPARAM, long*);
// Read by the exports' jumps.
void* g_hookStubs[4] = {nullptr, nullptr, nullptr, nullptr};
}

// The exports: a jump through the stub table, so that no frame of the module is below the
// stub when it releases the hold.
asm(".text\n"
    ".globl _HookWndProc@16\n_HookWndProc@16:\n    jmp *_g_hookStubs\n"
    ".globl _HookMDIFrameProc@16\n_HookMDIFrameProc@16:\n    jmp *_g_hookStubs+4\n"
    ".globl _HookParentWndProc@16\n_HookParentWndProc@16:\n    jmp *_g_hookStubs+8\n"
    ".globl _HookMDIClientWndProc@16\n_HookMDIClientWndProc@16:\n    jmp *_g_hookStubs+12\n");

namespace {

constexpr int kStubBytes = 64;

// push 0 (the count); push esp (its address); the four arguments again; call the body;
// pop the count; none: ret 16 with the body's result. Else count times FreeLibrary(module),
// called in KERNEL32 itself (the module's import thunk would go with the module), and 0.
void WriteStub(uint8_t* at, void* body, HMODULE hold) {
    const uint32_t bodyAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(body));
    const uint32_t freeAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(
        GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "FreeLibrary")));
    const uint32_t module = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hold));
    uint8_t code[] = {
        0x6A, 0x00,                    // push 0
        0x54,                          // push esp
        0xFF, 0x74, 0x24, 0x18,        // push [esp+24]  lParam
        0xFF, 0x74, 0x24, 0x18,        // push [esp+24]  wParam
        0xFF, 0x74, 0x24, 0x18,        // push [esp+24]  message
        0xFF, 0x74, 0x24, 0x18,        // push [esp+24]  window
        0xB8, 0, 0, 0, 0,              // mov eax, body
        0xFF, 0xD0,                    // call eax
        0x59,                          // pop ecx (the count)
        0x85, 0xC9,                    // test ecx, ecx
        0x75, 0x03,                    // jnz release
        0xC2, 0x10, 0x00,              // ret 16
        // release: (a loop of ecx FreeLibrary calls; ecx is kept on the stack across them)
        0x51,                          // push ecx
        0x68, 0, 0, 0, 0,              // push module
        0xB8, 0, 0, 0, 0,              // mov eax, FreeLibrary
        0xFF, 0xD0,                    // call eax
        0x59,                          // pop ecx
        0x49,                          // dec ecx
        0x75, 0xEF,                    // jnz release
        0x31, 0xC0,                    // xor eax, eax
        0xC2, 0x10, 0x00,              // ret 16
    };
    static_assert(sizeof(code) <= kStubBytes, "stub room");
    std::memcpy(code + 20, &bodyAddress, 4);
    std::memcpy(code + 36, &module, 4);
    std::memcpy(code + 41, &freeAddress, 4);
    std::memcpy(at, code, sizeof(code));
}

}  // namespace

bool HookStubsReady() {
    ScopedLock lock(*FramesLock());
    if (g_hookStubs[0] != nullptr) {
        return true;
    }
    auto* page = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, 4 * kStubBytes, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
    if (page == nullptr) {
        return false;
    }
    HMODULE module = DriverCodeModule();
    void* bodies[4] = {reinterpret_cast<void*>(&HookWndProcBody),
                       reinterpret_cast<void*>(&HookMDIFrameProcBody),
                       reinterpret_cast<void*>(&HookParentWndProcBody),
                       reinterpret_cast<void*>(&HookMDIClientWndProcBody)};
    for (int i = 0; i < 4; ++i) {
        WriteStub(page + i * kStubBytes, bodies[i], module);
    }
    DWORD old = 0;
    VirtualProtect(page, 4 * kStubBytes, PAGE_EXECUTE_READ, &old);
    FlushInstructionCache(GetCurrentProcess(), page, 4 * kStubBytes);
    for (int i = 0; i < 4; ++i) {
        g_hookStubs[i] = page + i * kStubBytes;
    }
    return true;
}
