// Heap allocation counting for the benchmarks: the bench binary replaces the global operator
// new, and a benchmark brackets the work it checks with these two calls. Counting is off
// outside them, so Google Benchmark's own bookkeeping is never counted.
#pragma once

#include <cstdint>

void StartCountingAllocations();    // resets the count and starts counting
int64_t StopCountingAllocations();  // stops counting; the allocations since the start
