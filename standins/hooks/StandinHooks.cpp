// The stand-in system-hook DLL. Registering installs the Windows hooks of the mask (GetMessage,
// CallWndProc, CallWndProcRet, Keyboard) on every thread of the process and reports each
// message they see to the registered callback, synchronously on the thread whose message it
// is, with the 184-byte event record and the registration record (word 0 the mask, word 6 the
// client object). Option 5 = 1 suspends the events; every option set is kept (and answered by
// the get) and logged. Wine has no working shell hook (RegisterShellHookWindow answers FALSE),
// so the activation of a top-level window is reported as the GetMessage event of the
// registered "SHELLHOOK" message with HSHELL_WINDOWACTIVATED, as the shell would post it.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Callback = long(WINAPI*)(uint32_t hookBit, uint8_t* event, const uint32_t* registration);

constexpr uint32_t kGetMessage = 1, kCallWndProc = 2, kCallWndProcRet = 4, kKeyboard = 0x40;
constexpr int kOptions = 16;
constexpr int kEventBytes = 184;

struct Registration {
    uint32_t record[8];  // mask, instance, window, callback, 0, 1, client, 0
    Callback callback;
    uint32_t options[kOptions];
    bool active;
    std::vector<HHOOK> hooks;
};

CRITICAL_SECTION g_lock;
HMODULE g_module = nullptr;
// Registrations are never freed while the process runs: a hook may be reporting from one
// while another thread removes it.
std::vector<Registration*> g_registrations;
std::string g_log;
volatile LONG g_eventCount = 0;

struct Lock {
    Lock() { EnterCriticalSection(&g_lock); }
    ~Lock() { LeaveCriticalSection(&g_lock); }
};

void Log(const char* line) {
    Lock lock;
    g_log += line;
    g_log += '\n';
}

void Deliver(uint32_t bit, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
             LRESULT result, const WINDOWPOS* pos) {
    std::vector<Registration*> targets;
    {
        Lock lock;
        for (Registration* r : g_registrations) {
            if (r->active && (r->record[0] & bit) != 0 && r->options[5] == 0) {
                targets.push_back(r);
            }
        }
    }
    for (Registration* r : targets) {
        uint8_t event[kEventBytes] = {};
        const uint32_t words[] = {static_cast<uint32_t>(InterlockedIncrement(&g_eventCount)), 0,
                                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window))};
        std::memcpy(event, words, sizeof(words));
        if (window != nullptr) {
            GetClassNameA(window, reinterpret_cast<char*>(event + 12), 127);
        }
        const uint32_t tail[] = {message, static_cast<uint32_t>(wParam),
                                 static_cast<uint32_t>(lParam), static_cast<uint32_t>(result)};
        std::memcpy(event + 140, tail, sizeof(tail));
        if (pos != nullptr) {
            const uint32_t p[] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pos->hwnd)),
                                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pos->hwndInsertAfter)),
                                  static_cast<uint32_t>(pos->x), static_cast<uint32_t>(pos->y),
                                  static_cast<uint32_t>(pos->cx), static_cast<uint32_t>(pos->cy),
                                  pos->flags};
            std::memcpy(event + 156, p, sizeof(p));
        }
        bool active = false;
        {
            Lock lock;
            active = r->active && r->options[5] == 0;
        }
        if (active) {
            r->callback(bit, event, r->record);
        }
    }
}

const WINDOWPOS* PosOf(UINT message, LPARAM lParam) {
    return message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED
               ? reinterpret_cast<const WINDOWPOS*>(lParam)
               : nullptr;
}

LRESULT CALLBACK CallWndProcHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
        Deliver(kCallWndProc, m->hwnd, m->message, m->wParam, m->lParam, 0,
                PosOf(m->message, m->lParam));
        if (m->message == WM_ACTIVATE && LOWORD(m->wParam) != WA_INACTIVE &&
            GetParent(m->hwnd) == nullptr) {
            static const UINT shell = RegisterWindowMessageA("SHELLHOOK");
            Deliver(kGetMessage, m->hwnd, shell, HSHELL_WINDOWACTIVATED,
                    reinterpret_cast<LPARAM>(m->hwnd), 0, nullptr);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK CallWndProcRetHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* m = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        Deliver(kCallWndProcRet, m->hwnd, m->message, m->wParam, m->lParam, m->lResult,
                PosOf(m->message, m->lParam));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        const auto* m = reinterpret_cast<const MSG*>(lParam);
        Deliver(kGetMessage, m->hwnd, m->message, m->wParam, m->lParam, 0, nullptr);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    // Wine also calls with HC_NOREMOVE; a key is reported once.
    if (code == HC_ACTION) {
        Deliver(kKeyboard, GetFocus(), static_cast<uint32_t>(code), wParam, lParam, 0, nullptr);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void InstallHooks(Registration* r) {
    const struct {
        uint32_t bit;
        int type;
        HOOKPROC proc;
    } kinds[] = {{kGetMessage, WH_GETMESSAGE, GetMessageHook},
                 {kCallWndProc, WH_CALLWNDPROC, CallWndProcHook},
                 {kCallWndProcRet, WH_CALLWNDPROCRET, CallWndProcRetHook},
                 {kKeyboard, WH_KEYBOARD, KeyboardHook}};
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return;
    }
    THREADENTRY32 entry;
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId()) {
            continue;
        }
        for (const auto& kind : kinds) {
            if ((r->record[0] & kind.bit) != 0) {
                if (HHOOK hook = SetWindowsHookExA(kind.type, kind.proc, g_module, entry.th32ThreadID)) {
                    r->hooks.push_back(hook);
                }
            }
        }
    }
    CloseHandle(snapshot);
}

}  // namespace

extern "C" {

uintptr_t WINAPI HookDllRegister(uint32_t mask, HINSTANCE instance, HWND window, uint32_t,
                                 Callback callback, uint32_t, uint32_t, void* client) {
    char line[64];
    std::snprintf(line, sizeof(line), "register 0x%x", mask);
    Log(line);
    if (callback == nullptr) {
        return 0;
    }
    auto* r = new Registration();
    const uint32_t record[8] = {mask, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(instance)),
                                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)),
                                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(callback)), 0, 1,
                                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(client)), 0};
    std::memcpy(r->record, record, sizeof(record));
    r->callback = callback;
    r->active = true;
    InstallHooks(r);
    Lock lock;
    g_registrations.push_back(r);
    return reinterpret_cast<uintptr_t>(r);
}

void WINAPI HookDllUnregister(uintptr_t handle) {
    Log("unregister");
    auto* r = reinterpret_cast<Registration*>(handle);
    std::vector<HHOOK> hooks;
    {
        Lock lock;
        bool known = false;
        for (Registration* each : g_registrations) {
            known = known || each == r;
        }
        if (!known || !r->active) {
            return;
        }
        r->active = false;
        hooks.swap(r->hooks);
    }
    for (HHOOK hook : hooks) {
        UnhookWindowsHookEx(hook);
    }
}

void WINAPI HookDllSetOption(uintptr_t handle, uint32_t option, uint32_t value, uint32_t flag) {
    char line[64];
    std::snprintf(line, sizeof(line), "set %u %d %u", option, static_cast<int>(value), flag);
    Log(line);
    Lock lock;
    for (Registration* r : g_registrations) {
        if (reinterpret_cast<uintptr_t>(r) == handle && option < kOptions) {
            r->options[option] = value;
        }
    }
}

uint32_t WINAPI HookDllGetOption(uintptr_t handle, uint32_t option, uint32_t, uint32_t) {
    Lock lock;
    for (Registration* r : g_registrations) {
        if (reinterpret_cast<uintptr_t>(r) == handle && option < kOptions) {
            return r->options[option];
        }
    }
    return 0;
}

int WINAPI DurezareTestLog(char* buffer, int size) {
    Lock lock;
    if (buffer != nullptr && size > 0) {
        const int n = static_cast<int>(g_log.size()) < size - 1 ? static_cast<int>(g_log.size()) : size - 1;
        std::memcpy(buffer, g_log.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(g_log.size());
}

void WINAPI DurezareTestClearLog() {
    Lock lock;
    g_log.clear();
}

int WINAPI DurezareTestRegistrations() {
    Lock lock;
    int count = 0;
    for (Registration* r : g_registrations) {
        count += r->active ? 1 : 0;
    }
    return count;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        InitializeCriticalSection(&g_lock);
    }
    return TRUE;
}

}  // extern "C"
