// Heap allocation counting for the tests and the benchmarks: each binary links the one
// replacement of the global operator new in alloc_counter.cpp, and a check brackets the work it
// measures with these two calls. Counting is off outside them, so the test and benchmark
// frameworks' own bookkeeping is never counted.
#pragma once

#include <cstdint>

void StartCountingAllocations();    // resets the count and starts counting
int64_t StopCountingAllocations();  // stops counting; the allocations since the start
