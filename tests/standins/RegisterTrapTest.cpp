// Plain loads and stores into a hosted board's register range, served by the stand-in core's
// register trap: every width and extension reaches the model and comes back in the right
// register bytes; what it cannot serve is recorded with its address and bytes and left to the
// next handler; other faults pass it by; two threads racing on it each see their own.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "standins/core/app/QorApp.h"

namespace {

constexpr unsigned long kRegisters = 0xEF000000;
constexpr unsigned long kMemory = 0xE0000000;
constexpr uint32_t kRegisterBytes = 0x4000;

// The last handler in the chain: it takes the faults the trap refused, in a place the test
// names, and skips the faulting instruction by the length the test gives.
struct Catcher {
    uintptr_t low = 0;
    uintptr_t high = 0;
    DWORD skip = 0;
    int caught = 0;
    uintptr_t fault = 0;
};
Catcher g_catcher;

LONG CALLBACK CatchRefused(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record.NumberParameters < 2 ||
        g_catcher.skip == 0) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    const uintptr_t fault = record.ExceptionInformation[1];
    if (fault < g_catcher.low || fault >= g_catcher.high) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    ++g_catcher.caught;
    g_catcher.fault = fault;
    info->ContextRecord->Eip += g_catcher.skip;
    return EXCEPTION_CONTINUE_EXECUTION;
}

std::string TrapFailures() {
    std::string text(size_t(QorTestTrapFailures(nullptr, 0)) + 1, '\0');
    QorTestTrapFailures(&text[0], long(text.size()));
    text.resize(text.size() - 1);
    return text;
}

class RegisterTrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        qor::app::ResetCore();
        const QorTestHostedBoard board{0x1E3D, 0x0540, 0x80, kRegisters, kMemory, 1u << 20};
        ASSERT_EQ(0, QorTestHostBoard(&board));
        base_ = reinterpret_cast<uintptr_t>(QorTestPhysicalToHost(kRegisters));
        ASSERT_NE(0u, base_);
    }
    void TearDown() override { qor::app::ResetCore(); }

    volatile uint32_t& Dword(uint32_t offset) {
        return *reinterpret_cast<volatile uint32_t*>(base_ + offset);
    }
    volatile uint8_t& Byte(uint32_t offset) {
        return *reinterpret_cast<volatile uint8_t*>(base_ + offset);
    }
    static uint32_t Model(unsigned long offset) {
        unsigned long value = 0;
        EXPECT_EQ(1, QorTestBoardRegister(0, offset, &value));
        return static_cast<uint32_t>(value);
    }

    uintptr_t base_ = 0;
};

TEST_F(RegisterTrapTest, PlainAccessesOfEveryWidthReachTheModel) {
    Dword(0x3D00) = 0x12345678;
    EXPECT_EQ(0x12345678u, Model(0x3D00));
    QorTestBoardSetRegister(0, 0x3D00, 0xCAFEF00D);
    EXPECT_EQ(0xCAFEF00Du, Dword(0x3D00));

    // An index/data pair: the model's DAC, not plain memory, answers.
    Byte(0x3C00) = 0x8E;
    Byte(0x3C0A) = 0x5A;
    EXPECT_EQ(0x5A, QorTestBoardDac(0, 0x8E));
    Byte(0x3C00) = 0x00;
    Byte(0x3C00) = 0x8E;
    EXPECT_EQ(0x5A, Byte(0x3C0A));

    // The forms a compiler may choose, each with its register bytes.
    const uintptr_t base = base_;
    asm volatile("movw $0x1234, 0x3D04(%0)" : : "r"(base) : "memory");
    EXPECT_EQ(0x1234u, Model(0x3D04) & 0xFFFF);
    QorTestBoardSetRegister(0, 0x3D08, 0x000080F0);
    uint32_t v = 0;
    asm volatile("movsbl 0x3D08(%1), %0" : "=r"(v) : "r"(base) : "memory");
    EXPECT_EQ(0xFFFFFFF0u, v);
    asm volatile("movzbl 0x3D08(%1), %0" : "=r"(v) : "r"(base) : "memory");
    EXPECT_EQ(0xF0u, v);
    asm volatile("movswl 0x3D08(%1), %0" : "=r"(v) : "r"(base) : "memory");
    EXPECT_EQ(0xFFFF80F0u, v);
    asm volatile("movzwl 0x3D08(%1), %0" : "=r"(v) : "r"(base) : "memory");
    EXPECT_EQ(0x80F0u, v);
    v = 0x11110000;
    asm volatile("movw 0x3D08(%1), %w0" : "+r"(v) : "r"(base) : "memory");
    EXPECT_EQ(0x111180F0u, v) << "a 16-bit load keeps the upper half";
    const uint32_t index = 0x3D08 / 4;
    asm volatile("movl (%1,%2,4), %0" : "=r"(v) : "r"(base), "r"(index) : "memory");
    EXPECT_EQ(0x000080F0u, v);
    asm volatile("movl $0x600DF00D, 4(%0,%1,4)" : : "r"(base), "r"(index) : "memory");
    EXPECT_EQ(0x600DF00Du, Model(0x3D0C));
    uint32_t eax = 0x0000AB00;
    asm volatile("movb %%ah, 0x3D10(%1)" : : "a"(eax), "r"(base) : "memory");
    EXPECT_EQ(0xABu, Model(0x3D10) & 0xFF);
    eax = 0x12345678;
    asm volatile("movb 0x3D10(%1), %%ah" : "+a"(eax) : "r"(base) : "memory");
    EXPECT_EQ(0x1234AB78u, eax) << "a load into AH leaves the rest of EAX";
    EXPECT_EQ("", TrapFailures());
}

TEST_F(RegisterTrapTest, WhatItCannotServeIsReportedAndLeftToTheNextHandler) {
    void* catcher = AddVectoredExceptionHandler(0, CatchRefused);
    ASSERT_NE(nullptr, catcher);
    g_catcher = Catcher{base_, base_ + kRegisterBytes, 0, 0, 0};
    QorTestBoardSetRegister(0, 0x3D00, 7);

    g_catcher.skip = 2;  // 01 01
    const uintptr_t at = base_ + 0x3D00;
    asm volatile("addl %%eax, (%%ecx)" : : "a"(1), "c"(at) : "memory");
    EXPECT_EQ(1, g_catcher.caught);
    EXPECT_EQ(at, g_catcher.fault);
    EXPECT_EQ(7u, Model(0x3D00)) << "nothing guessed";
    std::string failures = TrapFailures();
    EXPECT_NE(std::string::npos, failures.find("instruction not decoded")) << failures;
    char address[16];
    wsprintfA(address, "0x%08lX", static_cast<unsigned long>(at));
    EXPECT_NE(std::string::npos, failures.find(address)) << failures;
    EXPECT_NE(std::string::npos, failures.find(": 01 01")) << failures;

    g_catcher.skip = 6;  // 8B 81 FE 3F 00 00
    uint32_t v = 0x5A5A5A5A;
    asm volatile("movl 0x3FFE(%%ecx), %0" : "+a"(v) : "c"(base_) : "memory");
    EXPECT_EQ(2, g_catcher.caught);
    EXPECT_EQ(0x5A5A5A5Au, v) << "no register written";
    failures = TrapFailures();
    EXPECT_NE(std::string::npos, failures.find("runs past the register range")) << failures;
    EXPECT_NE(std::string::npos, failures.find("8B 81 FE 3F 00 00")) << failures;

    // A fault of the program's own is none of the trap's business.
    void* page = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(nullptr, page);
    const uintptr_t own = reinterpret_cast<uintptr_t>(page);
    g_catcher = Catcher{own, own + 4096, 2, 0, 0};  // 8B 01
    asm volatile("movl (%%ecx), %0" : "=a"(v) : "c"(own) : "memory");
    EXPECT_EQ(1, g_catcher.caught);
    EXPECT_EQ(failures, TrapFailures()) << "nothing recorded for it";
    g_catcher.skip = 0;
    VirtualFree(page, 0, MEM_RELEASE);
    RemoveVectoredExceptionHandler(catcher);
}

struct Racer {
    volatile uint32_t* reg;
    uint32_t tag;
    int rounds;
    int wrong;
};

DWORD WINAPI Race(void* parameter) {
    Racer& racer = *static_cast<Racer*>(parameter);
    for (int k = 0; k < racer.rounds; ++k) {
        const uint32_t value = racer.tag | uint32_t(k);
        *racer.reg = value;
        if (*racer.reg != value) {
            ++racer.wrong;
        }
    }
    return 0;
}

TEST_F(RegisterTrapTest, TwoThreadsRacingOnTrappedAccessesEachSeeTheirOwn) {
    constexpr int kRounds = 3000;
    QorTestBoardClearLog(0);
    Racer racers[2] = {{&Dword(0x3D40), 0xA0000000, kRounds, 0},
                       {&Dword(0x3D44), 0xB0000000, kRounds, 0}};
    HANDLE threads[2];
    for (int t = 0; t < 2; ++t) {
        threads[t] = CreateThread(nullptr, 0, Race, &racers[t], 0, nullptr);
        ASSERT_NE(nullptr, threads[t]);
    }
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, threads, TRUE, 120000));
    for (HANDLE thread : threads) {
        CloseHandle(thread);
    }
    EXPECT_EQ(0, racers[0].wrong);
    EXPECT_EQ(0, racers[1].wrong);
    EXPECT_EQ(0xA0000000u | (kRounds - 1), Model(0x3D40));
    EXPECT_EQ(0xB0000000u | (kRounds - 1), Model(0x3D44));
    // Every write logged once: the model's log was never torn by the two threads.
    std::string log(size_t(QorTestBoardLog(0, nullptr, 0)) + 1, '\0');
    QorTestBoardLog(0, &log[0], long(log.size()));
    size_t lines = 0;
    for (char c : log) {
        lines += c == '\n';
    }
    EXPECT_EQ(size_t(2 * kRounds), lines);
    EXPECT_EQ("", TrapFailures());
}

}  // namespace
