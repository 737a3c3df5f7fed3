// The converter's choice of row loops: from the processor's features, the operating system's
// answer on the XMM registers and XGETBV's on the YMM registers.
#include "vga/pixel/ConvertLevel.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "support/ImportPatch.h"

namespace {

TEST(ConvertLevel, DecidedFromProcessorAndSystem) {
    // sse2, ssse3, avx, avx2, osxsave, xcr0, osSavesXmm
    const ProcessorFacts all{true, true, true, true, true, 0x7, true};
    const struct {
        const char* name;
        ProcessorFacts facts;
        ConvertLevel level;
    } kCases[] = {
        {"everything", all, ConvertLevel::Avx2},
        {"system does not save XMM", {true, true, true, true, true, 0x7, false},
         ConvertLevel::Portable},
        {"no SSE2", {false, true, true, true, true, 0x7, true}, ConvertLevel::Portable},
        {"no SSSE3", {true, false, true, true, true, 0x7, true}, ConvertLevel::Sse2},
        {"OSXSAVE clear", {true, true, true, true, false, 0x7, true}, ConvertLevel::Ssse3},
        {"YMM state not saved", {true, true, true, true, true, 0x3, true}, ConvertLevel::Ssse3},
        {"no AVX2", {true, true, true, false, true, 0x7, true}, ConvertLevel::Ssse3},
        {"AVX2 without AVX", {true, true, false, true, true, 0x7, true}, ConvertLevel::Ssse3},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(LevelFor(c.facts), c.level) << c.name;
    }
}

TEST(ConvertLevel, ThisProcessLevelIsTheOneTheFactsGive) {
    const ProcessorFacts facts = ReadProcessorFacts();
    EXPECT_EQ(ConvertLevelInUse(), LevelFor(facts));
    std::printf("row loops of this process: %s\n", ConvertLevelName(ConvertLevelInUse()));
    if (facts.sse2) {
        EXPECT_TRUE(facts.osSavesXmm) << "Wine saves the XMM registers";
    }
}

// What the program's look-ups of IsProcessorFeaturePresent get; every other look-up passes on.
enum class SystemAnswer { NoSse, Missing };
SystemAnswer g_answer = SystemAnswer::NoSse;
test::ImportPatch* g_patch = nullptr;
int g_featureQuestions = 0;

BOOL WINAPI NoSseFeatures(DWORD feature) {
    ++g_featureQuestions;
    return feature == PF_XMMI_INSTRUCTIONS_AVAILABLE || feature == PF_XMMI64_INSTRUCTIONS_AVAILABLE
               ? FALSE
               : TRUE;
}

FARPROC WINAPI GetProcAddressOfOldSystem(HMODULE module, LPCSTR name) {
    const bool byName = (reinterpret_cast<uintptr_t>(name) >> 16) != 0;
    if (byName && std::strcmp(name, "IsProcessorFeaturePresent") == 0) {
        return g_answer == SystemAnswer::Missing ? nullptr
                                                 : reinterpret_cast<FARPROC>(&NoSseFeatures);
    }
    using Fn = FARPROC(WINAPI*)(HMODULE, LPCSTR);
    return reinterpret_cast<Fn>(g_patch->Original())(module, name);
}

TEST(ConvertLevel, SystemWithoutSseSupportGetsThePortableLoops) {
    const ProcessorFacts real = ReadProcessorFacts();
    if (!real.sse2) {
        GTEST_SKIP() << "no SSE2 on this processor: the portable loops are chosen anyway";
    }
    test::ImportPatch patch(nullptr, "KERNEL32.DLL", "GetProcAddress",
                            reinterpret_cast<void*>(&GetProcAddressOfOldSystem));
    ASSERT_TRUE(patch.Installed());
    g_patch = &patch;
    g_answer = SystemAnswer::NoSse;
    g_featureQuestions = 0;
    const ProcessorFacts facts = ReadProcessorFacts();
    g_patch = nullptr;
    EXPECT_GT(g_featureQuestions, 0);
    EXPECT_FALSE(facts.osSavesXmm);
    EXPECT_EQ(LevelFor(facts), ConvertLevel::Portable);
}

TEST(ConvertLevel, KernelWithoutTheQuestionIsAskedByAProbe) {
    const ProcessorFacts real = ReadProcessorFacts();
    if (!real.sse2) {
        GTEST_SKIP() << "no SSE2 on this processor: nothing to probe";
    }
    // As on Windows 95, whose KERNEL32 has no IsProcessorFeaturePresent: the probe runs an
    // SSE2 instruction, which Wine's kernel lets through.
    test::ImportPatch patch(nullptr, "KERNEL32.DLL", "GetProcAddress",
                            reinterpret_cast<void*>(&GetProcAddressOfOldSystem));
    ASSERT_TRUE(patch.Installed());
    g_patch = &patch;
    g_answer = SystemAnswer::Missing;
    const ProcessorFacts facts = ReadProcessorFacts();
    g_patch = nullptr;
    EXPECT_TRUE(facts.osSavesXmm);
    EXPECT_EQ(LevelFor(facts), LevelFor(real));
}

void* ExceptionChainHead() {
    void* head = nullptr;
    __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

TEST(ConvertLevel, GuardedProbeTurnsAFaultIntoNo) {
    void* const head = ExceptionChainHead();
    EXPECT_FALSE(GuardedProbe(ProbeInstruction::Invalid));
    // The probe's handler is off the thread's chain again, after a fault as after none.
    EXPECT_EQ(ExceptionChainHead(), head);
    EXPECT_TRUE(GuardedProbe(ProbeInstruction::Sse2));
    EXPECT_EQ(ExceptionChainHead(), head);
}

}  // namespace
