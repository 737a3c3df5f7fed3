#include "support/AllocationFailures.h"

#include <cstdlib>
#include <new>

namespace {

// Per thread, so that a failure aimed at one command never hits another thread's.
thread_local long t_failAt = 0;
thread_local long t_seen = 0;

void* Allocate(std::size_t size) {
    ++t_seen;
    if (t_failAt != 0 && t_seen == t_failAt) {
        return nullptr;
    }
    // The library's own operator delete releases with free().
    return std::malloc(size != 0 ? size : 1);
}

}  // namespace

namespace test {

void FailNthAllocation(long n) {
    t_failAt = n;
    t_seen = 0;
}

long AllocationsSeen() { return t_seen; }

}  // namespace test

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
