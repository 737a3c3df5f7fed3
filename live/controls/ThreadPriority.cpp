#include "live/controls/ThreadPriority.h"

#include <cstring>

namespace {

constexpr long kNoChange = 0x7FFFFFFF;
constexpr long kHighestLevel = 31;

struct ClassLevels {
    DWORD priorityClass;
    long firstLevel;
    long lastLevel;
};

const ClassLevels kClasses[] = {
    {IDLE_PRIORITY_CLASS, 1, 6},
    {NORMAL_PRIORITY_CLASS, 7, 10},
    {HIGH_PRIORITY_CLASS, 11, 15},
    {REALTIME_PRIORITY_CLASS, 16, 31},
};

const long kIdlePriorities[] = {THREAD_PRIORITY_IDLE, -2, -1, 0, 1, 2};

long ThreadPriorityFor(long level) {
    if (level <= 6) {
        return level >= 1 ? kIdlePriorities[level - 1] : kNoChange;
    }
    if (level <= 10) {
        return level - 9;
    }
    if (level <= 15) {
        return level - 13;
    }
    if (level <= 21) {
        return THREAD_PRIORITY_IDLE;
    }
    if (level <= 25) {
        return level - 24;
    }
    if (level <= 30) {
        return 2;
    }
    return THREAD_PRIORITY_TIME_CRITICAL;
}

DWORD ClassFor(long level) {
    for (const ClassLevels& entry : kClasses) {
        if (level <= entry.lastLevel) {
            return entry.priorityClass;
        }
    }
    return REALTIME_PRIORITY_CLASS;
}

}  // namespace

void SetThreadPriorityLevel(HANDLE thread, long level, ErrorRecord*) {
    if (level > kHighestLevel) {
        return;
    }
    SetPriorityClass(GetCurrentProcess(), ClassFor(level));
    const long priority = ThreadPriorityFor(level);
    if (priority != kNoChange && thread != nullptr) {
        SetThreadPriority(thread, static_cast<int>(priority));
    }
}

long GetThreadPriorityLevel(HANDLE thread, ErrorRecord*) {
    const DWORD priorityClass = GetPriorityClass(GetCurrentProcess());
    const int priority = GetThreadPriority(thread);
    switch (priorityClass) {
    case IDLE_PRIORITY_CLASS:
        for (long i = 0; i < 6; ++i) {
            if (kIdlePriorities[i] == priority) {
                return i + 1;
            }
        }
        return 0;
    case NORMAL_PRIORITY_CLASS:
        return priority >= -2 && priority <= 1 ? 9 + priority : 0;
    case HIGH_PRIORITY_CLASS:
        return priority >= -2 && priority <= 2 ? 13 + priority : 0;
    case REALTIME_PRIORITY_CLASS:
        if (priority == THREAD_PRIORITY_IDLE) {
            return 16;
        }
        if (priority == THREAD_PRIORITY_TIME_CRITICAL) {
            return 31;
        }
        return priority >= -2 && priority <= 2 ? 24 + priority : 0;
    default:
        return 0;
    }
}

long* ReadOsVersionRecord(long* words) {
    OSVERSIONINFOA version;
    std::memset(&version, 0, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    words[0] = static_cast<long>(version.dwMajorVersion);
    words[1] = static_cast<long>(version.dwMinorVersion);
    words[2] = static_cast<long>(version.dwBuildNumber);
    switch (version.dwPlatformId) {
    case VER_PLATFORM_WIN32s: words[3] = 2; break;
    case VER_PLATFORM_WIN32_WINDOWS: words[3] = 3; break;
    case VER_PLATFORM_WIN32_NT: words[3] = 4; break;
    default: words[3] = 0; break;
    }
    return words;
}
