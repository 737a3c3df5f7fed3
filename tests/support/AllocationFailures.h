// Out-of-memory on request: the test executable that links AllocationFailures.cpp replaces the
// non-throwing operator new (which the driver uses for every allocation it checks), so that
// a chosen allocation of the calling thread fails.
#pragma once

namespace test {

// From now on the n-th non-throwing allocation of the calling thread answers null (1 is the
// next one) and the later ones succeed again; 0 makes none fail.
void FailNthAllocation(long n);
// Non-throwing allocations of the calling thread since the last FailNthAllocation.
long AllocationsSeen();

}  // namespace test
