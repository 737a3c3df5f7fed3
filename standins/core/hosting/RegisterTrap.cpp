#include "standins/core/hosting/RegisterTrap.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "standins/core/CoreState.h"
#include "standins/core/hosting/AccessDecoder.h"
#include "standins/core/hosting/HostedBoards.h"

namespace standin::hosting {
namespace {

constexpr size_t kShownBytes = 15;
// Enough to show what went wrong first; a loop repeating one refusal must not grow it.
constexpr size_t kMaxFailureLines = 16;

// Guards the handler's installation and the failure record; never taken while the models'
// lock is held, nor held while the handler performs an access.
CRITICAL_SECTION& TrapLock() {
    static CRITICAL_SECTION section;
    static const bool made = (InitializeCriticalSection(&section), true);
    (void)made;
    return section;
}

class TrapGuard {
public:
    TrapGuard() { EnterCriticalSection(&TrapLock()); }
    ~TrapGuard() { LeaveCriticalSection(&TrapLock()); }
    TrapGuard(const TrapGuard&) = delete;
    TrapGuard& operator=(const TrapGuard&) = delete;
};

// Under the trap lock.
void* g_handler = nullptr;
std::string g_failures;
size_t g_failureLines = 0;

// The bytes at `code` that can be read without a second fault, up to an instruction's length.
size_t ReadableBytes(const uint8_t* code) {
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(code, &region, sizeof region) != sizeof region ||
        region.State != MEM_COMMIT || (region.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0) {
        return 0;
    }
    const size_t left = static_cast<const uint8_t*>(region.BaseAddress) + region.RegionSize - code;
    return left < kShownBytes ? left : kShownBytes;
}

void Refuse(uintptr_t fault, const CONTEXT& context, const char* why) {
    const auto* code = reinterpret_cast<const uint8_t*>(context.Eip);
    const size_t readable = ReadableBytes(code);
    std::string line = Printf("register trap: %s: access at 0x%08lX by the instruction at 0x%08lX:",
                              why, static_cast<unsigned long>(fault),
                              static_cast<unsigned long>(context.Eip));
    for (size_t k = 0; k < readable; ++k) {
        line += Printf(" %02X", unsigned(code[k]));
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
    TrapGuard guard;
    if (g_failureLines < kMaxFailureLines) {
        g_failures += line;
        ++g_failureLines;
    }
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record.NumberParameters < 2) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    const uintptr_t fault = record.ExceptionInformation[1];
    if (!TouchesRegisters(fault, 1)) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    CONTEXT& context = *info->ContextRecord;
    const auto* code = reinterpret_cast<const uint8_t*>(context.Eip);
    DecodedAccess access;
    if (!DecodeAccess(code, ReadableBytes(code), context, &access)) {
        Refuse(fault, context, "instruction not decoded");
        return EXCEPTION_CONTINUE_SEARCH;
    }
    // The processor names the first byte it could not reach; a decoded operand that does not
    // hold it means the decoding is wrong, whatever the model would answer.
    if (fault < access.address || fault - access.address >= uintptr_t(access.width)) {
        Refuse(fault, context, "decoded operand does not hold the fault");
        return EXCEPTION_CONTINUE_SEARCH;
    }
    uint32_t value = 0;
    if (access.write) {
        value = access.immediate ? access.value
                                 : ReadRegister(context, access.reg, access.registerWidth);
    }
    if (!TransferRegisters(access.address, 1, access.width, &value, access.write)) {
        Refuse(fault, context, "access runs past the register range");
        return EXCEPTION_CONTINUE_SEARCH;
    }
    if (!access.write) {
        WriteRegister(&context, access.reg, access.registerWidth, ExtendLoaded(access, value));
    }
    context.Eip += static_cast<DWORD>(access.length);
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

bool InstallRegisterTrap() {
    TrapGuard guard;
    if (g_handler == nullptr) {
        // First in the chain: the range's faults are ours, and nothing earlier should see them.
        g_handler = AddVectoredExceptionHandler(1, OnException);
    }
    return g_handler != nullptr;
}

void RemoveRegisterTrap() {
    TrapGuard guard;
    if (g_handler != nullptr) {
        RemoveVectoredExceptionHandler(g_handler);
        g_handler = nullptr;
    }
}

std::string TrapFailures() {
    TrapGuard guard;
    return g_failures;
}

void ClearTrapFailures() {
    TrapGuard guard;
    g_failures.clear();
    g_failureLines = 0;
}

}  // namespace standin::hosting
