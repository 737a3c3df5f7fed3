// The processor's and the operating system's answers that decide the converter's row loops.
#include "vga/pixel/ConvertLevel.h"

#include <atomic>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#if defined(__i386__) || defined(__x86_64__)

uint64_t ReadXcr0() {
    uint32_t low = 0, high = 0;
    // XGETBV spelled as bytes: the intrinsic would need the XSAVE target for the whole file.
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
    return uint64_t(high) << 32 | low;
}

// Leaf 4 (Intel) and leaf 0x8000001D (AMD) describe one cache per sub-leaf in the same form.
size_t LargestCacheOfLeaf(unsigned leaf) {
    size_t largest = 0;
    for (unsigned index = 0; index < 16; ++index) {
        unsigned a = 0, b = 0, c = 0, d = 0;
        __cpuid_count(leaf, index, a, b, c, d);
        const unsigned type = a & 0x1F;
        if (type == 0) {
            break;
        }
        if (type == 2) {  // instructions only
            continue;
        }
        const size_t bytes = size_t((b >> 22) + 1) * (((b >> 12) & 0x3FF) + 1) *
                             ((b & 0xFFF) + 1) * (size_t(c) + 1);
        largest = bytes > largest ? bytes : largest;
    }
    return largest;
}

size_t AskLastLevelCache() {
    size_t bytes = 0;
    if (__get_cpuid_max(0, nullptr) >= 4) {
        bytes = LargestCacheOfLeaf(4);
    }
    const unsigned extended = __get_cpuid_max(0x80000000, nullptr);
    if (bytes == 0 && extended >= 0x8000001D) {
        bytes = LargestCacheOfLeaf(0x8000001D);
    }
    if (bytes == 0 && extended >= 0x80000006) {
        unsigned a = 0, b = 0, c = 0, d = 0;
        __cpuid(0x80000006, a, b, c, d);
        const size_t l3 = size_t(d >> 18) * 512 * 1024;
        const size_t l2 = size_t(c >> 16) * 1024;
        bytes = l3 > l2 ? l3 : l2;
    }
    return bytes;
}

#else

size_t AskLastLevelCache() {
    return 0;
}

#endif

#if defined(_WIN32) && defined(__i386__)

// Each probe runs one instruction with a handler of its own on the thread's exception chain.
// The handler sees only faults at the probe's instruction: it makes the probe return 0 and
// resume after the instruction. Written in assembly so that the frame and the instruction
// cannot be moved apart by the compiler.
#define DIVEDU_PROBE(name, instruction)                                                     \
    ".text\n"                                                                               \
    ".globl _" name "\n"                                                                    \
    "_" name ":\n"                                                                          \
    "    pushl $_DiveduProbeHandler\n"                                                      \
    "    pushl %fs:0\n"                                                                     \
    "    movl %esp, %fs:0\n"                                                                \
    "    movl $1, %eax\n"                                                                   \
    ".globl _" name "Fault\n"                                                               \
    "_" name "Fault:\n"                                                                     \
    "    " instruction "\n"                                                                 \
    ".globl _" name "Resume\n"                                                              \
    "_" name "Resume:\n"                                                                    \
    "    movl (%esp), %ecx\n"                                                               \
    "    movl %ecx, %fs:0\n"                                                                \
    "    addl $8, %esp\n"                                                                   \
    "    ret\n"

__asm__(DIVEDU_PROBE("DiveduProbeSse2", "pxor %xmm0, %xmm0")
            DIVEDU_PROBE("DiveduProbeInvalid", "ud2"));

extern "C" {
int DiveduProbeSse2();
int DiveduProbeInvalid();
extern char DiveduProbeSse2Fault[], DiveduProbeSse2Resume[];
extern char DiveduProbeInvalidFault[], DiveduProbeInvalidResume[];

EXCEPTION_DISPOSITION __cdecl DiveduProbeHandler(EXCEPTION_RECORD* record, void*,
                                                 CONTEXT* context, void*) {
    const struct {
        const char* fault;
        const char* resume;
    } kProbes[] = {{DiveduProbeSse2Fault, DiveduProbeSse2Resume},
                   {DiveduProbeInvalidFault, DiveduProbeInvalidResume}};
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) {
        return ExceptionContinueSearch;
    }
    for (const auto& probe : kProbes) {
        if (record->ExceptionAddress == probe.fault) {
            context->Eax = 0;
            context->Eip = DWORD(reinterpret_cast<uintptr_t>(probe.resume));
            return ExceptionContinueExecution;
        }
    }
    return ExceptionContinueSearch;
}
}

bool RunProbe(ProbeInstruction instruction) {
    return (instruction == ProbeInstruction::Sse2 ? DiveduProbeSse2() : DiveduProbeInvalid()) != 0;
}

#else

bool RunProbe(ProbeInstruction) {
    return false;
}

#endif

bool OperatingSystemSavesXmm() {
#ifdef _WIN32
    // SSE and SSE2 share the XMM state: a system that saves it for one saves it for both.
    using IsProcessorFeaturePresentFn = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    const IsProcessorFeaturePresentFn present =
        kernel != nullptr ? reinterpret_cast<IsProcessorFeaturePresentFn>(
                                GetProcAddress(kernel, "IsProcessorFeaturePresent"))
                          : nullptr;
    if (present != nullptr) {
        return present(PF_XMMI_INSTRUCTIONS_AVAILABLE) != 0 ||
               present(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != 0;
    }
    return RunProbe(ProbeInstruction::Sse2);
#elif defined(__x86_64__) || defined(__linux__)
    // Every x86 Linux kernel that runs this code saves the XMM registers.
    return true;
#else
    return false;
#endif
}

std::atomic<int> g_level{-1};
std::atomic<size_t> g_cacheBytes{0};

}  // namespace

ConvertLevel LevelFor(const ProcessorFacts& facts) {
    if (!facts.sse2 || !facts.osSavesXmm) {
        return ConvertLevel::Portable;
    }
    if (!facts.ssse3) {
        return ConvertLevel::Sse2;
    }
    // Bits 1 and 2 of XCR0: the XMM and the upper YMM halves are saved by XSAVE.
    const bool ymmSaved = facts.osxsave && (facts.xcr0 & 6) == 6;
    if (facts.avx && facts.avx2 && ymmSaved) {
        return ConvertLevel::Avx2;
    }
    return ConvertLevel::Ssse3;
}

ProcessorFacts ReadProcessorFacts() {
    ProcessorFacts facts{};
#if defined(__i386__) || defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        facts.sse2 = (d & bit_SSE2) != 0;
        facts.ssse3 = (c & bit_SSSE3) != 0;
        facts.avx = (c & bit_AVX) != 0;
        facts.osxsave = (c & bit_OSXSAVE) != 0;
    }
    if (__get_cpuid_max(0, nullptr) >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        facts.avx2 = (b & bit_AVX2) != 0;
    }
    if (facts.osxsave) {
        facts.xcr0 = ReadXcr0();
    }
    // Only asked when it matters: the probe would fault on a processor without SSE2 anyway.
    facts.osSavesXmm = facts.sse2 && OperatingSystemSavesXmm();
#endif
    return facts;
}

ConvertLevel ConvertLevelInUse() {
    int level = g_level.load(std::memory_order_relaxed);
    if (level < 0) {
        // Two threads that ask at once come to the same answer.
        level = int(LevelFor(ReadProcessorFacts()));
        g_level.store(level, std::memory_order_relaxed);
    }
    return ConvertLevel(level);
}

const char* ConvertLevelName(ConvertLevel level) {
    switch (level) {
    case ConvertLevel::Portable: return "portable";
    case ConvertLevel::Sse2: return "SSE2";
    case ConvertLevel::Ssse3: return "SSSE3";
    case ConvertLevel::Avx2: return "AVX2";
    }
    return "?";
}

size_t LastLevelCacheBytes() {
    size_t bytes = g_cacheBytes.load(std::memory_order_relaxed);
    if (bytes == 0) {
        bytes = AskLastLevelCache();
        if (bytes == 0) {
            bytes = size_t(1) << 20;
        }
        g_cacheBytes.store(bytes, std::memory_order_relaxed);
    }
    return bytes;
}

bool GuardedProbe(ProbeInstruction instruction) {
    return RunProbe(instruction);
}
