// The driver's side of the system-hook DLL: the four imported operations, passed on
// unchanged, and the callback through which the DLL reports the events of the windows it
// watches (synchronously, on the thread whose message it is).
#pragma once

#include <windows.h>

#include <cstdint>

// The DLL's event callback: (hook-type bit, 184-byte event record, registration record) -> 1.
using SysHookCallbackFn = long(WINAPI*)(uint32_t hookBit, uint8_t* event,
                                        const uint32_t* registration);

extern "C" {
uintptr_t WINAPI HookDllRegister(uint32_t mask, HINSTANCE instance, HWND window, uint32_t zero,
                                 SysHookCallbackFn callback, uint32_t zero2, uint32_t one,
                                 void* client);
void WINAPI HookDllUnregister(uintptr_t handle);
void WINAPI HookDllSetOption(uintptr_t handle, uint32_t option, uint32_t value, uint32_t flag);
uint32_t WINAPI HookDllGetOption(uintptr_t handle, uint32_t option, uint32_t zero, uint32_t one);
}

uintptr_t SysHookRegister(uint32_t mask, HINSTANCE instance, HWND window, uint32_t zero,
                          SysHookCallbackFn callback, uint32_t zero2, uint32_t one, void* client);
void SysHookUnregister(uintptr_t handle);
void SysHookSet(uintptr_t handle, uint32_t option, uint32_t value, uint32_t flag);
uint32_t SysHookGet(uintptr_t handle, uint32_t option, uint32_t zero, uint32_t one);
long WINAPI SysHookCallback(uint32_t hookBit, uint8_t* event, const uint32_t* registration);

// Offsets in the event record.
namespace sys_hook {
constexpr int kEventWindow = 8;
constexpr int kEventClass = 12;
constexpr int kEventMessage = 140;
constexpr int kEventWParam = 144;
constexpr int kEventLParam = 148;
constexpr int kEventResult = 152;
constexpr int kEventWindowPos = 156;
constexpr int kEventBytes = 184;
constexpr uint32_t kGetMessage = 1, kCallWndProc = 2, kCallWndProcRet = 4, kShell = 8, kCbt = 0x10,
                   kJournalRecord = 0x20, kKeyboard = 0x40;
constexpr uint32_t kTrackingMask = 0x47;
}  // namespace sys_hook
