#include "standins/core/CoreState.h"

#include "standins/core/app/ObjectIds.h"

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace standin {
namespace {

CRITICAL_SECTION g_lock;
DWORD g_errorSlot = TLS_OUT_OF_INDEXES;

// A long test run must not grow the log without bound: past this size the older half goes.
constexpr size_t kLogLimit = 4u << 20;
std::string g_log;

double g_version = 7.0;

struct Injection {
    long count;
    long errorCode;
};
std::map<std::string, Injection> g_injections;

std::set<void*> g_blocks;

// Answers that tests gave to items of the default host system.
std::map<long, long> g_hostItems;
long g_applicationDefault = qor::kDefaultHostSystem;

#define QOR_NAME_OF(name, ordinal, bytes) #name,
const char* const kCoreFunctions[] = {QOR_CORE_EXPORTS(QOR_NAME_OF)};
#undef QOR_NAME_OF

bool IsCoreFunction(const char* name) {
    for (const char* known : kCoreFunctions) {
        if (std::strcmp(known, name) == 0) {
            return true;
        }
    }
    return false;
}

void CopyText(char* to, const char* from) {
    if (from == nullptr) {
        to[0] = 0;
        return;
    }
    std::strncpy(to, from, 127);
    to[127] = 0;
}

QorTestError* ThreadError(bool create) {
    if (g_errorSlot == TLS_OUT_OF_INDEXES) {
        return nullptr;
    }
    auto* error = static_cast<QorTestError*>(TlsGetValue(g_errorSlot));
    if (error == nullptr && create) {
        error = static_cast<QorTestError*>(
            HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(QorTestError)));
        TlsSetValue(g_errorSlot, error);
    }
    return error;
}

const char* SourceName(long source) {
    switch (source) {
    case QOR_ERROR_FROM_REPORT: return "report";
    case QOR_ERROR_FROM_DRIVER: return "driver";
    default: return "core";
    }
}

void AppendInt(std::string& line, long value) {
    char text[16];
    if (value > -100000 && value < 100000) {
        std::snprintf(text, sizeof text, "%ld", value);
    } else {
        std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
    }
    line += text;
}

}  // namespace

void InitState() {
    InitializeCriticalSection(&g_lock);
    g_errorSlot = TlsAlloc();
}

void FreeState() {
    if (g_errorSlot != TLS_OUT_OF_INDEXES) {
        TlsFree(g_errorSlot);
        g_errorSlot = TLS_OUT_OF_INDEXES;
    }
    DeleteCriticalSection(&g_lock);
}

StateLock::StateLock() { EnterCriticalSection(&g_lock); }
StateLock::~StateLock() { LeaveCriticalSection(&g_lock); }

std::string Printf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void LogLine(const std::string& line) {
    StateLock lock;
    if (g_log.size() + line.size() > kLogLimit) {
        const size_t cut = g_log.find('\n', g_log.size() / 2);
        g_log.erase(0, cut == std::string::npos ? g_log.size() : cut + 1);
    }
    g_log += line;
    g_log += '\n';
}

void LogCall(const char* name, std::initializer_list<Arg> args) {
    std::string line = name;
    line += '(';
    bool first = true;
    for (const Arg& arg : args) {
        if (!first) {
            line += ", ";
        }
        first = false;
        switch (arg.kind) {
        case Arg::kInt:
            AppendInt(line, arg.integer);
            break;
        case Arg::kAddress:
            line += arg.address == nullptr
                        ? std::string("0")
                        : Printf("0x%08lX", static_cast<unsigned long>(
                                                reinterpret_cast<uintptr_t>(arg.address)));
            break;
        case Arg::kDouble:
            line += Printf("%g", arg.real);
            break;
        case Arg::kText:
            line += arg.text == nullptr ? std::string("0") : "\"" + std::string(arg.text) + "\"";
            break;
        }
    }
    line += ')';
    LogLine(line);
}

long CopyLog(char* buffer, long size) {
    StateLock lock;
    if (buffer != nullptr && size > 0) {
        const size_t n = std::min(g_log.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, g_log.data(), n);
        buffer[n] = 0;
    }
    return static_cast<long>(g_log.size());
}

void ClearLog() {
    StateLock lock;
    g_log.clear();
}

double CoreVersion() {
    StateLock lock;
    return g_version;
}

bool SetCoreVersion(double version) {
    // The versions whose differences the driver knows; anything else would test nothing real.
    static const double kKnown[] = {4.0, 4.9, 5.0, 6.1, 6.12, 7.0};
    for (double known : kKnown) {
        if (version == known) {
            StateLock lock;
            g_version = version;
            return true;
        }
    }
    return false;
}

bool InjectFailure(const char* function, long count, long errorCode) {
    if (function == nullptr || !IsCoreFunction(function) ||
        std::strcmp(function, "CoreErrGetCode") == 0 ||
        std::strcmp(function, "CoreErrReport") == 0) {
        return false;
    }
    StateLock lock;
    if (count <= 0) {
        g_injections.erase(function);
    } else {
        g_injections[function] = Injection{count, errorCode};
    }
    return true;
}

bool InjectedFailure(const char* function) {
    long errorCode = 0;
    {
        StateLock lock;
        auto found = g_injections.find(function);
        if (found == g_injections.end()) {
            return false;
        }
        errorCode = found->second.errorCode;
        if (--found->second.count <= 0) {
            g_injections.erase(found);
        }
    }
    LogLine(Printf("injected failure: %s", function));
    if (errorCode != 0) {
        ReportCoreError(errorCode, "Failure injected by the test.", function);
    }
    return true;
}

void SetPendingError(const QorTestError& error) {
    QorTestError* pending = ThreadError(true);
    if (pending == nullptr) {
        return;
    }
    *pending = error;
    pending->text[127] = 0;
    for (auto& sub : pending->subTexts) {
        sub[127] = 0;
    }
    LogLine(Printf("error: %ld (%ld, %ld, %ld) from %s: \"%s\" \"%s\" \"%s\" \"%s\"", error.code,
                   error.subCodes[0], error.subCodes[1], error.subCodes[2],
                   SourceName(error.source), pending->text, pending->subTexts[0],
                   pending->subTexts[1], pending->subTexts[2]));
}

void ReportCoreError(long code, const char* text, const char* subText) {
    QorTestError error{};
    error.code = code;
    error.source = QOR_ERROR_FROM_CORE;
    CopyText(error.text, text);
    CopyText(error.subTexts[0], subText);
    SetPendingError(error);
}

void ClearPendingError() {
    if (QorTestError* pending = ThreadError(false)) {
        *pending = QorTestError{};
    }
    LogLine("error: cleared");
}

long PendingErrorCode() {
    const QorTestError* pending = ThreadError(false);
    return pending == nullptr ? 0 : pending->code;
}

void GetPendingError(QorTestError* error) {
    if (error == nullptr) {
        return;
    }
    const QorTestError* pending = ThreadError(false);
    *error = pending == nullptr ? QorTestError{} : *pending;
}

void FreeThreadError() {
    if (QorTestError* pending = ThreadError(false)) {
        TlsSetValue(g_errorSlot, nullptr);
        HeapFree(GetProcessHeap(), 0, pending);
    }
}

void* AllocBlock(long size) {
    void* block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, static_cast<SIZE_T>(size));
    if (block != nullptr) {
        StateLock lock;
        g_blocks.insert(block);
    }
    return block;
}

bool FreeBlock(void* block) {
    {
        StateLock lock;
        if (g_blocks.erase(block) == 0) {
            return false;
        }
    }
    HeapFree(GetProcessHeap(), 0, block);
    return true;
}

long BlockCount() {
    StateLock lock;
    return static_cast<long>(g_blocks.size());
}

bool HostSystemItem(long item, long* value) {
    StateLock lock;
    const auto found = g_hostItems.find(item);
    if (found == g_hostItems.end()) {
        return false;
    }
    *value = found->second;
    return true;
}

void SetHostSystemItem(long item, long value) {
    StateLock lock;
    g_hostItems[item] = value;
}

long ApplicationDefaultSystem() {
    StateLock lock;
    return g_applicationDefault;
}

void SetApplicationDefaultSystem(long system) {
    StateLock lock;
    g_applicationDefault = system;
}

void ResetState() {
    {
        StateLock lock;
        g_version = 7.0;
        g_injections.clear();
        g_hostItems.clear();
        g_applicationDefault = qor::kDefaultHostSystem;
        g_log.clear();
    }
    if (QorTestError* pending = ThreadError(false)) {
        *pending = QorTestError{};
    }
}

}  // namespace standin
