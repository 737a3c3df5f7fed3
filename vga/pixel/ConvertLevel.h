// Which set of row loops the pixel converter may run on this computer: what the processor has
// (CPUID) and whether the operating system saves the registers those loops use across thread
// switches. A kernel that does not save XMM state (Windows 95, NT 4 without SSE support) would
// let another thread's values into the loops' registers, so the processor alone never decides.
#pragma once

#include <cstddef>
#include <cstdint>

// Ordered: each level may also use every loop of the levels below it.
enum class ConvertLevel { Portable, Sse2, Ssse3, Avx2 };

// What the level is decided from.
struct ProcessorFacts {
    bool sse2;
    bool ssse3;
    bool avx;
    bool avx2;
    bool osxsave;     // the operating system turned XSAVE on, so XGETBV may be asked
    uint64_t xcr0;    // the register states the operating system saves (read only with osxsave)
    bool osSavesXmm;  // the operating system's own answer, or the probe's where it has none
};

ConvertLevel LevelFor(const ProcessorFacts& facts);

// Asks the processor and the operating system afresh: IsProcessorFeaturePresent, looked up at
// run time because the KERNEL32 of Windows 95 lacks it, and where it is missing a probe of one
// SSE2 instruction under an exception handler.
ProcessorFacts ReadProcessorFacts();

// The level of this process, decided on first use.
ConvertLevel ConvertLevelInUse();

const char* ConvertLevelName(ConvertLevel level);

// Bytes of the largest cache, decided on first use; a guess where CPUID does not tell.
size_t LastLevelCacheBytes();

// The instructions the guarded probe can run. The invalid one always faults: it shows that the
// guard turns a fault into "not supported".
enum class ProbeInstruction { Sse2, Invalid };

// True when the instruction ran; false when it faulted (or where no probe can be made).
bool GuardedProbe(ProbeInstruction instruction);
